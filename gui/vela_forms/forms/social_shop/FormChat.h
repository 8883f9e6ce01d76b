#pragma once
// Stand-in of window 5 ("FormMessagePanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormChat : public Gui::Core::Form, public IGuiBase, public IGuiChat, public Gui::CStandInLog {
 public:
  CGuiFormChat();
  ~CGuiFormChat() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiChat::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);
  Ci::CUiMgr* uiMgr() const { return m_uiMgr; }

  void insertBeginRow(int channel) override;
  void insertLink(int channel, const std::string& text1, const std::string& text2, const std::string& text3,
                  const std::string& text4, const std::string& text5, const std::string& text6) override;
  void insertImage(int channel, const std::string& imageset, const std::string& image) override;
  void insertImageAni(int channel, const std::string& imageset, const std::string& image,
                      const std::string& frames) override;
  void insertText(int channel, const std::string& text, const std::string& font, const std::string& colour) override;
  void insertEndRow(int channel) override;
  void clean(int channel) override;
  void cleanFirst(int channel) override;
  int getChannel() override;
  void createEdit(Ci::CUiMgr* uiMgr) override;
  void createViews(Ci::CUiMgr* uiMgr) override;
  void setFont(const Gui::_tChatFont& font) override;
  const std::string& getFontColour() override;
  void setFontColour(const std::string& colour) override;
  void addTarget(const int& id, const std::string& name) override;
  void renameTarget(const int& id, const std::string& name) override;
  void removeTarget(const int& id) override;
  bool setTargetEnabled(const int& id, const bool& enabled) override;
  void addAndSelectTarget(const int& id, const std::string& name) override;
  void resetTarget(bool selectEveryone) override;
  void insertEditImage(const std::string& imageset, const std::string& image, const std::string& file) override;
  void insertEditImageAni(const std::string& imageset, const std::string& image, const std::string& frames) override;
  void insertEditText(const std::string& text) override;
  std::string getEditText() override;
  std::string getEditPlainText() override;
  void setEditText(const std::string& text) override;
  void showSendError(unsigned kind) override;
  void setNewMessageFlag(bool shown) override;
  void setMailCount(int count, int ignored) override;
  void cleanEdit() override;
  void setEnabled(bool enabled) override;
  void setEditAction(int ignored) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiChat::IListener* m_listener = nullptr;
  Ci::CUiMgr* m_uiMgr = nullptr;
  Gui::_tChatFont m_font;
};
