/*
 * Runs an X11 main window and reports its events to a handler as Windows-style messages. create()
 * opens the connection, the window and the input method; pump() then takes one event at a time,
 * translate() turns it into pending messages, and the handler gets them after the lock is
 * released. The clipboard functions work on the window in gLive and may wait for other programs.
 * Modifier flags and the last composed text belong to the whole process, apart from any window.
 * CDisplayLink answers size and pointer queries over a connection of its own.
 */
#include "oskit/MainWindow.h"

#include <poll.h>

#include <atomic>
#include <bitset>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "X11Clipboard.h"
#include "oskit/InputMethodLocale.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace Os {
namespace {

constexpr int kClipboardWaitMs = 1000;       // for the owner's answer
constexpr int kClipboardChunkWaitMs = 1000;  // for each chunk of an incremental transfer
// 16 MiB; a larger incremental transfer is given up.
constexpr size_t kClipboardMaxBytes = 16u << 20;

std::recursive_mutex& xMutex() {
  // Recursive, so a function that holds the lock may call another one that takes it.
  static std::recursive_mutex m;
  return m;
}

// The window create() finished last; while it is null, the clipboard functions return false.
CMainWindow::Impl* gLive = nullptr;  // guarded by xMutex()

// Modifier keys as the last input event left them.
struct KeyFlags {
  // Atomic because getKeyState() reads them without taking xMutex().
  std::atomic<bool> lshift{false}, rshift{false}, lctrl{false}, rctrl{false};
  std::atomic<bool> lalt{false}, ralt{false}, caps{false};
};
KeyFlags gKeys;

// A lock of its own lets lastCompositionString() be called without waiting for X work.
std::mutex gCompositionMutex;
std::string gComposition;

XErrorHandler gPrevErrorHandler = nullptr;
bool gErrorHandlerSet = false;

// Returning lets the program go on after a failed request; Xlib's default handler would end it.
int onXError(Display* dpy, XErrorEvent* e) {
  char text[160] = {0};
  XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
  trace("X error: %s (request %d, resource 0x%lx)", text, e->request_code, e->resourceid);
  return 0;
}

// A message made under the lock and delivered after it.
struct Pending {
  uint32_t msg;
  uintptr_t wParam;
  intptr_t lParam;
};

// Packs the key data the way Windows does: repeat count 1 in the low word, the scan code from bit
// 16, then the flags. Releasing scan code 0x1E gives 0xC01E0001, and a first press of extended
// 0x1C gives 0x011C0001.
intptr_t packKeyLParam(uint32_t scan, bool extended, bool context, bool previous, bool up) {
  uint32_t v = 1u | ((scan & 0xFFu) << 16);
  if (extended) v |= 1u << 24;
  if (context) v |= 1u << 29;
  if (previous) v |= 1u << 30;
  if (up) v |= 1u << 31;
  return static_cast<intptr_t>(v);
}

// The X mask tells that Shift is held but not which one. A cleared bit releases both sides; a set
// bit keeps the side already known, or assumes the left one when neither is, as after a press made
// in another window.
void applyModifierMask(unsigned state) {
  auto fold = [](bool down, std::atomic<bool>& l, std::atomic<bool>& r) {
    if (!down) {
      l = false;
      r = false;
    } else if (!l && !r) {
      l = true;
    }
  };
  fold(state & ShiftMask, gKeys.lshift, gKeys.rshift);
  fold(state & ControlMask, gKeys.lctrl, gKeys.rctrl);
  fold(state & Mod1Mask, gKeys.lalt, gKeys.ralt);
  gKeys.caps = (state & LockMask) != 0;
}

// An event's mask shows the state before that event, so the key itself is applied after the mask.
// For a press of the right Shift the mask clears both sides, and then this sets the right one.
void applyModifierKey(KeySym ks, bool press) {
  switch (ks) {
    case XK_Shift_L: gKeys.lshift = press; break;
    case XK_Shift_R: gKeys.rshift = press; break;
    case XK_Control_L: gKeys.lctrl = press; break;
    case XK_Control_R: gKeys.rctrl = press; break;
    case XK_Alt_L:
    case XK_Meta_L: gKeys.lalt = press; break;
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: gKeys.ralt = press; break;
    case XK_Caps_Lock:
      // Caps Lock changes with each press and not with the release.
      if (press) gKeys.caps = !gKeys.caps;
      break;
    default: break;
  }
}

// Caps Lock is left out: it is a lasting state, not a key being held.
void clearKeyFlags() { gKeys.lshift = gKeys.rshift = gKeys.lctrl = gKeys.rctrl = gKeys.lalt = gKeys.ralt = false; }

uint32_t mouseKeyFlags(unsigned state) {
  uint32_t mk = 0;
  if (state & Button1Mask) mk |= MK_LBUTTON;
  // X counts the middle button as 2 and the right one as 3.
  if (state & Button2Mask) mk |= MK_MBUTTON;
  if (state & Button3Mask) mk |= MK_RBUTTON;
  if (state & ShiftMask) mk |= MK_SHIFT;
  if (state & ControlMask) mk |= MK_CONTROL;
  return mk;
}

std::string latin1ToUtf8(const unsigned char* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i]);
    } else {
      // Two bytes are enough for 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (p[i] >> 6));
      out += static_cast<char>(0x80 | (p[i] & 0x3F));
    }
  }
  return out;
}

bool isAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

int remainingMs(std::chrono::steady_clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  // Stops at zero, because a negative time would make poll() wait without end.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

struct CMainWindow::Impl {
  // Null means there is no window; the public methods test this before they use the connection.
  Display* dpy = nullptr;
  ::Window win = 0;
  XIM im = nullptr;
  XIC ic = nullptr;
  Cursor blankCursor = 0;
  // Atoms are looked up anew by each create(), as they belong to the server it connects to.
  Atom wmProtocols = 0, wmDelete = 0, clipboard = 0, utf8 = 0, targets = 0, text = 0;
  Atom incr = 0, timestamp = 0, clipProperty = 0, netWmName = 0, netWmState = 0, netFullScreen = 0;
  WindowHandler handler;
  // The size last reported, by which translate() tells a resize from a mere move.
  int width = 0, height = 0;
  // hideRequested marks the next UnmapNotify as the result of show(SW_HIDE), so it is not taken
  // for a minimise.
  bool visible = false, hideRequested = false, minimised = false, active = false;
  Time lastTime = CurrentTime;
  // Indexed by X keycode; tells a repeated press from a first one.
  std::bitset<256> keysDown;
  bool ownsClipboard = false;
  // When the clipboard was taken; requests stamped earlier are refused.
  Time ownTime = CurrentTime;
  std::string clipUtf8;

  void translate(XEvent& ev, std::vector<Pending>& out);
  void keyEvent(XKeyEvent& ke, bool press, std::vector<Pending>& out);
  void textEvent(const std::string& utf8, intptr_t keyLParam, bool sys, std::vector<Pending>& out);
  void serveSelection(const XSelectionRequestEvent& r);
  Time serverTime();
  bool readClipboard(std::string& utf8Out);
};

// ASCII text goes out as one character message for each byte. Other text is kept whole for
// lastCompositionString() and announced by a single composition message.
void CMainWindow::Impl::textEvent(const std::string& utf8Text, intptr_t keyLParam, bool sys,
                                  std::vector<Pending>& out) {
  if (utf8Text.empty()) return;
  std::string gbk;
  convert(Encoding::Utf8, Encoding::Gbk, utf8Text, gbk, OnInvalid::Replace);
  if (gbk.empty()) return;
  if (isAscii(gbk)) {
    for (unsigned char c : gbk) {
      if (c == 0x7F) continue;  // Delete gives no character message
      out.push_back({sys ? WM_SYSCHAR : WM_CHAR, c, keyLParam});
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(gCompositionMutex);
    // The handler gets the message before pump() takes the next event, so a handler that asks at
    // once finds the text that belongs to it.
    gComposition = gbk;
  }
  // wParam: the first character, a lead and trail byte for a double-byte one.
  const unsigned char lead = static_cast<unsigned char>(gbk[0]);
  uintptr_t first = lead;
  // The GBK bytes 0xC4 0xE3 give 0xC4E3.
  if (Os::gbkCharLength(gbk, 0) == 2) first = (static_cast<uintptr_t>(lead) << 8) | static_cast<unsigned char>(gbk[1]);
  out.push_back({WM_IME_COMPOSITION, first, static_cast<intptr_t>(GCS_RESULTSTR)});
}

// Queues the key message first and the text it produced after it. Keycode 0 carries text from the
// input method without a key, so only the text part applies to it.
void CMainWindow::Impl::keyEvent(XKeyEvent& ke, bool press, std::vector<Pending>& out) {
  lastTime = ke.time;
  if (ke.keycode == 0) {
    // A commit from the input method without a key behind it.
    if (!press || !ic) return;
  }
  // Taken from the state before the event: when Alt itself is let go, its flag is cleared below,
  // but its release must still count as a system key.
  const bool altBefore = (ke.state & Mod1Mask) != 0;
  KeySym ks0 = ke.keycode ? XLookupKeysym(&ke, 0) : NoSymbol;
  applyModifierMask(ke.state);
  applyModifierKey(ks0, press);
  const bool alt = altBefore || gKeys.lalt || gKeys.ralt;
  const bool ctrl = gKeys.lctrl || gKeys.rctrl;
  // Alt together with Ctrl counts as ordinary input; F10 is a system key on its own, as in
  // Windows.
  const bool sys = (alt && !ctrl) || ks0 == XK_F10;

  intptr_t lp = 0;
  if (ke.keycode != 0) {
    uint32_t vk = virtualKeyFromKeysym(ks0);
    if (ks0 >= XK_KP_Space && ks0 <= XK_KP_Delete) {
      // The keypad gives digits while Num Lock is on.
      KeySym ks1 = XLookupKeysym(&ke, 1);
      if ((ke.state & Mod2Mask) && ks1 >= XK_KP_0 && ks1 <= XK_KP_9)
        vk = VK_NUMPAD0 + (ks1 - XK_KP_0);
      else if ((ke.state & Mod2Mask) && ks1 == XK_KP_Decimal)
        vk = VK_DECIMAL;
    }
    bool extended = false;
    const uint32_t scan = scanCodeFromKeycode(ke.keycode, extended);
    // A held key repeats as presses without releases between them, so a press of a key already
    // down is a repeat.
    const bool wasDown = ke.keycode < keysDown.size() && keysDown[ke.keycode];
    if (ke.keycode < keysDown.size()) keysDown[ke.keycode] = press;
    // A release reports the key as down before, even when its press was never seen here.
    lp = packKeyLParam(scan, extended, sys && alt, press ? wasDown : true, !press);
    // A key without a virtual code sends no key message but may still produce text.
    if (vk != 0) {
      const uint32_t msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      out.push_back({msg, vk, lp});
    }
  }
  // Only presses produce text, and Xutf8LookupString() is not defined for releases.
  if (!press) return;

  std::string utf8Text;
  if (ic) {
    char buf[64];
    KeySym ks = NoSymbol;
    Status status = 0;
    int n = Xutf8LookupString(ic, &ke, buf, sizeof buf, &ks, &status);
    if (status == XBufferOverflow) {
      // On overflow n is the size needed and nothing was taken, so the same event is asked again
      // with enough room.
      std::vector<char> big(static_cast<size_t>(n) + 1);
      n = Xutf8LookupString(ic, &ke, big.data(), n, &ks, &status);
      if (status == XLookupChars || status == XLookupBoth) utf8Text.assign(big.data(), static_cast<size_t>(n));
    } else if (status == XLookupChars || status == XLookupBoth) {
      utf8Text.assign(buf, static_cast<size_t>(n));
    }
  } else {
    char buf[32];
    KeySym ks = NoSymbol;
    int n = XLookupString(&ke, buf, sizeof buf, &ks, nullptr);
    if (n > 0) utf8Text = latin1ToUtf8(reinterpret_cast<unsigned char*>(buf), static_cast<size_t>(n));
  }
  // Text committed without a key is plain input, even while Alt is held.
  textEvent(utf8Text, lp, sys && ke.keycode != 0, out);
}

// Runs under xMutex(), so it only updates state and queues messages; calling the handler here
// would keep the lock during foreign code.
void CMainWindow::Impl::translate(XEvent& ev, std::vector<Pending>& out) {
  switch (ev.type) {
    case KeyPress:
    case KeyRelease: keyEvent(ev.xkey, ev.type == KeyPress, out); break;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = ev.xbutton;
      lastTime = b.time;
      applyModifierMask(b.state);
      const bool press = ev.type == ButtonPress;
      uint32_t mk = mouseKeyFlags(b.state);
      const intptr_t pos = MAKELPARAM(b.x, b.y);
      if (b.button >= 4 && b.button <= 7) {
        // Each wheel notch comes as a press and a release; only the press counts.
        if (!press) break;
        // Buttons 4 and 5 are the wheel up and down, 6 and 7 are left and right. Up and right are
        // positive.
        const int delta = (b.button == 4 || b.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
        const uint32_t msg = b.button <= 5 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
        // Wheel messages carry screen coordinates.
        out.push_back({msg, MAKEWPARAM(static_cast<int>(mk), delta), MAKELPARAM(b.x_root, b.y_root)});
        break;
      }
      uint32_t flag = 0, down = 0, up = 0;
      if (b.button == Button1) {
        flag = MK_LBUTTON;
        down = WM_LBUTTONDOWN;
        up = WM_LBUTTONUP;
      } else if (b.button == Button2) {
        flag = MK_MBUTTON;
        down = WM_MBUTTONDOWN;
        up = WM_MBUTTONUP;
      } else if (b.button == Button3) {
        flag = MK_RBUTTON;
        down = WM_RBUTTONDOWN;
        up = WM_RBUTTONUP;
      } else
        break;
      // The mask shows the buttons before this event, so the changed one is added or removed here:
      // a lone left press gives MK_LBUTTON and its release gives 0.
      mk = press ? (mk | flag) : (mk & ~flag);
      out.push_back({press ? down : up, mk, pos});
      break;
    }
    case MotionNotify:
      lastTime = ev.xmotion.time;
      applyModifierMask(ev.xmotion.state);
      out.push_back({WM_MOUSEMOVE, mouseKeyFlags(ev.xmotion.state), MAKELPARAM(ev.xmotion.x, ev.xmotion.y)});
      break;
    case ConfigureNotify:
      // This event also comes when the window only moves, and then no size message is due.
      if (ev.xconfigure.width != width || ev.xconfigure.height != height) {
        width = ev.xconfigure.width;
        height = ev.xconfigure.height;
        out.push_back({WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height)});
      }
      break;
    case MapNotify:
      visible = true;
      // A first showing sends nothing; only the return from a minimised state does.
      if (minimised) {
        minimised = false;
        out.push_back({WM_SYSCOMMAND, SC_RESTORE, 0});
        out.push_back({WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height)});
      }
      break;
    case UnmapNotify:
      visible = false;
      // An unmapping that show() did not ask for comes from the window manager and is reported as
      // a minimise, once.
      if (hideRequested) {
        hideRequested = false;
      } else if (!minimised) {
        minimised = true;
        out.push_back({WM_SYSCOMMAND, SC_MINIMIZE, 0});
        out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
      }
      break;
    case FocusIn:
      // NotifyPointer means that only the pointer is here and not the focus; the active flag keeps
      // a second notice from being reported.
      if (ev.xfocus.detail == NotifyPointer || active) break;
      active = true;
      if (ic) XSetICFocus(ic);
      out.push_back({WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimised ? 1 : 0), 0});
      out.push_back({WM_SETFOCUS, 0, 0});
      break;
    case FocusOut:
      // A keyboard grab, as for a window manager's shortcut, takes the focus only for a moment and
      // does not count as leaving.
      if (ev.xfocus.detail == NotifyPointer || ev.xfocus.mode == NotifyGrab || !active) break;
      active = false;
      if (ic) XUnsetICFocus(ic);
      // Keys let go in another window send no release here, so everything held is forgotten;
      // otherwise it would seem to stay down.
      keysDown.reset();
      clearKeyFlags();
      out.push_back({WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimised ? 1 : 0), 0});
      out.push_back({WM_KILLFOCUS, 0, 0});
      break;
    case ClientMessage:
      // The close button only asks: the window stays until the handler or its owner calls
      // destroy().
      if (ev.xclient.message_type == wmProtocols && ev.xclient.format == 32 &&
          static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete) {
        out.push_back({WM_CLOSE, 0, 0});
      }
      break;
    case EnterNotify:
      // The pointer came into the client area: the window may set its cursor.
      if (ev.xcrossing.mode == NotifyNormal)
        out.push_back({WM_SETCURSOR, static_cast<uintptr_t>(win), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)});
      break;
    case PropertyNotify: lastTime = ev.xproperty.time; break;
    case SelectionRequest: serveSelection(ev.xselectionrequest); break;
    case SelectionClear:
      // Another program has taken the clipboard, so our text is no longer handed out.
      if (ev.xselectionclear.selection == clipboard) ownsClipboard = false;
      break;
    default: break;
  }
}

// Answers another program's request for our clipboard text. A reply goes out in each case, since
// the requestor is waiting for it; a reply whose property is None means a refusal.
void CMainWindow::Impl::serveSelection(const XSelectionRequestEvent& r) {
  XEvent reply;
  std::memset(&reply, 0, sizeof reply);
  XSelectionEvent& n = reply.xselection;
  n.type = SelectionNotify;
  n.display = r.display;
  n.requestor = r.requestor;
  n.selection = r.selection;
  n.target = r.target;
  n.time = r.time;
  n.property = None;
  const Atom property = r.property == None ? r.target : r.property;  // obsolete requestors
  // A request stamped before we took the clipboard was meant for the owner before us. Without a
  // real time on either side the order is unknown, and the request is served.
  const bool ours = r.selection == clipboard && ownsClipboard &&
                    (r.time == CurrentTime || ownTime == CurrentTime || r.time >= ownTime);
  if (ours) {
    const bool ascii = isAscii(clipUtf8);
    // Largest property we write in one chunk (no incremental transfers).
    long maxRequest = XExtendedMaxRequestSize(dpy);
    if (maxRequest == 0) maxRequest = XMaxRequestSize(dpy);
    // The server gives its limit in units of four bytes, and 256 bytes are kept back for the
    // request itself: 65535 units leave 261884 bytes.
    const size_t maxBytes = static_cast<size_t>(maxRequest) * 4 - 256;
    if (r.target == targets) {
      // Xlib takes 32-bit property items as an array of long, even where a long has 64 bits.
      std::vector<long> list = {static_cast<long>(targets), static_cast<long>(utf8), static_cast<long>(text),
                                static_cast<long>(timestamp)};
      // The STRING type means Latin-1, which matches our UTF-8 bytes only while the text is plain
      // ASCII.
      if (ascii) list.push_back(static_cast<long>(XA_STRING));
      XChangeProperty(dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
      n.property = property;
    } else if (r.target == timestamp) {
      long t = static_cast<long>(ownTime);
      XChangeProperty(dpy, r.requestor, property, XA_INTEGER, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&t),
                      1);
      n.property = property;
    } else if (r.target == utf8 || r.target == text || (r.target == XA_STRING && ascii)) {
      if (clipUtf8.size() <= maxBytes) {
        // A request for TEXT leaves the encoding to the owner; the type of the property tells that
        // it is UTF-8.
        const Atom type = r.target == XA_STRING ? XA_STRING : utf8;
        XChangeProperty(dpy, r.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(clipUtf8.data()), static_cast<int>(clipUtf8.size()));
        n.property = property;
      } else {
        trace("clipboard: %zu bytes are too large to hand out", clipUtf8.size());
      }
    }
  }
  XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
  XFlush(dpy);
}

// A time stamp from the server: a zero-length append to one of our properties.
Time CMainWindow::Impl::serverTime() {
  XChangeProperty(dpy, win, clipProperty, utf8, 8, PropModeAppend, nullptr, 0);
  XFlush(dpy);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  XEvent ev;
  for (;;) {
    if (XCheckTypedWindowEvent(dpy, win, PropertyNotify, &ev)) {
      // Other property events taken from the queue here lose nothing: translate() uses only their
      // time.
      lastTime = ev.xproperty.time;
      if (ev.xproperty.atom == clipProperty) return ev.xproperty.time;
      continue;
    }
    const int left = remainingMs(end);
    // After half a second without an answer the caller gets CurrentTime, which stands for no known
    // time.
    if (left == 0) return CurrentTime;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    // Events that Xlib has already read do not make the socket ready, so the wait goes in slices
    // of at most 50 ms with a look at the queue between them.
    if (poll(&p, 1, left > 50 ? 50 : left) > 0) XEventsQueued(dpy, QueuedAfterReading);
  }
}

namespace {

struct EventMatch {
  ::Window win;
  Atom property;         // PropertyNotify: the property that got a new value
  unsigned long serial;  // ... generated at or after this request
};

// Called from inside Xlib while it holds its queue, so the match functions must not call Xlib
// themselves.
Bool isSelectionNotify(Display*, XEvent* ev, XPointer arg) {
  const EventMatch* m = reinterpret_cast<const EventMatch*>(arg);
  return ev->type == SelectionNotify && ev->xselection.requestor == m->win;
}

Bool isNewChunk(Display*, XEvent* ev, XPointer arg) {
  const EventMatch* m = reinterpret_cast<const EventMatch*>(arg);
  // Deleting the property gives an event as well, which the state test skips; the serial test
  // skips values set before the last read.
  return ev->type == PropertyNotify && ev->xproperty.window == m->win && ev->xproperty.atom == m->property &&
         ev->xproperty.state == PropertyNewValue && ev->xproperty.serial >= m->serial;
}

// Waits up to timeoutMs for an event `match` accepts; other events stay queued.
bool waitForEvent(Display* dpy, XEvent& ev, int timeoutMs, Bool (*match)(Display*, XEvent*, XPointer),
                  const EventMatch& m) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (XCheckIfEvent(dpy, &ev, match, reinterpret_cast<XPointer>(const_cast<EventMatch*>(&m)))) return true;
    const int left = remainingMs(end);
    if (left == 0) return false;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    if (poll(&p, 1, left > 50 ? 50 : left) > 0) XEventsQueued(dpy, QueuedAfterReading);
  }
}

}  // namespace

// Fills in the clipboard's text as UTF-8. No owner, a refusal, a timeout and an oversized transfer
// all give true with an empty text.
bool CMainWindow::Impl::readClipboard(std::string& utf8Out) {
  utf8Out.clear();
  // The notice that another program took the clipboard may still be waiting in the queue, so the
  // server is asked.
  if (ownsClipboard && XGetSelectionOwner(dpy, clipboard) != win) ownsClipboard = false;
  // Our own text is copied directly: a request to ourselves would be answered only by pump(),
  // which cannot run during this wait.
  if (ownsClipboard) {
    utf8Out = clipUtf8;
    return true;
  }
  if (XGetSelectionOwner(dpy, clipboard) == None) return true;
  // Removes what an earlier transfer may have left, so it is not taken for the new answer.
  XDeleteProperty(dpy, win, clipProperty);
  XConvertSelection(dpy, clipboard, utf8, clipProperty, win, CurrentTime);
  XFlush(dpy);
  EventMatch match{win, clipProperty, 0};
  XEvent ev;
  if (!waitForEvent(dpy, ev, kClipboardWaitMs, isSelectionNotify, match)) {
    trace("clipboard: the owner did not answer within %d ms", kClipboardWaitMs);
    return true;
  }
  if (ev.xselection.property == None) return true;  // the owner refused UTF8_STRING

  // Reads and deletes the property; deleting it asks an incremental sender for more.
  auto take = [&](std::string& bytes, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bytes.clear();
    type = None;
    // The length is counted in units of four bytes and asks for the whole value; the server
    // deletes a property only when it was read to its end.
    if (XGetWindowProperty(dpy, win, clipProperty, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
      return false;
    }
    if (data && format == 8) bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return true;
  };
  std::string bytes;
  Atom type = None;
  match.serial = NextRequest(dpy);  // chunks come after this request
  if (!take(bytes, type)) return true;
  // INCR only announces the transfer. Having deleted it starts the sender, each chunk follows
  // after the last one was deleted, and an empty chunk ends it.
  if (type == incr) {
    std::string all;
    for (;;) {
      if (!waitForEvent(dpy, ev, kClipboardChunkWaitMs, isNewChunk, match)) {
        trace("clipboard: an incremental transfer stalled after %zu bytes", all.size());
        return true;
      }
      // Moved on at each round, so the event of a chunk already taken cannot match again.
      match.serial = NextRequest(dpy);
      if (!take(bytes, type)) return true;
      if (bytes.empty()) break;
      all += bytes;
      if (all.size() > kClipboardMaxBytes) {
        trace("clipboard: more than %zu bytes offered, not taken", kClipboardMaxBytes);
        return true;
      }
    }
    bytes.swap(all);
  }
  // STRING holds Latin-1 and is converted; other types are passed on as UTF-8.
  utf8Out =
      type == XA_STRING ? latin1ToUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) : bytes;
  return true;
}

namespace detail {

// Keeps the text here and claims the selection; other programs fetch it later through
// serveSelection(), so it can be had only while the window exists and is pumped.
bool x11SetClipboard(const std::string& gbk) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  CMainWindow::Impl* w = gLive;
  if (!w || !w->dpy) return false;
  std::string utf8Text;
  convert(Encoding::Gbk, Encoding::Utf8, gbk, utf8Text, OnInvalid::Replace);
  w->clipUtf8 = utf8Text;
  w->ownTime = w->serverTime();
  XSetSelectionOwner(w->dpy, w->clipboard, w->win, w->ownTime);
  // The server ignores a claim that is older than the present one, so the owner is asked for to
  // learn whether it worked.
  w->ownsClipboard = XGetSelectionOwner(w->dpy, w->clipboard) == w->win;
  if (!w->ownsClipboard) trace("clipboard: could not take the CLIPBOARD selection");
  return w->ownsClipboard;
}

bool x11ClipboardText(std::string& gbk) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  CMainWindow::Impl* w = gLive;
  if (!w || !w->dpy) return false;
  std::string utf8Text;
  w->readClipboard(utf8Text);
  gbk.clear();
  convert(Encoding::Utf8, Encoding::Gbk, utf8Text, gbk, OnInvalid::Replace);
  return true;
}

// Clears only what is ours: text of another program stays, and the result is still true.
bool x11ClearClipboard() {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  CMainWindow::Impl* w = gLive;
  if (!w || !w->dpy) return false;
  if (w->ownsClipboard) {
    // Giving the selection up under CurrentTime would also drop a newer owner, so it is done only
    // while the server names our window.
    if (XGetSelectionOwner(w->dpy, w->clipboard) == w->win) XSetSelectionOwner(w->dpy, w->clipboard, None, CurrentTime);
    XSync(w->dpy, False);
  }
  w->ownsClipboard = false;
  w->clipUtf8.clear();
  return true;
}

}  // namespace detail

namespace {

// Changes the locale of the whole process, and leaves it changed even when Xlib does not support
// it; the caller sets it back.
bool useLocale(const std::string& name) { return std::setlocale(LC_CTYPE, name.c_str()) && XSupportsLocale(); }

// Text comes composed from the input method named by XMODIFIERS, else the built-in one.
// It is opened under the user's locale for character types (the servers refuse the "C"
// locale's text and commit nothing); the method and its context keep the locale they
// were made under, and the process goes back to its own.
void openInputMethod(CMainWindow::Impl& d) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied, because the next setlocale() call may overwrite the string it returned.
  const std::string previous = current ? current : "C";
  const std::string wanted = inputMethodLocale();
  std::string used = wanted;
  if (!useLocale(wanted)) {
    // Three nulls count as nothing set, which gives the UTF-8 default.
    used = inputMethodLocale(nullptr, nullptr, nullptr);
    if (used == wanted || !useLocale(used)) {
      used = previous;
      std::setlocale(LC_CTYPE, previous.c_str());
    }
    trace("main window: the locale %s is not available, the input method opens under %s", wanted.c_str(), used.c_str());
  }
  if (!XSetLocaleModifiers("")) XSetLocaleModifiers("@im=none");
  d.im = XOpenIM(d.dpy, nullptr, nullptr, nullptr);
  // The method named by XMODIFIERS may not be running; the built-in one is tried then.
  if (!d.im) {
    XSetLocaleModifiers("@im=none");
    d.im = XOpenIM(d.dpy, nullptr, nullptr, nullptr);
  }
  if (d.im)
    d.ic = XCreateIC(d.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, d.win, XNFocusWindow,
                     d.win, nullptr);
  std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace

CMainWindow::CMainWindow() : impl_(new Impl) {}

// A window still open gets its WM_DESTROY from here, so what the handler uses must still exist.
CMainWindow::~CMainWindow() { destroy(); }

void CMainWindow::setHandler(WindowHandler handler) { impl_->handler = std::move(handler); }

// An earlier window is destroyed first. On failure the reason is in error_ and no window is left;
// on success the window exists but stays unseen until show().
bool CMainWindow::create(const std::string& titleGbk, const MainWindowOptions& options) {
  destroy();
  error_.clear();
  {
    std::lock_guard<std::recursive_mutex> lock(xMutex());
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
      error_ = "cannot open the X display: DISPLAY is not set";
      return false;
    }
    // A busy server may turn a connection away; a few quick tries before giving up.
    Display* dpy = nullptr;
    for (int attempt = 0; attempt < 5 && !dpy; ++attempt) {
      // The waits are 20, 40, 60 and 80 ms, at most 200 ms in all between the five tries.
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
      dpy = XOpenDisplay(nullptr);
    }
    if (!dpy) {
      error_ = std::string("cannot open the X display \"") + name + "\"";
      return false;
    }
    // The error handler holds for the whole process, so it is set once and kept by later windows.
    if (!gErrorHandlerSet) {
      gPrevErrorHandler = XSetErrorHandler(onXError);
      gErrorHandlerSet = true;
    }
    Impl& d = *impl_;
    d.dpy = dpy;
    const int screen = DefaultScreen(dpy);
    int w = options.width > 0 ? options.width : 1024;
    int h = options.height > 0 ? options.height : 768;
    if (options.fullScreen) {
      w = DisplayWidth(dpy, screen);
      h = DisplayHeight(dpy, screen);
    }
    XSetWindowAttributes attrs;
    std::memset(&attrs, 0, sizeof attrs);
    attrs.background_pixel = BlackPixel(dpy, screen);
    attrs.border_pixel = 0;
    d.win = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWBorderPixel, &attrs);
    if (!d.win) {
      XCloseDisplay(dpy);
      d.dpy = nullptr;
      error_ = "cannot create the main window";
      return false;
    }
    d.width = w;
    d.height = h;
    d.wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    d.wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    d.clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    d.utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    d.targets = XInternAtom(dpy, "TARGETS", False);
    d.text = XInternAtom(dpy, "TEXT", False);
    d.incr = XInternAtom(dpy, "INCR", False);
    d.timestamp = XInternAtom(dpy, "TIMESTAMP", False);
    d.clipProperty = XInternAtom(dpy, "OSKIT_CLIPBOARD", False);
    d.netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    d.netWmState = XInternAtom(dpy, "_NET_WM_STATE", False);
    d.netFullScreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
    // Without this the window manager would cut the connection on close instead of sending the
    // request that becomes WM_CLOSE.
    XSetWMProtocols(dpy, d.win, &d.wmDelete, 1);

    int xkbSupported = 0;
    // A held key then repeats as presses alone; the server would otherwise add a release before
    // each, and a repeat would look like a new press.
    XkbSetDetectableAutoRepeat(dpy, True, &xkbSupported);

    unsigned long imEvents = 0;
    openInputMethod(d);
    // The input method names the events it must see; they join the mask below, or it would miss
    // its input.
    if (d.ic) XGetICValues(d.ic, XNFilterEvents, &imEvents, nullptr);
    if (!d.ic) trace("main window: no input method, text is taken from the key map");

    long mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask |
                ExposureMask | EnterWindowMask | static_cast<long>(imEvents);
    // Without pointerInput the window gets no clicks, wheel turns or moves, and their messages are
    // never sent.
    if (options.pointerInput) mask |= ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    XSelectInput(dpy, d.win, mask);

    if (options.fullScreen) {
      // Set before the window is first shown, when a window manager reads the property; later
      // changes would have to be asked for by a message.
      long state = static_cast<long>(d.netFullScreen);
      XChangeProperty(dpy, d.win, d.netWmState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&state),
                      1);
    }
    // An empty cursor for hiding the pointer.
    static const char empty[8] = {0};
    Pixmap pm = XCreateBitmapFromData(dpy, d.win, empty, 8, 8);
    XColor black;
    // The bitmap is its own mask and has no bit set, so nothing of the cursor is drawn.
    std::memset(&black, 0, sizeof black);
    d.blankCursor = XCreatePixmapCursor(dpy, pm, pm, &black, &black, 0, 0);
    XFreePixmap(dpy, pm);

    d.visible = d.hideRequested = d.minimised = d.active = false;
    d.keysDown.reset();
    d.ownsClipboard = false;
    d.lastTime = CurrentTime;
    gLive = &d;
  }
  // From here on the lock is free, so the handler runs without it.
  setTitle(titleGbk);
  XFlush(impl_->dpy);

  if (impl_->handler) {
    // A copy is called, so the handler may replace itself with setHandler() while it runs.
    WindowHandler h = impl_->handler;
    // Size limits are asked for first, as the window is made.
    h(WM_GETMINMAXINFO, 0, 0);
    if (h(WM_CREATE, 0, 0) == -1) {
      destroy();
      error_ = "the window handler refused the main window";
      return false;
    }
  }
  return true;
}

// WM_DESTROY goes out while the window still exists and before the lock is taken. Calling this
// without a window does nothing.
void CMainWindow::destroy() {
  if (!impl_->dpy) return;
  if (impl_->handler) {
    WindowHandler h = impl_->handler;
    h(WM_DESTROY, 0, 0);
  }
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  Impl& d = *impl_;
  // The handler ran without the lock, so the connection is tested again.
  if (!d.dpy) return;
  if (gLive == &d) gLive = nullptr;
  // The input context goes before its method, and both before the window and the connection they
  // use.
  if (d.ic) XDestroyIC(d.ic);
  if (d.im) XCloseIM(d.im);
  d.ic = nullptr;
  d.im = nullptr;
  if (d.blankCursor) XFreeCursor(d.dpy, d.blankCursor);
  d.blankCursor = 0;
  XDestroyWindow(d.dpy, d.win);
  XCloseDisplay(d.dpy);
  d.dpy = nullptr;
  d.win = 0;
  d.ownsClipboard = false;
  d.active = d.visible = false;
}

bool CMainWindow::isCreated() const { return impl_->dpy != nullptr; }
uintptr_t CMainWindow::xid() const { return impl_->dpy ? static_cast<uintptr_t>(impl_->win) : 0; }
Display* CMainWindow::display() const { return impl_->dpy; }
// For a caller that waits on several sources at once; -1 without a window.
int CMainWindow::connectionFd() const { return impl_->dpy ? ConnectionNumber(impl_->dpy) : -1; }

// Empties the event queue and returns how many X events were taken, including those that led to no
// message. The lock is held for one event and free while the handler runs.
int CMainWindow::pump() {
  int count = 0;
  std::vector<Pending> out;
  for (;;) {
    out.clear();
    {
      std::lock_guard<std::recursive_mutex> lock(xMutex());
      if (!impl_->dpy || XPending(impl_->dpy) == 0) break;
      XEvent ev;
      XNextEvent(impl_->dpy, &ev);
      ++count;
      if (ev.type == MappingNotify) {
        // Xlib keeps the key map in memory; without this a changed layout would still be read by
        // the old one.
        XRefreshKeyboardMapping(&ev.xmapping);
        continue;
      }
      // The input method has used this event up; translating it as well would enter the key twice.
      // Composed text comes back as a key event of its own.
      if (XFilterEvent(&ev, None)) continue;
      if (ev.xany.window != impl_->win && ev.type != SelectionRequest) continue;
      impl_->translate(ev, out);
    }
    if (out.empty() || !impl_->handler) continue;
    WindowHandler h = impl_->handler;
    for (const Pending& m : out) {
      h(m.msg, m.wParam, m.lParam);
      // The messages left over belong to a window that is gone, so they are dropped.
      if (!impl_->dpy) return count;  // the handler destroyed the window
    }
  }
  return count;
}

int CMainWindow::pumpWait(int timeoutMs) {
  if (!impl_->dpy) return 0;
  {
    std::lock_guard<std::recursive_mutex> lock(xMutex());
    // Events already read into Xlib's queue would not wake poll(), so nothing is waited for then.
    // A timeout of zero or less does not wait either.
    if (XPending(impl_->dpy) > 0) timeoutMs = 0;
  }
  if (timeoutMs > 0) {
    pollfd p{ConnectionNumber(impl_->dpy), POLLIN, 0};
    poll(&p, 1, timeoutMs);
  }
  return pump();
}

void CMainWindow::show(int command) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  Impl& d = *impl_;
  if (!d.dpy) return;
  switch (command) {
    case SW_HIDE:
      // A minimised window is unmapped already and sends no further UnmapNotify, so the mark would
      // be left to swallow a later one.
      if (d.visible || !d.minimised) d.hideRequested = true;
      XUnmapWindow(d.dpy, d.win);
      d.visible = false;
      break;
    case SW_MINIMIZE:
    // The flags and messages follow from the UnmapNotify, as when the user minimises the window.
    case SW_SHOWMINIMIZED: XIconifyWindow(d.dpy, d.win, DefaultScreen(d.dpy)); break;
    default:
      // A mark left from a hide that brought no event must not hide the next minimise.
      d.hideRequested = false;
      XMapRaised(d.dpy, d.win);
      d.visible = true;
      break;
  }
  XFlush(d.dpy);
}

bool CMainWindow::isVisible() const { return impl_->dpy && impl_->visible; }

void CMainWindow::activate() {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  if (!impl_->dpy) return;
  XRaiseWindow(impl_->dpy, impl_->win);
  // The server refuses the focus to a window that is not on screen; that ends as a traced X error.
  XSetInputFocus(impl_->dpy, impl_->win, RevertToParent, CurrentTime);
  XFlush(impl_->dpy);
}

bool CMainWindow::isActive() const { return impl_->dpy && impl_->active; }

void CMainWindow::move(int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  if (!impl_->dpy) return;
  XMoveWindow(impl_->dpy, impl_->win, x, y);
  XFlush(impl_->dpy);
}

void CMainWindow::resize(int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  // X does not allow a size of zero, and a negative one would turn into a huge unsigned number.
  if (!impl_->dpy || width <= 0 || height <= 0) return;
  XResizeWindow(impl_->dpy, impl_->win, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(impl_->dpy);
}

void CMainWindow::setMinSize(int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  if (!impl_->dpy) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = PMinSize;
  hints->min_width = width;
  hints->min_height = height;
  // Replaces the whole set of size hints, not just the minimum.
  XSetWMNormalHints(impl_->dpy, impl_->win, hints);
  XFree(hints);
  XFlush(impl_->dpy);
}

void CMainWindow::setTitle(const std::string& titleGbk) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  Impl& d = *impl_;
  if (!d.dpy) return;
  std::string title;
  convert(Encoding::Gbk, Encoding::Utf8, titleGbk, title, OnInvalid::Replace);
  XChangeProperty(d.dpy, d.win, d.netWmName, d.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  // WM_NAME for older window managers: Latin-1 only, so plain ASCII or the UTF-8 bytes.
  XStoreName(d.dpy, d.win, title.c_str());
  XFlush(d.dpy);
}

// Asks the server, so the size can be newer than the last WM_SIZE the handler got.
bool CMainWindow::clientSize(int& width, int& height) const {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  if (!impl_->dpy) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(impl_->dpy, impl_->win, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

bool CMainWindow::screenPosition(int& x, int& y) const {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  if (!impl_->dpy) return false;
  ::Window child = 0;
  // Translates the window's own corner (0, 0) to the root window, so a frame around it is not part
  // of the position.
  return XTranslateCoordinates(impl_->dpy, impl_->win, DefaultRootWindow(impl_->dpy), 0, 0, &x, &y, &child);
}

void CMainWindow::showCursor(bool show) {
  std::lock_guard<std::recursive_mutex> lock(xMutex());
  if (!impl_->dpy) return;
  if (show)
    XUndefineCursor(impl_->dpy, impl_->win);
  else
    XDefineCursor(impl_->dpy, impl_->win, impl_->blankCursor);
  XFlush(impl_->dpy);
}

std::string lastCompositionString() {
  std::lock_guard<std::mutex> lock(gCompositionMutex);
  // The text stays until the next composition replaces it.
  return gComposition;
}

// Answers for the last input event that was translated, not for the keyboard at this moment. Keys
// other than the modifiers give 0.
int16_t getKeyState(int vk) {
  bool down = false;
  switch (static_cast<uint32_t>(vk)) {
    case VK_SHIFT: down = gKeys.lshift || gKeys.rshift; break;
    case VK_LSHIFT: down = gKeys.lshift; break;
    case VK_RSHIFT: down = gKeys.rshift; break;
    case VK_CONTROL: down = gKeys.lctrl || gKeys.rctrl; break;
    case VK_LCONTROL: down = gKeys.lctrl; break;
    case VK_RCONTROL: down = gKeys.rctrl; break;
    case VK_MENU: down = gKeys.lalt || gKeys.ralt; break;
    case VK_LMENU: down = gKeys.lalt; break;
    case VK_RMENU: down = gKeys.ralt; break;
    // Caps Lock reports its state in the lowest bit and not whether the key is held.
    case VK_CAPITAL: return gKeys.caps ? 1 : 0;
    default: return 0;
  }
  // The top bit makes the value negative, which is how Windows marks a held key.
  return down ? static_cast<int16_t>(0xFF80) : 0;
}

// Letters of either case give the code of the capital, and the ranges keep their order: XK_F5
// gives VK_F1 + 4. Zero means that no virtual key fits.
uint32_t virtualKeyFromKeysym(unsigned long keysym) {
  const KeySym ks = keysym;
  if (ks >= XK_a && ks <= XK_z) return static_cast<uint32_t>('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return static_cast<uint32_t>('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return static_cast<uint32_t>('0' + (ks - XK_0));
  if (ks >= XK_F1 && ks <= XK_F24) return static_cast<uint32_t>(VK_F1 + (ks - XK_F1));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<uint32_t>(VK_NUMPAD0 + (ks - XK_KP_0));
  struct Entry {
    KeySym ks;
    uint32_t vk;
  };
  // Left and right modifiers share the general code here; their sides are told apart in gKeys.
  // Keypad keys without Num Lock act as the keys for movement.
  static const Entry table[] = {
      {XK_BackSpace, VK_BACK},
      {XK_Tab, VK_TAB},
      {XK_ISO_Left_Tab, VK_TAB},
      {XK_Clear, VK_CLEAR},
      {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},
      {XK_Shift_L, VK_SHIFT},
      {XK_Shift_R, VK_SHIFT},
      {XK_Control_L, VK_CONTROL},
      {XK_Control_R, VK_CONTROL},
      {XK_Alt_L, VK_MENU},
      {XK_Alt_R, VK_MENU},
      {XK_Meta_L, VK_MENU},
      {XK_Meta_R, VK_MENU},
      {XK_ISO_Level3_Shift, VK_MENU},
      {XK_Pause, VK_PAUSE},
      {XK_Caps_Lock, VK_CAPITAL},
      {XK_Escape, VK_ESCAPE},
      {XK_space, VK_SPACE},
      {XK_Prior, VK_PRIOR},
      {XK_Next, VK_NEXT},
      {XK_End, VK_END},
      {XK_Home, VK_HOME},
      {XK_Left, VK_LEFT},
      {XK_Up, VK_UP},
      {XK_Right, VK_RIGHT},
      {XK_Down, VK_DOWN},
      {XK_Select, VK_SELECT},
      {XK_Print, VK_SNAPSHOT},
      {XK_Insert, VK_INSERT},
      {XK_Delete, VK_DELETE},
      {XK_Help, VK_HELP},
      {XK_Super_L, VK_LWIN},
      {XK_Super_R, VK_RWIN},
      {XK_Menu, VK_APPS},
      {XK_KP_Home, VK_HOME},
      {XK_KP_Up, VK_UP},
      {XK_KP_Prior, VK_PRIOR},
      {XK_KP_Left, VK_LEFT},
      {XK_KP_Begin, VK_CLEAR},
      {XK_KP_Right, VK_RIGHT},
      {XK_KP_End, VK_END},
      {XK_KP_Down, VK_DOWN},
      {XK_KP_Next, VK_NEXT},
      {XK_KP_Insert, VK_INSERT},
      {XK_KP_Delete, VK_DELETE},
      {XK_KP_Multiply, VK_MULTIPLY},
      {XK_KP_Add, VK_ADD},
      {XK_KP_Separator, VK_SEPARATOR},
      {XK_KP_Subtract, VK_SUBTRACT},
      {XK_KP_Decimal, VK_DECIMAL},
      {XK_KP_Divide, VK_DIVIDE},
      {XK_Num_Lock, VK_NUMLOCK},
      {XK_Scroll_Lock, VK_SCROLL},
      {XK_semicolon, VK_OEM_1},
      {XK_equal, VK_OEM_PLUS},
      {XK_comma, VK_OEM_COMMA},
      {XK_minus, VK_OEM_MINUS},
      {XK_period, VK_OEM_PERIOD},
      {XK_slash, VK_OEM_2},
      {XK_grave, VK_OEM_3},
      {XK_bracketleft, VK_OEM_4},
      {XK_backslash, VK_OEM_5},
      {XK_bracketright, VK_OEM_6},
      {XK_apostrophe, VK_OEM_7},
  };
  for (const Entry& e : table)
    if (e.ks == ks) return e.vk;
  return 0;
}

// Keycode 36, Return, is input code 28 and so scan code 0x1C; keycode 104, the keypad's Enter, is
// code 96 and gives 0x1C too, but extended. Zero means the key has no scan code.
uint32_t scanCodeFromKeycode(unsigned keycode, bool& extended) {
  extended = false;
  if (keycode < 8) return 0;
  const unsigned code = keycode - 8;  // the Linux input code
  struct Entry {
    unsigned code;
    uint32_t scan;
  };
  // Keys whose Linux codes differ from their PC scan codes; all of them are extended.
  static const Entry table[] = {
      {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47}, {103, 0x48},
      {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52},
      {111, 0x53}, {119, 0x45}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
  };
  for (const Entry& e : table) {
    if (e.code == code) {
      extended = e.code != 119;  // Pause has its own sequence
      return e.scan;
    }
  }
  // Up to 0x58 the Linux codes equal the PC scan codes; higher ones are known only from the table.
  return code <= 0x58 ? code : 0;
}

}  // namespace Os

namespace Os {

// If the connection fails, the pointer stays null and the queries return false.
CDisplayLink::CDisplayLink() : m_display(XOpenDisplay(nullptr)) {}

CDisplayLink::~CDisplayLink() {
  if (m_display) XCloseDisplay(m_display);
}

bool CDisplayLink::screenSize(int& width, int& height) const {
  if (!m_display) return false;
  width = DisplayWidth(m_display, DefaultScreen(m_display));
  height = DisplayHeight(m_display, DefaultScreen(m_display));
  return true;
}

bool CDisplayLink::windowSize(uintptr_t window, int& width, int& height, int* border) const {
  if (!m_display || !window) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(m_display, static_cast<Window>(window), &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  if (border) *border = attributes.border_width;
  return true;
}

bool CDisplayLink::pointerPosition(uintptr_t window, int& x, int& y) const {
  if (!m_display || !window) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned int mask = 0;
  // The position is relative to the window and may lie outside it; false also means that the
  // pointer is on another screen.
  return XQueryPointer(m_display, static_cast<Window>(window), &root, &child, &rootX, &rootY, &x, &y, &mask);
}

// Must run before the other Xlib calls when several threads use Xlib.
void CDisplayLink::initThreads() { XInitThreads(); }

}  // namespace Os
