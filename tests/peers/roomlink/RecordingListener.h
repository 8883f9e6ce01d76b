#pragma once
// A Net::INetListener for the plug-in's tests, generated from the listener
// table: every call is recorded with its slot, message id and arguments as
// text, and a test can wait (bounded) for the n-th call of an operation.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "net/INetListener.h"

namespace rlkit {

struct ListenerCall {
  int slot = 0;
  int id = 0;
  std::string name;
  std::vector<std::string> args;
};

// Argument texts: numbers in decimal, texts as they are, records by their
// key ("player:<idx>", "room:<id>", ...), lists as "list:<size>".
std::string describe(int value);
std::string describe(bool value);
std::string describe(short value);
std::string describe(const std::string& value);
// Only that a pointer came (data of a counted call is not terminated).
std::string describe(const char* value);
std::string describe(const Net::_tNetPlayerInfo& value);
std::string describe(const Net::_tNetLobbyInfo& value);
std::string describe(const Net::_tNetRoomInfo& value);
std::string describe(const Net::_tNetFriendInfo& value);
std::string describe(const Net::_tNetBlackItem& value);
std::string describe(const Net::_tNetMicOrderItem& value);
std::string describe(const Net::_tNetRoomUserItem& value);
std::string describe(const Net::_tNetRoomMemberItem& value);
std::string describe(const Net::_tNetMemberApplyInfo& value);
std::string describe(const Net::_tNetRoomBlackItem& value);
std::string describe(const Net::_tNetSingScore& value);
std::string describe(const Net::_tNetSingerMicInfo& value);
template <class T>
std::string describe(const std::vector<T>& list) {
  return "list:" + std::to_string(list.size());
}

template <class... A>
std::vector<std::string> describeEach(const A&... values) {
  return {describe(values)...};
}

class RecordingListener : public Net::INetListener {
 public:
#define RLKIT_RECORD(slot, id, name, params, args, pack, log) \
  void name params override { record(slot, id, #name, describeEach args); }
  NET_LISTENER_OPERATIONS(RLKIT_RECORD)
#undef RLKIT_RECORD

  std::vector<ListenerCall> calls() const;
  int count(const std::string& name) const;
  // Waits at most timeoutMs for the n-th call (1-based) of `name`.
  bool waitCall(const std::string& name, int n = 1, int timeoutMs = 5000) const;
  void clear();

 private:
  void record(int slot, int id, const char* name, std::vector<std::string> args);

  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::vector<ListenerCall> m_calls;
};

}  // namespace rlkit
