// The lobby selection window, the lobby bar and the own profile card made by the window
// manager over their staged layouts: lobby rows, selection and entering; the tabs that
// switch the lobby's lists, the other buttons and the waiting marks; the card's texts,
// experience bar from the manager's experience table, crown badge and the turn buttons
// held across ticks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormLobbyCtrl.h"
#include "vela_forms/forms/lobby_room_stage/FormLobbyList.h"
#include "vela_forms/forms/lobby_room_stage/FormMyInfo.h"
#include "vela_forms/shell/FormSetup.h"

namespace formstest {
namespace {

// Drives three real windows through simulated mouse input and their own methods, then reads the
// result back from the CEGUI widgets by path name. A fixture for each window builds on
// RoomWindows: it registers a listener with the manager, fetches the window, casts it to its form
// class, shows it and brings it to the front. The listeners write callbacks as short strings into
// a log, so a test compares what was reported, with which arguments and in which order. Windows
// whose dynamic images are checked also get a Pictures object, which must outlive them.
const std::string kLobbies = "FormLobbylistPanel";
const std::string kRows = kLobbies + "/ListCtrl";
const std::string kBar = "FormLobbyControlPanel";
const std::string kCard = "FormLobbyAvatarPanel";
// The colour constants match the whole property text, all four corners with alpha first, so one
// differing corner already fails a comparison.
const std::string kGreen = "tl:FF9BD200 tr:FF9BD200 bl:FF9BD200 br:FF9BD200";
const std::string kWhite = "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF";
const std::string kGrey = "tl:FF7F7F7F tr:FF7F7F7F bl:FF7F7F7F br:FF7F7F7F";

struct LobbyListHeard : IGuiLobbyList::IListener, CallLog {
  void onEnterLobby(int lobbyId) override { add("enter " + std::to_string(lobbyId)); }
  void onCancel() override { add("cancel"); }
};

struct LobbyBarHeard : IGuiLobbyCtrl::IListener, CallLog {
  void onClickedBtnShop() override { add("shop"); }
  void onClickedBtnGreenHandMission() override { add("mission"); }
  void onClickedBtnGreenRoomList() override { add("green"); }
};

struct CardHeard : IGuiMyInfo::IListener, CallLog {
  // Rounds the angle to two decimals, so an accumulated float such as 0.3 compares as the plain
  // text "rotate true 0.30".
  void onRotateAvatar(bool left, float angle) override {
    char text[48];
    std::snprintf(text, sizeof text, "rotate %s %.2f", left ? "true" : "false", angle);
    add(text);
  }
};

// The load defaults to 1 for tests that look only at ids, names or selection.
Gui::_tGuiLobbyInfo lobby(int id, const std::string& name, int load = 1) {
  Gui::_tGuiLobbyInfo info;
  info.lobbyId = id;
  info.lobbyName = name;
  info.lobbyLoad = load;
  return info;
}

std::string property(const std::string& window, const char* name) {
  CEGUI::Window* w = Gui::Core::Window::findCeguiWindow(window);
  return w ? Ci::CUtility::CeguiString2mbc(w->getProperty(name)) : "<none>";
}

std::string tooltip(const std::string& window) {
  CEGUI::Window* w = Gui::Core::Window::findCeguiWindow(window);
  return w ? Ci::CUtility::CeguiString2mbc(w->getTooltipText()) : "<none>";
}

// -1 lies outside a bar's 0 to 1 range, so a missing window or one of another type cannot pass for
// an empty bar.
float progress(const std::string& window) {
  auto* bar = dynamic_cast<CEGUI::ProgressBar*>(Gui::Core::Window::findCeguiWindow(window));
  return bar ? bar->getProgress() : -1.0f;
}

// The staged dynamic images list no pictures: each gets "Skin2/ImageEffectVela1".."20",
// so that value v shows the (v + 1)-th.
class Pictures {
 public:
  // Twenty pictures cover the values 0 to 19. The highest value expected here is 12, which needs
  // the 13th picture.
  static const int Count = 20;
  // The ASSERT leaves only this function: a caller in SetUp goes on with its next window after a
  // failure.
  void give(const std::string& name) {
    CEGUI::Window* window = Gui::Core::Window::findCeguiWindow(name);
    ASSERT_NE(window, nullptr) << name;
    for (int n = 1; n <= Count; ++n) {
      m_properties.push_back(std::make_unique<CEGUI::PropertyDefinition<CEGUI::String>>(
          "Image" + std::to_string(n), "Skin2/ImageEffectVela" + std::to_string(n), "", "Lobby", false, false, "", ""));
      // The window keeps a bare pointer to the property, not a copy, so ownership stays in
      // m_properties and the entry must exist as long as the window uses it. Holding them by
      // unique_ptr keeps their addresses fixed while the vector grows.
      window->addProperty(m_properties.back().get());
      m_properties.back()->initialisePropertyReceiver(window);
    }
  }
  // The value a dynamic image shows: -1 for none.
  static int value(const std::string& name) {
    const std::string image = property(name, "Image");
    const std::string prefix = "Skin2/ImageEffectVela";
    return image.compare(0, prefix.size(), prefix) == 0 ? std::stoi(image.substr(prefix.size())) - 1 : -1;
  }
  // Destroys the properties, so call it when no window refers to them any more.
  void clear() { m_properties.clear(); }

 private:
  std::vector<std::unique_ptr<CEGUI::Property>> m_properties;
};

// ---- lobby selection ---------------------------------------------------------------------------

class LobbyList : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only; without this check
    // the code below would go on with a manager that may not be there.
    if (HasFatalFailure()) return;
    m_mgr->switchFrame("FrameLobbySelect");
    m_mgr->registerListener(GuiWnd::LobbyList, &heard);
    form = dynamic_cast<CGuiFormLobbyList*>(m_mgr->getLobbyList());
    ASSERT_NE(form, nullptr);
    form->setVisible(true);
    inFront(kLobbies);
    ASSERT_TRUE(visible(kRows));
    // All six row windows get their pictures before any lobby is added, since a row shows its load
    // by picking one of them.
    for (int n = 1; n <= 6; ++n) pictures.give(kRows + "/Item" + std::to_string(n) + "/DynamicImage1");
  }
  void TearDown() override {
    // The base teardown comes first, while the properties still exist: the windows hold bare
    // pointers to them.
    RoomWindows::TearDown();
    pictures.clear();
  }
  // Rows count from 1 in window names but from 0 in the list's selection. The child carries its
  // own slash, so an empty child names the row window itself.
  static std::string row(int n, const std::string& child) { return kRows + "/Item" + std::to_string(n) + child; }
  // The item pointer decides whether anything is selected, and the index is read only then; -1
  // stands for no selection.
  int selected() const { return form->list()->getSelectedItem() ? form->list()->getSelected() : -1; }

  LobbyListHeard heard;
  CGuiFormLobbyList* form = nullptr;
  Pictures pictures;
};

// Follows one list through add, click, update, removal and clearing, so each step depends on the
// rows and the selection left by the step before.
TEST_F(LobbyList, RowsShowNameAndLoadAndOnlyTheFirstAddSelects) {
  EXPECT_EQ(text(kLobbies + "/Label1"), "请选择您要登录的大厅");
  form->addLobby(lobby(11, "一区", 3));
  EXPECT_EQ(selected(), 0);
  form->addLobby(lobby(12, "二区", 0));
  form->addLobby(lobby(13, "三区", 2));
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(text(row(1, "/Text1")), "一区");
  EXPECT_EQ(property(row(1, "/Text1"), "TextColours"), kWhite);
  // The load appears twice in a row: the bar shows load / 3 and the picture shows the load itself.
  // Load 3 fills the bar and picks value 3; load 2 gives 2/3.
  EXPECT_FLOAT_EQ(progress(row(1, "/Progress1")), 1.0f);
  EXPECT_FLOAT_EQ(progress(row(3, "/Progress1")), 2.0f / 3.0f);
  EXPECT_EQ(Pictures::value(row(1, "/DynamicImage1")), 3);
  EXPECT_EQ(Pictures::value(row(2, "/DynamicImage1")), 0);

  press(row(2, ""));
  EXPECT_EQ(selected(), 1);
  // With row 1 chosen by the click, a further add must leave the choice alone; only the add to the
  // empty list selected by itself.
  form->addLobby(lobby(14, "四区"));
  EXPECT_EQ(selected(), 1);
  // An update replaces the row with its load bar; on row 0 it selects row 0.
  form->updateLobby(lobby(13, "三区新", 1));
  EXPECT_EQ(text(row(3, "/Text1")), "三区新");
  EXPECT_FLOAT_EQ(progress(row(3, "/Progress1")), 1.0f / 3.0f);
  EXPECT_EQ(Pictures::value(row(3, "/DynamicImage1")), 1);
  EXPECT_EQ(selected(), 1);
  // Row 1 was selected until here, so the move to 0 comes from this update, whereas the update of
  // row 2 above left the selection as it was.
  form->updateLobby(lobby(11, "一区", 0));
  EXPECT_EQ(selected(), 0);
  EXPECT_FLOAT_EQ(progress(row(1, "/Progress1")), 0.0f);
  // An unknown id is ignored, not added as a new row: the count stays at 4.
  form->updateLobby(lobby(99, "无"));
  EXPECT_EQ(form->list()->getItemCount(), 4);
  // Lobby 12 sat in the second row, so lobby 13 moves up from the third and the count falls from 4
  // to 3.
  form->removeLobby(12);
  EXPECT_EQ(text(row(2, "/Text1")), "三区新");
  EXPECT_EQ(form->list()->getItemCount(), 3);
  form->clearLobbies();
  EXPECT_EQ(form->list()->getItemCount(), 0);
  // An emptied row window is hidden as well, so no old name stays on screen.
  EXPECT_FALSE(visible(row(1, "")));
}

// The grey is not a one-time recolouring of existing rows: the third lobby arrives while the list
// is disabled and must come out grey too. Enabling recolours all three, and the fourth, added
// afterwards, is white from the start.
TEST_F(LobbyList, DisabledListIsGreyAlsoForRowsAddedMeanwhile) {
  form->addLobby(lobby(1, "a"));
  form->addLobby(lobby(2, "b"));
  form->setEnabled(false);
  EXPECT_FALSE(enabled(kRows));
  form->addLobby(lobby(3, "c"));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(property(row(n, "/Text1"), "TextColours"), kGrey) << n;
  form->setEnabled(true);
  EXPECT_TRUE(enabled(kRows));
  form->addLobby(lobby(4, "d"));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(property(row(n, "/Text1"), "TextColours"), kWhite) << n;
}

TEST_F(LobbyList, OkEntersTheSelectedLobbyElseRowZero) {
  // With no lobby in the list there is no row 0 to fall back on, so OK reports nothing.
  press(kLobbies + "/ButtonOK");
  EXPECT_TRUE(heard.calls.empty());
  for (int id : {5, 6, 7}) form->addLobby(lobby(id, "l" + std::to_string(id)));
  // The third row window is index 2, which holds id 7; the report carries the lobby id, not the
  // row.
  press(row(3, ""));
  press(kLobbies + "/ButtonOK");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter 7"}));
  // A removal leaves nothing selected: row 0 is entered.
  form->removeLobby(7);
  EXPECT_EQ(selected(), -1);
  press(kLobbies + "/ButtonOK");
  EXPECT_EQ(heard.calls.back(), "enter 5");
  press(kLobbies + "/ButtonCancel");
  EXPECT_EQ(heard.calls.back(), "cancel");
  // Cancel reports and leaves the window open.
  EXPECT_TRUE(visible(kLobbies));
  form->setButtonsEnabled(false);
  EXPECT_FALSE(enabled(kLobbies + "/ButtonOK"));
  EXPECT_FALSE(enabled(kLobbies + "/ButtonCancel"));
  form->setButtonsEnabled(true);
  EXPECT_TRUE(enabled(kLobbies + "/ButtonOK"));
}

TEST_F(LobbyList, DoubleClickEntersALobbyAndOnAnEmptyRowOnlyClearsTheSelection) {
  form->addLobby(lobby(21, "x"));
  form->addLobby(lobby(22, "y"));
  // The double click both selects row index 1 and enters its lobby, with a single report.
  doubleClick(row(2, ""));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter 22"}));
  EXPECT_EQ(selected(), 1);
  // Two lobbies fill two rows, so the fourth window has no item behind it. The log stays at one
  // entry, and the selection made by the double click before is dropped.
  fireDoubleClick(row(4, ""));
  EXPECT_EQ(heard.calls.size(), 1u);
  EXPECT_EQ(form->list()->getSelectedItem(), nullptr);
}

TEST_F(LobbyList, NoListenerNoReport) {
  // The listener is taken away in both places, the manager's registration and the form itself. The
  // lobby added next gives OK and the double click something they could report.
  m_mgr->registerListener(GuiWnd::LobbyList, nullptr);
  form->setListener(nullptr);
  form->addLobby(lobby(1, "a"));
  press(kLobbies + "/ButtonOK");
  press(kLobbies + "/ButtonCancel");
  doubleClick(row(1, ""));
  EXPECT_TRUE(heard.calls.empty());
}

// ---- lobby bar -----------------------------------------------------------------------------------

class LobbyBar : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    m_mgr->registerListener(GuiWnd::LobbyCtrl, &heard);
    bar = dynamic_cast<CGuiFormLobbyCtrl*>(m_mgr->getLobbyCtrl());
    ASSERT_NE(bar, nullptr);
    bar->setVisible(true);
    inFront(kBar);
  }
  static std::string caption(int n) { return property(kBar + "/Button" + std::to_string(n) + "/Text1", "TextColours"); }
  // The caption colours of buttons 1 to 6: "G" green, "W" white, "?" other.
  static std::string captions() {
    std::string out;
    // Any colour other than the two known ones becomes "?", so an unexpected colour fails the
    // comparison instead of counting as white.
    for (int n = 1; n <= 6; ++n) out += caption(n) == kGreen ? "G" : caption(n) == kWhite ? "W" : "?";
    return out;
  }
  // Which of the room list, the green-room list and the ranking list exist and are shown.
  std::string lists() const {
    std::string out;
    out += visible("FormRoomlistPanel") ? "R" : "-";
    out += visible("FormGreenRoomlistPanel") ? "G" : "-";
    // For the ranking list existence is enough, unlike the two room lists, which must be visible.
    // It therefore stays "K" in the tables below while "R" and "G" change.
    out += m_mgr->window(GuiWnd::RankingList) ? "K" : "-";
    return out;
  }
  // Adds up the visibility of the eight marks, so 0 and 8 mean all off and all on, and a number in
  // between shows marks out of step.
  static int waitingShown() {
    int n = 0;
    for (int i = 1; i <= 8; ++i) n += visible(kBar + "/Button2/Image" + std::to_string(i));
    return n;
  }

  LobbyBarHeard heard;
  CGuiFormLobbyCtrl* bar = nullptr;
};

TEST_F(LobbyBar, TabsSwitchTheListsAndTheOtherButtonsReport) {
  EXPECT_EQ(captions().substr(0, 5), "GWWWW");
  const std::string mission = caption(6);
  // The cases share one bar and run in order. Button3 hides both room lists and turns its caption
  // green; Button4 and Button6 then only report, so their expected lists and captions are the ones
  // Button3 left behind.
  const struct {
    const char* button;
    std::string lists, captions;
    std::vector<std::string> heard;
  } cases[] = {
      {"/Button2", "-GK", "WGWWW", {"green"}},   {"/Button1", "R-K", "GWWWW", {}},
      {"/Button3", "--K", "WWGWW", {}},          {"/Button4", "--K", "WWGWW", {"shop"}},
      {"/Button6", "--K", "WWGWW", {"mission"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    heard.calls.clear();
    press(kBar + c.button);
    // A press can bring up another list, so the bar is put in front again for the next press to
    // reach it.
    inFront(kBar);
    EXPECT_EQ(lists(), c.lists);
    EXPECT_EQ(captions().substr(0, 5), c.captions);
    // The sixth caption is left out of the tab comparison and checked against its starting colour,
    // because switching tabs must not touch it.
    EXPECT_EQ(caption(6), mission);
    EXPECT_EQ(heard.calls, c.heard);
  }
}

TEST_F(LobbyBar, SetupButtonOpensTheSetupWindowWithMicTestAndDeviceLists) {
  IGuiSetup* setup = m_mgr->getSetup();
  ASSERT_NE(setup, nullptr);
  // Both parts are switched off first and checked to be off, so that finding them enabled after
  // the press proves the button did it.
  setup->enableMicTest(false);
  setup->enableDeviceLists(false);
  const std::string audio = "AudioSetupCtrl";
  ASSERT_FALSE(enabled(audio + "/Button13"));
  ASSERT_FALSE(enabled(audio + "/Combobox1"));
  EXPECT_FALSE(visible("FormSetupPanel"));
  press(kBar + "/Button5");
  EXPECT_TRUE(visible("FormSetupPanel"));
  EXPECT_TRUE(enabled(audio + "/Button13"));
  EXPECT_TRUE(enabled(audio + "/Combobox1"));
  EXPECT_TRUE(enabled(audio + "/Combobox2"));
  EXPECT_TRUE(heard.calls.empty());
}

TEST_F(LobbyBar, ResetActsAsTheButtonOfItsIndex) {
  // The index counts from 0 while button names count from 1: index 1 acts as Button2 and index 5
  // as Button6, with its "mission" report. The values 6 and -1 match no button and must leave the
  // state set by index 2 unchanged and report nothing.
  const struct {
    int index;
    std::string lists, captions;
    std::vector<std::string> heard;
  } cases[] = {
      {1, "-GK", "WGWWW", {"green"}}, {0, "R-K", "GWWWW", {}},  {2, "--K", "WWGWW", {}},
      {6, "--K", "WWGWW", {}},        {-1, "--K", "WWGWW", {}}, {5, "--K", "WWGWW", {"mission"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    heard.calls.clear();
    bar->reset(c.index);
    EXPECT_EQ(lists(), c.lists);
    EXPECT_EQ(captions().substr(0, 5), c.captions);
    EXPECT_EQ(heard.calls, c.heard);
  }
}

TEST_F(LobbyBar, EnableButtonsBringsTheRoomListAndMissionCaptionIsItsOwn) {
  // Starts from the green-room tab, so the room list and the first green caption seen below can
  // only come from enableButtons.
  bar->reset(1);
  bar->getCeguiWindow()->setEnabled(false);
  bar->enableButtons();
  EXPECT_TRUE(enabled(kBar));
  EXPECT_EQ(lists(), "R-K");
  EXPECT_EQ(captions().substr(0, 5), "GWWWW");
  // The flag is inverted in effect: not plain means green, plain means white. The other five
  // captions stay as they are.
  bar->setMissionButtonPlain(false);
  EXPECT_EQ(captions(), "GWWWWG");
  bar->setMissionButtonPlain(true);
  EXPECT_EQ(captions(), "GWWWWW");
  // Here the number counts from 1 and 3 means Button3, unlike the index given to reset.
  bar->setButtonEnabled(3, false);
  EXPECT_FALSE(enabled(kBar + "/Button3"));
  EXPECT_TRUE(enabled(kBar + "/Button4"));
  bar->setButtonEnabled(3, true);
  EXPECT_TRUE(enabled(kBar + "/Button3"));
}

TEST_F(LobbyBar, BusyBlinksTheGreenRoomButtonUntilCleared) {
  // A tick of 0.2 seconds is not more than 0.2: the marks turn on every second one.
  bar->setBusy(true);
  tick();
  EXPECT_EQ(waitingShown(), 0);
  // Of the four longer ticks the first shows no marks, the second all eight, the third none and
  // the fourth all eight again.
  tick(1, 0.25f);
  EXPECT_EQ(waitingShown(), 0);
  tick(1, 0.25f);
  EXPECT_EQ(waitingShown(), 8);
  tick(1, 0.25f);
  EXPECT_EQ(waitingShown(), 0);
  tick(1, 0.25f);
  // The marks have to be on at this point, or hiding them through setBusy(false) would prove
  // nothing.
  ASSERT_EQ(waitingShown(), 8);
  bar->setBusy(false);
  EXPECT_EQ(waitingShown(), 0);
  // Further ticks must not bring the marks back, so clearing ends the blinking and does more than
  // hide the current phase.
  tick(3, 0.25f);
  EXPECT_EQ(waitingShown(), 0);
}

// ---- profile card --------------------------------------------------------------------------------

class ProfileCard : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    m_mgr->registerListener(GuiWnd::MyInfo, &heard);
    card = dynamic_cast<CGuiFormMyInfo*>(m_mgr->getMyInfo());
    ASSERT_NE(card, nullptr);
    card->setVisible(true);
    inFront(kCard);
    // These four images show, in order, the sex, the crown badge and the badge's tens and units.
    for (int n = 1; n <= 4; ++n) pictures.give(kCard + "/DynamicImage" + std::to_string(n));
  }
  void TearDown() override {
    RoomWindows::TearDown();
    pictures.clear();
  }
  // The experience table file read by the manager; no values: no file.
  void table(const std::vector<int>& values) {
    // Each table gets a new directory from the counter, so a call without values never finds the
    // file of an earlier one. The counter is raised here once and used again for the file name
    // below.
    const std::string dir = m_dir->path() + "/exp" + std::to_string(++m_tables);
    // Sections count from 1, one for each level: the values 0 and 100 give level=2 under [max],
    // then [1] with exp=0 and [2] with exp=100.
    std::string ini = "[max]\nlevel=" + std::to_string(values.size()) + "\n";
    for (size_t i = 0; i < values.size(); ++i)
      ini += "[" + std::to_string(i + 1) + "]\nexp=" + std::to_string(values[i]) + "\n";
    if (!values.empty()) m_dir->write("exp" + std::to_string(m_tables) + "/exp_level.ini", ini);
    m_mgr->loadExpTable(dir.c_str());
  }
  // A press held on a button until released.
  void hold(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    // The pointer is moved to the button's centre first, because CEGUI sends a button press to the
    // window under the mouse. The press stays down until release() is called.
    context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    context().injectMouseButtonDown(CEGUI::LeftButton);
  }
  void release() { context().injectMouseButtonUp(CEGUI::LeftButton); }

  CardHeard heard;
  CGuiFormMyInfo* card = nullptr;
  Pictures pictures;
  int m_tables = 0;
};

TEST_F(ProfileCard, ExperienceBarFromTheManagersTable) {
  // The bar runs from the level's own entry to the next one. At level 2 of {0, 100, 300} with 150
  // points it shows 150 - 100 = 50 of 300 - 100 = 200, which is 0.25. Where that span is missing,
  // zero or negative, as 200 to 100 in the last case, the bar is full and the tooltip shows the
  // total on both sides.
  const struct {
    std::vector<int> table;
    int level, experience;
    float bar;
    std::string tooltip;
  } cases[] = {
      {{0, 100, 300}, 2, 150, 0.25f, "经验值:50/200"},
      {{0, 100, 300}, 1, 40, 0.4f, "经验值:40/100"},
      // No next entry, level 0, an empty table, a span of 0: a full bar.
      {{0, 100, 300}, 3, 400, 1.0f, "经验值:400/400"},
      {{0, 100, 300}, 7, 400, 1.0f, "经验值:400/400"},
      {{0, 100, 300}, 0, 30, 1.0f, "经验值:30/30"},
      {{}, 2, 0, 1.0f, "经验值:0/0"},
      {{}, 0, 0, 1.0f, "经验值:0/0"},
      {{0, 100, 100}, 2, 100, 1.0f, "经验值:100/100"},
      {{0, 200, 100}, 2, 150, 1.0f, "经验值:150/150"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tooltip + " level " + std::to_string(c.level));
    table(c.table);
    Gui::_tGuiMyInfo info;
    info.level = c.level;
    info.experience = c.experience;
    card->setMyInfo(info);
    EXPECT_FLOAT_EQ(progress(kCard + "/Progress1"), c.bar);
    EXPECT_EQ(tooltip(kCard + "/Progress1"), c.tooltip);
    Gui::_tGuiPlayerInfo player;
    player.level = c.level;
    player.experience = c.experience;
    // Puts default data on the card in between, so that the second pair of checks sees the work of
    // updatePlayerInfo and not what setMyInfo left there.
    card->setMyInfo(Gui::_tGuiMyInfo());
    card->updatePlayerInfo(player);
    EXPECT_FLOAT_EQ(progress(kCard + "/Progress1"), c.bar);
    EXPECT_EQ(tooltip(kCard + "/Progress1"), c.tooltip);
  }
}

TEST_F(ProfileCard, TextsBadgeAndOnlineTime) {
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(text(kCard + "/Label" + std::to_string(n)),
              (std::vector<std::string>{"昵称", "等级", "房间", "地区", "职位", "年龄"}[n - 1]));
  // -1 means no picture. Level 205 fills only the tens image, while 219 needs both. The beauty
  // case keeps level 219 but sets the flag, which replaces badge and digits alike; level 50 has a
  // badge without digits.
  const struct {
    const char* what;
    int vip, beauty, active;
    int badge, tens, units;
  } crowns[] = {
      {"205 active", 205, 0, 1, 2, 6, -1}, {"219 inactive", 219, 0, 0, 6, 12, 10}, {"beauty", 219, 1, 1, 9, 2, 0},
      {"no crown", 0, 0, 1, -1, -1, -1},   {"kind only", 50, 0, 1, 0, -1, -1},
  };
  for (const auto& c : crowns) {
    SCOPED_TRACE(c.what);
    Gui::_tGuiMyInfo info;
    info.playerId = 7;
    info.nickname = "abcdefghijklmn";
    info.level = 4;
    info.age = -3;
    info.region1 = "广东";
    info.region2 = "深圳";
    info.roomName = "一号房";
    info.role = 1002;
    info.sex = false;
    info.vipLevel = c.vip;
    info.beautyFlag = c.beauty;
    info.vipActive = c.active;
    card->setMyInfo(info);
    // The name is cut after ten narrow characters, and the id follows in parentheses. A Chinese
    // character counts as two, so the seven-character name further down keeps five. The full name
    // moves to the tooltip.
    EXPECT_EQ(text(kCard + "/Text1"), "abcdefghij...(7)");
    EXPECT_EQ(tooltip(kCard + "/Text1"), "abcdefghijklmn");
    EXPECT_EQ(text(kCard + "/Text2"), "4");
    EXPECT_EQ(text(kCard + "/Text3"), "一号房");
    EXPECT_EQ(text(kCard + "/Text4"), "(广东)深圳");
    EXPECT_EQ(text(kCard + "/Text5"), "主持人");
    // A negative age is printed as it stands, neither hidden nor raised to 0.
    EXPECT_EQ(text(kCard + "/Text6"), "-3");
    EXPECT_EQ(Pictures::value(kCard + "/DynamicImage1"), 1);
    EXPECT_EQ(Pictures::value(kCard + "/DynamicImage2"), c.badge);
    EXPECT_EQ(Pictures::value(kCard + "/DynamicImage3"), c.tens);
    EXPECT_EQ(Pictures::value(kCard + "/DynamicImage4"), c.units);
  }
  // The role is not set here, so the update must replace the earlier host title with the one for
  // an ordinary user. The sex picture changes from value 1 to 0 in the same way.
  Gui::_tGuiPlayerInfo player;
  player.nickname = "一二三四五六七";
  player.playerId = 9;
  player.sex = true;
  card->updatePlayerInfo(player);
  EXPECT_EQ(text(kCard + "/Text1"), "一二三四五...(9)");
  EXPECT_EQ(text(kCard + "/Text5"), "普通用户");
  EXPECT_EQ(Pictures::value(kCard + "/DynamicImage1"), 0);

  // The time is given in minutes: 135 is 2 hours and 15 minutes, and both parts are padded to two
  // digits.
  card->setOnlineTime(135);
  EXPECT_EQ(text(kCard + "/Text9"), "在线时间:02小时15分");
  card->setOnlineTime(5);
  EXPECT_EQ(text(kCard + "/Text9"), "在线时间:00小时05分");
  card->setMoney(12, 345);
  EXPECT_EQ(text(kCard + "/Text7"), "12");
  EXPECT_EQ(text(kCard + "/Text8"), "345");
  card->setCrownTooltip("皇冠");
  EXPECT_EQ(tooltip(kCard + "/DynamicImage2"), "皇冠");
}

// An empty region shows nothing, never a pair of empty parentheses.
TEST_F(ProfileCard, RegionLeavesOutWhatIsMissing) {
  // The parentheses around the first region appear only when a second one follows; a region
  // standing alone is shown bare. Both ways of filling the card must agree on this.
  const struct {
    const char *region1, *region2, *shown;
  } cases[] = {{"广东", "深圳", "(广东)深圳"}, {"", "", ""}, {"广东", "", "广东"}, {"", "深圳", "深圳"}};
  for (const auto& c : cases) {
    Gui::_tGuiMyInfo info;
    info.region1 = c.region1;
    info.region2 = c.region2;
    card->setMyInfo(info);
    EXPECT_EQ(text(kCard + "/Text4"), c.shown) << c.region1 << "|" << c.region2;
    Gui::_tGuiPlayerInfo player;
    player.region1 = c.region1;
    player.region2 = c.region2;
    card->updatePlayerInfo(player);
    EXPECT_EQ(text(kCard + "/Text4"), c.shown) << c.region1 << "|" << c.region2;
  }
}

TEST_F(ProfileCard, HeldTurnButtonsTurnThePreviewEachTick) {
  tick();
  EXPECT_TRUE(heard.calls.empty());
  hold(kCard + "/Button1");
  tick();
  // The angle grows with the length of the tick, at 1.5 for each second: 0.2 seconds give 0.30 and
  // 0.4 seconds give 0.60.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"rotate true 0.30"}));
  tick(1, 0.4f);
  EXPECT_EQ(heard.calls.back(), "rotate true 0.60");
  release();
  heard.calls.clear();
  tick();
  EXPECT_TRUE(heard.calls.empty());
  hold(kCard + "/Button2");
  tick();
  release();
  tick();
  // One tick while held and one after the release make exactly one report. The direction is in the
  // flag, and the angle stays positive for the right-hand turn too.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"rotate false 0.30"}));
  // Without a listener a held button turns nothing.
  card->setListener(nullptr);
  hold(kCard + "/Button1");
  tick();
  release();
  // The log was not cleared, so the single entry is the earlier turn to the other side.
  EXPECT_EQ(heard.calls.size(), 1u);
}

}  // namespace
}  // namespace formstest
