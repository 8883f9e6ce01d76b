// The slot order and message ids of the two network interfaces are the binary
// contract between the plug-in and the client: a virtual operation's place in
// the table is read back from its member pointer (Itanium ABI: 1 + the byte
// offset in the table; the virtual destructor fills places 0 and 1).
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "net/INet.h"
#include "net/INetListener.h"

namespace {

// Undoes the ABI's encoding: with 8-byte pointers slot 1 sits at place 2, its pointer word is 1 +
// 16 = 17, and (17 - 1) / 8 gives 2 again.
template <class M>
size_t tablePlace(M member) {
  static_assert(sizeof(M) == 2 * sizeof(uintptr_t), "Itanium member pointer");
  uintptr_t raw = 0;
  std::memcpy(&raw, &member, sizeof raw);
  // A non-virtual member holds a function address here, normally even, so an operation that lost
  // its virtual shows up before its place is compared.
  EXPECT_EQ(raw % 2, 1u) << "virtual";
  return (raw - 1) / sizeof(void*);
}

}  // namespace

TEST(NetContract, ListenerSlotsFollowTheTable) {
  int count = 0;
// The cast to the row's parameter list picks one overload of the name. Comparing the slot with a
// running count also demands that the rows stand in order from 1, with no gap and no duplicate.
#define CHECK_SLOT(slot, id, name, params, args, pack, log)                                       \
  EXPECT_EQ(tablePlace(static_cast<void(Net::INetListener::*) params>(&Net::INetListener::name)), \
            static_cast<size_t>(slot) + 1)                                                        \
      << #name;                                                                                   \
  EXPECT_EQ(slot, ++count);
  NET_LISTENER_OPERATIONS(CHECK_SLOT)
#undef CHECK_SLOT
  EXPECT_EQ(count, 136);
}

TEST(NetContract, ListenerMessageIds) {
  std::set<int> ids;
  int none = 0;
  int logged = 0;
// The else takes only the insert, so the log flag is summed for the row without an id too.
#define COLLECT(slot, id, name, params, args, pack, log) \
  if (id < 0)                                            \
    ++none;                                              \
  else                                                   \
    EXPECT_TRUE(ids.insert(id).second) << #name;         \
  logged += log;
  NET_LISTENER_OPERATIONS(COLLECT)
#undef COLLECT
  EXPECT_EQ(none, 1) << "onIgnoredEvent posts nothing";
  // The range 0 to 136 has 137 values; without 50 and 133 that leaves 135, so these checks
  // together fix the exact set.
  EXPECT_EQ(ids.size(), 135u);
  EXPECT_EQ(ids.count(50), 0u) << "the bridge's own onScore";
  EXPECT_EQ(ids.count(133), 0u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 136);
  EXPECT_EQ(logged, 1 + 16 + 3);
}

TEST(NetContract, OperationSlotsFollowTheTable) {
  int count = 0;
#define CHECK_SLOT(slot, name, params, args)                                                                     \
  EXPECT_EQ(tablePlace(static_cast<void(Net::INet::*) params>(&Net::INet::name)), static_cast<size_t>(slot) + 1) \
      << #name;                                                                                                  \
  EXPECT_EQ(slot, ++count);
  NET_INET_OPERATIONS(CHECK_SLOT)
#undef CHECK_SLOT
  EXPECT_EQ(count, 75);
}

TEST(NetContract, ArgumentRecordDefaults) {
  Net::_tNetLoginInfo login;
  EXPECT_EQ(login.authPort, 0);
  EXPECT_EQ(login.line, 0);
  EXPECT_TRUE(login.account.empty());
  Net::_tNetCreateRoomInfo room;
  EXPECT_EQ(room.flagA, 0);
  EXPECT_EQ(room.value, 0);
  Net::_tNetGoodsItem goods;
  EXPECT_EQ(goods.goodsId, 0);
  // Eight bytes leave no room for a third field or a table pointer.
  EXPECT_EQ(sizeof goods, 8u) << "a pair of int32";
}
