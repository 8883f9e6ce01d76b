/*
 * Turns each network event a NetRecorder receives into one line of text and keeps the lines in a
 * shared list for tests to compare. The overrides in the header build the text through the
 * describe overloads here, then hand it to record, which stores it and runs a pending one-shot
 * hook. List and hook are static, so a test reaches both without holding the state.
 */
#include "NetRecorder.h"

#include <thread>

namespace nbtest {

std::vector<std::string> NetRecorder::calls;
std::function<void(NetRecorder&, const std::string&)> NetRecorder::onEvent;

namespace {
// The thread the tests run on, which is the client's main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

void NetRecorder::record(const std::string& call) {
  // The text is marked only on a thread mismatch, so an expected line such as
  // eventNetChangeCoin(5,100) fails to match when the event arrives as "eventNetChangeCoin(5,100)
  // off the main thread".
  calls.push_back(std::this_thread::get_id() == g_mainThread ? call : call + " off the main thread");
  if (!onEvent) return;
  auto hook = std::move(onEvent);
  // Emptied before the call, since a moved-from std::function has an unspecified value. Clearing
  // later would wipe out a hook that the running one installs for the next event, and an event
  // raised inside the hook would run it again.
  onEvent = nullptr;
  hook(*this, call);
}

std::string describe(int value) { return std::to_string(value); }
std::string describe(bool value) { return value ? "true" : "false"; }
std::string describe(unsigned short value) { return std::to_string(value); }
std::string describe(const std::string& value) {
  // Counts bytes, not characters: 64 bytes are still shown in full, 65 become "<65 bytes>".
  if (value.size() > 64) return "<" + std::to_string(value.size()) + " bytes>";
  return value;
}
std::string describe(const Net::_tNetLobbyInfo& v) {
  return "lobby:" + std::to_string(v.lobbyId) + ":" + v.name + ":" + v.address + ":" + std::to_string(v.port);
}
std::string describe(const Net::_tNetPlayerInfo& v) {
  return "player:" + std::to_string(v.idx) + ":" + v.nick + ":" + std::to_string(v.roleCode) + ":" +
         describe(v.avatarParts);
}
std::string describe(const Net::_tNetRoomInfo& v) {
  return "room:" + std::to_string(v.roomId) + ":" + v.name + ":" + std::to_string(v.serverPort);
}
std::string describe(const Net::_tNetFriendInfo& v) {
  return "friend:" + std::to_string(v.idx) + ":" + v.nick + ":" + v.roomName;
}
std::string describe(const Net::_tNetBlackItem& v) { return "black:" + std::to_string(v.idx) + ":" + v.nick; }
std::string describe(const Net::_tNetMicOrderItem& v) {
  return "order:" + std::to_string(v.idx) + ":" + v.nick + ":" + std::to_string(v.songIdx);
}
std::string describe(const Net::_tNetRoomUserItem& v) {
  return "user:" + std::to_string(v.idx) + ":" + v.nick + ":" + std::to_string(v.roleCode);
}
std::string describe(const Net::_tNetRoomMemberItem& v) { return "member:" + std::to_string(v.idx) + ":" + v.nick; }
std::string describe(const Net::_tNetMemberApplyInfo& v) {
  return "apply:" + std::to_string(v.idx) + ":" + v.nick + ":" + v.text;
}
std::string describe(const Net::_tNetRoomBlackItem& v) { return "roomblack:" + std::to_string(v.idx) + ":" + v.nick; }
std::string describe(const Net::_tNetSingScore& v) {
  std::string text = "score:";
  // Reads indexes 0 to 6, so values must hold seven entries; 1 to 7 gives "score:1/2/3/4/5/6/7".
  for (int i = 0; i < 7; ++i) text += (i ? "/" : "") + std::to_string(v.values[i]);
  return text;
}
std::string describe(const Net::_tNetSingerMicInfo& v) {
  return "singer:" + std::to_string(v.state) + ":" + describe(v.player) + ":" + describe(v.order);
}
std::string describe(const Net::_tNetAvatarPart& v) {
  return std::to_string(v.id) + "/" + std::to_string(v.kind) + "/" + std::to_string(v.itemId);
}
std::string describe(const Net::_tNetGiftInfo& v) {
  return "gift:" + std::to_string(v.giftIdx) + ":" + v.senderNick + ">" + v.receiverNick;
}
std::string describe(const Net::_tNetBoughtItem& v) {
  return "bought:" + std::to_string(v.globalId) + ":" + std::to_string(v.goodsId) + ":" + v.text;
}
std::string describe(const Net::_tNetBagItem& v) {
  return "bag:" + std::to_string(v.globalId) + ":" + std::to_string(v.goodsId) + ":" + v.expiry;
}
std::string describe(const Net::_tNetGiftStatItem& v) {
  return "stat:" + std::to_string(v.giftIdx) + ":" + std::to_string(v.count) + ":" + v.nick;
}
std::string describe(const Net::_tNetRoomIncomeItem& v) { return "income:" + std::to_string(v.value) + ":" + v.text; }

}  // namespace nbtest
