#pragma once
// The song selection window (window 27, "FormSongSelectPanel"): a modal, draggable form
// with a standard and a free tab, each a stage list and an option list; OK hands the
// chosen stage and option to the client, from the standard tab to choose a song, from the
// free tab to queue for the microphone at once.
#include <map>
#include <string>
#include <vector>

#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/CtrlSongSelect.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class VELA_FORMS_API CGuiFormSongSelect : public Gui::Core::Form, public IGuiBase, public IGuiSongSelect {
 public:
  CGuiFormSongSelect();
  ~CGuiFormSongSelect() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSongSelect::IListener* listener() const { return m_listener; }

  void show(const std::vector<Gui::_tStageInfo>& entries, const std::map<int, std::wstring>& choices) override;
  void hide() override;
  void setTitle(int unused, const std::wstring& title) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setCloseEnabled(bool enabled) override;

  // The manager's timed update: the waiting pictures.
  virtual void onTick(float elapsed);

  void onAttached() override;
  void onDetached() override;
  void onOK() override;
  void onRadio(int index) override;

  CGuiCtrlSongSelectStandard* standardTab() const { return m_standard; }
  CGuiCtrlSongSelectFreedom* freeTab() const { return m_free; }
  int currentTab() const { return m_currentTab; }

 private:
  void selectTab(int tab);

  IGuiMgr* m_mgr = nullptr;
  IGuiSongSelect::IListener* m_listener = nullptr;
  int m_chosenStage = 1;
  int m_chosenOption = 0;
  Gui::CWaitMarks m_wait;
  CGuiCtrlSongSelectStandard* m_standard;
  CGuiCtrlSongSelectFreedom* m_free;
  int m_currentTab = 0;
};
