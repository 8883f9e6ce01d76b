#pragma once
// The song list of the song window: fourteen songs a page as the client hands them, each
// row with its action button captioned by the song's save state and its delete button.
#include <map>

#include "gui/GuiRecords.h"
#include "vela_forms/core/ListCtrl.h"

class ISongListOwner;

class VELA_FORMS_API CGuiCtrlStorageListCtrl : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 14;

  // A row: the song as shown and the flags it was built with.
  class VELA_FORMS_API Item : public Gui::Core::ListCtrl::Item {
   public:
    Item* clone() const override { return new Item(*this); }
    Gui::_tUISongInfo song;
    bool orderDisabled = false;
    bool deleteHidden = false;
  };

  class VELA_FORMS_API ItemCtrl : public Gui::Core::ListCtrl::ItemCtrl {
   public:
    explicit ItemCtrl(int row) : Gui::Core::ListCtrl::ItemCtrl(row) {}
    void onButton(int index) override;
  };

  explicit CGuiCtrlStorageListCtrl(ISongListOwner* form);
  ~CGuiCtrlStorageListCtrl() override;

  void onAttached() override;
  void onDetached() override;
  void onItemDoubleClicked(int index) override;
  Gui::Core::ListCtrl::ItemCtrl* createItemCtrl(int row) override;

  void load(int total, const Gui::_tUISongInfoList& songs);
  // Rebuilds the song's row; false when the song is not listed.
  bool update(const Gui::_tUISongInfo& song);
  void remove(int songId);
  void addOrUpdate(const Gui::_tUISongInfo& song);
  void setOrderDisabled(bool disabled);
  void setDeleteHidden(bool hidden);
  // The action of a row's first button, or of a double click when `doubleClick`.
  void act(const Item& row, bool doubleClick);
  void deleteSong(const Item& row);

  int currentPage() const { return m_currentPage; }
  int pageCount() const { return m_pageCount; }
  int total() const { return m_total; }
  bool orderDisabled() const { return m_orderDisabled; }
  bool deleteHidden() const { return m_deleteHidden; }
  void setCurrentPage(int page) { m_currentPage = page; }
  // Recounts the pages from the total and writes "%d/%d" into the form's Text2.
  void updatePageText();
  // Asks for the page `page` unless it is out of 1..pageCount or the current one.
  void turnTo(int page);

 private:
  Item buildRow(const Gui::_tUISongInfo& song) const;
  void rebuildAll();

  ISongListOwner* m_form;
  std::map<int, Gui::_tUISongInfo> m_songs;
  int m_currentPage = 1;
  int m_pageCount = 1;
  int m_total = 0;
  bool m_orderDisabled = false;
  bool m_deleteHidden = false;
};
