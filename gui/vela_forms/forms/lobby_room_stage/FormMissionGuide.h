#pragma once
// The newbie-mission guide (window 61, "FormMissionGuidePanel"): a modal, draggable panel
// with a title, a body and a tip for one mission step; its confirm button hands back the
// two numbers it was shown with and leaves the panel to the client.
#include <string>

#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMissionGuide : public Gui::Core::Form, public IGuiBase, public IGuiMissionGuide {
 public:
  CGuiFormMissionGuide();
  ~CGuiFormMissionGuide() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMissionGuide::IListener* listener() const { return m_listener; }

  void show(int step, int code) override;
  void hide() override;
  void setTexts(const std::string& title, const std::string& body) override;
  void setTip(const std::string& tip) override;

  void onZOrderRefreshed() override;
  void onButton(int index) override;

  int step() const { return m_step; }
  int code() const { return m_code; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMissionGuide::IListener* m_listener = nullptr;
  int m_step = 0;
  int m_code = 0;
};
