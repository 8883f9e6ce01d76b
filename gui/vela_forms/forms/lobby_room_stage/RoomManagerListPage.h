#pragma once
// What the room manager's list pages share: the owner form, the page's own buttons and
// edits reporting to the page, children found by name under the page.
#include <string>

#include <vector>

#include "gui/GuiRecords.h"
#include "gui/IGuiRoomWindows.h"
#include "vela_forms/core/ListCtrl.h"

class IRoomManagerPageOwner;

class VELA_FORMS_API CGuiRoomManagerListPage : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  using Gui::Core::ListCtrl::attach;
  using Gui::Core::ListCtrl::detach;

  explicit CGuiRoomManagerListPage(IRoomManagerPageOwner* owner);
  ~CGuiRoomManagerListPage() override;

  void onAttached() override;
  void onDetached() override;

  // The page's child `name` ("Button1"), or null.
  CEGUI::Window* child(const char* name) const;
  void enable(const char* name, bool on) const;

 protected:
  // The form's listener; null without an owner or a listener.
  IGuiRoomManager::IListener* listener() const;
  // The first row of the player, or null.
  Item* rowOf(int playerId) const;
  // Turns the order flag and gives the order to sort with.
  static bool nextOrder(bool& ascending);
  // The text of a cell in GBK.
  static std::string cell(const Item& item, size_t column);
  // "%d" of the player id, "%s" of the nickname, "%d" of the level: a row's first texts.
  static std::vector<CEGUI::String> playerTexts(const Gui::_tGuiPlayerInfo& info);
  // 0 for a set sex flag, 1 for a cleared one: the value of the row's sex picture.
  static int sexPicture(bool sex) { return sex ? 0 : 1; }
  void disableSave() const;

  IRoomManagerPageOwner* m_owner;
};
