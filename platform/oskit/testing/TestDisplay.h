#pragma once
// What tests do on the X display as a user would: windows of their own, pointer, keys,
// buttons, a picture of the screen and a clipboard request from another client.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace Os {
namespace Testing {

// Lets several threads of the process use the display (before any connection).
void initThreads();

// A connection of its own to the current display.
class CTestDisplay {
 public:
  // A busy server may turn a connection away: this tries a few times.
  CTestDisplay();
  ~CTestDisplay();
  CTestDisplay(const CTestDisplay&) = delete;
  CTestDisplay& operator=(const CTestDisplay&) = delete;
  bool isOpen() const { return m_display != nullptr; }

  // A plain black window, mapped and moved to x, y of the root; 0 when none was made.
  unsigned long createWindow(int x, int y, int width, int height);
  void destroyWindow(unsigned long window);
  void resizeWindow(unsigned long window, int width, int height);
  void focusWindow(unsigned long window);
  // Pointer and input in root coordinates; `keysym` is an X key symbol ('a' is the A key).
  void warpPointer(int x, int y);
  void fakeMotion(int x, int y);
  void fakeButton(unsigned button, bool down);
  void fakeKey(unsigned long keysym, bool down);
  // Waits until the server has handled every request.
  void sync();

  // The root window as 0xRRGGBB pixels, row by row.
  bool grabRoot(int& width, int& height, std::vector<uint32_t>& pixels);
  // Asks the owner of the CLIPBOARD selection for UTF-8 text; `pump` runs between polls
  // (the owner may be this process), at most `rounds` times. False without an answer.
  bool requestClipboardText(std::string& text, const std::function<void()>& pump, int rounds);

 private:
  Display* m_display = nullptr;
};

}  // namespace Testing
}  // namespace Os
