/*
 * Turns the events of a form's child windows into virtual calls that a dialog overrides. The proxy
 * keeps a list of windows for each numbered group, and its private handlers have the signature
 * that CEGUI expects of a subscriber. Form inherits both the window and the proxy, so one object
 * is the window, the target of the connections and the receiver of the calls. It overrides only
 * the OK, Cancel and Close hooks of the proxy; the others keep the proxy's behaviour until a
 * derived dialog replaces them.
 */
#pragma once
// Forms: a window that binds its conventionally named children through an event proxy,
// shows modally on the system's modal stack and can be dragged.
#include "vela_forms/core/Button.h"
#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

// Binds a form's "ButtonOK", "ButtonCancel", "ButtonClose" and its numbered Button,
// TextButton, Radio, Check and Edit children; their events arrive with 0-based indexes.
class VELA_FORMS_API EventProxy {
 public:
  EventProxy();
  virtual ~EventProxy();
  // A connection made by subscribeChild stores the address of this object, so a copied proxy would
  // hold window lists without any connection leading to it.
  EventProxy(const EventProxy&) = delete;
  EventProxy& operator=(const EventProxy&) = delete;

  virtual void onOK();
  virtual void onCancel();
  virtual void onClose();
  virtual void onButton(int index);
  virtual void onTextButton(int index);
  virtual void onRadio(int index);
  virtual void onCheck(int index, bool selected);
  virtual void onEditChanged(int index, const CEGUI::String& text);
  virtual void onEditAccepted(int index, const CEGUI::String& text);
  virtual void onEditClick(int index, const CEGUI::String& text);
  // The scan code is passed by non-const reference, so an override can change the caller's value.
  virtual void onEditKeyDown(int index, CEGUI::Key::Scan& key);
  virtual void onReserved(int a, int b);
  virtual void onButtonEnter(int index);

  void attach(const CEGUI::String& formName);
  void detach();
  void bindFixedButtons(const CEGUI::String& formName);
  void bindButtons(const CEGUI::String& formName);
  void bindTextButtons(const CEGUI::String& formName);
  void bindRadios(const CEGUI::String& formName);
  void bindChecks(const CEGUI::String& formName);
  void bindEdits(const CEGUI::String& formName);
  // Subscribes a handler of this proxy to an event of the named window; the connection
  // belongs to `holder`.
  template <class T>
  void subscribeChild(const CEGUI::String& windowName, Window* holder, const CEGUI::String& event,
                      bool (T::*handler)(const CEGUI::EventArgs&)) {
    // T has to derive from EventProxy, and the static_cast down to it is unchecked, so the object
    // must really be a T.
    CEGUI::Window* window = Window::findCeguiWindow(windowName);
    // If the form lacks this child, or the holder is null, nothing is subscribed.
    if (window && holder)
      holder->addConnection(window->subscribeEvent(event, CEGUI::Event::Subscriber(handler, static_cast<T*>(this))));
  }

  // Returns the list itself and not a copy, so a kept reference shows later changes.
  const WindowVector& getButtons() const { return m_buttons; }
  const WindowVector& getEdits() const { return m_edits; }
  const WindowVector& getChecks() const { return m_checks; }

 protected:
  Button* m_okButton;
  Button* m_cancelButton;
  Button* m_closeButton;
  WindowVector m_buttons;
  WindowVector m_textButtons;
  WindowVector m_edits;
  WindowVector m_radios;
  WindowVector m_checks;

 private:
  enum Group { Buttons, TextButtons, Radios, Checks, Edits };
  void bindGroup(const CEGUI::String& formName, Group group);
  static void clearGroup(WindowVector& list);
  static int indexIn(const WindowVector& list, const CEGUI::EventArgs& args);
  bool evOK(const CEGUI::EventArgs& args);
  bool evCancel(const CEGUI::EventArgs& args);
  bool evClose(const CEGUI::EventArgs& args);
  bool evButton(const CEGUI::EventArgs& args);
  bool evButtonEnter(const CEGUI::EventArgs& args);
  bool evTextButton(const CEGUI::EventArgs& args);
  bool evRadio(const CEGUI::EventArgs& args);
  bool evCheck(const CEGUI::EventArgs& args);
  bool evEditChanged(const CEGUI::EventArgs& args);
  bool evEditAccepted(const CEGUI::EventArgs& args);
  bool evEditClick(const CEGUI::EventArgs& args);
  bool evEditKeyDown(const CEGUI::EventArgs& args);
};

// Both bases declare attach and detach, so an unqualified call would be ambiguous. The
// using-declarations pick the Window versions, and the proxy's need the EventProxy:: prefix.
class VELA_FORMS_API Form : public Window, public EventProxy {
 public:
  using Window::attach;
  using Window::detach;

  Form();
  ~Form() override;

  void onAttached() override;
  void onDetached() override;
  virtual void showModal();
  virtual void endModal();
  virtual void setDraggable(bool draggable);
  virtual void setDragRect(int x, int y, int width, int height);
  void onOK() override;
  void onCancel() override;
  void onClose() override;

  bool isDragging() const { return m_dragging; }
  const CEGUI::Rectf& getDragRect() const { return m_dragRect; }

 protected:
  bool m_draggable = false;
  bool m_dragging = false;
  CEGUI::Vector2f m_dragOrigin;
  CEGUI::Rectf m_dragRect;

 private:
  void closeForm();
  bool evDragMove(const CEGUI::EventArgs& args);
  bool evDragDown(const CEGUI::EventArgs& args);
  bool evDragUp(const CEGUI::EventArgs& args);
  bool evCaptureLost(const CEGUI::EventArgs& args);
  CEGUI::Sizef m_display;
};

}  // namespace Core
}  // namespace Gui
