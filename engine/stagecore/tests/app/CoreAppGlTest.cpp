/*
 * Drives the engine on an X display and checks what comes out: pixels read back from the render
 * window, OGRE and CEGUI state, log files, and input recorded by a subclass of the application.
 * The fixture takes a display lock and opens a host window; createEngine then writes configuration
 * files, starts the engine in that window and loads the probe layout. Frames run only when a test
 * calls render, so input tests send fake events, sync the display and render until the events
 * arrive. The engine has to be destroyed before the window it draws in.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Ogre/ImageCodec.h>
#include <CEGUI/RendererModules/Ogre/Renderer.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include "GuiTestEnv.h"
#include "bundlezip/PkgWriter.h"
#include "oskit/MainWindow.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/CoreApp.h"
#include "stagecore/InputMgr.h"
#include "stagecore/TextureCodec.h"
#include "stagecore/UiMgr.h"
#include "support/HeapInUse.h"

namespace {

// Records the input that reaches the application, then lets the base feed CEGUI.
class RecordingApp : public Ci::CCoreApp {
 public:
  bool onKeyPressed(const OIS::KeyEvent& evt) override {
    // Key and text are pushed together, so keys[i] and texts[i] belong to the same press and have
    // the same length.
    keys.push_back(evt.key);
    texts.push_back(evt.text);
    return CCoreApp::onKeyPressed(evt);
  }
  bool onMouseMoved(const OIS::MouseEvent& evt) override {
    // Plain moves have a Z.rel of 0 and are left out. Otherwise the motion a test sends before the
    // wheel would fill wheels[0] and end its waiting loop too early.
    if (evt.state.Z.rel != 0) wheels.push_back(evt.state.Z.rel);
    return CCoreApp::onMouseMoved(evt);
  }
  std::vector<OIS::KeyCode> keys;
  std::vector<unsigned> texts;
  std::vector<int> wheels;
};

// A file that cannot be opened gives an empty string, so a missing log or screenshot shows up in
// the caller's own expectation.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Cuts each wide character down to a char, which keeps ASCII paths intact but not other text.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class CoreAppGl : public ::testing::Test {
 protected:
  // The host window's place on the screen and its size. Fake motion takes screen coordinates, so
  // kX and kY are added to every point inside the window.
  static constexpr int kX = 100, kY = 80, kWidth = 320, kHeight = 240;

  void SetUp() override {
    // The skip returns from SetUp with lock and host still null. TearDown runs all the same, so it
    // has to work on an engine that was never created.
    if (!GuiTest::useTestDisplay()) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    lock.reset(new GuiTest::DisplayLock());
    host.reset(new GuiTest::HostWindow(kX, kY, kWidth, kHeight));
    ASSERT_TRUE(host->ok()) << "cannot open the test display";
  }
  void TearDown() override {
    // The engine goes first because it draws into the host window. The lock goes last, so the
    // window's whole life lies within it.
    app.destroy();
    host.reset();
    lock.reset();
  }

  // The engine on the host window (or on `on`), with the probe layout read from a package.
  void createEngine(const std::string& tag, bool followCursor = true, const std::string& preamble = "",
                    uintptr_t on = 0) {
    files = GuiTest::writeEngineFiles(tag, STAGECORE_MEDIA, STAGECORE_PLUGIN_DIR, STAGECORE_APP_DATA, packLayout(tag),
                                      preamble);
    const uintptr_t host = on ? on : this->host->id();
    // create takes the handle by reference and may replace it, as it does for full screen.
    // Embedded in a host window it must hand back the same value.
    uintptr_t window = host;
    app.create(window, files.plugins, files.config, files.resources, files.log, files.guiLog, {}, 800, 600,
               followCursor, false);
    EXPECT_EQ(window, host);
    ASSERT_TRUE(GuiTest::setupGui("Probe.layout"));
  }

  std::string packLayout(const std::string& tag) {
    const std::string pkg = pkgs.file(tag + ".pkg");
    // Clears a package left under the same tag, so the writer starts without an old file.
    std::remove(pkg.c_str());
    Bundle::CPkgWriter writer;
    EXPECT_TRUE(writer.open(pkg));
    EXPECT_TRUE(writer.addFile(std::string(STAGECORE_APP_DATA) + "Probe.layout", "Probe.layout"));
    EXPECT_TRUE(writer.close());
    return pkg;
  }

  void renderFrames(int count) {
    for (int i = 0; i < count; ++i) app.render();
  }

  // Moves the system cursor to a point of the host window's client area.
  void movePointer(int x, int y) {
    // The point may lie outside the window: x = -1 becomes screen column 99, one pixel left of the
    // host's edge at 100.
    host->display().warpPointer(kX + x, kY + y);
    host->display().sync();
  }

  // Members are destroyed in reverse order: app goes before the files and packages it reads, then
  // the host window, and the lock last. Keep app at the end.
  std::unique_ptr<GuiTest::DisplayLock> lock;
  std::unique_ptr<GuiTest::HostWindow> host;
  testsupport::TempDir pkgs{"stagecore_app_pkg"};
  GuiTest::EngineFiles files;
  RecordingApp app;
};

TEST_F(CoreAppGl, RendersCeguiIntoTheHostWindow) {
  createEngine("render");
  ASSERT_NE(app.getRenderWnd(), nullptr);
  EXPECT_EQ(app.getWindowHandle(), host->id());
  EXPECT_EQ(app.getFrameHWnd(), host->id());
  // Embedded: the host's size, not the width and height arguments.
  EXPECT_EQ(app.getRenderWnd()->getWidth(), static_cast<unsigned>(kWidth));
  EXPECT_EQ(app.getRenderWnd()->getHeight(), static_cast<unsigned>(kHeight));
  ASSERT_NE(app.getViewport(), nullptr);
  // Stencil too: a clear of colour and depth alone keeps the stencil texel by texel.
  EXPECT_EQ(app.getViewport()->getClearBuffers(), unsigned(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL));
  EXPECT_NE(app.getMovieMgr(), nullptr);
  EXPECT_NE(app.getUiMgr()->getGuiRenderer(), nullptr);
  EXPECT_NE(app.getUiMgr()->getUiAniMgr(), nullptr);

  renderFrames(4);
  const double lit = GuiTest::litShare(app.getRenderWnd());
  EXPECT_GT(lit, 0.05) << "the frame is blank";
  const std::string shot = files.dir + "shot.png";
  app.getRenderWnd()->writeContentsToFile(shot);
  EXPECT_GT(readFile(shot).size(), 100u);

  // The GUI event log: banner first, dated standard lines, no informative ones.
  const std::string log = readFile(narrow(files.guiLog));
  // The first newline ends line one, so second is the index where line two begins. find returns
  // the first match, so the check below also demands that the banner does not appear any earlier;
  // it must start 49 characters into that line.
  const size_t second = log.find('\n') + 1;
  EXPECT_EQ(log.find("Crazy Eddie's GUI System - Event log"), second + 27 + 22) << log.substr(0, 300);
  EXPECT_EQ(log.substr(second + 2, 1), "/");
  EXPECT_NE(log.find("(Std) \t"), std::string::npos);
  EXPECT_EQ(log.find("(Info)"), std::string::npos);

  // Font data can be dropped and is drawn again; an unknown font is an error.
  app.getUiMgr()->freeFontData("simhei12");
  renderFrames(1);
  EXPECT_GT(GuiTest::litShare(app.getRenderWnd()), 0.05);
  EXPECT_THROW(app.getUiMgr()->freeFontData("nosuchfont"), CEGUI::UnknownObjectException);
}

// The window's viewport is cleared on every frame, with or without a camera of a scene on
// it: a window hidden leaves no pixels behind.
// 0: the GUI alone; 1: a scene's camera on the window's viewport; 2: and a texture drawn
// by a camera of its own before the window.
class CoreAppGlClear : public CoreAppGl, public ::testing::WithParamInterface<int> {};

TEST_P(CoreAppGlClear, HiddenWindowLeavesNoPixelsBehind) {
  createEngine("clear");
  if (GetParam() > 0) {
    Ogre::SceneManager* scene = app.getOgreRoot()->createSceneManager();
    Ogre::Camera* camera = scene->createCamera("clear_camera");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    app.getViewport()->setCamera(camera);
    if (GetParam() > 1) {
      // An extra render target beside the window, drawn by a second camera of the same scene. Its
      // grey of 0.5 is about 127 of 255, far above the limit of 8 in litShare, so this colour
      // showing up in the window would count as lit.
      Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
          "clear_texture", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D, 128, 128, 0,
          Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
      Ogre::Camera* other = scene->createCamera("clear_texture_camera");
      scene->getRootSceneNode()->createChildSceneNode()->attachObject(other);
      Ogre::Viewport* viewport = texture->getBuffer()->getRenderTarget()->addViewport(other, 0);
      viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
      viewport->setBackgroundColour(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1));
    }
  }
  renderFrames(3);
  // Checked before hiding: without it, the final expectation would also pass if the GUI had never
  // been drawn.
  ASSERT_GT(GuiTest::litShare(app.getRenderWnd()), 0.05) << "the frame is blank";
  CEGUI::Window* probe = Ci::CeguiCompat::findWindow("Root/Probe");
  ASSERT_NE(probe, nullptr);
  probe->hide();
  renderFrames(3);
  EXPECT_LT(GuiTest::litShare(app.getRenderWnd()), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CoreAppGlClear, ::testing::Values(0, 1, 2));

TEST_F(CoreAppGl, SecondCreateReplacesTheFirstEngine) {
  createEngine("first");
  // Uses up two names, so that cicore_1 further down can only come from a new pool. A pool kept
  // from the first engine would go on with cicore_3.
  app.genUniqueName();
  app.genUniqueName();
  const std::wstring firstLog = files.guiLog;
  createEngine("second");
  EXPECT_NE(files.guiLog, firstLog);
  // OGRE allows one Root at a time, so the second create can only succeed once the first engine's
  // Root is gone. The singleton must then be the one the application reports.
  ASSERT_NE(Ogre::Root::getSingletonPtr(), nullptr);
  EXPECT_EQ(Ogre::Root::getSingletonPtr(), app.getOgreRoot());
  // A new pool: names start again.
  EXPECT_EQ(app.genUniqueName(), "cicore_1");
  renderFrames(3);
  EXPECT_GT(GuiTest::litShare(app.getRenderWnd()), 0.05);
  EXPECT_NE(readFile(narrow(files.guiLog)).find("Event log"), std::string::npos);
  app.destroy();
  EXPECT_EQ(app.getOgreRoot(), nullptr);
  EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
  app.destroy();  // twice: harmless
}

TEST_F(CoreAppGl, UniqueNameSequence) {
  createEngine("names");
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(app.genUniqueName());
  EXPECT_EQ(names, (std::vector<std::string>{"cicore_1", "cicore_2", "cicore_3"}));
  app.freeUniqueName("cicore_2");
  EXPECT_EQ(app.genUniqueName(), "cicore_2");
  EXPECT_EQ(app.genUniqueName(), "cicore_4");
  EXPECT_EQ(app.genUniqueName(), "cicore_5");
  // Freed names form a stack: cicore_5 and then cicore_3 go in, so cicore_3 comes out first, then
  // cicore_5, and only then does the counter go on with cicore_6.
  app.freeUniqueName("cicore_5");
  app.freeUniqueName("cicore_3");
  EXPECT_EQ(app.genUniqueName(), "cicore_3");
  EXPECT_EQ(app.genUniqueName(), "cicore_5");
  EXPECT_EQ(app.genUniqueName(), "cicore_6");

  // Names whose rest is not a decimal integer are refused; the pool is unchanged.
  for (const char* bad : {"cicore_", "cicore_x", "cicore_7x", "entity", "cicore_99999999999"}) {
    // cicore_7x starts with a valid number, and cicore_99999999999 is all digits but too large for
    // a 32-bit int. A parser that stops at the first bad character or ignores overflow would let
    // them through.
    EXPECT_THROW(app.freeUniqueName(bad), std::invalid_argument) << bad;
  }
  // The counter stood at 6, so 7 is next. An id pushed by a refused name, such as 0 for one
  // without digits, would have come out here instead.
  EXPECT_EQ(app.genUniqueName(), "cicore_7");
}

TEST_F(CoreAppGl, KeyPressReachesTheListenerWithItsText) {
  createEngine("keys");
  ASSERT_TRUE(app.getInputMgr()->hasKeyboard());
  Os::Testing::CTestDisplay& display = host->display();
  // X delivers key events according to the input focus, so the host window needs it before the
  // fake keys are sent.
  display.focusWindow(host->id());
  movePointer(kWidth / 2, kHeight / 2);
  renderFrames(1);
  display.fakeKey('a', true);
  display.fakeKey('a', false);
  display.sync();
  // The events arrive at some later frame, so this renders up to 50 times with 10 ms between
  // frames, about half a second, and stops at the first key. If none comes, the ASSERT below fails
  // before keys[0] is read.
  for (int i = 0; i < 50 && app.keys.empty(); ++i) {
    app.render();
    usleep(10000);
  }
  ASSERT_FALSE(app.keys.empty());
  EXPECT_EQ(app.keys[0], OIS::KC_A);
  EXPECT_EQ(app.texts[0], static_cast<unsigned>('a'));
}

TEST_F(CoreAppGl, WheelNotchInjects120) {
  createEngine("wheel");
  ASSERT_NE(app.getInputMgr()->getMouse(), nullptr);
  std::vector<float> injected;
  // CEGUI's global event set sees an event of any window under the name of its namespace, a slash
  // and the event. The test therefore needs no knowledge of which window lies under the cursor.
  CEGUI::Event::Connection hook = CEGUI::GlobalEventSet::getSingleton().subscribeEvent(
      CEGUI::Window::EventNamespace + "/" + CEGUI::Window::EventMouseWheel, [&injected](const CEGUI::EventArgs& args) {
        injected.push_back(static_cast<const CEGUI::MouseEventArgs&>(args).wheelChange);
        return true;
      });
  Os::Testing::CTestDisplay& display = host->display();
  movePointer(kWidth / 2, kHeight / 2);
  // One pixel further than the warp, so this is a real change of position and the engine sees the
  // pointer inside the window before the wheel turns.
  display.fakeMotion(kX + kWidth / 2 + 1, kY + kHeight / 2 + 1);
  display.sync();
  renderFrames(2);
  // X reports the wheel as button clicks, with button 4 for one notch away from the user. The
  // engine has to turn that into a relative movement of +120.
  display.fakeButton(4, true);
  display.fakeButton(4, false);
  display.sync();
  for (int i = 0; i < 50 && app.wheels.empty(); ++i) {
    app.render();
    usleep(10000);
  }
  // The handler holds a reference to the local vector. It is disconnected before the ASSERTs,
  // since a failing one returns at once and would leave CEGUI calling into a dead variable.
  hook->disconnect();
  ASSERT_FALSE(app.wheels.empty());
  EXPECT_EQ(app.wheels[0], 120);
  ASSERT_FALSE(injected.empty());
  EXPECT_EQ(injected[0], 120.0f);
}

TEST_F(CoreAppGl, UiMgrInjectsWheelThenPosition) {
  // followCursor is false here, so the system pointer does not compete with the positions that the
  // test injects by hand.
  createEngine("inject", false);
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  // A wheel of 0 must raise no wheel event at all, while -120 must raise one and keep its sign.
  // The position has to follow in all three cases.
  struct {
    int wheel, x, y;
    size_t wheelEvents;
  } cases[] = {{120, 50, 60, 1}, {0, 70, 80, 0}, {-120, 90, 100, 1}};
  for (const auto& c : cases) {
    std::vector<float> injected;
    CEGUI::Event::Connection hook = CEGUI::GlobalEventSet::getSingleton().subscribeEvent(
        CEGUI::Window::EventNamespace + "/" + CEGUI::Window::EventMouseWheel,
        [&injected](const CEGUI::EventArgs& args) {
          injected.push_back(static_cast<const CEGUI::MouseEventArgs&>(args).wheelChange);
          return true;
        });
    OIS::MouseState state;
    state.width = kWidth;
    state.height = kHeight;
    state.X.abs = c.x;
    state.Y.abs = c.y;
    state.Z.rel = c.wheel;
    // Calls the GUI manager directly, without the input manager or a frame. The event's device is
    // null, so the handler must work from the mouse state alone.
    app.getUiMgr()->onMouseMoved(OIS::MouseEvent(nullptr, state));
    // injected lives for one pass of the loop, so its subscription must end in the same pass. Left
    // connected, it would also fire during the next case.
    hook->disconnect();
    ASSERT_EQ(injected.size(), c.wheelEvents) << c.wheel;
    if (c.wheelEvents) {
      EXPECT_EQ(injected[0], static_cast<float>(c.wheel));
    }
    EXPECT_EQ(context.getMouseCursor().getPosition(), CEGUI::Vector2f(c.x, c.y));
  }
  // Not following the system cursor: a pointer outside does not hide the CEGUI cursor.
  movePointer(kWidth + 50, kHeight / 2);
  renderFrames(2);
  EXPECT_TRUE(context.getMouseCursor().isVisible());
}

// A fast hand (or xdotool's "mousemove X Y click 1"): the move and the click reach the
// engine in one frame. The click acts where its own event says, not where the last
// frame left the cursor.
TEST_F(CoreAppGl, ClickRightAfterAMoveActsAtTheClicksPosition) {
  createEngine("click");
  ASSERT_NE(app.getInputMgr()->getMouse(), nullptr);
  CEGUI::Window* ok = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->getChild("Probe/Ok");
  int clicks = 0;
  CEGUI::Event::Connection hook =
      ok->subscribeEvent(CEGUI::PushButton::EventClicked, [&clicks](const CEGUI::EventArgs&) {
        ++clicks;
        return true;
      });
  Os::Testing::CTestDisplay& display = host->display();
  // Parks the cursor near the top left corner and renders, so the last drawn position is away from
  // the button. A click taken there would miss it.
  movePointer(5, 5);
  display.fakeMotion(kX + 6, kY + 6);
  display.sync();
  renderFrames(3);
  // The button's rectangle is in pixels of the GUI's display, which starts at the window's corner.
  // Its centre is left plus half the width and top plus half the height; kX and kY come in only
  // for the fake motion.
  const CEGUI::Rectf area = ok->getUnclippedOuterRect().get();
  const int x = static_cast<int>(area.left() + area.getWidth() / 2);
  const int y = static_cast<int>(area.top() + area.getHeight() / 2);
  // Move, press and release are queued without a frame between them. Rendering after the motion
  // would update the cursor first and hide the case this test is about.
  display.fakeMotion(kX + x, kY + y);
  display.fakeButton(1, true);
  display.fakeButton(1, false);
  display.sync();
  for (int i = 0; i < 50 && clicks == 0; ++i) {
    app.render();
    usleep(10000);
  }
  hook->disconnect();
  EXPECT_EQ(clicks, 1) << "the click at " << x << "," << y << " missed the button";
}

TEST_F(CoreAppGl, CursorShowsInsideAndHidesBeyondTheEdges) {
  createEngine("cursor");
  CEGUI::MouseCursor& cursor = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor();
  // Both edges count as inside: x = 320 in a window 320 wide still shows the cursor, while 321 and
  // -1 hide it. Visible and hidden points are mixed, so the cursor also has to come back after
  // being hidden.
  const struct {
    int x, y;
    bool visible;
  } cases[] = {
      {160, 120, true},          {kWidth, kHeight, true}, {kWidth + 1, 120, false}, {0, 0, true},
      {160, kHeight + 1, false}, {-1, 120, false},        {kWidth, 0, true},        {160, -1, false},
  };
  for (const auto& c : cases) {
    movePointer(c.x, c.y);
    // One frame per case: visibility and position must follow the pointer within the frame drawn
    // after the move.
    app.render();
    EXPECT_EQ(cursor.isVisible(), c.visible) << c.x << "," << c.y;
    // CEGUI keeps its cursor inside the display: the far edges read one pixel less.
    if (c.visible && c.x < kWidth && c.y < kHeight) {
      EXPECT_EQ(cursor.getPosition(), CEGUI::Vector2f(c.x, c.y)) << c.x << "," << c.y;
    }
  }
}

TEST_F(CoreAppGl, ResourceConfigurationDeclaresEveryLocation) {
  // A setting before the first section belongs to the group with the empty name.
  const std::string loose = std::string(STAGECORE_MEDIA) + "gui/fonts";
  // The preamble is written ahead of the first section header. The same folder is then declared
  // twice, here and under Fonts, and both declarations have to survive.
  createEngine("resources", true, "FileSystem=" + loose + "\n");
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  EXPECT_TRUE(groups.resourceLocationExists(loose, ""));
  EXPECT_TRUE(groups.resourceLocationExists("/usr/share/fonts/truetype/wqy", "Fonts"));
  EXPECT_TRUE(groups.resourceLocationExists(loose, "Fonts"));
  // The layout came from the package through the "Pkg" archive type.
  EXPECT_TRUE(groups.resourceExists("Layouts", "Probe.layout"));
  EXPECT_NE(CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow(), nullptr);
  // The base frame listener never stops rendering.
  Ogre::FrameEvent evt{};
  EXPECT_TRUE(app.frameStarted(evt));
  EXPECT_TRUE(app.frameRenderingQueued(evt));
  EXPECT_TRUE(app.frameEnded(evt));
}

TEST_F(CoreAppGl, FullScreenMakesItsOwnWindow) {
  // createEngine expects the window handle to stay as it was, which full screen does not do, so
  // this test calls create itself.
  files =
      GuiTest::writeEngineFiles("full", STAGECORE_MEDIA, STAGECORE_PLUGIN_DIR, STAGECORE_APP_DATA, packLayout("full"));
  uintptr_t window = host->id();
  app.create(window, files.plugins, files.config, files.resources, files.log, files.guiLog, {}, 1024, 768, false, true);
  EXPECT_NE(window, 0u);
  EXPECT_NE(window, host->id());
  EXPECT_EQ(app.getWindowHandle(), window);
  EXPECT_EQ(app.getFrameHWnd(), window);
  // Full screen takes the size from the arguments, 1024 by 768, where an embedded engine takes the
  // host's 320 by 240.
  EXPECT_EQ(app.getRenderWnd()->getWidth(), 1024u);
  ASSERT_TRUE(GuiTest::setupGui("Probe.layout"));
  // Without a window manager the full-screen window reads back black: frames only.
  renderFrames(2);
  EXPECT_FALSE(app.getRenderWnd()->isClosed());
}

// As in the program: the engine inside the platform's main window, which reads the same
// keys for its own key and text messages. Each press reaches the listener once.
TEST_F(CoreAppGl, KeysReachTheListenerInsideThePlatformsMainWindow) {
  Os::CMainWindow window;
  std::vector<uintptr_t> windowKeys;
  window.setHandler([&](uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    if (message == WM_KEYDOWN) windowKeys.push_back(wParam);
    return 0;
  });
  Os::MainWindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.pointerInput = false;
  ASSERT_TRUE(window.create("keys", options)) << window.lastError();
  window.move(kX, kY);
  window.show(SW_SHOW);
  // X maps windows asynchronously, so this pumps messages until the window is shown, at most 100
  // waits of 10 ms, before activating it.
  for (int i = 0; i < 100 && !window.isVisible(); ++i) window.pumpWait(10);
  window.activate();
  createEngine("mainkeys", true, "", window.xid());
  ASSERT_TRUE(app.getInputMgr()->hasKeyboard());
  movePointer(kWidth / 2, kHeight / 2);
  renderFrames(1);
  window.pump();
  Os::Testing::CTestDisplay& display = host->display();
  for (unsigned long keysym : {XK_F1, XK_a}) {
    display.fakeKey(keysym, true);
    display.fakeKey(keysym, false);
  }
  display.sync();
  // Two readers take the same presses: render feeds the listener and pumpWait feeds the window's
  // handler. The loop runs until both have two keys, as one may lag behind the other.
  for (int i = 0; i < 100 && (app.keys.size() < 2 || windowKeys.size() < 2); ++i) {
    app.render();
    window.pumpWait(10);
  }
  // The window reports virtual keys, where the a key is 'A' whatever its text, and the engine
  // reports OIS codes. Comparing whole lists also catches a key that arrived twice.
  EXPECT_EQ(windowKeys, (std::vector<uintptr_t>{VK_F1, 'A'}));
  ASSERT_EQ(app.keys, (std::vector<OIS::KeyCode>{OIS::KC_F1, OIS::KC_A}));
  // F1 produces no character, so its text is 0, while the a key carries the lower-case letter.
  EXPECT_EQ(app.texts[0], 0u);
  EXPECT_EQ(app.texts[1], static_cast<unsigned>('a'));
  // window is a local and dies when the test returns, before TearDown runs. The engine draws in
  // it, so it has to be destroyed here.
  app.destroy();
}

TEST(InputMgrKeys, ScanCodesMapToOisKeyCodes) {
  struct Case {
    uint32_t scan;
    bool extended;
    OIS::KeyCode key;
  };
  // The extended flag tells apart keys that share a scan code: 0x1C is Return without it and the
  // keypad's Enter with it. OIS numbers the extended keys as the scan code plus 0x80, so 0x1D
  // becomes 0x9D, KC_RCONTROL.
  const Case cases[] = {
      {0x3B, false, OIS::KC_F1},         {0x1E, false, OIS::KC_A},       {0x1C, false, OIS::KC_RETURN},
      {0x1C, true, OIS::KC_NUMPADENTER}, {0x1D, true, OIS::KC_RCONTROL}, {0x38, true, OIS::KC_RMENU},
      {0x47, true, OIS::KC_HOME},        {0x48, true, OIS::KC_UP},       {0x53, true, OIS::KC_DELETE},
      {0x45, false, OIS::KC_NUMLOCK},    {0x45, true, OIS::KC_PAUSE},    {0x5B, true, OIS::KC_LWIN},
      {0x35, true, OIS::KC_DIVIDE},      {0x58, false, OIS::KC_F12},     {0x01, false, OIS::KC_ESCAPE},
  };
  for (const Case& c : cases) {
    // The trace shows the scan code in decimal, so a failure for 0x1C reads as 28.
    SCOPED_TRACE(std::to_string(c.scan) + (c.extended ? " extended" : ""));
    EXPECT_EQ(Ci::CInputMgr::keyCodeOf(c.scan, c.extended), c.key);
  }
}

TEST_F(CoreAppGl, InputMgrLifecycle) {
  Ci::CCoreApp owner;  // not created: no display of its own
  RecordingApp listener;
  Ci::CInputMgr input(&owner);
  input.update(0.0f);  // nothing open: nothing happens
  input.destroy();
  EXPECT_FALSE(input.isCreated());
  input.create(host->id(), &listener);
  input.create(host->id(), &listener);  // reopens once
  EXPECT_TRUE(input.isCreated());
  ASSERT_NE(input.getInputSystem(), nullptr);
  EXPECT_TRUE(input.hasKeyboard());
  EXPECT_NE(input.getMouse(), nullptr);
  EXPECT_EQ(input.getJoyStickCount(), 0);
  EXPECT_EQ(input.getJoyStick(0), nullptr);
  // OIS keeps the absolute mouse position within the width and height of the mouse state, so a new
  // window size has to be written there.
  input.onWindowResized(111, 77);
  EXPECT_EQ(input.getMouse()->getMouseState().width, 111);
  EXPECT_EQ(input.getMouse()->getMouseState().height, 77);
  input.update(0.0f);
  // The second destroy must find nothing left to close. Afterwards the getters give null instead
  // of pointers to closed devices.
  input.destroy();
  input.destroy();
  EXPECT_EQ(input.getInputSystem(), nullptr);
  EXPECT_FALSE(input.hasKeyboard());
  EXPECT_EQ(input.getMouse(), nullptr);
}

TEST_F(CoreAppGl, WindowResizeReachesEngineGuiAndMouse) {
  createEngine("resize");
  // The mouse area starts as the whole window.
  EXPECT_EQ(app.getInputMgr()->getMouse()->getMouseState().width, kWidth);
  host->display().resizeWindow(host->id(), 400, 300);
  host->display().sync();
  // Called directly, once the resize has been synced to the display. This one call has to bring
  // the new size to the render window, to CEGUI and to the mouse area; if one were missed, drawing
  // and clicks would no longer agree.
  app._onWindowResized();
  EXPECT_EQ(app.getRenderWnd()->getWidth(), 400u);
  EXPECT_EQ(app.getRenderWnd()->getHeight(), 300u);
  EXPECT_EQ(CEGUI::System::getSingleton().getRenderer()->getDisplaySize(), CEGUI::Sizef(400, 300));
  EXPECT_EQ(app.getInputMgr()->getMouse()->getMouseState().width, 400);
  EXPECT_EQ(app.getInputMgr()->getMouse()->getMouseState().height, 300);
  renderFrames(2);
  EXPECT_GT(GuiTest::litShare(app.getRenderWnd()), 0.05);
}

}  // namespace

// A missing UI animation file is logged and skipped; the engine still starts.
TEST_F(CoreAppGl, MissingAnimationFileDoesNotStopTheEngine) {
  // createEngine passes an empty list of animation files, so create is called here with a name
  // that does not exist. No layout is loaded, and the frame is drawn without one.
  files = GuiTest::writeEngineFiles("noani", STAGECORE_MEDIA, STAGECORE_PLUGIN_DIR, STAGECORE_APP_DATA,
                                    packLayout("noani"));
  uintptr_t window = host->id();
  ASSERT_NO_THROW(app.create(window, files.plugins, files.config, files.resources, files.log, files.guiLog,
                             {"no_such_animation.ani"}, 800, 600, false, false));
  ASSERT_NE(app.getRenderWnd(), nullptr);
  renderFrames(1);
  EXPECT_FALSE(app.getRenderWnd()->isClosed());
}

// OGRE's log writes its file always and reaches the terminal only when asked.
TEST_F(CoreAppGl, OgreLogReachesTheTerminalOnlyWhenAsked) {
  for (bool terminal : {false, true}) {
    // Set before create, because the engine opens its log while starting.
    app.setOgreLogToTerminal(terminal);
    createEngine(terminal ? "log_terminal" : "log_file");
    Ogre::Log* log = Ogre::LogManager::getSingleton().getDefaultLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->isDebugOutputEnabled(), terminal);
    EXPECT_FALSE(readFile(narrow(files.log)).empty());
    // The log manager must go with the engine. If it stayed, the second pass would find the log
    // made with the first pass's setting.
    app.destroy();
    EXPECT_EQ(Ogre::LogManager::getSingletonPtr(), nullptr);
  }
}

namespace {

// Reads a texture back at four bytes per texel, so 1024 by 1024 gives 4,194,304 bytes.
// blitToMemory gets no length, so the buffer must have its full size beforehand.
std::vector<unsigned char> texels(CEGUI::Texture& texture) {
  const CEGUI::Sizef size = texture.getSize();
  std::vector<unsigned char> all(size_t(size.d_width) * size_t(size.d_height) * 4);
  texture.blitToMemory(all.data());
  return all;
}

}  // namespace

// The GUI's textures are made from OGRE's decoded image with nothing kept beside them: a
// picture loaded and destroyed again leaves the heap as it was, where CEGUI's own codec
// leaves a copy of every picture's pixels. The texels are those CEGUI's codec gives.
TEST_F(CoreAppGl, GuiTexturesKeepNoCopyOfTheirPixels) {
  createEngine("codec");
  CEGUI::Renderer& renderer = *CEGUI::System::getSingleton().getRenderer();
  EXPECT_TRUE(dynamic_cast<Ci::TextureCodec*>(&CEGUI::System::getSingleton().getImageCodec()));
  // A first round trip lets one-time allocations happen before the heap is measured; they would
  // otherwise look like pixels left behind.
  renderer.destroyTexture(renderer.createTexture("codec_warm", "Skin2.png", "Imagesets"));
  const size_t before = testsupport::heapInUse();
  CEGUI::Texture& texture = renderer.createTexture("codec_ours", "Skin2.png", "Imagesets");
  const CEGUI::Sizef size = texture.getSize();
  ASSERT_EQ(size, CEGUI::Sizef(1024, 1024));
  EXPECT_EQ(texture.getOriginalDataSize(), size);
  renderer.destroyTexture(texture);
  const size_t pixels = size_t(size.d_width) * size_t(size.d_height) * 4;
  const size_t after = testsupport::heapInUse();
  // The limit is an eighth of the picture, 524,288 bytes, which leaves room for small allocations
  // but not for a copy of 4 MiB. The comparison comes first because the sizes are unsigned: a heap
  // that shrank would otherwise wrap to a huge number.
  EXPECT_LT(after > before ? after - before : 0, pixels / 8) << "the picture's pixels stayed on the heap";

  CEGUI::Texture& again = renderer.createTexture("codec_ours", "Skin2.png", "Imagesets");
  const std::vector<unsigned char> ours = texels(again);
  renderer.destroyTexture(again);

  // Keeps the engine's codec so that it can be put back. The system must be switched back before
  // CEGUI's codec is destroyed, or it would refer to a dead object.
  CEGUI::ImageCodec& codec = CEGUI::System::getSingleton().getImageCodec();
  CEGUI::OgreImageCodec& cegui = CEGUI::OgreRenderer::createOgreImageCodec();
  CEGUI::System::getSingleton().setImageCodec(cegui);
  CEGUI::Texture& theirs = renderer.createTexture("codec_theirs", "Skin2.png", "Imagesets");
  EXPECT_EQ(theirs.getSize(), size);
  // Compared inside EXPECT_TRUE so that a failure prints the message and not the contents of two
  // vectors with millions of bytes.
  EXPECT_TRUE(texels(theirs) == ours) << "the texels differ from CEGUI's codec's";
  renderer.destroyTexture(theirs);
  CEGUI::System::getSingleton().setImageCodec(codec);
  CEGUI::OgreRenderer::destroyOgreImageCodec(cegui);
}
