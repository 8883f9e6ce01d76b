#pragma once
// The gift ranking (window 57, "FormRankinglistPanel"): three tabs over the paged gift
// list "RankinglistGiftCtrl", eight rows a page in falling gift count; the mouse on a
// row's name asks the player card for that row's player.
#include <string>

#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/ListCtrl.h"
#include "vela_forms/forms/lobby_room_stage/ListPages.h"

class CGuiFormRankingList;

class VELA_FORMS_API CGuiCtrlRankingList : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 8;

  explicit CGuiCtrlRankingList(CGuiFormRankingList* owner);
  ~CGuiCtrlRankingList() override;

  // Replaces the row of the gift, placed after every row of a count not below its own.
  void addGiftRank(const Gui::_tGuiRankingListGiftItem& item);
  // Page 1 of no pages, "0/0", no rows.
  void clearRanks();
  void updatePageLabel();

  int currentPage() const { return m_pages.current(); }
  int pageCount() const { return m_pages.count(); }

  void onAttached() override;
  void onDetached() override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;
  void onItemEnter(int index) override;

 private:
  static Item buildRow(const Gui::_tGuiRankingListGiftItem& item);
  static int shownCount(const Item& row);

  CGuiFormRankingList* m_owner;
  Gui::CListPages m_pages;
};

class VELA_FORMS_API CGuiFormRankingList : public Gui::Core::Form, public IGuiBase, public IGuiRankingList {
 public:
  CGuiFormRankingList();
  ~CGuiFormRankingList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRankingList::IListener* listener() const { return m_listener; }

  void show() override;
  void addGiftRank(const Gui::_tGuiRankingListGiftItem& item) override;
  void clear() override;
  void showList() override;
  void hide() override;

  void onAttached() override;
  void onDetached() override;
  void onRadio(int index) override;

  CGuiCtrlRankingList* list() const { return m_list; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRankingList::IListener* m_listener = nullptr;
  CGuiCtrlRankingList* m_list;
};
