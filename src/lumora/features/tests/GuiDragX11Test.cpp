// The system menu's drag moves the real main window: the pointer travels on the test
// display and the window's new place is read back from the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "clientkit/Doubles.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/stores/IStoreHost.h"
#include "oskit/MainWindow.h"
#include "support/Display.h"

namespace {

// The stores' view of a main window of the test's own.
class WindowHost : public IStoreHost {
 public:
  // Keeps only a reference, so the window has to outlive the host.
  explicit WindowHost(Os::CMainWindow& window) : m_window(window) {}
  const CFrameMedia* media() const override { return nullptr; }
  const _tFrameConfig* config() const override { return nullptr; }
  // A drag does not start in full screen, so this answer has to be false for the window to move.
  bool isFullScreen() const override { return false; }
  uintptr_t windowId() const override { return m_window.xid(); }
  bool windowPosition(int& x, int& y) const override { return m_window.screenPosition(x, y); }
  bool windowSize(int& width, int& height) const override { return m_window.clientSize(width, height); }
  void moveWindow(int x, int y) override { m_window.move(x, y); }
  void minimizeWindow() override { m_window.show(SW_MINIMIZE); }

 private:
  Os::CMainWindow& m_window;
};

// Polls the condition for up to three seconds and pumps the window's events in between, because
// the X server carries out moves and mapping on its own time. A condition that already holds
// returns at once.
bool waitUntil(Os::CMainWindow& window, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    window.pumpWait(20);
  }
  return true;
}

TEST(MainWindowDrag, TheSystemMenuMovesTheMainWindowOnTheServer) {
  if (!testsupport::useTestDisplay()) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
  // The display has one pointer, so a second test warping it during the drag would change the
  // travel.
  testsupport::DisplayLock lock;
  ASSERT_TRUE(lock.held());
  Os::CMainWindow window;
  Os::MainWindowOptions options;
  options.width = 320;
  options.height = 240;
  ASSERT_TRUE(window.create("drag", options)) << window.lastError();
  window.move(100, 80);
  window.show(SW_SHOW);
  int x = 0, y = 0;
  // The drag counts from the window's place at its start, so the first move has to have arrived
  // before it begins.
  ASSERT_TRUE(waitUntil(window, [&] { return window.isVisible() && window.screenPosition(x, y) && x == 100; }));

  WindowHost host(window);
  // The manager gets no window of its own and reaches this one through the host, so the host is
  // set before the manager is built and released while it still exists.
  StoreHost::set(&host);
  kit::CallLog log;
  kit::RecIGuiMgr gui(&log);
  CGuiMgr mgr(nullptr, &gui);  // the running program's main window, through the host
  mgr.registerListeners(&gui);
  IGuiSystemMenu::IListener* menu = nullptr;
  // The recorded registrations hold the window's number first and the listener as a plain pointer
  // second, hence the cast back to the system menu's listener type.
  for (const kit::Call& call : log.of("IGuiMgr", "registerListener"))
    if (call.arg<unsigned short>(0) == GuiWnd::SystemMenu)
      menu = static_cast<IGuiSystemMenu::IListener*>(call.arg<void*>(1));
  ASSERT_NE(menu, nullptr);

  Os::Testing::CTestDisplay user;
  ASSERT_TRUE(user.isOpen());
  user.warpPointer(150, 120);
  // The starting point has to be on the server before onDragStart, or the travel would be counted
  // from an older pointer position.
  user.sync();
  menu->onDragStart();
  user.warpPointer(190, 150);
  user.sync();
  mgr.update(0.016f);
  // The pointer went from (150, 120) to (190, 150), a travel of (40, 30), so the window goes from
  // (100, 80) to (140, 110).
  EXPECT_TRUE(waitUntil(window, [&] { return window.screenPosition(x, y) && x == 140 && y == 110; }))
      << "the window is at " << x << "," << y;
  menu->onDragEnd();
  StoreHost::release(&host);
  window.destroy();
}

}  // namespace
