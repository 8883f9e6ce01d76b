#pragma once
// The loudspeaker composer (window 11, "FormSpeakerToSendMsg"): a multi-line rich-text
// input of at most 100 characters and 3 emoticons holding a warning while empty, the
// emoticon, colour and phrase buttons, small or big loudspeaker, and what may still be typed.
#include <memory>
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

namespace Ci {
class CCiCoreUiExMultiEdit;
}

class VELA_FORMS_API CGuiFormSpeakerSend : public Gui::Core::Form, public IGuiBase, public IGuiSpeakerSend {
 public:
  static const char* const kWarning;

  CGuiFormSpeakerSend();
  ~CGuiFormSpeakerSend() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSpeakerSend::IListener* listener() const { return m_listener; }
  // The input's caret.
  virtual void onTimer(float elapsed);

  // Refresh-and-show: the counter, the kept colour, the warning into an empty input.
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

  void onAttached() override;
  void onOK() override;
  void onCancel() override;
  void onButton(int index) override;
  void onRadio(int index) override;

  // The input lives in the window tree; looked up by name.
  Ci::CCiCoreUiExMultiEdit* edit() const;
  bool isBig() const { return m_big; }
  const Gui::_tChatFont& font() const { return m_font; }

 private:
  // Empties the input while it holds only the warning.
  void removeWarning();
  void closeAndEmpty();
  void showRemaining();

  IGuiMgr* m_mgr = nullptr;
  IGuiSpeakerSend::IListener* m_listener = nullptr;
  Gui::_tChatFont m_font;
  bool m_big = false;
  // The input's callbacks reach the form through this while the form lives.
  std::shared_ptr<CGuiFormSpeakerSend*> m_self;
};
