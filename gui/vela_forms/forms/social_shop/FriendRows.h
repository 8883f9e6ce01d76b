#pragma once
// What the friend list and the black list share: the friend window as owner, the box
// "/Edit1" with its hint, the player card asked for a row's player, rows found by player.
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/core/ListCtrl.h"

// What a list asks of the friend window.
class CGuiFriendListOwner {
 public:
  virtual ~CGuiFriendListOwner() = default;
  virtual IGuiFriendList::IListener* listener() const = 0;
};

class VELA_FORMS_API CGuiCtrlFriendRows : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  using Gui::Core::ListCtrl::attach;
  using Gui::Core::ListCtrl::detach;

  // Rows that are targets of the player card.
  static const int CardRows = 6;

  CGuiCtrlFriendRows(CGuiFriendListOwner* owner, const char* hint);
  ~CGuiCtrlFriendRows() override;

  void onAttached() override;
  void onDetached() override;
  void onEditClick(int index, const CEGUI::String& text) override;

  IGuiFriendList::IListener* listener() const { return m_owner ? m_owner->listener() : nullptr; }
  const std::string& hint() const { return m_hint; }
  // The player id of the row, or -1 when the index is outside the list.
  int playerAt(int index) const;
  // Removes the first row of the player.
  void removePlayer(int playerId);

 protected:
  // Asks the player card for the row's player.
  void askCard(int index) const;

 private:
  bool evEditDeactivated(const CEGUI::EventArgs& args);

  CGuiFriendListOwner* m_owner;
  std::string m_hint;
};

// "%s(%d)" of a name and a player id, as a CEGUI text.
CEGUI::String nameWithId(const std::string& name, int playerId);
// A name of 8 bytes or more as the whole characters of its first 8 bytes and "...".
std::string shortFriendName(const std::string& name);
