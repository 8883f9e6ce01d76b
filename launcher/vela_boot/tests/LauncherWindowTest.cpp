// The launcher window on the test display: size, shape, places, the check box, restore
// and dragging, with the toolkit's own event loop and the pointer of the X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "BootTestSupport.h"
#include "oskit/Text.h"
#include "oskit/testing/TestDisplay.h"
#include "vela_boot/LauncherWindow.h"

namespace {

// Stays false unless the toolkit has started. NEED_DISPLAY reads it, so a machine with no X server
// skips these tests instead of failing them.
bool g_haveDisplay = false;

class WxEnvironment : public ::testing::Environment {
 public:
  // Picks the display and puts it in the environment before the toolkit starts, because the
  // toolkit reads these variables as it opens its connection. Each early return leaves
  // g_haveDisplay false, which turns into a skip in each test.
  void SetUp() override {
    const char* display = std::getenv("VELA_TEST_DISPLAY");
    // An empty VELA_TEST_DISPLAY counts as unset, so the ordinary DISPLAY is tried next.
    if (!display || !*display) display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    ::setenv("DISPLAY", display, 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    wxApp::SetInstance(new wxApp);
    // Static because the toolkit is given references to these and may look at them after SetUp has
    // returned.
    static int argc = 1;
    static char name[] = "vela_boot_window_tests";
    static char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv)) return;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // No main loop runs under the test runner, so one is made and set active by hand. pump()
    // fetches it with GetActive() and would get null without this.
    m_loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(m_loop);
    g_haveDisplay = true;
  }

 private:
  wxGUIEventLoop* m_loop = nullptr;
};

// Runs during static initialisation, before the tests start, as the test framework requires. The
// framework takes ownership of the object and calls SetUp before the first test.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// Runs the toolkit's events and idle passes for a while, or until `done`.
bool pump(int ms, const std::function<bool()>& done = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  // A do loop, so that even a wait of 0 ms handles the queued events and one idle pass before the
  // result is decided.
  do {
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    // The window applies queued texts, progress and enable changes at idle, so without this call a
    // wait for one of them would run to its end.
    wxTheApp->ProcessIdle();
    if (done && done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  // The condition gets a last look after the deadline. With no condition the answer is true, which
  // lets showAt chain a plain wait with &&.
  return done ? done() : true;
}

// Takes the place of the web view: addresses are noted in order and nothing is loaded. The panel
// is a child of the launcher window, so the toolkit deletes it with its parent and this class must
// not.
class RecordingPage : public ILauncherPage {
 public:
  RecordingPage(wxWindow* parent, const wxPoint& pos, const wxSize& size)
      : m_panel(new wxPanel(parent, wxID_ANY, pos, size, 0, "panel")) {
    m_panel->SetBackgroundColour(wxColour(200, 40, 40));
  }
  wxWindow* window() override { return m_panel; }
  void navigate(const std::string& url) override { addresses.push_back(url); }
  std::vector<std::string> addresses;

 private:
  wxPanel* m_panel;
};

// A client tree with the staged pictures, and a launcher window over it.
struct WindowFixture {
  boottest::Tree tree;
  LauncherWindow* window = nullptr;
  RecordingPage* page = nullptr;
  Os::Testing::CTestDisplay display;

  // The pictures and the configuration must be on disk before the window is built, since
  // construction already loads the background and opens the page's address. Tests look at both
  // without pumping any events first.
  explicit WindowFixture(const std::string& naviUrl = "http://127.0.0.1/news", const std::string& settings = "") {
    const std::string pictures = VELA_BOOT_TEST_STAGE_DIR "/media/Launcher/LauncherRes";
    std::filesystem::create_directories(tree.root + "media/Launcher");
    std::filesystem::copy(pictures, tree.root + "media/Launcher/LauncherRes");
    tree.writeConfig("<Config><Launcher><NaviUrl URL=\"" + naviUrl + "\"/>" + settings + "</Launcher></Config>");
    tLauncherWindowSetup setup;
    setup.programFolder = tree.program;
    // The raw pointer is taken before ownership moves to the window. It is good only as long as
    // the window keeps its page, so read `page` before the window closes.
    setup.page = [this](wxWindow* parent, const wxPoint& pos, const wxSize& size) {
      auto p = std::make_unique<RecordingPage>(parent, pos, size);
      page = p.get();
      return std::unique_ptr<ILauncherPage>(std::move(p));
    };
    // Made with new and never deleted here: the toolkit deletes top level windows itself after
    // Destroy().
    window = new LauncherWindow(setup);
    // What the window is like when it closes, and when it is gone.
    window->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      // Noted during the close event because the controls and the manager are gone afterwards. The
      // handler bound last runs first, so these values show what was done before the close event
      // was sent; Skip() then passes the event on to the window's own handling.
      closed = true;
      enterEnabledAtClose = window->control(3)->IsEnabled();
      managerStateAtClose = window->manager()->state();
      event.Skip();
    });
    window->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      // Destroy events travel up from child windows too, so the sender is compared. Without the
      // check the first control to be destroyed would clear the pointer while the window still
      // exists.
      if (event.GetEventObject() == window) window = nullptr;
      event.Skip();
    });
  }
  // These three start at the opposite of what the tests expect, so an expectation cannot pass when
  // the close handler never ran.
  bool closed = false;
  bool enterEnabledAtClose = true;
  CMainMgr::_eState managerStateAtClose = CMainMgr::eFinished;
  // The handlers above capture this fixture, so the window has to be gone before the members are.
  // Destroy() on a top level window only schedules the deletion, and the pump carries it out. A
  // window that closed during the test has already set the pointer to null.
  ~WindowFixture() {
    if (window && !window->IsBeingDeleted()) window->Destroy();
    pump(200);
  }
  // Shows the window with its top left corner at x, y of the screen.
  bool showAt(int x, int y) {
    window->Show();
    window->Move(x, y);
    // Up to 5 seconds for the window to be on screen at the asked position, then 300 ms for the
    // drawing to settle. False means that the position was never reached, and pixel checks would
    // then read the wrong place.
    return pump(5000, [&] { return window->IsShownOnScreen() && window->GetPosition() == wxPoint(x, y); }) && pump(300);
  }
  // Grabs the whole root window on each call, row by row: on a screen 1024 wide, (101, 101) is
  // index 101 * 1024 + 101 = 103525. A failed grab or a point off the screen gives 0xFFFFFFFF,
  // which rgb() never yields for channels of 0 to 255.
  uint32_t pixel(int x, int y) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!display.grabRoot(w, h, pixels) || x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFFu;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
  // The pointer to x, y of the window's client area.
  void pointerTo(const wxPoint& client) {
    // The faked pointer works in screen coordinates, while the tests think in those of the client
    // area.
    const wxPoint screen = window->ClientToScreen(client);
    display.fakeMotion(screen.x, screen.y);
    display.sync();
    pump(150);
  }
  // Press and release are separate so that a test can look at the held state in between. Each
  // press needs its own release, or the button stays down on the X server for the tests that
  // follow.
  void button(bool down) {
    display.fakeButton(1, down);
    display.sync();
    pump(150);
  }
};

// Same layout as the grabbed pixels: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7, so
// rgb(0, 255, 0) is 0x00FF00. Channels must be 0 to 255, as nothing is masked.
uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself and
// ahead of any WindowFixture, whose constructor needs a running toolkit.
#define NEED_DISPLAY() \
  if (!g_haveDisplay) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY"

TEST(LauncherWindow, TakesTheBackgroundsSizeAndShape) {
  NEED_DISPLAY();
  WindowFixture f;
  ASSERT_TRUE(f.display.isOpen());
  // Read before the window is shown, so it is the colour of the bare screen to compare with later.
  const uint32_t rootCorner = f.pixel(101, 101);
  ASSERT_TRUE(f.window->background().IsOk());
  EXPECT_EQ(f.window->GetSize(), wxSize(815, 600));
  ASSERT_TRUE(f.showAt(100, 100));
  // The white corner belongs to the screen below; the body to the window.
  EXPECT_EQ(f.pixel(101, 101), rootCorner);
  const wxImage background = f.window->background().ConvertToImage();
  // The picture is bright in this corner, so the match with the bare screen above means the shape
  // cut the corner away. It tells this only where the screen itself has another colour.
  EXPECT_EQ(background.GetRed(1, 1), 255);
  const uint32_t body = rgb(background.GetRed(300, 150), background.GetGreen(300, 150), background.GetBlue(300, 150));
  EXPECT_EQ(f.pixel(100 + 300, 100 + 150), body);
  // Not blank: many colours over the window.
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(f.display.grabRoot(w, h, pixels));
  std::set<uint32_t> colours;
  // Every third pixel in both directions is enough: 200 rows of 272 points on a screen that holds
  // the whole window. The bounds on h and w keep the index valid on a smaller one.
  for (int y = 100; y < 700 && y < h; y += 3)
    for (int x = 100; x < 915 && x < w; x += 3) colours.insert(pixels[static_cast<size_t>(y * w + x)]);
  EXPECT_GT(colours.size(), 20u);
  // The picture of the window, kept in the build tree's test output.
  wxImage shot(815, 600);
  // Parts of the window beyond the screen's edge are left black, as the image starts out cleared.
  for (int y = 0; y < 600 && 100 + y < h; ++y)
    for (int x = 0; x < 815 && 100 + x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>((100 + y) * w + 100 + x)];
      shot.SetRGB(x, y, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
  shot.SaveFile(wxString::FromUTF8(testsupport::outputFile("launcher_window.png")), wxBITMAP_TYPE_PNG);
  // The page shows the NaviUrl.
  ASSERT_NE(f.page, nullptr);
  EXPECT_EQ(f.page->addresses, (std::vector<std::string>{"http://127.0.0.1/news"}));
}

TEST(LauncherWindow, ControlsSitAtTheirPlaces) {
  NEED_DISPLAY();
  WindowFixture f;
  ASSERT_TRUE(f.showAt(60, 40));
  const auto places = f.window->places();
  ASSERT_EQ(places.size(), 12u);
  // places() lists the intended layout, which is compared with where the toolkit really put each
  // control. A size of wxDefaultSize means that the control sizes itself, so only its position is
  // checked.
  for (const auto& p : places) {
    EXPECT_EQ(p.window->GetPosition(), p.pos) << p.window->GetName();
    if (p.size != wxDefaultSize) {
      EXPECT_EQ(p.window->GetSize(), p.size) << p.window->GetName();
    }
  }
  // Buttons take their pictures' size; the texts their initial words.
  EXPECT_EQ(f.window->control(3)->GetSize(), wxSize(120, 36));
  EXPECT_EQ(f.window->control(0)->GetSize(), wxSize(20, 20));
  EXPECT_EQ(f.window->statusText(3)->GetLabel(), "100%");
  EXPECT_EQ(f.window->statusText(0)->GetForegroundColour(), wxColour(0, 255, 0));
  EXPECT_EQ(f.window->progressBar(0)->GetValue(), 78);
  EXPECT_EQ(f.window->progressBar(1)->GetValue(), 100);
  EXPECT_TRUE(f.window->progressBar(0)->trackPicture().IsOk());
  // The enter button of the update manager's table, and the pending texts at idle.
  f.window->enableControl(3, false);
  // The window reads the bytes it is given as GBK. The expectation converts the same literal in
  // the same way, so the two agree whatever encoding this source is compiled in.
  f.window->setStatusText(1, "检测当前更新...");
  // Fractions are cut off, not rounded: 59.9 must show as 59.
  f.window->setProgress(0, 59.9f);
  f.window->setProgress(2, 10.0f);
  // The setters only queue their changes. Once the enter button is seen disabled, the text and the
  // progress set with it are expected to have been applied as well.
  EXPECT_TRUE(pump(3000, [&] { return !f.window->control(3)->IsEnabled(); }));
  EXPECT_EQ(f.window->control(3)->shownPicture(), ImageButton::kDisabled);
  EXPECT_EQ(f.window->statusText(1)->GetLabel(), wxString::FromUTF8(Os::gbkToUtf8("检测当前更新...")));
  EXPECT_EQ(f.window->progressBar(0)->GetValue(), 59);
  // Pictures come from the program's folder, not the working folder.
  EXPECT_EQ(f.window->core().pictureFolder(), f.tree.root + "media/Launcher/LauncherRes/");
}

TEST(LauncherWindow, TheCheckBoxShowsCheckedWhileHeldAndToggles) {
  NEED_DISPLAY();
  WindowFixture f;
  ASSERT_TRUE(f.showAt(50, 50));
  ImageCheckBox* box = f.window->windowedBox();
  // No configuration: full screen, so the box starts unchecked.
  EXPECT_FALSE(box->GetValue());
  const wxPoint centre = box->GetPosition() + wxPoint(box->GetSize().x / 2, box->GetSize().y / 2);
  const wxPoint screen = f.window->ClientToScreen(centre);
  f.pointerTo(centre);
  EXPECT_EQ(box->shownPicture(), ImageCheckBox::kHover);
  f.button(true);
  EXPECT_TRUE(box->pressed());
  EXPECT_TRUE(box->GetValue()) << "the value toggles on the press";
  // The picture while held does not follow the value: it is the checked one on this press, which
  // turns the value on, and also on the next, which turns it off.
  EXPECT_EQ(box->shownPicture(), ImageCheckBox::kChecked);
  // The checked picture is green.
  const uint32_t held = f.pixel(screen.x + 4, screen.y + 4);
  // Bits 8 to 15 are green and 16 to 23 red. Limits are used in place of an exact colour; the
  // point lies 4 pixels right of and below the centre.
  EXPECT_GT(held >> 8 & 0xFF, 150u) << std::hex << held;
  EXPECT_LT(held >> 16 & 0xFF, 120u) << std::hex << held;
  f.button(false);
  EXPECT_FALSE(box->pressed());
  EXPECT_TRUE(box->GetValue());
  // Pressed again: unchecked, and hover once released.
  f.button(true);
  // The first press and release left the value true, so this press turns it off at once, before
  // the release.
  EXPECT_FALSE(box->GetValue());
  EXPECT_EQ(box->shownPicture(), ImageCheckBox::kChecked) << "while held";
  f.button(false);
  EXPECT_EQ(box->shownPicture(), ImageCheckBox::kHover);
  f.pointerTo(wxPoint(300, 120));
  EXPECT_EQ(box->shownPicture(), ImageCheckBox::kNormal);
}

TEST(LauncherWindow, RestoreBringsBackShapeAndPlaces) {
  NEED_DISPLAY();
  WindowFixture f;
  ASSERT_TRUE(f.showAt(100, 100));
  const uint32_t rootCorner = f.pixel(101, 101);
  f.window->Iconize(true);
  pump(300);
  // What a minimise may leave behind: no shape, another size, controls moved.
  f.window->SetShape(wxRegion(0, 0, 815, 600));
  f.window->SetSize(400, 300);
  f.window->control(3)->Move(5, 5);
  f.window->progressBar(0)->SetSize(50, 50);
  f.window->statusText(2)->Move(0, 0);
  f.window->Iconize(false);
  // The restore event is sent by hand, so the window's handler runs even where no window manager
  // reports the change. ProcessWindowEvent calls it before returning.
  wxIconizeEvent restored(f.window->GetId(), false);
  restored.SetEventObject(f.window);
  f.window->ProcessWindowEvent(restored);
  // Back to the corner used at the start, because the last check reads the screen at (101, 101),
  // one pixel inside the window.
  f.window->Move(100, 100);
  ASSERT_TRUE(pump(3000, [&] { return f.window->GetSize() == wxSize(815, 600); }));
  pump(300);
  for (const auto& p : f.window->places()) {
    EXPECT_EQ(p.window->GetPosition(), p.pos) << p.window->GetName();
    if (p.size != wxDefaultSize) {
      EXPECT_EQ(p.window->GetSize(), p.size) << p.window->GetName();
    }
  }
  EXPECT_EQ(f.pixel(101, 101), rootCorner) << "shaped again";
}

TEST(LauncherWindow, ADragOnTheBackgroundMovesTheWindowAndAClickOnAButtonDoesNot) {
  NEED_DISPLAY();
  WindowFixture f;
  ASSERT_TRUE(f.showAt(80, 60));
  // On the title band, away from every control.
  f.pointerTo(wxPoint(400, 100));
  f.button(true);
  // Five moves of (6, 4) take the pointer from (480, 160) to (510, 180) on the screen. The window
  // must follow by the same (30, 20), from (80, 60) to (110, 80).
  for (int step = 1; step <= 5; ++step) {
    const wxPoint screen(80 + 400 + 6 * step, 60 + 100 + 4 * step);
    f.display.fakeMotion(screen.x, screen.y);
    f.display.sync();
    pump(60);
  }
  f.button(false);
  EXPECT_TRUE(pump(3000, [&] { return f.window->GetPosition() == wxPoint(110, 80); }))
      << f.window->GetPosition().x << "," << f.window->GetPosition().y;
  // A press on the register button, moved and released: the window stays.
  ImageButton* reg = f.window->control(2);
  f.pointerTo(reg->GetPosition() + wxPoint(10, 10));
  f.button(true);
  EXPECT_EQ(reg->shownPicture(), ImageButton::kPushed);
  const wxPoint start = f.window->GetPosition();
  // The button's corner is at (641, 497) in the window and the press was at (10, 10) inside it, so
  // this is a move of (30, 20). Were the press taken for a drag, the window would shift by that
  // much.
  f.display.fakeMotion(start.x + 641 + 40, start.y + 497 + 30);
  f.display.sync();
  pump(200);
  f.button(false);
  pump(200);
  EXPECT_EQ(f.window->GetPosition(), start);
}

TEST(LauncherWindow, ALongNaviUrlIsNotOpened) {
  NEED_DISPLAY();
  // The fixed part is 17 characters, so 238 more make 255, the longest address that is opened. The
  // second window gets 256 and its page must receive nothing.
  WindowFixture f("http://127.0.0.1/" + std::string(238, 'a'));
  ASSERT_NE(f.page, nullptr);
  EXPECT_EQ(f.page->addresses.size(), 1u) << "255 characters fit";
  WindowFixture g("http://127.0.0.1/" + std::string(239, 'a'));
  ASSERT_NE(g.page, nullptr);
  EXPECT_TRUE(g.page->addresses.empty());
}

// Clicks a button of the window with the pointer.
void click(WindowFixture& f, ImageButton* b) {
  // Each step pumps events, so the button's action may run, and even close and delete the window,
  // before this returns. Callers must look at f.window again and not reuse `b` after a closing
  // click.
  f.pointerTo(b->GetPosition() + wxPoint(b->GetSize().x / 2, b->GetSize().y / 2));
  f.button(true);
  f.button(false);
}

TEST(LauncherWindow, EnterStoresTheChoiceStartsTheProgramAndCloses) {
  NEED_DISPLAY();
  WindowFixture f;
  f.tree.dir.write("media/Sonara/config/config.xml", "<Config><App><FullScreen Value=\"1\"/></App></Config>");
  const std::string out = f.tree.dir.file("lumora.out");
  // A shell script stands where the launcher expects the program. It writes its argument count to
  // a file, so "0" shows both that it was started and that it was given no arguments.
  const std::string stub = f.tree.dir.write("bin/release/lumora", "#!/bin/sh\necho \"$#\" > \"" + out + "\"\n");
  ::chmod(stub.c_str(), 0755);
  ASSERT_TRUE(f.showAt(40, 40));
  f.window->windowedBox()->SetValue(true);
  click(f, f.window->control(3));
  // The pointer becomes null in the fixture's destroy handler, so this waits for the real deletion
  // and not just for the close event.
  EXPECT_TRUE(pump(3000, [&] { return f.window == nullptr; })) << "closed and gone";
  EXPECT_TRUE(f.closed);
  EXPECT_FALSE(f.enterEnabledAtClose);
  EXPECT_EQ(f.managerStateAtClose, CMainMgr::eStopped);
  const std::string config = testsupport::readFile(f.tree.root + "media/Sonara/config/config.xml");
  // The file was written with FullScreen 1 and the windowed box was then ticked, so 0 must have
  // been stored before the program was started.
  EXPECT_NE(config.find("Value=\"0\""), std::string::npos) << config;
  // The script runs on its own after the launcher's window has gone. The shell creates the output
  // file empty before echo fills it, so the wait is for content and not for the file.
  EXPECT_TRUE(pump(20000, [&] { return !testsupport::readFile(out).empty(); }));
  EXPECT_EQ(testsupport::readFile(out), "0\n");
}

TEST(LauncherWindow, CloseStopsTheManagerAndCloses) {
  NEED_DISPLAY();
  WindowFixture f;
  ASSERT_TRUE(f.showAt(40, 40));
  // Started so that there is a running manager to stop; the state noted at close must be eStopped
  // and no longer a running one.
  f.window->manager()->Start();
  click(f, f.window->control(0));
  EXPECT_TRUE(pump(3000, [&] { return f.window == nullptr; })) << "closed and gone";
  EXPECT_TRUE(f.closed);
  EXPECT_EQ(f.managerStateAtClose, CMainMgr::eStopped);
}

TEST(LauncherWindow, AFailedActionShowsWhyInTheWindow) {
  NEED_DISPLAY();
  WindowFixture f("http://127.0.0.1/news", "<Register URL=\"ftp://127.0.0.1/reg\"/>");
  ASSERT_TRUE(f.showAt(40, 40));
  const wxString before = f.window->statusText(2)->GetLabel();
  click(f, f.window->control(2));
  // The three query values are empty because nothing has set them by the time of the click. The
  // manager is started only afterwards, so its own messages cannot replace this line first.
  const std::string why = "not an http or https address, not opened: ftp://127.0.0.1/reg?introducer=&subintro=&mac=";
  EXPECT_TRUE(pump(3000, [&] { return f.window->statusText(2)->GetLabel() == wxString::FromUTF8(why); }))
      << "was \"" << before << "\", now \"" << f.window->statusText(2)->GetLabel() << "\"";
  // The same line as on standard error.
  EXPECT_NE(std::find(boottest::logLines().begin(), boottest::logLines().end(), why), boottest::logLines().end());
  // The update manager's failures show there too, from its thread.
  f.window->manager()->Start();
  // Only the start of the message is compared, since the rest depends on the failed request. The
  // long limit leaves time for the request to fail.
  EXPECT_TRUE(pump(60000, [&] {
    return f.window->statusText(2)->GetLabel().StartsWith("version list: request failed: http://localhost/");
  })) << f.window->statusText(2)->GetLabel();
}

TEST(LauncherWindow, ATermSignalClosesTheWindowAsCloseDoes) {
  NEED_DISPLAY();
  WindowFixture f;
  ASSERT_TRUE(f.showAt(40, 40));
  CloseOnSignals signals(f.window);
  // Must hold before the signal is raised: with no handler in place, SIGTERM would end the whole
  // test program.
  ASSERT_TRUE(signals.installed());
  f.window->manager()->Start();
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_TRUE(pump(10000, [&] { return f.window == nullptr; })) << "closed and gone";
  EXPECT_TRUE(f.closed);
  EXPECT_EQ(f.managerStateAtClose, CMainMgr::eStopped);
}

// The program itself, from a client tree of its own, ended by a signal while its update
// run waits for its settings.
TEST(LauncherProgram, EndsCleanlyOnTermAndInterrupt) {
  NEED_DISPLAY();
  // A new tree for each signal, so that the version file and the lock of the first round cannot
  // make the second look started.
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    boottest::Tree tree;
    const std::string program = tree.program + "vela_boot";
    std::filesystem::copy_file(VELA_BOOT_TEST_PROGRAM, program);
    std::filesystem::create_directories(tree.root + "media/Launcher");
    std::filesystem::copy(VELA_BOOT_TEST_STAGE_DIR "/media/Launcher/LauncherRes",
                          tree.root + "media/Launcher/LauncherRes");
    const std::string lock = tree.program + CInstanceLock::kName + ".lock";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Between fork and exec the child makes plain system calls only, and leaves with _exit so
      // that it does not run the parent's exit handlers or test reporting. The codes 120 and 121
      // tell a failed chdir from a failed exec.
      if (::chdir(tree.root.c_str()) != 0) ::_exit(120);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(121);
    }
    // Up once its update run has read the version file, which it makes.
    const bool up = pump(
        60000, [&] { return std::filesystem::exists(tree.program + "version.dat") && std::filesystem::exists(lock); });
    EXPECT_TRUE(up);
    // A program that never came up gets no signal; it is left to the wait below, which kills it
    // when the time is over.
    if (up) {
      EXPECT_EQ(::kill(child, signal), 0);
    }
    int status = 0;
    pid_t ended = 0;
    // WNOHANG gives 0 while the child still runs, so this polls every 10 ms, for about 60 seconds
    // at most, and cannot hang the test run.
    for (int i = 0; i < 6000 && ended == 0; ++i) {
      ended = ::waitpid(child, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "still running";
      continue;
    }
    // A process killed by the signal's default action counts as signalled, not exited. This check
    // therefore demands that the program handled the signal and returned from its own code.
    EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(lock));
  }
}

// The launcher ended by a signal (as a session's end or a script ends it) while its page
// shows, then started again a second later: the first is gone at once (no window left
// behind that a click would end), the second draws every button with its picture and
// its close button ends it cleanly.
TEST(LauncherProgram, StartedTwiceInARowDrawsItsButtons) {
  NEED_DISPLAY();
  boottest::Tree tree;
  const std::string program = tree.program + "vela_boot";
  std::filesystem::copy_file(VELA_BOOT_TEST_PROGRAM, program);
  std::filesystem::create_directories(tree.root + "media/Launcher");
  const std::string pictures = tree.root + "media/Launcher/LauncherRes/";
  std::filesystem::copy(VELA_BOOT_TEST_STAGE_DIR "/media/Launcher/LauncherRes", pictures);
  const std::string lock = tree.program + CInstanceLock::kName + ".lock";
  // A page that cannot be reached: the web view shows its error page.
  tree.writeConfig("<Config><Launcher><NaviUrl URL=\"http://127.0.0.1:9/news\"/></Launcher></Config>");
  Os::Testing::CTestDisplay display;
  ASSERT_TRUE(display.isOpen());
  // Centred on the screen: the window's corner on the root.
  int rootWidth = 0, rootHeight = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(display.grabRoot(rootWidth, rootHeight, pixels));
  // On a 1280 by 1024 screen the corner is at (232, 212); the halves are rounded down.
  const wxPoint corner((rootWidth - 815) / 2, (rootHeight - 600) / 2);
  const struct {
    const char* normal;
    const char* disabled;
    wxPoint pos;
  } buttons[] = {{"closeNormal.png", "closeDisabled.png", {788, 53}},
                 {"minNormal.png", "minDisabled.png", {761, 53}},
                 {"regNormal.png", "regDisabled.png", {641, 497}},
                 {"enterNormal.png", "enterDisabled.png", {641, 540}}};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Its return is the sign that the new process is up. Left over from the first run, it would
    // satisfy that half of the wait at once.
    std::filesystem::remove(tree.program + "version.dat");  // made again by each start
    display.fakeMotion(5, 5);                               // no button under the pointer
    display.sync();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(tree.root.c_str()) != 0) ::_exit(120);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(121);
    }
    const bool up = pump(
        60000, [&] { return std::filesystem::exists(tree.program + "version.dat") && std::filesystem::exists(lock); });
    EXPECT_TRUE(up);
    // Drawn: the background's body where the page is not.
    const wxPoint body = corner + wxPoint(300, 150);
    // The result is not checked: if the body never turns from black, the comparison of the buttons
    // below reports it.
    pump(20000, [&] {
      return display.grabRoot(rootWidth, rootHeight, pixels) &&
             pixels[static_cast<size_t>(body.y) * rootWidth + body.x] != 0;
    });
    pump(500);
    ASSERT_TRUE(display.grabRoot(rootWidth, rootHeight, pixels));
    wxImage shot(rootWidth, rootHeight);
    for (int y = 0; y < rootHeight; ++y)
      for (int x = 0; x < rootWidth; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * rootWidth + x];
        shot.SetRGB(x, y, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
      }
    shot.SaveFile(wxString::FromUTF8(testsupport::outputFile("launcher_run" + std::to_string(run + 1) + ".png")),
                  wxBITMAP_TYPE_PNG);
    for (const auto& b : buttons) {
      // Both pictures are loaded because a button may be enabled or disabled at the moment of the
      // grab, depending on how far the update run has come.
      wxImage normal, disabled;
      ASSERT_TRUE(normal.LoadFile(wxString::FromUTF8(pictures + b.normal), wxBITMAP_TYPE_PNG)) << b.normal;
      ASSERT_TRUE(disabled.LoadFile(wxString::FromUTF8(pictures + b.disabled), wxBITMAP_TYPE_PNG)) << b.disabled;
      // Three points of the picture, each from the normal or the disabled picture.
      int matched = 0;
      // For a picture of 120 by 36 the points are (60, 18), (30, 18) and (90, 12).
      for (const wxPoint at : {wxPoint(normal.GetWidth() / 2, normal.GetHeight() / 2),
                               wxPoint(normal.GetWidth() / 4, normal.GetHeight() / 2),
                               wxPoint(normal.GetWidth() * 3 / 4, normal.GetHeight() / 3)}) {
        const wxPoint onRoot = corner + b.pos + at;
        const uint32_t shown = pixels[static_cast<size_t>(onRoot.y) * rootWidth + onRoot.x];
        const uint32_t n = rgb(normal.GetRed(at.x, at.y), normal.GetGreen(at.x, at.y), normal.GetBlue(at.x, at.y));
        const uint32_t d =
            rgb(disabled.GetRed(at.x, at.y), disabled.GetGreen(at.x, at.y), disabled.GetBlue(at.x, at.y));
        // Drawn over the background with the picture's own transparency: close, not equal.
        auto near = [](uint32_t a, uint32_t b) {
          // Each channel may differ by up to 48: 200 against 152 is near, 200 against 151 is not.
          for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 48) return false;
          return true;
        };
        // Adds 1 for a point that fits either picture, and still 1 if it fits both, so 3 means
        // that every point matched.
        matched += near(shown, n) || near(shown, d);
      }
      EXPECT_EQ(matched, 3) << b.normal;
    }
    if (run == 0) {
      EXPECT_EQ(::kill(child, SIGTERM), 0);
    } else {
      // The close button, as a click ends it for a person.
      const wxPoint close = corner + wxPoint(788 + 6, 53 + 6);
      display.fakeMotion(close.x, close.y);
      display.sync();
      pump(300);
      display.fakeButton(1, true);
      display.sync();
      pump(100);
      display.fakeButton(1, false);
      display.sync();
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 3000 && ended == 0; ++i) {
      ended = ::waitpid(child, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      // FAIL leaves the test at once, so the child is killed and reaped first. A launcher left
      // running would keep its window on the display during later tests.
      FAIL() << (run == 0 ? "the term signal" : "the close button") << " did not end the launcher";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(lock));
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

TEST(LauncherWindow, ASecondLauncherEndsAtOnce) {
  NEED_DISPLAY();
  // The test process holds the lock for its own program folder, which makes the LauncherApp below
  // the second launcher there.
  CInstanceLock first;
  ASSERT_TRUE(first.acquire(getProgramFolder()));
  // Counted beforehand because windows of earlier tests may still be listed; only a change would
  // mean that the second launcher opened one.
  const size_t windows = wxTopLevelWindows.GetCount();
  // Not destroyed: the toolkit's application object takes the process's state with it.
  auto* second = new LauncherApp;
  EXPECT_FALSE(second->OnInit());
  EXPECT_EQ(wxTopLevelWindows.GetCount(), windows) << "no window";
  EXPECT_TRUE(first.held());
}

TEST(ImageControls, KnownByTheirClassNames) {
  NEED_DISPLAY();
  for (const char* name : {"ImageButton", "ImageCheckBox", "ProgressBar", "wxStaticTextEx"}) {
    // Looks the class up by name in the toolkit's class table and builds it with its default
    // constructor. The result is null for a name that is not registered. No parent is given, so
    // the test deletes the object itself.
    wxObject* made = wxCreateDynamicObject(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->GetClassInfo()->GetClassName(), wxString(name));
    delete made;
  }
}

TEST(ImageControls, ProgressBarClampsToItsRange) {
  NEED_DISPLAY();
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bars");
  auto* bar = new ProgressBar(frame, wxID_ANY, 100);
  // The range is 0 to 100 with both ends allowed: 120 is shown as 100 and -5 as 0.
  const struct { int value, shown; } cases[] = {{50, 50}, {120, 100}, {-5, 0}, {100, 100}, {0, 0}};
  for (const auto& c : cases) {
    bar->SetValue(c.value);
    EXPECT_EQ(bar->GetValue(), c.shown) << c.value;
  }
  EXPECT_EQ(bar->GetBestSize(), wxSize(100, 28));
  // Takes the bar with it, as its child. The pump lets the postponed deletion happen inside this
  // test.
  frame->Destroy();
  pump(100);
}

}  // namespace
