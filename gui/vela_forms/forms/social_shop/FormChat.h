#pragma once
// The room chat window (window 5, "FormMessagePanel"): the public, private and club views
// on three sheets, the one-line rich-text input, the drop-down list of chat partners and
// the buttons that open the emoticon, phrase, settings, mail and gift-statistics windows.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "gui/ChatCodes.h"
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/SheetCtrl.h"

namespace Ci {
class CCiCoreUiExShow;
class CCiCoreUiExSingleEdit;
}  // namespace Ci

class VELA_FORMS_API CGuiFormChat : public Gui::Core::Form, public IGuiBase, public IGuiChat {
 public:
  // A chat partner of the target list: its name and when it was last added, chosen or
  // written to, in seconds.
  struct Target {
    std::string name;
    int64_t stamp = 0;
  };
  // The seconds behind the time stamps; the wall clock unless a test sets its own.
  using Clock = std::function<int64_t()>;
  static constexpr int kEveryone = Gui::kChatEveryone;
  static constexpr int kNobody = Gui::kChatNobody;

  CGuiFormChat();
  ~CGuiFormChat() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiChat::IListener* listener() const { return m_listener; }
  // The caret of the input and the new-message blink.
  virtual void onTimer(float elapsed);

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onButton(int index) override;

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
  // True when the list holds a row of that id.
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

  // The input's key-down report: Return and keypad Enter send.
  void onEditKey(CEGUI::Key::Scan key);
  void send();

  void setClock(Clock clock);
  // The input and the views are looked up by name: they live in the window tree.
  Ci::CCiCoreUiExSingleEdit* edit() const;
  // The view of an interface number (0 private, 1 club, 2 public), null for others.
  Ci::CCiCoreUiExShow* view(int channel) const;
  const std::map<int, Target>& targets() const { return m_targets; }
  int selectedTarget() const { return m_selectedId; }
  const std::string& selectedName() const { return m_selectedName; }
  bool isPublicChatAllowed() const { return m_publicAllowed; }
  const Gui::_tChatFont& font() const { return m_font; }
  // Seconds gathered since the last blink step.
  float blinkTime() const { return m_blinkTime; }
  // The UI manager handed to the widgets.
  Ci::CUiMgr* uiMgr() const { return m_uiMgr; }

 private:
  CEGUI::Listbox* targetList() const;
  CEGUI::ListboxItem* findRow(int id) const;
  // Puts a row of that id with that text into the list (Algorithms: placing a row).
  void placeRow(int id, const std::string& text);
  // The list's height becomes its rows' plus 12 pixels; its bottom edge stays.
  void refitList();
  void setSelected(int id, const std::string& name);
  int64_t now() const;
  void showTip(const char* message, const char* anchor);
  bool evTargetClicked(const CEGUI::EventArgs& args);
  bool evTargetDeactivated(const CEGUI::EventArgs& args);
  bool evSheetButtonDown(const CEGUI::EventArgs& args);

  IGuiMgr* m_mgr = nullptr;
  IGuiChat::IListener* m_listener = nullptr;
  Gui::Core::SheetCtrl* m_sheets;
  Gui::_tChatFont m_font;
  int m_selectedId = kNobody;
  std::string m_selectedName;
  std::map<int, Target> m_targets;
  bool m_publicAllowed = false;
  bool m_newMessage = false;
  float m_blinkTime = 0;
  int m_blinkFrame = 1;
  Clock m_clock;
  Ci::CUiMgr* m_uiMgr = nullptr;
  // The widgets' callbacks reach the form through this; it is emptied when the form goes,
  // while the widgets stay in the window tree.
  std::shared_ptr<CGuiFormChat*> m_self;
};
