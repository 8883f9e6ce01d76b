// Window messages into CEGUI key and character injections; the input system.
#include <vector>

#include "FormsFixture.h"
#include "oskit/WinMessages.h"
#include "vela_forms/core/GuiInputSystem.h"
#include "vela_forms/core/Input.h"
#include "vela_forms/core/System.h"

namespace {

// Feeds window messages to the input system, either straight into a CGuiInputSystem or through the
// System singleton, and checks what arrives at an active CEGUI window. The two globals hold the
// composition text and Shift state that the fixture's source functions report, so a test sets them
// before sending a message. Subscribers on the sink window append key downs, key ups and
// characters to one vector, which lets a test compare content and order together with the returned
// bool.
std::string g_composition;
int16_t g_shift = 0;
std::string composition() { return g_composition; }
// Keys other than Shift read as up, so g_shift is the one modifier a test can influence through
// this source.
int16_t keyState(int vk) { return vk == static_cast<int>(VK_SHIFT) ? g_shift : 0; }

struct Injected {
  char kind;  // 'd' key down, 'u' key up, 'c' character
  unsigned value;
  // Comparing whole vectors goes through this operator, so kind, value and order must all match.
  bool operator==(const Injected& o) const { return kind == o.kind && value == o.value; }
};

class InputMessages : public formstest::GuiFixture {
 protected:
  void SetUp() override {
    // The base runs first because the sink needs the GUI system and the sheet it creates.
    GuiFixture::SetUp();
    Gui::Core::Input::setSources(&composition, &keyState);
    // Globals outlive a case, so a held Shift or leftover text from an earlier test has to be
    // reset here.
    g_shift = 0;
    g_composition.clear();
    sink = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Sink");
    sheet()->addChild(sink);
    // CEGUI sends injected keys to the active window; without this the sink would record nothing.
    sink->activate();
    // Returning true marks the event as handled.
    sink->subscribeEvent(CEGUI::Window::EventKeyDown, [this](const CEGUI::EventArgs& a) {
      seen.push_back({'d', static_cast<unsigned>(static_cast<const CEGUI::KeyEventArgs&>(a).scancode)});
      return true;
    });
    sink->subscribeEvent(CEGUI::Window::EventKeyUp, [this](const CEGUI::EventArgs& a) {
      seen.push_back({'u', static_cast<unsigned>(static_cast<const CEGUI::KeyEventArgs&>(a).scancode)});
      return true;
    });
    sink->subscribeEvent(CEGUI::Window::EventCharacterKey, [this](const CEGUI::EventArgs& a) {
      seen.push_back({'c', static_cast<unsigned>(static_cast<const CEGUI::KeyEventArgs&>(a).codepoint)});
      return true;
    });
  }
  void TearDown() override {
    Gui::Core::Input::setSources(nullptr, nullptr);
    GuiFixture::TearDown();
  }
  CEGUI::Window* sink = nullptr;
  std::vector<Injected> seen;
};

// A keyboard lParam: repeat count 1, the scan code in bits 16 to 23.
constexpr intptr_t keyParam(unsigned scan) { return 1 | static_cast<intptr_t>(scan << 16); }

// Navigation keys are expected as scan code plus 0x80: End arrives as 0x4F (79) and is injected as
// 207. Shift and Control keep their plain codes, 42 and 29. Backspace and Tab come in as
// characters but go out as key downs 14 and 15, while the control codes of Ctrl+A, C, V and X are
// refused. "A up" shows that a true result does not imply an injection.
TEST_F(InputMessages, OneTableOfMessages) {
  CGuiInputSystem input;
  struct Case {
    const char* what;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool result;
    std::vector<Injected> injected;
  } cases[] = {
      {"End", WM_KEYDOWN, VK_END, keyParam(0x4F), true, {{'d', 207}}},
      {"Home", WM_KEYDOWN, VK_HOME, keyParam(0x47), true, {{'d', 199}}},
      {"Left", WM_KEYDOWN, VK_LEFT, keyParam(0x4B), true, {{'d', 203}}},
      {"Up", WM_KEYDOWN, VK_UP, keyParam(0x48), true, {{'d', 200}}},
      {"Right", WM_KEYDOWN, VK_RIGHT, keyParam(0x4D), true, {{'d', 205}}},
      {"Down", WM_KEYDOWN, VK_DOWN, keyParam(0x50), true, {{'d', 208}}},
      {"Delete", WM_KEYDOWN, VK_DELETE, keyParam(0x53), true, {{'d', 211}}},
      {"A down", WM_KEYDOWN, 'A', keyParam(0x1E), false, {}},
      {"Return down", WM_KEYDOWN, VK_RETURN, keyParam(0x1C), false, {}},
      {"Shift up", WM_KEYUP, VK_SHIFT, keyParam(0x2A), true, {{'u', 42}}},
      {"Control up", WM_KEYUP, VK_CONTROL, keyParam(0x1D), true, {{'u', 29}}},
      {"Delete up", WM_KEYUP, VK_DELETE, keyParam(0x53), true, {{'u', 211}}},
      {"A up", WM_KEYUP, 'A', keyParam(0x1E), true, {}},
      {"a lParam 1", WM_CHAR, 'a', 1, false, {}},
      {"a typed", WM_CHAR, 'a', keyParam(0x1E), true, {{'c', 'a'}}},
      {"Ctrl+A", WM_CHAR, 1, keyParam(0x1E), false, {}},
      {"Ctrl+C", WM_CHAR, 3, keyParam(0x2E), false, {}},
      {"Ctrl+V", WM_CHAR, 22, keyParam(0x2F), false, {}},
      {"Ctrl+X", WM_CHAR, 24, keyParam(0x2D), false, {}},
      {"Backspace", WM_CHAR, 8, keyParam(0x0E), true, {{'d', 14}}},
      {"Tab", WM_CHAR, 9, keyParam(0x0F), true, {{'d', 15}}},
      {"composition without result", WM_IME_COMPOSITION, 0, GCS_COMPSTR, false, {}},
      {"other message", WM_MOUSEMOVE, 0, 0, false, {}},
  };
  // The recorder is emptied per row, so an expected empty list proves that this very message
  // injected nothing.
  for (auto& c : cases) {
    seen.clear();
    EXPECT_EQ(input.handleMessage(0, c.message, c.wParam, c.lParam), c.result) << c.what;
    EXPECT_EQ(seen, c.injected) << c.what;
  }
}

TEST_F(InputMessages, ShiftHeldInjectsEveryTypedCharacter) {
  // The high bit is the "held" flag of a Windows key state; as int16_t the value is negative.
  g_shift = static_cast<int16_t>(0x8000);
  Gui::Core::System& system = Gui::Core::System::getSingleton();
  EXPECT_TRUE(system.injectWindowMessage(0, WM_CHAR, 'A', keyParam(0x1E)));
  EXPECT_EQ(seen, (std::vector<Injected>{{'c', 'A'}}));
  seen.clear();
  // An lParam of 1 has no scan code in bits 16 to 23, and Shift does not change the refusal.
  EXPECT_FALSE(system.injectWindowMessage(0, WM_CHAR, 'A', 1));
  EXPECT_TRUE(seen.empty());
}

TEST_F(InputMessages, InputMethodResultIsInjectedAsCodePoints) {
  g_composition = "学习";  // GBK in the binary
  EXPECT_TRUE(Gui::Core::System::getSingleton().injectWindowMessage(0, WM_IME_COMPOSITION, 0, GCS_RESULTSTR));
  // Four GBK bytes become two characters, one per code point and in reading order.
  EXPECT_EQ(seen, (std::vector<Injected>{{'c', 0x5B66}, {'c', 0x4E60}}));
  seen.clear();
  g_composition.clear();
  // A result message with empty text still returns true, unlike the GCS_COMPSTR row of the table,
  // which returns false.
  EXPECT_TRUE(Gui::Core::System::getSingleton().injectWindowMessage(0, WM_IME_COMPOSITION, 0, GCS_RESULTSTR));
  EXPECT_TRUE(seen.empty());
}

}  // namespace
