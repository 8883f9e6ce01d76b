/*
 * Gathers keyboard, mouse and joystick input for one window and passes key and mouse events to a
 * listener. Keys come from a separate reader and are turned into OIS key events in update(); the
 * mouse is an OIS device whose capture() calls back into this object. Joystick events are accepted
 * and go no further. create() begins with destroy(), so it can be called again for another window,
 * and update() must run regularly for events to arrive.
 */
#include "stagecore/InputMgr.h"

#include <string>

#include "oskit/KeyReader.h"
#include "oskit/MainWindow.h"

namespace Ci {

CInputMgr::CInputMgr(ICoreOwner* owner)
    : m_created(false),
      m_owner(owner),
      m_listener(nullptr),
      m_inputSystem(nullptr),
      m_mouse(nullptr),
      m_joySticks{},
      m_joyStickCount(0) {}

CInputMgr::~CInputMgr() {}

// Gives null for an index out of range and for a slot without a joystick.
OIS::JoyStick* CInputMgr::getJoyStick(int index) const {
  return index >= 0 && index < MaxJoySticks ? m_joySticks[index] : nullptr;
}

void CInputMgr::create(uintptr_t window, IInputListener* listener) {
  destroy();
  // Set before the devices are opened, so that destroy() also cleans up after an early return
  // below.
  m_created = true;
  m_listener = listener;

  // Foreground-only, non-exclusive input: no grabs, the system cursor stays.
  OIS::ParamList params;
  params.insert(std::make_pair(std::string("WINDOW"), std::to_string(window)));
  params.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("false")));
  params.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("false")));
  params.insert(std::make_pair(std::string("x11_mouse_hide"), std::string("false")));

  m_inputSystem = OIS::InputManager::createInputSystem(params);
  if (!m_inputSystem) return;

  m_keyboard = std::make_unique<Os::CKeyReader>();
  // Without a working reader there are no key events, but mouse and joysticks still work.
  if (!m_keyboard->open(window)) m_keyboard.reset();
  if (m_inputSystem->getNumberOfDevices(OIS::OISMouse) > 0) {
    // True asks for buffered input; without it OIS would not report events through the callback.
    m_mouse = static_cast<OIS::Mouse*>(m_inputSystem->createInputObject(OIS::OISMouse, true, ""));
  }
  int joySticks = m_inputSystem->getNumberOfDevices(OIS::OISJoyStick);
  // The array has a fixed size, so joysticks beyond it are left unopened.
  if (joySticks > MaxJoySticks) joySticks = MaxJoySticks;
  for (int i = 0; i < joySticks; ++i) {
    m_joySticks[i] = static_cast<OIS::JoyStick*>(m_inputSystem->createInputObject(OIS::OISJoyStick, true, ""));
  }
  m_joyStickCount = joySticks;

  if (m_mouse) m_mouse->setEventCallback(this);
  for (int i = 0; i < m_joyStickCount; ++i) m_joySticks[i]->setEventCallback(this);

  // The outer size of the window, frame included.
  const Os::CDisplayLink* display = m_owner ? m_owner->getDisplayLink() : nullptr;
  int width = 0, height = 0, border = 0;
  // The border counts on both sides: 800 by 600 with a border of 2 gives 804 by 604.
  if (m_mouse && display && display->windowSize(window, width, height, &border))
    onWindowResized(width + 2 * border, height + 2 * border);
}

void CInputMgr::destroy() {
  if (!m_created) return;
  m_created = false;
  if (m_inputSystem) {
    // Devices go back to the input system that made them before that system is destroyed.
    if (m_mouse) {
      m_inputSystem->destroyInputObject(m_mouse);
      m_mouse = nullptr;
    }
    for (int i = 0; i < m_joyStickCount; ++i) {
      m_inputSystem->destroyInputObject(m_joySticks[i]);
      m_joySticks[i] = nullptr;
    }
    m_joyStickCount = 0;
    OIS::InputManager::destroyInputSystem(m_inputSystem);
    m_inputSystem = nullptr;
  }
  m_keyboard.reset();
  m_listener = nullptr;
}

void CInputMgr::update(float) {
  if (m_keyboard) {
    for (const Os::CKeyReader::Key& key : m_keyboard->read()) {
      // The event carries no OIS device, so listeners must not use its device pointer.
      const OIS::KeyEvent event(nullptr, keyCodeOf(key.scanCode, key.extended), key.text);
      if (key.press)
        keyPressed(event);
      else
        keyReleased(event);
      if (!m_keyboard) break;  // the listener closed the input
    }
  }
  // Tested only now because a key listener may have closed the input, which clears the mouse
  // pointer.
  if (m_mouse) m_mouse->capture();
}

// OIS key codes set the top bit for extended keys: scan code 0x1C is Return, and extended it
// becomes 0x9C, Enter on the number pad.
OIS::KeyCode CInputMgr::keyCodeOf(uint32_t scanCode, bool extended) {
  return static_cast<OIS::KeyCode>((scanCode & 0x7F) | (extended ? 0x80 : 0));
}

void CInputMgr::onWindowResized(int width, int height) {
  if (!m_mouse) return;
  // This must stay a reference: OIS keeps the pointer within the width and height of its own
  // state, and those members can be written through a const reference.
  const OIS::MouseState& state = m_mouse->getMouseState();
  state.width = width;
  state.height = height;
}

// Without a listener the event counts as handled; the same holds for the handlers below.
bool CInputMgr::keyPressed(const OIS::KeyEvent& evt) { return m_listener ? m_listener->onKeyPressed(evt) : true; }
bool CInputMgr::keyReleased(const OIS::KeyEvent& evt) { return m_listener ? m_listener->onKeyReleased(evt) : true; }
bool CInputMgr::mouseMoved(const OIS::MouseEvent& evt) { return m_listener ? m_listener->onMouseMoved(evt) : true; }
bool CInputMgr::mousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  return m_listener ? m_listener->onMousePressed(evt, id) : true;
}
bool CInputMgr::mouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  return m_listener ? m_listener->onMouseReleased(evt, id) : true;
}
bool CInputMgr::buttonPressed(const OIS::JoyStickEvent&, int) { return true; }
bool CInputMgr::buttonReleased(const OIS::JoyStickEvent&, int) { return true; }
bool CInputMgr::axisMoved(const OIS::JoyStickEvent&, int) { return true; }
bool CInputMgr::sliderMoved(const OIS::JoyStickEvent&, int) { return true; }
bool CInputMgr::povMoved(const OIS::JoyStickEvent&, int) { return true; }

}  // namespace Ci
