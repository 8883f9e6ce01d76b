/*
 * Turns listener calls into text and keeps them in arrival order for a test to inspect. The
 * operations generated in the class pass their arguments through the describe overloads and hand
 * the texts to record, which appends them under the mutex and wakes waiters. The readers take the
 * same mutex, so calls may arrive on one thread while a test waits on another.
 */
#include "RecordingListener.h"

#include <chrono>

namespace rlkit {

std::string describe(int value) { return std::to_string(value); }
std::string describe(bool value) { return value ? "true" : "false"; }
std::string describe(short value) { return std::to_string(value); }
std::string describe(const std::string& value) { return value; }
// The pointer is only compared with null, never read through, as the length isn't known here.
std::string describe(const char* value) { return value ? "<data>" : "<null>"; }
std::string describe(const Net::_tNetPlayerInfo& v) { return "player:" + std::to_string(v.idx); }
std::string describe(const Net::_tNetLobbyInfo& v) { return "lobby:" + std::to_string(v.lobbyId); }
std::string describe(const Net::_tNetRoomInfo& v) { return "room:" + std::to_string(v.roomId); }
std::string describe(const Net::_tNetFriendInfo& v) { return "friend:" + std::to_string(v.idx); }
std::string describe(const Net::_tNetBlackItem& v) { return "black:" + std::to_string(v.idx); }
std::string describe(const Net::_tNetMicOrderItem& v) { return "mic:" + std::to_string(v.idx); }
std::string describe(const Net::_tNetRoomUserItem& v) { return "user:" + std::to_string(v.idx); }
std::string describe(const Net::_tNetRoomMemberItem& v) {
  return "member:" + std::to_string(v.idx) + ":" + std::to_string(v.roleCode);
}
std::string describe(const Net::_tNetMemberApplyInfo& v) { return "apply:" + std::to_string(v.idx); }
std::string describe(const Net::_tNetRoomBlackItem& v) { return "roomblack:" + std::to_string(v.idx); }
// Joins the seven values with commas and puts none before the first: 1 to 7 become
// "score:1,2,3,4,5,6,7".
std::string describe(const Net::_tNetSingScore& v) {
  std::string text = "score:";
  for (int i = 0; i < 7; ++i) text += (i ? "," : "") + std::to_string(v.values[i]);
  return text;
}
// State 2 with player 15 gives "singer:2/15".
std::string describe(const Net::_tNetSingerMicInfo& v) {
  return "singer:" + std::to_string(v.state) + "/" + std::to_string(v.player.idx);
}

void RecordingListener::record(int slot, int id, const char* name, std::vector<std::string> args) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_calls.push_back(ListenerCall{slot, id, name, std::move(args)});
  // Wakes all waiters, since each may be waiting for a different name or count.
  m_changed.notify_all();
}

// Returns a copy made under the lock, so the caller can walk it while further calls are recorded.
std::vector<ListenerCall> RecordingListener::calls() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_calls;
}

int RecordingListener::count(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_lock);
  int n = 0;
  for (const ListenerCall& call : m_calls) n += call.name == name;
  return n;
}

bool RecordingListener::waitCall(const std::string& name, int n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(m_lock);
  // The predicate is tested before blocking, so calls recorded earlier count too. It recounts from
  // the last clear: with n = 2 and one call already there, one more is enough. On timeout the
  // result is the predicate's last value.
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    int seen = 0;
    for (const ListenerCall& call : m_calls) seen += call.name == name;
    return seen >= n;
  });
}

void RecordingListener::clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_calls.clear();
}

}  // namespace rlkit
