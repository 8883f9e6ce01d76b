#pragma once
// The profile page of the setup window ("UserInfoSetupCtrl"): sex, nickname and user
// number; the nickname refuses spaces and more than 15 bytes while typed and a text of
// fewer than 4 bytes when read.
#include <string>

#include "vela_forms/core/Form.h"
#include "vela_forms/shell/SetupOwner.h"

class VELA_FORMS_API CGuiCtrlSetupProfile : public Gui::Core::Form {
 public:
  static const int MaxNicknameBytes = 15;
  static const int MinNicknameBytes = 4;

  explicit CGuiCtrlSetupProfile(ISetupOwner* owner);
  ~CGuiCtrlSetupProfile() override;

  void setProfile(const CEGUI::String& sex, const CEGUI::String& nickname, const CEGUI::String& userNumber);
  // The nickname; empty, with a tip at the nickname box, when it is too short.
  CEGUI::String getNickname();
  // Attached, and its nickname box is there.
  bool hasNicknameBox() const { return isAttached() && findCeguiWindow(m_windowName + "/Edit1"); }
  const std::string& acceptedNickname() const { return m_nickname; }

  void onEditChanged(int index, const CEGUI::String& text) override;

 private:
  ISetupOwner* m_owner;
  std::string m_nickname;
};
