/*
 * Passes a player id to the listener as a question; the answer comes back separately through
 * setPlayerInfo, which overwrites the card's six texts, the sex picture and the crown badge.
 * Questions and button clicks are dropped while no listener is set.
 */
#include "vela_forms/forms/social_shop/FormToolTip.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/lobby_room_stage/CrownBadge.h"
#include "vela_forms/forms/lobby_room_stage/ProfileCard.h"

CGuiFormToolTip::CGuiFormToolTip() { setFadeTimes(0.0f, 0.1f); }
CGuiFormToolTip::~CGuiFormToolTip() = default;

void CGuiFormToolTip::setListener(void* listener) {
  // The cast from void* adjusts no base offset, so the caller must pass a pointer converted from
  // exactly IGuiToolTip::IListener*.
  m_listener = static_cast<IGuiToolTip::IListener*>(listener);
  setChildrenMousePassThrough();
}

void CGuiFormToolTip::requestInfo(int playerId) {
  if (m_listener) m_listener->onShowPlayer(playerId);
}

void CGuiFormToolTip::setPlayerInfo(const Gui::_tGuiPlayerInfo& info) {
  setText(0, Ci::CUtility::mbc2CeguiString(info.nickname));
  setText(1, Ci::CUtility::fmtAsCeguiString("%d", info.level));
  setText(2, Ci::CUtility::fmtAsCeguiString("%s", info.roomName.c_str()));
  // Without a manager the role line is emptied, so the previous player's role does not stay.
  setText(3, Ci::CUtility::mbc2CeguiString(m_mgr ? m_mgr->getRoleName(info.role) : std::string()));
  setText(4, Gui::regionText(info.region1, info.region2));
  setText(5, Ci::CUtility::fmtAsCeguiString("%d", static_cast<int>(info.age)));
  setDynamicImage(0, info.sex ? 0 : 1);
  Gui::showCrownBadge(*this, Gui::crownBadge(info.vipLevel, info.beautyFlag, info.vipActive));
}

void CGuiFormToolTip::onButton(int index) {
  if (!m_listener) return;
  if (index == 0)
    m_listener->onClickedBtn1();
  else if (index == 1)
    m_listener->onClickedBtn2();
}
