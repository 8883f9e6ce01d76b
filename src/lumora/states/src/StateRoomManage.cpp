// Managing a room: the results of the room settings and messages, the room black list,
// kicks and chat bans, the room-manager window's actions and the manage button.
#include <string>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/states/CStateGameNew.h"
#include "net/INet.h"

namespace {

// The room-manager window opens for these roles of the own player in the room.
template <class Self>
bool mayManage(int role);
// Practice room: a GM or any role above the ordinary user.
template <>
bool mayManage<CStateRoomGreenNew>(int role) {
  // The game master needs a test of its own because 1006 is above the limit: 1004 passes, 1005
  // does not, 1006 passes again.
  return role == 1006 || role < 1005;
}
// Multi-user room: owner to member, or a GM.
template <>
bool mayManage<CStateRoomHundredNew>(int role) {
  // Unlike the practice room's rule, this one also has a lower bound, so codes below 1000 are
  // refused.
  return (role >= 1000 && role <= 1004) || role == 1006;
}

// What a 256-byte buffer holds of a text: at most 255 bytes, cut between characters.
const size_t kBanTextBytes = 255;

}  // namespace

// ---- Room settings and messages ------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetOnSetRoomInfo(int result, const std::string& text, const Net::_tNetRoomInfo& room) {
  // The new room info is stored before the room manager is called, so the manager finds the
  // changed settings there. It is called after a failure too, when the stored info is still the
  // former one.
  CStateGameNew::Box* s = this->box();
  if (result != 0)
    this->showPrompt(text);
  else if (s && s->mGameInfo)
    s->mGameInfo->setRoomInfo(room);
  if (s && s->mRoomManager) s->mRoomManager->onSetRoomInfo();
}

// Follows the same order as eventNetOnSetRoomInfo: store on success, prompt on failure, and in
// both cases let the room manager show the texts again. After a failure that is done with the
// stored info unchanged.
template <class Self>
void CStateRoom<Self>::eventNetOnSetRoomMsg(int result, const std::string& text, const Net::_tNetRoomInfo& room) {
  CStateGameNew::Box* s = this->box();
  if (result != 0)
    this->showPrompt(text);
  else if (s && s->mGameInfo)
    s->mGameInfo->setRoomInfo(room);
  if (s && s->mRoomManager) s->mRoomManager->showRoomTexts();
}

// The sender's text is only ever the argument of the notice, never its format.
template <class Self>
void CStateRoom<Self>::eventNetOnRoomTmpMsg(int playerId, const std::string& nickname, const std::string& text) {
  // An empty message would leave a notice with nothing but the sender in it, so it is dropped.
  if (text.empty()) return;
  CStateGameNew::Box* s = this->box();
  if (!s || !s->mChat) return;
  // Nickname Ann with id 42 and the text hi gives Ann(42):hi.
  const std::string notice = nickname + "(" + std::to_string(playerId) + "):" + text;
  s->mChat->showRoomNotice("%s", notice.c_str());
}

// Carries only the outcome of the request, so a success has nothing to show here.
template <class Self>
void CStateRoom<Self>::eventNetOnGetRoomMemberList(int result, const std::string& text) {
  if (result != 0) this->showPrompt(text);
}

template <class Self>
void CStateRoom<Self>::eventNetOnGetRoomMemberApplyList(int result, const std::string& text) {
  if (result != 0) this->showPrompt(text);
}

// Reports a failed request only; the entries themselves come one by one through
// eventNetAddRoomBlackListItem.
template <class Self>
void CStateRoom<Self>::eventNetOnGetRoomBlackList(int result, const std::string& text) {
  if (result != 0) this->showPrompt(text);
}

template <class Self>
void CStateRoom<Self>::eventNetOnApplyRoomMember(int result, const std::string& text) {
  // On success the server's text is ignored and a fixed confirmation is shown.
  this->showPrompt(result != 0 ? text : std::string("已添加到会员申请列表"));
}

// ---- The room black list -------------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetAddRoomBlackListItem(const Net::_tNetRoomBlackItem& entry) {
  // The list is kept by the room manager; without one the entry is dropped.
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->addBlack(entry);
}

// An update takes the same path as a new entry, so addBlack has to cope with a player who is
// already listed.
template <class Self>
void CStateRoom<Self>::eventNetUpdateRoomBlackListItem(const Net::_tNetRoomBlackItem& entry) {
  eventNetAddRoomBlackListItem(entry);
}

// The entry is found by the player's id alone.
template <class Self>
void CStateRoom<Self>::eventNetDeleteRoomBlackListItem(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->deleteBlack(playerId);
}

// A change that went through is seen in the list asked for again.
template <class Self>
void CStateRoom<Self>::eventNetOnAddRoomBlackListItem(int result, const std::string& text) {
  CStateGameNew::Box* s = this->box();
  // A failure prompts, tells the room manager and asks for nothing. A success changes no entry
  // here but requests the whole list from the server, and the manager is not told directly.
  if (result != 0) {
    this->showPrompt(text);
    if (s && s->mRoomManager) s->mRoomManager->onAddBlackResult();
    return;
  }
  if (s && s->mNet) s->mNet->getRoomBlackList();
}

// Removing an entry ends in the same two ways as adding one, so the result is handled by the same
// method, onAddBlackResult after a failure included.
template <class Self>
void CStateRoom<Self>::eventNetOnDeleteRoomBlackListItem(int result, const std::string& text) {
  eventNetOnAddRoomBlackListItem(result, text);
}

// ---- Kicks and chat bans ---------------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetOnKickoutRoom(int result, const std::string& text, int playerId, const std::string&) {
  // A refused kick leaves the microphone queue and the own state as they were.
  if (result != 0) {
    this->showPrompt(text);
    return;
  }
  CStateGameNew::Box* s = this->box();
  // The kicked player must not stay in the displayed microphone order.
  if (IGuiRoomControl* control = s && s->mGui ? s->mGui->getRoomControl() : nullptr)
    control->removeMicOrder(playerId, 0);
  // When the own player is the one kicked, the own queue state is reset as well, since removing
  // the displayed entry does not do that here.
  if (s && s->mGameInfo && s->mGameInfo->isSelf(playerId)) this->setOwnMicQueueState(false);
  this->showPrompt("踢人成功");
}

// Silent on success; the ban itself is announced by eventNetBroadcastForbidRoomChat.
template <class Self>
void CStateRoom<Self>::eventNetOnForbidRoomChat(int result, const std::string& text, int, const std::string&) {
  if (result != 0) this->showPrompt(text);
}

template <class Self>
void CStateRoom<Self>::eventNetBroadcastForbidRoomChat(int playerId, const std::string& nickname) {
  // The nickname stands before the fixed wording, so with a very long nickname the cut takes the
  // end of the sentence and not half a character.
  const std::string text = "用户" + nickname + "(" + std::to_string(playerId) + ")被管理员禁言5分钟。";
  this->showPrompt(CChat::cutGbk(text, kBanTextBytes));
}

// ---- The room-manager window -----------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventGuiRoomManagerOnAction1(const Gui::_tGuiRoomSet& settings) {
  // This and the following window actions only pass the input on. No permission is tested in these
  // handlers, and without a room manager the action does nothing.
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->setRoomInfo(settings);
}

template <class Self>
void CStateRoom<Self>::eventGuiRoomManagerOnAction2(const std::string& notice, const std::string& welcome) {
  // Notice and welcome text go together in one call, so a caller that changes only one must still
  // supply the other.
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->setRoomTexts(notice, welcome);
}

template <class Self>
void CStateRoom<Self>::eventGuiRoomManagerOnAction3(const std::string& notice) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->sendRoomNotice(notice);
}

// Takes the id of the player to put on the black list. The visible list changes later, when the
// server's result and entries arrive through the black list events above.
template <class Self>
void CStateRoom<Self>::eventGuiRoomManagerOnAction4(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->addRoomBlackByButton(playerId);
}

template <class Self>
void CStateRoom<Self>::eventGuiRoomManagerOnAction5(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->deleteRoomBlack(playerId);
}

template <class Self>
void CStateRoom<Self>::eventGuiRoomManagerOnAction12(const std::map<int, std::string>& applies, int decision) {
  // The decision becomes a bool: 0 is passed as false and any other value as true, for all the
  // applications in the map at once.
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->answerMemberApply(applies, decision != 0);
}

// The multi-user room has its own version, which also remembers the role so that a cancelled
// permission change can select the member again. A change to the forwarding has to be made in
// both.
template <class Self>
void CStateRoom<Self>::eventGuiRoomManagerOnSelectMember(int playerId, int role) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomManager) s->mRoomManager->clickMemberItem(playerId, role);
}

// Only opening the window is tested here; what may be done inside it the room manager decides.
template <class Self>
void CStateRoom<Self>::eventGuiRoomControlOnClickBtnManage() {
  CStateGameNew::Box* s = this->box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  // Without game info there is no role to test, so the click is ignored without a prompt. Past
  // this point s is known to be non-null as well.
  if (!info) return;
  const int role = info->getRoleInRoom(info->getRoomInfo()->roomId, *info->getSelfInfo());
  // The rule is chosen at compile time by the kind of room: role 1005 is refused in both, and 1006
  // is let in by both.
  if (!mayManage<Self>(role)) {
    this->showPrompt("您的权限不够，无法完成此操作！");
    return;
  }
  if (!s->mRoomManager) return;
  // The reset comes before the opening, so the window is not shown with what it held the last
  // time.
  s->mRoomManager->resetWindow();
  s->mRoomManager->openWindow();
}

#define VELA_ROOM_MANAGE_EVENTS(Room)                                                                         \
  template void CStateRoom<Room>::eventNetOnSetRoomInfo(int, const std::string&, const Net::_tNetRoomInfo&);  \
  template void CStateRoom<Room>::eventNetOnSetRoomMsg(int, const std::string&, const Net::_tNetRoomInfo&);   \
  template void CStateRoom<Room>::eventNetOnRoomTmpMsg(int, const std::string&, const std::string&);          \
  template void CStateRoom<Room>::eventNetOnGetRoomMemberList(int, const std::string&);                       \
  template void CStateRoom<Room>::eventNetOnGetRoomMemberApplyList(int, const std::string&);                  \
  template void CStateRoom<Room>::eventNetOnGetRoomBlackList(int, const std::string&);                        \
  template void CStateRoom<Room>::eventNetOnApplyRoomMember(int, const std::string&);                         \
  template void CStateRoom<Room>::eventNetAddRoomBlackListItem(const Net::_tNetRoomBlackItem&);               \
  template void CStateRoom<Room>::eventNetUpdateRoomBlackListItem(const Net::_tNetRoomBlackItem&);            \
  template void CStateRoom<Room>::eventNetDeleteRoomBlackListItem(int);                                       \
  template void CStateRoom<Room>::eventNetOnAddRoomBlackListItem(int, const std::string&);                    \
  template void CStateRoom<Room>::eventNetOnDeleteRoomBlackListItem(int, const std::string&);                 \
  template void CStateRoom<Room>::eventNetOnKickoutRoom(int, const std::string&, int, const std::string&);    \
  template void CStateRoom<Room>::eventNetOnForbidRoomChat(int, const std::string&, int, const std::string&); \
  template void CStateRoom<Room>::eventNetBroadcastForbidRoomChat(int, const std::string&);                   \
  template void CStateRoom<Room>::eventGuiRoomManagerOnAction1(const Gui::_tGuiRoomSet&);                     \
  template void CStateRoom<Room>::eventGuiRoomManagerOnAction2(const std::string&, const std::string&);       \
  template void CStateRoom<Room>::eventGuiRoomManagerOnAction3(const std::string&);                           \
  template void CStateRoom<Room>::eventGuiRoomManagerOnAction4(int);                                          \
  template void CStateRoom<Room>::eventGuiRoomManagerOnAction5(int);                                          \
  template void CStateRoom<Room>::eventGuiRoomManagerOnAction12(const std::map<int, std::string>&, int);      \
  template void CStateRoom<Room>::eventGuiRoomManagerOnSelectMember(int, int);                                \
  template void CStateRoom<Room>::eventGuiRoomControlOnClickBtnManage();

// The bodies above are templates in a source file, so both rooms have to be instantiated here for
// other sources to link to them. A new method needs its own line in the macro, with exactly the
// parameter types of its definition.
VELA_ROOM_MANAGE_EVENTS(CStateRoomGreenNew)
VELA_ROOM_MANAGE_EVENTS(CStateRoomHundredNew)
#undef VELA_ROOM_MANAGE_EVENTS
