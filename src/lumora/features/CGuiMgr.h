#pragma once
// The window adapters' owner: creates the fifty adapters, registers them with the window
// manager by window id, hooks five of them into the message centre and steps the two
// that drag the main window. One per run; main thread.
#include <memory>
#include <vector>

#include "lumora/features/GuiAdapterHost.h"
#include "lumora/features/GuiAdapterTable.h"

class IDragWindow;
class CMsgHandler;
#define VELA_GUI_FORWARD_ADAPTER(adapter, window, kind) class adapter;
VELA_GUI_ADAPTERS(VELA_GUI_FORWARD_ADAPTER)
#undef VELA_GUI_FORWARD_ADAPTER

class CGuiMgr : public IGuiAdapterHost {
 public:
  // Neither is owned. window: the main window the drags move; null for the running
  // program's.
  CGuiMgr(ISceneBase* scene, IGuiMgr* gui, IDragWindow* window = nullptr);
  virtual ~CGuiMgr();
  CGuiMgr(const CGuiMgr&) = delete;
  CGuiMgr& operator=(const CGuiMgr&) = delete;

  // Every adapter by its window id (window 41, which exists already, through
  // setListener); then the five message handlers join the message centre.
  void registerListeners(IGuiMgr* gui);
  // Takes the five message handlers out of the message centre again.
  void unregisterListeners();
  // The system menu's drag every frame, the song selection's every 0.2 seconds.
  void update(float elapsedSeconds);

  ISceneBase* getScene() const override { return m_scene; }
  IGuiMgr* getGuiMgr() const override { return m_gui; }
  // The tips whose answer carries the id of whoever asked.
  CGuiMsgBoxReInviteToVJMic* getMsgBoxReInviteToVJMic() const { return m_CGuiMsgBoxReInviteToVJMic.get(); }
  CGuiMsgBoxReInviteToJoinRoom* getMsgBoxReInviteToJoinRoom() const { return m_CGuiMsgBoxReInviteToJoinRoom.get(); }
  CGuiMsgBoxDeleteFriend* getMsgBoxDeleteFriend() const { return m_CGuiMsgBoxDeleteFriend.get(); }

 private:
  // The room control, my-info, pack, gifts and loudspeaker adapters, in this order.
  std::vector<CMsgHandler*> messageHandlers() const;

  ISceneBase* m_scene;
  IGuiMgr* m_gui;
  std::unique_ptr<IDragWindow> m_frameWindow;
  float m_dragClock = 0;
#define VELA_GUI_ADAPTER_MEMBER(adapter, window, kind) std::unique_ptr<adapter> m_##adapter;
  VELA_GUI_ADAPTERS(VELA_GUI_ADAPTER_MEMBER)
#undef VELA_GUI_ADAPTER_MEMBER
};
