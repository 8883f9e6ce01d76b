#pragma once
// An engine on a host X window for the movie and effect tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/Display.h"
#include "support/TempDir.h"

namespace Ci {
class CCoreApp;
}

namespace engine_test {

using testsupport::useTestDisplay;

// A mapped X window and the engine created on it; `resources` is the text of the
// resource configuration. ok() is false when the window could not be made.
class Engine {
 public:
  Engine(const std::string& tag, const std::string& resources, int width, int height);
  ~Engine();
  bool ok() const { return m_app != nullptr; }
  Ci::CCoreApp* app() const { return m_app; }

 private:
  std::unique_ptr<testsupport::HostWindow> m_window;
  testsupport::TempDir m_folder;
  Ci::CCoreApp* m_app = nullptr;
};

// The render window's pixels as RGBA.
std::vector<unsigned char> grab(void* renderWindow);

// Share of pixels of the render window that are not black, 0..1.
double litShare(void* renderWindow);

}  // namespace engine_test
