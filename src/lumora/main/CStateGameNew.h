#pragma once
// The client's top state and the two states the frame needs until the game states arrive:
// the start-up state and the release state.
#include <cstdint>

#include <OIS/OISMouse.h>

#include "lumora/frame/StateMachine.h"

class CStateGameNew : public StateMachine::TopBase<CStateGameNew> {
 public:
  virtual void eventAppStart();
  virtual void eventAppRelease();
  virtual void eventKeyInput(uint16_t key) { (void)key; }
  virtual void eventMouseInput(const OIS::MouseEvent& evt) { (void)evt; }
  virtual void eventFrameUpdate(float seconds) { (void)seconds; }
  virtual void eventFrameEnded() {}
  // Non-zero when the message was handled.
  virtual intptr_t eventWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Asks the user to confirm the exit.
  virtual void eventWindowClose();

 protected:
  void init() override;
};

// Builds the client's services over several frames, then shows the main window.
class CStateInit : public StateMachine::Link<CStateInit, CStateGameNew> {
 public:
  void eventFrameUpdate(float seconds) override;
  // Frames the start-up takes before the client is ready.
  static const int kReadyFrame = 60;

 protected:
  void init() override;

 private:
  int m_frames = 0;
};

// Deletes the client's services.
class CStateReleaseNew : public StateMachine::Link<CStateReleaseNew, CStateGameNew> {
 protected:
  void init() override;
};
