/*
 * Exchanges text with another program through the CLIPBOARD selection of a real X display, in both
 * directions. The other program is a second connection within the test process. When it asks, the
 * test must pump our window so that the request is answered; when it owns the selection, it serves
 * from its own thread, because Os::clipboardText() keeps the test's thread waiting. Text on the
 * display is UTF-8, written as u8 literals, while plain literals are what our own program holds.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "X11TestSupport.h"
#include "oskit/Clipboard.h"
#include "oskit/MainWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Another program on the display: its own connection and window.
struct OtherClient {
  Display* dpy = nullptr;
  ::Window win = 0;
  Atom clipboard = 0, utf8 = 0, targets = 0, property = 0;

  bool open() {
    dpy = x11test::openDisplay();
    if (!dpy) return false;
    win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    // serverTime() waits for a property event on this window and would hang without the mask.
    XSelectInput(dpy, win, PropertyChangeMask);
    clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    targets = XInternAtom(dpy, "TARGETS", False);
    property = XInternAtom(dpy, "OTHER_CLIENT_DATA", False);
    return true;
  }
  ~OtherClient() {
    if (dpy) XCloseDisplay(dpy);
  }

  // A time stamp from the server, as owners should use.
  Time serverTime() {
    // Appending nothing leaves the property as it was but still makes the server send a
    // PropertyNotify, which carries its time.
    XChangeProperty(dpy, win, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    XWindowEvent(dpy, win, PropertyChangeMask, &ev);
    return ev.xproperty.time;
  }

  // Answers one request with `utf8Text` as UTF8_STRING.
  void answer(const XSelectionRequestEvent& r, const std::string& utf8Text) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // None means refused; it stays so for a target that is neither UTF8_STRING nor TARGETS.
    reply.xselection.property = None;
    if (r.target == utf8) {
      // The data is stored before the notification goes out, as the requestor reads the property
      // on receiving it.
      XChangeProperty(dpy, r.requestor, r.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8Text.data()), static_cast<int>(utf8Text.size()));
      reply.xselection.property = r.property;
    } else if (r.target == targets) {
      // Xlib takes format 32 data as an array of long, even where a long has 64 bits.
      long list[] = {static_cast<long>(targets), static_cast<long>(utf8)};
      XChangeProperty(dpy, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 2);
      reply.xselection.property = r.property;
    }
    XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
  }
};

class ClipboardX11 : public ::testing::Test {
 protected:
  // TearDown runs even when this skips or fails early, so lockFd_ starts at -1 to show that there
  // is nothing to close. The lock is held from before the window is made until after it is
  // destroyed.
  void SetUp() override {
    if (!x11test::useTestDisplay()) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    lockFd_ = x11test::lockDisplay();
    ASSERT_GE(lockFd_, 0);
    ASSERT_TRUE(window_.create("剪贴板")) << window_.lastError();
    ASSERT_TRUE(other_.open());
  }
  void TearDown() override {
    window_.destroy();
    if (lockFd_ >= 0) ::close(lockFd_);
  }

  // The other client asks for the clipboard as `target` while our window pumps.
  // False when no answer came; `refused` when the answer carried no data.
  bool otherReads(Atom target, Atom& type, std::vector<unsigned char>& bytes, bool& refused) {
    XConvertSelection(other_.dpy, other_.clipboard, target, other_.property, other_.win, CurrentTime);
    XFlush(other_.dpy);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    XEvent ev;
    // Both sides live on this thread, so a blocking wait would keep our window from ever
    // answering. The loop checks for the reply, then lets the window handle its events, for up to
    // 3 s.
    while (!XCheckTypedWindowEvent(other_.dpy, other_.win, SelectionNotify, &ev)) {
      if (std::chrono::steady_clock::now() > end) return false;
      window_.pumpWait(10);
    }
    refused = ev.xselection.property == None;
    bytes.clear();
    if (refused) return true;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Deletes the property once read, so the next request starts without old data. The length
    // counts 32-bit units: 1 << 20 is 4 MiB.
    XGetWindowProperty(other_.dpy, other_.win, other_.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    if (data) {
      // Format 32 arrives as longs: two atoms are 16 bytes where a long has 8, not the 8 bytes
      // that format / 8 would give.
      const size_t size = format == 32 ? count * sizeof(long) : count * static_cast<size_t>(format / 8);
      bytes.assign(data, data + size);
      XFree(data);
    }
    return true;
  }

  Os::CMainWindow window_;
  OtherClient other_;
  int lockFd_ = -1;
};

TEST_F(ClipboardX11, OtherProgramsReadWhatWeCopyAsUtf8) {
  Os::setClipboardText("你好 clip");
  EXPECT_EQ(XGetSelectionOwner(other_.dpy, other_.clipboard), static_cast<::Window>(window_.xid()));
  EXPECT_EQ(Os::clipboardText(), "你好 clip");

  const std::string expected = u8"你好 clip";
  Atom type = None;
  std::vector<unsigned char> bytes;
  bool refused = true;
  ASSERT_TRUE(otherReads(other_.utf8, type, bytes, refused));
  ASSERT_FALSE(refused);
  EXPECT_EQ(type, other_.utf8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

  ASSERT_TRUE(otherReads(other_.targets, type, bytes, refused));
  ASSERT_FALSE(refused);
  EXPECT_EQ(type, XA_ATOM);
  // otherReads() hands over whole longs for format 32, so the atoms are counted and copied in that
  // size.
  std::vector<long> atoms(bytes.size() / sizeof(long));
  std::memcpy(atoms.data(), bytes.data(), atoms.size() * sizeof(long));
  EXPECT_NE(std::find(atoms.begin(), atoms.end(), static_cast<long>(other_.utf8)), atoms.end());

  // Latin-1 STRING cannot carry the Chinese text: refused rather than garbled.
  ASSERT_TRUE(otherReads(XA_STRING, type, bytes, refused));
  EXPECT_TRUE(refused);

  // Once cleared, nobody is served.
  Os::clearClipboard();
  EXPECT_EQ(XGetSelectionOwner(other_.dpy, other_.clipboard), static_cast<::Window>(None))
      << "our window " << window_.xid() << ", the other client's " << other_.win;
  EXPECT_EQ(Os::clipboardText(), "");
}

TEST_F(ClipboardX11, WeReadWhatAnotherProgramOffersAsGbk) {
  // Our own copy comes first: reading it back later would show that the change of owner went
  // unnoticed.
  Os::setClipboardText("ours first");
  std::atomic<bool> ready{false}, failed{false}, stop{false};
  std::atomic<int> served{0};
  std::thread owner([&] {
    OtherClient o;
    if (!o.open()) {
      failed = true;
      return;
    }
    XSetSelectionOwner(o.dpy, o.clipboard, o.win, o.serverTime());
    // The server must have handled the change of owner before `ready` lets the test read.
    XSync(o.dpy, False);
    ready = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && std::chrono::steady_clock::now() < end) {
      // Empties Xlib's queue before the poll: events already read from the socket would not wake
      // it. The 20 ms limit on the poll lets the loop notice `stop`.
      while (XPending(o.dpy)) {
        XEvent ev;
        XNextEvent(o.dpy, &ev);
        if (ev.type == SelectionRequest) {
          o.answer(ev.xselectionrequest, u8"别人的文字 text");
          ++served;
        }
      }
      pollfd p{ConnectionNumber(o.dpy), POLLIN, 0};
      poll(&p, 1, 20);
    }
  });
  while (!ready && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (failed) {
    // Joined before FAIL returns, as destroying a joinable std::thread ends the program.
    owner.join();
    FAIL() << "the other client could not connect";
  }
  const std::string got = Os::clipboardText();
  stop = true;
  owner.join();
  EXPECT_EQ(got, "别人的文字 text");
  EXPECT_GE(served.load(), 1);
}

TEST_F(ClipboardX11, LargeTextArrivesInChunks) {
  std::string utf8Text, gbkText;
  // Nine bytes a round in UTF-8 and seven in GBK: 180000 bytes to send, 140000 expected back.
  for (int i = 0; i < 20000; ++i) {
    utf8Text += u8"唱歌abc";
    gbkText += "唱歌abc";
  }
  std::atomic<bool> ready{false}, failed{false}, stop{false};
  std::atomic<int> chunks{0};
  std::thread owner([&] {
    OtherClient o;
    if (!o.open()) {
      failed = true;
      return;
    }
    // The type that announces a transfer in pieces: the requestor deletes the property to ask for
    // each next piece.
    const Atom incr = XInternAtom(o.dpy, "INCR", False);
    XSetSelectionOwner(o.dpy, o.clipboard, o.win, o.serverTime());
    XSync(o.dpy, False);
    ready = true;
    ::Window requestor = 0;
    Atom property = None;
    size_t sent = 0;
    const size_t chunk = 64 * 1024;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && std::chrono::steady_clock::now() < end) {
      while (XPending(o.dpy)) {
        XEvent ev;
        XNextEvent(o.dpy, &ev);
        if (ev.type == SelectionRequest && ev.xselectionrequest.target == o.utf8 && !requestor) {
          const XSelectionRequestEvent& r = ev.xselectionrequest;
          requestor = r.requestor;
          property = r.property;
          // Selected before the reply goes out, or the requestor's first deletion could pass
          // unseen and the transfer would stall.
          XSelectInput(o.dpy, requestor, PropertyChangeMask);
          // The INCR property carries the total size as one long.
          long size = static_cast<long>(utf8Text.size());
          XChangeProperty(o.dpy, requestor, property, incr, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          XEvent reply{};
          reply.xselection.type = SelectionNotify;
          reply.xselection.requestor = r.requestor;
          reply.xselection.selection = r.selection;
          reply.xselection.target = r.target;
          reply.xselection.time = r.time;
          reply.xselection.property = r.property;
          XSendEvent(o.dpy, r.requestor, False, NoEventMask, &reply);
          XFlush(o.dpy);
        } else if (ev.type == PropertyNotify && ev.xproperty.window == requestor && ev.xproperty.atom == property &&
                   ev.xproperty.state == PropertyDelete && requestor) {
          // The requestor took the last chunk: send the next, or the empty end.
          const size_t n = std::min(chunk, utf8Text.size() - sent);
          // The pieces are 65536, 65536 and 48928 bytes, then an empty one. The second cut, at
          // byte 131072, falls inside a character (131072 % 9 = 5), so the reader must join the
          // pieces before converting them.
          XChangeProperty(o.dpy, requestor, property, o.utf8, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(utf8Text.data() + sent), static_cast<int>(n));
          XFlush(o.dpy);
          sent += n;
          ++chunks;
          // The empty piece ends the transfer; with no requestor set, its deletion is ignored.
          if (n == 0) requestor = 0;
        }
      }
      pollfd p{ConnectionNumber(o.dpy), POLLIN, 0};
      poll(&p, 1, 20);
    }
  });
  while (!ready && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (failed) {
    owner.join();
    FAIL() << "the other client could not connect";
  }
  const std::string got = Os::clipboardText();
  stop = true;
  owner.join();
  EXPECT_EQ(got.size(), gbkText.size());
  EXPECT_TRUE(got == gbkText);
  EXPECT_GE(chunks.load(), 3);
}

TEST_F(ClipboardX11, AnOwnerThatNeverAnswersGivesEmptyText) {
  // Nothing handles events on this connection during the read, so the request stays unanswered and
  // clipboardText() has to give up by itself.
  XSetSelectionOwner(other_.dpy, other_.clipboard, other_.win, other_.serverTime());
  XSync(other_.dpy, False);
  EXPECT_EQ(Os::clipboardText(), "");
}

}  // namespace
