#pragma once
// The hundred-room list inside the room list window: twelve room rows a page, the page
// label and buttons, the typed page, the keyword box with its placeholder, and the double
// click or the row's enter button that enters a room. The green-room list shares every routine but its rows and
// its page box rule.
#include <string>

#include "gui/GuiRecords.h"
#include "vela_forms/core/ListCtrl.h"
#include "vela_forms/forms/lobby_room_stage/ListPages.h"

class IGuiMgr;

class VELA_FORMS_API CGuiCtrlRoomList : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 12;
  // The hint the empty keyword box shows; never a keyword.
  static const char* const Placeholder;

  // What the list asks of the form that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiMgr* guiMgr() const = 0;
    virtual void search(std::string text) = 0;
    virtual void enterRoom(int roomId) = 0;
  };

  using PageBoxRule = Gui::CListPages::BoxRule;

  // A row whose "Button1" (进入) enters its room.
  class VELA_FORMS_API RowCtrl : public Gui::Core::ListCtrl::ItemCtrl {
   public:
    explicit RowCtrl(int row) : Gui::Core::ListCtrl::ItemCtrl(row) {}
    void onButton(int index) override;
  };

  explicit CGuiCtrlRoomList(IOwner* owner, PageBoxRule rule = {4, false});
  ~CGuiCtrlRoomList() override;

  // Replaces the row of the room's id in place, else appends one.
  void addRoom(const Gui::_tGuiRoomInfo& room);
  void removeRoom(int roomId);
  void resetPaging();
  void updatePageLabel();
  void gotoTypedPage();
  void setShowGenderColumns(bool show) { m_showGenderColumns = show; }
  // The tip at the list's window: 4 seconds, style 256.
  void tip(const char* text);

  int currentPage() const { return m_pages.current(); }
  int pageCount() const { return m_pages.count(); }
  bool showsGenderColumns() const { return m_showGenderColumns; }

  void onAttached() override;
  void onDetached() override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;
  void onEditClick(int index, const CEGUI::String& text) override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onItemDoubleClicked(int index) override;
  Gui::Core::ListCtrl::ItemCtrl* createItemCtrl(int row) override;
  // Selects the row and, when it holds a room, asks to enter it.
  void enterRow(int index);

 protected:
  virtual Item buildRow(const Gui::_tGuiRoomInfo& room) const;
  void searchButton();
  void recountPages();

  IOwner* m_owner;

 private:
  Gui::CListPages m_pages;
  bool m_showGenderColumns = false;
};
