#include "EngineEnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>

#include "stagecore/CoreApp.h"

#include <X11/Xlib.h>

namespace engine_test {

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

bool useTestDisplay() {
  const char* test = std::getenv("VELA_TEST_DISPLAY");
  if (test && *test) setenv("DISPLAY", test, 1);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // Held for the process: an X server without clients resets between tests.
  static Display* keeper = XOpenDisplay(nullptr);
  return keeper != nullptr;
}

Engine::Engine(const std::string& tag, const std::string& resources, int width, int height) {
  m_display = XOpenDisplay(nullptr);
  if (!m_display) return;
  const int screen = DefaultScreen(m_display);
  Window window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, width, height, 0,
                                      BlackPixel(m_display, screen), BlackPixel(m_display, screen));
  XSelectInput(m_display, window, StructureNotifyMask);
  XMapWindow(m_display, window);
  for (XEvent event;;) {
    XNextEvent(m_display, &event);
    if (event.type == MapNotify && event.xmap.window == window) break;
  }
  XSync(m_display, False);
  m_window = window;

  m_dir = "/tmp/stagecore_" + tag + "_" + std::to_string(getpid()) + "/";
  mkdir(m_dir.c_str(), 0755);
  std::ofstream(m_dir + "plugins.cfg") << "PluginFolder=/usr/lib/x86_64-linux-gnu/OGRE\n"
                                       << "Plugin=RenderSystem_GL\nPlugin=Codec_STBI\n";
  std::ifstream config(std::string(STAGECORE_MEDIA) + "ogre.cfg");
  std::ofstream(m_dir + "ogre.cfg") << config.rdbuf();
  std::ofstream(m_dir + "resources.cfg") << resources;

  m_app = new Ci::CCoreApp();
  uintptr_t host = m_window;
  m_app->create(host, wide(m_dir + "plugins.cfg"), wide(m_dir + "ogre.cfg"), wide(m_dir + "resources.cfg"),
                wide(m_dir + "ogre.log"), wide(m_dir + "cegui.log"), {}, width, height, false, false);
}

Engine::~Engine() {
  if (m_app) m_app->destroy();
  delete m_app;
  if (m_display) {
    if (m_window) XDestroyWindow(m_display, static_cast<Window>(m_window));
    XCloseDisplay(m_display);
  }
  std::error_code ec;
  if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
}

std::vector<unsigned char> grab(void* renderWindow) {
  Ogre::RenderWindow* window = static_cast<Ogre::RenderWindow*>(renderWindow);
  std::vector<unsigned char> pixels(static_cast<size_t>(window->getWidth()) * window->getHeight() * 4);
  Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGBA, pixels.data());
  if (!pixels.empty()) window->copyContentsToMemory(box, box);
  return pixels;
}

double litShare(void* renderWindow) {
  Ogre::RenderWindow* window = static_cast<Ogre::RenderWindow*>(renderWindow);
  const unsigned width = window->getWidth(), height = window->getHeight();
  if (!width || !height) return 0.0;
  const std::vector<unsigned char> pixels = grab(renderWindow);
  size_t lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (pixels[i] > 8 || pixels[i + 1] > 8 || pixels[i + 2] > 8) ++lit;
  return static_cast<double>(lit) / (static_cast<double>(width) * height);
}

}  // namespace engine_test
