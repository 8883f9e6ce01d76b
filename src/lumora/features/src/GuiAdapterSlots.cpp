// The reports that do more than raise their event with their arguments: the message box
// kinds, the tip buttons, the gift dialog, the mail record and the bag's sheet.
#include "lumora/features/GuiAdapters.h"

using GuiAdapters::forward;

namespace {

typedef void (*Raise)();

// The message box's OK and Cancel events by the kind it was shown with.
const Raise kMsgBoxOk[] = {
    &forward<void, GameEvents::eventGuiMsgBoxAddBlackOnClickBtnOK>,
    &forward<void, GameEvents::eventGuiMsgBoxLeaveMicOrderOnClickBtnOK>,
    &forward<void, GameEvents::eventGuiMsgBoxSetPermissionOnClickBtnOK>,
    &forward<void, GameEvents::eventGuiMsgBoxQuitMemberOnClickBtnOK>,
};
const Raise kMsgBoxCancel[] = {
    &forward<void, GameEvents::eventGuiMsgBoxAddBlackOnClickBtnCancel>,
    &forward<void, GameEvents::eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel>,
    &forward<void, GameEvents::eventGuiMsgBoxSetPermissionOnClickBtnCancel>,
    &forward<void, GameEvents::eventGuiMsgBoxQuitMemberOnClickBtnCancel>,
};
const int kMsgBoxKinds = sizeof(kMsgBoxOk) / sizeof(kMsgBoxOk[0]);

// Other kinds raise nothing.
void raiseByKind(const Raise (&events)[kMsgBoxKinds], int kind) {
  if (kind >= 0 && kind < kMsgBoxKinds) events[kind]();
}

}  // namespace

void CGuiMsgBox::onOK(int kind) { raiseByKind(kMsgBoxOk, kind); }
void CGuiMsgBox::onCancel(int kind) { raiseByKind(kMsgBoxCancel, kind); }

// Tips: the index of the button pressed; other buttons raise nothing.
void CGuiMsgBoxLogout::onClickBtn(int button) {
  if (button == 1) forward<void, GameEvents::eventGuiMsgBoxLogoutOnClickBtnOK>();
}

void CGuiMsgBoxSpeakerPaid::onClickBtn(int button) {
  if (button == 1) forward<void, GameEvents::eventGuiMsgBoxSpeakerPaidOnClickBtnOK>();
}

void CGuiMsgBoxGetBack::onClickBtn(int button) {
  if (button == 1) forward<void, GameEvents::eventGuiMsgBoxGetBackOnClickBtnOK>();
}

void CGuiMsgBoxLoginElsewhere::onClickBtn(int button) {
  if (button == 1)
    forward<void, GameEvents::eventGuiMsgBoxLoginElsewhereOnClickBtnOK>();
  else if (button == 2)
    forward<void, GameEvents::eventGuiMsgBoxLoginElsewhereAction>();
}

// The host-microphone invitation answers with the button, 0 when its time runs out.
void CGuiMsgBoxReInviteToVJMic::onClickBtn(int button) {
  if (button >= 0 && button <= 2)
    forward<void, GameEvents::eventGuiMsgBoxReInviteToVJMicOnClickBtnOK>(m_pendingId, button);
}
void CGuiMsgBoxReInviteToVJMic::onTimeout() {
  forward<void, GameEvents::eventGuiMsgBoxReInviteToVJMicOnClickBtnOK>(m_pendingId, 0);
}

// The membership invitation answers with buttons 0 and 1, 0 when its time runs out.
void CGuiMsgBoxReInviteToJoinRoom::onClickBtn(int button) {
  if (button == 0 || button == 1)
    forward<void, GameEvents::eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK>(m_pendingId, button);
}
void CGuiMsgBoxReInviteToJoinRoom::onTimeout() {
  forward<void, GameEvents::eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK>(m_pendingId, 0);
}

void CGuiMsgBoxDeleteFriend::onClickBtn(int button) {
  if (button == 1) forward<void, GameEvents::eventGuiMsgBoxDeleteFriendOnClickBtnOK>(m_pendingId);
}

// The gift dialog gives three of the gifts window's six values; the others are 0.
void CGuiGiveGifts::onGiveGift(int giftId, int receiverId, int count) {
  forward<void, GameEvents::eventGuiGiftsOnGiveGift>(giftId, receiverId, 0, 0, 0, count);
}

// The event gets the address of a copy of the window's record.
void CGuiEmail::onSendEmail(const Gui::_tEmailSend& mail) {
  const Gui::_tEmailSend copy(mail);
  forward<void, GameEvents::eventGuiEmailOnSendEmail>(&copy);
}

// Two events, each through a guard of its own: a transition the first requests is done
// before the second is raised.
void CGuiPack::onQueryItem(int itemId) {
  forward<void, GameEvents::eventGuiPackOnResetAvatar>();
  forward<void, GameEvents::eventGuiPackOnQueryItem>(itemId);
}
