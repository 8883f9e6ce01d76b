#pragma once
// The composer page of the mail window: subject, receiver number with a friend picker and
// the rich-text editor of the content; it checks a mail before handing it on.
#include <string>

#include "vela_forms/core/Form.h"
#include "vela_forms/forms/social_shop/EmailOwner.h"

namespace Ci {
class CCiCoreUiExEdit;
class CUiMgr;
}  // namespace Ci

class VELA_FORMS_API CGuiCtrlEmailWrite : public Gui::Core::Form {
 public:
  static const int SubjectBytes = 50;
  static const int ReceiverDigits = 9;
  static const int ContentBytes = 500;

  explicit CGuiCtrlEmailWrite(CGuiEmailOwner* owner);
  ~CGuiCtrlEmailWrite() override;

  // Advances the editor's caret.
  virtual void onTimer(float elapsed);

  // Places the one editor "email_editor" in the content area; a window of that name left
  // from an earlier composer is taken over.
  void createEditor(Ci::CUiMgr* uiMgr);
  void setReceiverId(int playerId);
  void setSubject(const std::string& subject);
  // A friend in the picker, one item per player.
  void addReceiver(int playerId, const std::string& name);
  // Result 0 empties subject, receiver and content; every result enables send and clear.
  void sendResult(int result);

  void onAttached() override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;
  void onEditClick(int index, const CEGUI::String& text) override;

  // The editor while its window lives, else null.
  Ci::CCiCoreUiExEdit* editor();
  const std::string& receiverHint() const { return m_receiverHint; }

 private:
  void send();
  void tip(const char* box, const char* text, int style);
  bool evPick(const CEGUI::EventArgs& args);
  bool evPickerDeactivated(const CEGUI::EventArgs& args);
  bool evReceiverDeactivated(const CEGUI::EventArgs& args);

  CGuiEmailOwner* m_owner;
  std::string m_lastText3;
  std::string m_lastReceiver;
  std::string m_lastSubject;
  std::string m_receiverHint;
  Ci::CCiCoreUiExEdit* m_editor = nullptr;
  CEGUI::String m_holderName;
  CEGUI::String m_editorName;
};
