/*
 * Collects account, password and line, and hands them to the listener, first to log in and then to
 * be remembered. onAttached prepares the edit boxes, key handling, sounds and line list; reset
 * then loads the remembered values from the listener. onOK disables the form before its checks,
 * and an empty text enables it again. After a login has been handed over, the form stays disabled
 * until reset or a new attach. The remembered kind is a pair of bits, 1 for the account and 2 for
 * the password, which onOK builds and reset takes apart.
 */
#include "vela_forms/shell/FormLogin.h"

#include "basekit/CUtility.h"
#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/shell/SetupLists.h"

namespace {

const CEGUI::String kEdit1("/Edit1"), kEdit2("/Edit2"), kCombobox1("/Combobox1"), kButtonOK("/ButtonOK");
// The position in this array is the item ID, and so the line number passed to the listener;
// reordering the names changes what a remembered number means.
const char* const kLines[] = {"自动线路", "电信线路", "网通线路"};

}  // namespace

CGuiFormLogin::CGuiFormLogin() = default;
CGuiFormLogin::~CGuiFormLogin() = default;

void CGuiFormLogin::setListener(void* listener) { m_listener = static_cast<IGuiLogin::IListener*>(listener); }

void CGuiFormLogin::setSoundMuted(bool muted) { m_soundMuted = muted; }

void CGuiFormLogin::setEnabled(bool enabled) {
  if (CEGUI::Window* form = getCeguiWindow()) form->setEnabled(enabled);
}

CEGUI::ToggleButton* CGuiFormLogin::check(const char* suffix) const {
  return dynamic_cast<CEGUI::ToggleButton*>(findCeguiWindow(m_windowName + suffix));
}

CEGUI::Combobox* CGuiFormLogin::lines() const {
  return dynamic_cast<CEGUI::Combobox*>(findCeguiWindow(m_windowName + kCombobox1));
}

void CGuiFormLogin::update(float elapsed) {
  for (const CEGUI::String* suffix : {&kEdit1, &kEdit2})
    if (CEGUI::Window* edit = findCeguiWindow(m_windowName + *suffix)) edit->update(elapsed);
}

void CGuiFormLogin::onAttached() {
  Gui::Core::Form::onAttached();
  setEnabled(true);
  // Nothing in the layout may show the password: masked here, which also keeps it out of
  // the clipboard.
  if (CEGUI::Window* password = findCeguiWindow(m_windowName + kEdit2))
    if (password->isPropertyPresent("MaskText")) password->setProperty("MaskText", "true");
  if (CEGUI::Window* account = findCeguiWindow(m_windowName + kEdit1)) account->activate();
  m_tabOrder.clear();
  m_tabOrder.push_back(m_windowName + kEdit1);
  m_tabOrder.push_back(m_windowName + kEdit2);
  // The names in m_tabOrder serve twice: they pick the boxes to subscribe here and give evKeyDown
  // the order in which Tab visits them.
  for (const CEGUI::String& name : m_tabOrder)
    subscribeNamed(name, CEGUI::Window::EventKeyDown, &CGuiFormLogin::evKeyDown, this);
  subscribeNamed(m_windowName + kButtonOK, CEGUI::Window::EventMouseEntersSurface, &CGuiFormLogin::evHoverSound, this);
  subscribeNamed(m_windowName + kButtonOK, CEGUI::Window::EventMouseButtonDown, &CGuiFormLogin::evPressSound, this);
  if (auto* first = dynamic_cast<CEGUI::Editbox*>(findCeguiWindow(m_tabOrder.front()))) {
    // The whole account text is selected, so typing replaces it.
    first->setSelection(0, first->getText().length());
    first->activate();
  }
  subscribe(CEGUI::Window::EventKeyDown, &CGuiFormLogin::evKeyDown);
  if (CEGUI::Combobox* combo = lines())
    for (unsigned id = 0; id < 3; ++id) Gui::addListItem(combo, kLines[id], id);
}

void CGuiFormLogin::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::Form::onDetached();
  m_tabOrder.clear();
}

bool CGuiFormLogin::evKeyDown(const CEGUI::EventArgs& args) {
  const auto& key = static_cast<const CEGUI::KeyEventArgs&>(args);
  if (key.scancode == CEGUI::Key::Return || key.scancode == CEGUI::Key::NumpadEnter) {
    onOK();
    return false;
  }
  if (key.scancode != CEGUI::Key::Tab || m_tabOrder.empty()) return false;
  // The key event carries the window it came from, which is matched by full name. From the account
  // (0) Tab goes to 1; from the password, (1 + 1) % 2 leads back to 0. A window outside the list,
  // such as the form itself, also leads to 0.
  const CEGUI::String name = Ci::CeguiCompat::windowName(key.window);
  size_t next = 0;
  for (size_t i = 0; i < m_tabOrder.size(); ++i)
    if (m_tabOrder[i] == name) next = (i + 1) % m_tabOrder.size();
  CEGUI::Window* target = findCeguiWindow(m_tabOrder[next]);
  if (!target) return false;
  // The caret goes behind the existing text, so typing appends to it.
  if (auto* edit = dynamic_cast<CEGUI::Editbox*>(target)) edit->setCaretIndex(edit->getText().length());
  target->activate();
  return true;
}

// Ties a tip to one edit box by its full window name. Without a manager or a tips window nothing
// is shown, and the caller carries on.
void CGuiFormLogin::tip(const CEGUI::String& edit, const char* text, const char* caption, int flags) {
  if (!m_mgr) return;
  if (IGuiMsgTips* tips = m_mgr->getMsgTips())
    tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName + edit), text, caption, 3.0f, flags);
}

void CGuiFormLogin::onOK() {
  setEnabled(false);
  if (!m_listener) return;
  std::string account = Ci::CUtility::CeguiString2mbc(getEditText(0));
  std::string password = Ci::CUtility::CeguiString2mbc(getEditText(1));
  if (account.empty()) {
    tip(kEdit1, "用户名不能为空！", "用户名错误", 0x520);
    setEnabled(true);
    return;
  }
  if (password.empty()) {
    tip(kEdit2, "密码不能为空！", "密码错误", 0x720);
    setEnabled(true);
    return;
  }
  CEGUI::Combobox* combo = lines();
  if (!combo) return;
  const CEGUI::ListboxItem* selected = combo->getSelectedItem();
  int line = selected ? static_cast<int>(selected->getID()) : 0;
  // The login gets both texts in full. Only afterwards are the ones not to be remembered emptied,
  // so this call must stay ahead of the clearing below.
  m_listener->onClickedBtnLogin(account, password, line);

  int kind = 0;
  if (CEGUI::ToggleButton* box = check("/Check1")) kind |= box->isSelected() ? 1 : 0;
  if (CEGUI::ToggleButton* box = check("/Check2")) kind |= box->isSelected() ? 2 : 0;
  // With only Check1 ticked, kind is 1: the account is kept and the password goes to onSaveAccount
  // empty. With neither ticked both are empty, but the call is still made.
  if (!(kind & 1)) account.clear();
  if (!(kind & 2)) password.clear();
  // Tested again, as the login call may have led to setListener.
  if (m_listener) m_listener->onSaveAccount(account, password, kind, line);
}

void CGuiFormLogin::onCancel() {
  if (m_listener) m_listener->onCancel();
}

void CGuiFormLogin::onButton(int index) {
  if (!m_listener) return;
  if (index == 0)
    m_listener->onClickedBtnRegister();
  else if (index == 1)
    m_listener->onClickedBtnResetPassword();
}

// Keeps the rule that a remembered password needs a remembered account: ticking the second box
// ticks the first, and clearing the first clears the second. The other two changes need no
// correction.
void CGuiFormLogin::onCheck(int index, bool selected) {
  if (index == 1 && selected) {
    if (CEGUI::ToggleButton* account = check("/Check1")) account->setSelected(true);
  } else if (index == 0 && !selected) {
    if (CEGUI::ToggleButton* password = check("/Check2")) password->setSelected(false);
  }
}

// Cut on a character boundary: a halved double-byte character would go out with the
// password.
void CGuiFormLogin::onEditChanged(int index, const CEGUI::String& text) {
  // The account has no length limit here; the limit applies to the other edit boxes.
  if (index == 0) return;
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  // The limit counts GBK bytes, not characters: 20 bytes hold twenty ASCII letters or ten
  // double-byte characters.
  if (static_cast<int>(gbk.size()) <= MaxPasswordBytes) return;
  setEditText(index, Ci::CUtility::mbc2CeguiString(Co::CUtility::divideString(gbk, 0, MaxPasswordBytes, 0)), false);
}

void CGuiFormLogin::reset(int /*unused*/) {
  setEnabled(true);
  std::string account, password;
  int kind = 0, line = 0;
  if (m_listener) m_listener->getAccount(account, password, kind, line);
  setEditText(0, Ci::CUtility::mbc2CeguiString(account), false);
  setEditText(1, Ci::CUtility::mbc2CeguiString(password), false);
  switch (kind) {
    case 0: line = 0; break;
    case 1:
      if (CEGUI::ToggleButton* box = check("/Check1")) box->setSelected(true);
      break;
    case 2:
      if (CEGUI::ToggleButton* box = check("/Check2")) box->setSelected(true);
      break;
    case 3:
      for (const char* suffix : {"/Check1", "/Check2"})
        if (CEGUI::ToggleButton* box = check(suffix)) box->setSelected(true);
      break;
    default: break;
  }
  CEGUI::Combobox* combo = lines();
  if (!combo) return;
  // A negative line is replaced by the item count, an index one past the last entry.
  Gui::selectListItem(combo, line >= 0 ? static_cast<size_t>(line) : combo->getItemCount());
}

// Reads the sound's name from a property of the OK button and passes it to the listener with its
// kind. The result says whether the event counts as handled: true for a disabled button or one
// that has the property, even when muted, and false when the button or the property is missing.
bool CGuiFormLogin::playSound(const CEGUI::String& property, const char* kind) {
  CEGUI::Window* button = findCeguiWindow(m_windowName + kButtonOK);
  if (!button) return false;
  if (button->isEffectiveDisabled()) return true;
  if (!button->isPropertyPresent(property)) return false;
  if (!m_soundMuted && m_listener)
    m_listener->onPlaySound(kind, Ci::CUtility::CeguiString2utf(button->getProperty(property)));
  return true;
}

bool CGuiFormLogin::evHoverSound(const CEGUI::EventArgs&) {
  return playSound("ButtonMouseEntrySound", "MouseEnterSound");
}
bool CGuiFormLogin::evPressSound(const CEGUI::EventArgs&) {
  return playSound("ButtonMouseDownSound", "MouseDownSound");
}
