#pragma once
// The client's top state and the two states the frame needs until the game states arrive:
// the start-up state and the release state.
#include <cstdint>
#include <string>

#include <OIS/OISMouse.h>

#include "lumora/frame/StateMachine.h"
#include "net/NetRecords.h"

namespace Gui {
struct _tEmailSend;
}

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

  // Transaction results; records belong to the transaction's event for the length of the call.
  // They do nothing here.
  virtual void eventTransUpdateVjWndBtnState(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void eventTransSingerMicStateOnStart(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  virtual void eventTransSingerMicStateOnPrepareGetMic(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  virtual void eventTransSingerMicStateOnGetMic(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  virtual void eventTransSingerMicStateOnScore(const Net::_tNetSingerMicInfo& mic) { (void)mic; }
  virtual void eventTransSingerMicStateOnGiveupMic(const Net::_tNetSingerMicInfo& mic, int experience, int silver,
                                                   const Net::_tNetSingScore& score) {
    (void)mic;
    (void)experience;
    (void)silver;
    (void)score;
  }
  virtual void eventTransShowPlayerCard(const Net::_tNetPlayerInfo* player) { (void)player; }
  // The receiver's record, or null when the receiver does not exist, and the mail.
  virtual void eventTransGetUserInfo(const Net::_tNetPlayerInfo* player, const Gui::_tEmailSend& mail) {
    (void)player;
    (void)mail;
  }
  virtual void eventTransSpeaker(int senderId, const std::string& senderName, int lobbyId, const std::string& markup) {
    (void)senderId;
    (void)senderName;
    (void)lobbyId;
    (void)markup;
  }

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
