#pragma once
// The friend list sheet: a row per friend, online friends at the top in the order of
// their last update, with the search box and its button.
#include "vela_forms/forms/social_shop/FriendRows.h"

class VELA_FORMS_API CGuiCtrlFriendlist : public CGuiCtrlFriendRows {
 public:
  // A button inside a friend row reports the row's lobby and room.
  class VELA_FORMS_API ItemCtrl : public Gui::Core::ListCtrl::ItemCtrl {
   public:
    explicit ItemCtrl(int row);
    void onButton(int index) override;
  };

  explicit CGuiCtrlFriendlist(CGuiFriendListOwner* owner);
  ~CGuiCtrlFriendlist() override;

  Gui::Core::ListCtrl::ItemCtrl* createItemCtrl(int row) override;
  void onItemClicked(int index) override;
  void onItemEnter(int index) override;
  void onItemRightDown(int index) override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;
  void onEditAccepted(int index, const CEGUI::String& text) override;

  // The record's name is shown as it comes.
  void setFriend(const Gui::_tGuiFriendInfo& info);
  void removeFriend(int playerId);
  // The friend bar's caption.
  void setCount(int online, int total);

 private:
  void setSearchButtonImages(bool clear);
};
