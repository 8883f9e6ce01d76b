#pragma once
// Stand-in of window 43 ("FormAddPhrase"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormAddPhrase : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiAddPhrase,
                                         public Gui::CStandInLog {
 public:
  CGuiFormAddPhrase();
  ~CGuiFormAddPhrase() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiAddPhrase::IListener* listener() const { return m_listener; }

  void setUser(int playerId) override;
  void show() override;
  void loadPhrases(const std::string& path) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiAddPhrase::IListener* m_listener = nullptr;
};
