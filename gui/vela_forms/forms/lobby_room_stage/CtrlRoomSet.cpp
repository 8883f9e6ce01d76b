/*
 * Moves the room settings between a record and the page's edit and check boxes. The client fills
 * the boxes with setRoomSet, save reads them back into a fresh record for the listener, and
 * onPageShown and setPassword handle the password, which arrives separately. User edits and ticks
 * pass through onEditChanged and onCheck, which enable the owner's save button through enableSave.
 * The placeholder text in "Edit2" is itself the state "password not here yet": while it stands
 * there, enableSave keeps the button off and save returns at once.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlRoomSet.h"

#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerPageOwner.h"

namespace {

// Both limits count bytes of the converted multibyte text, not characters, and are inclusive: a
// name of 18 bytes passes, one of 19 does not.
const size_t kNameBytes = 18;
const size_t kPasswordBytes = 24;

CEGUI::String gbk(const std::string& text) { return Ci::CUtility::mbc2CeguiString(text); }

// The text of a box without the line feed a multi-line box ends with.
std::string boxText(const CEGUI::String& text) {
  std::string out = Ci::CUtility::CeguiString2mbc(text);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// ASCII letters and digits only; the lead byte of a multibyte character falls outside all three
// ranges and fails.
bool passwordByte(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const char* const CGuiCtrlRoomSet::FetchingPassword = "正在获取密码...";
const char* const CGuiCtrlRoomSet::HiddenPassword = "******";

CGuiCtrlRoomSet::CGuiCtrlRoomSet(IRoomManagerPageOwner* owner) : m_owner(owner) {}

CGuiCtrlRoomSet::~CGuiCtrlRoomSet() { Gui::Core::Window::detach(); }

CEGUI::Window* CGuiCtrlRoomSet::child(const char* name) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/" + name) : nullptr;
}

bool CGuiCtrlRoomSet::ticked(int check) const {
  auto* box = dynamic_cast<CEGUI::ToggleButton*>(child(("Check" + std::to_string(check)).c_str()));
  return box && box->isSelected();
}

// Check boxes are numbered from 1 and onCheck indexes from 0, so tick(1, true) ends in onCheck(0,
// true), which makes "Edit2" writable and empties it. A box already in the wanted state returns
// early without these effects.
void CGuiCtrlRoomSet::tick(int check, bool on) {
  auto* box = dynamic_cast<CEGUI::ToggleButton*>(child(("Check" + std::to_string(check)).c_str()));
  if (!box || box->isSelected() == on) return;
  box->setSelected(on);
  onCheck(check - 1, on);
}

void CGuiCtrlRoomSet::setReadOnly(const char* name, bool readOnly) {
  CEGUI::Window* window = child(name);
  if (auto* box = dynamic_cast<CEGUI::MultiLineEditbox*>(window)) box->setReadOnly(readOnly);
  if (auto* box = dynamic_cast<CEGUI::Editbox*>(window)) box->setReadOnly(readOnly);
}

void CGuiCtrlRoomSet::enableSave() {
  // The placeholder is never a password to save.
  if (m_owner) m_owner->setSaveEnabled(!fetchingPassword());
}

bool CGuiCtrlRoomSet::fetchingPassword() const {
  CEGUI::Window* edit = child("Edit2");
  return edit && boxText(edit->getText()) == FetchingPassword;
}

bool CGuiCtrlRoomSet::validRoomName(const std::string& text) {
  return text.size() <= kNameBytes && text.find(' ') == std::string::npos && text.find('\n') == std::string::npos;
}

bool CGuiCtrlRoomSet::validPassword(const std::string& text) {
  // The placeholder must pass before the byte test, which its characters would fail; otherwise
  // onEditChanged would replace it with the previous text. An empty password is valid too.
  if (text == FetchingPassword) return true;
  if (text.size() > kPasswordBytes) return false;
  for (char c : text)
    if (!passwordByte(c)) return false;
  return true;
}

// ---- the client's calls -------------------------------------------------------------------

void CGuiCtrlRoomSet::setRoomSet(const Gui::_tGuiRoomSet& settings) {
  m_settings = settings;
  Gui::Core::showAsText(child("Edit1"), gbk(settings.name));
  tick(1, settings.passwordOn);
  tick(2, !settings.switch5);
  tick(3, settings.switch1);
  tick(4, settings.switch2);
  tick(5, settings.switch3);
  tick(6, settings.switch4);
  if (!settings.passwordOn)
    if (CEGUI::Window* edit = child("Edit2")) edit->setText(CEGUI::String());
  // The ticks above can enable saving through onCheck, so a repeated fill switches it off only
  // after them. The first fill just sets the flag.
  if (m_filledOnce)
    disableSave();
  else
    m_filledOnce = true;
}

void CGuiCtrlRoomSet::save() {
  // Nothing to save while the password is still asked for.
  if (fetchingPassword()) return;
  Gui::_tGuiRoomSet settings;
  if (CEGUI::Window* edit = child("Edit1")) settings.name = Ci::CUtility::CeguiString2mbc(edit->getText());
  if (CEGUI::Window* edit = child("Edit2")) settings.password = boxText(edit->getText());
  settings.passwordOn = ticked(1);
  // The numbering mirrors setRoomSet: "Check3".."Check6" are switch1..switch4, and a ticked
  // "Check2" stores switch5 as false. Change both methods together.
  settings.switch1 = ticked(3);
  settings.switch2 = ticked(4);
  settings.switch3 = ticked(5);
  settings.switch4 = ticked(6);
  settings.switch5 = !ticked(2);
  IGuiRoomManager::IListener* listener = m_owner ? m_owner->listener() : nullptr;
  if (listener) listener->onSaveRoomSet(settings);
  disableSave();
}

void CGuiCtrlRoomSet::disableSave() {
  if (m_owner) m_owner->setSaveEnabled(false);
}

void CGuiCtrlRoomSet::onPageShown(bool askPassword) {
  if (askPassword) {
    // The placeholder goes in before the request, so an answer given during the call overwrites it
    // and not the other way round.
    if (CEGUI::Window* edit = child("Edit2")) edit->setText(gbk(FetchingPassword));
    IGuiRoomManager::IListener* listener = m_owner ? m_owner->listener() : nullptr;
    if (listener) listener->onRequestPassword();
  }
  if (CEGUI::Window* window = getCeguiWindow()) window->setVisible(true);
}

void CGuiCtrlRoomSet::setPassword(const std::string& text) {
  m_serverPassword = text;
  CEGUI::Window* name = child("Edit1");
  CEGUI::Window* password = child("Edit2");
  // Judged by the record of the last setRoomSet, not by the tick in "Check1", so the settings have
  // to arrive before the password.
  if (!m_settings.passwordOn) {
    if (password) password->setText(CEGUI::String());
    return;
  }
  if (text.empty()) {
    if (name) name->setEnabled(true);
    if (password) password->setText(gbk(HiddenPassword));
    if (name) name->setEnabled(false);
  } else if (password) {
    Gui::Core::showAsText(password, gbk(text));
  }
}

void CGuiCtrlRoomSet::setItemLocked(int item, bool locked) {
  m_locked = locked;
  const auto enable = [this](const char* name, bool on) {
    if (CEGUI::Window* window = child(name)) window->setEnabled(on);
  };
  switch (item) {
    case 0:
      enable("Edit1", !locked);
      enable("Button1", !locked);
      break;
    case 1:
      // Unlocking alone does not make the password writable: "Edit2" stays read-only while
      // "Check1" is off.
      setReadOnly("Edit2", locked || !ticked(1));
      enable("Button2", !locked);
      break;
    case 2: enable("Check1", !locked); break;
    // Items 3..7 map to "Check2".."Check6", so item 7 locks "Check6".
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: enable(("Check" + std::to_string(item - 1)).c_str(), !locked); break;
    default: break;
  }
}

// ---- the user's changes ---------------------------------------------------------------------

void CGuiCtrlRoomSet::onEditChanged(int index, const CEGUI::String& text) {
  const std::string typed = index == 1 ? boxText(text) : Ci::CUtility::CeguiString2mbc(text);
  // An emptied box leaves the kept text and the save button as they are.
  if (typed.empty() || (index != 0 && index != 1)) return;
  if (index == 0) {
    if (validRoomName(typed))
      m_roomName = typed;
    else
      setEditText(0, gbk(m_roomName), false);
  } else {
    // The asterisks of HiddenPassword are neither letters nor digits, so they need their own test
    // beside validPassword. Refused input is replaced by the last accepted text, except when that
    // is the placeholder: putting it back would block saving, so the box is emptied.
    if (typed == HiddenPassword || validPassword(typed))
      m_passwordText = typed;
    else
      setEditText(1, m_passwordText == FetchingPassword ? CEGUI::String() : gbk(m_passwordText), false);
  }
  enableSave();
}

void CGuiCtrlRoomSet::onEditAccepted(int index, const CEGUI::String& /*text*/) {
  if (index == 0 || index == 1) enableSave();
}

void CGuiCtrlRoomSet::onCheck(int index, bool selected) {
  if (index == 0) {
    setReadOnly("Edit2", !selected);
    // The password is emptied on both ticking and unticking, so an old one does not survive a
    // change of the switch.
    if (CEGUI::Window* edit = child("Edit2")) edit->setText(CEGUI::String());
  }
  if (index >= 0 && index <= 5) enableSave();
}
