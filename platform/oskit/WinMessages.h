/*
 * Gives window code the numeric values of the Windows messages, their flags and key codes, plus
 * helpers that pack two 16-bit words into one message parameter and take them apart again. A
 * message number tells how wParam and lParam are to be read, so each flag group below has meaning
 * only beside its own message. The packing helpers and the readers at the end mirror each other:
 * what MAKELPARAM or MAKEWPARAM stores in a word, LOWORD, HIWORD and the signed readers return.
 * Everything is constexpr, so the values can serve as case labels and the header holds no state.
 */
#pragma once
// Window messages, virtual-key codes and parameter packing with their Windows values,
// as the main window's pump delivers them.
#include <cstdint>

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
// The three SYS key messages lie 4 above their plain partners (0x0100 and 0x0104, 0x0101 and
// 0x0105, 0x0102 and 0x0106), so a handler for one set does not see the other.
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
// Each button takes three numbers in a row, down, up and double click: left from 0x0201, right
// from 0x0204, middle from 0x0207.
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
constexpr uint32_t WM_IME_CHAR = 0x0286;
// On Windows, numbers from here up are for a program's own messages; the system messages named
// above all lie below it.
constexpr uint32_t WM_USER = 0x0400;

// WM_IME_COMPOSITION lParam flags.
constexpr uint32_t GCS_COMPSTR = 0x0008;
// These are bits, and one message may carry both, so test them with & and not with ==.
constexpr uint32_t GCS_RESULTSTR = 0x0800;

// WM_SYSCOMMAND wParam.
constexpr uint32_t SC_MINIMIZE = 0xF020;
// Windows uses the low four bits of this wParam itself, so code there compares (wParam & 0xFFF0);
// all four commands have those bits clear.
constexpr uint32_t SC_MAXIMIZE = 0xF030;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_RESTORE = 0xF120;
// Hit-test code of WM_SETCURSOR's low lParam word: the client area.
constexpr uint32_t HTCLIENT = 1;

// WM_ACTIVATE low word of wParam.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
// Two values mean active, so a test for activation compares with WA_INACTIVE instead of WA_ACTIVE,
// or a click on the window is missed.
constexpr uint32_t WA_CLICKACTIVE = 2;

// WM_SIZE wParam.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
// These numbers differ from the ShowWindow commands: 2 is maximized here but SW_SHOWMINIMIZED
// there.
constexpr uint32_t SIZE_MAXIMIZED = 2;

// Mouse message wParam key flags.
constexpr uint32_t MK_LBUTTON = 0x0001;
// Bits that add up: left button with Control held is 0x0001 | 0x0008 = 0x0009. They are not key
// codes; 0x0008 as a key is VK_BACK.
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// One notch of the wheel. Finer wheels may send less, so a handler should add deltas up before
// dividing, or small steps round to zero.
constexpr int WHEEL_DELTA = 120;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
constexpr uint32_t VK_LBUTTON = 0x01;
// Key codes share numbers with other characters: VK_DELETE is '.', VK_NUMPAD1 is 'a' and VK_F1 is
// 'p'. Compare them with key messages, not with the text of WM_CHAR.
constexpr uint32_t VK_RBUTTON = 0x02;
constexpr uint32_t VK_MBUTTON = 0x04;
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_CLEAR = 0x0C;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_PAUSE = 0x13;
constexpr uint32_t VK_CAPITAL = 0x14;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_SELECT = 0x29;
constexpr uint32_t VK_PRINT = 0x2A;
constexpr uint32_t VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_HELP = 0x2F;
constexpr uint32_t VK_LWIN = 0x5B;
constexpr uint32_t VK_RWIN = 0x5C;
constexpr uint32_t VK_APPS = 0x5D;
constexpr uint32_t VK_NUMPAD0 = 0x60;
// The digits run without a gap, so a digit is code - VK_NUMPAD0; the top-row '1' is 0x31, a
// different code.
constexpr uint32_t VK_NUMPAD1 = 0x61;
constexpr uint32_t VK_NUMPAD2 = 0x62;
constexpr uint32_t VK_NUMPAD3 = 0x63;
constexpr uint32_t VK_NUMPAD4 = 0x64;
constexpr uint32_t VK_NUMPAD5 = 0x65;
constexpr uint32_t VK_NUMPAD6 = 0x66;
constexpr uint32_t VK_NUMPAD7 = 0x67;
constexpr uint32_t VK_NUMPAD8 = 0x68;
constexpr uint32_t VK_NUMPAD9 = 0x69;
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SEPARATOR = 0x6C;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_DECIMAL = 0x6E;
constexpr uint32_t VK_DIVIDE = 0x6F;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F2 = 0x71;
constexpr uint32_t VK_F3 = 0x72;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F5 = 0x74;
constexpr uint32_t VK_F6 = 0x75;
constexpr uint32_t VK_F7 = 0x76;
constexpr uint32_t VK_F8 = 0x77;
constexpr uint32_t VK_F9 = 0x78;
constexpr uint32_t VK_F10 = 0x79;
constexpr uint32_t VK_F11 = 0x7A;
constexpr uint32_t VK_F12 = 0x7B;
// F13 to F23 have no names here but keep their places: Fn is VK_F1 + n - 1, so F24 is 0x70 + 23 =
// 0x87.
constexpr uint32_t VK_F24 = 0x87;
constexpr uint32_t VK_NUMLOCK = 0x90;
constexpr uint32_t VK_SCROLL = 0x91;
constexpr uint32_t VK_LSHIFT = 0xA0;
constexpr uint32_t VK_RSHIFT = 0xA1;
constexpr uint32_t VK_LCONTROL = 0xA2;
constexpr uint32_t VK_RCONTROL = 0xA3;
constexpr uint32_t VK_LMENU = 0xA4;
constexpr uint32_t VK_RMENU = 0xA5;
constexpr uint32_t VK_OEM_1 = 0xBA;       // ;:
constexpr uint32_t VK_OEM_PLUS = 0xBB;    // =+
constexpr uint32_t VK_OEM_COMMA = 0xBC;   // ,<
constexpr uint32_t VK_OEM_MINUS = 0xBD;   // -_
constexpr uint32_t VK_OEM_PERIOD = 0xBE;  // .>
constexpr uint32_t VK_OEM_2 = 0xBF;       // /?
constexpr uint32_t VK_OEM_3 = 0xC0;       // `~
constexpr uint32_t VK_OEM_4 = 0xDB;       // [{
constexpr uint32_t VK_OEM_5 = 0xDC;       // \|
constexpr uint32_t VK_OEM_6 = 0xDD;       // ]}
constexpr uint32_t VK_OEM_7 = 0xDE;       // '"

// Parameter packing. Words are taken as the Windows macros take them; coordinates are
// signed 16-bit values.
constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
// Masking after the shift drops bits 32 and up, so a sign-extended 64-bit value gives the same
// word as a 32-bit one.
constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
// Each half is masked so that a negative low word cannot spill into the high one: (-1, 2) gives
// 0x0002FFFF. With a 64-bit intptr_t the result is not negative even when hi is.
constexpr intptr_t MAKELPARAM(int lo, int hi) {
  return static_cast<intptr_t>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
// Going through uint32_t keeps the value within 32 bits whatever the width of intptr_t.
constexpr uintptr_t MAKEWPARAM(int lo, int hi) {
  return static_cast<uintptr_t>(static_cast<uint32_t>(MAKELPARAM(lo, hi)));
}
// The int16_t cast brings the sign back: x = -5 is stored as 0xFFFB and would otherwise read as
// 65531.
constexpr int GET_X_LPARAM(intptr_t lp) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(intptr_t lp) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp))); }
// One notch of -120 is stored as 0xFF88 (65416) and comes back as -120.
constexpr int GET_WHEEL_DELTA_WPARAM(uintptr_t wp) { return static_cast<int16_t>(HIWORD(wp)); }
constexpr uint32_t GET_KEYSTATE_WPARAM(uintptr_t wp) { return LOWORD(wp); }
