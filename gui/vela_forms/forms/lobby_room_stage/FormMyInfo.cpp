/*
 * Fills the player's own card from two record types through one shared template and, on each timed
 * update, turns held buttons into avatar rotation calls on the listener. The manager is needed
 * only for the role name, the listener only for the rotation.
 */
#include "vela_forms/forms/lobby_room_stage/FormMyInfo.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/lobby_room_stage/ProfileCard.h"

namespace {

// Rotation per unit of elapsed time: an update of 0.02 gives 0.02 * 1.5 = 0.03.
const float kTurnRate = 1.5f;

}  // namespace

CGuiFormMyInfo::CGuiFormMyInfo() = default;
CGuiFormMyInfo::~CGuiFormMyInfo() = default;

void CGuiFormMyInfo::setListener(void* listener) { m_listener = static_cast<IGuiMyInfo::IListener*>(listener); }

void CGuiFormMyInfo::onAttached() {
  Gui::Core::Form::onAttached();
  const char* const captions[] = {"昵称", "等级", "房间", "地区", "职位", "年龄"};
  for (int i = 0; i < 6; ++i) setLabelText(i, Ci::CUtility::mbc2CeguiString(captions[i]));
}

template <class Record>
void CGuiFormMyInfo::fill(const Record& info) {
  using Ci::CUtility;
  // Both record types must share the field names read here. Without a manager the role text is
  // left empty.
  Gui::showProfile(*this, info);
  setText(3, Gui::regionText(info.region1, info.region2));
  setText(4, CUtility::mbc2CeguiString(m_mgr ? m_mgr->getRoleName(info.role) : std::string()));
  setText(5, CUtility::fmtAsCeguiString("%d", static_cast<int>(info.age)));
}

void CGuiFormMyInfo::updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) { fill(info); }

void CGuiFormMyInfo::setMyInfo(const Gui::_tGuiMyInfo& info) { fill(info); }

void CGuiFormMyInfo::setMoney(int gold, int silver) {
  setText(6, Ci::CUtility::fmtAsCeguiString("%d", gold));
  setText(7, Ci::CUtility::fmtAsCeguiString("%d", silver));
}

void CGuiFormMyInfo::setCrownTooltip(const std::string& text) { Gui::showBadgeTooltip(*this, text); }

void CGuiFormMyInfo::setOnlineTime(int minutes) { setText(8, Gui::onlineTimeText(minutes)); }

// An unattached panel, a missing window or one that is no push button all count as not held.
bool CGuiFormMyInfo::held(const char* button) const {
  auto* push = dynamic_cast<CEGUI::PushButton*>(isAttached() ? findCeguiWindow(m_windowName + button) : nullptr);
  return push && push->isPushed();
}

void CGuiFormMyInfo::update(float elapsed) {
  Gui::Core::Form::update(elapsed);
  if (!m_listener) return;
  // Button1 wins when both are held.
  if (held("/Button1"))
    m_listener->onRotateAvatar(true, elapsed * kTurnRate);
  else if (held("/Button2"))
    m_listener->onRotateAvatar(false, elapsed * kTurnRate);
}
