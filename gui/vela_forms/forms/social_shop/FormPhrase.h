#pragma once
// Stand-in of window 32 ("FormPhraseListPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormPhrase : public Gui::Core::Form,
                                      public IGuiBase,
                                      public IGuiPhrase,
                                      public Gui::CStandInLog {
 public:
  CGuiFormPhrase();
  ~CGuiFormPhrase() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiPhrase::IListener* listener() const { return m_listener; }

  void load(const std::string& dir) override;
  void clear() override;
  void show(int kind) override;
  void hide() override;
  void addPhrase(const std::string& phrase) override;
  void removePhrase(const std::string& phrase) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiPhrase::IListener* m_listener = nullptr;
};
