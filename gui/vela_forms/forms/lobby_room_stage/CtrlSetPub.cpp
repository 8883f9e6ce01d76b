/*
 * Edits the room's notice board and welcome text and sends one-off notices. The two stored texts
 * are read-only until their button opens them through toggleEdit; the next press closes the box
 * and saves. While the user types, onEditChanged enforces the byte limits by keeping the last
 * accepted text of each box and putting it back when the new one is too long.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlSetPub.h"

#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerPageOwner.h"

namespace {

CEGUI::String gbk(const std::string& text) { return Ci::CUtility::mbc2CeguiString(text); }

// The text of a box without the line feed a multi-line box ends with.
std::string boxText(const CEGUI::String& text) {
  std::string out = Ci::CUtility::CeguiString2mbc(text);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The two box classes are unrelated, so at most one cast matches and either kind of box works. A
// null or other window counts as writable.
bool readOnly(CEGUI::Window* window) {
  if (auto* box = dynamic_cast<CEGUI::MultiLineEditbox*>(window)) return box->isReadOnly();
  if (auto* box = dynamic_cast<CEGUI::Editbox*>(window)) return box->isReadOnly();
  return false;
}

void setReadOnly(CEGUI::Window* window, bool on) {
  if (auto* box = dynamic_cast<CEGUI::MultiLineEditbox*>(window)) box->setReadOnly(on);
  if (auto* box = dynamic_cast<CEGUI::Editbox*>(window)) box->setReadOnly(on);
}

}  // namespace

CGuiCtrlSetPub::CGuiCtrlSetPub(IRoomManagerPageOwner* owner) : m_owner(owner) {}

CGuiCtrlSetPub::~CGuiCtrlSetPub() { Gui::Core::Window::detach(); }

CEGUI::Window* CGuiCtrlSetPub::child(const char* name) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/" + name) : nullptr;
}

void CGuiCtrlSetPub::setRoomTexts(const std::string& noticeBoard, const std::string& welcome) {
  Gui::Core::showAsText(child("Edit1"), gbk(noticeBoard));
  Gui::Core::showAsText(child("Edit2"), gbk(welcome));
}

void CGuiCtrlSetPub::setRoomNotice(const std::string& text) { Gui::Core::showAsText(child("Edit3"), gbk(text)); }

void CGuiCtrlSetPub::save() {
  CEGUI::Window* board = child("Edit1");
  CEGUI::Window* welcome = child("Edit2");
  IGuiRoomManager::IListener* listener = m_owner ? m_owner->listener() : nullptr;
  // Both texts go out together even when one was edited, so the listener receives the current
  // content of the other box as well. A missing box sends an empty text, and only the notice board
  // loses its trailing line feed.
  if (listener)
    listener->onSaveRoomTexts(board ? boxText(board->getText()) : std::string(),
                              welcome ? Ci::CUtility::CeguiString2mbc(welcome->getText()) : std::string());
}

void CGuiCtrlSetPub::clearTexts() {
  for (const char* name : {"Edit1", "Edit2", "Edit3"})
    if (CEGUI::Window* edit = child(name)) edit->setText(CEGUI::String());
}

void CGuiCtrlSetPub::setItemLocked(int item, bool locked) {
  const auto enable = [this](const char* name, bool on) {
    if (CEGUI::Window* window = child(name)) window->setEnabled(on);
  };
  switch (item) {
    case 0:
      enable("Edit1", !locked);
      // Read-only on unlocking as well as on locking: only toggleEdit opens the box for typing.
      setReadOnly(child("Edit1"), true);
      break;
    case 1:
      enable("Edit2", !locked);
      setReadOnly(child("Edit2"), true);
      break;
    case 2: enable("Edit3", !locked); break;
    case 3:
    case 4: {
      const char* button = item == 3 ? "Button1" : "Button2";
      // The caption goes back to "编辑" to match the read-only state that items 0 and 1 restore;
      // toggleEdit decides by the box, not by the caption.
      if (CEGUI::Window* window = child(button)) window->setText(gbk("编辑"));
      enable(button, !locked);
      break;
    }
    case 5: enable("Button3", !locked); break;
    case 6: enable("Button4", !locked); break;
    default: break;
  }
}

void CGuiCtrlSetPub::onEditChanged(int index, const CEGUI::String& text) {
  if (index == 0 || index == 1) {
    const std::string typed = index == 0 ? boxText(text) : Ci::CUtility::CeguiString2mbc(text);
    std::string& kept = index == 0 ? m_board : m_welcome;
    // The limits are inclusive: a notice board of 151 bytes is kept, one of 152 is replaced by the
    // previous text.
    if (typed.size() > (index == 0 ? NoticeBytes : WelcomeBytes))
      setEditText(index, gbk(kept), false);
    else
      kept = typed;
  } else if (index == 2) {
    const std::string typed = boxText(text);
    // An empty text or one of spaces only neither replaces the kept notice nor enables the send
    // button.
    if (typed.find_first_not_of(' ') == std::string::npos) return;
    if (typed.size() > NoticeBytes)
      setEditText(2, gbk(m_notice), false);
    else
      m_notice = typed;
    if (CEGUI::Window* button = child("Button4")) button->setEnabled(true);
  }
}

void CGuiCtrlSetPub::onEditAccepted(int index, const CEGUI::String& /*text*/) {
  if ((index == 0 || index == 1) && m_owner) m_owner->setSaveEnabled(true);
}

void CGuiCtrlSetPub::toggleEdit(const char* edit, const char* button) {
  CEGUI::Window* box = child(edit);
  if (!box) return;
  // A read-only box becomes writable with the caption "确定"; the next press makes it read-only
  // again, restores "编辑" and saves. The new state is computed once, so box, caption and save
  // cannot disagree.
  const bool nowReadOnly = !readOnly(box);
  setReadOnly(box, nowReadOnly);
  if (CEGUI::Window* caption = child(button)) caption->setText(gbk(nowReadOnly ? "编辑" : "确定"));
  if (nowReadOnly) save();
}

void CGuiCtrlSetPub::onButton(int index) {
  switch (index) {
    case 0: toggleEdit("Edit1", "Button1"); break;
    case 1: toggleEdit("Edit2", "Button2"); break;
    case 3: {
      CEGUI::Window* notice = child("Edit3");
      IGuiRoomManager::IListener* listener = m_owner ? m_owner->listener() : nullptr;
      if (listener && notice) listener->onSendRoomNotice(boxText(notice->getText()));
      break;
    }
    default: break;
  }
}
