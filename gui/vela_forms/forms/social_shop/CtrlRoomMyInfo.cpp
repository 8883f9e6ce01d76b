/*
 * Fills the numbered texts of the profile box. Own and player records share showProfile for the
 * common part, and showRole then adds the role name; coins and online time are set on their own.
 */
#include "vela_forms/forms/social_shop/CtrlRoomMyInfo.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/lobby_room_stage/ProfileCard.h"

CGuiCtrlRoomMyInfo::CGuiCtrlRoomMyInfo(IOwner* owner) : m_owner(owner) {}

CGuiCtrlRoomMyInfo::~CGuiCtrlRoomMyInfo() = default;

// Role names come from the GUI manager; without an owner or manager the role text is emptied, so
// no earlier name stays.
void CGuiCtrlRoomMyInfo::showRole(int role) {
  IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
  setText(3, Ci::CUtility::mbc2CeguiString(mgr ? mgr->getRoleName(role) : std::string()));
}

void CGuiCtrlRoomMyInfo::showMyInfo(const Gui::_tGuiMyInfo& info) {
  Gui::showProfile(*this, info);
  showRole(info.role);
}

void CGuiCtrlRoomMyInfo::showPlayerInfo(const Gui::_tGuiPlayerInfo& info) {
  Gui::showProfile(*this, info);
  showRole(info.role);
}

void CGuiCtrlRoomMyInfo::setBadgeTooltip(const std::string& text) { Gui::showBadgeTooltip(*this, text); }

void CGuiCtrlRoomMyInfo::setOnlineTime(int minutes) { setText(6, Gui::onlineTimeText(minutes)); }

void CGuiCtrlRoomMyInfo::setMoney(int gold, int silver) {
  setText(4, Ci::CUtility::fmtAsCeguiString("%d", gold));
  setText(5, Ci::CUtility::fmtAsCeguiString("%d", silver));
}
