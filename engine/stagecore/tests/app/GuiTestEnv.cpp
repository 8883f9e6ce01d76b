/*
 * Prepares what an engine test needs and measures what it draws. writeEngineFiles puts a set of
 * configuration files in a temporary folder and returns their paths for the engine's start.
 * setupGui runs once the engine is up, as it needs the OGRE and CEGUI singletons, and litShare
 * then tells how much of a rendered frame is not black.
 */
#include "GuiTestEnv.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>

#include "stagecore/CeguiCompat.h"

namespace GuiTest {

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

EngineFiles writeEngineFiles(const std::string& tag, const std::string& media, const std::string& pluginDir,
                             const std::string& layouts, const std::string& layoutPackage,
                             const std::string& preamble) {
  EngineFiles files;
  // The folder is held by a shared pointer, so copies of EngineFiles share it and it lasts as long
  // as the last of them.
  files.folder = std::make_shared<testsupport::TempDir>("stagecore_app_" + tag);
  files.dir = files.folder->path() + "/";
  // The unnamed stream closes at the end of the statement, so the file is complete on disk from
  // here on.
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
  // With a package given, the layouts come from it alone and the layouts folder is not used.
  if (!layoutPackage.empty())
    resources << "Pkg=" << layoutPackage << "\n";
  else
    resources << "FileSystem=" << layouts << "\n";
  // resources is a named stream, so it is closed by hand to flush the text before the engine reads
  // the file.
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
    // The order matters: the groups must be indexed and the default group names set before the
    // scheme is loaded, because the scheme pulls in imagesets, fonts and looks by file name
    // through them.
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
    // CEGUI's exceptions also derive from std::exception, so this handler has to stand before the
    // general one.
    std::cerr << "GUI set-up failed: " << e.getMessage() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "GUI set-up failed: " << e.what() << "\n";
  }
  return false;
}

double litShare(void* renderWindow) {
  Ogre::RenderWindow* window = static_cast<Ogre::RenderWindow*>(renderWindow);
  const unsigned width = window->getWidth(), height = window->getHeight();
  // A window without area has no pixels to read, and the division at the end would be by zero.
  if (!width || !height) return 0.0;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
  window->copyContentsToMemory(box, box);
  size_t lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // A pixel is lit if red, green or blue is above 8 of 255; alpha is ignored. At 320 by 240
    // there are 76,800 pixels, so a share of 0.05 means 3,840 lit ones.
    if (pixels[i] > 8 || pixels[i + 1] > 8 || pixels[i + 2] > 8) ++lit;
  }
  return static_cast<double>(lit) / (static_cast<double>(width) * height);
}

}  // namespace GuiTest
