/*
 * Defines the set of events a client state can react to, and two states that override a few of
 * them. The frame raises the application, window, input and frame events on the machine's current
 * state, while network and transaction results have their own groups of events with empty
 * defaults. ClientMachine::dispatch takes a pointer to one of these members, so the signatures
 * here are the contract between senders and states. A state overrides just the events it reacts to
 * and inherits the rest from CStateGameNew. Start-up work is spread over rendered frames, while
 * the release state has only its init() to work in.
 */
#pragma once
// The client's top state and the two states the frame needs until the game states arrive:
// the start-up state and the release state.
#include <cstdint>
#include <string>
#include <vector>

#include <OIS/OISMouse.h>

#include "lumora/frame/StateMachine.h"
#include "net/NetRecords.h"

namespace Gui {
// A declaration is enough because the mail is passed by reference and the default body does not
// read it. An override that reads its fields has to include the full definition.
struct _tEmailSend;
}

// Senders call events through this type without knowing which state is current. To add an event,
// declare it here with a default body and then override it in the states concerned. Mark every
// override with the keyword, since a function whose parameters differ even slightly would hide the
// event and the default would keep running.
class CStateGameNew : public StateMachine::TopBase<CStateGameNew> {
 public:
  // Raised by CFrameApp::_startMachine right after the machine is registered with ClientMachine,
  // so events sent by other code during start-up already reach it. The render timer is not set yet
  // and the frame does not count as running.
  virtual void eventAppStart();
  // Raised by CFrameApp::_shutdown after the configuration is written. The machine is destroyed as
  // soon as this returns, so whatever needs the states or the engine has to finish inside the
  // call.
  virtual void eventAppRelease();
  // The value is an OIS key code cut to 16 bits, not a character. Keys for which
  // CFrameApp::isConsumedKey is true do not arrive here; text comes as WM_CHAR through
  // eventWindowMessage.
  virtual void eventKeyInput(uint16_t key) { (void)key; }
  // The frame raises this for mouse movement only, and does so even while the main window is
  // inactive. Presses and releases go to the core application without passing through here.
  virtual void eventMouseInput(const OIS::MouseEvent& evt) { (void)evt; }
  // Runs once in each rendered frame, from Ogre's frameRenderingQueued, with the seconds since the
  // previous frame. Work done here delays the frame, so long tasks are better cut into steps.
  virtual void eventFrameUpdate(float seconds) { (void)seconds; }
  // Runs after the frame's rendering, before the core application's own frameEnded handling.
  virtual void eventFrameEnded() {}
  // Non-zero when the message was handled.
  virtual intptr_t eventWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Asks the user to confirm the exit.
  virtual void eventWindowClose();

  // Transaction results; records belong to the transaction's event for the length of the call.
  // They do nothing here.
  virtual void eventTransUpdateVjWndBtnState(const Net::_tNetPlayerInfo& player) { (void)player; }
  // This and the next three events share one parameter list, so only the name tells the stages
  // apart. Sending the wrong one compiles without a complaint.
  virtual void eventTransSingerMicStateOnStart(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  virtual void eventTransSingerMicStateOnPrepareGetMic(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  virtual void eventTransSingerMicStateOnGetMic(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  virtual void eventTransSingerMicStateOnScore(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  // Carries the outcome of the turn besides the record. Experience and silver are neighbouring
  // ints, so a sender that swaps them gets no help from the compiler.
  virtual void eventTransSingerMicStateOnGiveupMic(const Net::_tNetSingerMicInfo& mic, int experience, int silver,
                                                   const Net::_tNetSingScore& score) {
    (void)mic;
    (void)experience;
    (void)silver;
    (void)score;
  }
  // Takes a pointer where the other player events take a reference, so the type admits null and an
  // override has to decide what null means before reading the record.
  virtual void eventTransShowPlayerCard(const Net::_tNetPlayerInfo* player) { (void)player; }
  // The receiver's record, or null when the receiver does not exist, and the mail.
  virtual void eventTransGetUserInfo(const Net::_tNetPlayerInfo* player, const Gui::_tEmailSend& mail) {
    (void)player;
    (void)mail;
  }
  virtual void eventTransSpeaker(int senderId, const std::string& senderName, int lobbyId, const std::string& markup) {
    (void)senderId;
    (void)senderName;
    (void)lobbyId;
    (void)markup;
  }

  // Network events, one for each listener message; records and lists belong to the
  // network bridge for the length of the call. They do nothing here.
  virtual void eventNetOnLogin(int, const std::string&) {}
  // The add and update events for lobbies carry a whole record, while the delete event carries a
  // single int. An override that needs the data after it returns has to copy the record.
  virtual void eventNetAddLobbyListItem(const Net::_tNetLobbyInfo&) {}
  virtual void eventNetUpdateLobbyListItem(const Net::_tNetLobbyInfo&) {}
  virtual void eventNetDeleteLobbyListItem(int) {}
  virtual void eventNetOnLoginLobby(int, const std::string&, const Net::_tNetLobbyInfo&, const Net::_tNetPlayerInfo&) {}
  // Groups have no record type of their own: the fields come as separate arguments, in the same
  // order for adding and updating. The list of ints is borrowed like the records and must be
  // copied to be kept.
  virtual void eventNetAddRoomGroup(int, const std::string&, bool, const std::vector<int>&) {}
  virtual void eventNetUpdataRoomGroup(int, const std::string&, bool, const std::vector<int>&) {}
  virtual void eventNetDeleteRoomGroup(int) {}
  virtual void eventNetUpdateOnlineTime(int, int) {}
  virtual void eventNetOnLogoutLobby(int, const std::string&) {}
  virtual void eventNetOnCreateAvatar(int, const std::string&, const std::string&, const std::string&,
                                      const std::vector<Net::_tNetAvatarPart>&) {}
  virtual void eventNetSystemAnnouncement(int, const std::string&) {}
  virtual void eventNetAddRoomListItem(const Net::_tNetRoomInfo&) {}
  virtual void eventNetUpdateRoomListItem(const Net::_tNetRoomInfo&) {}
  virtual void eventNetDeleteRoomListItem(int) {}
  virtual void eventNetAddFriendListItem(const Net::_tNetFriendInfo&) {}
  // Unlike the other update events for list items, this one brings two further ints after the
  // record.
  virtual void eventNetUpdateFriendListItem(const Net::_tNetFriendInfo&, int, int) {}
  virtual void eventNetDeleteFriendListItem(int) {}
  virtual void eventNetAddBlackListItem(const Net::_tNetBlackItem&) {}
  virtual void eventNetUpdateBlackListItem(const Net::_tNetBlackItem&) {}
  virtual void eventNetDeleteBlackListItem(int) {}
  virtual void eventNetOnResponseAddFriend(int, const std::string&, const Net::_tNetFriendInfo&, int) {}
  virtual void eventNetForwardAddFriend(const Net::_tNetFriendInfo&, const std::string&) {}
  virtual void eventNetOnReplyAddFriend(int, const std::string&, const Net::_tNetFriendInfo&, int) {}
  virtual void eventNetOnAddBlack(int, const std::string&, const Net::_tNetBlackItem&) {}
  virtual void eventNetOnDeleteFriend(int, const std::string&, int) {}
  virtual void eventNetOnDeleteBlack(int, const std::string&, int) {}
  virtual void eventNetOnLoginRoom(int, int, const std::string&, const Net::_tNetRoomInfo&,
                                   const Net::_tNetPlayerInfo&) {}
  virtual void eventNetOnLogoutRoom(int, const std::string&) {}
  virtual void eventNetInsertRoomMicOrderListItem(int, const Net::_tNetMicOrderItem&) {}
  virtual void eventNetUpdateRoomMicOrderListItem(const Net::_tNetMicOrderItem&) {}
  virtual void eventNetDeleteRoomMicOrderListItem(int) {}
  virtual void eventNetAddRoomUserListItem(const Net::_tNetRoomUserItem&) {}
  virtual void eventNetUpdateRoomUserListItem(const Net::_tNetRoomUserItem&) {}
  virtual void eventNetDeleteRoomUserListItem(int) {}
  virtual void eventNetAddRoomManageListItem(const Net::_tNetRoomUserItem&) {}
  virtual void eventNetUpdateRoomManageListItem(const Net::_tNetRoomUserItem&) {}
  virtual void eventNetDeleteRoomManageListItem(int) {}
  virtual void eventNetOnGetMicOrder(int, const std::string&) {}
  virtual void eventNetOnGiveupMicOrder(int, const std::string&) {}
  virtual void eventNetOnChangeMicOrder(int, const std::string&, int, int) {}
  virtual void eventNetOnKickMicOrder(int, const std::string&, int) {}
  virtual void eventNetPrepareGetMic() {}
  virtual void eventNetOnChat2User(int, const std::string&, const std::string&) {}
  virtual void eventNetOnChat2Club(int, const std::string&, const std::string&) {}
  virtual void eventNetOnChat2Room(int, const std::string&, int, const std::string&, const std::string&) {}
  virtual void eventNetOnChat2All(int, const std::string&, int, int) {}
  virtual void eventNetOnChat2Lobby(int, const std::string&, int, int) {}
  virtual void eventNetSpeak2All(int, const std::string&, const std::string&) {}
  virtual void eventNetSpeak2Lobby(int, const std::string&, int, const std::string&) {}
  virtual void eventNetSystemSpeak(const std::string&) {}
  virtual void eventNetOnGetMic(int, const std::string&) {}
  virtual void eventNetOnScore(int, const std::string&) {}
  virtual void eventNetGiveupMic(int, int, int, const Net::_tNetSingScore&) {}
  virtual void eventNetOnGetPlayerInfo(int, const std::string&, int, const Net::_tNetPlayerInfo&) {}
  // Variants of an event get a name of their own, here by a digit, instead of an overload. That
  // matters because ClientMachine::dispatch deduces the parameters from a member pointer, and an
  // overloaded name would make that pointer ambiguous.
  virtual void eventNetOnGetPlayerInfo2(const Net::_tNetPlayerInfo&) {}
  virtual void eventNetOnGetRoomInfo(int, const std::string&, int, const Net::_tNetRoomInfo&) {}
  virtual void eventNetOnGetVjMic(int, const std::string&, int, const std::string&) {}
  virtual void eventNetOnGiveupVjMic(int, const std::string&, int) {}
  virtual void eventNetOnKickVjMic(int, const std::string&, int) {}
  virtual void eventNetOnSetRoomInfo(int, const std::string&, const Net::_tNetRoomInfo&) {}
  virtual void eventNetOnStatisticsRoomMember(int, int, int, int) {}
  virtual void eventNetOnGetRoomMemberList(int, const std::string&) {}
  virtual void eventNetAddRoomMemberListItem(const Net::_tNetRoomMemberItem&) {}
  virtual void eventNetUpdateRoomMemberListItem(const Net::_tNetRoomMemberItem&) {}
  virtual void eventNetDeleteRoomMemberListItem(int) {}
  virtual void eventNetOnSetRoomPlayerPermissions(int, const std::string&, const std::string&, int, int, int) {}
  virtual void eventNetOnSetRoomPlayerPermissions1(int, const std::string&, int) {}
  virtual void eventNetOnGetRoomMemberApplyList(int, const std::string&) {}
  virtual void eventNetAddRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo&) {}
  virtual void eventNetUpdateRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo&) {}
  virtual void eventNetDeleteRoomMemberApplyListItem(int) {}
  virtual void eventNetOnApplyRoomMember(int, const std::string&) {}
  virtual void eventNetOnApplyRoomMemberResult(int, const std::string&, int, int, int, const std::string&) {}
  virtual void eventNetOnGetRoomBlackList(int, const std::string&) {}
  virtual void eventNetAddRoomBlackListItem(const Net::_tNetRoomBlackItem&) {}
  virtual void eventNetUpdateRoomBlackListItem(const Net::_tNetRoomBlackItem&) {}
  virtual void eventNetDeleteRoomBlackListItem(int) {}
  virtual void eventNetOnAddRoomBlackListItem(int, const std::string&) {}
  virtual void eventNetOnDeleteRoomBlackListItem(int, const std::string&) {}
  virtual void eventNetOnSetRoomMsg(int, const std::string&, const Net::_tNetRoomInfo&) {}
  virtual void eventNetOnRoomTmpMsg(int, const std::string&, const std::string&) {}
  virtual void eventNetOnUploadRoomPic(int, const std::string&) {}
  virtual void eventNetPlayerEnterRoom(const Net::_tNetPlayerInfo&) {}
  virtual void eventNetPlayerLeaveRoom(int, const std::string&, const std::string&) {}
  virtual void eventNetKickoutLobby(const std::string&) {}
  virtual void eventNetOnKickoutRoom(int, const std::string&, int, const std::string&) {}
  virtual void eventNetOnForbidRoomChat(int, const std::string&, int, const std::string&) {}
  virtual void eventNetBroadcastForbidRoomChat(int, const std::string&) {}
  virtual void eventNetOnRenewShop(const std::string&) {}
  virtual void eventNetOnUseGift(int, const std::string&, int, int, int, const std::string&, int, int) {}
  // Five plain ints in a row: the order is the only thing that gives them meaning, so change the
  // sender and the overrides together.
  virtual void eventNetBroadcastGift2(int, int, int, int, int) {}
  virtual void eventNetBroadcastGift(const std::vector<Net::_tNetGiftInfo>&) {}
  virtual void eventNetBroadcastRemoveStamp(int) {}
  virtual void eventNetGetStampPlayerList(int, int) {}
  virtual void eventNetBroadcastRaffleWinners(int, const std::string&, int, int) {}
  virtual void eventNetChangeCoin(int, int) {}
  virtual void eventNetOnChangeAvatar(int, const std::string&, int, const std::string&,
                                      const std::vector<Net::_tNetAvatarPart>&) {}
  virtual void eventNetOnRespondInviteToVJMic(int, const std::string&, int, const std::string&) {}
  virtual void eventNetOnFeedbackInviteToVJMic(int, const std::string&, int, const std::string&, int) {}
  virtual void eventNetOnLoginElsewhere(int, const std::string&) {}
  virtual void eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo&) {}
  virtual void eventNetOnFeedbackCreateRoom(const Net::_tNetRoomInfo&, int, const std::string&) {}
  virtual void eventNetOnReceiveRankingListGiftInfo(int, int, const std::string&,
                                                    const std::vector<Net::_tNetGiftStatItem>&) {}
  virtual void eventNetOnFeedbackChangeNickname(int, const std::string&, const std::string&) {}
  virtual void eventNetOnReceiveRoomShareLog(int, const std::string&, const std::vector<Net::_tNetRoomIncomeItem>&,
                                             int) {}
  virtual void eventNetOnFeedbackGetRoomShare(int, const std::string&) {}
  virtual void eventNetOnFeedbackGetRoomPassword(const std::string&) {}
  // The port is passed by const reference. An override taking it by value would be a different
  // function and would not be called, so repeat the type exactly.
  virtual void eventNetOnUpdateAVIpAndPort(const std::string&, const unsigned short&) {}
  virtual void eventNetOnReceiveSystemNotice(const std::string&, const int&) {}
  virtual void eventNetOnBuyGoods2(const std::vector<Net::_tNetBoughtItem>&) {}
  virtual void eventNetOnBuyGoods(int, const std::string&, int, int) {}
  virtual void eventNetOnPresentGoods2(int, const std::vector<Net::_tNetBoughtItem>&) {}
  virtual void eventNetOnPresentGoods(int, const std::string&, int, int) {}
  virtual void eventNetAddBagInfo(int, int, const std::vector<Net::_tNetBagItem>&) {}
  virtual void eventNetUpdateBagInfo(int, int, const std::vector<Net::_tNetBagItem>&) {}
  // Expiry and deletion send lists of ints, whereas adding and updating send whole item records.
  virtual void eventNetExpiredBagItem(const std::vector<int>&) {}
  virtual void eventNetDeleteBagInfo(int, int, const std::vector<int>&) {}
  virtual void eventNetOnDeleteBagItem(int, const std::string&, int) {}
  virtual void eventNetClearBag() {}
  virtual void eventNetOnUseBagItem(int, const std::string&, int) {}
  virtual void eventNetOnMissionStepComplete(int, int, const std::string&, int, int) {}
  virtual void eventNetOnMissionStepStart(int) {}
  virtual void eventNetChangePower() {}
  virtual void eventNetChangeGift() {}
  virtual void eventNetChangeGoods() {}
  virtual void eventNetUploadLog(const std::string&, const unsigned short&) {}
  virtual void eventNetSetCheckAvNet() {}
  virtual void eventNetOnRoomUserAction(int, int, int, const std::string&) {}
  virtual void eventNetOnFeedbackInviteRoomMember(int, const std::string&, int, const std::string&) {}
  virtual void eventNetOnInviteRoomMember(int, const std::string&) {}
  virtual void eventNetOnWebToken(const std::string&) {}
  // This event and the next take the same list type; nothing but the name says which list has
  // arrived.
  virtual void eventNetOnGiftStatList1(const std::vector<Net::_tNetGiftStatItem>&) {}
  virtual void eventNetOnGiftStatList2(const std::vector<Net::_tNetGiftStatItem>&) {}

 protected:
  // Hook of the state machine's base class. Both states below override it again, so what is done
  // in this version does not run as part of theirs unless they call it.
  void init() override;
};

// Builds the client's services over several frames, then shows the main window.
class CStateInit : public StateMachine::Link<CStateInit, CStateGameNew> {
 public:
  // The only event this state handles itself; the others keep the behaviour of CStateGameNew. It
  // depends on rendered frames, so progress follows the frame limit: at 30 frames per second the
  // timer period is 33 ms and 60 frames take about two seconds.
  void eventFrameUpdate(float seconds) override;
  // Frames the start-up takes before the client is ready.
  static const int kReadyFrame = 60;

 protected:
  void init() override;

 private:
  int m_frames = 0;
};

// Deletes the client's services.
class CStateReleaseNew : public StateMachine::Link<CStateReleaseNew, CStateGameNew> {
 protected:
  // Its work cannot be spread over frames. When CFrameApp::_shutdown raises eventAppRelease the
  // running flag is already cleared, so timer ticks draw nothing, and the machine is destroyed
  // right after the event.
  void init() override;
};
