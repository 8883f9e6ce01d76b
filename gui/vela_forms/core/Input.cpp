/*
 * Turns key, character and input-method messages into CEGUI injections. handleMessage picks the
 * branch by message and answers whether the message was consumed, which is not always the same as
 * CEGUI having handled it. The small helpers fetch the default GUI context on every call and
 * report false when no CEGUI system exists. Key state and composition text come through two
 * function pointers shared by all Input objects, with the main window's functions as fallback.
 */
#include "vela_forms/core/Input.h"

#include <cstring>
#include <string>

#include <CEGUI/CEGUI.h>

#include "basekit/CUtility.h"
#include "oskit/MainWindow.h"
#include "oskit/WinMessages.h"

namespace Gui {
namespace Core {

namespace {

// The pointer is tested first because getSingleton() needs an existing System. Without one, the
// injection is dropped.
CEGUI::GUIContext* context() {
  if (!CEGUI::System::getSingletonPtr()) return nullptr;
  return &CEGUI::System::getSingleton().getDefaultGUIContext();
}

bool keyDown(CEGUI::Key::Scan key) {
  CEGUI::GUIContext* gui = context();
  return gui ? gui->injectKeyDown(key) : false;
}

bool keyUp(CEGUI::Key::Scan key) {
  CEGUI::GUIContext* gui = context();
  return gui ? gui->injectKeyUp(key) : false;
}

bool character(CEGUI::utf32 code) {
  CEGUI::GUIContext* gui = context();
  return gui ? gui->injectChar(code) : false;
}

// The seven editing keys: virtual key and CEGUI scan code.
const struct {
  uint32_t vk;
  CEGUI::Key::Scan scan;
} editKeys[] = {
    {VK_END, CEGUI::Key::End},       {VK_HOME, CEGUI::Key::Home},        {VK_LEFT, CEGUI::Key::ArrowLeft},
    {VK_UP, CEGUI::Key::ArrowUp},    {VK_RIGHT, CEGUI::Key::ArrowRight}, {VK_DOWN, CEGUI::Key::ArrowDown},
    {VK_DELETE, CEGUI::Key::Delete},
};

bool editKey(uintptr_t vk, CEGUI::Key::Scan& scan) {
  for (const auto& key : editKeys) {
    if (key.vk == vk) {
      scan = key.scan;
      return true;
    }
  }
  return false;
}

Input::CompositionSource g_composition = nullptr;
Input::KeyStateSource g_keys = nullptr;

std::string composition() { return g_composition ? g_composition() : Os::lastCompositionString(); }
int16_t keyState(int vk) { return g_keys ? g_keys(vk) : Os::getKeyState(vk); }

}  // namespace

void Input::setSources(CompositionSource compositionSource, KeyStateSource keys) {
  g_composition = compositionSource;
  g_keys = keys;
}

Input::Input() : m_composition(new char[CompositionSize]) { m_composition[0] = 0; }

Input::~Input() { delete[] m_composition; }

bool Input::handleMessage(uintptr_t, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CEGUI::Key::Scan scan;
  switch (message) {
    case WM_KEYDOWN:
      // Keys outside the table are left unconsumed here. For the seven in it the message counts as
      // consumed whatever CEGUI answers.
      if (!editKey(wParam, scan)) return false;
      keyDown(scan);
      return true;
    case WM_KEYUP:
      if (wParam == VK_SHIFT)
        keyUp(CEGUI::Key::LeftShift);
      else if (wParam == VK_CONTROL)
        keyUp(CEGUI::Key::LeftControl);
      else if (editKey(wParam, scan))
        keyUp(scan);
      // Key releases are consumed even when nothing was injected for them.
      return true;
    case WM_CHAR: {
      const int32_t keyData = static_cast<int32_t>(lParam);
      // A held key has the high bit of its state set, which makes the 16-bit value negative.
      if (keyState(VK_SHIFT) < 0 && keyData > 31) return character(static_cast<CEGUI::utf32>(wParam));
      switch (wParam) {
        case 1:
        case 3:
        case 22:
        case 24: return false;
        case 8: keyDown(CEGUI::Key::Backspace); return true;
        case 9: keyDown(CEGUI::Key::Tab); return true;
        default:
          if (keyData <= 31) return false;
          return character(static_cast<CEGUI::utf32>(wParam));
      }
    }
    case WM_IME_COMPOSITION: {
      // Updates while the user is still composing are left unconsumed; text is taken once the
      // input method delivers a result.
      if (!(static_cast<uint32_t>(lParam) & GCS_RESULTSTR)) return false;
      const std::string result = composition();
      // The cap of 2048 bytes stays below the 4096-byte buffer, so the terminating zero fits. An
      // empty result injects nothing but is still consumed.
      const size_t length = std::min<size_t>(result.size(), 2048);
      if (length > 0) {
        std::memcpy(m_composition, result.data(), length);
        m_composition[length] = 0;
        std::wstring wide;
        Co::CUtility::mbc2wc(m_composition, wide);
        // wchar_t holds whole code points here: one injection per character.
        for (wchar_t c : wide) character(static_cast<CEGUI::utf32>(c));
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace Core
}  // namespace Gui
