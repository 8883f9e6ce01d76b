#pragma once
// An X host window and the engine files for tests and benchmarks that render.
#include <cstdint>
#include <string>

typedef struct _XDisplay Display;

namespace GuiTest {

// Makes VELA_TEST_DISPLAY the DISPLAY of this process; false when neither is set.
bool useTestDisplay();

// Holds an exclusive lock on the display for tests that move the pointer or the focus,
// so that tests run in parallel (ctest -j) do not disturb each other.
class DisplayLock {
 public:
  DisplayLock();
  ~DisplayLock();

 private:
  int m_fd = -1;
};

// A plain mapped X window of its own connection.
class HostWindow {
 public:
  HostWindow(int x, int y, int width, int height);
  ~HostWindow();
  bool ok() const { return m_window != 0; }
  uintptr_t id() const { return m_window; }
  Display* display() const { return m_display; }
  int x() const { return m_x; }
  int y() const { return m_y; }

 private:
  Display* m_display = nullptr;
  uintptr_t m_window = 0;
  int m_x, m_y;
};

// A folder with plugins.cfg, ogre.cfg and resources.cfg for an engine built from the
// repo's engine media; layouts come from `layoutPackage` (a "Pkg" location) when given,
// else from the folder `layouts`; `preamble` goes before the first section.
struct EngineFiles {
  std::string dir;
  std::wstring plugins, config, resources, log, guiLog;
};
EngineFiles writeEngineFiles(const std::string& tag, const std::string& media, const std::string& pluginDir,
                             const std::string& layouts, const std::string& layoutPackage,
                             const std::string& preamble = "");

// Initialises the resource groups, loads the scheme, sets the cursor image and the
// probe layout as the GUI sheet. False (with a message on stderr) when it fails.
bool setupGui(const std::string& layout);

// Share of pixels of the render window that are not black, 0..1.
double litShare(void* renderWindow);

}  // namespace GuiTest
