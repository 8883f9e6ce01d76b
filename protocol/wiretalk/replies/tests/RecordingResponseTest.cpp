/*
 * Pins the text that RecordingResponse stores for a callback, which the room reply tests compare
 * as expected strings, and the order of the ResponseBase operation table. Calls made through the
 * interface land in calls() in the order made, with strings quoted and records spelled out. The
 * table is expanded by macro, and a name's position in it stands for its slot number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "wiretalk/testing/RecordingResponse.h"

namespace {

using ac::testing::RecordingResponse;

TEST(RecordingResponse, RecordsNameAndArgumentsThroughTheInterface) {
  RecordingResponse recording;
  ResponseBase* base = &recording;
  // The inner quotes come back escaped, while 8 is the length of the unescaped text.
  base->RecvChatToRoom(0, 3000, 42, "hi \"you\"", 8);
  base->OnAuthConnected();
  base->RecvLoginElsewhere();
  base->OnLog("ip:%s port:%d", "127.0.0.1", 80);
  base->RecvIdAuth(-1, 1001, nullptr, 0);
  ASSERT_EQ(recording.calls().size(), 5u);
  EXPECT_EQ(recording.calls()[0], "RecvChatToRoom(0, 3000, 42, \"hi \\\"you\\\"\", 8)");
  EXPECT_EQ(recording.calls()[1], "OnAuthConnected()");
  EXPECT_EQ(recording.calls()[2], "RecvLoginElsewhere()");
  EXPECT_EQ(recording.calls()[3], "OnLog(\"ip:127.0.0.1 port:80\")");
  EXPECT_EQ(recording.calls()[4], "RecvIdAuth(-1, 1001, null, 0)");
}

TEST(RecordingResponse, RendersRecordsAndArrays) {
  RecordingResponse r;
  RelationEntry entries[2] = {{1, 2, 3}, {4, 5, 6}};
  RelationList list{2, entries};
  r.RecvFriendList(0, 2000, &list);
  short ids[2] = {7, 8};
  int values[2] = {70, 80};
  r.RecvBuyPack(0, 0, 1, 2, ids, values, 2, "2024");
  r.RecvGetGiftSend(0, nullptr);
  // A null pointer prints as null even though the count beside it is 5.
  r.RecvEnterRoom(-1, 9999, nullptr, 5);
  ASSERT_EQ(r.calls().size(), 4u);
  EXPECT_EQ(r.calls()[0], "RecvFriendList(0, 2000, {count=2 [1 2 3] [4 5 6]})");
  EXPECT_EQ(r.calls()[1], "RecvBuyPack(0, 0, 1, 2, [7 8], [70 80], 2, \"2024\")");
  EXPECT_EQ(r.calls()[2], "RecvGetGiftSend(0, null)");
  EXPECT_EQ(r.calls()[3], "RecvEnterRoom(-1, 9999, null, 5)");
}

TEST(RecordingResponse, FlagsUnterminatedTextFields) {
  RecordingResponse r;
  ValueTextRecord record{};
  record.value = 1;
  // No zero byte is left in text, so rendering has to stop at the field's size and print the
  // marker.
  std::memset(record.text, 'a', sizeof record.text);
  r.RecvGetLobbyInfo(0, 0, &record, 3);
  ASSERT_EQ(r.calls().size(), 1u);
  EXPECT_EQ(r.calls()[0], "RecvGetLobbyInfo(0, 0, {value=1 text=<unterminated>}, 3)");
}

TEST(ResponseBaseTable, HasEveryOperationOnceInSlotOrder) {
  std::vector<std::string> names;
// Takes the name alone and drops params and args, so names ends up in table order.
#define NAME(name, params, args) names.push_back(#name);
  RESPONSE_BASE_OPERATIONS(NAME)
#undef NAME
  ASSERT_EQ(names.size(), 196u);  // OnLog is the 197th
  // A set drops duplicates, so equal sizes mean that the names are unique.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // An inserted or removed entry shifts the names after it, so the next anchor fails; 195 is the
  // last slot.
  const std::pair<size_t, const char*> anchors[] = {
      {0, "RecvChatToUser"},      {10, "RecvRoomMemberList"},   {51, "ReservedSlot51"},
      {64, "OnAuthConnected"},    {79, "RecvChannellist"},      {116, "RecvConfirmToken"},
      {150, "RecvRoomReply1128"}, {180, "RecvUploadLogServer"}, {195, "RecvWebPage"}};
  for (const auto& [slot, name] : anchors) EXPECT_EQ(names[slot], name) << "slot " << slot;
}

}  // namespace
