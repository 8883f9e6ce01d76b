#include "GuiTestEnv.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>

#include "stagecore/CeguiCompat.h"

#include <X11/Xlib.h>

namespace GuiTest {

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

bool useTestDisplay() {
  const char* test = std::getenv("VELA_TEST_DISPLAY");
  if (test && *test) setenv("DISPLAY", test, 1);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // One connection held for the whole process: an X server without clients resets
  // and refuses the next test's connections meanwhile.
  static Display* keeper = XOpenDisplay(nullptr);
  (void)keeper;
  return true;
}

DisplayLock::DisplayLock() {
  const char* display = std::getenv("DISPLAY");
  std::string name = "/tmp/vela_gl_display";
  for (const char* c = display ? display : ""; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  m_fd = open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (m_fd >= 0) flock(m_fd, LOCK_EX);
}

DisplayLock::~DisplayLock() {
  if (m_fd >= 0) close(m_fd);
}

HostWindow::HostWindow(int x, int y, int width, int height) : m_x(x), m_y(y) {
  m_display = XOpenDisplay(nullptr);
  if (!m_display) {
    std::perror("XOpenDisplay");
    return;
  }
  const int screen = DefaultScreen(m_display);
  Window window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, width, height, 0,
                                      BlackPixel(m_display, screen), BlackPixel(m_display, screen));
  XSelectInput(m_display, window, StructureNotifyMask);
  XMapWindow(m_display, window);
  for (XEvent event;;) {
    XNextEvent(m_display, &event);
    if (event.type == MapNotify && event.xmap.window == window) break;
  }
  XMoveWindow(m_display, window, x, y);
  XSync(m_display, False);
  m_window = window;
}

HostWindow::~HostWindow() {
  if (m_display) {
    if (m_window) XDestroyWindow(m_display, static_cast<Window>(m_window));
    XCloseDisplay(m_display);
  }
}

EngineFiles writeEngineFiles(const std::string& tag, const std::string& media, const std::string& pluginDir,
                             const std::string& layouts, const std::string& layoutPackage,
                             const std::string& preamble) {
  EngineFiles files;
  files.dir = "/tmp/stagecore_app_" + std::to_string(getpid()) + "_" + tag + "/";
  mkdir(files.dir.c_str(), 0755);
  std::ofstream(files.dir + "plugins.cfg") << "PluginFolder=/usr/lib/x86_64-linux-gnu/OGRE\n"
                                           << "Plugin=RenderSystem_GL\nPlugin=Codec_STBI\nPlugin=Plugin_ParticleFX\n"
                                           << "ProgramPlugin=" << pluginDir << "/bundlefs\n";
  std::ifstream config(media + "ogre.cfg");
  std::ofstream(files.dir + "ogre.cfg") << config.rdbuf();
  std::ofstream resources(files.dir + "resources.cfg");
  resources << preamble << "[Schemes]\nFileSystem=" << media << "gui/schemes\n"
            << "[Imagesets]\nFileSystem=" << media << "gui/imagesets\n"
            << "[Fonts]\nFileSystem=" << media << "gui/fonts\nFileSystem=/usr/share/fonts/truetype/wqy\n"
            << "[LookNFeel]\nFileSystem=" << media << "gui/looknfeel\n"
            << "[Layouts]\n";
  if (!layoutPackage.empty()) resources << "Pkg=" << layoutPackage << "\n";
  else resources << "FileSystem=" << layouts << "\n";
  resources.close();
  files.plugins = wide(files.dir + "plugins.cfg");
  files.config = wide(files.dir + "ogre.cfg");
  files.resources = wide(files.dir + "resources.cfg");
  files.log = wide(files.dir + "ogre.log");
  files.guiLog = wide(files.dir + "cegui.log");
  return files;
}

bool setupGui(const std::string& layout) {
  try {
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    CEGUI::Scheme::setDefaultResourceGroup("Schemes");
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("Imagesets");
    CEGUI::Font::setDefaultResourceGroup("Fonts");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("LookNFeel");
    CEGUI::WindowManager::setDefaultResourceGroup("Layouts");
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
    context.getMouseCursor().setDefaultImage("TaharezLook/MouseArrow");
    CEGUI::Window* sheet = Ci::CeguiCompat::loadLayout(layout);
    if (!sheet) {
      std::cerr << "layout " << layout << " did not load\n";
      return false;
    }
    Ci::CeguiCompat::setGuiSheet(sheet);
    return true;
  } catch (const CEGUI::Exception& e) {
    std::cerr << "GUI set-up failed: " << e.getMessage() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "GUI set-up failed: " << e.what() << "\n";
  }
  return false;
}

double litShare(void* renderWindow) {
  Ogre::RenderWindow* window = static_cast<Ogre::RenderWindow*>(renderWindow);
  const unsigned width = window->getWidth(), height = window->getHeight();
  if (!width || !height) return 0.0;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
  window->copyContentsToMemory(box, box);
  size_t lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] > 8 || pixels[i + 1] > 8 || pixels[i + 2] > 8) ++lit;
  }
  return static_cast<double>(lit) / (static_cast<double>(width) * height);
}

}  // namespace GuiTest
