// The frame loop past a CEGUI exception: a window whose rendering throws, or input that
// throws, is logged once per kind with the window's name, and the next frame renders.
#include <gtest/gtest.h>

#include <string>

#include <CEGUI/CEGUI.h>

#include "lumora/main/CFrameApp.h"
#include "support/NullGui.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// Off while the machine starts, so that only the message a test sends on purpose can throw.
bool g_throwOnInput = false;

// The top state's substate here: input messages inject a mouse move into CEGUI.
struct FaultProbe : StateMachine::Link<FaultProbe, CStateGameNew> {
  void eventAppStart() override {}
  bool eventWindowMessage(uintptr_t, uint32_t, uintptr_t, intptr_t) override {
    // The point (15, 15) lies inside the windows made by add(), which span (10, 10) to (200, 40),
    // so the injected move enters them.
    if (g_throwOnInput) CEGUI::System::getSingleton().getDefaultGUIContext().injectMousePosition(15, 15);
    return false;
  }
};

// A frame whose engine frame is CEGUI's rendering over the null renderer.
class FaultFrame : public CFrameApp {
 public:
  void startWithoutEngine() { _startMachine(StateMachine::makeAlias<FaultProbe>()); }
  int frames = 0;

 protected:
  void _renderFrame() override {
    // Counted before the rendering, so a frame that throws is counted too.
    ++frames;
    CEGUI::System::getSingleton().renderAllGUIContexts();
  }
};

// A window whose geometry throws while `throwsLeft` is above zero.
class ThrowingWindow : public CEGUI::Window {
 public:
  // CEGUI's addWindowType reads this name from the class and registers the type under it.
  static const CEGUI::String WidgetTypeName;
  ThrowingWindow(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {}
  int throwsLeft = 0;
  int drawn = 0;

 protected:
  void populateGeometryBuffer() override {
    if (throwsLeft > 0) {
      // Lowered before the throw, so a value of 1 spoils exactly one attempt and the next one
      // draws.
      --throwsLeft;
      throw CEGUI::UnknownObjectException("No object of type 'Font' named 'NoSuch'");
    }
    ++drawn;
  }
};

const CEGUI::String ThrowingWindow::WidgetTypeName("ThrowingWindow");

class FrameLoopFault : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log manager comes first and goes last, so it is there for the whole life of the GUI.
    createCommonMgr(&m_factory);
    g_throwOnInput = false;
    m_gui = std::make_unique<testsupport::NullGui>("frame_loop_fault_cegui.log");
    // Needs the running CEGUI system, and has to come before any window of this type is created.
    CEGUI::WindowFactoryManager::addWindowType<ThrowingWindow>();
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    m_sheet = windows.createWindow("DefaultWindow", "Sheet");
    m_sheet->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(m_sheet);
  }
  void TearDown() override {
    m_gui.reset();
    destroyCommonMgr(&m_factory);
  }
  // Hangs the window under the root sheet. That gets it rendered and gives it the path
  // "Sheet/<name>" that the fault lines show.
  CEGUI::Window* add(const CEGUI::String& type, const CEGUI::String& name) {
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    window->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(0, 200), CEGUI::UDim(0, 40)));
    m_sheet->addChild(window);
    return window;
  }
  // Counts lines, not just presence, so that a test can prove a fault was logged once and not once
  // per frame.
  size_t linesWith(const std::string& piece) const {
    size_t n = 0;
    for (const testlog::Line& line : m_factory.mgr->lines)
      if (line.text.find(piece) != std::string::npos) ++n;
    return n;
  }

  testlog::Factory m_factory;
  std::unique_ptr<testsupport::NullGui> m_gui;
  CEGUI::Window* m_sheet = nullptr;
};

TEST_F(FrameLoopFault, AWindowWhoseRenderThrowsIsLoggedAndTheNextFrameRenders) {
  auto* bad = static_cast<ThrowingWindow*>(add("ThrowingWindow", "Thrower"));
  // One throw: the first timer call fails before `drawn` is raised, the second draws the window.
  bad->throwsLeft = 1;
  FaultFrame frame;
  frame.startWithoutEngine();
  CTimerListener timer;
  // One timer call runs one frame. The exception must not leave it, or the test would end here.
  timer.onTimer();
  EXPECT_EQ(frame.guiFaults().faults(), 1u);
  EXPECT_EQ(linesWith("GUI fault while rendering in window \"Sheet/Thrower\""), 1u);
  EXPECT_EQ(linesWith("No object of type 'Font' named 'NoSuch'"), 1u);
  EXPECT_EQ(bad->drawn, 0);
  timer.onTimer();
  EXPECT_EQ(frame.frames, 2);
  EXPECT_EQ(bad->drawn, 1) << "the next frame draws the window";
  EXPECT_EQ(frame.guiFaults().faults(), 1u);
}

TEST_F(FrameLoopFault, MarkupOfAnUnknownFontIsLoggedOnceAndTheLoopGoesOn) {
  CEGUI::Window* hostile = add("DefaultWindow", "Room");
  // The text is parsed as markup when the window renders, and the font it names does not exist, so
  // every frame throws again.
  hostile->setText("[font='NoSuch']A");
  FaultFrame frame;
  frame.startWithoutEngine();
  CTimerListener timer;
  for (int i = 0; i < 5; ++i) timer.onTimer();
  EXPECT_EQ(frame.frames, 5);
  // The counter takes in each of the five faults, while the log keeps a single line for the
  // repeated kind.
  EXPECT_EQ(frame.guiFaults().faults(), 5u);
  EXPECT_EQ(linesWith("in window \"Sheet/Room\": CEGUI::UnknownObjectException"), 1u) << "once per kind";
  // Shown as text, the same window renders.
  hostile->setTextParsingEnabled(false);
  timer.onTimer();
  // The sixth frame adds no fault, so the count stays at 5.
  EXPECT_EQ(frame.guiFaults().faults(), 5u);
}

TEST_F(FrameLoopFault, InputThatThrowsIsLoggedWithTheWindowUnderTheMouse) {
  CEGUI::Window* target = add("DefaultWindow", "Target");
  // The handler throws in the middle of CEGUI's input handling, as soon as the mouse enters the
  // window.
  target->subscribeEvent(CEGUI::Window::EventMouseEntersArea,
                         [](const CEGUI::EventArgs&) -> bool { throw CEGUI::InvalidRequestException("entered"); });
  FaultFrame frame;
  frame.startWithoutEngine();
  g_throwOnInput = true;
  // The exception is caught inside wndProc, which then returns 0 as for a message the state did
  // not handle.
  EXPECT_EQ(CFrameApp::wndProc(0, WM_CHAR, 'x', 0), 0);
  EXPECT_EQ(frame.guiFaults().faults(), 1u);
  EXPECT_EQ(linesWith("GUI fault while input in window \"Sheet/Target\""), 1u);
}

}  // namespace
