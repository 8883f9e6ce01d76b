/*
 * Checks CFrameApp inside the test process, without an engine or a window, and starts the built
 * program once to see how it ends with no display. Fixture tests point the program folder at a
 * temporary one and record the log, so results are read from log lines, from the frame's getters
 * and from what the Probe substate collects. A test that expects input at the state calls
 * startWithoutEngine() first, because wndProc passes nothing on before that. Shutdown is tested by
 * letting the frame leave its scope and reading the log afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/CFrameApp.h"
#include "lumora/main/ClientMachine.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

extern char** environ;

// A substate of the top state that records what reaches the game state.
struct Probe : StateMachine::Link<Probe, CStateGameNew> {
  // Static because the tests never hold the Probe object: they name only its type, as an alias for
  // the machine. The values outlive a test, so SetUp resets them.
  static std::vector<uint16_t> keys;
  static std::vector<uint32_t> messages;
  static bool answer;
  void eventAppStart() override {}
  void eventKeyInput(uint16_t key) override { keys.push_back(key); }
  // Keeps the message number only. The result decides what wndProc returns for a keyboard message:
  // 0 for false, 1 for true.
  bool eventWindowMessage(uintptr_t, uint32_t message, uintptr_t, intptr_t) override {
    messages.push_back(message);
    return answer;
  }
};
std::vector<uint16_t> Probe::keys;
std::vector<uint32_t> Probe::messages;
bool Probe::answer = false;

namespace {

class TestFrame : public CFrameApp {
 public:
  // The state machine, timer and running flag without an engine or a window.
  void startWithoutEngine() { _startMachine(StateMachine::makeAlias<Probe>()); }
};

class FrameAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.ok());
    // Set before a test makes its frame, so that the version and introducer files are looked up in
    // the temporary folder.
    Frame::setProgramFolderOverride(m_dir + "/");
    Probe::keys.clear();
    Probe::messages.clear();
    Probe::answer = false;
    createCommonMgr(&m_factory);
  }
  void TearDown() override {
    // Destroys the manager only if one still exists at the end of the test.
    if (getCommonMgr()) destroyCommonMgr(&m_factory);
    Frame::setProgramFolderOverride("");
  }
  // Looks for the text anywhere in each recorded line. It also gives false when the factory holds
  // no manager.
  bool logged(const std::string& text) const {
    if (!m_factory.mgr) return false;
    for (const testlog::Line& line : m_factory.mgr->lines)
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
  testsupport::TempDir m_folder{"lumora_main"};
  // Initialised from m_folder, so it has to stay declared after it.
  std::string m_dir = m_folder.path();
  testlog::Factory m_factory;
};

// The period is 1000 / fps in whole milliseconds: 1000 / 30 gives 33 and 1000 / 60 gives 16. Zero
// and negative limits give 1, and so does 3000, where the division alone would give 0.
TEST(FramePeriod, FollowsTheFrameLimit) {
  struct Case {
    int fps;
    uint32_t period;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1000}, {30, 33}, {60, 16}, {1000, 1}, {3000, 1}};
  for (const Case& c : cases) EXPECT_EQ(CFrameApp::framePeriod(c.fps), c.period) << c.fps;
}

TEST_F(FrameAppTest, SetFrameLimitStoresItAndSetsThePeriod) {
  TestFrame frame;
  EXPECT_EQ(frame.getFrameLimit(), 30);
  frame.setFrameLimit(60);
  EXPECT_EQ(frame.getFrameLimit(), 60);
  EXPECT_EQ(frame.timerPeriod(), 16u);
  // Changing the config has no effect on the timer by itself; resetFrameLimit() takes the value
  // over, and 1000 / 25 gives 40 ms.
  frame.config().iConfigFrameLimit = 25;
  frame.resetFrameLimit();
  EXPECT_EQ(frame.getFrameLimit(), 25);
  EXPECT_EQ(frame.timerPeriod(), 40u);
}

TEST_F(FrameAppTest, ConsumedKeysNeverReachTheState) {
  TestFrame frame;
  frame.startWithoutEngine();
  struct Case {
    OIS::KeyCode key;
    bool consumed;
  } cases[] = {{OIS::KC_BACK, true},   {OIS::KC_TAB, true},    {OIS::KC_HOME, true},    {OIS::KC_UP, true},
               {OIS::KC_LEFT, true},   {OIS::KC_RIGHT, true},  {OIS::KC_END, true},     {OIS::KC_DOWN, true},
               {OIS::KC_DELETE, true}, {OIS::KC_A, false},     {OIS::KC_RETURN, false}, {OIS::KC_F1, false},
               {OIS::KC_SPACE, false}, {OIS::KC_ESCAPE, false}};
  std::vector<uint16_t> expected;
  for (const Case& c : cases) {
    const bool result = frame.onKeyPressed(OIS::KeyEvent(nullptr, c.key, 0));
    // The return value is checked for consumed keys only; for the others just their arrival at the
    // state matters.
    if (c.consumed) {
      EXPECT_TRUE(result) << c.key;
    }
    // Collected in table order, so the final comparison proves that the five other keys arrive
    // once each and in sequence, and that no consumed key slips in.
    if (!c.consumed) expected.push_back(static_cast<uint16_t>(c.key));
  }
  EXPECT_EQ(Probe::keys, expected);
}

TEST_F(FrameAppTest, KeyboardMessagesReachTheStateWhileRunning) {
  TestFrame frame;
  const std::vector<uint32_t> routed = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_IME_COMPOSITION, WM_SETFOCUS, WM_KILLFOCUS};
  // Not running yet: nothing is passed on.
  for (uint32_t message : routed) CFrameApp::wndProc(0, message, 'A', 0);
  EXPECT_TRUE(Probe::messages.empty());

  frame.startWithoutEngine();
  for (uint32_t message : routed) EXPECT_EQ(CFrameApp::wndProc(0, message, 'A', 0), 0);
  // A mouse move is not among the routed messages, so the recorded list must still equal them.
  CFrameApp::wndProc(0, WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(Probe::messages, routed);

  // A state that handles the message ends it with 1.
  Probe::answer = true;
  EXPECT_EQ(CFrameApp::wndProc(0, WM_CHAR, 'x', 0), 1);
}

TEST_F(FrameAppTest, MinimiseIsIgnoredUntilRunning) {
  TestFrame frame;
  // Before the start the command gives 1 and logs nothing; once running it gives 0 and leaves the
  // log line.
  EXPECT_EQ(CFrameApp::wndProc(0, WM_SYSCOMMAND, SC_MINIMIZE, 0), 1);
  EXPECT_FALSE(logged("最小化"));
  frame.startWithoutEngine();
  EXPECT_EQ(CFrameApp::wndProc(0, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
  EXPECT_TRUE(logged("最小化"));
}

TEST_F(FrameAppTest, RunWhileRunningReturnsAtOnce) {
  TestFrame frame;
  frame.startWithoutEngine();
  // The machine is already started, so Run() must return before it creates the main window or
  // reaches its exit line.
  frame.Run();
  EXPECT_FALSE(frame.mainWindow().isCreated());
  EXPECT_FALSE(logged("CFrameApp::Run - exiting"));
}

TEST_F(FrameAppTest, AFrameThatNeverRanWritesAndReleasesNothing) {
  { TestFrame frame; }
  EXPECT_FALSE(logged("Write config."));
  EXPECT_FALSE(logged("CStateRelease"));
  EXPECT_NE(getCommonMgr(), nullptr);  // destroyCommonMgr was not called for it
}

TEST_F(FrameAppTest, ShutdownReleasesTheStatesInOrder) {
  {
    // The inner scope ends the frame here, and its destructor does the release whose log lines are
    // checked below.
    TestFrame frame;
    frame.startWithoutEngine();
    EXPECT_TRUE(frame.isRunning());
  }
  // The frame's own factory was never created here, so the test's manager stays.
  ASSERT_NE(getCommonMgr(), nullptr);
  std::vector<std::string> order = {"Write config.", "Release state machine.", "CStateRelease - init()",
                                    "State machine destroyed."};
  size_t at = 0;
  // One pass over the log: `at` moves on only when the next expected text is found, and other
  // lines may lie between. It reaches 4 only if all four texts appear in this order.
  for (const testlog::Line& line : m_factory.mgr->lines)
    if (at < order.size() && line.text.find(order[at]) != std::string::npos) ++at;
  EXPECT_EQ(at, order.size());
  EXPECT_FALSE(logged("Destroy coreapp."));         // services were never created
  EXPECT_FALSE(logged("Destroy common manager."));  // not the frame's manager
}

TEST_F(FrameAppTest, TheStartedMachineIsHeldForTheServicesUntilReleased) {
  {
    TestFrame frame;
    // The global pointer is null before the start, equals the frame's machine while it runs, and
    // is null again after the frame is gone.
    EXPECT_EQ(ClientMachine::get(), nullptr);
    frame.startWithoutEngine();
    ASSERT_NE(frame.machine(), nullptr);
    EXPECT_EQ(ClientMachine::get(), frame.machine());
  }
  EXPECT_EQ(ClientMachine::get(), nullptr);
}

TEST_F(FrameAppTest, VersionFileGivesBytesEightToEleven) {
  struct Case {
    std::string content;
    bool exists;
    // The expected value is the little-endian number in bytes 8 to 11: 78 56 34 12 reads as
    // 0x12345678. Shorter files give 0, and bytes from 12 on are ignored. The explicit string
    // lengths keep the embedded zero bytes.
    uint32_t version;
  } cases[] = {
      {"", false, 0},
      {"1234", true, 0},
      {std::string("\0\0\0\0\0\0\0\0", 8), true, 0},
      {std::string("ABCDEFGH\x78\x56\x34\x12", 12), true, 0x12345678u},
      {std::string("ABCDEFGH\x01\x00\x00\x00\xff\xff\xff\xff", 16), true, 1u},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = m_dir + "/version" + std::to_string(n++) + ".dat";
    if (c.exists) std::ofstream(path, std::ios::binary) << c.content;
    EXPECT_EQ(CFrameApp::readVersionFile(path), c.version) << n;
    EXPECT_TRUE(std::filesystem::exists(path)) << "a missing file is created";
  }
}

TEST_F(FrameAppTest, IntroducerAndVersionAreReadAtStart) {
  std::ofstream(m_dir + "/Introducer.ini") << "[Introducer]\nName=agent\nSubName=north\nMacAddr=00-11-22\n";
  // "VERSION" and its zero fill the first 8 bytes; 2a 01 00 00 then reads as 0x12a.
  std::ofstream(m_dir + "/version.dat", std::ios::binary) << std::string("VERSION\0\x2a\x01\0\0", 12);
  TestFrame frame;
  frame.startWithoutEngine();
  EXPECT_EQ(frame.clientVersion(), 0x12au);
  EXPECT_EQ(frame.introducerName(), "agent");
  EXPECT_EQ(frame.introducerSubName(), "north");
  EXPECT_EQ(frame.introducerMacAddr(), "00-11-22");
}

TEST(MouseEdge, PressesOnTheEdgeAreNotPassedOn) {
  struct Case {
    int x, y;
    // Both borders count as outside: 0 and the full width or height fail, while 1 to 1023 across
    // and 1 to 767 down pass.
    bool inside;
  } cases[] = {{0, 10, false},  {10, 0, false}, {1024, 10, false}, {10, 768, false},
               {-3, 10, false}, {1, 1, true},   {1023, 767, true}, {512, 384, true}};
  for (const Case& c : cases) {
    OIS::MouseState state;
    state.width = 1024;
    state.height = 768;
    state.X.abs = c.x;
    state.Y.abs = c.y;
    EXPECT_EQ(CFrameApp::isInsideWindow(state), c.inside) << c.x << "," << c.y;
  }
}

TEST(LoadingDots, OneMoreEachSecondBackToZeroAfterFour) {
  struct Step {
    uint32_t now;
    // The first call only sets the starting time. At 6000 exactly 1000 ms have passed and nothing
    // changes; at 6001 the first dot comes. Each later change is listed 1001 ms after the one
    // before, and the step after four dots gives 0.
    int count;
  } steps[] = {{5000, 0}, {5500, 0}, {6000, 0}, {6001, 1},  {6900, 1},
               {7002, 2}, {8003, 3}, {9004, 4}, {10005, 0}, {11006, 1}};
  LoadingWnd::Dots dots;
  for (const Step& s : steps) EXPECT_EQ(LoadingWnd::advanceDots(dots, s.now), s.count) << s.now;
}

TEST_F(FrameAppTest, MakeDirsCreatesEveryLevel) {
  const std::string path = m_dir + "/a/b/c";
  CFrameApp::_makeDirs(path);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  CFrameApp::_makeDirs(path);  // again: nothing fails
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(Program, WithoutADisplayExitsWithAClearMessage) {
  const std::string out = "/tmp/lumora_nodisplay_" + std::to_string(getpid()) + ".txt";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  // These pointers refer to the strings in `env`, so `env` must not change after this. The list
  // has to end with a null pointer.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::string program = LUMORA_PROGRAM;
  char* argv[] = {&program[0], nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the open of descriptor 1, so that error output joins the same file; the other way
  // round it would go to the old standard output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code is meaningful only for a normal exit, so an end by a signal stops the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("cannot open the X display"), std::string::npos) << text;
  std::remove(out.c_str());
}

}  // namespace
