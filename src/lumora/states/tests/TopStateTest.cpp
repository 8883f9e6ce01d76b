// The top state's own handlers on the real framework: a recording child state, the
// program's frame as the states' host over a temporary client tree, the kit's recording
// windows, facade, scene and network plug-in, and the real polled services.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramTree.h"
#include "clientkit/Doubles.h"
#include "clientkit/DragWindows.h"
#include "clientkit/EventStates.h"
#include "clientkit/MediaDoubles.h"
#include "clientkit/StateHost.h"
#include "http/ScriptedHttpPeer.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/CFrameApp.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/net/CNetMgr.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/LogUploader.h"
#include "lumora/stores/CDownloadUtil.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/CUploadHttp.h"
#include "lumora/stores/tests/FastDownloads.h"
#include "oskit/Text.h"
#include "sound/AvDeviceList.h"
#include "stagecore/CUtility.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

// A child of the top state that handles none of the top state's own events and records,
// in the kit's event log, the events the top state and the services raise on it.
struct TopChild : StateMachine::Link<TopChild, CStateGameNew>, kit::EventRecorder<TopChild> {
  TopChild() : EventRecorder("TopChild") {}
  // Shared by all instances of this state, because the machine creates the state object and a test
  // has no direct hold on it. The fixture clears it before each machine starts.
  static kit::EventAction action;
  // The top state's own handler requests CStateInit, which would take the machine out of this
  // recording state. The empty override keeps it here.
  void eventAppStart() override {}
  void eventNetSystemAnnouncement(int kind, const std::string& text) override {
    event<void>("eventNetSystemAnnouncement", kind, text);
  }
  void eventGuiOpenRechargePage() override { event<void>("eventGuiOpenRechargePage"); }
  // Records the number of gifts instead of the list, which is enough to show that the shop's
  // answer arrived.
  void eventShopOnNotify10(const std::vector<Gui::_tGuiRoomGift>& gifts) override {
    event<void>("eventShopOnNotify10", static_cast<int>(gifts.size()));
  }
  void eventNetOnLogin(int result, const std::string& text) override { event<void>("eventNetOnLogin", result, text); }
  void eventUploadFinished(int result, const std::string& text) override {
    event<void>("eventUploadFinished", result, text);
  }
  void eventDownloadFinished(unsigned char result, unsigned char kind, const std::string& path,
                             const std::string& text) override {
    // The two bytes are widened to int, so they are recorded as numbers and not as characters.
    event<void>("eventDownloadFinished", static_cast<int>(result), static_cast<int>(kind), path, text);
  }
};
kit::EventAction TopChild::action;

namespace {

namespace fs = std::filesystem;
typedef std::vector<std::string> Lines;

// One log for the state's events and for the recording interfaces. Because they share it, a test
// can compare the order of calls across different services, not just within one.
kit::CallLog& calls() { return kit::eventCalls(); }

// The setup window answers the camera it was told; the window manager runs its commands.
class SetupWindow : public kit::RecIGuiSetup {
 public:
  using kit::RecIGuiSetup::RecIGuiSetup;
  // The base call leaves the usual log line and fills the record first; then the device path is
  // replaced by the camera index as text, so camera 1 gives "1". The return value tells the caller
  // whether the video settings changed.
  bool getVideoSet(Gui::_tGuiVideoSet* video) override {
    kit::RecIGuiSetup::getVideoSet(video);
    video->devicePath = std::to_string(camera);
    return changed;
  }
  int camera = 0;
  bool changed = false;
};

class Windows : public kit::RecIGuiMgr {
 public:
  explicit Windows(kit::CallLog* log) : kit::RecIGuiMgr(log), setup(log, "Setup") {}
  // The base version is called for its log line alone. Its own window is passed over in favour of
  // the one whose answers a test can set.
  IGuiSetup* getSetup() override {
    kit::RecIGuiMgr::getSetup();
    return &setup;
  }
  // The answer is written after the base call, so the test's text is the one that remains. A
  // caller may pass null when it wants no answer.
  int executeCommand(const std::vector<std::string>& words, std::string* result) override {
    kit::RecIGuiMgr::executeCommand(words, result);
    if (result) *result = commandAnswer;
    return 0;
  }
  SetupWindow setup;
  std::string commandAnswer;
};

// The facade hands out the device lists the test sets.
class Facade : public kit::RecIAv {
 public:
  using kit::RecIAv::RecIAv;
  // Logs through the base class, then hands out the raw pointer the test has set. The list stays
  // owned by the test and has to outlive the event that reads it.
  void enumVideoDevice(_tAvDeviceList** list) override {
    kit::RecIAv::enumVideoDevice(list);
    *list = cameras;
  }
  int enumAudioInputDevice(_tAvDeviceList** list) override {
    kit::RecIAv::enumAudioInputDevice(list);
    *list = inputs;
    return 0;
  }
  int enumAudioOutputDevice(_tAvDeviceList** list) override {
    kit::RecIAv::enumAudioOutputDevice(list);
    *list = outputs;
    return 0;
  }
  // Null until a test sets it, which is also how the case of no list at all is produced.
  _tAvDeviceList* cameras = nullptr;
  _tAvDeviceList* inputs = nullptr;
  _tAvDeviceList* outputs = nullptr;
};

// Device names as the facade keeps them.
struct Devices {
  // The list points into pointers, and those point into texts, all within this object. A copied or
  // moved Devices could still refer to the old one's memory, so it is used as a named local that
  // stays in place and whose names are not changed.
  explicit Devices(std::vector<std::string> names) : texts(std::move(names)) {
    for (std::string& t : texts) pointers.push_back(&t[0]);
    // With no names the array pointer is null and the count 0, so an empty list differs from a
    // missing list.
    list.names = pointers.empty() ? nullptr : pointers.data();
    list.count = static_cast<int>(pointers.size());
  }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  _tAvDeviceList list;
};

// The chat object's system prompts go to the log.
class PromptChat : public CChat {
 protected:
  // Replaces the display of the prompt with a log line of channel and text, so no chat window is
  // needed.
  void _showSystemPrompt(int channel, const std::string& text) override {
    calls().calls.push_back(kit::Call{"CChat", "CChat", "showSystemPrompt", {channel, text}});
  }
};

// The program's frame without an engine or a window; its close requests are counted.
class TestFrame : public CFrameApp {
 public:
  // Counts the close messages in the frame's posted queue. Nothing is removed here, so the number
  // grows over a test: 1 after the first confirmed close, 2 after the next request.
  size_t closeRequests() const {
    size_t n = 0;
    for (const Posted& p : m_posted) n += p.message == 0x0010;  // WM_CLOSE
    return n;
  }
};

// The main window for the adapters' drag: every cursor read is a line of the log.
class DragWindow : public kit::RecDragWindow {
 public:
  // Adds a line of its own before the base answers, because an adapter step that reads the cursor
  // during a drag has no other visible trace for the frame pump test.
  bool cursorPosition(int& x, int& y) override {
    calls().calls.push_back(kit::Call{"drag", "drag", "cursorPosition", {}});
    return kit::RecDragWindow::cursorPosition(x, y);
  }
};

// The song library's frame step is a line of the log.
class RecordingLibrary : public CSongStorage {
 public:
  explicit RecordingLibrary(IGuiMgr* gui) : CSongStorage(gui, nullptr, nullptr, nullptr) {}
  // The real update is not called, so the step leaves its line without any library work being
  // done.
  void update(float elapsed) override {
    calls().calls.push_back(kit::Call{"CSongStorage", "CSongStorage", "update", {elapsed}});
  }
};

// The bridge without a plug-in: every handler registered, listener calls queued by the test.
class TestBridge : public Net::CNetMgr {
 public:
  // Handlers are registered without loading a plug-in. A listener call made by a test is then
  // queued in the bridge and comes out as a state event when the frame pump reaches it.
  TestBridge() { _registerHandlers(); }
};

// Bounded real-time wait.
bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
  // A steady clock keeps the limit right even if the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    // The deadline is looked at after the condition has failed, so a condition that is already
    // true returns at once, even with a limit of zero.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Builds a temporary client tree, the program's frame over it and a machine in TopChild. Tests
// place the services they need in the record, dispatch an event to the top state and compare the
// lines left in the shared log. Fields they leave alone are null, which is how the missing-service
// cases are made.
class TopStateTest : public ::testing::Test {
 protected:
  // The order matters: the frame reads its folders and file names from the tree, the states find
  // the frame as their host, and the services record exists once the machine has entered its first
  // state.
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    statetest::writeProgramTree(dir,
                                "<DirUserConfig Path=\"userdata/config\"/><DirGoodsImage Path=\"goods\"/>"
                                "<DirUserSong Path=\"userdata/song\"/><DirConfig Path=\"config\"/>"
                                "<DirUserLog Path=\"userdata/log\"/>",
                                "<FileCfgSongStorage Name=\"songstorage.xml\"/>"
                                "<FileStorageDb Name=\"storage.db\"/><FileUserCfgGood Name=\"goods.xml\"/>"
                                "<FileUserCfgSongStorageDb Name=\"song.db\"/><FileUserCfgSong Name=\"songs.xml\"/>"
                                "<FileUserCfgSongEx Name=\"songsex.xml\"/>",
                                {"userdata/config", "userdata/song", "userdata/log", "goods", "config"});
    frame = std::make_unique<TestFrame>();
    // Stops here if the tree was not read, since every path used later comes from this media
    // object.
    ASSERT_TRUE(frame->media().loaded());
    kit::resetEventStates();
    TopChild::action = nullptr;
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<TopChild>());
    ClientMachine::set(machine.get());
    // The record belongs to the machine. This pointer is a shortcut for the tests and is valid
    // until the machine is reset in TearDown.
    services = machine->box();
    ASSERT_NE(services, nullptr);
    // Drops what start-up recorded, so a test begins with an empty log.
    calls().clear();
  }
  // Taken down in reverse: first the accessor, so no event can reach the machine, then the machine
  // with its states, then the frame those states use as their host.
  void TearDown() override {
    ClientMachine::set(nullptr);
    machine.reset();
    frame.reset();
    Frame::setProgramFolderOverride("");
    calls().clear();
  }

  // The lines of the named interfaces ("state" for the child's events).
  Lines lines(const std::vector<std::string>& ifaces) const { return calls().lines(ifaces); }
  std::string mediaRoot() const { return dir.file("media/Sonara"); }

  testlog::Scope log;
  testsupport::TempDir dir{"topstate"};
  Windows gui{&calls()};
  Facade av{&calls()};
  kit::RecISceneBase scene{&calls()};
  kit::RecINet net{&calls()};
  std::unique_ptr<TestFrame> frame;
  std::unique_ptr<ClientMachine::Machine> machine;
  CStateGameNew::Box* services = nullptr;
};

// ---- Life cycle -----------------------------------------------------------------------------

TEST_F(TopStateTest, TheTopStateLogsItsEntryAndInitAndRequestsTheStartAndTheRelease) {
  // A second machine starts in the top state itself, because TopChild swallows the start event.
  // The fixture's machine stays alive beside it.
  ClientMachine::Machine top(StateMachine::makeAlias<CStateGameNew>());
  EXPECT_TRUE(log.contains(0, "game  ：CStateGame - entry()"));
  EXPECT_TRUE(log.contains(0, "game  ：CStateGame - init() \n"));
  ClientMachine::set(&top);
  ClientMachine::dispatch(&CStateGameNew::eventAppStart);
  EXPECT_TRUE(top.isCurrent<CStateInit>());
  // CStateInit is current by now, so the release request also shows that a state below the top one
  // inherits this handler.
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
  EXPECT_TRUE(top.isCurrent<CStateReleaseNew>());
  // The accessor goes back to the fixture's machine before the local one is destroyed at the end
  // of the body.
  ClientMachine::set(machine.get());
}

// ---- The frame pump -------------------------------------------------------------------------

// Every service of the pump, each with work waiting for the main thread.
class FramePumpTest : public TopStateTest {
 protected:
  // Puts a service in each of the eight record fields the pump is tested with. The uploads and
  // downloads need no field; they are polled independently of the record.
  void SetUp() override {
    TopStateTest::SetUp();
    // The shop request and the download both depend on local work finishing, so a peer that did
    // not start would show up later as a timeout. This stops earlier, at the cause.
    ASSERT_TRUE(peer.running());
    peer::HttpReply file;
    file.body = "data";
    peer.script("/file", file);
    shop = std::make_unique<CShop>();
    // The adapters work on the recording scene, the recording windows and the logging drag window,
    // so each effect of their step ends up in the shared log.
    adapters = std::make_unique<CGuiMgr>(&scene, &gui, &dragWindow);
    adapters->registerListeners(&gui);
    // The system menu's adapter starts a drag: each adapter step reads the cursor.
    for (const kit::Call& call : calls().of("IGuiMgr", "registerListener"))
      if (call.arg<unsigned short>(0) == 19) static_cast<IGuiSystemMenu::IListener*>(call.arg<void*>(1))->onDragStart();
    library = std::make_unique<RecordingLibrary>(&gui);
    // A list with a single item, so the updater is done when its finished count reaches 1.
    dir.write("media/Sonara/config/update.xml",
              "<?xml version=\"1.0\" encoding=\"gbk\"?><UpdateList><Item type=\"3\" url=\"http://127.0.0.1:1/c\" "
              "localpath=\"d\" unzippath=\"songs\" filename=\"version.xml\"/></UpdateList>");
    // The record holds plain pointers and owns none of these objects. Each must stay alive until
    // its field is cleared.
    services->mShop = shop.get();
    services->mNetMgr = &bridge;
    services->mGuiMgr = adapters.get();
    services->mGui = &gui;
    services->mSongStorage = library.get();
    services->mAv = &av;
    services->mScene = &scene;
  }
  void TearDown() override {
    // Fields are cleared before their owners are reset, so the record does not point to a
    // destroyed service. The updater goes before the library, because it was built with a pointer
    // to it.
    services->mUpdate = nullptr;
    updater.reset();
    // The library's and the shop's workers end before the frame they write to.
    services->mSongStorage = nullptr;
    library.reset();
    services->mShop = nullptr;
    shop.reset();
    TopStateTest::TearDown();
  }

  // Work for every service: a finished shop request, a queued network call, a finished
  // updater item, a failed upload and a finished download.
  void prime() {
    // No pending request means that the worker is done, yet the answer still waits in the shop for
    // the main thread. The event is raised when the pump takes its shop step.
    shop->postOpenGifts();
    ASSERT_TRUE(waitUntil([&] { return shop->pendingCount() == 0; }));
    // Queued in the bridge, not delivered here: the child sees eventNetOnLogin during the next
    // pump.
    bridge.onLogin(0, "ok");
    // A new updater: the song list reloads once after its start.
    CUpdate::Options manual;
    // Without its own thread the updater moves on just through the passes below, which makes its
    // state predictable when the frame is dispatched.
    manual.startThread = false;
    // The assignment that follows destroys the updater of the previous round, so the record lets
    // go of it first.
    services->mUpdate = nullptr;
    updater = std::make_unique<CUpdate>(&gui, nullptr, library.get(), nullptr, nullptr, nullptr, manual);
    updater->loadItemList(dir.file("media/Sonara/config/update.xml"));
    updater->runPass();
    updater->runPass();
    ASSERT_EQ(updater->finishedCount(), 1u);
    services->mUpdate = updater.get();
    // The file does not exist, so the upload ends in failure without needing a server. A failed
    // upload also raises the finished event, which is all the pump test looks for.
    ASSERT_TRUE(upload.upload(dir.file("missing.png"), "127.0.0.1", "/up"));
    // Idle means that the upload worker has finished; its result is still to be delivered by the
    // pump.
    ASSERT_TRUE(waitUntil([&] { return upload.isIdle(); }));
    const std::string url = peer.url("/file");
    ASSERT_TRUE(downloads.download(url, dir.file("got.bin"), 4, "", nullptr));
    // Waits on the downloader's own task state, because the finished event is raised by the pump
    // and cannot serve as the signal. The null check covers the time before a downloader exists.
    ASSERT_TRUE(waitUntil([&] {
      HttpDownloader::_tTaskState state;
      return fast.last() && fast.last()->getTaskState(url, state) && state.state == HttpDownloader::TS_FINISHED;
    }));
  }

  // One frame; the steps it took by the lines they left, each step once.
  Lines pump() {
    // Clears what prime() recorded, so the lines translated below come from one frame.
    calls().clear();
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.5f);
    // Maps the start of a log line to the step that causes it. Some steps are seen through their
    // own update call, others through the event or window call their waiting work leads to.
    const std::vector<std::pair<std::string, std::string>> marks = {
        {"state.eventShopOnNotify10", "shop"},    {"state.eventNetOnLogin", "bridge"},
        {"drag.cursorPosition", "adapters"},      {"IGuiMgr.update", "window manager"},
        {"CSongStorage.update", "song library"},  {"IAv.update", "facade"},
        {"ISceneBase.update", "scene"},           {"IGuiMgr.getSong", "updater"},
        {"state.eventUploadFinished", "uploads"}, {"state.eventDownloadFinished", "downloads"},
    };
    Lines steps;
    // The mark must be followed by an opening bracket, so "IGuiMgr.update" does not match a longer
    // method name. Repeats in a row count once: several cursor reads make one "adapters", as do
    // two shop answers when one was left over. A step that came back after another step would be
    // listed again and fail the comparison.
    for (const std::string& line : calls().lines())
      for (const auto& mark : marks)
        if (line.compare(0, mark.first.size() + 1, mark.first + "(") == 0 &&
            (steps.empty() || steps.back() != mark.second))
          steps.push_back(mark.second);
    return steps;
  }

  // Declared ahead of the uploads and downloads below, and so destroyed after them.
  storetest::FastDownloads fast;
  peer::ScriptedHttpPeer peer;
  DragWindow dragWindow;
  std::unique_ptr<CShop> shop;
  TestBridge bridge;
  std::unique_ptr<CGuiMgr> adapters;
  std::unique_ptr<RecordingLibrary> library;
  std::unique_ptr<CUpdate> updater;
  CUploadHttp upload;
  CDownloadUtil downloads;
};

// Serves as the expected order and as an index: the first eight entries stand in the same order as
// the record fields switched off one by one in the missing-service test.
const Lines kAllSteps = {"shop",   "bridge", "adapters", "window manager", "song library",
                         "facade", "scene",  "updater",  "uploads",        "downloads"};

TEST_F(FramePumpTest, EveryServiceIsPumpedInOrder) {
  prime();
  EXPECT_EQ(pump(), kAllSteps);
}

TEST_F(FramePumpTest, AMissingServiceSkipsItsStepAlone) {
  CStateGameNew::Box& box = *services;
  // The position of an entry is the position of its step in kAllSteps. Uploads and downloads have
  // no entry, since no field of the record controls them.
  const std::vector<std::function<void(bool)>> fields = {
      [&](bool on) { box.mShop = on ? shop.get() : nullptr; },
      [&](bool on) { box.mNetMgr = on ? &bridge : nullptr; },
      [&](bool on) { box.mGuiMgr = on ? adapters.get() : nullptr; },
      [&](bool on) { box.mGui = on ? &gui : nullptr; },
      [&](bool on) { box.mSongStorage = on ? library.get() : nullptr; },
      [&](bool on) { box.mAv = on ? &av : nullptr; },
      [&](bool on) { box.mScene = on ? &scene : nullptr; },
      [&](bool on) { box.mUpdate = on ? updater.get() : nullptr; },
  };
  for (size_t missing = 0; missing < fields.size(); ++missing) {
    // A step left out keeps its work; the next case's frame delivers it with its own.
    prime();
    // Switched off after prime(), because prime() itself puts the updater into the record and
    // would undo the change for that case.
    fields[missing](false);
    Lines expected = kAllSteps;
    // For missing = 2 this removes "adapters" and leaves the other nine, so the order of the
    // remaining steps is checked too.
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(missing));
    EXPECT_EQ(pump(), expected) << "without " << kAllSteps[missing];
    // Put back before the next round, so that exactly one service is missing in each frame.
    fields[missing](true);
  }
}

// ---- Frame statistics -----------------------------------------------------------------------

// A host whose render window has statistics.
class StatsHost : public kit::StateHost {
 public:
  // Keeps a reference to the frame's media, so this host must not outlive the frame it was made
  // from.
  explicit StatsHost(const CFrameMedia& media) : m_media(media) {}
  const CFrameMedia& media() const override { return m_media; }
  // Returning true tells the caller that statistics exist and that the record was filled; the
  // program's frame in this fixture offers none.
  bool frameStats(Gui::_tGuiFrameStats& out) const override {
    out = stats;
    return true;
  }
  Gui::_tGuiFrameStats stats;

 private:
  const CFrameMedia& m_media;
};

TEST_F(TopStateTest, TheFrameEndHandsTheStatisticsToTheWindowAndTheAverageToTheFacade) {
  StatsHost host(frame->media());
  host.stats.lastFPS = 31;
  host.stats.avgFPS = 29.5f;
  host.stats.bestFPS = 60;
  host.stats.worstFPS = 12;
  host.stats.triangleCount = 4000;
  host.stats.batchCount = 70;
  // The current host is remembered and put back right after the event. The replacement is a local,
  // and later code must not find it as the host once the test has ended.
  IStateHost* frameHost = StateHost::get();
  StateHost::set(&host);
  services->mGui = &gui;
  services->mAv = &av;
  ClientMachine::dispatch(&CStateGameNew::eventFrameEnded);
  StateHost::set(frameHost);
  const std::vector<kit::Call> shown = calls().of("IGuiFPS", "setFrameStats");
  ASSERT_EQ(shown.size(), 1u);
  const Gui::_tGuiFrameStats& s = shown[0].arg<Gui::_tGuiFrameStats>(0);
  // Each statistic has a different value, so two fields exchanged on the way to the window would
  // be noticed.
  EXPECT_EQ(std::vector<float>({s.lastFPS, s.avgFPS, s.bestFPS, s.worstFPS}), std::vector<float>({31, 29.5f, 60, 12}));
  EXPECT_EQ(s.triangleCount, 4000);
  EXPECT_EQ(s.batchCount, 70);
  // Of all the statistics, the facade is given the average alone: 29.5, not the last value of 31.
  EXPECT_EQ(lines({"IAv"}), (Lines{"IAv.setFrameRate(29.5)"}));
  // The frame without a render window has none.
  calls().clear();
  // Both services are still in the record, so the silence is due to the host's missing statistics
  // and not to a missing window or facade.
  ClientMachine::dispatch(&CStateGameNew::eventFrameEnded);
  EXPECT_TRUE(calls().calls.empty());
}

// ---- Keys, mouse and window messages --------------------------------------------------------

TEST_F(TopStateTest, F1TogglesTheStatisticsWindowOnlyWithAWindowManager) {
  // The line count shows that without a window manager the key is not even logged, while the scene
  // receives it all the same.
  const size_t before = log.lines().size();
  services->mScene = &scene;
  ClientMachine::dispatch(&CStateGameNew::eventKeyInput, uint16_t(59));
  EXPECT_EQ(log.lines().size(), before);
  services->mGui = &gui;
  ClientMachine::dispatch(&CStateGameNew::eventKeyInput, uint16_t(59));
  ClientMachine::dispatch(&CStateGameNew::eventKeyInput, uint16_t(59));
  // The first press that finds a window manager shows the window and the second hides it. The
  // earlier press without one has not changed that order.
  EXPECT_EQ(lines({"IGuiFPS"}), (Lines{"IGuiFPS.show()", "IGuiFPS.hide()"}));
  EXPECT_TRUE(log.contains(0, "game  ：键F1: 显示帧数信息 \n"));
  // Three presses, three calls: the scene gets the key whether or not the top state used it.
  EXPECT_EQ(lines({"ISceneBase"}),
            (Lines{"ISceneBase.onDebugKey(59)", "ISceneBase.onDebugKey(59)", "ISceneBase.onDebugKey(59)"}));
}

TEST_F(TopStateTest, F2SwitchesTheFrameLimitOffAndBack) {
  frame->config().iConfigFrameLimit = 30;
  // Makes the limit set in the configuration the current one, so the key has a value of 30 to
  // switch off and return to.
  frame->resetFrameLimit();
  ASSERT_EQ(frame->getFrameLimit(), 30);
  services->mScene = &scene;
  ClientMachine::dispatch(&CStateGameNew::eventKeyInput, uint16_t(60));
  // A limit of zero or less means no limit, and the timer then runs at its shortest period of 1.
  EXPECT_LE(frame->getFrameLimit(), 0);
  EXPECT_EQ(frame->timerPeriod(), 1u);
  EXPECT_TRUE(log.contains(0, "game  ：键F2：开关帧数限制\n"));
  ClientMachine::dispatch(&CStateGameNew::eventKeyInput, uint16_t(60));
  EXPECT_EQ(frame->getFrameLimit(), 30);
  // A limit of 30 frames gives 1000 / 30 = 33 milliseconds in whole numbers.
  EXPECT_EQ(frame->timerPeriod(), 33u);
  // Other keys only reach the scene.
  ClientMachine::dispatch(&CStateGameNew::eventKeyInput, uint16_t(30));
  EXPECT_EQ(frame->getFrameLimit(), 30);
  EXPECT_EQ(lines({"ISceneBase"}),
            (Lines{"ISceneBase.onDebugKey(60)", "ISceneBase.onDebugKey(60)", "ISceneBase.onDebugKey(30)"}));
  EXPECT_TRUE(lines({"IGuiFPS"}).empty());
}

TEST_F(TopStateTest, TheMouseGoesToTheScene) {
  const OIS::MouseEvent event(nullptr, OIS::MouseState());
  ClientMachine::dispatch(&CStateGameNew::eventMouseInput, event);
  // Without a scene in the record the mouse event is dropped, and nothing else receives it.
  EXPECT_TRUE(calls().calls.empty());
  services->mScene = &scene;
  ClientMachine::dispatch(&CStateGameNew::eventMouseInput, event);
  EXPECT_EQ(lines({"ISceneBase"}), (Lines{"ISceneBase.onMouseMove({})"}));
}

TEST_F(TopStateTest, WindowMessagesGoToTheInputSystemAndTheFocusChangesFollowWhateverItAnswers) {
  // Without a window manager there is no input system to ask, so the message counts as not
  // handled.
  EXPECT_FALSE(ClientMachine::dispatch(&CStateGameNew::eventWindowMessage, uintptr_t(1), uint32_t(8), uintptr_t(0),
                                       intptr_t(0)));
  EXPECT_TRUE(calls().calls.empty());
  services->mGui = &gui;
  struct Case {
    uint32_t message;
    bool answer;
    // The calls expected after the input system has seen the message, in order. An empty list
    // means that nothing more happens.
    Lines after;  // past the input system's line
  };
  // Each message appears with both answers. The follow-up calls are the same in the two rows, so
  // they do not depend on what the input system says: 8 cancels a drag and mutes the sound, 7
  // unmutes it, and 0x0102 does nothing further.
  const std::vector<Case> cases = {
      {8, true, {"IGuiSystemMenu.cancelDrag()", "IGuiLogin.setSoundMuted(true)"}},
      {8, false, {"IGuiSystemMenu.cancelDrag()", "IGuiLogin.setSoundMuted(true)"}},
      {7, true, {"IGuiLogin.setSoundMuted(false)"}},
      {7, false, {"IGuiLogin.setSoundMuted(false)"}},
      {0x0102, true, {}},
      {0x0102, false, {}},
  };
  for (const Case& c : cases) {
    calls().clear();
    gui.double_getInputSystem().answer("handleMessage", c.answer);
    const bool result = ClientMachine::dispatch(&CStateGameNew::eventWindowMessage, uintptr_t(5), c.message,
                                                uintptr_t(65), intptr_t(3));
    // The handler returns the input system's answer unchanged, even when it has also reacted to
    // the focus change.
    EXPECT_EQ(result, c.answer) << c.message;
    Lines expected = {"IGuiInputSystem.handleMessage(5, " + std::to_string(c.message) + ", 65, 3)"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(lines({"IGuiInputSystem", "IGuiSystemMenu", "IGuiLogin"}), expected) << c.message;
  }
}

// ---- Closing the program --------------------------------------------------------------------

TEST_F(TopStateTest, ClosingAsksFirstOkClosesCancelHidesAndTheMenusExitAsksAgain) {
  services->mGui = &gui;
  // With the flag off, a close has to be asked about first. The flag and the count of posted close
  // messages are the two things followed through this test.
  frame->setCloseDirectly(false);
  ClientMachine::dispatch(&CStateGameNew::eventWindowClose);
  EXPECT_EQ(lines({"IGuiMsgBoxConfirm", "IGuiWndNotice"}),
            (Lines{"IGuiMsgBoxConfirm.show(是否确认退出游戏)", "IGuiWndNotice.hide()"}));
  // Asking the question posts nothing; the program stays open until an answer arrives.
  EXPECT_EQ(frame->closeRequests(), 0u);

  calls().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnCancel);
  EXPECT_EQ(lines({"IGuiMsgBoxConfirm", "IGuiWndNotice"}), (Lines{"IGuiMsgBoxConfirm.hide()", "IGuiWndNotice.show()"}));
  // Cancel restores the notice window and leaves the flag off, so the next close asks again.
  EXPECT_FALSE(frame->isCloseDirectly());
  EXPECT_EQ(frame->closeRequests(), 0u);

  // OK sets the flag before the frame handles the close message it has posted, so that close goes
  // through without a second question.
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnOK);
  EXPECT_TRUE(frame->isCloseDirectly());
  EXPECT_EQ(frame->closeRequests(), 1u);

  // The system menu's exit clears the flag: the frame's close comes back as the question.
  calls().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickBtnExit);
  EXPECT_FALSE(frame->isCloseDirectly());
  // One message from OK and one from the exit button. The exit itself opens no window; the
  // question appears when the posted close comes back as an event.
  EXPECT_EQ(frame->closeRequests(), 2u);
  EXPECT_TRUE(calls().calls.empty());
  // Plays the part of the frame, which would turn the posted message into this event.
  ClientMachine::dispatch(&CStateGameNew::eventWindowClose);
  EXPECT_EQ(lines({"IGuiMsgBoxConfirm"}), (Lines{"IGuiMsgBoxConfirm.show(是否确认退出游戏)"}));
}

// With no window to put the question in, the handler goes straight to the confirmed path: it sets
// the flag, posts one close message and logs it.
TEST_F(TopStateTest, WithoutAWindowManagerTheCloseIsConfirmedAtOnce) {
  frame->setCloseDirectly(false);
  ClientMachine::dispatch(&CStateGameNew::eventWindowClose);
  EXPECT_TRUE(frame->isCloseDirectly());
  EXPECT_EQ(frame->closeRequests(), 1u);
  EXPECT_TRUE(log.contains(0, "Exit confirmed."));
}

// ---- Console --------------------------------------------------------------------------------

TEST_F(TopStateTest, ConsoleLines) {
  services->mGui = &gui;
  services->mScene = &scene;
  gui.commandAnswer = "fps 60 帧";
  struct Case {
    std::string line;
    Lines calls;         // of the state, the window manager's command, the console and the scene
    std::string logged;  // a line of the game log, or empty
  };
  const std::string net = "控制台命令：(网络模块无接口，未派发，未处理)";
  const std::string downloader = "控制台命令：(下载模块无接口，未派发，未处理)";
  // A line is split at spaces, and runs of spaces count as one, so "tools  stage   3" reaches the
  // scene as "tools stage 3". The announcement needs exactly three words: with "hello world" there
  // are four and nothing is raised. The first word picks the receiver; net and downloader lines
  // are merely logged, and unknown or blank lines leave no trace.
  const std::vector<Case> cases = {
      {"game system_announcement hello", {"state.eventNetSystemAnnouncement(0, hello)"}, ""},
      {"game system_announcement hello world", {}, ""},
      {"  game   system_announcement    hello  ", {"state.eventNetSystemAnnouncement(0, hello)"}, ""},
      {"game other hello", {}, ""},
      {"gui show fps", {"IGuiMgr.executeCommand({}, {})", "IGuiMgr.getConsole()", "IGuiConsole.print({})"}, ""},
      {"tools  stage   3", {"ISceneBase.execToolsCommand(tools stage 3)"}, ""},
      {"net login now", {}, net + "net login now"},
      {"downloader go", {}, downloader + "downloader go"},
      {"av mute", {}, ""},
      {"unknown", {}, ""},
      {"", {}, ""},
      {"    ", {}, ""},
  };
  for (const Case& c : cases) {
    calls().clear();
    // The difference in line count catches additional log lines, which a search for the expected
    // text would miss.
    const size_t before = log.lines().size();
    ClientMachine::dispatch(&CStateGameNew::eventGuiConsoleOnCommand, c.line);
    EXPECT_EQ(lines({"state", "IGuiMgr", "IGuiConsole", "ISceneBase"}), c.calls) << "'" << c.line << "'";
    const size_t added = log.lines().size() - before;
    EXPECT_EQ(added, c.logged.empty() ? 0u : 1u) << "'" << c.line << "'";
    if (!c.logged.empty()) {
      EXPECT_TRUE(log.contains(0, "game  ：" + c.logged + "\n")) << c.line;
    }
  }
  // The window library's words and its answer, as wide text, in the console.
  calls().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiConsoleOnCommand, std::string(" gui  show fps "));
  ASSERT_EQ(calls().of("IGuiMgr", "executeCommand").size(), 1u);
  // The log prints a word list just as {}, so the words are read from the recorded argument.
  // Leading and trailing spaces have produced no empty words.
  EXPECT_EQ(calls().of("IGuiMgr", "executeCommand")[0].arg<std::vector<std::string>>(0), (Lines{"gui", "show", "fps"}));
  ASSERT_EQ(calls().of("IGuiConsole", "print").size(), 1u);
  // The window library answers in GBK bytes while the console takes wide text, so the expected
  // value goes through the same conversion.
  EXPECT_EQ(calls().of("IGuiConsole", "print")[0].arg<std::wstring>(0), Os::gbkToWide(gui.commandAnswer));
  // An empty answer prints nothing.
  gui.commandAnswer.clear();
  calls().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiConsoleOnCommand, std::string("gui x"));
  // Counts the calls on the console itself. The command has run, but its empty answer must not
  // produce a blank line.
  EXPECT_EQ(calls().count("IGuiConsole"), 0u);
}

// ---- Sounds ---------------------------------------------------------------------------------

TEST_F(TopStateTest, SoundsPlayOnlyWithTheSoundSettingFromTheMediaRootsSoundFolder) {
  services->mAv = &av;
  // With the setting off, none of the three sound events may reach the facade, and that includes
  // the background music.
  frame->config().bOpenSoundEffect = false;
  ClientMachine::dispatch(&CStateGameNew::eventPlayBackgroundMusic, true);
  ClientMachine::dispatch(&CStateGameNew::eventPlaySound, std::string("n"), std::string("click.wav"), 1, 2);
  ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnPlaySound, std::string("n"), std::string("click.wav"));
  EXPECT_TRUE(calls().calls.empty());

  frame->config().bOpenSoundEffect = true;
  ClientMachine::dispatch(&CStateGameNew::eventPlayBackgroundMusic, true);
  ClientMachine::dispatch(&CStateGameNew::eventPlayBackgroundMusic, false);
  ClientMachine::dispatch(&CStateGameNew::eventPlaySound, std::string("n"), std::string("click.wav"), 1, 2);
  ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnPlaySound, std::string("n"), std::string("ui/ok.wav"));
  // The events carry a file name relative to the sound folder, possibly with a subfolder such as
  // "ui/ok.wav". The folder is put in front of it, while the name "n" and the two numbers do not
  // appear in the facade's call.
  const std::string sound = mediaRoot() + "/Sound/";
  EXPECT_EQ(lines({"IAv"}), (Lines{"IAv.playSoundBG(" + sound + "bgm.ogg, 1, 1, 0, 0)", "IAv.stopSoundBG()",
                                   "IAv.playSound(" + sound + "click.wav)", "IAv.playSound(" + sound + "ui/ok.wav)"}));
  // A backslash would not act as a separator on this platform, so the path handed over must be
  // free of them.
  EXPECT_EQ(lines({"IAv"})[0].find('\\'), std::string::npos);
}

// ---- The setup window's audio and video page ------------------------------------------------

TEST_F(TopStateTest, AListOfOneCameraOpensThePreviewOnTheSelectedIndex) {
  services->mGui = &gui;
  services->mAv = &av;
  // Both lists stay in this scope for the whole loop, because the facade hands out pointers into
  // them.
  Devices one({"cam"});
  Devices none({});
  struct Case {
    _tAvDeviceList* list;
    int selected;
    Lines expected;
  };
  // Three depths of the same handler: one camera goes all the way to the preview, an empty list is
  // still shown and the settings are read but nothing is opened, and a null list ends the work
  // right after the enumeration.
  const std::vector<Case> cases = {
      {&one.list,
       0,
       {"IAv.enumVideoDevice({})", "IGuiSetup.setVideoDeviceList({})", "IGuiSetup.getVideoSet({})",
        "IAv.openSetupVideo(0)", "IGuiSetup.setVideoDevice(0)"}},
      {&none.list, 0, {"IAv.enumVideoDevice({})", "IGuiSetup.setVideoDeviceList({})", "IGuiSetup.getVideoSet({})"}},
      {nullptr, 0, {"IAv.enumVideoDevice({})"}},
  };
  for (const Case& c : cases) {
    calls().clear();
    av.cameras = c.list;
    // The setup window returns this index as text in the device path; the handler turns it back
    // into the number used to open the preview.
    gui.setup.camera = c.selected;
    ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnEnumVideoDevice);
    EXPECT_EQ(lines({"IAv", "IGuiSetup"}), c.expected);
  }
}

TEST_F(TopStateTest, AChangedCameraAppliedInARoomShowsThePrompt) {
  CGameInfo info;
  PromptChat chat;
  services->mGui = &gui;
  services->mGameInfo = &info;
  services->mChat = &chat;
  Net::_tNetPlayerInfo self;
  self.idx = 7;
  info.setSelfInfo(self);
  struct Case {
    bool changed;
    int room;
    int self;
    bool prompt;
  };
  // The prompt needs a changed camera, a room and a known user. The first row has all three, and
  // each other row takes away one of them, so a condition left out of the handler makes exactly
  // one row fail.
  const std::vector<Case> cases = {
      {true, 12, 7, true}, {false, 12, 7, false}, {true, 0, 7, false}, {true, 12, 0, false}};
  for (const Case& c : cases) {
    calls().clear();
    gui.setup.changed = c.changed;
    Net::_tNetRoomInfo room;
    room.roomId = c.room;
    // Room and user are set anew for each case, so a zero from one row does not carry over into
    // the next.
    info.setRoomInfo(room);
    self.idx = c.self;
    info.setSelfInfo(self);
    ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnApplyVideoSet);
    const Lines prompts = lines({"CChat"});
    EXPECT_EQ(prompts,
              c.prompt ? Lines{"CChat.showSystemPrompt(2, 你更改了视频设备,更改将在重新进入房间后生效!)"} : Lines{})
        << c.changed << " " << c.room << " " << c.self;
  }
}

TEST_F(TopStateTest, TheAudioSettingsGoOutMicrophoneMusicMasterMixReverbMixReverbTime) {
  services->mAv = &av;
  // Six different values in a different order from the expected calls. This shows that each level
  // reaches its own setter and that the microphone goes out before the music.
  Gui::_tGuiSoundInfo levels;
  levels.musicVolume = 0.1f;
  levels.micVolume = 0.2f;
  levels.masterVolume = 0.3f;
  levels.micMixFactor = 0.4f;
  levels.reverbMix = 0.5f;
  levels.reverbTime = 0.6f;
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnApplyAudioSetting, &levels);
  EXPECT_EQ(lines({"IAv"}), (Lines{"IAv.setMicCurrentVolume(0.2)", "IAv.setMusicCurrentVolume(0.1)",
                                   "IAv.setMasterCurrentVolume(0.3)", "IAv.setMicMixFactor(0.4)",
                                   "IAv.setMicEffectReverbMixValue(0.5)", "IAv.setMicEffectReverbTimeValue(0.6)"}));
  calls().clear();
  // The cast gives the null its pointer type for the call. Without settings nothing is forwarded,
  // not even default values.
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnApplyAudioSetting, static_cast<Gui::_tGuiSoundInfo*>(nullptr));
  EXPECT_TRUE(calls().calls.empty());
}

TEST_F(TopStateTest, TheOtherSetupRowsForwardToTheFacade) {
  services->mGui = &gui;
  services->mAv = &av;
  CGameInfo info;
  Net::_tNetPlayerInfo self;
  self.idx = 42;
  self.nick = "阿明";
  self.male = 0;
  info.setSelfInfo(self);
  services->mGameInfo = &info;
  Devices inputs({"mic"});
  Devices outputs({"speakers", "phones"});
  // The facade returns these through its out parameters. They must be set before the enumeration
  // event, and the two Devices above must live on until it has run.
  av.inputs = &inputs.list;
  av.outputs = &outputs.list;
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnEnumAudioDevice);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnClose);
  // Closing the preview with an index opens it again on that camera: the expected lines hold a
  // close followed by openSetupVideo(2). The plain close event before it resets the preview in the
  // window instead.
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnCloseSetupVideo, 2);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnSetAudioDevice, std::string("mic"), std::string(""));
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnSetAudioDevice, std::string("mic"), std::string("phones"));
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnReverbMixChanged, 70);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnEnableMicEffect, true);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnEnableAutoTone, false);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnEnableSoftwareMix, true);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnEnableMicMonitor, false);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnMicTestStart);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnMicTestStop);
  // One list for all events, in the order they were sent, so a forwarded call that is missing,
  // doubled or sent to the wrong method shifts the comparison.
  EXPECT_EQ(lines({"IAv", "IGuiSetup"}),
            (Lines{"IAv.enumAudioInputDevice({})", "IAv.enumAudioOutputDevice({})", "IGuiSetup.setDeviceLists({}, {})",
                   "IAv.closeSetupVideo()", "IGuiSetup.resetVideoPreview()", "IAv.closeSetupVideo()",
                   "IAv.openSetupVideo(2)", "IAv.setAudioDevice(mic, phones)", "IAv.setMicEffectReverbMixValue(70)",
                   "IAv.enableMicEffect(true)", "IAv.enableAutoTone(false)", "IAv.enableSoftwareMix(true)",
                   "IAv.enableMicMonitor(false)", "IAv.micTestStart()", "IAv.micTestStop()"}));
  // Copied, because the vector returned by of() is a temporary. Using at() makes a missing call
  // end in an exception, not in a read past the end.
  const kit::Call lists = calls().of("IGuiSetup", "setDeviceLists").at(0);
  EXPECT_EQ(lists.arg<std::vector<std::string>>(0), (Lines{"mic"}));
  EXPECT_EQ(lists.arg<std::vector<std::string>>(1), (Lines{"speakers", "phones"}));

  // The profile page: sex word, nickname, user number.
  calls().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnShow);
  const std::vector<kit::Call> profile = calls().of("IGuiSetup", "setProfile");
  ASSERT_EQ(profile.size(), 1u);
  // The profile gets a word for the sex and not the number: male = 0 gives the word for female.
  // Text is converted for the window library before it is compared.
  EXPECT_EQ(profile[0].arg<CEGUI::String>(0), Ci::CUtility::mbc2CeguiString("女"));
  EXPECT_EQ(profile[0].arg<CEGUI::String>(1), Ci::CUtility::mbc2CeguiString("阿明"));
  EXPECT_EQ(profile[0].arg<CEGUI::String>(2), CEGUI::String("42"));
}

// ---- Forwarding and network notices ---------------------------------------------------------

TEST_F(TopStateTest, RankingAndRoomIncomeGoToThePlugIn) {
  // The network plug-in is not in the record yet, so the request has to vanish quietly.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRankingListOnRefresh);
  EXPECT_TRUE(calls().calls.empty());
  services->mNet = &net;
  ClientMachine::dispatch(&CStateGameNew::eventGuiRankingListOnRefresh);
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerAction17);
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerAction16);
  // The two room manager actions are close in number but differ in effect: 17 shows the income and
  // 16 fetches it.
  EXPECT_EQ(lines({"INet"}), (Lines{"INet.getGiftTopList()", "INet.showRoomIncome()", "INet.getRoomIncome()"}));
}

TEST_F(TopStateTest, LoginElsewhereQueuesItsTipAndItsOkGoesToTheLogin) {
  services->mGui = &gui;
  services->mNet = &net;
  // Neither the number nor the text of this event appears in the tip; its wording is fixed by the
  // handler.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginElsewhere, 1, std::string("x"));
  const std::vector<kit::Call> tips = calls().of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  // The tip is queued under this name, which ties it to the OK event dispatched below.
  EXPECT_EQ(tips[0].object, "MsgBoxLoginElsewhere");
  const Gui::_tGuiMsgTipsStatus& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
  EXPECT_EQ(tip.anchor, "FrameRoom");
  EXPECT_EQ(tip.text, "有人在别的地方登录了您的帐号");
  EXPECT_EQ(tip.caption, "系统提示");
  EXPECT_EQ(tip.seconds, 0.0f);
  EXPECT_EQ(tip.flags, 289);

  calls().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLoginElsewhereOnClickBtnOK);
  // The transition has already run when dispatch returns, so the new state can be checked at once.
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
  // The login's init, after the handler, leaves the lobby.
  EXPECT_EQ(lines({"INet"}), (Lines{"INet.clearRoomData()", "INet.resetData()", "INet.logoutLobby()"}));
}

TEST_F(TopStateTest, NoticesTokenRechargeAndTheRelayAddress) {
  services->mGui = &gui;
  services->mAv = &av;
  CGameInfo info;
  Net::_tNetPlayerInfo self;
  self.idx = 9;
  info.setSelfInfo(self);
  services->mGameInfo = &info;
  // An index other than the default, set before the relay address arrives, because the handler
  // reads the video settings from the window at that moment.
  gui.setup.camera = 1;
  ClientMachine::dispatch(&CStateGameNew::eventNetOnReceiveSystemNotice, std::string("维护"), 30);
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxSpeakerPaidOnClickBtnOK);
  // The OK in the paid speaker box makes the top state raise a further event on the current state,
  // and the child records it.
  EXPECT_EQ(lines({"IGuiStage", "state"}),
            (Lines{"IGuiStage.showStageNotice(维护, 30)", "state.eventGuiOpenRechargePage()"}));

  calls().clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnUpdateAVIpAndPort, std::string("10.1.2.3"), uint16_t(7000));
  ASSERT_EQ(calls().of("IAv", "updateAVIpPortAndEnterRoom").size(), 1u);
  EXPECT_EQ(calls().of("IAv", "updateAVIpPortAndEnterRoom")[0].arg<std::string>(0), "10.1.2.3");
  // One read of the video settings: they are needed for entering the room again at the new
  // address.
  EXPECT_EQ(calls().count("IGuiSetup", "getVideoSet"), 1u);
}

TEST_F(TopStateTest, GiftStatisticsNameTheirGiftsByTheGoodsIdRange) {
  // Each of the three catalogues gets an entry its range allows; the flower and stamp files also
  // hold one from outside. "NoFlower" has the id of a firework and "NoStamp" an id beyond the
  // stamps, so a lookup in the wrong catalogue would show one of these names.
  dir.write("media/Sonara/config/shop_gift.xml",
            "<shopgift><item><index>100001</index><type>1</type><itemname>Rose</itemname></item>"
            "<item><index>200001</index><type>1</type><itemname>NoFlower</itemname></item></shopgift>");
  dir.write("media/Sonara/config/shop_gift_prop.xml",
            "<giftprop><item><index>200001</index><title>Firework</title></item></giftprop>");
  dir.write("media/Sonara/config/stamp_items.xml",
            "<stamps><praise><item><index>300001</index><name>Star</name></item>"
            "<item><index>400001</index><name>NoStamp</name></item></praise></stamps>");
  CShop shop;
  const std::string config = dir.file("media/Sonara/config/");
  shop.loadCatalogs(config + "shop.xml", config + "shop_gift.xml", config + "shop_gift_prop.xml",
                    config + "stamp_items.xml");
  // Shows that the catalogues were really loaded, so the empty names expected below are not the
  // result of an empty shop.
  ASSERT_NE(shop.findGift(100001), nullptr);
  services->mGui = &gui;
  services->mShop = &shop;
  std::vector<Net::_tNetGiftStatItem> list;
  // Three ids with a name, then three without: 400001 lies in no named range, 100002 is in the
  // flowers' range but not in the catalogue, and 100000 matches no entry.
  for (uint32_t id : {100001u, 200001u, 300001u, 400001u, 100002u, 100000u}) {
    Net::_tNetGiftStatItem entry;
    entry.giftIdx = id;
    entry.count = 3;
    entry.nick = "n" + std::to_string(id);
    // Differs from the gift id by one, so the two numbers cannot be mixed up in the row unnoticed.
    entry.idx = id + 1;
    list.push_back(entry);
  }
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGiftStatList1, list);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGiftStatList2, list);
  const std::vector<kit::Call> sent = calls().of("IGuiGiftStat", "setSentStat");
  const std::vector<kit::Call> received = calls().of("IGuiGiftStat", "setReceivedStat");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(received.size(), 1u);
  // The same list was sent through both events, so the rows for sent and received gifts must
  // satisfy the same checks.
  for (const kit::Call* call : {&sent[0], &received[0]}) {
    const auto& rows = call->arg<std::vector<Gui::_GiftStatInfo>>(0);
    ASSERT_EQ(rows.size(), list.size());
    Lines names;
    for (const Gui::_GiftStatInfo& row : rows) names.push_back(row.text1);
    // A gift without a name keeps its row with an empty text, and the order follows the input
    // list.
    EXPECT_EQ(names, (Lines{"Rose", "Firework", "Star", "", "", ""}));
    EXPECT_EQ(rows[1].value1, 200001);
    EXPECT_EQ(rows[1].value2, 3);
    EXPECT_EQ(rows[1].text2, "n200001");
    EXPECT_EQ(rows[1].value3, 200002);
  }
  // The shop is a local and the record lives on until TearDown, so the field is cleared before the
  // shop is destroyed.
  services->mShop = nullptr;
}

// ---- The log uploader -----------------------------------------------------------------------

TEST(LogUploaderAddress, HostNamesAndAddressesOnly) {
  // Letters, digits, dots, hyphens and colons are enough for host names and for both kinds of IP
  // address.
  for (const char* good : {"log.example.com", "10.0.0.7", "::1", "fe80::1", "log-2.example.com"})
    EXPECT_TRUE(LogUploader::isServerAddress(good)) << good;
  // The semicolon matters most: it separates the fields of the uploader's argument, so an address
  // containing one would add fields. Spaces, slashes, quotes, a trailing line break and non-ASCII
  // text are refused as well, and so is an empty address.
  for (const char* bad : {"", "1.2.3.4;9;9;/etc", "host;1", "a b", "a/b", "a\"b", "host\n", "日志"})
    EXPECT_FALSE(LogUploader::isServerAddress(bad)) << bad;
}

TEST(LogUploaderCommandLine, FieldsInOrderCutAt1023) {
  EXPECT_EQ(LogUploader::commandLine("h", 65535, -3, "p", "l"), "h;65535;-3;p;l");
  // The cut applies to the whole line, not to one field. "h;1;2;" takes 6 characters, so 1017 of
  // the 2000 remain and the last field is lost.
  EXPECT_EQ(LogUploader::commandLine("h", 1, 2, std::string(2000, 'p'), "l").size(), 1023u);
}

class UploaderTest : public TopStateTest {
 protected:
  void SetUp() override {
    TopStateTest::SetUp();
    // A probe program is copied to the place where the uploader is looked up. It writes the
    // arguments and descriptors it was started with to a report file.
    program = dir.file("bin/release/reportpost");
    fs::copy_file(UPLOAD_PROBE, program);
    // The copy needs the execute permission, or the start itself would fail.
    fs::permissions(program, fs::perms::owner_all);
    info.setSelfInfo(self());
    services->mGameInfo = &info;
  }
  // The user number 77 returns as the third field of the uploader's argument.
  static Net::_tNetPlayerInfo self() {
    Net::_tNetPlayerInfo p;
    p.idx = 77;
    return p;
  }
  std::string report() const { return program + ".out"; }
  // The uploader is a separate process, so the existence of its report is the sign that it ran. In
  // a test that expects no start, this waits the full time before it answers no.
  bool started(int ms) const {
    return waitUntil([&] { return fs::exists(report()); }, ms);
  }

  std::string program;
  CGameInfo info;
};

TEST_F(UploaderTest, TheUploaderGetsOneArgumentAndNoInheritedDescriptors) {
  const int held = ::open("/dev/null", O_RDONLY);  // without close-on-exec
  // Above the three standard descriptors, so it cannot be mistaken for one that the uploader may
  // keep.
  ASSERT_GT(held, 2);
  ClientMachine::dispatch(&CStateGameNew::eventNetUploadLog, std::string("127.0.0.1"), uint16_t(40000));
  // The descriptor is held open until the uploader has started. Closed earlier, it could not be
  // inherited and the check would prove nothing.
  const bool ran = started(10000);
  ::close(held);
  ASSERT_TRUE(ran);
  std::ifstream in(report());
  Lines args;
  std::vector<int> fds;
  std::string line;
  bool ended = false;
  while (std::getline(in, line)) {
    // The report has one line per item: "arg " is cut off after 4 characters, and the number
    // behind "fd " starts at position 3.
    if (line.compare(0, 4, "arg ") == 0) args.push_back(line.substr(4));
    if (line.compare(0, 3, "fd ") == 0) fds.push_back(std::atoi(line.c_str() + 3));
    ended = ended || line == "end";
  }
  // The closing line marks a complete report. Without it, a missing descriptor line would not mean
  // that the descriptor was closed.
  ASSERT_TRUE(ended);
  const CFrameMedia& media = frame->media();
  // Five fields in one argument: address, port, user number, program folder and log folder. The
  // folders are converted from wide text to GBK for the uploader.
  const std::string expected = "127.0.0.1;40000;77;" + Os::wideToGbk(media.get(CFrameMedia::DirProgram)) + ";" +
                               Os::wideToGbk(media.get(CFrameMedia::DirUserLog));
  EXPECT_EQ(args, (Lines{expected}));
  // Ties the log folder to this test's temporary tree, since the expected text itself comes from
  // the same media object the handler uses.
  EXPECT_NE(expected.find(dir.file("media/Sonara/userdata/log")), std::string::npos);
  for (int fd : fds) EXPECT_LE(fd, 2) << "descriptor " << fd << " reached the uploader";
}

TEST_F(UploaderTest, NothingStartsWithoutAnAddressOrPortOrWithAnAddressThatIsNoHost) {
  struct Case {
    std::string address;
    uint16_t port;
    bool logged;
  };
  // A missing address or a zero port means that no upload is wanted and stays silent. An address
  // that is present but malformed is refused with one log line naming it.
  const std::vector<Case> cases = {{"", 40000, false}, {"127.0.0.1", 0, false}, {"1.2.3.4;9;9;/etc", 9, true}};
  for (const Case& c : cases) {
    const size_t errors = log.lines().size();
    ClientMachine::dispatch(&CStateGameNew::eventNetUploadLog, c.address, c.port);
    EXPECT_EQ(log.lines().size() - errors, c.logged ? 1u : 0u) << c.address;
    if (c.logged) {
      EXPECT_TRUE(log.contains(1, "1.2.3.4;9;9;/etc"));
    }
  }
  // Checked once after all cases, because a report from any of them would remain on disk. The
  // short wait gives a wrongly started process time to appear.
  EXPECT_FALSE(started(300));
}

TEST_F(UploaderTest, AnUploaderThatCannotStartIsALogLine) {
  // The probe is taken away again, so the start has nothing to run.
  fs::remove(program);
  ClientMachine::dispatch(&CStateGameNew::eventNetUploadLog, std::string("127.0.0.1"), uint16_t(40000));
  // Checked without waiting: the failed start is known and logged before the event call returns.
  EXPECT_TRUE(log.contains(1, "The log uploader did not start"));
}

}  // namespace
