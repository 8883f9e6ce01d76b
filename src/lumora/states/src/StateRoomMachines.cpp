// The room events both kinds hand to the stage machine and to the host microphone machine,
// each through the machine's guard, with the prompts of the host microphone's results and
// of the answer to the own invitation.
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/stage/CStateStage.h"
#include "lumora/states/stage/CStateVj.h"

namespace {

// A system prompt on chat channel 2; the nickname is only ever an argument.
void prompt(CStateGameNew::Box* s, const char* format, const std::string& name, int playerId) {
  // The name goes before the id, so a format passed in must hold %s and then %d.
  if (s && s->mChat) s->mChat->showSystemPrompt(2, format, name.c_str(), playerId);
}

// The nickname of a room player; empty when the room has no such player.
std::string roomPlayerName(CStateGameNew::Box* s, int playerId, bool& found) {
  // The flag is separate from the name because a player in the room may have an empty nickname,
  // which the returned string alone could not tell from a missing player.
  Net::_tNetPlayerInfo* player = s && s->mGameInfo ? s->mGameInfo->findRoomPlayer(playerId) : nullptr;
  found = player != nullptr;
  return player ? player->nick : std::string();
}

}  // namespace

// Defines one forwarding method per entry of the event list. An entry with name N, params (int a),
// args (a) and target M becomes a method N(int a) that calls M(a) on the stage machine. Without a
// machine the event is dropped, and since nothing is returned, the entries have to be void.
#define VELA_DEFINE_ROOM_EVENT(result, name, params, args, to) \
  template <class Self>                                        \
  result CStateRoom<Self>::name params {                       \
    if (mStageMachine) (*mStageMachine)->to args;              \
  }
// The same list is expanded again at the end of the file to instantiate these methods, so an event
// added to it gets both its definition and its instantiations.
VELA_ROOM_STAGE_EVENTS(VELA_DEFINE_ROOM_EVENT)
#undef VELA_DEFINE_ROOM_EVENT

// The grade of the moment is always a fresh one.
template <class Self>
void CStateRoom<Self>::eventAvOnRealTimeGrade(float seconds, const Av::_tRealTimeGrade* grade) {
  if (mStageMachine) (*mStageMachine)->eventAvOnRealTimeGrade(seconds, grade, true);
}

// Dropped silently while there is no host microphone machine.
template <class Self>
void CStateRoom<Self>::eventTransUpdateVjWndBtnState(const Net::_tNetPlayerInfo& host) {
  if (mVjMachine) (*mVjMachine)->eventUpdateVjWndBtnState(host);
}

// Only a success is announced in chat, but the machine receives every result, failures included.
template <class Self>
void CStateRoom<Self>::eventNetOnGetVjMic(int result, const std::string& text, int playerId, const std::string& name) {
  if (result == 0) prompt(this->box(), "用户%s(%d) 现在开始主持", name, playerId);
  if (mVjMachine) (*mVjMachine)->eventNetOnGetVjMic(result, text, playerId, name);
}

// The event carries only an id, so the nickname is looked up among the room's players. A player
// who is no longer found is announced by id alone.
template <class Self>
void CStateRoom<Self>::eventNetOnGiveupVjMic(int result, const std::string& text, int playerId) {
  CStateGameNew::Box* s = this->box();
  if (result == 0) {
    bool known = false;
    const std::string name = roomPlayerName(s, playerId, known);
    if (known)
      prompt(s, "用户%s(%d) 现在停止主持", name, playerId);
    else if (s && s->mChat)
      s->mChat->showSystemPrompt(2, "用户(%d) 现在停止主持", playerId);
  }
  // The machine is told after the prompt and for failures too, so it must test the result itself.
  if (mVjMachine) (*mVjMachine)->eventNetOnGiveupVjMic(result, text, playerId);
}

// Works like eventNetOnGiveupVjMic, with the text for a host taken off by an administrator.
template <class Self>
void CStateRoom<Self>::eventNetOnKickVjMic(int result, const std::string& text, int playerId) {
  CStateGameNew::Box* s = this->box();
  if (result == 0) {
    bool known = false;
    const std::string name = roomPlayerName(s, playerId, known);
    if (known)
      prompt(s, "用户%s(%d) 被管理员请下主持麦", name, playerId);
    else if (s && s->mChat)
      s->mChat->showSystemPrompt(2, "用户(%d) 被管理员请下主持麦", playerId);
  }
  if (mVjMachine) (*mVjMachine)->eventNetOnKickVjMic(result, text, playerId);
}

template <class Self>
void CStateRoom<Self>::eventNetOnFeedbackInviteToVJMic(int result, const std::string&, int playerId,
                                                       const std::string& name, int second) {
  // A non-zero result is a refusal. An acceptance needs both values to be 0; result 0 with another
  // second value, such as 0 and 1, shows nothing.
  if (result != 0)
    prompt(this->box(), "用户%s(%d)拒绝了您的邀请", name, playerId);
  else if (second == 0)
    prompt(this->box(), "用户%s(%d)接受了您的邀请", name, playerId);
}

// Member by member: the rest of the class is instantiated with its life cycle.
#define VELA_INSTANTIATE_ROOM_MEMBERS(Room)                                                                         \
  template void CStateRoom<Room>::eventAvOnRealTimeGrade(float, const Av::_tRealTimeGrade*);                        \
  template void CStateRoom<Room>::eventTransUpdateVjWndBtnState(const Net::_tNetPlayerInfo&);                       \
  template void CStateRoom<Room>::eventNetOnGetVjMic(int, const std::string&, int, const std::string&);             \
  template void CStateRoom<Room>::eventNetOnGiveupVjMic(int, const std::string&, int);                              \
  template void CStateRoom<Room>::eventNetOnKickVjMic(int, const std::string&, int);                                \
  template void CStateRoom<Room>::eventNetOnFeedbackInviteToVJMic(int, const std::string&, int, const std::string&, \
                                                                  int);
// The closing semicolon belongs to the macro because the event list is expanded without separators
// between its entries.
#define VELA_INSTANTIATE_ROOM_EVENT(Room, result, name, params) template result CStateRoom<Room>::name params;
// The event list passes five arguments to whatever macro it is given. This adapter and the next
// fix the room type and drop args and to, which an instantiation does not need.
#define VELA_INSTANTIATE_GREEN(result, name, params, args, to) \
  VELA_INSTANTIATE_ROOM_EVENT(CStateRoomGreenNew, result, name, params)
#define VELA_INSTANTIATE_HUNDRED(result, name, params, args, to) \
  VELA_INSTANTIATE_ROOM_EVENT(CStateRoomHundredNew, result, name, params)

// The template bodies live in this source file, so other sources can link only to what is
// instantiated here, once for each kind of room. A method written by hand above must also be added
// to VELA_INSTANTIATE_ROOM_MEMBERS.
VELA_INSTANTIATE_ROOM_MEMBERS(CStateRoomGreenNew)
VELA_INSTANTIATE_ROOM_MEMBERS(CStateRoomHundredNew)
VELA_ROOM_STAGE_EVENTS(VELA_INSTANTIATE_GREEN)
VELA_ROOM_STAGE_EVENTS(VELA_INSTANTIATE_HUNDRED)
