#pragma once
// The password page of the setup window ("PasswordSetupCtrl"): a check box unlocks the
// old password and the new one twice; each box refuses double-byte characters and more
// than 15 bytes while typed, and the whole entry is checked on the form's OK.
#include <vector>

#include "vela_forms/core/Form.h"
#include "vela_forms/shell/SetupOwner.h"

class VELA_FORMS_API CGuiCtrlSetupPass : public Gui::Core::Form {
 public:
  static const int MinPasswordBytes = 6;
  static const int MaxPasswordBytes = 15;

  explicit CGuiCtrlSetupPass(ISetupOwner* owner);
  ~CGuiCtrlSetupPass() override;

  // Result: empty (no change asked), "error" (the reason stands in "/Label5") or the new
  // password; `oldPassword` is left alone when no change is asked.
  void checkPassword(CEGUI::String& oldPassword, CEGUI::String& result);
  // Stores the value; nothing reads it.
  virtual void setReserved(int value) { m_reserved = value; }

  void onAttached() override;
  void onDetached() override;
  void onCheck(int index, bool selected) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  const std::vector<CEGUI::String>& tabOrder() const { return m_names; }
  const CEGUI::String& accepted(int index) const { return m_accepted[index]; }

 private:
  bool evTabKey(const CEGUI::EventArgs& args);
  void setMessage(const char* gbk);

  int m_reserved = 0;
  ISetupOwner* m_owner;
  std::vector<CEGUI::String> m_names;
  CEGUI::String m_accepted[3];
};
