#pragma once
// The lobby's button bar (window 20, "FormLobbyControlPanel"): three tabs that switch
// the room list, the green-room list and the ranking list through the window manager,
// then the shop, setup and newbie-mission buttons; the green-room button blinks while
// the client is busy.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class VELA_FORMS_API CGuiFormLobbyCtrl : public Gui::Core::Form, public IGuiBase, public IGuiLobbyCtrl {
 public:
  static const int ButtonCount = 6;
  static const char* const Selected;
  static const char* const Normal;

  CGuiFormLobbyCtrl();
  ~CGuiFormLobbyCtrl() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiLobbyCtrl::IListener* listener() const { return m_listener; }

  void enableButtons() override;
  // As if the button numbered index + 1 were pressed; an index without a button does nothing.
  void reset(int index) override;
  void setMissionButtonPlain(bool plain) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setButtonEnabled(int n, bool enabled) override;

  // The manager's timed update: the waiting marks.
  virtual void onTick(float elapsed);

  void onAttached() override;
  void onButton(int index) override;

 private:
  void showTab(int tab);
  void setCaption(int number, bool selected);

  IGuiMgr* m_mgr = nullptr;
  IGuiLobbyCtrl::IListener* m_listener = nullptr;
  Gui::CWaitMarks m_wait;
};
