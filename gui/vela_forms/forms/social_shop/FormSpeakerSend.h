#pragma once
// Stand-in of window 11 ("FormSpeakerToSendMsg"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSpeakerSend : public Gui::Core::Form,
                                           public IGuiBase,
                                           public IGuiSpeakerSend,
                                           public Gui::CStandInLog {
 public:
  CGuiFormSpeakerSend();
  ~CGuiFormSpeakerSend() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSpeakerSend::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);
  Ci::CUiMgr* uiMgr() const { return m_uiMgr; }

  void show() override;
  void hide() override;
  void createEdit(Ci::CUiMgr* uiMgr) override;
  void setFont(const Gui::_tChatFont& font) override;
  void insertImage(const std::string& imageset, const std::string& image, const std::string& file) override;
  void insertImageAni(const std::string& imageset, const std::string& image, const std::string& frames) override;
  void insertText(const std::string& text) override;
  void setFontColour(const std::string& colour) override;
  std::string getEditText() override;
  std::string getEditPlainText() override;
  void setEditText(const std::string& text) override;
  void setRemaining(int characters, int emoticons) override;
  void close() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiSpeakerSend::IListener* m_listener = nullptr;
  Ci::CUiMgr* m_uiMgr = nullptr;
};
