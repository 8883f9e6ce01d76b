/*
 * Guards password entry in two stages: onEditChanged filters each box while it is typed in, and
 * checkPassword judges the three boxes together. The boxes start read-only and the check box
 * unlocks them; clearing it empties them again. m_accepted holds the last good text of each box
 * for undoing a refused edit, and m_names holds the order in which Tab visits them.
 */
#include "vela_forms/shell/CtrlSetupPass.h"

#include "oskit/Text.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"

namespace {

const char* const kEdits[] = {"/Edit1", "/Edit2", "/Edit3"};
const char* const kBadTyping = "密码由字母和数字组成，长度6-15!";

// A box may hold at most 15 bytes and no lead byte of a double-byte character.
bool typable(const std::string& gbk) {
  if (static_cast<int>(gbk.size()) > CGuiCtrlSetupPass::MaxPasswordBytes) return false;
  for (unsigned char c : gbk)
    if (Os::isGbkLead(c)) return false;
  return true;
}

}  // namespace

CGuiCtrlSetupPass::CGuiCtrlSetupPass(ISetupOwner* owner) : m_owner(owner) {}
CGuiCtrlSetupPass::~CGuiCtrlSetupPass() = default;

void CGuiCtrlSetupPass::setMessage(const char* gbk) {
  if (CEGUI::Window* label = findCeguiWindow(m_windowName + "/Label5"))
    label->setText(Ci::CUtility::mbc2CeguiString(gbk));
}

void CGuiCtrlSetupPass::onAttached() {
  Gui::Core::Form::onAttached();
  for (const char* suffix : kEdits) {
    auto* edit = dynamic_cast<CEGUI::Editbox*>(findCeguiWindow(m_windowName + suffix));
    if (!edit) continue;
    edit->setReadOnly(true);
    // Whatever the layout says, passwords are not shown (and not copied out).
    if (edit->isPropertyPresent("MaskText")) edit->setProperty("MaskText", "true");
  }
  subscribe(CEGUI::Window::EventKeyDown, &CGuiCtrlSetupPass::evTabKey);
  // Cleared first so that attaching again does not list the boxes twice.
  m_names.clear();
  for (const char* suffix : kEdits) {
    m_names.push_back(m_windowName + suffix);
    subscribeNamed(m_names.back(), CEGUI::Window::EventKeyDown, &CGuiCtrlSetupPass::evTabKey, this);
  }
  if (auto* first = dynamic_cast<CEGUI::Editbox*>(findCeguiWindow(m_names.front()))) {
    first->setSelection(0, first->getText().length());
    first->activate();
  }
}

void CGuiCtrlSetupPass::onDetached() {
  Gui::Core::Form::onDetached();
  m_names.clear();
}

// Moves to the next box and wraps: from the third, (2 + 1) % 3 = 0 leads back to the first. A key
// press from a window not in the list also leads to the first box. True marks the key as handled.
bool CGuiCtrlSetupPass::evTabKey(const CEGUI::EventArgs& args) {
  const auto& key = static_cast<const CEGUI::KeyEventArgs&>(args);
  if (key.scancode != CEGUI::Key::Tab || m_names.empty()) return false;
  const CEGUI::String name = Ci::CeguiCompat::windowName(key.window);
  size_t next = 0;
  for (size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i] == name) next = (i + 1) % m_names.size();
  CEGUI::Window* target = findCeguiWindow(m_names[next]);
  if (!target) return false;
  if (auto* edit = dynamic_cast<CEGUI::Editbox*>(target)) edit->setCaretIndex(edit->getText().length());
  target->activate();
  return true;
}

void CGuiCtrlSetupPass::onCheck(int index, bool selected) {
  if (index != 0) return;
  for (const char* suffix : kEdits)
    if (auto* edit = dynamic_cast<CEGUI::Editbox*>(findCeguiWindow(m_windowName + suffix)))
      edit->setReadOnly(!selected);
  if (selected) return;
  for (const char* suffix : kEdits)
    if (CEGUI::Window* edit = findCeguiWindow(m_windowName + suffix)) edit->setText(CEGUI::String());
  setMessage("");
}

// Accepted text is remembered; refused text is replaced by the remembered one, so a sixteenth
// letter brings back the fifteen before it. Empty text returns early and changes neither the
// message nor m_accepted.
void CGuiCtrlSetupPass::onEditChanged(int index, const CEGUI::String& text) {
  if (index < 0 || index > 2) return;
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  if (gbk.empty()) return;
  if (typable(gbk)) {
    setMessage("");
    m_accepted[index] = text;
    return;
  }
  setEditText(index, m_accepted[index], false);
  setMessage(kBadTyping);
}

// The tests run in order and the first failure sets the message. "error" has 5 bytes, fewer than
// MinPasswordBytes, so it cannot be mistaken for a new password; lowering that minimum would break
// this.
void CGuiCtrlSetupPass::checkPassword(CEGUI::String& oldPassword, CEGUI::String& result) {
  auto* change = dynamic_cast<CEGUI::ToggleButton*>(findCeguiWindow(m_windowName + "/Check1"));
  if (!change || !change->isSelected()) {
    result.clear();
    return;
  }
  // Written before the tests, so the caller's string changes even when the result is "error".
  oldPassword = getEditText(0);
  if (Ci::CUtility::CeguiString2mbc(oldPassword).empty()) {
    setMessage("修改密码需要输入旧密码！");
    result = "error";
    return;
  }
  const std::string first = Ci::CUtility::CeguiString2mbc(getEditText(1));
  if (Ci::CUtility::CeguiString2mbc(getEditText(2)) != first) {
    // Both new entries are emptied, since either may hold the typing slip; the old password stays.
    for (int i : {1, 2}) setEditText(i, CEGUI::String(), false);
    setMessage("两次新密码不相同，请重新输入！");
    result = "error";
    return;
  }
  const int n = static_cast<int>(first.size());
  if (n == 0) {
    setMessage("修改密码需要输入新密码！");
    result = "error";
  } else if (n >= MinPasswordBytes && n <= MaxPasswordBytes) {
    setMessage("");
    result = getEditText(2);
  } else {
    setMessage("密码长度应该为6-15位！");
    result = "error";
  }
}
