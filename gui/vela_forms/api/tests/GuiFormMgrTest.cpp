// The window manager over the staged layouts, under CEGUI's null renderer: creation and
// its log, the tick, listeners, the accessors' creation paths and the frame switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "FormsFixture.h"
#include "basekit/testing/DeepXml.h"
#include "oskit/Clock.h"
#include "stagecore/CCiCoreUiExSingleEdit.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiMgr.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/GuiConsole.h"
#include "vela_forms/core/GuiWndNotice.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/ShownWindows.h"
#include "vela_forms/core/System.h"
#include "vela_forms/core/Tooltip.h"
#include "vela_forms/forms/lobby_room_stage/FormGreenRoomList.h"
#include "vela_forms/forms/lobby_room_stage/FormPlayerVideo.h"
#include "vela_forms/forms/lobby_room_stage/FormSong.h"
#include "vela_forms/forms/lobby_room_stage/FormStage.h"
#include "vela_forms/forms/social_shop/FormChat.h"
#include "vela_forms/forms/social_shop/FormShop.h"
#include "vela_forms/shell/FormFPS.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/FormSystemMenu.h"

namespace formstest {
namespace {

using Gui::Core::Root;
using Gui::Core::System;
using Gui::Core::Window;
namespace Compat = Ci::CeguiCompat;

// Each accessor by its window id.
const std::map<GuiWindowId, std::function<void*(IGuiMgr&)>>& accessors() {
  // Each entry returns the interface pointer as void*, without adjustment to the whole object.
  // Such a pointer can be compared with another from the same accessor, but not with the address
  // that window(id) gives. Ids 45, 62 and 66 have no entry; 66 is the friend menu, which the
  // switch to the room makes without an accessor.
  static const std::map<GuiWindowId, std::function<void*(IGuiMgr&)>> all = {
      {1, [](IGuiMgr& m) -> void* { return m.getLogin(); }},
      {2, [](IGuiMgr& m) -> void* { return m.getLobbyList(); }},
      {3, [](IGuiMgr& m) -> void* { return m.getFriendList(); }},
      {4, [](IGuiMgr& m) -> void* { return m.getMyInfo(); }},
      {5, [](IGuiMgr& m) -> void* { return m.getChat(); }},
      {6, [](IGuiMgr& m) -> void* { return m.getLobbyChat(); }},
      {7, [](IGuiMgr& m) -> void* { return m.getChatSet(); }},
      {8, [](IGuiMgr& m) -> void* { return m.getRoomList(); }},
      {9, [](IGuiMgr& m) -> void* { return m.getSpeaker(); }},
      {10, [](IGuiMgr& m) -> void* { return m.getSpeakerSet(); }},
      {11, [](IGuiMgr& m) -> void* { return m.getSpeakerSend(); }},
      {12, [](IGuiMgr& m) -> void* { return m.getMenu(); }},
      {13, [](IGuiMgr& m) -> void* { return m.getConsole(); }},
      {14, [](IGuiMgr& m) -> void* { return m.getTip(); }},
      {15, [](IGuiMgr& m) -> void* { return m.getMsgBox(); }},
      {16, [](IGuiMgr& m) -> void* { return m.getMsgBoxConfirm(); }},
      {17, [](IGuiMgr& m) -> void* { return m.getMasterVideo(); }},
      {18, [](IGuiMgr& m) -> void* { return m.getStage(); }},
      {19, [](IGuiMgr& m) -> void* { return m.getSystemMenu(); }},
      {20, [](IGuiMgr& m) -> void* { return m.getLobbyCtrl(); }},
      {21, [](IGuiMgr& m) -> void* { return m.getRoomControl(); }},
      {22, [](IGuiMgr& m) -> void* { return m.getRoomManager(); }},
      {23, [](IGuiMgr& m) -> void* { return m.getMsgTips(); }},
      {24, [](IGuiMgr& m) -> void* { return m.getFaces(); }},
      {25, [](IGuiMgr& m) -> void* { return m.getFontColor(); }},
      {26, [](IGuiMgr& m) -> void* { return m.getPlayerVideo(); }},
      {27, [](IGuiMgr& m) -> void* { return m.getSongSelect(); }},
      {28, [](IGuiMgr& m) -> void* { return m.getSong(); }},
      {29, [](IGuiMgr& m) -> void* { return m.getSetSound(); }},
      {30, [](IGuiMgr& m) -> void* { return m.getGifts(); }},
      {31, [](IGuiMgr& m) -> void* { return m.getToolTip(); }},
      {32, [](IGuiMgr& m) -> void* { return m.getPhrase(); }},
      {33, [](IGuiMgr& m) -> void* { return m.getEditAvatar(); }},
      {34, [](IGuiMgr& m) -> void* { return m.getShop(); }},
      {35, [](IGuiMgr& m) -> void* { return m.getPack(); }},
      {36, [](IGuiMgr& m) -> void* { return m.getGiveItem(); }},
      {37, [](IGuiMgr& m) -> void* { return m.getGiveGifts(); }},
      {38, [](IGuiMgr& m) -> void* { return m.getAddFriendMsg(); }},
      {39, [](IGuiMgr& m) -> void* { return m.getEmail(); }},
      {40, [](IGuiMgr& m) -> void* { return m.getEmailShow(); }},
      {41, [](IGuiMgr& m) -> void* { return m.getToolTipItems(); }},
      {42, [](IGuiMgr& m) -> void* { return m.getRoomPswConfirm(); }},
      {43, [](IGuiMgr& m) -> void* { return m.getAddPhrase(); }},
      {44, [](IGuiMgr& m) -> void* { return m.getConfirmMsg(); }},
      {46, [](IGuiMgr& m) -> void* { return m.getMsgBoxLogin(); }},
      {47, [](IGuiMgr& m) -> void* { return m.getMsgBoxLogout(); }},
      {48, [](IGuiMgr& m) -> void* { return m.getMsgBoxReInviteToVJMic(); }},
      {49, [](IGuiMgr& m) -> void* { return m.getMsgBoxLoginElsewhere(); }},
      {50, [](IGuiMgr& m) -> void* { return m.getMsgBoxSpeakerPaid(); }},
      {51, [](IGuiMgr& m) -> void* { return m.getShopCarMsg(); }},
      {52, [](IGuiMgr& m) -> void* { return m.getGreenRoomList(); }},
      {53, [](IGuiMgr& m) -> void* { return m.getCreateGreenRoom(); }},
      {54, [](IGuiMgr& m) -> void* { return m.getConfirmDelMail(); }},
      {55, [](IGuiMgr& m) -> void* { return m.getSetup(); }},
      {56, [](IGuiMgr& m) -> void* { return m.getStampBox(); }},
      {57, [](IGuiMgr& m) -> void* { return m.getRankingList(); }},
      {58, [](IGuiMgr& m) -> void* { return m.getGiftStat(); }},
      {59, [](IGuiMgr& m) -> void* { return m.getMsgBoxGetBack(); }},
      {60, [](IGuiMgr& m) -> void* { return m.getMissionStart(); }},
      {61, [](IGuiMgr& m) -> void* { return m.getMissionGuide(); }},
      {63, [](IGuiMgr& m) -> void* { return m.getMsgBoxDeleteFriend(); }},
      {64, [](IGuiMgr& m) -> void* { return m.getMsgEmailWrite(); }},
      {65, [](IGuiMgr& m) -> void* { return m.getWndNotice(); }},
      {67, [](IGuiMgr& m) -> void* { return m.getMsgBoxReInviteToJoinRoom(); }},
  };
  return all;
}

// Runs on from test to test; only differences between two readings count, so it needs no reset.
uint32_t g_tick = 0;
// Each reading moves the clock on by 250 ms, so a phase that ends with one reading measures
// exactly 0.25 s, however long it really took.
uint32_t fakeTick() { return g_tick += 250; }

// Counts what the room list reports: refreshes show how often its set-up ran, closes how often a
// list was destroyed, searches whether showing a tab asked for rooms.
struct RoomListListener : IGuiRoomList::IListener {
  int refreshes = 0, closes = 0, searches = 0;
  void onEnterRoom(int) override {}
  void onSearch(const int&, const std::vector<std::string>&, const IGuiRoomList::GroupMap&) override { ++searches; }
  void onRefresh() override { ++refreshes; }
  void onClose() override { ++closes; }
};

// Does nothing with the calls. The tests compare its address with the one a chat holds, to see
// which listener was wired.
struct ChatListener : IGuiChat::IListener {
  bool onSendChat(const Gui::_tGuiChatInfo&) override { return false; }
  void onClickedBtnFaces() override {}
  void onClickedBtnPhrase() override {}
  void onSelectTarget(int) override {}
  void onClickedLink(std::string) override {}
  void onClickedBtnSpeaker() override {}
};

// Keeps the commands in the order they arrive, so that a test sees both when the console hands
// them over and in which sequence.
struct ConsoleListener : IGuiConsole::IListener {
  std::vector<std::string> commands;
  void onCommand(const std::string& command) override { commands.push_back(command); }
};

// Another listener used for its address alone; two of them tell a listener stored before the
// window from one registered after it.
struct TipsListener : IGuiMsgTips::IListener {
  void onClickBtn(int) override {}
  void onTimeout() override {}
};

// Holds one manager over a fresh set of layouts for each test. A test calls create() itself,
// because some must first set the clock or leave layouts out, and TearDown destroys whatever
// manager is left.
class GuiMgr : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // The gathered tick time is a global. A remainder of, say, 0.1 s from the test before would
    // make the first update(0.1f) here a tick already.
    gTickElapsed = 0;
  }
  // The manager goes first, while the interface system of the base fixture still stands.
  // destroyGui accepts null, so a test that destroyed its manager and cleared m_mgr, or never made
  // one, ends here without trouble.
  void TearDown() override {
    destroyGui(m_mgr);
    m_mgr = nullptr;
    // Clock and experience table are process-wide; without these two lines fakeTick or the levels
    // of one test would reach the next.
    Os::setTickSource(nullptr);
    Gui::Core::experienceTable().clear();
    GuiFixture::TearDown();
  }

  // The staged layouts in the test's resource folder, less those named, then createGui.
  void create(const std::set<std::string>& missing = {}) {
    // The layouts must be in place before createGui, which loads the frames, cards, notice and
    // statistics panels at once. A name in missing is left out, so that its window is made without
    // a layout.
    ASSERT_NO_FATAL_FAILURE(writeLayoutsFrom(std::string(VELA_FORMS_ENGINE_GUI) + "layouts/", missing));
    // The downcast is unchecked and relies on createGui making a CGuiFormMgr. The address of the
    // token is what the chat later reports as its UI manager.
    m_mgr = static_cast<CGuiFormMgr*>(createGui(reinterpret_cast<Ci::CUiMgr*>(&m_uiMgrToken)));
  }

  void* fetch(GuiWindowId id) { return accessors().at(id)(*m_mgr); }
  CEGUI::Window* cegui(const std::string& name) const { return Window::findCeguiWindow(name); }
  // Null for an unknown frame, so that a test can report it by name instead of crashing.
  CEGUI::Window* frameWindow(const std::string& name) const {
    Gui::Core::Frame* frame = Root::getSingleton()->getFrame(name);
    return frame ? frame->getCeguiWindow() : nullptr;
  }
  template <class C>
  C* as(GuiWindowId id) const {
    // Looks up what the manager already holds and makes nothing; null when the window is absent or
    // of another class.
    return dynamic_cast<C*>(m_mgr->window(id));
  }
  size_t linesWith(const std::string& piece) const {
    size_t n = 0;
    for (const auto& line : lines())
      if (line.text.find(piece) != std::string::npos) ++n;
    return n;
  }

  // Set by create() and handed to destroyGui in TearDown; a test that destroys it earlier must set
  // it to null.
  CGuiFormMgr* m_mgr = nullptr;
  // An engine UI manager never created: the rich-text widgets find no animation manager.
  Ci::CUiMgr m_uiMgrToken{nullptr};
};

// ---- creation --------------------------------------------------------------------------

TEST_F(GuiMgr, CreateBuildsRootFramesCardsNoticeAndStatistics) {
  create();
  Root* root = Root::getSingleton();
  // The sheet "Root" carries "UIRoot", which belongs to the root object. Notice, statistics,
  // console and message tips hang directly under the sheet, beside "UIRoot" and not inside it.
  ASSERT_EQ(Compat::getGuiSheet(), cegui("Root"));
  EXPECT_EQ(root->getCeguiWindow(), cegui("UIRoot"));
  EXPECT_EQ(cegui("UIRoot")->getParent(), cegui("Root"));
  for (const char* frame : {"FrameLogin", "FrameLobbySelect", "FrameAvatar", "FrameLobby", "FrameRoom"})
    EXPECT_NE(frameWindow(frame), nullptr) << frame;
  EXPECT_NE(root->getTooltip("TooltipPlayerinfoCard"), nullptr);
  EXPECT_NE(root->getTooltip("TooltipItemsInfoCard"), nullptr);
  // Both sides are brought to the same interface type before they are compared, since the card's
  // base classes may lie at different addresses within one object.
  EXPECT_EQ(m_mgr->getToolTip(), dynamic_cast<IGuiToolTip*>(root->getTooltip("TooltipPlayerinfoCard")));
  // The notice and frame statistics windows hang under "Root", hidden.
  ASSERT_NE(m_mgr->notice(), nullptr);
  EXPECT_EQ(m_mgr->notice()->getParent(), cegui("Root"));
  ASSERT_NE(m_mgr->fps()->getCeguiWindow(), nullptr);
  EXPECT_EQ(m_mgr->fps()->getCeguiWindow()->getParent(), cegui("Root"));
  EXPECT_TRUE(m_mgr->fps()->getCeguiWindow()->isAlwaysOnTop());
  EXPECT_FALSE(m_mgr->fps()->getCeguiWindow()->isVisible());
  // The window map: the two cards and the notice, nothing else.
  std::set<GuiWindowId> ids;
  for (const auto& entry : m_mgr->windows()) ids.insert(entry.first);
  // 31 is the player card, 41 the items card and 65 the notice. The statistics window is made as
  // well but is held apart from the map and reached through fps().
  EXPECT_EQ(ids, (std::set<GuiWindowId>{31, 41, 65}));
  EXPECT_EQ(m_mgr->windows().at(41), dynamic_cast<IGuiBase*>(root->getTooltip("TooltipItemsInfoCard")));
  // The avatar and the stage render targets live in frame layouts.
  EXPECT_NE(root->getRegisteredCeguiWindow("AvatarRenderTarget"), nullptr);
  // These two targets come with the frame layouts. The player video's target, in the loop below,
  // exists only once its own window is made.
  EXPECT_NE(root->getRegisteredCeguiWindow("StageRenderTarget"), nullptr);
  for (const char* target : {"PlayerVideoRenderTarget", "VJVideoRenderTarget", "VideoSetupRenderTarget"})
    EXPECT_EQ(root->getRegisteredCeguiWindow(target), nullptr) << target;
  // The custom window types can be made.
  for (const char* type :
       {"SongBegin", "GuiWndLyric", "GuiWndWave", "GuiRender", "GuiWaveEffect", "CiCoreUiExSingleEdit",
        "CiCoreUiExMultiEdit", "CiCoreUiExShow", "GuiWndNotice", "GuiWndStageNotic"})
    EXPECT_TRUE(CEGUI::WindowFactoryManager::getSingleton().isFactoryPresent(type)) << type;
  EXPECT_NE(m_mgr->getInputSystem(), nullptr);
}

TEST_F(GuiMgr, CreateLogsItsPhasesBetweenStartAndEnd) {
  // Must come before create(), which reads the clock at the start and after each phase.
  Os::setTickSource(&fakeTick);
  create();
  // Start line, then (after the frames' own lines) the statistics, then the end line.
  const std::string prefix = "<3>gui   ：";
  const std::string banner = prefix + std::string(80, '+') + "\n";
  std::vector<std::string> texts;
  // The line count stands for "not found" in both. A log without the start line fails the next
  // assertion, and one without a banner leaves texts empty and fails the count of 16.
  size_t start = lines().size(), first = lines().size();
  for (size_t i = 0; i < lines().size(); ++i) {
    if (lines()[i].text == prefix + "CGuiFormMgr::create() 开始创建\n") start = i;
    // Takes the first banner only; the same line follows the title again.
    if (lines()[i].text == banner && first == lines().size()) first = i;
  }
  ASSERT_LT(start, first);
  // Sixteen lines: banner, title, banner, eleven phases, total and end line. The bound on i keeps
  // a short log from being read past its end.
  for (size_t i = first; i < lines().size() && texts.size() < 16; ++i) texts.push_back(lines()[i].text);
  ASSERT_EQ(texts.size(), 16u);
  // Moves everything up by one: 0 is the start line, 1 to 3 the heading, 4 to 14 the phases, 15
  // the total and 16 the end line.
  texts.insert(texts.begin(), lines()[start].text);
  EXPECT_EQ(texts[1], prefix + std::string(80, '+') + "\n");
  EXPECT_EQ(texts[2], prefix + "+                   Gui create performance statistics)                         +\n");
  EXPECT_EQ(texts[3], texts[1]);
  const char* phases[] = {"begin",
                          "add factories",
                          "add falagard window mapping",
                          "system set",
                          "create root",
                          "create fps window",
                          "create tips window",
                          "create tooltips",
                          "create tooltips Items",
                          "create all frames",
                          "render target define"};
  // The order of the names is the order in which create runs its phases, so moving a phase there
  // means moving its name here.
  for (int i = 0; i < 11; ++i) {
    // Each phase is one tick of 250 ms of the injected clock.
    EXPECT_EQ(texts[4 + i], prefix + "  (" + std::to_string(0.25f) + ") " + phases[i] + "\n") << i;
  }
  // Eleven phases of 0.25 s make 2.75 s. The total is the sum of the phases and takes no clock
  // reading that would add to it.
  EXPECT_EQ(texts[15], prefix + "  (" + std::to_string(2.75f) + ") total time\n");
  EXPECT_NE(texts[16].find("完成创建"), std::string::npos);
}

TEST_F(GuiMgr, DefaultTooltipHasNoHoverTimeAndStandsOffTheCursorByTheExcursion) {
  create();
  CEGUI::Tooltip* tip = context().getDefaultTooltipObject();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->getType(), "Lumora/Tooltip");
  EXPECT_EQ(tip->getHoverTime(), 0.0f);
  // The size is fixed by hand so that the positions below follow from the cursor alone and not
  // from a text.
  tip->setSize(CEGUI::USize(CEGUI::UDim(0, 50), CEGUI::UDim(0, 20)));
  context().getMouseCursor().setPosition(CEGUI::Vector2f(100, 100));
  tip->positionSelf();
  // The cursor at 100 plus a distance of 20 gives 120 on both axes.
  EXPECT_EQ(tip->getPosition().d_x.d_offset, 120.0f);
  EXPECT_EQ(tip->getPosition().d_y.d_offset, 120.0f);
  // At the right edge it turns to the cursor's other side.
  context().getMouseCursor().setPosition(CEGUI::Vector2f(1000, 100));
  tip->positionSelf();
  // On the right the tip would end at 1000 + 20 + 50 = 1070, beyond the 1024 pixels of the screen.
  // So its right edge is put 5 pixels left of the cursor, which gives 945.
  EXPECT_EQ(tip->getPosition().d_x.d_offset, 1000.0f - 50 - 5);
}

// ---- tick --------------------------------------------------------------------------------------

TEST_F(GuiMgr, TickGathersTwoTenthsOfASecond) {
  create();
  // Made before any frame switch. While a frame other than the room is current, the chat accessor
  // would give a placeholder that the manager's window map does not hold.
  CGuiFormChat* chat = dynamic_cast<CGuiFormChat*>(m_mgr->getChat());
  CGuiFormStage* stage = dynamic_cast<CGuiFormStage*>(m_mgr->getStage());
  CGuiFormSystemMenu* menu = dynamic_cast<CGuiFormSystemMenu*>(m_mgr->getSystemMenu());
  ASSERT_TRUE(chat && stage && menu);
  // The cards start fading out with nothing left: the first tick hides them.
  CEGUI::Window* card = Root::getSingleton()->getTooltip("TooltipPlayerinfoCard")->getCeguiWindow();
  ASSERT_NE(card, nullptr);
  card->show();
  // Disabled on purpose: the window can only be enabled again by the menu's own timed update,
  // which makes each run of it visible.
  menu->getCeguiWindow()->setEnabled(false);
  // The stage's introduction counts every call's seconds.
  stage->showSongInfoAnimation("a", "b", "c", "d");
  float staged = 0;
  // One call of update and the state after it. When a call makes no tick, length repeats that of
  // the last tick and is not added.
  struct Step {
    float elapsed;
    int ticks;  // chat ticks so far
    float length;
  } steps[] = {{0.1f, 0, 0}, {0.1f, 1, 0.2f}, {0.5f, 2, 0.5f}, {0.0f, 2, 0.5f}, {0.15f, 2, 0.5f}, {0.05f, 3, 0.2f}};
  // Without the new-message flag the chat's blink time gathers every tick's seconds.
  int calls = 0;
  // Follows the ticks: 0.1 + 0.1 gives a tick of 0.2, then 0.5 is a tick by itself, 0 and 0.15
  // only wait, and 0.05 completes the next 0.2. The blink time thus goes 0, 0.2, 0.7, 0.7, 0.7,
  // 0.9.
  float gathered = 0;
  int ticks = 0;
  for (const Step& s : steps) {
    m_mgr->update(s.elapsed);
    ++calls;
    // A higher tick count than after the last call means that this call made a tick.
    if (s.ticks > ticks) gathered += s.length;
    ticks = s.ticks;
    EXPECT_FLOAT_EQ(chat->blinkTime(), gathered) << calls;
    // Stage and system menu run on every call.
    staged += s.elapsed;
    // Grows with every call, also those without a tick: after the first it is 0.1 while the chat
    // still stands at 0.
    EXPECT_FLOAT_EQ(stage->introElapsed(), staged) << calls;
    // The system menu's marquee enabled its window again.
    EXPECT_FALSE(menu->getCeguiWindow()->isDisabled());
    // Disabled again, so that the next round proves a new run and not the last one.
    menu->getCeguiWindow()->setEnabled(false);
    if (calls == 1) {
      // The first call gathers only 0.1 s, so the card is still there; the second completes the
      // tick that hides it.
      EXPECT_TRUE(card->isVisible());
    }
    if (calls == 2) {
      EXPECT_FALSE(card->isVisible());
    }
  }
  // The last step ended in a tick, and a tick leaves no remainder behind.
  EXPECT_EQ(gTickElapsed, 0.0f);
}

TEST_F(GuiMgr, TickHandsTheConsoleItsCommandsAndReachesTheMessageTips) {
  create();
  ConsoleListener listener;
  m_mgr->registerListener(13, &listener);
  CGuiConsole* console = dynamic_cast<CGuiConsole*>(m_mgr->getConsole());
  CGuiFormMsgTips* tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgBoxReInviteToJoinRoom());
  ASSERT_TRUE(console && tips);
  // A timed tip counts the tick's gathered seconds down.
  tips->addTip("Root", "tip", "", 1.0f, 0x300);
  CEGUI::Window* input = cegui("Console/Input");
  ASSERT_NE(input, nullptr);
  // Two lines, one of them not ASCII, show that the order and the text conversion both hold on the
  // way through the edit box.
  for (const char* line : {"first", "第二"}) {
    input->setText(Ci::CUtility::mbc2CeguiString(line));
    CEGUI::WindowEventArgs args(input);
    // Stands for pressing Enter. The event namespace is needed for the edit box's own subscribers
    // to be found.
    input->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
  }
  m_mgr->update(0.1f);
  // The lines wait in the console until a tick; 0.1 s is not enough for one.
  EXPECT_TRUE(listener.commands.empty());
  m_mgr->update(0.2f);
  EXPECT_EQ(listener.commands, (std::vector<std::string>{"first", "第二"}));
  // The tick covers both calls, 0.1 + 0.2 = 0.3 s, and leaves 0.7. Counting only the last call
  // would leave 0.8.
  EXPECT_FLOAT_EQ(tips->remaining(), 0.7f);
}

// ---- listeners ----------------------------------------------------------------------------------

TEST_F(GuiMgr, RegisteredListenerReachesEveryNewChat) {
  create();
  ChatListener listener;
  m_mgr->registerListener(5, &listener);
  CGuiFormChat* chat = dynamic_cast<CGuiFormChat*>(m_mgr->getChat());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->listener(), &listener);
  // This switch destroys the chat, but the registration stays with the manager.
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(m_mgr->window(5), nullptr);
  EXPECT_EQ(m_mgr->windows().count(5), 0u);
  // Reaches no freed window.
  m_mgr->registerListener(5, &listener);
  // setListener changes a window that exists and stores nothing. With no chat there, the null is
  // lost and the registered listener remains.
  m_mgr->setListener(5, nullptr);
  CGuiFormChat* again = dynamic_cast<CGuiFormChat*>(m_mgr->getChat());
  ASSERT_NE(again, nullptr);
  // The lobby is current, so this chat is a placeholder; it too is wired with the registered
  // listener.
  EXPECT_EQ(again->listener(), &listener);
}

TEST_F(GuiMgr, SetListenerBeforeTheWindowStoresNothing) {
  create();
  ChatListener listener;
  // No chat exists yet, so the call has no receiver and leaves no trace for the chat made next. A
  // listener that must outlast its window goes through registerListener.
  m_mgr->setListener(5, &listener);
  CGuiFormChat* chat = dynamic_cast<CGuiFormChat*>(m_mgr->getChat());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->listener(), nullptr);
  m_mgr->setListener(5, &listener);
  EXPECT_EQ(chat->listener(), &listener);
}

TEST_F(GuiMgr, MessageTipsGetNoStoredListenerButALaterOne) {
  create();
  TipsListener before, after;
  // The same listener is registered for two tips before either is made. Only 46 receives it at its
  // creation; 23 is made without wiring.
  m_mgr->registerListener(23, &before);
  m_mgr->registerListener(46, &before);
  CGuiFormMsgTips* tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
  CGuiFormMsgTips* login = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgBoxLogin());
  ASSERT_TRUE(tips && login);
  EXPECT_EQ(tips->listener(), nullptr);
  EXPECT_EQ(login->listener(), &before);
  m_mgr->registerListener(23, &after);
  // Once the window exists, registerListener hands the listener over directly, for 23 as well.
  EXPECT_EQ(tips->listener(), &after);
  // The manager pointer is part of the wiring that 23 does not get.
  EXPECT_EQ(tips->guiMgr(), nullptr);
}

// ---- accessors --------------------------------------------------------------------------------------

TEST_F(GuiMgr, EveryAccessorCreatesOnceAndRunsNoSetUpAgain) {
  create();
  // Runs in ascending id with no frame switched to yet. In that state the room windows are really
  // made, which the checks on the window map need.
  for (const auto& entry : accessors()) {
    const GuiWindowId id = entry.first;
    void* first = fetch(id);
    ASSERT_NE(first, nullptr) << id;
    // Null unless the window's class is one that logs its calls; the others are checked by their
    // pointer alone.
    const Gui::CStandInLog* log = dynamic_cast<const Gui::CStandInLog*>(m_mgr->window(id));
    const size_t calls = log ? log->calls().size() : 0;
    // The same pointer and an unchanged log together show that a second request neither makes a
    // window nor runs the extra set-up again.
    EXPECT_EQ(fetch(id), first) << id;
    if (log) {
      EXPECT_EQ(log->calls().size(), calls) << id;
    }
    // The pop-ups made at their first show hand out their stand-in until then.
    if (const Gui::CDeferredBase* standIn = m_mgr->deferredStandIn(id)) {
      EXPECT_FALSE(standIn->isMade()) << id;
      EXPECT_EQ(m_mgr->window(id), nullptr) << id;
      ASSERT_NE(m_mgr->madeWindow(id), nullptr) << id;
      EXPECT_TRUE(standIn->isMade()) << id;
    }
    if (id != 65) {
      EXPECT_EQ(m_mgr->windows().count(id), 1u) << id;
    }
  }
  // The standard windows are registered with the root under their layout names and wired.
  for (const CGuiFormMgr::Row& row : CGuiFormMgr::table()) {
    // Message tips and the console have their own ways of creation and are not registered under
    // their layout name.
    if (row.creation != CGuiFormMgr::Creation::Standard) continue;
    EXPECT_EQ(Root::getSingleton()->getWindow(row.layout), m_mgr->window(row.id)) << row.layout;
    EXPECT_NE(m_mgr->window(row.id)->getCeguiWindow(), nullptr) << row.layout;
    const auto* wired = dynamic_cast<IGuiBase*>(m_mgr->window(row.id));
    // The map must hold the same object, seen as IGuiBase, that the window lookup gives; timed
    // updates and listeners go through the one, accessors through the other.
    EXPECT_EQ(m_mgr->windows().at(row.id), wired) << row.layout;
  }
}

TEST_F(GuiMgr, SetUpOfTheRoomListChatAndShop) {
  create();
  RoomListListener rooms;
  // Registered before the first request, as the refresh is sent during the list's set-up.
  m_mgr->registerListener(8, &rooms);
  m_mgr->setMoney(100, 20);
  m_mgr->getRoomList();
  // The second request must not refresh again, so the count stays at 1.
  m_mgr->getRoomList();
  EXPECT_EQ(rooms.refreshes, 1);
  // Then the rows are cleared and the first tab is shown, asking for nothing.
  EXPECT_EQ(cegui("HundredRoomlistCtrl/Text1")->getText(), "0/0");
  auto* firstTab = dynamic_cast<CEGUI::RadioButton*>(cegui("FormRoomlistPanel/Radio1"));
  ASSERT_NE(firstTab, nullptr);
  EXPECT_TRUE(firstTab->isSelected());
  EXPECT_EQ(rooms.searches, 0);
  // The chat: edit, views, then the default font.
  IGuiChat* chat = m_mgr->getChat();
  // Taken after the accessor, because as() makes nothing.
  CGuiFormChat* chatForm = as<CGuiFormChat>(5);
  ASSERT_NE(chatForm->edit(), nullptr);
  EXPECT_EQ(chatForm->edit()->getParent(), cegui("FormMessagePanel/ChatMsgEdit"));
  for (int view : {0, 1, 2}) EXPECT_NE(chatForm->view(view), nullptr) << view;
  // The pointer given to createGui must reach the chat unchanged; its rich-text widgets use it.
  EXPECT_EQ(chatForm->uiMgr(), reinterpret_cast<Ci::CUiMgr*>(&m_uiMgrToken));
  EXPECT_EQ(chatForm->font().size, 1);
  EXPECT_EQ(chatForm->font().sizeName, "默认字号");
  EXPECT_EQ(chatForm->font().font, "simhei_chat");
  EXPECT_EQ(chat->getFontColour(), "FFFFFFFF");
  // The shop shows the money stored at its creation only.
  m_mgr->getShop();
  // Changes the stored amounts but not a shop that is already there, hence the 100 and 20 expected
  // below.
  m_mgr->setMoney(5, 5);
  m_mgr->getShop();
  EXPECT_EQ(cegui("FormShopPanel/Text1")->getText(), "100");
  EXPECT_EQ(cegui("FormShopPanel/Text2")->getText(), "20");
}

TEST_F(GuiMgr, MessageTipsAreCopiesOfOneLayoutUnderRoot) {
  create();
  IGuiMsgTips* tips = m_mgr->getMsgTips();
  IGuiMsgTips* login = m_mgr->getMsgBoxLogin();
  EXPECT_NE(tips, login);
  // The window name is the row's prefix, an underscore and the shared layout name. Without the
  // prefix, the copies of one layout would collide by name.
  CEGUI::Window* a = cegui("MsgTips_FormMsgTipsPanel");
  CEGUI::Window* b = cegui("MsgBoxLogin_FormMsgTipsPanel");
  ASSERT_TRUE(a && b);
  for (CEGUI::Window* w : {a, b}) {
    EXPECT_EQ(w->getParent(), cegui("Root"));
    EXPECT_TRUE(w->isAlwaysOnTop());
    EXPECT_FALSE(w->isVisible());
  }
  EXPECT_EQ(as<CGuiFormMsgTips>(23)->getWindowName(), "MsgTips_FormMsgTipsPanel");
  // The plain layout name stays free in the registry, since each tip is a copy with a name of its
  // own.
  EXPECT_EQ(Root::getSingleton()->getWindow("FormMsgTipsPanel"), nullptr);
}

TEST_F(GuiMgr, PlayerVideoStartsHiddenInTheRoomFrame) {
  create();
  // The switch comes first: with a frame other than the room current, getPlayerVideo would give a
  // placeholder and no panel would be loaded.
  m_mgr->switchFrame("FrameRoom");
  m_mgr->getPlayerVideo();
  CEGUI::Window* video = cegui("FormPlayerVideoPanel");
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->getParent(), frameWindow("FrameRoom"));
  EXPECT_FALSE(video->isVisible());
  // The target is part of the player video's layout and appears with it, although the panel is
  // hidden.
  EXPECT_NE(cegui("PlayerVideoRenderTarget"), nullptr);
  // The stage is shown in its frame.
  m_mgr->getStage();
  EXPECT_TRUE(cegui("FormStagePanel")->isVisible());
  EXPECT_EQ(cegui("FormStagePanel")->getParent(), frameWindow("FrameRoom"));
}

TEST_F(GuiMgr, SystemMenuStandsInAllFiveFrames) {
  create();
  // One request puts the menu into the shown windows of all five frames, so that no switch needs
  // to move it.
  m_mgr->getSystemMenu();
  for (const char* frame : {"FrameLogin", "FrameLobbySelect", "FrameAvatar", "FrameLobby", "FrameRoom"})
    EXPECT_EQ(Root::getSingleton()->getFrame(frame)->getShownWindows().count("FormSystemMenuPanel"), 1u) << frame;
}

TEST_F(GuiMgr, ConsoleIsCreatedHiddenAndDeletedByDestroy) {
  create();
  ConsoleListener listener;
  m_mgr->registerListener(13, &listener);
  CGuiConsole* console = dynamic_cast<CGuiConsole*>(m_mgr->getConsole());
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->frameName(), "Console");
  EXPECT_FALSE(console->isVisible());
  EXPECT_EQ(cegui("Console")->getParent(), cegui("Root"));
  EXPECT_EQ(console->listener(), &listener);
  // Empties the manager without freeing it: its methods can still be called, and TearDown later
  // passes it to destroyGui.
  m_mgr->destroy();
  EXPECT_EQ(m_mgr->getInputSystem(), nullptr);
  EXPECT_EQ(m_mgr->windows().count(13), 0u);
}

// ---- frame switches ------------------------------------------------------------------------------------

struct SwitchCase {
  const char* name;
  std::vector<const char*> before;  // frames switched to first
  std::vector<GuiWindowId> fetched;
  const char* frame;
  std::vector<GuiWindowId> destroyed;
  std::vector<GuiWindowId> kept;
};

// Without an entry in before, the windows are requested while no frame has been entered, so that
// room windows are really made. The second row enters the room twice: the first switch lets its
// windows be made, and the second shows that entering the current frame again destroys them all
// the same. In the login row, 1 is kept but not fetched, because the switch itself makes it.
const SwitchCase kSwitches[] = {
    {"LobbyDropsTheRoomList", {}, {8, 4, 20, 6, 28, 1, 33, 22, 12}, "FrameLobby", {8, 1, 22, 12}, {4, 20, 6, 28, 33}},
    {"RoomDropsRoomWindows",
     {"FrameRoom"},
     {18, 21, 30, 5, 9, 3, 56, 26, 17, 22, 28, 34, 4},
     "FrameRoom",
     {18, 21, 30, 5, 9, 3, 56, 26, 34, 4},
     {17, 22, 28, 66}},
    {"LoginKeepsLobbyListAndAvatarEditor",
     {},
     {2, 33, 4, 28, 19, 13, 23},
     "FrameLogin",
     {4},
     {2, 33, 1, 28, 19, 13, 23}},
    {"LobbySelectDestroysNothing", {}, {18, 4, 8, 34, 28, 1}, "FrameLobbySelect", {}, {18, 4, 8, 34, 28, 1}},
    {"AvatarDropsTheRoomLists", {}, {8, 52, 4, 34}, "FrameAvatar", {8, 52}, {4, 34}},
    {"UnknownNameChangesNothing", {"FrameLobby"}, {8, 4, 34}, "FrameNowhere", {}, {8, 4, 34}},
};

// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class GuiMgrSwitch : public GuiMgr, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(GuiMgrSwitch, DestroysWhatTheFrameDoesNotKeep) {
  const SwitchCase& c = GetParam();
  create();
  RoomListListener rooms;
  // Registered before any request, so that the list made from fetched already counts as one
  // refresh.
  m_mgr->registerListener(8, &rooms);
  for (const char* frame : c.before) m_mgr->switchFrame(frame);
  std::map<GuiWindowId, void*> was;
  for (GuiWindowId id : c.fetched) was[id] = fetch(id);
  // Null unless the room was entered before, as no accessor makes the friend menu. It is read
  // before the switch so that the same object can be recognised after it.
  Window* friendMenu = m_mgr->window(66);
  const CEGUI::String current = Root::getSingleton()->getCurrentFrameName();
  m_mgr->switchFrame(c.frame);
  for (GuiWindowId id : c.destroyed) {
    EXPECT_EQ(m_mgr->window(id), nullptr) << id;
    EXPECT_EQ(m_mgr->windows().count(id), 0u) << id;
  }
  for (GuiWindowId id : c.kept) {
    // Compared through window(66), since accessors() has no entry for it and fetch would throw.
    if (id == 66) {
      EXPECT_NE(friendMenu, nullptr);
      EXPECT_EQ(m_mgr->window(66), friendMenu);
    } else if (was.count(id)) {
      // The same pointer shows that the object was kept; one destroyed would be made anew by this
      // request.
      EXPECT_EQ(fetch(id), was[id]) << id;
    } else {
      // Made by the switch itself.
      EXPECT_NE(m_mgr->windows().count(id), 0u) << id;
    }
  }
  const bool known = std::string(c.frame) != "FrameNowhere";
  // An unknown name must leave the old frame current, here the lobby entered before.
  EXPECT_EQ(Root::getSingleton()->getCurrentFrameName(), known ? CEGUI::String(c.frame) : current);
  // A destroyed room list told its listener once; the next one is a new list.
  const bool roomListGone = std::count(c.destroyed.begin(), c.destroyed.end(), 8) != 0;
  // Closing is reported once for the list that was destroyed and not at all when it was kept.
  EXPECT_EQ(rooms.closes, roomListGone ? 1 : 0);
  if (roomListGone) {
    m_mgr->getRoomList();
    // One refresh from the first list and one from the new one; a total of 1 would mean that the
    // old list was handed out again.
    EXPECT_EQ(rooms.refreshes, 2);
  }
}

// The generated test names come from the case names, which therefore must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Frames, GuiMgrSwitch, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

// Counts when the friend list reports itself shown or hidden. A placeholder skips the set-up that
// opens the list, so shows tells the two apart.
struct FriendShowListener : IGuiFriendList::IListener {
  void onFriendMenu(int) override {}
  void onBlackMenu(int) override {}
  void onFriendRowButton(int, int) override {}
  void onBlackTextButton(int) override {}
  void onSearch(std::string) override {}
  void onAddBlack(std::string) override {}
  void onChatTo(int) override {}
  void onShow() override { ++shows; }
  void onHide() override { ++hides; }
  int shows = 0, hides = 0;
};

// The room windows that every switch to the login, lobby or room frame destroys are not
// made while another frame is current: a placeholder takes the calls, with the window's
// listener but without its extra set-up. In the room frame they are made as before.
TEST_F(GuiMgr, RoomWindowsAskedForOutsideTheRoomAreNotMade) {
  using namespace GuiWnd;
  // Room windows that live in the room frame; the list is walked twice, outside the room and
  // inside it.
  const std::vector<GuiWindowId> gone = {RoomControl, Gifts, Chat, Speaker, FriendList, StampBox, PlayerVideo};
  create();
  FriendShowListener friends;
  m_mgr->registerListener(FriendList, &friends);
  ChatListener chats;
  m_mgr->registerListener(Chat, &chats);
  for (const char* frame : {"FrameLogin", "FrameLobbySelect", "FrameLobby", "FrameAvatar"}) {
    m_mgr->switchFrame(frame);
    for (GuiWindowId id : gone) {
      ASSERT_NE(fetch(id), nullptr) << frame << " " << id;
      // Repeated requests share one placeholder, so a caller may keep the pointer while the frame
      // lasts.
      EXPECT_EQ(fetch(id), fetch(id)) << frame << " " << id;
      // The placeholder is in neither the window lookup nor the map, and no layout was loaded for
      // it.
      EXPECT_EQ(m_mgr->window(id), nullptr) << frame << " " << id;
      EXPECT_EQ(m_mgr->windows().count(id), 0u) << frame << " " << id;
      EXPECT_EQ(cegui(CGuiFormMgr::row(id)->layout), nullptr) << frame << " " << id;
    }
    // What the lobby asks of them goes nowhere.
    m_mgr->getChat()->setFontColour("ffffa500");
    m_mgr->getFriendList()->setFriendCount(0, 0);
    m_mgr->getFriendList()->setVisible(false);
    m_mgr->getRoomControl()->clearUserImage(1001, 0);
    // Long enough for a tick, so the timed updates run while the placeholders are handed out.
    m_mgr->update(0.25f);
    // They have the windows' listeners, and nothing reported the friend list shown.
    EXPECT_EQ(dynamic_cast<CGuiFormChat*>(m_mgr->getChat())->listener(), &chats);
  }
  EXPECT_EQ(friends.shows, 0);
  // A window of the table that is no room window is made in the lobby as before.
  EXPECT_NE(m_mgr->getRoomList(), nullptr);
  EXPECT_NE(m_mgr->window(RoomList), nullptr);
  m_mgr->switchFrame("FrameRoom");
  for (GuiWindowId id : gone) {
    // In the room the same accessor makes the real window; it is not handed the placeholder left
    // from before.
    void* made = fetch(id);
    ASSERT_NE(made, nullptr) << id;
    EXPECT_NE(m_mgr->window(id), nullptr) << id;
    EXPECT_EQ(m_mgr->windows().count(id), 1u) << id;
    EXPECT_NE(cegui(CGuiFormMgr::row(id)->layout), nullptr) << id;
  }
  // The list opens once, during its set-up in the room.
  EXPECT_EQ(friends.shows, 1);
  // The colour given to the placeholder was dropped with it: the room's chat starts with its
  // default.
  EXPECT_EQ(m_mgr->getChat()->getFontColour(), "FFFFFFFF");
}

std::string ceguiText(const std::string& name) {
  CEGUI::Window* window = Window::findCeguiWindow(name);
  return window ? Ci::CUtility::CeguiString2mbc(window->getText()) : "<none>";
}

// One pop-up made at its first show: what the lobby gives it, how it is shown, and what
// it shows then.
struct DeferredCase {
  const char* name;
  GuiWindowId id;
  const char* layout;
  std::function<void(IGuiMgr&)> give;
  std::function<void(IGuiMgr&)> show;
  std::function<void(CGuiFormMgr&)> check;
};

const std::vector<DeferredCase>& deferredCases() {
  // Built at the first call, which comes from the test instantiation during static initialisation.
  static const std::vector<DeferredCase> cases = {
      {"Pack", GuiWnd::Pack, "FormPackPanel", [](IGuiMgr& m) { m.getPack()->setMoney(3, 4); },
       [](IGuiMgr& m) { m.getPack()->show(); },
       [](CGuiFormMgr&) {
         EXPECT_EQ(ceguiText("FormPackPanel/Text1"), "3");
         EXPECT_EQ(ceguiText("FormPackPanel/Text2"), "4");
       }},
      {"RoomManager", GuiWnd::RoomManager, "FormRoomManagerPanel",
       [](IGuiMgr& m) {
         m.getRoomManager()->setRoomTexts("board", "welcome");
         m.getRoomManager()->setRoomNotice("notice");
         m.getRoomManager()->setNoticeButtonEnabled(false);
       },
       [](IGuiMgr& m) { m.getRoomManager()->show(); },
       [](CGuiFormMgr&) {
         // Edits 1 and 3 are multi-line: CEGUI ends their text with a line break.
         EXPECT_EQ(ceguiText("SetPubCtrl/Edit1"), "board\n");
         EXPECT_EQ(ceguiText("SetPubCtrl/Edit2"), "welcome");
         EXPECT_EQ(ceguiText("SetPubCtrl/Edit3"), "notice\n");
         CEGUI::Window* button = Window::findCeguiWindow("SetPubCtrl/Button4");
         ASSERT_NE(button, nullptr);
         EXPECT_TRUE(button->isDisabled());
       }},
      {"Song", GuiWnd::Song, "FormSongPanel",
       [](IGuiMgr& m) {
         Gui::_tUISongInfoList list;
         for (int id = 1; id <= 3; ++id) {
           Gui::_tUISongInfo song;
           song.id = id;
           song.name = L"song";
           list.insert(song);
         }
         m.getSong()->loadSongList(1, 3, &list);
       },
       [](IGuiMgr& m) { m.getSong()->showModal(1); },
       [](CGuiFormMgr& m) {
         auto* song = dynamic_cast<CGuiFormSong*>(m.window(GuiWnd::Song));
         ASSERT_NE(song, nullptr);
         // Three songs were given and fit on the one page requested.
         EXPECT_EQ(song->songList()->getItemCount(), 3);
       }},
      {"Email", GuiWnd::Email, "FormEmailPanel", [](IGuiMgr& m) { m.getEmail()->reset(); },
       [](IGuiMgr& m) { m.getEmail()->show(); }, [](CGuiFormMgr&) {}},
      {"GreenRoomList", GuiWnd::GreenRoomList, "FormGreenRoomlistPanel",
       [](IGuiMgr& m) {
         for (int id = 1; id <= 3; ++id) {
           Gui::_tGuiRoomInfo room;
           room.roomId = id;
           room.roomName = "practice " + std::to_string(id);
           m.getGreenRoomList()->addRoom(room);
         }
         // Takes the middle one of the rooms 1, 2 and 3 away again. The calls must reach the list
         // in the order they were made, or room 2 would stay.
         m.getGreenRoomList()->removeRoom(2);
         // Hiding a window that is not made must not make it.
         m.getGreenRoomList()->hide();
       },
       [](IGuiMgr& m) { m.getGreenRoomList()->showWindow(); },
       [](CGuiFormMgr& m) {
         auto* green = dynamic_cast<CGuiFormGreenRoomList*>(m.window(GuiWnd::GreenRoomList));
         ASSERT_NE(green, nullptr);
         ASSERT_EQ(green->list()->getItemCount(), 2);
         EXPECT_EQ(green->list()->getItem(0)->numbers.front(), 1);
         EXPECT_EQ(green->list()->getItem(1)->numbers.front(), 3);
       }},
      {"GiftStat", GuiWnd::GiftStat, "FormGiftStatPanel",
       [](IGuiMgr& m) {
         m.getGiftStat()->addStatItem("rose", 5, 3, "singer", 1, "picture");
         // The 3 given before is dropped here. The later 2 and 4 share key 5 and are added up, so
         // the one item left has 6; losing the clear would give 9.
         m.getGiftStat()->clearStatItems();
         m.getGiftStat()->addStatItem("rose", 5, 2, "singer", 1, "picture");
         m.getGiftStat()->addStatItem("rose", 5, 4, "singer", 1, "picture");
         m.getGiftStat()->hide();
       },
       [](IGuiMgr& m) { m.getGiftStat()->show(); },
       [](CGuiFormMgr& m) {
         std::vector<Gui::_GiftStatItemInfo> items;
         m.getGiftStat()->getStatItems(items);
         ASSERT_EQ(items.size(), 1u);
         EXPECT_EQ(items[0].key, 5);
         EXPECT_EQ(items[0].amount, 6);
       }},
  };
  return cases;
}

void PrintTo(const DeferredCase& c, std::ostream* os) { *os << c.name; }

class GuiMgrDeferred : public GuiMgr, public ::testing::WithParamInterface<DeferredCase> {};

// The lobby's pop-ups are not made while they are only given things: the first show
// makes the window, which then shows what it was given, in order, the last value of a
// setter winning.
TEST_P(GuiMgrDeferred, PopUpIsMadeAtItsFirstShowWithWhatItWasGiven) {
  const DeferredCase& c = GetParam();
  create();
  m_mgr->switchFrame("FrameLobby");
  c.give(*m_mgr);
  m_mgr->update(0.25f);
  EXPECT_EQ(m_mgr->window(c.id), nullptr);
  EXPECT_EQ(m_mgr->windows().count(c.id), 0u);
  EXPECT_EQ(cegui(c.layout), nullptr);
  const Gui::CDeferredBase* standIn = m_mgr->deferredStandIn(c.id);
  ASSERT_NE(standIn, nullptr);
  EXPECT_FALSE(standIn->isMade());
  c.show(*m_mgr);
  EXPECT_TRUE(standIn->isMade());
  ASSERT_NE(m_mgr->window(c.id), nullptr);
  ASSERT_NE(cegui(c.layout), nullptr);
  EXPECT_TRUE(cegui(c.layout)->isVisible());
  c.check(*m_mgr);
  // From then on the window itself is handed out.
  EXPECT_EQ(dynamic_cast<void*>(m_mgr->windows().at(c.id)), dynamic_cast<void*>(m_mgr->window(c.id)));
}

INSTANTIATE_TEST_SUITE_P(PopUps, GuiMgrDeferred, ::testing::ValuesIn(deferredCases()),
                         [](const ::testing::TestParamInfo<DeferredCase>& info) { return info.param.name; });

// A setter's calls keep one entry, the last; what was kept goes with a switch to the
// lobby, as the window would; past the bound of calls kept the window is made.
TEST_F(GuiMgr, PopUpStandInKeepsTheLastValueAndGoesWithItsWindow) {
  create();
  m_mgr->switchFrame("FrameLobby");
  // A thousand calls of one setter replace each other in a single entry; they do not count towards
  // the bound of kept calls.
  for (int n = 0; n < 1000; ++n) m_mgr->getRoomManager()->setRoomNotice("notice " + std::to_string(n));
  const Gui::CDeferredBase* standIn = m_mgr->deferredStandIn(GuiWnd::RoomManager);
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(standIn->keptCount(), 1u);
  m_mgr->getRoomManager()->show();
  EXPECT_EQ(ceguiText("SetPubCtrl/Edit3"), "notice 999\n");
  m_mgr->switchFrame("FrameLobby");
  m_mgr->getRoomManager()->setRoomNotice("gone");
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(m_mgr->deferredStandIn(GuiWnd::RoomManager), nullptr);
  m_mgr->getRoomManager()->show();
  // The notice kept before the switch is gone. The line break is what the multi-line edit adds to
  // an empty text.
  EXPECT_EQ(ceguiText("SetPubCtrl/Edit3"), "\n");
  m_mgr->switchFrame("FrameLobby");
  // Removals do not replace one another, as each names another member. The loop makes 257 calls,
  // one past the 256 that are kept, and the last one makes the window without any show.
  for (int n = 0; n <= 256; ++n) m_mgr->getRoomManager()->removeMember(n);
  EXPECT_NE(m_mgr->window(GuiWnd::RoomManager), nullptr);
}

// Past the bound of calls kept the bag is made.
TEST_F(GuiMgr, BagStandInIsMadePastTheBoundOfKeptCalls) {
  create();
  m_mgr->switchFrame("FrameLobby");
  for (int n = 0; n < 256; ++n) m_mgr->getPack()->updateItem(Gui::_tPackItem());
  // The 256 calls fill the bound exactly and are still only kept; the next one is too many and
  // makes the bag.
  EXPECT_EQ(m_mgr->window(GuiWnd::Pack), nullptr);
  m_mgr->getPack()->updateItem(Gui::_tPackItem());
  EXPECT_NE(m_mgr->window(GuiWnd::Pack), nullptr);
}

// Counts the closing reports; the other calls do not matter to the test.
struct GreenCloseListener : IGuiGreenRoomList::IListener {
  void onEnterRoom(int) override {}
  void onSearch(const int&, const std::vector<std::string>&) override {}
  void onClickedBtnCreateRoom() override {}
  void onRefresh() override {}
  void onClose() override { ++closes; }
  int closes = 0;
};

// The practice-room tab's listener hears it close at a frame switch whether it was made or
// only handed out (its stores let go of it), and not when nobody asked for it.
TEST_F(GuiMgr, PracticeRoomTabClosesWithItsFrameMadeOrNot) {
  create();
  GreenCloseListener heard;
  m_mgr->registerListener(GuiWnd::GreenRoomList, &heard);
  m_mgr->switchFrame("FrameLobby");
  // Nobody has asked for the tab yet, so there is nothing to close.
  EXPECT_EQ(heard.closes, 0);
  m_mgr->getGreenRoomList()->hide();
  ASSERT_NE(m_mgr->deferredStandIn(GuiWnd::GreenRoomList), nullptr);
  m_mgr->switchFrame("FrameRoom");
  EXPECT_EQ(heard.closes, 1);
  EXPECT_EQ(m_mgr->deferredStandIn(GuiWnd::GreenRoomList), nullptr);
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(heard.closes, 1);
  m_mgr->getGreenRoomList()->showWindow();
  ASSERT_NE(m_mgr->window(GuiWnd::GreenRoomList), nullptr);
  m_mgr->switchFrame("FrameRoom");
  // This time a made window closes, and its listener hears it once as well.
  EXPECT_EQ(heard.closes, 2);
}

TEST_F(GuiMgr, SongListSurvivesEverySwitchWithItsWindow) {
  create();
  m_mgr->getSong()->showModal(1);
  IGuiSong* song = m_mgr->getSong();
  CEGUI::Window* window = cegui("FormSongPanel");
  ASSERT_NE(window, nullptr);
  for (const char* frame : {"FrameLogin", "FrameLobby", "FrameRoom", "FrameLobbySelect", "FrameAvatar"}) {
    m_mgr->switchFrame(frame);
    EXPECT_EQ(m_mgr->getSong(), song) << frame;
    // The panel must be the same as well, not a second copy loaded under the old form.
    EXPECT_EQ(cegui("FormSongPanel"), window) << frame;
  }
}

TEST_F(GuiMgr, RoomFrameMakesTheFriendMenuOnce) {
  create();
  m_mgr->switchFrame("FrameRoom");
  // Made by the switch; there is no accessor for it, so it is looked up by id.
  Window* menu = m_mgr->window(66);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(m_mgr->windows().at(66), dynamic_cast<IGuiBase*>(menu));
  EXPECT_EQ(Root::getSingleton()->getFrame("FrameRoom")->getShownWindows().count("FormFriendMenuPanel"), 1u);
  m_mgr->switchFrame("FrameRoom");
  // Entering the room again keeps the menu, unlike the other room windows.
  EXPECT_EQ(m_mgr->window(66), menu);
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(m_mgr->window(66), nullptr);
  // Gone from the registry too, so that the next switch to the room can register a new one under
  // this name.
  EXPECT_EQ(Root::getSingleton()->getWindow("FormFriendMenuPanel"), nullptr);
}

TEST_F(GuiMgr, LoginFrameCreatesTheLoginAndClearsTheMarquee) {
  create();
  CGuiFormSystemMenu* menu = dynamic_cast<CGuiFormSystemMenu*>(m_mgr->getSystemMenu());
  menu->setMarkupLine("notice");
  m_mgr->switchFrame("FrameLogin");
  // Nobody asked for the login window; the switch makes it.
  EXPECT_NE(m_mgr->window(1), nullptr);
  EXPECT_TRUE(frameWindow("FrameLogin")->isVisible());
  EXPECT_TRUE(menu->noticeQueue().empty());
  // The room information is opened from the stage and must not stay over the lobby selection,
  // although that switch destroys no stage.
  m_mgr->getStage()->setInfoVisible(true);
  ASSERT_TRUE(cegui("FormRoomInfoPanel")->isVisible());
  // Queued again, so that the second switch is seen to clear the marquee too.
  menu->setMarkupLine("notice");
  m_mgr->switchFrame("FrameLobbySelect");
  EXPECT_FALSE(cegui("FormRoomInfoPanel")->isVisible());
  EXPECT_TRUE(menu->noticeQueue().empty());
}

TEST_F(GuiMgr, AvatarRenderTargetFollowsTheCurrentFrame) {
  create();
  CEGUI::Window* target = cegui("AvatarRenderTarget");
  // There is one avatar target, registered once; the switch moves it into the frame that is being
  // entered.
  ASSERT_NE(target, nullptr);
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(target->getParent(), frameWindow("FrameLobby"));
  m_mgr->switchFrame("FrameAvatar");
  EXPECT_EQ(target->getParent(), frameWindow("FrameAvatar"));
}

TEST_F(GuiMgr, FrameSwitchHidesTheDialogsAndTipsOfTheScreenLeft) {
  create();
  m_mgr->switchFrame("FrameLogin");
  m_mgr->getTip()->show("tip");
  m_mgr->getMsgBox()->show(0, "box");
  m_mgr->getMsgTips();
  m_mgr->getSong();
  m_mgr->madeWindow(28);
  CEGUI::Window* song = cegui("FormSongPanel");
  song->show();
  for (const char* name : {"FormTipPanel", "FormMsgBoxPanel"}) ASSERT_TRUE(cegui(name)->isVisible()) << name;
  m_mgr->switchFrame("FrameLobbySelect");
  for (const char* name : {"FormTipPanel", "FormMsgBoxPanel", "FormSongPanel"})
    EXPECT_FALSE(cegui(name)->isEffectiveVisible()) << name;
  // The login panel is hidden through its frame. isEffectiveVisible takes the parents into
  // account, where isVisible would tell only of the panel's own flag.
  EXPECT_FALSE(cegui("FormLoginPanel")->isEffectiveVisible());
  // The dialog must also leave the modal stack, or it would go on blocking the new screen while
  // hidden.
  EXPECT_EQ(System::getSingleton().getModalStack().size(), 0u);
  // A name that is no frame changes nothing.
  m_mgr->getTip()->show("tip");
  m_mgr->switchFrame("FrameNowhere");
  // The name is checked before anything is hidden, so the tip just shown stays.
  EXPECT_TRUE(cegui("FormTipPanel")->isVisible());
}

TEST_F(GuiMgr, DialogsLieOverTheFrame) {
  create();
  // Made before the frame is entered, which is the harder order: the frame comes up later and must
  // still end up behind the box.
  m_mgr->getMsgBox();
  m_mgr->switchFrame("FrameLogin");
  m_mgr->getMsgBox()->show(0, "box");
  CEGUI::Window* box = cegui("FormMsgBoxPanel");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isInFront(*frameWindow("FrameLogin")));
  m_mgr->switchFrame("FrameLobbySelect");
  m_mgr->getMsgBox()->show(0, "box");
  EXPECT_TRUE(box->isInFront(*frameWindow("FrameLobbySelect")));
}

// Where a window lies on the 1024x768 screen.
CEGUI::Rectf rectOf(CEGUI::Window* window) { return window->getUnclippedOuterRect().get(); }

TEST_F(GuiMgr, RoomFrameHoldsTheStageRenderTargetUnderTheStageForm) {
  create();
  m_mgr->switchFrame("FrameRoom");
  m_mgr->getStage();
  CEGUI::Window* target = Root::getSingleton()->getRegisteredCeguiWindow("StageRenderTarget");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->getParent(), frameWindow("FrameRoom"));
  // The target must not take the mouse from the windows around it.
  EXPECT_TRUE(target->isMousePassThroughEnabled());
  const CEGUI::Rectf stage = rectOf(target);
  // The same rectangle for both, as the form's lyrics and scores are laid over the picture drawn
  // in the target.
  EXPECT_EQ(stage, rectOf(cegui("FormStagePanel")));
  // Over the middle of the screen, a good part of it.
  EXPECT_LT(stage.left(), 512.0f);
  EXPECT_GT(stage.right(), 512.0f);
  // A quarter of the screen is 196608 square pixels.
  EXPECT_GT(stage.getWidth() * stage.getHeight(), 1024.0f * 768.0f / 4);
  // The stage's own windows (lyrics, pitch view, judgements, score panels) lie on it.
  CEGUI::Window* form = cegui("FormStagePanel");
  // Keeps the loop below from passing on a form that has lost its children.
  ASSERT_GT(form->getChildCount(), 10u);
  for (size_t i = 0; i < form->getChildCount(); ++i) {
    CEGUI::Window* child = form->getChildAtIdx(i);
    const CEGUI::Rectf r = rectOf(child);
    // Windows without an area cover nothing and may stand anywhere.
    if (r.getWidth() <= 0 || r.getHeight() <= 0) continue;
    const std::string name = Compat::windowName(child).c_str();
    // Half a pixel is allowed for the rounding of relative positions.
    EXPECT_GE(r.left(), stage.left() - 0.5f) << name;
    EXPECT_GE(r.top(), stage.top() - 0.5f) << name;
    EXPECT_LE(r.right(), stage.right() + 0.5f) << name;
    EXPECT_LE(r.bottom(), stage.bottom() + 0.5f) << name;
  }
}

// One screen: its frame, the windows its state shows, the pairs that may overlap.
struct ScreenCase {
  const char* name;
  const char* frame;
  std::vector<GuiWindowId> shown;
  std::vector<std::pair<std::string, std::string>> overlaps;
};

// The three lobby screens differ in the last window only: 8, 52 and 57 are tabs in the same place.
// In the room the stage form lies on its render target, the one overlap allowed.
const ScreenCase kScreens[] = {
    {"Login", "FrameLogin", {19, 1}, {}},
    {"LobbyList", "FrameLobbySelect", {19, 2}, {}},
    {"LobbyRooms", "FrameLobby", {19, 20, 4, 6, 8}, {}},
    {"LobbyPractice", "FrameLobby", {19, 20, 4, 6, 52}, {}},
    {"LobbyRanking", "FrameLobby", {19, 20, 4, 6, 57}, {}},
    {"Room", "FrameRoom", {19, 17, 18, 21, 30, 5, 9, 26}, {{"FormStagePanel", "StageRenderTarget"}}},
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class GuiMgrScreen : public GuiMgr, public ::testing::WithParamInterface<ScreenCase> {};

// The visible windows of the screen, as the program lists them for the screens' walks.
std::map<std::string, CEGUI::Rectf> visibleWindows() {
  // Keyed by name, so the windows come in a fixed order and messages can name them.
  std::map<std::string, CEGUI::Rectf> shown;
  for (const Gui::Core::ShownWindow& w : Gui::Core::shownWindows())
    shown[w.name] = CEGUI::Rectf(w.left, w.top, w.right, w.bottom);
  return shown;
}

TEST_P(GuiMgrScreen, EveryWindowInsideTheScreenAndNoneOverAnother) {
  const ScreenCase& c = GetParam();
  create();
  m_mgr->switchFrame(c.frame);
  std::set<std::string> expected;
  for (GuiWindowId id : c.shown) {
    // The tabs and pop-ups made at their first show are made as the state shows them.
    fetch(id);
    Window* w = m_mgr->madeWindow(id);
    ASSERT_NE(w, nullptr) << id;
    // Some windows start hidden, such as the player video; the screen is tested in the state where
    // they are open.
    w->getCeguiWindow()->show();
    expected.insert(Compat::windowName(w->getCeguiWindow()).c_str());
  }
  // The frame layouts' own windows (the render targets).
  if (std::string(c.frame) == "FrameLobby") expected.insert("AvatarRenderTarget");
  // The switch to the room makes the friend menu itself, so it is visible without being listed in
  // the case.
  if (std::string(c.frame) == "FrameRoom") expected.insert({"StageRenderTarget", "FormFriendMenuPanel"});
  const std::map<std::string, CEGUI::Rectf> shown = visibleWindows();
  std::set<std::string> names;
  for (const auto& entry : shown) names.insert(entry.first);
  // Equal sets: a window that stays visible without belonging to the screen fails just as one that
  // is missing.
  EXPECT_EQ(names, expected);
  const CEGUI::Rectf screen(0, 0, 1024, 768);
  for (const auto& [name, r] : shown) {
    EXPECT_TRUE(r.left() >= screen.left() && r.top() >= screen.top() && r.right() <= screen.right() &&
                r.bottom() <= screen.bottom())
        << name << " " << r.left() << "," << r.top() << " " << r.right() << "," << r.bottom();
    EXPECT_GT(r.getWidth() * r.getHeight(), 0.0f) << name;
  }
  // Compares both ways round, because the loop below meets a pair in alphabetical order and not in
  // that of the table.
  auto allowed = [&c](const std::string& a, const std::string& b) {
    for (const auto& pair : c.overlaps)
      if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) return true;
    return false;
  };
  for (auto a = shown.begin(); a != shown.end(); ++a) {
    // Starts after a, so that each pair is looked at once and no window is compared with itself.
    for (auto b = std::next(a); b != shown.end(); ++b) {
      const CEGUI::Rectf& p = a->second;
      const CEGUI::Rectf& q = b->second;
      // The comparisons are strict, so windows that only touch do not overlap: one ending at 200
      // and one starting at 200 are fine.
      const bool overlap = p.left() < q.right() && q.left() < p.right() && p.top() < q.bottom() && q.top() < p.bottom();
      EXPECT_TRUE(!overlap || allowed(a->first, b->first)) << a->first << " over " << b->first;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, GuiMgrScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// Every picture a layout names is defined by an imageset of the staged tree.
TEST(GuiLayouts, EveryPictureTheLayoutsNameIsDefined) {
  namespace fs = std::filesystem;
  const std::string gui = VELA_FORMS_ENGINE_GUI;
  auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::set<std::string> defined;
  // The word boundary after "Image" keeps the second pattern off the Imageset element itself,
  // whose name would otherwise count as a picture.
  const std::regex setName("<Imageset[^>]*\\bname=\"([^\"]+)\""), imageName("<Image\\b[^>]*\\bname=\"([^\"]+)\"");
  for (const auto& entry : fs::directory_iterator(gui + "imagesets")) {
    if (entry.path().extension() != ".imageset") continue;
    // A named variable and not a temporary, since the matches below point into its characters.
    const std::string text = read(entry.path());
    std::smatch set;
    ASSERT_TRUE(std::regex_search(text, set, setName)) << entry.path();
    // A picture is entered as "set/image", the form in which the layouts name it.
    for (std::sregex_iterator it(text.begin(), text.end(), imageName), end; it != end; ++it)
      defined.insert(set[1].str() + "/" + (*it)[1].str());
  }
  // An empty folder or a pattern that no longer fits would show here, before it turns into an
  // error for every layout.
  ASSERT_GT(defined.size(), 100u);
  // Takes the properties whose name ends in "Image", whatever stands before it, and captures the
  // picture's name.
  const std::regex picture("<Property name=\"[A-Za-z]*Image\" value=\"([^\"]+)\"");
  int named = 0;
  for (const auto& entry : fs::directory_iterator(gui + "layouts")) {
    const std::string text = read(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it, ++named)
      EXPECT_EQ(defined.count((*it)[1].str()), 1u) << entry.path().filename() << ": " << (*it)[1].str();
  }
  // Most pictures come from the looks and the code; the layouts name a few.
  EXPECT_GT(named, 5);
}

// ---- files -----------------------------------------------------------------------------------------------

struct ChatFileCase {
  const char* name;
  const char* text;   // null: no file
  bool flags[5];      // public, private, in room, gift, automatic reply
  const char* reply;  // null: setAutoBackText not called
};

// Nested far deeper than the parser's stack allows.
const std::string kDeepChatFile = "<partial><chat>" + testxml::deepXml();

// Holds the characters of kDeepChatFile by pointer, so that string has to be defined above it and
// stay unchanged. A file that is absent or cannot be parsed leaves the defaults: four displays on,
// automatic reply off. A single value changes its own flag only, any number but 0 counts as on
// ("2" for private), and an element without a value keeps the default.
const ChatFileCase kChatFiles[] = {
    {"OnlyGiftOff",
     "<partial><chat><ShowGift value=\"0\"/></chat></partial>",
     {true, true, true, false, false},
     nullptr},
    {"Missing", nullptr, {true, true, true, true, false}, nullptr},
    {"Broken", "<partial><chat>", {true, true, true, true, false}, nullptr},
    {"NestedTooDeep", kDeepChatFile.c_str(), {true, true, true, true, false}, nullptr},
    {"AutoReply",
     "<partial><chat><ShowPublic value=\"0\"/><ShowPrivate value=\"2\"/><AutoBack><Auto value=\"1\"/>"
     "<Content value=\"\xe7\xa8\x8d\xe5\x90\x8e\"/></AutoBack></chat></partial>",
     {false, true, true, true, true},
     "稍后"},
    {"NoValueKeepsDefault",
     "<partial><chat><ShowInRoom/><AutoBack><Content value=\"\"/></AutoBack></chat></partial>",
     {true, true, true, true, false},
     nullptr},
};

// Prints the name in place of the struct's raw bytes.
void PrintTo(const ChatFileCase& c, std::ostream* os) { *os << c.name; }

class GuiMgrChatFile : public GuiMgr, public ::testing::WithParamInterface<ChatFileCase> {};

TEST_P(GuiMgrChatFile, ChatSettingsComeFromTheUserFile) {
  const ChatFileCase& c = GetParam();
  create();
  const std::string file = m_dir->file("user.xml");
  // For a null text nothing is written, but the path is still set, so the settings are read from a
  // file that does not exist.
  if (c.text) writeFile("user.xml", c.text);
  // Must come before getChatSet, because the file is read while that window is set up.
  m_mgr->setFilePaths(m_dir->path(), file);
  IGuiChatSet* set = m_mgr->getChatSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->isShowPublic(), c.flags[0]);
  EXPECT_EQ(set->isShowPrivate(), c.flags[1]);
  EXPECT_EQ(set->isShowInRoom(), c.flags[2]);
  EXPECT_EQ(set->isShowGift(), c.flags[3]);
  EXPECT_EQ(set->isAutoBack(), c.flags[4]);
  // The boxes show the flags (a display box is checked when its lines are not shown),
  // the reply box the text; an empty reply leaves the box empty.
  for (int n = 1; n <= 5; ++n) {
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(cegui("FormMessageSetPanel/Check" + std::to_string(n)));
    ASSERT_NE(box, nullptr);
    // The first four boxes mean "do not show" and so stand against their flag, the fifth follows
    // it. With only gifts off, box 4 is checked and the others are clear.
    EXPECT_EQ(box->isSelected(), n == 5 ? c.flags[4] : !c.flags[n - 1]) << n;
  }
  CEGUI::Window* reply = cegui("FormMessageSetPanel/Edit1");
  ASSERT_NE(reply, nullptr);
  // The reply box is a multi-line edit, which ends even an empty text with a line break.
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(reply->getText()), std::string(c.reply ? c.reply : "") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, GuiMgrChatFile, ::testing::ValuesIn(kChatFiles),
                         [](const ::testing::TestParamInfo<ChatFileCase>& info) { return info.param.name; });

TEST_F(GuiMgr, ExperienceTableAndRoleNames) {
  create();
  // The table has one entry for each level up to the one given under [max]. In the first case
  // section 2 has no exp and gives 0, in the second the section and key names differ in case, and
  // the last two have no levels and give an empty table.
  struct Case {
    const char* ini;
    std::vector<int> table;
  } cases[] = {
      {"[max]\nlevel=3\n[1]\nexp=100\n[2]\nother=5\n[3]\nexp=900\n", {100, 0, 900}},
      {"[MAX]\nLevel=2\n[1]\nexp=7\n[2]\nexp=8\n", {7, 8}},
      {"[max]\nlevel=0\n[1]\nexp=7\n", {}},
      {"[other]\nlevel=2\n", {}},
  };
  for (const Case& c : cases) {
    // Each round overwrites the file, and each load must replace the table of the round before; an
    // old rest would show in the two empty cases.
    writeFile("exp/exp_level.ini", c.ini);
    m_mgr->loadExpTable(m_dir->file("exp").c_str());
    EXPECT_EQ(Gui::Core::experienceTable(), c.table) << c.ini;
  }
  // A level above 999 names a section of four digits.
  writeFile("exp/exp_level.ini", "[max]\nlevel=1001\n[1000]\nexp=5\n[1001]\nexp=6\n");
  m_mgr->loadExpTable(m_dir->file("exp").c_str());
  ASSERT_EQ(Gui::Core::experienceTable().size(), 1001u);
  // Level n stands at index n - 1, so level 1000 is entry 999.
  EXPECT_EQ(Gui::Core::experienceTable()[999], 5);
  EXPECT_EQ(Gui::Core::experienceTable()[1000], 6);
  EXPECT_EQ(Gui::Core::experienceLevelCount(), 1001);
  m_mgr->loadExpTable(m_dir->file("nowhere").c_str());
  // A folder without the file empties the table; the 1001 levels loaded before do not stay.
  EXPECT_TRUE(Gui::Core::experienceTable().empty());
  // A folder longer than 256 characters is read all the same.
  const std::string deep = "exp/" + std::string(200, 'd') + "/" + std::string(120, 'e');
  writeFile(deep + "/exp_level.ini", "[max]\nlevel=1\n[1]\nexp=42\n");
  m_mgr->loadExpTable(m_dir->file(deep).c_str());
  EXPECT_EQ(Gui::Core::experienceTable(), std::vector<int>{42});

  const std::pair<int, std::string> roles[] = {{1000, "室主"},       {1001, "副室主"}, {1002, "主持人"},
                                               {1003, "主持人助理"}, {1004, "会员"},   {1005, "普通用户"},
                                               {1006, "GM"},         {999, ""},        {1007, ""}};
  // 1000 to 1006 have names; the numbers just outside, 999 and 1007, give an empty string.
  for (const auto& r : roles) EXPECT_EQ(m_mgr->getRoleName(r.first), r.second) << r.first;
}

// ---- services ---------------------------------------------------------------------------------------------

TEST_F(GuiMgr, UiCommandTakesGbkArgumentsAndAnswersInGbk) {
  create();
  m_mgr->getShop();
  // Starts with a text, so that the empty answer below shows the command has cleared it.
  std::string result = "x";
  EXPECT_EQ(m_mgr->executeCommand({"ui", "settext", "FormShopPanel/Text1", "金币"}, &result), 0);
  EXPECT_EQ(cegui("FormShopPanel/Text1")->getText(), Ci::CUtility::mbc2CeguiString("金币"));
  EXPECT_EQ(result, "");
  m_mgr->executeCommand({"ui", "show", "没有"}, &result);
  // The unknown name comes back in the answer, in the same encoding in which it was given.
  EXPECT_EQ(result, "没有 窗口不存在");
  // A caller that does not want the answer may pass null.
  EXPECT_EQ(m_mgr->executeCommand({"ui", "help"}, nullptr), 0);
}

TEST_F(GuiMgr, VisibilityAndTheModalStack) {
  create();
  EXPECT_TRUE(m_mgr->isVisible());
  m_mgr->setVisible(false);
  EXPECT_FALSE(m_mgr->isVisible());
  m_mgr->setVisible(true);
  // Hidden with an ancestor.
  cegui("Root")->hide();
  EXPECT_FALSE(m_mgr->isVisible());
  cegui("Root")->show();
  EXPECT_EQ(m_mgr->getModalCount(), 0);
  m_mgr->getShop();
  // Through the form and not the shop's interface, to put it on the modal stack.
  as<CGuiFormShop>(34)->showModal();
  EXPECT_EQ(m_mgr->getModalCount(), 1);
  m_mgr->closeModalForms(true);
  EXPECT_EQ(m_mgr->getModalCount(), 0);
  // With hide set the closed form also disappears, besides leaving the stack.
  EXPECT_FALSE(cegui("FormShopPanel")->isVisible());
}

TEST_F(GuiMgr, FrameStatisticsWindowFillsOnlyWhileShown) {
  create();
  IGuiFPS* fps = m_mgr->getFPS();
  Gui::_tGuiFrameStats stats;
  stats.lastFPS = 30;
  stats.avgFPS = 59.996f;
  stats.triangleCount = 12;
  stats.batchCount = 3;
  fps->setFrameStats(stats);
  // Hidden, the window ignores the numbers, and they are not kept for later: they have to be sent
  // again after show().
  EXPECT_EQ(cegui("FormFPSPanel/Text2")->getText(), "");
  fps->show();
  fps->setFrameStats(stats);
  EXPECT_EQ(cegui("FormFPSPanel/Text1")->getText(), "30.00");
  // Two decimals, rounded: 59.996 becomes 60.00.
  EXPECT_EQ(cegui("FormFPSPanel/Text2")->getText(), "60.00");
  EXPECT_EQ(cegui("FormFPSPanel/Text5")->getText(), "12");
  EXPECT_EQ(cegui("FormFPSPanel/Text6")->getText(), "3");
}

// ---- failures ------------------------------------------------------------------------------------------------

TEST_F(GuiMgr, MissingPanelLayoutGivesAnInertWindowAndAnErrorLine) {
  // One window that lives under the root and one that lives in a frame, as the two are attached in
  // different ways.
  create({"FormShopPanel", "FormStagePanel"});
  m_mgr->setMoney(1, 2);
  IGuiShop* shop = m_mgr->getShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(m_mgr->window(34)->isAttached());
  // The window without a layout is kept and handed out again; the load is not tried anew at each
  // request.
  EXPECT_EQ(m_mgr->getShop(), shop);
  EXPECT_TRUE(logged("FormShopPanel.layout"));
  // An inert window in a frame: shown, ticked and destroyed without trouble.
  m_mgr->switchFrame("FrameRoom");
  m_mgr->getStage();
  m_mgr->update(0.2f);
  m_mgr->switchFrame("FrameLobby");
  // The lobby switch destroys it like any stage, with no panel to take down.
  EXPECT_EQ(m_mgr->window(18), nullptr);
}

TEST_F(GuiMgr, CreateCompletesWithoutTheStatisticsPanel) {
  create({"FormFPSPanel"});
  ASSERT_NE(m_mgr->getFPS(), nullptr);
  // The object exists without a panel, so callers need no null check; show and setFrameStats below
  // must cope with that.
  EXPECT_FALSE(m_mgr->fps()->isAttached());
  m_mgr->getFPS()->show();
  m_mgr->getFPS()->setFrameStats(Gui::_tGuiFrameStats());
  EXPECT_TRUE(logged("FormFPSPanel.layout"));
  // The end line shows that create went through its remaining phases after the failed panel.
  EXPECT_TRUE(logged("CGuiFormMgr::create() 完成创建"));
  EXPECT_NE(Root::getSingleton()->getFrame("FrameRoom"), nullptr);
}

TEST(GuiMgrNull, DestroyGuiWithNullDoesNothing) { destroyGui(nullptr); }

}  // namespace
}  // namespace formstest

namespace formstest {
namespace {

TEST_F(GuiMgr, RoundsOfCreateSwitchAndDestroyInOneSystem) {
  // Repeats the whole life of the interface in one CEGUI system; names, factories or windows left
  // over from one round would disturb the next.
  for (int round = 0; round < 3; ++round) {
    if (round == 0) {
      create();
    } else {
      // The layouts of the first round are still in the folder, so only the manager is made again.
      // It also has to work without a UI manager.
      m_mgr = static_cast<CGuiFormMgr*>(createGui(nullptr));
    }
    m_mgr->switchFrame("FrameLogin");
    m_mgr->getLogin();
    m_mgr->getSystemMenu();
    m_mgr->getMsgBoxLogin();
    m_mgr->update(0.2f);
    m_mgr->switchFrame("FrameLobby");
    m_mgr->getMyInfo();
    m_mgr->getRoomList();
    m_mgr->switchFrame("FrameRoom");
    m_mgr->getStage();
    m_mgr->getChat();
    m_mgr->getPlayerVideo();
    // Leaves the room once more, so that destroyGui meets a manager whose room windows have
    // already been destroyed.
    m_mgr->switchFrame("FrameLogin");
    destroyGui(m_mgr);
    // Already destroyed; TearDown passes this null to destroyGui, which ignores it.
    m_mgr = nullptr;
    // The root outlives the manager. Its windows go first, then it lets go of the sheet, and only
    // then is the sheet destroyed.
    Root::getSingleton()->clear();
    Root::getSingleton()->detach();
    if (CEGUI::Window* sheet = Window::findCeguiWindow("Root"))
      CEGUI::WindowManager::getSingleton().destroyWindow(sheet);
    // CEGUI only puts destroyed windows aside and frees them here, so that the next round starts
    // without them.
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
  }
}

}  // namespace
}  // namespace formstest

namespace formstest {
namespace {

TEST_F(GuiMgr, SystemMenuBlinksOnEveryUpdateNotOnlyOnTicks) {
  create();
  CGuiFormSystemMenu* menu = dynamic_cast<CGuiFormSystemMenu*>(m_mgr->getSystemMenu());
  ASSERT_NE(menu, nullptr);
  CEGUI::Window* image = cegui("FormSystemMenuPanel/Button5/Image8");
  ASSERT_NE(image, nullptr);
  // The images are shown first, so the first toggle after the blink time hides them.
  menu->setBlinkImagesVisible(true);
  menu->setBlinking(true);
  m_mgr->update(0.1f);
  m_mgr->update(0.1f);  // a tick, but 0.2 s is not past the blink time
  EXPECT_TRUE(image->isVisible());
  // The time is now 0.21 s, past the 0.2 s. Counting on ticks alone, these 0.01 s would still be
  // waiting and the image would stay.
  m_mgr->update(0.01f);  // no tick: the images toggle all the same
  EXPECT_FALSE(image->isVisible());
  menu->setBlinking(false);
  // Stopping the blinking leaves the image as the last toggle had it and does not show it again.
  EXPECT_FALSE(image->isVisible());
}

}  // namespace
}  // namespace formstest
