#pragma once
// An engine on a host X window for the movie and effect tests.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace Ci {
class CCoreApp;
}

namespace engine_test {

// Makes VELA_TEST_DISPLAY the DISPLAY of this process; false when neither is set.
bool useTestDisplay();

// A mapped X window and the engine created on it; `resources` is the text of the
// resource configuration. ok() is false when the window could not be made.
class Engine {
 public:
  Engine(const std::string& tag, const std::string& resources, int width, int height);
  ~Engine();
  bool ok() const { return m_app != nullptr; }
  Ci::CCoreApp* app() const { return m_app; }

 private:
  Display* m_display = nullptr;
  uintptr_t m_window = 0;
  Ci::CCoreApp* m_app = nullptr;
  std::string m_dir;
};

// The render window's pixels as RGBA.
std::vector<unsigned char> grab(void* renderWindow);

// Share of pixels of the render window that are not black, 0..1.
double litShare(void* renderWindow);

}  // namespace engine_test
