#pragma once
// The song library window (window 28, "FormSongPanel"): category tabs over the category
// list "InternetCategoriesCtrl/ListCtrl", the paged song list
// "InternetStorageCtrl/ListCtrl", the search box, the initial bar and the page boxes.
// The window only shows and asks; the song library answers through IGuiSong.
#include <map>
#include <string>

#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/CtrlCategoriesList.h"
#include "vela_forms/forms/lobby_room_stage/CtrlStorageList.h"
#include "vela_forms/forms/lobby_room_stage/SongListOwner.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class VELA_FORMS_API CGuiFormSong : public Gui::Core::Form, public IGuiSong, public IGuiBase, public ISongListOwner {
 public:
  // The search box's hint; never a search key.
  static const char* const SearchHint;

  CGuiFormSong();
  ~CGuiFormSong() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiSong::IListener* listener() const override { return m_listener; }

  void loadSongList(int mode, int total, const Gui::_tUISongInfoList* songs) override;
  void setNameList(int unused, int total, const Gui::_tUISingerInfoList* singers) override;
  int refreshSong(int unused, const Gui::_tUISongInfo* song) override;
  void removeSong(int mode, int songId) override;
  void addOrUpdateSong(int mode, const Gui::_tUISongInfo* song) override;
  void setCategoryNames(const CategoryTable& table1, const CategoryTable& table2, const CategoryTable& table3,
                        const CategoryTable& table4) override;
  void setCategoryCounts(const CategoryCounts& counts1, const CategoryCounts& counts2, const CategoryCounts& counts3,
                         const CategoryCounts& counts4) override;
  int getCurrentTab() override { return m_currentTab; }
  void setOrderDisabled(bool locked) override;
  void showModal(int mode) override;
  void hide() override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void disableAll() override;
  void enableAll() override;
  void reserved(int value1, int value2) override;
  using Gui::Core::Form::showModal;

  virtual IGuiMgr* getGuiMgr() const { return m_mgr; }
  // The manager's timed update: the waiting marks.
  virtual void onTimer(float elapsed);

  void onAttached() override;
  void onDetached() override;
  void onButton(int index) override;
  void onTextButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  // A click on a row of the category list.
  void categoryClicked(int index) override;
  // A tip at the window's child `anchor` (a full window name).
  void tip(const CEGUI::String& anchor, const char* text, float seconds, int style);
  int listKind() const override { return m_listKind; }
  void setPageText(int index, const CEGUI::String& text) override { setText(index, text); }
  void tipOnWindow(const char* text, float seconds, int style) override {
    tip(getCeguiWindow() ? getCeguiWindow()->getName() : CEGUI::String(), text, seconds, style);
  }
  CGuiCtrlStorageListCtrl* songList() const { return m_songList; }
  CGuiCtrlCategoriesListCtrl* categoryList() const { return m_categoryList; }

 private:
  void selectTab(int index);
  void placeTabs(int index);
  void search();
  bool onSearchActivated(const CEGUI::EventArgs& args);
  bool onSearchDeactivated(const CEGUI::EventArgs& args);
  CEGUI::Window* child(const char* name) const;

  IGuiMgr* m_mgr = nullptr;
  IGuiSong::IListener* m_listener = nullptr;
  CGuiCtrlStorageListCtrl* m_songList;
  CGuiCtrlCategoriesListCtrl* m_categoryList;
  int m_listKind = 1;
  // Tabs 3, 6, 2 and 1 in this order.
  CategoryTable m_names[4];
  CategoryCounts m_counts[4];
  int m_currentTab = -1;
  std::string m_lastPageText;
  CEGUI::Window* m_tabs[5] = {};
  CEGUI::Window* m_categoryArea = nullptr;
  CEGUI::Window* m_categoryLayout = nullptr;
  Gui::CWaitMarks m_wait;
  bool m_searchBound = false;
};
