#pragma once
// The loudspeaker banner of the room (window 9, "FormSpeakerPanel"): the view of the
// loudspeaker lines in "/Label21", "/Button1" for the settings and "/Button2" for the
// composer.
#include <memory>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

namespace Ci {
class CCiCoreUiExShow;
}

class VELA_FORMS_API CGuiFormSpeaker : public Gui::Core::Form, public IGuiBase, public IGuiSpeaker {
 public:
  CGuiFormSpeaker();
  ~CGuiFormSpeaker() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSpeaker::IListener* listener() const { return m_listener; }

  void createView(Ci::CUiMgr* uiMgr) override;
  void setSettingsDisabled(bool disabled) override;
  void insertBeginRow() override;
  void insertLink(const std::string& text1, const std::string& text2, const std::string& text3,
                  const std::string& text4, const std::string& text5, const std::string& text6) override;
  void insertImage(const std::string& imageset, const std::string& image) override;
  void insertImageAni(const std::string& imageset, const std::string& image, const std::string& frames) override;
  void insertText(const std::string& text, const std::string& font, const std::string& colour) override;
  void insertEndRow() override;
  void clean() override;
  void cleanFirst() override;
  void setEnabled(bool enabled) override;

  void onButton(int index) override;
  // The view lives in the window tree; looked up by name.
  Ci::CCiCoreUiExShow* view() const;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiSpeaker::IListener* m_listener = nullptr;
  // The view's link callback reaches the form through this while the form lives.
  std::shared_ptr<CGuiFormSpeaker*> m_self;
};
