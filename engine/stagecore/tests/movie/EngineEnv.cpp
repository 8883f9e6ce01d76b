/*
 * Builds the on-screen engine that the movie tests render with, and reads its pixels back. The
 * constructor makes the window, writes the configuration into a temporary folder and creates the
 * app from those files. When the window or the folder fails, the app stays null, which ok()
 * reports. grab() copies the render window's contents, and litShare() reduces that copy to one
 * number.
 */
#include "EngineEnv.h"

#include <fstream>
#include <vector>

#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>

#include "stagecore/CoreApp.h"

namespace engine_test {

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

Engine::Engine(const std::string& tag, const std::string& resources, int width, int height)
    : m_folder("stagecore_" + tag) {
  m_window = std::make_unique<testsupport::HostWindow>(0, 0, width, height);
  if (!m_window->ok() || !m_folder.ok()) return;
  const std::string dir = m_folder.path() + "/";
  // Each temporary stream is closed at the end of its statement, so the text is on disk before
  // create() is given the path.
  std::ofstream(dir + "plugins.cfg") << "PluginFolder=/usr/lib/x86_64-linux-gnu/OGRE\n"
                                     << "Plugin=RenderSystem_GL\nPlugin=Codec_STBI\n";
  std::ifstream config(std::string(STAGECORE_MEDIA) + "ogre.cfg");
  std::ofstream(dir + "ogre.cfg") << config.rdbuf();
  std::ofstream(dir + "resources.cfg") << resources;

  m_app = new Ci::CCoreApp();
  uintptr_t host = m_window->id();
  m_app->create(host, wide(dir + "plugins.cfg"), wide(dir + "ogre.cfg"), wide(dir + "resources.cfg"),
                wide(dir + "ogre.log"), wide(dir + "cegui.log"), {}, width, height, false, false);
}

// The app was created on the window's id, so it is torn down while the window still exists.
Engine::~Engine() {
  if (m_app) m_app->destroy();
  delete m_app;
  m_window.reset();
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
  // Alpha is ignored: (8, 8, 8) counts as black, (9, 0, 0) as lit.
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (pixels[i] > 8 || pixels[i + 1] > 8 || pixels[i + 2] > 8) ++lit;
  return static_cast<double>(lit) / (static_cast<double>(width) * height);
}

}  // namespace engine_test
