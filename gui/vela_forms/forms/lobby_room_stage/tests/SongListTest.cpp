// The song library window over the staged "FormSongPanel": paging of both lists and the
// page box, the rows by save state, the row actions, the tabs and initials, the search
// box, the client's answers, the waiting marks and masks, and the failure paths.
#include <gtest/gtest.h>

#include <sstream>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormSong.h"

namespace formstest {
namespace {

const std::string kForm = "FormSongPanel";
const std::string kSongs = "InternetStorageCtrl/ListCtrl";
const std::string kCategories = "InternetCategoriesCtrl/ListCtrl";

// Wide text goes through a CEGUI string and then CeguiString2mbc, the same last step areaOf uses,
// so a logged name can be compared with a plain narrow literal.
std::string narrow(const std::wstring& wide) {
  return Ci::CUtility::CeguiString2mbc(Ci::CUtility::wc2CeguiString(wide));
}
// Rows count from 1 in window paths but from 0 in songList()->getItem, so songRow(1, "Text1") and
// getItem(0) speak of the same row.
std::string songRow(int n, const std::string& child) { return kSongs + "/Item" + std::to_string(n) + "/" + child; }
std::string categoryRow(int n, const std::string& child) {
  return kCategories + "/Item" + std::to_string(n) + "/" + child;
}
std::string formChild(const std::string& child) { return kForm + "/" + child; }
// A temporary handed to a slot that takes a pointer.
template <class T>
const T* ptr(const T& value) {
  // The pointer is good until the end of the full expression that made the temporary. It may be
  // passed straight into a call but not kept in a variable for a later line.
  return &value;
}

// Each report becomes one string in calls, in the order it arrived, so a single vector comparison
// checks which reports were made, their arguments, their order, and that nothing else was sent.
struct SongHeard : IGuiSong::IListener, CallLog {
  // The range is half open: with 14 songs to a page, the second page is logged as 14 28 and the
  // third as 28 42.
  void onRequestSongPage(int kind, int first, int end) override {
    add("songPage " + std::to_string(kind) + " " + std::to_string(first) + " " + std::to_string(end));
  }
  // The numbers after the two quoted texts keep the parameter order: category kind, id3, id2, id6,
  // first, end. So "6 -1 -1 61 0 14" reads as category kind 6 with id6 61, first page of 14 songs,
  // and -1 in the id fields that take no part.
  void onSearchSong(int kind, const std::wstring& name, const std::wstring& singer, int categoryKind, int id3, int id2,
                    int id6, int first, int end) override {
    std::ostringstream out;
    out << "search " << kind << " '" << narrow(name) << "' '" << narrow(singer) << "' " << categoryKind << " " << id3
        << " " << id2 << " " << id6 << " " << first << " " << end;
    add(out.str());
  }
  void onRequestNamePage(int kind, int first, int end) override {
    add("namePage " + std::to_string(kind) + " " + std::to_string(first) + " " + std::to_string(end));
  }
  void onSelectInitial(int kind, const std::wstring& letter, int first, int end) override {
    add("initial " + std::to_string(kind) + " " + narrow(letter) + " " + std::to_string(first) + " " +
        std::to_string(end));
  }
  void onSelectTab(int kind) override { add("tab " + std::to_string(kind)); }
  // The one report with an answer: the form acts on the returned value. The default 0 passes
  // quietly, while 1 brings up the file error tip.
  int onOrderSong(int id) override {
    add("order " + std::to_string(id));
    return orderResult;
  }
  void onSaveSong(int id) override { add("save " + std::to_string(id)); }
  void onCancelSave(int id) override { add("cancel " + std::to_string(id)); }
  void onDeleteSong(int id) override { add("delete " + std::to_string(id)); }
  void onDragStart() override { add("dragStart"); }
  void onDragEnd() override { add("dragEnd"); }
  int orderResult = 0;
};

// text2 to text4 fill the columns of the same number in a row. The album in text4 is given bare
// here, because the row itself puts the full-width brackets around it.
Gui::_tUISongInfo song(int id, int state = 0, const std::wstring& name = L"歌") {
  Gui::_tUISongInfo info;
  info.id = id;
  info.name = name;
  info.text2 = L"歌手";
  info.text3 = L"国语";
  info.text4 = L"专辑";
  info.state = state;
  return info;
}

// Both ends are included, and a from above to gives an empty list: the case with total 0 passes
// songs(1, 0). One state is shared by the whole list, so mixed states need separate inserts.
Gui::_tUISongInfoList songs(int from, int to, int state = 0) {
  Gui::_tUISongInfoList list;
  for (int id = from; id <= to; ++id) list.insert(song(id, state));
  return list;
}

// The digit in each table's name is its tab kind, and an entry's id goes out in the search field
// of the same digit: 31 as id3, 61 as id6, 21 as id2. Kind 1 has no such field, so a click on 11
// sends -1 in all three.
const IGuiSong::CategoryTable kTab3 = {{31, L"男歌手"}, {32, L"女歌手"}};
const IGuiSong::CategoryTable kTab6 = {{61, L"情歌"}};
const IGuiSong::CategoryTable kTab2 = {{21, L"国语"}, {22, L"粤语"}};
const IGuiSong::CategoryTable kTab1 = {{11, L"推荐"}};

class SongList : public RoomWindows {
 protected:
  // A fatal failure in the base SetUp returns from the base function alone, so it has to be looked
  // up here before the manager is used. The rest opens the library on tab 3 and leaves an empty
  // log for the test body.
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    // Each press stays a single click.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    m_mgr->registerListener(28, &heard);
    // The comma operator runs getSong first and drops its result; madeWindow is asked after it,
    // and its window is cast to the concrete form so that tests can reach more than the interface.
    // A failed cast gives null and stops the setup at the next line.
    form = (m_mgr->getSong(), dynamic_cast<CGuiFormSong*>(m_mgr->madeWindow(GuiWnd::Song)));
    ASSERT_NE(form, nullptr);
    // The names go in as tabs 3, 6, 2, 1, and before showModal(1), because opening the library
    // fills tab 3 from its table and clicks the first category there.
    form->setCategoryNames(kTab3, kTab6, kTab2, kTab1);
    form->showModal(1);
    ASSERT_TRUE(visible(kForm));
    // Opening the library already reports a search and a tab change. Dropping them lets each test
    // compare the whole log with what its own presses caused.
    heard.calls.clear();
  }
  void press(const std::string& name) { clickCentre(name); }
  std::string songPage() const { return text(formChild("Text2")); }
  std::string namePage() const { return text(formChild("Text1")); }
  // A window that does not exist reads as not shown, the same as a hidden one, so a false result
  // alone does not prove that the button is there.
  static bool buttonShown(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    return window && window->isVisible();
  }
  // The text is a CEGUI area: left, top, right, bottom, each as {scale,offset}. So
  // {{0,85},{0,135},{0,170},{0,339}} means pixels 85 to 170 across and 135 to 339 down, with no
  // share of the parent's size.
  static std::string areaOf(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    return window ? Ci::CUtility::CeguiString2mbc(window->getProperty("Area")) : "<none>";
  }
  // Kind 1 is the library. total is the size of the whole list on the far side and sets the page
  // count; list holds just the songs of the page shown, so the two usually differ.
  void loadSongs(int total, const Gui::_tUISongInfoList& list) { form->loadSongList(1, total, &list); }

  SongHeard heard;
  CGuiFormSong* form = nullptr;
};

// Songs go 14 to a page and names 9 to a page, rounded up and never below one page: 15 songs make
// 2 pages, 29 make 3, 0 still makes 1, and 10 names make 2.
TEST_F(SongList, PageCountsOfBothLists) {
  struct Case {
    int total;
    const char* text;
  };
  for (const Case& c : {Case{0, "1/1"}, Case{14, "1/1"}, Case{15, "1/2"}, Case{29, "1/3"}}) {
    loadSongs(c.total, songs(1, std::min(c.total, 14)));
    EXPECT_EQ(songPage(), c.text) << c.total;
    // Skipping two characters passes over "1/", which leaves the page count for atoi. This holds
    // as long as the current page in the table is a single digit.
    EXPECT_EQ(form->songList()->pageCount(), std::atoi(c.text + 2)) << c.total;
  }
  Gui::_tUISingerInfoList names;
  for (const wchar_t* name : {L"张", L"王", L"李"}) names.push_back(name);
  form->setNameList(3, 10, &names);
  EXPECT_EQ(namePage(), "1/2");
  EXPECT_EQ(text(categoryRow(1, "Text1")), "张");
  EXPECT_EQ(text(categoryRow(1, "Text2")), "");
  // The first name is clicked: a singer search.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 1 '' '张' 7 -1 -1 -1 0 14"}));
  heard.calls.clear();
  // Three presses give one request: back on page 1 is ignored, forward asks for names 9 to 18, and
  // forward again on the last page is ignored. The label then reads 2/2 though no names have been
  // delivered for that page.
  press(formChild("TextButton1"));
  press(formChild("TextButton2"));
  press(formChild("TextButton2"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"namePage 3 9 18"}));
  EXPECT_EQ(namePage(), "2/2");
}

TEST_F(SongList, SongPagesAskOnlyInsideTheList) {
  loadSongs(30, songs(1, 14));
  press(formChild("TextButton3"));
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(songPage(), "1/3");
  press(formChild("TextButton4"));
  press(formChild("TextButton4"));
  press(formChild("TextButton4"));
  // Thirty songs make three pages, so the third press forward has nowhere to go. The last request
  // still ends at 42, not 30: the range is a full page and is not cut to the total.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"songPage 1 14 28", "songPage 1 28 42"}));
  EXPECT_EQ(songPage(), "3/3");
  heard.calls.clear();
  press(formChild("TextButton3"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"songPage 1 14 28"}));
  EXPECT_EQ(songPage(), "2/3");
}

TEST_F(SongList, PageBoxKeepsFourDigitsAndJumps) {
  loadSongs(30, songs(1, 14));
  type(formChild("Edit1"), "2");
  // Text the box cannot take is refused as a whole, not trimmed: five digits leave the earlier 2
  // standing rather than 1234, and 2a does the same.
  type(formChild("Edit1"), "12345");
  EXPECT_EQ(text(formChild("Edit1")), "2");
  type(formChild("Edit1"), "2a");
  EXPECT_EQ(text(formChild("Edit1")), "2");
  type(formChild("Edit1"), "0");
  EXPECT_EQ(text(formChild("Edit1")), "0");
  // A zero may stand in the box, but the jump ignores it and the page stays. A number past the end
  // is brought down instead: 99 with three pages asks for 28 to 42, the third page.
  press(formChild("TextButton5"));
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(songPage(), "1/3");
  type(formChild("Edit1"), "99");
  press(formChild("TextButton5"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"songPage 1 28 42"}));
  EXPECT_EQ(songPage(), "3/3");
}

// The state decides the row: 0 offers saving, 1000 means saved and offers ordering, -1 offers a
// retry, and other values offer cancelling. A state of 500 also shows the bar at 500 / 1000 = 0.5,
// while 2 shows no bar.
TEST_F(SongList, RowsByState) {
  struct Case {
    int state;
    const char* caption;
    bool progress;
    float value;
  };
  const Case cases[] = {{0, "保存", false, 0},
                        {1000, "点唱", false, 1},
                        {-1, "重试", false, 0},
                        {500, "取消", true, 0.5f},
                        {2, "取消", false, 0}};
  Gui::_tUISongInfoList list;
  int id = 1;
  // Ids rise with the table's order, so row n shows cases[n - 1], which the loop below depends on.
  for (const Case& c : cases) list.insert(song(id++, c.state));
  loadSongs(5, list);
  for (int n = 1; n <= 5; ++n) {
    const Case& c = cases[n - 1];
    EXPECT_EQ(text(songRow(n, "Button1")), c.caption) << c.state;
    EXPECT_EQ(text(songRow(n, "Button2")), "删除") << c.state;
    EXPECT_EQ(buttonShown(songRow(n, "Progress1")), c.progress) << c.state;
    auto* bar = dynamic_cast<CEGUI::ProgressBar*>(cegui(songRow(n, "Progress1")));
    ASSERT_NE(bar, nullptr);
    if (c.progress) {
      EXPECT_FLOAT_EQ(bar->getProgress(), c.value) << c.state;
    }
    // Only a saved song can be deleted.
    EXPECT_EQ(enabled(songRow(n, "Button2")), c.state == 1000) << c.state;
  }
  EXPECT_FALSE(visible(songRow(6, "Button1")));
}

// A name of seven characters is shown as it is, and from eight on dots follow the first eight. The
// long album keeps five characters and its dots inside the brackets.
TEST_F(SongList, RowTexts) {
  Gui::_tUISongInfoList list;
  list.insert(song(1, 0, L"一二三四五六七八"));
  list.insert(song(2, 0, L"一二三四五六七"));
  Gui::_tUISongInfo longAlbum = song(3);
  longAlbum.text4 = L"很长很长的专辑名字";
  list.insert(longAlbum);
  loadSongs(3, list);
  EXPECT_EQ(text(songRow(1, "Text1")), "一二三四五六七八...");
  EXPECT_EQ(text(songRow(2, "Text1")), "一二三四五六七");
  EXPECT_EQ(text(songRow(1, "Text2")), "歌手");
  EXPECT_EQ(text(songRow(1, "Text3")), "国语");
  EXPECT_EQ(text(songRow(1, "Text4")), "（专辑）");
  EXPECT_EQ(text(songRow(3, "Text4")), "（很长很长的...）");
  // The row keeps the song as shown and its flags.
  const auto* row = dynamic_cast<const CGuiCtrlStorageListCtrl::Item*>(form->songList()->getItem(0));
  ASSERT_NE(row, nullptr);
  // The row's own copy of the song holds the shortened name, so code that reads it back from the
  // row does not get the full one.
  EXPECT_EQ(row->song.name, L"一二三四五六七八...");
  EXPECT_TRUE(row->deleteHidden);
  EXPECT_FALSE(row->orderDisabled);
}

// Three ways into a row are tried for each state: its main button, a double click on its text, and
// the delete button. The double click has to do the same as the main button, so a retry on -1 is
// sent as a save.
TEST_F(SongList, RowActionsByState) {
  struct Case {
    int state;
    const char* button;
    const char* twice;
  };
  const Case cases[] = {{0, "save", "save"},
                        {-1, "save", "save"},
                        {1000, "order", "order"},
                        {500, "cancel", "cancel"},
                        {2, "cancel", "cancel"}};
  // The saved songs show the delete button.
  press(formChild("Button2"));
  for (const Case& c : cases) {
    // The list is replaced under kind 0, which is accepted because the press on Button2 switched
    // the form to the saved songs; in the library view this answer would be dropped.
    form->loadSongList(0, 1, ptr(songs(7, 7, c.state)));
    heard.calls.clear();
    press(songRow(1, "Button1"));
    doubleClick(songRow(1, "Text2"));
    press(songRow(1, "Button2"));
    std::vector<std::string> expected = {std::string(c.button) + " 7", std::string(c.twice) + " 7"};
    // The delete button takes clicks only on a saved song.
    if (c.state == 1000) expected.push_back("delete 7");
    EXPECT_EQ(heard.calls, expected) << c.state;
  }
}

TEST_F(SongList, OrderThatFailsTipsAndLockedOrdersAreHidden) {
  heard.orderResult = 1;
  loadSongs(2, songs(7, 8, 1000));
  press(songRow(1, "Button1"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"order 7"}));
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().anchor, kForm);
  EXPECT_EQ(tips->tip().text, "文件不存在或者文件错误。");
  EXPECT_EQ(tips->tip().caption, "");
  EXPECT_FLOAT_EQ(tips->tip().seconds, 1.5f);
  EXPECT_EQ(tips->tip().flags, 256);
  tips->hide();
  heard.calls.clear();
  // The lock hides the order button in every loaded row and also silences the double click, which
  // would otherwise still order. Lifting it brings the button back without loading the list again.
  form->setOrderDisabled(true);
  EXPECT_FALSE(buttonShown(songRow(1, "Button1")));
  EXPECT_FALSE(buttonShown(songRow(2, "Button1")));
  doubleClick(songRow(1, "Text2"));
  EXPECT_TRUE(heard.calls.empty());
  form->setOrderDisabled(false);
  EXPECT_TRUE(buttonShown(songRow(1, "Button1")));
}

// This tab differs from the others: it reports kind 7 as current but asks with kind 3, sends no
// tab report, and its list stays empty until the names come, so there is no first entry to click.
TEST_F(SongList, NameTabAsksForAAndPlacesItsRow) {
  press(formChild("Button4"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"initial 3 A 0 9"}));
  EXPECT_EQ(form->getCurrentTab(), 7);
  EXPECT_TRUE(visible(formChild("Button")));
  EXPECT_TRUE(visible(formChild("Button/CategoriesPageSpinCtrl")));
  EXPECT_FALSE(enabled(formChild("Button4")));
  EXPECT_TRUE(enabled(formChild("Button3")));
  EXPECT_EQ(areaOf("InternetCategoriesCtrl"), "{{0,85},{0,135},{0,170},{0,339}}");
  EXPECT_EQ(areaOf(formChild("LayoutAutoLoad1")), "{{0,16},{0,135},{0,170},{0,339}}");
  EXPECT_EQ(areaOf(formChild("Button4")), "{{0,16},{0,100},{0,170},{0,136}}");
  EXPECT_EQ(areaOf(formChild("Button5")), "{{0,16},{0,370},{0,170},{0,402}}");
  EXPECT_EQ(form->categoryList()->getItemCount(), 0);
  heard.calls.clear();
  press(formChild("Button10"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"initial 3 C 0 9"}));
}

// Opening a tab clicks its first category, so the search is reported before the tab. The list box
// is 241 high on each of these tabs and just moves: 160 to 401, 192 to 433, 224 to 465, 92 to 333.
TEST_F(SongList, TabsFillTheCategoriesAndClickTheFirst) {
  struct Case {
    const char* button;
    int kind;
    const char* first;
    const char* search;
    const char* area;
  };
  const Case cases[] = {
      {"Button5", 6, "情歌", "search 1 '' '' 6 -1 -1 61 0 14", "{{0,16},{0,160},{0,170},{0,401}}"},
      {"Button6", 2, "国语", "search 1 '' '' 2 -1 21 -1 0 14", "{{0,16},{0,192},{0,170},{0,433}}"},
      {"Button7", 1, "推荐", "search 1 '' '' 1 -1 -1 -1 0 14", "{{0,16},{0,224},{0,170},{0,465}}"},
      {"Button3", 3, "男歌手", "search 1 '' '' 3 31 -1 -1 0 14", "{{0,16},{0,92},{0,170},{0,333}}"},
  };
  // A saved song makes the check on the delete button meaningful: state 1000 would enable it, yet
  // it has to stay hidden while the library is shown.
  loadSongs(1, songs(1, 1, 1000));
  for (const Case& c : cases) {
    heard.calls.clear();
    // The button of the open tab is disabled, and tab 3 is open from the setup, so Button3 can be
    // pressed only after another tab. That is why it stands last in the table.
    press(formChild(c.button));
    EXPECT_EQ(heard.calls, (std::vector<std::string>{c.search, "tab " + std::to_string(c.kind)})) << c.button;
    EXPECT_EQ(form->getCurrentTab(), c.kind);
    EXPECT_EQ(text(categoryRow(1, "Text1")), c.first) << c.button;
    EXPECT_EQ(text(categoryRow(1, "Text2")), "0") << c.button;
    EXPECT_EQ(areaOf("InternetCategoriesCtrl"), c.area) << c.button;
    EXPECT_EQ(areaOf(formChild("LayoutAutoLoad1")), c.area) << c.button;
    EXPECT_FALSE(enabled(formChild(c.button))) << c.button;
    EXPECT_FALSE(visible(formChild("Button"))) << c.button;
    EXPECT_FALSE(buttonShown(songRow(1, "Button2"))) << c.button;
  }
  // The second category of the singer-type tab.
  heard.calls.clear();
  // A click on a category inside the open tab sends the search alone, with no tab report.
  press(categoryRow(2, "Text1"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 1 '' '' 3 32 -1 -1 0 14"}));
}

TEST_F(SongList, SavedSongsShowTheDeleteButtonsAndACategoryHidesThem) {
  press(formChild("Button2"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 '' '' -1 -1 -1 -1 0 14"}));
  EXPECT_EQ(form->listKind(), 0);
  form->loadSongList(0, 1, ptr(songs(5, 5, 1000)));
  EXPECT_TRUE(buttonShown(songRow(1, "Button2")));
  // The library's answers no longer apply.
  form->loadSongList(1, 3, ptr(songs(1, 3)));
  EXPECT_EQ(form->songList()->getItemCount(), 1);
  // Opening a category tab hides the delete button in the row already on screen, before any
  // library list has arrived.
  press(formChild("Button5"));
  EXPECT_FALSE(buttonShown(songRow(1, "Button2")));
  EXPECT_EQ(form->listKind(), 1);
}

TEST_F(SongList, SearchTakesTheKeyAsNameOrSinger) {
  EXPECT_EQ(text(formChild("Editbox1")), CGuiFormSong::SearchHint);
  // The hint text counts as no key at all: pressing search with it, or with an empty box, sends
  // nothing and shows the tip at the box.
  for (const char* key : {CGuiFormSong::SearchHint, ""}) {
    type(formChild("Editbox1"), key);
    press(formChild("Button1"));
    EXPECT_TRUE(heard.calls.empty()) << key;
    ASSERT_TRUE(tips->isShown()) << key;
    EXPECT_EQ(tips->tip().anchor, formChild("Editbox1"));
    EXPECT_EQ(tips->tip().text, "请输入搜索关键字！");
    EXPECT_FLOAT_EQ(tips->tip().seconds, 1.5f);
    EXPECT_EQ(tips->tip().flags, 1280);
    tips->hide();
  }
  type(formChild("Editbox1"), "月亮");
  press(formChild("Radio1"));
  press(formChild("Button1"));
  press(formChild("Radio2"));
  press(formChild("Button1"));
  // The key is typed once and stays in the box for both searches. The radio buttons decide whether
  // it goes out as name or singer, and no category is sent with it.
  EXPECT_EQ(heard.calls,
            (std::vector<std::string>{"search 1 '月亮' '' -1 -1 -1 -1 0 14", "search 1 '' '月亮' -1 -1 -1 -1 0 14"}));
}

TEST_F(SongList, SearchBoxHint) {
  CEGUI::Window* box = cegui(formChild("Editbox1"));
  // Focus empties the box when it holds the hint, and leaving it empty puts the hint back. Text of
  // the user's own survives both.
  box->activate();
  EXPECT_EQ(text(formChild("Editbox1")), "");
  box->deactivate();
  EXPECT_EQ(text(formChild("Editbox1")), CGuiFormSong::SearchHint);
  type(formChild("Editbox1"), "abc");
  box->activate();
  box->deactivate();
  EXPECT_EQ(text(formChild("Editbox1")), "abc");
}

TEST_F(SongList, CountsAndAnswers) {
  // Tab 3 is shown since showModal(1).
  form->setCategoryCounts({{31, 12}, {99, 1}}, {{61, 5}}, {}, {});
  // Counts are matched by id: 31 gets 12, 32 has no entry and shows 0, and the unknown id 99 is
  // passed over.
  EXPECT_EQ(text(categoryRow(1, "Text2")), "12");
  EXPECT_EQ(text(categoryRow(2, "Text2")), "0");
  press(formChild("Button5"));
  form->setCategoryCounts({}, {{61, 5}}, {}, {});
  EXPECT_EQ(text(categoryRow(1, "Text2")), "5");
  loadSongs(2, songs(1, 2));
  // Another list kind is ignored.
  form->loadSongList(0, 5, ptr(songs(10, 14)));
  form->addOrUpdateSong(0, ptr(song(20)));
  // Song 1 is in the list, so the kind is the one thing that keeps it there: the form shows kind 1
  // and this call names kind 0.
  form->removeSong(0, 1);
  EXPECT_EQ(form->songList()->getItemCount(), 2);
  EXPECT_EQ(form->songList()->total(), 2);
  // An id not listed changes nothing; a listed one is rebuilt in place.
  EXPECT_EQ(form->refreshSong(1, ptr(song(99, 1000))), 0);
  EXPECT_EQ(form->songList()->findItems(99).size(), 0u);
  form->refreshSong(1, ptr(song(2, 1000)));
  EXPECT_EQ(text(songRow(2, "Button1")), "点唱");
  form->refreshSong(1, nullptr);
  // A null list is ignored together with its total. The 1 given here is not taken, as the total of
  // 3 after the next added song shows.
  form->loadSongList(1, 1, nullptr);
  form->addOrUpdateSong(1, nullptr);
  EXPECT_EQ(form->songList()->getItemCount(), 2);
  form->addOrUpdateSong(1, ptr(song(3)));
  EXPECT_EQ(form->songList()->total(), 3);
  EXPECT_EQ(text(songRow(3, "Button1")), "保存");
  form->removeSong(1, 1);
  EXPECT_EQ(form->songList()->total(), 2);
  // Removing song 1 moves the rest up, so row 1 now shows song 2 with the order button it got from
  // the refresh.
  EXPECT_EQ(text(songRow(1, "Button1")), "点唱");
}

TEST_F(SongList, ShowModalOpensTheLibraryOrTheSavedSongs) {
  form->hide();
  EXPECT_FALSE(visible(kForm));
  form->showModal(1);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 1 '' '' 3 31 -1 -1 0 14", "tab 3"}));
  EXPECT_EQ(modalWindow(), cegui(kForm));
  heard.calls.clear();
  form->showModal(0);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 '' '' -1 -1 -1 -1 0 14"}));
  heard.calls.clear();
  // Both 0 and 2 open the saved songs, and each call sends its search again even though the window
  // is already open on that list.
  form->showModal(2);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 '' '' -1 -1 -1 -1 0 14"}));
}

TEST_F(SongList, BusyBlinksTheFirstRowMarksAndDisableAllMasks) {
  loadSongs(1, songs(1, 1));
  const auto marks = [] {
    std::string out;
    for (int n = 1; n <= 4; ++n) out += visible(songRow(1, "Button1/Image" + std::to_string(n))) ? "1" : "0";
    return out;
  };
  form->setBusy(true);
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    // Each quarter second flips the four marks, beginning with hidden. The run ends on shown, so
    // setBusy(false) has something to hide.
    form->onTimer(0.25f);
    seen.push_back(marks());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0000", "1111", "0000", "1111"}));
  form->setBusy(false);
  EXPECT_EQ(marks(), "0000");
  form->disableAll();
  // Row 1 is left usable, and the effective state also takes in its parents, so no window around
  // it may be disabled either.
  EXPECT_TRUE(cegui(kSongs + "/Item1")->isEffectiveDisabled() == false);
  for (int n = 2; n <= 14; ++n) EXPECT_TRUE(cegui(kSongs + "/Item" + std::to_string(n))->isDisabled()) << n;
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(visible(formChild("Mask" + std::to_string(n)))) << n;
  form->enableAll();
  for (int n = 2; n <= 14; ++n) EXPECT_FALSE(cegui(kSongs + "/Item" + std::to_string(n))->isDisabled()) << n;
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(visible(formChild("Mask" + std::to_string(n)))) << n;
}

TEST_F(SongList, WithoutAListenerNothingIsAsked) {
  m_mgr->registerListener(28, nullptr);
  // The pointer is dropped in the manager's slot and in the form itself, so neither can still lead
  // to the recorder.
  form->setListener(nullptr);
  loadSongs(30, songs(1, 2, 1000));
  press(formChild("Button2"));
  EXPECT_TRUE(logged("gui   ：CGuiFormSong::onButton error 1."));
  // Rows and pages skip the call.
  press(songRow(1, "Button1"));
  press(songRow(1, "Button2"));
  doubleClick(songRow(1, "Text2"));
  press(formChild("TextButton4"));
  // The page still moves on with no one to ask. Changing the label does not depend on the request
  // being sent.
  EXPECT_EQ(songPage(), "2/3");
  press(categoryRow(1, "Text1"));
  EXPECT_TRUE(heard.calls.empty());
}

TEST_F(SongList, FormDrags) {
  const CEGUI::Rectf before = rect(kForm);
  // A free spot between the search row and the lists.
  const float x = before.left() + 400, y = before.top() + 46;
  context().injectMousePosition(x, y);
  context().injectMouseButtonDown(CEGUI::LeftButton);
  context().injectMousePosition(x + 30, y + 20);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_FLOAT_EQ(rect(kForm).left(), before.left() + 30);
  EXPECT_FLOAT_EQ(rect(kForm).top(), before.top() + 20);
}

class SongListMissing : public RoomWindows {
 protected:
  void SetUp() override {
    // The call goes past RoomWindows to ShellMgr on purpose, so this fixture builds its own small
    // panel in place of the staged layouts.
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    // The panel without its category layout box.
    Win panel{"TaharezLook/StaticImage", kForm, {{"Area", area(0, 0, 600, 400)}}, {}};
    // The buttons are 24 high and 30 apart, at 40, 70 and so on, so a click on the centre of one
    // cannot reach its neighbour.
    for (int n = 1; n <= 7; ++n)
      panel.children.push_back(
          {"TaharezLook/Button", "Button" + std::to_string(n), {{"Area", area(10, 10 + 30 * n, 100, 24)}}});
    panel.children.push_back(
        {"DefaultWindow", "InternetCategoriesCtrl", {{"Area", area(200, 10, 100, 100)}}, {}, {{"AbsoluteName", "1"}}});
    create({{kForm, panel}});
    m_mgr->switchFrame("FrameLobby");
  }
};

TEST_F(SongListMissing, FormButtonLogsAndDoesNothing) {
  SongHeard heard;
  m_mgr->registerListener(28, &heard);
  auto* form = (m_mgr->getSong(), dynamic_cast<CGuiFormSong*>(m_mgr->madeWindow(GuiWnd::Song)));
  ASSERT_NE(form, nullptr);
  // With the layout box absent, even opening the library sends nothing and leaves no tab chosen.
  // The log text ends in error 2, where a form with no listener ends in error 1.
  form->showModal(1);
  clickCentre(kForm + "/Button2");
  EXPECT_TRUE(logged("gui   ：CGuiFormSong::onButton error 2."));
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(form->getCurrentTab(), -1);
}

}  // namespace
}  // namespace formstest
