#pragma once
// The host microphone machine of a room: one state that keeps the client's view of the
// host microphone: who holds it (CGameInfo::getVjInfo), the host's stream, the host video
// window's buttons and the checks when the own player takes or gives it up. The room
// creates it, starts it with eventStart and deletes it. Main thread.
#include <string>

#include "lumora/frame/StateMachine.h"
#include "net/NetRecords.h"

namespace Net {
class INet;
}
namespace Av {
class IAv;
}
class IGuiMgr;
class ISceneBase;
class CGameInfo;
class CChat;
class CPermissionManagerEx;

class CStateVj : public StateMachine::TopBase<CStateVj> {
 public:
  // The machine's services, filled by eventStart; not owned. The scene is kept, not used.
  struct Box {
    Net::INet* mNet = nullptr;
    IGuiMgr* mGui = nullptr;
    ISceneBase* mScene = nullptr;
    CGameInfo* mGameInfo = nullptr;
    Av::IAv* mAv = nullptr;
    CChat* mChat = nullptr;
    CPermissionManagerEx* mPermission = nullptr;
  };

  // The host as the room login delivered it (id 0: the microphone is free), then the
  // services.
  virtual void eventStart(const Net::_tNetPlayerInfo& host, Net::INet* net, IGuiMgr* gui, ISceneBase* scene,
                          CGameInfo* gameInfo, Av::IAv* av, CChat* chat, CPermissionManagerEx* permission);
  // The host video window's buttons for the host's record (id 0: nobody).
  virtual void eventUpdateVjWndBtnState(const Net::_tNetPlayerInfo& host);
  virtual void eventGuiOnClickBtnGetVjMic();
  virtual void eventGuiOnClickBtnGiveupVjMic();
  // The stream buttons: mute, video, photo.
  virtual void eventGuiOnClickedBtn3();
  virtual void eventGuiOnClickedBtn7();
  virtual void eventGuiOnClickedBtnMute();
  // The server's answers: result (0 success), its text and the player.
  virtual void eventNetOnGetVjMic(int result, const std::string& text, int playerId, const std::string& name);
  virtual void eventNetOnGiveupVjMic(int result, const std::string& text, int playerId);
  virtual void eventNetOnKickVjMic(int result, const std::string& text, int playerId);

 protected:
  void entry() override;
  void exit() override;
  void init() override;

 private:
  // True when the own role in the room allows taking the host microphone.
  bool mayTakeMic();
  // A system prompt on chat channel 2.
  void prompt(const std::string& text);
  // The host's name on the host video window; empty hides it.
  void showHost(const std::string& name, int playerId);
  // The button refresh for the host: the record is fetched first, id 0 refreshes at once.
  void refreshButtons(int playerId);
};
