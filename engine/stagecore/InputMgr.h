#pragma once
// Keyboard, mouse and joysticks of the engine window, buffered; their events go to one
// input listener during each capture. The mouse and joysticks are OIS devices; the keys
// come from a key reader of the platform's as OIS key events (OIS's own X11 keyboard
// drops presses that the server hands a second client as a release and a press).
#include <cstdint>
#include <memory>

#include <OIS/OISInputManager.h>
#include <OIS/OISJoyStick.h>
#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

#include "stagecore/CoreOwner.h"
#include "stagecore/InputListener.h"
#include "stagecore/StagecoreApi.h"

namespace Os {
class CKeyReader;
}

namespace Ci {

class STAGECORE_API CInputMgr : public OIS::KeyListener, public OIS::MouseListener, public OIS::JoyStickListener {
 public:
  enum { MaxJoySticks = 4 };

  explicit CInputMgr(ICoreOwner* owner);
  virtual ~CInputMgr();

  // Opens the devices of the X window `window`; events go to `listener`.
  void create(uintptr_t window, IInputListener* listener);
  void destroy();
  // Captures the keyboard, then the mouse.
  void update(float seconds);
  // The OIS key code of a PC scan code (DirectInput's numbering: 0x80 marks the
  // extended keys).
  static OIS::KeyCode keyCodeOf(uint32_t scanCode, bool extended);
  void onWindowResized(int width, int height);

  bool keyPressed(const OIS::KeyEvent& evt) override;
  bool keyReleased(const OIS::KeyEvent& evt) override;
  bool mouseMoved(const OIS::MouseEvent& evt) override;
  bool mousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) override;
  bool mouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) override;
  bool buttonPressed(const OIS::JoyStickEvent& evt, int button) override;
  bool buttonReleased(const OIS::JoyStickEvent& evt, int button) override;
  bool axisMoved(const OIS::JoyStickEvent& evt, int axis) override;
  bool sliderMoved(const OIS::JoyStickEvent& evt, int index) override;
  bool povMoved(const OIS::JoyStickEvent& evt, int index) override;

  bool isCreated() const { return m_created; }
  OIS::InputManager* getInputSystem() const { return m_inputSystem; }
  OIS::Mouse* getMouse() const { return m_mouse; }
  bool hasKeyboard() const { return m_keyboard != nullptr; }
  OIS::JoyStick* getJoyStick(int index) const;
  int getJoyStickCount() const { return m_joyStickCount; }

 private:
  bool m_created;
  ICoreOwner* m_owner;
  IInputListener* m_listener;
  OIS::InputManager* m_inputSystem;
  OIS::Mouse* m_mouse;
  std::unique_ptr<Os::CKeyReader> m_keyboard;
  OIS::JoyStick* m_joySticks[MaxJoySticks];
  int m_joyStickCount;
};

}  // namespace Ci
