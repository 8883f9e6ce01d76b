/*
 * Connects a form's child widgets, found by name, to virtual hooks, and gives the form its modal
 * and dragging behaviour. EventProxy wraps the children and subscribes to their CEGUI events; each
 * handler turns the sender into a zero-based index and calls the matching hook. Form starts that
 * binding in onAttached, adds its own mouse handlers, and by default closes itself on OK, Cancel
 * and Close. Modal forms share the stack held by System, so showing, ending and detaching a form
 * all have to update it. Ctrl+C, X and V in edits go through the system clipboard.
 */
#include "vela_forms/core/Form.h"

#include <cmath>

#include "oskit/Clipboard.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/System.h"

namespace Gui {
namespace Core {

namespace Compat = Ci::CeguiCompat;

namespace {

const CEGUI::String kMultiLineEdit("Lumora/MultiLineEditbox");
const CEGUI::String kEdit("Lumora/Editbox");

// Indexed by EventProxy::Group, so the order must match that enum and the lists array in
// bindGroup.
const char* groupKind(int group) {
  static const char* kinds[] = {"Button", "TextButton", "Radio", "Check", "Edit"};
  return kinds[group];
}

// Selection and caret of either edit kind.
template <class E>
void paste(E* edit, const CEGUI::String& text) {
  const size_t start = edit->getSelectionStartIndex();
  CEGUI::String content = edit->getText();
  content.erase(start, edit->getSelectionLength());
  edit->setText(content);
  edit->setCaretIndex(start);
  // Caret and content are read back from the widget, so the insert works on what it holds after
  // setText rather than on the local copy.
  const size_t caret = edit->getCaretIndex();
  content = edit->getText();
  content.insert(caret, text);
  edit->setText(content);
  edit->setCaretIndex(caret + text.length());
}

template <class E>
CEGUI::String selection(E* edit) {
  return edit->getText().substr(edit->getSelectionStartIndex(), edit->getSelectionLength());
}

template <class E>
void removeSelection(E* edit) {
  const size_t start = edit->getSelectionStartIndex();
  CEGUI::String content = edit->getText();
  content.erase(start, edit->getSelectionLength());
  edit->setText(content);
  edit->setCaretIndex(start);
}

// The property is tested for first because CEGUI throws when asked for one a window does not have,
// and multi-line edits have no MaskText.
bool masked(CEGUI::Window* edit) {
  return edit->isPropertyPresent("MaskText") && CEGUI::PropertyHelper<bool>::fromString(edit->getProperty("MaskText"));
}

// The text selected in the edit, for the two edit types; empty for others.
CEGUI::String selectedText(CEGUI::Window* window) {
  if (window->getType() == kMultiLineEdit) {
    if (auto* edit = dynamic_cast<CEGUI::MultiLineEditbox*>(window)) return selection(edit);
  } else if (window->getType() == kEdit) {
    if (auto* edit = dynamic_cast<CEGUI::Editbox*>(window)) return selection(edit);
  }
  return CEGUI::String();
}

// Handles one key already known to be pressed with Ctrl. Paste returns before the mask test, so a
// masked edit accepts pasted text but gives none out through copy or cut.
void clipboardKey(CEGUI::Window* window, CEGUI::Key::Scan key) {
  if (key == CEGUI::Key::V) {
    // The clipboard hands out exactly the bytes it holds.
    const std::string gbk = Os::clipboardText();
    if (gbk.empty()) return;
    const CEGUI::String text = Ci::CUtility::mbc2CeguiString(gbk.c_str());
    if (window->getType() == kMultiLineEdit) {
      if (auto* edit = dynamic_cast<CEGUI::MultiLineEditbox*>(window)) paste(edit, text);
    } else if (window->getType() == kEdit) {
      if (auto* edit = dynamic_cast<CEGUI::Editbox*>(window)) paste(edit, text);
    }
    return;
  }
  if (key != CEGUI::Key::C && key != CEGUI::Key::X) return;
  if (masked(window)) return;
  const std::string text = Ci::CUtility::CeguiString2mbc(selectedText(window));
  // With nothing selected, or a window that is neither edit type, the clipboard keeps its earlier
  // content.
  if (text.empty()) return;
  Os::setClipboardText(text);
  if (key != CEGUI::Key::X) return;
  // Cut removes the selection only after the text was handed to the clipboard.
  if (window->getType() == kMultiLineEdit) {
    if (auto* edit = dynamic_cast<CEGUI::MultiLineEditbox*>(window)) removeSelection(edit);
  } else if (auto* edit = dynamic_cast<CEGUI::Editbox*>(window)) {
    removeSelection(edit);
  }
}

// The cast is unchecked: use it only in handlers of events that carry window arguments. leftButton
// likewise needs a mouse event.
const CEGUI::WindowEventArgs& win(const CEGUI::EventArgs& args) {
  return static_cast<const CEGUI::WindowEventArgs&>(args);
}

bool leftButton(const CEGUI::EventArgs& args) {
  return static_cast<const CEGUI::MouseEventArgs&>(args).button == CEGUI::LeftButton;
}

}  // namespace

// ---- event proxy -------------------------------------------------------------------------

EventProxy::EventProxy() : m_okButton(new Button()), m_cancelButton(new Button()), m_closeButton(new Button()) {}

EventProxy::~EventProxy() {
  detach();
  delete m_okButton;
  delete m_cancelButton;
  delete m_closeButton;
}

void EventProxy::onOK() {}
void EventProxy::onCancel() {}
void EventProxy::onClose() {}
void EventProxy::onButton(int) {}
void EventProxy::onTextButton(int) {}
void EventProxy::onRadio(int) {}
void EventProxy::onCheck(int, bool) {}
void EventProxy::onEditChanged(int, const CEGUI::String&) {}
void EventProxy::onEditAccepted(int, const CEGUI::String&) {}
void EventProxy::onEditClick(int, const CEGUI::String&) {}
void EventProxy::onEditKeyDown(int, CEGUI::Key::Scan&) {}
void EventProxy::onReserved(int, int) {}
void EventProxy::onButtonEnter(int) {}

void EventProxy::attach(const CEGUI::String& formName) {
  bindFixedButtons(formName);
  bindButtons(formName);
  bindTextButtons(formName);
  bindRadios(formName);
  bindChecks(formName);
  bindEdits(formName);
}

// The three fixed buttons are just unbound and live on for the next attach, while the numbered
// wrappers are deleted. Pointers taken from the group lists are dangling after this.
void EventProxy::detach() {
  m_okButton->detach();
  m_cancelButton->detach();
  m_closeButton->detach();
  clearGroup(m_buttons);
  clearGroup(m_textButtons);
  clearGroup(m_radios);
  clearGroup(m_checks);
  clearGroup(m_edits);
}

void EventProxy::clearGroup(WindowVector& list) {
  for (Window* window : list) {
    window->detach();
    delete window;
  }
  list.clear();
}

void EventProxy::bindFixedButtons(const CEGUI::String& formName) {
  // Unbinding first keeps a button from staying tied to the previous form when the new one lacks
  // that child. Any of the three may be missing; it is then left unbound and unsubscribed.
  m_okButton->detach();
  m_cancelButton->detach();
  m_closeButton->detach();
  const struct {
    const char* suffix;
    Button* button;
    bool (EventProxy::*handler)(const CEGUI::EventArgs&);
  } fixed[] = {{"/ButtonOK", m_okButton, &EventProxy::evOK},
               {"/ButtonCancel", m_cancelButton, &EventProxy::evCancel},
               {"/ButtonClose", m_closeButton, &EventProxy::evClose}};
  for (const auto& f : fixed) {
    const CEGUI::String name = formName + f.suffix;
    if (f.button->attachByName(name)) subscribeChild(name, f.button, CEGUI::Window::EventMouseClick, f.handler);
  }
}

void EventProxy::bindButtons(const CEGUI::String& formName) { bindGroup(formName, Buttons); }
void EventProxy::bindTextButtons(const CEGUI::String& formName) { bindGroup(formName, TextButtons); }
void EventProxy::bindRadios(const CEGUI::String& formName) { bindGroup(formName, Radios); }
void EventProxy::bindChecks(const CEGUI::String& formName) { bindGroup(formName, Checks); }
void EventProxy::bindEdits(const CEGUI::String& formName) { bindGroup(formName, Edits); }

// Wraps children named formName/Button1, Button2 and so on, up to the first missing number.
// Wrapper n lands at position n - 1, so a click on Button3 arrives as onButton(2). The list owns
// its wrappers and is emptied first, which makes a second attach start afresh.
void EventProxy::bindGroup(const CEGUI::String& formName, Group group) {
  WindowVector* lists[] = {&m_buttons, &m_textButtons, &m_radios, &m_checks, &m_edits};
  WindowVector& list = *lists[group];
  clearGroup(list);
  for (int n = 1;; ++n) {
    const CEGUI::String name = formName + "/" + groupKind(group) + CEGUI::PropertyHelper<int>::toString(n);
    // Edits get a plain Window, because a Button reads the button image properties when it is
    // attached.
    Window* wrapper = group == Edits ? new Window() : new Button();
    // The lookup comes first, so attachByName is not tried on a missing name. The wrapper that
    // ended the loop is in no list and must be deleted here.
    if (!Window::findCeguiWindow(name) || !wrapper->attachByName(name)) {
      delete wrapper;
      break;
    }
    switch (group) {
      case Buttons:
        subscribeChild(name, wrapper, CEGUI::Window::EventMouseClick, &EventProxy::evButton);
        subscribeChild(name, wrapper, CEGUI::Window::EventMouseEntersSurface, &EventProxy::evButtonEnter);
        break;
      case TextButtons: subscribeChild(name, wrapper, CEGUI::Window::EventMouseClick, &EventProxy::evTextButton); break;
      case Radios: subscribeChild(name, wrapper, CEGUI::Window::EventMouseClick, &EventProxy::evRadio); break;
      case Checks: subscribeChild(name, wrapper, CEGUI::Window::EventMouseClick, &EventProxy::evCheck); break;
      case Edits:
        subscribeChild(name, wrapper, CEGUI::Window::EventTextChanged, &EventProxy::evEditChanged);
        subscribeChild(name, wrapper, CEGUI::Editbox::EventTextAccepted, &EventProxy::evEditAccepted);
        subscribeChild(name, wrapper, CEGUI::Window::EventMouseClick, &EventProxy::evEditClick);
        subscribeChild(name, wrapper, CEGUI::Window::EventKeyDown, &EventProxy::evEditKeyDown);
        break;
    }
    list.push_back(wrapper);
  }
}

// Matches the sender by window name, not by pointer. The result is -1 if the window is not in the
// list, and the handlers then call no hook.
int EventProxy::indexIn(const WindowVector& list, const CEGUI::EventArgs& args) {
  const CEGUI::String name = Compat::windowName(win(args).window);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->getWindowName() == name) return static_cast<int>(i);
  }
  return -1;
}

bool EventProxy::evOK(const CEGUI::EventArgs& args) {
  if (!leftButton(args)) return true;
  onOK();
  return false;
}

bool EventProxy::evCancel(const CEGUI::EventArgs& args) {
  if (!leftButton(args)) return true;
  onCancel();
  return false;
}

bool EventProxy::evClose(const CEGUI::EventArgs& args) {
  if (!leftButton(args)) return true;
  onClose();
  return false;
}

bool EventProxy::evButton(const CEGUI::EventArgs& args) {
  if (!leftButton(args)) return true;
  const int index = indexIn(m_buttons, args);
  if (index >= 0) onButton(index);
  return false;
}

// There is no button test here, since entering a window involves no mouse press.
bool EventProxy::evButtonEnter(const CEGUI::EventArgs& args) {
  const int index = indexIn(m_buttons, args);
  if (index >= 0) onButtonEnter(index);
  return false;
}

bool EventProxy::evTextButton(const CEGUI::EventArgs& args) {
  if (!leftButton(args)) return true;
  const int index = indexIn(m_textButtons, args);
  if (index >= 0) onTextButton(index);
  return false;
}

bool EventProxy::evRadio(const CEGUI::EventArgs& args) {
  if (!leftButton(args)) return true;
  const int index = indexIn(m_radios, args);
  if (index >= 0) onRadio(index);
  return false;
}

bool EventProxy::evCheck(const CEGUI::EventArgs& args) {
  if (!leftButton(args)) return true;
  const int index = indexIn(m_checks, args);
  if (index >= 0) {
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(win(args).window);
    // A window that is not a ToggleButton is reported as unchecked.
    onCheck(index, box && box->isSelected());
  }
  return false;
}

bool EventProxy::evEditChanged(const CEGUI::EventArgs& args) {
  const int index = indexIn(m_edits, args);
  if (index >= 0) onEditChanged(index, win(args).window->getText());
  return false;
}

bool EventProxy::evEditAccepted(const CEGUI::EventArgs& args) {
  const int index = indexIn(m_edits, args);
  if (index >= 0) onEditAccepted(index, win(args).window->getText());
  return false;
}

// Unlike the OK and button handlers, this one reports a click of whichever mouse button.
bool EventProxy::evEditClick(const CEGUI::EventArgs& args) {
  const int index = indexIn(m_edits, args);
  if (index >= 0) onEditClick(index, win(args).window->getText());
  return false;
}

bool EventProxy::evEditKeyDown(const CEGUI::EventArgs& args) {
  const int index = indexIn(m_edits, args);
  if (index < 0) return false;
  const auto& keyArgs = static_cast<const CEGUI::KeyEventArgs&>(args);
  CEGUI::Key::Scan key = keyArgs.scancode;
  onEditKeyDown(index, key);
  // Equality rather than a bit test: with Shift or Alt held as well, the combination does not
  // count as a clipboard key. The hook above has already run by then.
  if (keyArgs.sysKeys == CEGUI::Control) clipboardKey(keyArgs.window, keyArgs.scancode);
  return false;
}

// ---- form ----------------------------------------------------------------------------------

Form::Form() = default;

// Done while the object is still a Form, since virtual calls made from the base destructors would
// not reach its overrides.
Form::~Form() { Window::detach(); }

// Children are bound under the form's window name, then the form's own window gets the four
// handlers that make up a drag: down starts it, move shifts the window, up gives back the capture,
// and losing the capture ends it.
void Form::onAttached() {
  EventProxy::attach(m_windowName);
  Window::subscribe(CEGUI::Window::EventMouseMove, &Form::evDragMove);
  Window::subscribe(CEGUI::Window::EventMouseButtonDown, &Form::evDragDown);
  Window::subscribe(CEGUI::Window::EventMouseButtonUp, &Form::evDragUp);
  Window::subscribe(CEGUI::Window::EventInputCaptureLost, &Form::evCaptureLost);
}

// A form can be detached while still modal, so it leaves the stack before the top is restored;
// otherwise the stack would keep a pointer to it.
void Form::onDetached() {
  System& system = System::getSingleton();
  system.getModalStack().removeFirst(this);
  system.restoreModalTop();
  EventProxy::detach();
}

// Puts the form on top of the modal stack, taking modality from the form that had it. Does nothing
// while no window is bound.
void Form::showModal() {
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  MwQueue& stack = System::getSingleton().getModalStack();
  // All earlier entries of this form go first. The push below then leaves exactly one, so the
  // single removeFirst in endModal is enough, and a form already on top is not treated as its own
  // predecessor.
  while (stack.removeFirst(this)) {
  }
  if (Window* top = stack.top()) {
    if (CEGUI::Window* topWindow = top->getCeguiWindow()) {
      topWindow->setZOrderingEnabled(true);
      Compat::setModalState(topWindow, false);
    }
  }
  stack.push(this);
  // CEGUI raises a window only while its z-ordering is enabled, so this has to come before
  // moveToFront.
  window->setZOrderingEnabled(true);
  window->setAlwaysOnTop(true);
  window->moveToFront();
  Compat::setModalState(window, true);
  window->show();
}

// Gives up modality but leaves the window visible; closeForm is the one that also hides it. The
// form must be off the stack before restoreModalTop, or it would still count as the top.
void Form::endModal() {
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  window->setZOrderingEnabled(true);
  Compat::setModalState(window, false);
  System& system = System::getSingleton();
  system.getModalStack().removeFirst(this);
  system.restoreModalTop();
}

void Form::setDraggable(bool draggable) { m_draggable = draggable; }

// The rectangle is relative to the form's top left corner and stored as edges: 10, 5, 200, 20
// becomes left 10, top 5, right 210, bottom 25. If either side is below 1, the whole form can be
// dragged.
void Form::setDragRect(int x, int y, int width, int height) {
  m_dragRect = CEGUI::Rectf(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
                            static_cast<float>(y + height));
}

void Form::closeForm() {
  endModal();
  hide();
}

// An override of these three hooks has to call closeForm itself if the form should still close.
void Form::onOK() { closeForm(); }
void Form::onCancel() { closeForm(); }
void Form::onClose() { closeForm(); }

bool Form::evDragDown(const CEGUI::EventArgs& args) {
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !m_draggable || !leftButton(args)) return true;
  const CEGUI::Vector2f position = static_cast<const CEGUI::MouseEventArgs&>(args).position;
  const CEGUI::Rectf outer = window->getUnclippedOuterRect().get();
  if (position.d_x < outer.left() || position.d_x > outer.right() || position.d_y < outer.top() ||
      position.d_y > outer.bottom())
    return true;
  if (!window->captureInput()) return true;
  // The grab point within the form, kept as m_dragOrigin so that the same spot stays under the
  // mouse during the drag.
  const CEGUI::Vector2f relative(position.d_x - outer.left(), position.d_y - outer.top());
  if (m_dragRect.getWidth() >= 1 && m_dragRect.getHeight() >= 1) {
    if (relative.d_x < m_dragRect.left() || relative.d_x > m_dragRect.right() || relative.d_y < m_dragRect.top() ||
        relative.d_y > m_dragRect.bottom())
      return true;
  }
  // The display may have changed size since the last drag.
  m_display = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
  m_dragging = true;
  m_dragOrigin = relative;
  return true;
}

bool Form::evDragMove(const CEGUI::EventArgs& args) {
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !m_draggable) return true;
  if (CEGUI::System::getSingleton().getDefaultGUIContext().getWindowContainingMouse() != window) return true;
  if (!m_dragging) return true;
  const CEGUI::Vector2f position = static_cast<const CEGUI::MouseEventArgs&>(args).position;
  const CEGUI::Rectf outer = window->getUnclippedOuterRect().get();
  // How far the form must move to bring the grab point back under the mouse. With the left edge at
  // 100, a grab at 30 and the mouse at 150, dx is 20. It is measured from the window's present
  // place, so a skipped move is made up by the next one.
  float dx = position.d_x - outer.left() - m_dragOrigin.d_x;
  float dy = position.d_y - outer.top() - m_dragOrigin.d_y;
  // Keeps the form within the display: with the right edge at 500 on a display 640 wide, a dx of
  // 200 is cut to 140.
  if (outer.left() + dx < 0)
    dx = -outer.left();
  else if (outer.right() + dx > m_display.d_width)
    dx = m_display.d_width - outer.right();
  if (outer.top() + dy < 0)
    dy = -outer.top();
  else if (outer.bottom() + dy > m_display.d_height)
    dy = m_display.d_height - outer.bottom();
  // The cast truncates towards zero, so half is added away from zero first: 1.6 gives 2 and -1.6
  // gives -2.
  auto round = [](float v) { return static_cast<float>(static_cast<int>(v > 0 ? v + 0.5f : v - 0.5f)); };
  // Only the pixel offsets change; the relative part of the position is kept.
  window->setPosition(window->getPosition() + CEGUI::UVector2(CEGUI::UDim(0, round(dx)), CEGUI::UDim(0, round(dy))));
  return true;
}

bool Form::evDragUp(const CEGUI::EventArgs& args) {
  CEGUI::Window* window = getCeguiWindow();
  // The capture is checked because the press may not have taken it. Releasing makes CEGUI fire the
  // capture-lost event, and evCaptureLost clears m_dragging.
  if (window && leftButton(args) && window->isCapturedByThis()) window->releaseInput();
  return true;
}

// Ending the drag here also covers a capture taken over by another window, when no button release
// reaches the form.
bool Form::evCaptureLost(const CEGUI::EventArgs&) {
  m_dragging = false;
  return true;
}

}  // namespace Core
}  // namespace Gui
