/*
 * Turns clicks on tabs, letters, rows and the search box into requests to the listener, and puts
 * the answers it gets back into a category list and a song list. m_listKind names the song list
 * now wanted, 0 or 1 once a button has chosen; song answers tagged with another mode are dropped.
 * m_currentTab holds the kind of the open tab, which selects the stored name and count tables. The
 * form must be attached and have a listener before onButton does its work, and detaching clears
 * the cached window pointers.
 */
#include "vela_forms/forms/lobby_room_stage/FormSong.h"

#include <algorithm>

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"

namespace {

// These are full window names, looked up without the form's own name in front.
const CEGUI::String kSongList("InternetStorageCtrl/ListCtrl");
const CEGUI::String kCategoryList("InternetCategoriesCtrl/ListCtrl");
const CEGUI::String kCategoryArea("InternetCategoriesCtrl");
// One button for each of the 26 letters: 7 is A and 32 is Z.
const int kFirstInitial = 7, kLastInitial = 32;
// Tab n is the window "/Button" with number n + 3 and reaches onButton as index n + 2, so tab 0 is
// Button3 and index 2.
const int kFirstTab = 2, kTabCount = 5;
const int kPageTextLength = 4;

CEGUI::String gbk(const char* text) { return Ci::CUtility::mbc2CeguiString(text); }

// {{0,16},{0,top},{0,170},{0,bottom}}
std::string column(int top, int bottom) {
  // The scale parts are 0, so the edges are plain pixel offsets: column(92, 333) spans 16 to 170
  // across and 92 to 333 down, whatever the parent's size.
  return "{{0,16},{0," + std::to_string(top) + "},{0,170},{0," + std::to_string(bottom) + "}}";
}

// One tab: its kind, the category list's and layout's areas, the areas of Button4..7,
// and whether the initial bar shows.
struct TabPlace {
  int kind;
  std::string listArea;
  std::string layoutArea;
  std::string buttons[4];
  bool initials;
};

// The tabs work like an accordion: buttons up to the open tab stay above its list and the later
// ones move below it. With tab 0 open the list covers 92 to 333 and Button4 starts at 341; with
// tab 2 open Button4 and Button5 sit at 100 and 136, and Button6 starts at 402. The table is built
// on the first call. The index is not checked, so callers must pass 0..4.
const TabPlace& tabPlace(int tab) {
  static const TabPlace kTabs[kTabCount] = {
      {3,
       column(92, 333),
       column(92, 333),
       {column(341, 377), column(370, 402), column(402, 434), column(434, 466)},
       false},
      {7,
       "{{0,85},{0,135},{0,170},{0,339}}",
       column(135, 339),
       {column(100, 136), column(370, 402), column(402, 434), column(434, 466)},
       true},
      {6,
       column(160, 401),
       column(160, 401),
       {column(100, 136), column(136, 168), column(402, 434), column(434, 466)},
       false},
      {2,
       column(192, 433),
       column(192, 433),
       {column(100, 136), column(136, 168), column(168, 201), column(434, 466)},
       false},
      {1,
       column(224, 465),
       column(224, 465),
       {column(100, 136), column(136, 168), column(168, 201), column(201, 233)},
       false},
  };
  return kTabs[tab];
}

// The stored tables are those of tabs 3, 6, 2 and 1; -1 for the name tab.
int tableOf(int kind) {
  switch (kind) {
    case 3: return 0;
    case 6: return 1;
    case 2: return 2;
    case 1: return 3;
    default: return -1;
  }
}

bool pageTextAccepted(const std::string& text) {
  // An empty text passes, which lets the user clear the box before typing a new page; the longest
  // accepted number is 9999.
  return static_cast<int>(text.size()) <= kPageTextLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void setArea(CEGUI::Window* window, const std::string& area) {
  if (window) Ci::CeguiCompat::setProperty(window, "UnifiedAreaRect", area.c_str());
}

}  // namespace

// Compared byte for byte with box text converted by CeguiString2mbc, so the bytes of this literal
// must be in the encoding that conversion yields, or the hint would be taken for a search key.
const char* const CGuiFormSong::SearchHint = "请输入名称或拼音首字母";

CGuiFormSong::CGuiFormSong()
    : m_songList(new CGuiCtrlStorageListCtrl(this)), m_categoryList(new CGuiCtrlCategoriesListCtrl(this)) {
  setDraggable(true);
}

CGuiFormSong::~CGuiFormSong() {
  // The form owns both lists, which also hold a pointer to it as their owner.
  delete m_songList;
  m_songList = nullptr;
  delete m_categoryList;
  m_categoryList = nullptr;
}

void CGuiFormSong::setListener(void* listener) { m_listener = static_cast<IGuiSong::IListener*>(listener); }

CEGUI::Window* CGuiFormSong::child(const char* name) const {
  // The name starts with its slash, as it is appended directly to the window name. Null means not
  // attached or not found, so callers test the result.
  return isAttached() ? findCeguiWindow(m_windowName + name) : nullptr;
}

void CGuiFormSong::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kSongList)) m_songList->attachByName(kSongList);
  if (findCeguiWindow(kCategoryList)) m_categoryList->attachByName(kCategoryList);
  // A tab missing from the layout leaves a null entry here, which onButton checks for before it
  // goes on.
  for (int n = 0; n < kTabCount; ++n) m_tabs[n] = findCeguiWindow(m_windowName + "/Button" + std::to_string(n + 3));
  m_categoryArea = findCeguiWindow(kCategoryArea);
  m_categoryLayout = child("/LayoutAutoLoad1");
  // The auto-loaded layout adds children.
  bindButtons(m_windowName);
  bindEdits(m_windowName);
  bindTextButtons(m_windowName);
}

void CGuiFormSong::onDetached() {
  Gui::Core::EventProxy::detach();
  // The qualified call runs Window's own detach and bypasses any override in the list class.
  m_songList->Gui::Core::Window::detach();
  m_categoryList->Gui::Core::Window::detach();
  std::fill(std::begin(m_tabs), std::end(m_tabs), nullptr);
  m_categoryArea = m_categoryLayout = nullptr;
  // Lets the next setCategoryNames subscribe again, to the search box of a newly attached window.
  m_searchBound = false;
  Gui::Core::Form::onDetached();
}

// ---- the client's calls -------------------------------------------------------------------

void CGuiFormSong::loadSongList(int mode, int total, const Gui::_tUISongInfoList* songs) {
  // Drops an answer that comes too late: if list 0 was asked for and the user has since opened a
  // tab, m_listKind is 1 and the mode 0 songs must not replace what is shown.
  if (!songs || mode != m_listKind) return;
  m_songList->load(total, *songs);
}

// The first argument carries nothing.
void CGuiFormSong::setNameList(int /*unused*/, int total, const Gui::_tUISingerInfoList* singers) {
  if (!singers) return;
  m_categoryList->fillNames(total, singers->singers);
}

// The song library passes a list kind first, which the window does not read.
int CGuiFormSong::refreshSong(int /*unused*/, const Gui::_tUISongInfo* song) {
  if (song) m_songList->update(*song);
  return 0;
}

void CGuiFormSong::removeSong(int mode, int songId) {
  if (mode == m_listKind) m_songList->remove(songId);
}

void CGuiFormSong::addOrUpdateSong(int mode, const Gui::_tUISongInfo* song) {
  if (song && mode == m_listKind) m_songList->addOrUpdate(*song);
}

void CGuiFormSong::setCategoryNames(const CategoryTable& table1, const CategoryTable& table2,
                                    const CategoryTable& table3, const CategoryTable& table4) {
  // The tables are kept because selectTab fills the category list from them later; they are stored
  // even when the search box is missing. Their order must stay that of tableOf.
  m_names[0] = table1;
  m_names[1] = table2;
  m_names[2] = table3;
  m_names[3] = table4;
  CEGUI::Window* box = child("/Editbox1");
  if (!box) return;
  box->setText(gbk(SearchHint));
  // The names may be set many times, but the handlers are subscribed once per attachment;
  // otherwise each call would add another pair.
  if (!m_searchBound) {
    const CEGUI::String name = m_windowName + "/Editbox1";
    subscribeChild(name, this, CEGUI::Window::EventActivated, &CGuiFormSong::onSearchActivated);
    subscribeChild(name, this, CEGUI::Window::EventDeactivated, &CGuiFormSong::onSearchDeactivated);
    m_searchBound = true;
  }
}

void CGuiFormSong::setCategoryCounts(const CategoryCounts& counts1, const CategoryCounts& counts2,
                                     const CategoryCounts& counts3, const CategoryCounts& counts4) {
  m_counts[0] = counts1;
  m_counts[1] = counts2;
  m_counts[2] = counts3;
  m_counts[3] = counts4;
  // Counts go to the list only while it shows the kind of the open tab. On the name tab, or before
  // a tab is chosen, tableOf gives -1 and they are just stored.
  const int table = tableOf(m_currentTab);
  if (table >= 0 && m_categoryList->kind() == m_currentTab) m_categoryList->setCounts(m_counts[table]);
}

void CGuiFormSong::setOrderDisabled(bool locked) { m_songList->setOrderDisabled(locked); }

void CGuiFormSong::showModal(int mode) {
  // Mode 1 opens the first tab through index 2; any other mode runs index 1, which asks for list
  // 0. onButton then sets m_listKind itself, so the mode stored here lasts only if onButton stops
  // at its checks.
  m_listKind = mode;
  Gui::Core::Form::showModal();
  onButton(mode == 1 ? 2 : 1);
}

void CGuiFormSong::hide() {
  endModal();
  Gui::Core::Window::hide();
}

void CGuiFormSong::setBusy(bool busy) {
  m_wait.setBusy(busy);
  // Hides the marks at once instead of leaving that to a later timer tick.
  if (!busy) setWaiting(false);
}

void CGuiFormSong::setWaiting(bool waiting) {
  for (int n = 1; n <= 4; ++n) {
    // The marks are drawn inside the first row of the song list, on its first button.
    CEGUI::Window* image = findCeguiWindow(kSongList + "/Item1/Button1/Image" + std::to_string(n));
    if (image) image->setProperty("Visible", waiting ? "True" : "False");
  }
}

void CGuiFormSong::disableAll() {
  // Starts at 2, so the first row, which carries the waiting marks, stays enabled. enableAll must
  // cover the same rows and masks to undo this.
  for (int n = 2; n <= CGuiCtrlStorageListCtrl::PageSize; ++n)
    if (CEGUI::Window* row = findCeguiWindow(kSongList + "/Item" + std::to_string(n))) row->setEnabled(false);
  for (const char* mask : {"/Mask1", "/Mask2", "/Mask3"})
    if (CEGUI::Window* window = child(mask)) window->setVisible(true);
}

void CGuiFormSong::enableAll() {
  for (int n = 2; n <= CGuiCtrlStorageListCtrl::PageSize; ++n)
    if (CEGUI::Window* row = findCeguiWindow(kSongList + "/Item" + std::to_string(n))) row->setEnabled(true);
  for (const char* mask : {"/Mask1", "/Mask2", "/Mask3"})
    if (CEGUI::Window* window = child(mask)) window->setVisible(false);
}

void CGuiFormSong::reserved(int /*value1*/, int /*value2*/) {}

void CGuiFormSong::onTimer(float elapsed) {
  bool on = false;
  // The marks are touched only when tick returns true; `on` then says whether to show them.
  if (m_wait.tick(elapsed, on)) setWaiting(on);
}

// ---- tips and the search box --------------------------------------------------------------

void CGuiFormSong::tip(const CEGUI::String& anchor, const char* text, float seconds, int style) {
  IGuiMsgTips* tips = m_mgr ? m_mgr->getMsgTips() : nullptr;
  // Without a manager or its tips window the message is dropped silently.
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus status;
  status.anchor = Ci::CUtility::CeguiString2mbc(anchor);
  status.text = text;
  status.seconds = seconds;
  status.flags = style;
  tips->addTipStatus(status);
}

bool CGuiFormSong::onSearchActivated(const CEGUI::EventArgs& /*args*/) {
  CEGUI::Window* box = child("/Editbox1");
  // Only the exact hint is cleared, so a key typed earlier survives when the user comes back to
  // the box.
  if (box && Ci::CUtility::CeguiString2mbc(box->getText()) == SearchHint) box->setText(CEGUI::String());
  return false;
}

bool CGuiFormSong::onSearchDeactivated(const CEGUI::EventArgs& /*args*/) {
  CEGUI::Window* box = child("/Editbox1");
  if (box && box->getText().empty()) box->setText(gbk(SearchHint));
  return false;
}

// ---- form buttons ---------------------------------------------------------------------------

void CGuiFormSong::onButton(int index) {
  // search and selectTab call the listener without testing it and rely on this check.
  if (!m_listener) {
    Gui::Core::guiLog(1, "CGuiFormSong::onButton error 1.");
    return;
  }
  // placeTabs uses the tab pointers untested, so one missing tab stops all handling here.
  if (!m_songList || !m_categoryList || !m_categoryArea || !m_categoryLayout ||
      std::find(std::begin(m_tabs), std::end(m_tabs), nullptr) != std::end(m_tabs)) {
    Gui::Core::guiLog(1, "CGuiFormSong::onButton error 2.");
    return;
  }
  // Runs before the index is looked at, so even a search refused for an empty key puts the song
  // list back on page 1.
  m_songList->setCurrentPage(1);
  m_songList->updatePageText();
  if (index >= kFirstInitial && index <= kLastInitial) {
    m_listKind = 1;
    // The category list goes back to its first page only if it shows names, since a new letter
    // brings a new set of names.
    if (m_categoryList->kind() == CGuiCtrlCategoriesListCtrl::NameKind) {
      m_categoryList->setCurrentPage(1);
      m_categoryList->updatePageText();
    }
    // Index 9, for example, gives L'A' + 9 - 7, the letter C.
    const std::wstring letter(1, static_cast<wchar_t>(L'A' + index - kFirstInitial));
    m_listener->onSelectInitial(3, letter, 0, CGuiCtrlCategoriesListCtrl::PageSize);
    return;
  }
  // Letters have returned above, so what passes is 0 for the search, 1 for list 0 and 2..6 for the
  // tabs; other indexes leave m_listKind as it was.
  if (index < 0 || index > kFirstTab + kTabCount - 1) return;
  m_listKind = 1;
  if (index == 0) {
    search();
    return;
  }
  if (index == 1) {
    m_listKind = 0;
    // No text and -1 in all four category slots, the same value categoryClicked leaves in slots
    // that do not apply.
    m_listener->onSearchSong(0, std::wstring(), std::wstring(), -1, -1, -1, -1, 0, CGuiCtrlStorageListCtrl::PageSize);
  } else {
    selectTab(index - kFirstTab);
  }
  // Deleting is offered only in list 0. The name tab gets here too, after its nested onButton call
  // has returned.
  m_songList->setDeleteHidden(m_listKind != 0);
}

void CGuiFormSong::search() {
  CEGUI::Window* box = child("/Editbox1");
  const std::string key = box ? Ci::CUtility::CeguiString2mbc(box->getText()) : std::string();
  // The hint counts as no input. A missing box gives an empty key and returns here, which is why
  // box can be used untested below.
  if (key.empty() || key == SearchHint) {
    tip(m_windowName + "/Editbox1", "请输入搜索关键字！", 1.5f, 1280);
    return;
  }
  const std::wstring wide = Ci::CUtility::CeguiString2wc(box->getText());
  auto* radio = dynamic_cast<CEGUI::RadioButton*>(child("/Radio1"));
  // With Radio1 selected the text goes in the second argument; otherwise, or if Radio1 is missing,
  // it goes in the third, where categoryClicked puts the singer.
  const bool byName = radio && radio->isSelected();
  m_listener->onSearchSong(1, byName ? wide : std::wstring(), byName ? std::wstring() : wide, -1, -1, -1, -1, 0,
                           CGuiCtrlStorageListCtrl::PageSize);
  // onButton returns right after search, so its own call at the end is not reached.
  m_songList->setDeleteHidden(true);
}

void CGuiFormSong::placeTabs(int tab) {
  const TabPlace& place = tabPlace(tab);
  // The open tab's button is disabled, so it cannot be clicked again until another tab is chosen.
  for (int n = 0; n < kTabCount; ++n) m_tabs[n]->setEnabled(n != tab);
  setArea(m_categoryArea, place.listArea);
  setArea(m_categoryLayout, place.layoutArea);
  // Starts at m_tabs[1], because Button3 is the top tab and keeps its place.
  for (int n = 0; n < 4; ++n) setArea(m_tabs[n + 1], place.buttons[n]);
  CEGUI::Window* bar = child("/Button");
  CEGUI::Window* spinner = child("/Button/CategoriesPageSpinCtrl");
  for (CEGUI::Window* window : {bar, spinner}) {
    if (!window) continue;
    // The letter bar and its page spinner belong to the name tab alone and are raised to the front
    // when they show.
    window->setVisible(place.initials);
    if (place.initials) {
      window->setAlwaysOnTop(true);
      window->moveToFront();
    }
  }
}

void CGuiFormSong::selectTab(int tab) {
  const int kind = tabPlace(tab).kind;
  // This is the kind, not the position: tab 1 stores 7. getCurrentTab hands out the same number.
  m_currentTab = kind;
  placeTabs(tab);
  const int table = tableOf(kind);
  // The name tab has no stored table; its rows come from the listener, letter by letter.
  if (table < 0) {
    m_categoryList->empty(CGuiCtrlCategoriesListCtrl::NameKind);
    // Enters onButton again as a click on A, so the tab opens with names already requested. The
    // letter branch does not call selectTab, so this ends after one level.
    onButton(kFirstInitial);
    return;
  }
  // The list is filled and m_currentTab set before the listener is told, so a setCategoryCounts
  // call made from within onSelectTab finds its tab in place.
  m_categoryList->fillCategories(kind, m_names[table]);
  m_listener->onSelectTab(kind);
}

// The row's id goes in the slot of its tab; the name list gives its name as the singer.
void CGuiFormSong::categoryClicked(int index) {
  // The songs found come back as mode 1 and would be dropped if list 0 were still wanted.
  m_listKind = 1;
  int categoryKind = -1, id3 = -1, id2 = -1, id6 = -1;
  std::wstring singer;
  const Gui::Core::ListCtrl::Item* row = m_categoryList->getItem(index);
  // With no row at the index the search is still sent, with the four category slots at -1 and no
  // singer.
  if (row) {
    const int kind = m_categoryList->kind();
    const int id = row->numbers.empty() ? -1 : row->numbers[0];
    // A row with number 14 on the kind 2 tab sends kind 2 and 14 in the id2 slot, leaving id3 and
    // id6 at -1. Kind 1 sends no id at all.
    switch (kind) {
      case 1: categoryKind = 1; break;
      case 2: categoryKind = 2, id2 = id; break;
      case 3: categoryKind = 3, id3 = id; break;
      case 6: categoryKind = 6, id6 = id; break;
      case CGuiCtrlCategoriesListCtrl::NameKind:
        categoryKind = kind;
        if (!row->texts.empty()) singer = Ci::CUtility::CeguiString2wc(row->texts[0]);
        break;
      default: break;
    }
  }
  m_songList->setDeleteHidden(true);
  m_songList->setCurrentPage(1);
  m_songList->updatePageText();
  // Tested here because a row click does not pass through the checks in onButton.
  if (m_listener)
    m_listener->onSearchSong(1, std::wstring(), singer, categoryKind, id3, id2, id6, 0,
                             CGuiCtrlStorageListCtrl::PageSize);
}

// ---- paging ---------------------------------------------------------------------------------

void CGuiFormSong::onTextButton(int index) {
  // Buttons 0 and 1 page the category list and return; 2 to 4 page the song list and go on to
  // refresh its page text.
  switch (index) {
    case 0: m_categoryList->turn(-1); return;
    case 1: m_categoryList->turn(+1); return;
    case 2: {
      const int page = m_songList->currentPage() - 1;
      // On page 1 the target is 0, so the page is set back to 1 and turnTo is not called.
      if (page <= 0)
        m_songList->setCurrentPage(1);
      else
        m_songList->turnTo(page);
      break;
    }
    case 3: {
      const int page = m_songList->currentPage() + 1;
      // On the last page, say 5 of 5, the target 6 is too high and the page stays at 5.
      if (page > m_songList->pageCount())
        m_songList->setCurrentPage(m_songList->pageCount());
      else
        m_songList->turnTo(page);
      break;
    }
    case 4: {
      const std::string text = Ci::CUtility::CeguiString2mbc(getEditText(0));
      int page = 0;
      // Reading stops at the first character that is no digit, so "12a" gives 12 and an empty box
      // gives 0. The limit keeps the number at 999999 or less, so the int cannot overflow.
      for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && page < 100000; ++i)
        page = page * 10 + (text[i] - '0');
      m_songList->turnTo(page);
      break;
    }
    default: return;
  }
  m_songList->updatePageText();
}

void CGuiFormSong::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  // A refused text is replaced by the last accepted one: after "12", typing "12x" puts "12" back.
  // The restored text passes the check itself, so a change event raised by it would end there.
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  if (pageTextAccepted(typed))
    m_lastPageText = typed;
  else
    setEditText(0, gbk(m_lastPageText.c_str()), false);
}
