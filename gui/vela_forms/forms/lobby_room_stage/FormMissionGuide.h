#pragma once
// Stand-in of window 61 ("FormMissionGuidePanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMissionGuide : public Gui::Core::Form,
                                            public IGuiBase,
                                            public IGuiMissionGuide,
                                            public Gui::CStandInLog {
 public:
  CGuiFormMissionGuide();
  ~CGuiFormMissionGuide() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMissionGuide::IListener* listener() const { return m_listener; }

  void show(int value1, int value2) override;
  void hide() override;
  void setTexts(const std::string& title, const std::string& body) override;
  void setTip(const std::string& tip) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMissionGuide::IListener* m_listener = nullptr;
};
