#pragma once
// The gift list of the room gifts panel ("RoomItemsCtrl"): the room's gifts as picture
// rows four to a page with their captions, the receiver and count drop-downs, the own
// coins and the recharge button; a left click on a gift gives it at once.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlRoomItems : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 4;
  static const size_t MaxCountDigits = 4;

  // What the list asks of the panel that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiGifts::IListener* giftsListener() const = 0;
  };

  explicit CGuiCtrlRoomItems(IOwner* owner);
  ~CGuiCtrlRoomItems() override;

  // The receiver's name cut to 13 bytes, one item per id; the list grows upward.
  virtual void addReceiver(int id, const std::string& name);
  virtual void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool hideSpecial);
  virtual void setGiftImage(int id, const std::string& file);
  // The own coins; the captions follow them.
  void setMoney(int gold, int silver);

  void onAttached() override;
  void onDetached() override;
  void onItemClicked(int index) override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  int receiverId() const { return m_receiverId; }
  int currentPage() const { return m_currentPage; }
  int pageCount() const { return m_pageCount; }
  CEGUI::Window* receiverList() const;
  CEGUI::Window* countList() const;

 private:
  Item buildRow(const Gui::_tGuiRoomGift& gift, bool checked) const;
  CEGUI::String caption(const Gui::_tGuiRoomGift& gift, bool checked) const;
  void showPage();
  void hideLists();
  void fitReceiverList();
  bool evReceiverClick(const CEGUI::EventArgs& args);
  bool evCountClick(const CEGUI::EventArgs& args);
  bool evListMove(const CEGUI::EventArgs& args);
  bool evListDeactivated(const CEGUI::EventArgs& args);

  IOwner* m_owner;
  CEGUI::String m_receiverListName = "RoomItemsCtrl/Listbox1";
  CEGUI::String m_countListName = "RoomItemsCtrl/Listbox2";
  int m_receiverId = 0;
  int m_currentPage = 1;
  int m_pageCount = 1;
  std::string m_lastCount = "1";
  int m_gold = 0;
  int m_silver = 0;
  std::vector<Gui::_tGuiRoomGift> m_gifts;
  bool m_hideSpecial = false;
};
