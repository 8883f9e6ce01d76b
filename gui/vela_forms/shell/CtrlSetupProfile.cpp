/*
 * Fills the profile page and guards the nickname: onEditChanged undoes a bad edit from m_nickname,
 * and getNickname applies the minimum length only when the value is read, since a name is short
 * while being typed.
 */
#include "vela_forms/shell/CtrlSetupProfile.h"

#include <cstdio>

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"

CGuiCtrlSetupProfile::CGuiCtrlSetupProfile(ISetupOwner* owner) : m_owner(owner) {}
CGuiCtrlSetupProfile::~CGuiCtrlSetupProfile() = default;

void CGuiCtrlSetupProfile::setProfile(const CEGUI::String& sex, const CEGUI::String& nickname,
                                      const CEGUI::String& userNumber) {
  const struct {
    const char* suffix;
    const CEGUI::String* text;
  } fields[] = {{"/Label2", &sex}, {"/Edit1", &nickname}, {"/Label5", &userNumber}};
  for (const auto& f : fields) Gui::Core::showAsText(findCeguiWindow(m_windowName + f.suffix), *f.text);
}

CEGUI::String CGuiCtrlSetupProfile::getNickname() {
  const CEGUI::String nickname = getEditText(0);
  // Counts bytes after conversion, not characters: two double-byte characters make 4 and pass,
  // three letters fail.
  if (static_cast<int>(Ci::CUtility::CeguiString2mbc(nickname).size()) >= MinNicknameBytes) return nickname;
  IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
  if (IGuiMsgTips* tips = mgr ? mgr->getMsgTips() : nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "昵称至少为%d个字符！", MinNicknameBytes);
    tips->addTip("UserInfoSetupCtrl/Edit1", text, "", 3.0f, 0x900);
  }
  return CEGUI::String();
}

void CGuiCtrlSetupProfile::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  // Seven double-byte characters take 14 bytes and fit, an eighth makes 16 and is undone. A GBK
  // trail byte is never 0x20, so the search finds real spaces only.
  if (gbk.find(' ') != std::string::npos || static_cast<int>(gbk.size()) > MaxNicknameBytes) {
    setEditText(0, Ci::CUtility::mbc2CeguiString(m_nickname), false);
    return;
  }
  m_nickname = gbk;
}
