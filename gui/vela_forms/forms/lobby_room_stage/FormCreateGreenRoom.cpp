/*
 * Collects the settings for a new green room in a modal dialog and passes them to the listener as
 * one record. show() rebuilds the mode list and opens the dialog, onEditChanged() trims the two
 * edit boxes while the user types, and onOK() reads the controls back and reports them. Both
 * onOK() and onCancel() finish in hide(), which also ends the modal state. Separately, setBusy()
 * and onTick() drive the waiting mark on the OK button through m_wait.
 */
#include "vela_forms/forms/lobby_room_stage/FormCreateGreenRoom.h"

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/shell/SetupLists.h"

namespace {

// Compares plain characters instead of calling std::isspace, which is undefined for the negative
// char values that GBK bytes can have.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Inner blanks stay. For a text of blanks only, begin reaches end, the second loop does not run
// and the result is empty.
std::string trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The mode is the most singers the room takes.
const char* const kModeNames[] = {"双人房", "三人房", "四人房", "五人房"};
// Item IDs count up from here, so the four names get 2, 3, 4 and 5. onOK() sends the ID as the
// mode, so the order of the names matters.
const unsigned kFirstMode = 2;

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

CGuiFormCreateGreenRoom::CGuiFormCreateGreenRoom() = default;
CGuiFormCreateGreenRoom::~CGuiFormCreateGreenRoom() = default;

void CGuiFormCreateGreenRoom::setListener(void* listener) {
  m_listener = static_cast<IGuiCreateGreenRoom::IListener*>(listener);
}

// Answers null while the form is detached, so callers must test the result.
CEGUI::Window* CGuiFormCreateGreenRoom::child(const char* suffix) const {
  return isAttached() ? findCeguiWindow(m_windowName + suffix) : nullptr;
}

// A press on the background, the title or the picture falls through to the form, whose
// drag band starts the drag.
void CGuiFormCreateGreenRoom::onAttached() {
  Gui::Core::Form::onAttached();
  setDraggable(true);
  setDragRect(5, 15, 330, 30);
  for (const char* name : {"/Background1", "/title", "/Image1"})
    if (CEGUI::Window* window = child(name)) window->setMousePassThroughEnabled(true);
}

void CGuiFormCreateGreenRoom::setRoomName(const std::string& name) {
  setEditText(1, Ci::CUtility::mbc2CeguiString(name), false);
}

void CGuiFormCreateGreenRoom::show() {
  // The cast gives null for a missing window as well as for one of another type; either way the
  // step is skipped and the dialog still opens.
  if (auto* password = dynamic_cast<CEGUI::Editbox*>(child("/Edit1"))) {
    password->setMaxTextLength(20);
    // The password starts empty on each showing, while the room name box is left as it is.
    password->setText(CEGUI::String());
  }
  if (auto* modes = dynamic_cast<CEGUI::Combobox*>(child("/Combobox1"))) {
    // Without this the four rows would be added again each time the dialog opens.
    modes->resetList();
    const CEGUI::Image* brush = Ci::CeguiCompat::findImage("set:Skin2 image:ImageSelectionBrush");
    unsigned mode = kFirstMode;
    for (const char* name : kModeNames) {
      // The combobox takes over the item and deletes it when the list is reset, so nothing is
      // freed here.
      auto* item = new CEGUI::ListboxTextItem(Ci::CUtility::mbc2CeguiString(name), mode++);
      if (brush) item->setSelectionBrushImage(brush);
      modes->addItem(item);
    }
    // Row 0 carries ID 2, the smallest room.
    Gui::selectListItem(modes, 0);
  }
  showModal();
}

void CGuiFormCreateGreenRoom::hide() {
  Gui::Core::Window::hide();
  endModal();
}

void CGuiFormCreateGreenRoom::setModeEnabled(bool enabled) {
  if (CEGUI::Window* modes = child("/Combobox1")) modes->setEnabled(enabled);
}

void CGuiFormCreateGreenRoom::setCancelEnabled(bool enabled) {
  if (CEGUI::Window* cancel = child("/ButtonCancel")) cancel->setEnabled(enabled);
}

void CGuiFormCreateGreenRoom::setBusy(bool busy) {
  // Turning busy on draws nothing by itself; onTick() shows the mark. Turning it off removes the
  // mark at once, without waiting for a tick.
  m_wait.setBusy(busy);
  if (!busy) setWaiting(false);
}

void CGuiFormCreateGreenRoom::setWaiting(bool waiting) {
  if (isAttached()) Gui::CWaitMarks::show(m_windowName + "/ButtonOK", waiting);
}

void CGuiFormCreateGreenRoom::onTick(float elapsed) {
  bool visible = false;
  // visible is used only when tick() answers true, so the mark is not touched on the other ticks.
  if (m_wait.tick(elapsed, visible)) setWaiting(visible);
}

// The password keeps its first six letters and digits up to the first other byte; the
// name its first 20 bytes, cut on a character boundary so that no half character goes
// to the server.
void CGuiFormCreateGreenRoom::onEditChanged(int index, const CEGUI::String& text) {
  // Box 0 is the password and box 1 the room name; the check also keeps the index inside
  // m_accepted.
  if (index != 0 && index != 1) return;
  // The limits count bytes of this multibyte text, not characters: 20 bytes hold ten Chinese
  // characters of two bytes each.
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  if (typed.empty() || typed == m_accepted[index]) return;
  std::string kept;
  if (index == 0) {
    // For "abc12-xyz" the cut leaves "abc12-", the scan stops at the dash with end at 5, and
    // "abc12" is kept.
    kept = typed.substr(0, MaxPasswordBytes);
    size_t end = 0;
    while (end < kept.size() && isAsciiAlnum(kept[end])) ++end;
    kept.resize(end);
  } else {
    kept = Co::CUtility::divideString(typed, 0, MaxNameBytes, 0);
  }
  // Stored before the box is rewritten, so that a change report caused by the rewrite matches
  // m_accepted and returns early.
  m_accepted[index] = kept;
  if (kept != typed) setEditText(index, Ci::CUtility::mbc2CeguiString(kept), false);
}

void CGuiFormCreateGreenRoom::onOK() {
  IGuiCreateGreenRoom::_tCreateInfo info;
  info.password = Ci::CUtility::CeguiString2mbc(getEditText(0));
  info.roomName = trimmed(Ci::CUtility::CeguiString2mbc(getEditText(1)));
  // Stays -1 when the combobox is missing or has no selection; the record then gets mode 2.
  int mode = -1;
  if (auto* modes = dynamic_cast<CEGUI::Combobox*>(child("/Combobox1")))
    if (const CEGUI::ListboxItem* selected = modes->getSelectedItem()) mode = static_cast<int>(selected->getID());
  info.switchA = true;
  info.switchB = true;
  info.mode = mode < 1 ? 2 : mode;
  // The record is a local object, so the reference handed over is valid only during this call if
  // the listener takes it by reference.
  if (m_listener) m_listener->onCreateRoom(info);
  hide();
}

void CGuiFormCreateGreenRoom::onCancel() {
  if (m_listener) m_listener->onCancel();
  hide();
}
