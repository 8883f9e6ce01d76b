/*
 * Drives a real X11 window as a user or another program would and checks the Windows-style
 * messages that come out. Input goes in through a second connection to the same display, comes
 * back as events while the window is pumped, and is recorded by the window's handler for the test
 * to inspect. Nothing arrives without pumping, so tests clear the record, send input, wait for a
 * closing message and only then look. Tests outside the fixture cover failed, refused and sized
 * creation, the key tables and the parameter macros.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "X11TestSupport.h"
#include "oskit/Clipboard.h"
#include "oskit/MainWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// One message as the handler received it. The Shift state is taken at delivery, because by the
// time a test looks at the record the key may be up again.
struct Seen {
  uint32_t msg;
  uintptr_t wParam;
  intptr_t lParam;
  int16_t shiftState;
};

// A main window on the test display, shown and focused, with a second client (`peer`)
// that types, clicks and talks to it like another program would.
class MainWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x11test::useTestDisplay()) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    // Focus, pointer and keyboard belong to the whole display, so the lock is taken before this
    // test touches any of them.
    lockFd_ = x11test::lockDisplay();
    ASSERT_GE(lockFd_, 0);

    peer_ = x11test::openDisplay();
    ASSERT_NE(peer_, nullptr);
    int ev = 0, err = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(peer_, &ev, &err, &major, &minor)) << "the display lacks XTest";

    // Returns 0 for every message, WM_CREATE included, where -1 would refuse the window.
    window_.setHandler([this](uint32_t msg, uintptr_t w, intptr_t l) -> intptr_t {
      seen_.push_back({msg, w, l, Os::getKeyState(static_cast<int>(VK_SHIFT))});
      return 0;
    });
    ASSERT_TRUE(window_.create("测试窗口")) << window_.lastError();
    ASSERT_NE(window_.xid(), 0u);
    window_.move(0, 0);
    window_.show(SW_SHOW);
    ASSERT_TRUE(waitUntil([&] { return window_.isVisible(); }));
    window_.activate();
    // Typed keys go to whichever window has the focus, so no test may start before it has arrived.
    // The messages of the start-up are then dropped.
    ASSERT_TRUE(waitUntil([&] { return has(WM_SETFOCUS); })) << "the window never got the focus";
    seen_.clear();
  }

  // Destroying the window calls the handler, which appends to seen_. As seen_ is declared after
  // window_, it would be gone first in the fixture's destructor, so the window is destroyed here.
  // TearDown also runs when SetUp skipped or failed, hence the checks on the peer and the lock,
  // and the lock is released last.
  void TearDown() override {
    window_.destroy();
    if (peer_) XCloseDisplay(peer_);
    if (lockFd_ >= 0) ::close(lockFd_);
  }

  // Pumps the window until the condition holds or the time is up. The condition is tested before
  // the clock, so it gets a last look after the final pump, and a wait can overrun its limit by
  // about one pump.
  bool waitUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      window_.pumpWait(20);
    }
    return true;
  }

  bool has(uint32_t msg) const { return find(msg) != nullptr; }
  // A wParam of all ones stands for "whatever value". The result points into seen_, so it is valid
  // only until the next message is recorded or the record is cleared, and the window must not be
  // pumped while it is in use.
  const Seen* find(uint32_t msg, uintptr_t wParam = ~uintptr_t(0)) const {
    for (const Seen& s : seen_)
      if (s.msg == msg && (wParam == ~uintptr_t(0) || s.wParam == wParam)) return &s;
    return nullptr;
  }
  // Same search as find(), but the position lets a test compare the order of two messages.
  int indexOf(uint32_t msg, uintptr_t wParam = ~uintptr_t(0)) const {
    for (size_t i = 0; i < seen_.size(); ++i)
      if (seen_[i].msg == msg && (wParam == ~uintptr_t(0) || seen_[i].wParam == wParam)) return static_cast<int>(i);
    return -1;
  }

  // The peer's own event queue is not being read, so the request has to be flushed or it would
  // stay in the client's buffer. A failed assertion here leaves only this helper, and the calling
  // test goes on.
  void key(KeySym ks, bool press) {
    const KeyCode code = XKeysymToKeycode(peer_, ks);
    ASSERT_NE(code, 0) << "no key for keysym " << ks;
    XTestFakeKeyEvent(peer_, code, press, CurrentTime);
    XFlush(peer_);
  }
  // Takes window coordinates. XTest moves the pointer in screen coordinates, so the window's
  // origin is added.
  void pointerAt(int x, int y) {
    int ox = 0, oy = 0;
    ASSERT_TRUE(window_.screenPosition(ox, oy));
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), ox + x, oy + y, CurrentTime);
    XFlush(peer_);
  }
  void button(unsigned b, bool press) {
    XTestFakeButtonEvent(peer_, b, press, CurrentTime);
    XFlush(peer_);
  }

  Os::CMainWindow window_;
  Display* peer_ = nullptr;
  std::vector<Seen> seen_;
  int lockFd_ = -1;
};

TEST_F(MainWindowX11, KeysArriveAsKeyDownCharKeyUp) {
  struct Case {
    KeySym ks;
    bool shift;
    uint32_t vk;
    int ch;  // -1: no WM_CHAR
  };
  // The virtual key names the key and not the character, so "a" and "A" share 'A' and only WM_CHAR
  // tells them apart. Keys without text, such as the arrows, must give no WM_CHAR.
  const Case cases[] = {
      {XK_a, false, 'A', 'a'},
      {XK_a, true, 'A', 'A'},
      {XK_5, false, '5', '5'},
      {XK_Return, false, VK_RETURN, '\r'},
      {XK_space, false, VK_SPACE, ' '},
      {XK_BackSpace, false, VK_BACK, 8},
      {XK_Escape, false, VK_ESCAPE, 0x1B},
      {XK_Left, false, VK_LEFT, -1},
      {XK_Delete, false, VK_DELETE, -1},
      {XK_F5, false, VK_F5, -1},
      {XK_comma, false, VK_OEM_COMMA, ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keysym " + std::to_string(c.ks) + (c.shift ? " with Shift" : ""));
    seen_.clear();
    if (c.shift) key(XK_Shift_L, true);
    key(c.ks, true);
    key(c.ks, false);
    if (c.shift) key(XK_Shift_L, false);
    // With Shift the wait includes its release, which comes after the key's own. Otherwise that
    // message could slip into the record of the next case.
    ASSERT_TRUE(waitUntil([&] { return find(WM_KEYUP, c.vk) && (!c.shift || find(WM_KEYUP, VK_SHIFT)); }));

    const int down = indexOf(WM_KEYDOWN, c.vk);
    const int up = indexOf(WM_KEYUP, c.vk);
    ASSERT_GE(down, 0);
    ASSERT_GT(up, down);
    // The low 16 bits are the repeat count, the next 8 the scan code, bit 30 says the key was down
    // before and bit 31 that it is being released. Shifted right by 30, a fresh press gives 0 and
    // a release 3. The cast to 32 bits keeps a sign extension out of that shift.
    const uint32_t downLp = static_cast<uint32_t>(seen_[down].lParam);
    const uint32_t upLp = static_cast<uint32_t>(seen_[up].lParam);
    EXPECT_EQ(downLp & 0xFFFF, 1u) << "repeat count";
    EXPECT_NE((downLp >> 16) & 0xFF, 0u) << "scan code";
    EXPECT_EQ((downLp >> 16) & 0xFF, (upLp >> 16) & 0xFF);
    EXPECT_EQ(downLp >> 30, 0u) << "a fresh press";
    EXPECT_EQ(upLp >> 30, 3u) << "a release of a key that was down";
    // A key that is down has the top bit of its 16-bit state set, which makes the value negative.
    EXPECT_EQ(seen_[down].shiftState < 0, c.shift);

    const int ch = indexOf(WM_CHAR);
    if (c.ch < 0) {
      EXPECT_EQ(ch, -1);
    } else {
      ASSERT_GT(ch, down);
      EXPECT_LT(ch, up);
      EXPECT_EQ(seen_[ch].wParam, static_cast<uintptr_t>(c.ch));
      EXPECT_EQ(seen_[ch].lParam, seen_[down].lParam);
    }
  }
  EXPECT_GE(Os::getKeyState(static_cast<int>(VK_SHIFT)), 0);
}

TEST_F(MainWindowX11, AHeldKeyRepeatsWithThePreviousStateBit) {
  // Auto-repeat is a setting of the server and may have been switched off.
  XAutoRepeatOn(peer_);
  key(XK_b, true);
  auto countDowns = [&] {
    size_t n = 0;
    for (const Seen& s : seen_) n += s.msg == WM_KEYDOWN && s.wParam == 'B';
    return n;
  };
  // Held past the server's repeat delay.
  const bool repeated = waitUntil([&] { return countDowns() >= 2; }, 5000);
  // The key is released before the result is asserted, since a fatal failure would otherwise leave
  // it held down on the display.
  key(XK_b, false);
  ASSERT_TRUE(waitUntil([&] { return find(WM_KEYUP, 'B') != nullptr; }));
  ASSERT_TRUE(repeated) << "the server did not repeat the held key";
  std::vector<uint32_t> downs;
  int ups = 0;
  for (const Seen& s : seen_) {
    if (s.msg == WM_KEYDOWN && s.wParam == 'B') downs.push_back(static_cast<uint32_t>(s.lParam));
    if (s.msg == WM_KEYUP && s.wParam == 'B') ++ups;
  }
  ASSERT_GE(downs.size(), 2u);
  EXPECT_EQ(downs[0] & (1u << 30), 0u);
  EXPECT_EQ(downs[1] & (1u << 30), 1u << 30) << "a repeat reports the key as already down";
  // X reports a repeat as a release followed by a press, so the releases in between have to be
  // swallowed.
  EXPECT_EQ(ups, 1) << "no release between repeats";
}

TEST_F(MainWindowX11, ModifiersShowInGetKeyState) {
  struct Case {
    KeySym ks;
    uint32_t vk, sideVk, otherVk, downMsg, upMsg;
  };
  // Messages carry the key without its side, VK_SHIFT and not VK_LSHIFT, while getKeyState answers
  // for both. Alt arrives through the system key messages instead of the ordinary ones.
  const Case cases[] = {
      {XK_Shift_L, VK_SHIFT, VK_LSHIFT, VK_CONTROL, WM_KEYDOWN, WM_KEYUP},
      {XK_Control_L, VK_CONTROL, VK_LCONTROL, VK_MENU, WM_KEYDOWN, WM_KEYUP},
      {XK_Alt_L, VK_MENU, VK_LMENU, VK_SHIFT, WM_SYSKEYDOWN, WM_SYSKEYUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("vk " + std::to_string(c.vk));
    seen_.clear();
    key(c.ks, true);
    ASSERT_TRUE(waitUntil([&] { return find(c.downMsg, c.vk) != nullptr; }));
    EXPECT_LT(Os::getKeyState(static_cast<int>(c.vk)), 0);
    EXPECT_LT(Os::getKeyState(static_cast<int>(c.sideVk)), 0);
    // A second modifier has to stay up, so a state that marks all modifiers at once would fail.
    EXPECT_EQ(Os::getKeyState(static_cast<int>(c.otherVk)), 0);
    key(c.ks, false);
    ASSERT_TRUE(waitUntil([&] { return find(c.upMsg, c.vk) != nullptr; }));
    EXPECT_GE(Os::getKeyState(static_cast<int>(c.vk)), 0);
  }
}

TEST_F(MainWindowX11, TextBeyondOneByteComesAsCompositionInGbk) {
  // Put U+4F60 on a spare key, type it, and put the key back.
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(peer_, &minCode, &maxCode);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(peer_, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  ASSERT_NE(map, nullptr);
  int spare = 0;
  // The map holds perCode entries for each key, beginning at minCode. A key is spare only if all
  // its entries are empty.
  for (int code = maxCode; code >= minCode && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i)
      if (map[(code - minCode) * perCode + i] != NoSymbol) empty = false;
    if (empty) spare = code;
  }
  XFree(map);
  ASSERT_NE(spare, 0) << "no spare key code";
  // X writes a Unicode character as 0x1000000 plus its code point, here 0x1004F60.
  KeySym ni = 0x1000000 + 0x4F60;
  XChangeKeyboardMapping(peer_, spare, 1, &ni, 1);
  XSync(peer_, False);
  // Gives the window time to take in the new key mapping before the key is typed.
  window_.pumpWait(100);
  seen_.clear();
  XTestFakeKeyEvent(peer_, static_cast<unsigned>(spare), True, CurrentTime);
  XTestFakeKeyEvent(peer_, static_cast<unsigned>(spare), False, CurrentTime);
  XFlush(peer_);
  const bool got = waitUntil([&] { return has(WM_IME_COMPOSITION); });
  // The mapping belongs to the server and outlives the test, so it is put back before anything is
  // asserted about the result.
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(peer_, spare, 1, &none, 1);
  XSync(peer_, False);
  ASSERT_TRUE(got);
  const Seen* comp = find(WM_IME_COMPOSITION);
  EXPECT_EQ(static_cast<uint32_t>(comp->lParam) & GCS_RESULTSTR, GCS_RESULTSTR);
  EXPECT_EQ(Os::lastCompositionString(), "你");
  const std::string gbk = "你";
  // The first byte of the character goes into bits 8 to 15 of wParam and the second into bits 0 to
  // 7.
  EXPECT_EQ(comp->wParam,
            (static_cast<uintptr_t>(static_cast<unsigned char>(gbk[0])) << 8) | static_cast<unsigned char>(gbk[1]));
  EXPECT_FALSE(has(WM_CHAR));
}

TEST_F(MainWindowX11, WheelNotchesGiveOneHundredTwentyEach) {
  pointerAt(200, 150);
  struct Case {
    unsigned button;
    int delta;
  };
  // X has no wheel event; a notch is a press and release of button 4 for up or 5 for down.
  for (const Case& c : {Case{4, 120}, Case{5, -120}}) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    seen_.clear();
    button(c.button, true);
    button(c.button, false);
    // Events keep their order, so once this click's release is seen, every message of the notch
    // has arrived. That makes the count of exactly one meaningful, with the release of the wheel
    // button adding none.
    button(1, true);  // a marker after the notch
    button(1, false);
    ASSERT_TRUE(waitUntil([&] { return has(WM_LBUTTONUP); }));
    int wheels = 0;
    for (const Seen& s : seen_) {
      if (s.msg != WM_MOUSEWHEEL) continue;
      ++wheels;
      EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(s.wParam), c.delta);
      int ox = 0, oy = 0;
      ASSERT_TRUE(window_.screenPosition(ox, oy));
      EXPECT_EQ(GET_X_LPARAM(s.lParam), ox + 200) << "wheel positions are screen coordinates";
      EXPECT_EQ(GET_Y_LPARAM(s.lParam), oy + 150);
    }
    EXPECT_EQ(wheels, 1);
  }
}

TEST_F(MainWindowX11, ClicksCarryTheirCoordinatesAndButtons) {
  struct Case {
    unsigned button;
    uint32_t down, up, flag;
    int x, y;
  };
  // The points have to lie inside the window to be clicked at all, so it must be at least 701 wide
  // and 768 high.
  const Case cases[] = {
      {1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 100, 50},
      {3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 700, 500},
      {2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 1, 767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    seen_.clear();
    pointerAt(c.x, c.y);
    button(c.button, true);
    button(c.button, false);
    ASSERT_TRUE(waitUntil([&] { return has(c.up); }));
    const Seen* down = find(c.down);
    const Seen* up = find(c.up);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(GET_X_LPARAM(down->lParam), c.x);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), c.y);
    EXPECT_EQ(down->wParam & c.flag, c.flag);
    EXPECT_EQ(GET_X_LPARAM(up->lParam), c.x);
    EXPECT_EQ(GET_Y_LPARAM(up->lParam), c.y);
    // The button state of a release no longer includes the button that was let go.
    EXPECT_EQ(up->wParam & c.flag, 0u);
  }
}

TEST_F(MainWindowX11, ASizeChangeGivesWmSize) {
  // The peer does the resizing, so the window learns its new size only from the server's event.
  // The message and clientSize() must then agree.
  XResizeWindow(peer_, static_cast<::Window>(window_.xid()), 800, 600);
  XFlush(peer_);
  ASSERT_TRUE(waitUntil([&] { return has(WM_SIZE); }));
  const Seen* size = find(WM_SIZE);
  EXPECT_EQ(size->wParam, SIZE_RESTORED);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(size->lParam)), 800);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(size->lParam)), 600);
  int w = 0, h = 0;
  ASSERT_TRUE(window_.clientSize(w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

// The peer plays the window manager: iconifying unmaps the window, restoring maps it.
TEST_F(MainWindowX11, IconifyAndRestoreGiveSysCommandsBeforeTheirSizes) {
  // The order matters: the restore step needs the window that the first step unmapped.
  struct Step {
    const char* what;
    bool map;
    uintptr_t command;
    uintptr_t size;
  } steps[] = {{"iconify", false, SC_MINIMIZE, SIZE_MINIMIZED}, {"restore", true, SC_RESTORE, SIZE_RESTORED}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    seen_.clear();
    if (step.map)
      XMapWindow(peer_, static_cast<::Window>(window_.xid()));
    else
      XUnmapWindow(peer_, static_cast<::Window>(window_.xid()));
    XFlush(peer_);
    ASSERT_TRUE(waitUntil([&] { return has(WM_SIZE); }));
    const int command = indexOf(WM_SYSCOMMAND);
    ASSERT_GE(command, 0);
    // Windows keeps the low four bits of the command for its own use, so they are masked off
    // before comparing.
    EXPECT_EQ(seen_[command].wParam & 0xFFF0, step.command);
    EXPECT_LT(command, indexOf(WM_SIZE, step.size));
    EXPECT_EQ(window_.isVisible(), step.map);
  }
  // Hiding on purpose is no iconify.
  seen_.clear();
  // show() unmaps the window as well, so it has to tell its own unmapping from one done from
  // outside.
  window_.show(SW_HIDE);
  XSync(peer_, False);
  // A message that must not come can't be waited for, so the window is pumped a few rounds to give
  // a wrong one time to appear.
  for (int i = 0; i < 5; ++i) window_.pumpWait(10);
  window_.show(SW_SHOW);
  ASSERT_TRUE(waitUntil([&] { return window_.isVisible(); }));
  for (int i = 0; i < 5; ++i) window_.pumpWait(10);
  EXPECT_FALSE(has(WM_SYSCOMMAND));
}

TEST_F(MainWindowX11, ThePointerComingInAsksForTheCursor) {
  // At 200 by 200 the point (300, 300) lies outside, so the move to (30, 40) really crosses the
  // edge. The record is cleared between the two moves, which leaves only messages of the entry.
  window_.resize(200, 200);
  ASSERT_TRUE(waitUntil([&] { return has(WM_SIZE); }));
  pointerAt(300, 300);  // outside
  for (int i = 0; i < 5; ++i) window_.pumpWait(10);
  seen_.clear();
  pointerAt(30, 40);
  ASSERT_TRUE(waitUntil([&] { return has(WM_SETCURSOR); }));
  const Seen* cursor = find(WM_SETCURSOR);
  EXPECT_EQ(cursor->wParam, window_.xid());
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(cursor->lParam)), HTCLIENT);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(cursor->lParam)), WM_MOUSEMOVE);
}

TEST_F(MainWindowX11, DeleteWindowRequestGivesWmClose) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<::Window>(window_.xid());
  ev.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
  // With format 32 Xlib takes the data as longs. An event sent with no mask goes to the client
  // that created the window.
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(peer_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(peer_, ev.xclient.window, False, NoEventMask, &ev);
  XFlush(peer_);
  ASSERT_TRUE(waitUntil([&] { return has(WM_CLOSE); }));
  EXPECT_TRUE(window_.isCreated()) << "the handler decides whether the window closes";
  window_.destroy();
  EXPECT_TRUE(has(WM_DESTROY));
  EXPECT_FALSE(window_.isCreated());
}

TEST_F(MainWindowX11, FocusMovesGiveActivateAndFocusMessages) {
  // Sends the focus to whatever is under the pointer, which takes it away from the window without
  // a second window being needed.
  XSetInputFocus(peer_, PointerRoot, RevertToPointerRoot, CurrentTime);
  XFlush(peer_);
  ASSERT_TRUE(waitUntil([&] { return has(WM_KILLFOCUS); }));
  const int deact = indexOf(WM_ACTIVATE);
  ASSERT_GE(deact, 0);
  EXPECT_EQ(LOWORD(seen_[deact].wParam), WA_INACTIVE);
  EXPECT_FALSE(window_.isActive());
  seen_.clear();
  window_.activate();
  ASSERT_TRUE(waitUntil([&] { return has(WM_SETFOCUS); }));
  const int act = indexOf(WM_ACTIVATE);
  ASSERT_GE(act, 0);
  EXPECT_EQ(LOWORD(seen_[act].wParam), WA_ACTIVE);
  // Activation has to be announced before the focus, as on Windows.
  EXPECT_LT(act, indexOf(WM_SETFOCUS));
  EXPECT_TRUE(window_.isActive());
}

TEST(MainWindowNoDisplay, CreateFailsWithAClearError) {
  const char* saved = std::getenv("DISPLAY");
  // Copied because changing the environment may invalidate the pointer from getenv. Afterwards
  // saved is only tested for null, to tell an unset variable from an empty one.
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* display;  // nullptr: unset
    const char* mentions;
  };
  for (const Case& c : {Case{nullptr, "DISPLAY is not set"}, Case{":979", ":979"}}) {
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    Os::CMainWindow window;
    bool created = true;
    window.setHandler([&](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
    created = window.create("窗口");
    EXPECT_FALSE(created);
    EXPECT_NE(window.lastError().find(c.mentions), std::string::npos) << window.lastError();
    EXPECT_FALSE(window.isCreated());
    // After a failed creation the window answers as one never created: no id, no connection,
    // nothing to pump.
    EXPECT_EQ(window.xid(), 0u);
    EXPECT_EQ(window.connectionFd(), -1);
    EXPECT_EQ(window.pump(), 0);
  }
  // The clipboard stays usable in-process.
  Os::setClipboardText("复制");
  EXPECT_EQ(Os::clipboardText(), "复制");
  // Restored for the tests that follow, which pick their display from the environment.
  if (saved)
    setenv("DISPLAY", keep.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

TEST(MainWindowCreate, AHandlerRefusingWmCreateLeavesNoWindow) {
  if (!x11test::useTestDisplay()) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
  Os::CMainWindow window;
  std::vector<uint32_t> msgs;
  // Answers -1 to WM_CREATE, which refuses the window. WM_DESTROY still follows, so a handler can
  // release what it set up before refusing.
  window.setHandler([&](uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
    msgs.push_back(msg);
    return msg == WM_CREATE ? -1 : 0;
  });
  EXPECT_FALSE(window.create("拒绝"));
  EXPECT_FALSE(window.isCreated());
  EXPECT_NE(window.lastError().find("refused"), std::string::npos) << window.lastError();
  // The size limits are asked for first, as the window is made.
  EXPECT_EQ(msgs, (std::vector<uint32_t>{WM_GETMINMAXINFO, WM_CREATE, WM_DESTROY}));
  // Accepted the second time.
  window.setHandler([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
  // The same object can be created again after a refusal, with nothing left over from the first
  // attempt.
  EXPECT_TRUE(window.create("接受")) << window.lastError();
  EXPECT_NE(window.xid(), 0u);
  EXPECT_GE(window.connectionFd(), 0);
}

TEST(MainWindowCreate, SizesAndTitleAsAsked) {
  if (!x11test::useTestDisplay()) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
  struct Case {
    Os::MainWindowOptions options;
    bool screenSized;
  };
  Os::MainWindowOptions small;
  small.width = 640;
  small.height = 480;
  Os::MainWindowOptions full;
  full.fullScreen = true;
  // In full-screen mode the size in the options is ignored and the size of the screen is expected.
  for (const Case& c : {Case{Os::MainWindowOptions(), false}, Case{small, false}, Case{full, true}}) {
    Os::CMainWindow window;
    ASSERT_TRUE(window.create("卡拉OK", c.options)) << window.lastError();
    Display* dpy = window.display();
    ASSERT_NE(dpy, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(window.clientSize(w, h));
    EXPECT_EQ(w, c.screenSized ? DisplayWidth(dpy, DefaultScreen(dpy)) : c.options.width);
    EXPECT_EQ(h, c.screenSized ? DisplayHeight(dpy, DefaultScreen(dpy)) : c.options.height);

    const ::Window xid = static_cast<::Window>(window.xid());
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length of 256 counts units of four bytes, so up to 1024 bytes of title are read.
    ASSERT_EQ(XGetWindowProperty(dpy, xid, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 256, False,
                                 XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), std::string(u8"卡拉OK"));
    XFree(data);
    data = nullptr;
    XGetWindowProperty(dpy, xid, XInternAtom(dpy, "_NET_WM_STATE", False), 0, 16, False, XA_ATOM, &type, &format,
                       &count, &after, &data);
    // Xlib hands out format 32 items as longs, even where a long has 64 bits. A window without
    // this property gives no data, which counts as not full screen.
    const bool fullState =
        data && count == 1 &&
        reinterpret_cast<long*>(data)[0] == static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False));
    if (data) XFree(data);
    EXPECT_EQ(fullState, c.options.fullScreen);
  }
}

TEST(KeyTranslation, KeysymsMapToVirtualKeys) {
  struct Case {
    KeySym ks;
    uint32_t vk;
  };
  // Letters map to their capital whatever the case of the keysym. The keypad's 3 and End differ
  // because Num Lock picks the keysym. Right Control loses its side, and a Unicode keysym has no
  // virtual key and gives 0.
  const Case cases[] = {
      {XK_z, 'Z'},
      {XK_Q, 'Q'},
      {XK_0, '0'},
      {XK_F12, VK_F12},
      {XK_KP_3, VK_NUMPAD3},
      {XK_KP_End, VK_END},
      {XK_Prior, VK_PRIOR},
      {XK_Tab, VK_TAB},
      {XK_slash, VK_OEM_2},
      {XK_apostrophe, VK_OEM_7},
      {XK_Control_R, VK_CONTROL},
      {0x1004F60, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Os::virtualKeyFromKeysym(c.ks), c.vk) << "keysym " << c.ks;
}

// Key code 36 is input code 28, or 0x1C, the main Enter key. Code 104 is the keypad's Enter, which
// shares 0x1C and differs only in the extended flag. Code 3 lies below the offset of 8 and maps to
// 0.
TEST(KeyTranslation, KeycodesMapToPcScanCodes) {
  struct Case {
    unsigned keycode;
    uint32_t scan;
    bool extended;
  };
  // X key codes are Linux input codes + 8.
  const Case cases[] = {
      {9, 0x01, false},  {38, 0x1E, false}, {36, 0x1C, false}, {104, 0x1C, true}, {111, 0x48, true},
      {113, 0x4B, true}, {119, 0x53, true}, {105, 0x1D, true}, {37, 0x1D, false}, {3, 0, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so a function that never sets it would fail.
    bool extended = !c.extended;
    EXPECT_EQ(Os::scanCodeFromKeycode(c.keycode, extended), c.scan) << "keycode " << c.keycode;
    EXPECT_EQ(extended, c.extended) << "keycode " << c.keycode;
  }
}

TEST(WindowParams, PackingFollowsTheWindowsMacros) {
  // In 16 bits -5 becomes 0xFFFB, so reading it back has to extend the sign or it would come out
  // as 65531.
  const intptr_t lp = MAKELPARAM(-5, 700);
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 700);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(MK_SHIFT, -WHEEL_DELTA)), -120);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(MAKEWPARAM(MK_SHIFT, -WHEEL_DELTA)), MK_SHIFT);
}

}  // namespace
