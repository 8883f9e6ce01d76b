#pragma once
// The black list sheet: a row per blocked player, the number box with its digit filter
// and the buttons that ask to block the number typed.
#include <string>

#include "vela_forms/forms/social_shop/FriendRows.h"

class VELA_FORMS_API CGuiCtrlBlacklist : public CGuiCtrlFriendRows {
 public:
  // Digits the number box takes.
  static const int MaxNumberLength = 16;

  explicit CGuiCtrlBlacklist(CGuiFriendListOwner* owner);
  ~CGuiCtrlBlacklist() override;

  void onItemEnter(int index) override;
  void onItemRightDown(int index) override;
  void onButton(int index) override;
  void onTextButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  // The record's name is shown as it comes.
  void setBlack(const Gui::_tGuiBlackInfo& info);
  void removeBlack(int playerId);

 private:
  std::string m_lastNumber;
};
