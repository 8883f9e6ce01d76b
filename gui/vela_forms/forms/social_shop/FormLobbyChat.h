#pragma once
// The lobby's message panel (window 6, "FormLobbyMessagePanel"): one read-only view of
// the client's lines in "LobbyMessageListCtrl", whose web links open in the browser.
#include <functional>
#include <memory>
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

namespace Ci {
class CCiCoreUiExShow;
}

class VELA_FORMS_API CGuiFormLobbyChat : public Gui::Core::Form, public IGuiBase, public IGuiLobbyChat {
 public:
  // Opens a web address; Os::openLink with the desktop's opener unless a test sets another.
  using LinkOpener = std::function<bool(const std::string& address)>;

  CGuiFormLobbyChat();
  ~CGuiFormLobbyChat() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  // The window has no listener.
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  // A clicked link: the text from its first "http://" on, when that is a plain address.
  virtual void onClickedLink(std::string linkText);

  void insertBeginRow() override;
  void insertLink(const std::string& text1, const std::string& text2, const std::string& text3,
                  const std::string& text4, const std::string& text5, const std::string& text6) override;
  void insertImage(const std::string& imageset, const std::string& image) override;
  void insertImageAni(const std::string& imageset, const std::string& image, const std::string& frames) override;
  void insertText(const std::string& text, const std::string& font, const std::string& colour) override;
  void insertEndRow() override;
  void clean() override;
  void cleanFirst() override;
  void createView(Ci::CUiMgr* uiMgr) override;
  // Shows or hides "LobbyMessageListCtrl".
  void setVisible(bool visible) override;

  void setLinkOpener(LinkOpener opener);
  // The view lives in the window tree; looked up by name.
  Ci::CCiCoreUiExShow* view() const;

 private:
  IGuiMgr* m_mgr = nullptr;
  LinkOpener m_opener;
  // The view's link callback reaches the form through this while the form lives.
  std::shared_ptr<CGuiFormLobbyChat*> m_self;
};

namespace Gui {
// The web address a lobby link opens: the text from its first "http://" on, when no blank
// or control character follows and something does; empty otherwise.
VELA_FORMS_API std::string lobbyLinkAddress(const std::string& linkText);
}  // namespace Gui
