#pragma once
// The newbie-mission start panel (window 60, "FormMissionStartPanel"): a modal, draggable
// panel with a tip and a progress bar; start and cancel go to the client, which closes it.
#include <string>

#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMissionStart : public Gui::Core::Form, public IGuiBase, public IGuiMissionStart {
 public:
  CGuiFormMissionStart();
  ~CGuiFormMissionStart() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMissionStart::IListener* listener() const { return m_listener; }

  void show() override;
  void hide() override;
  void setTip(const std::string& tip) override;
  void setProgress(float progress, const std::string& caption) override;

  void onZOrderRefreshed() override;
  void onButton(int index) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMissionStart::IListener* m_listener = nullptr;
};
