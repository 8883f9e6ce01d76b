#pragma once
// The engine on a host window of the test display, with OGRE's GL render system and
// CEGUI on top; `app` stays empty without a display. The program (a test or a benchmark)
// links stagecore and defines VELA_OGRE_PLUGINS and VELA_OGRE_CONFIG.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "stagecore/CoreApp.h"
#include "support/Display.h"
#include "support/TempDir.h"

namespace gltest {

inline std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class GlEngine {
 public:
  explicit GlEngine(const std::string& folderName) : folder(folderName) {
    if (!testsupport::useTestDisplay()) return;
    lock = std::make_unique<testsupport::DisplayLock>();
    window = std::make_unique<testsupport::HostWindow>(0, 0, 640, 480);
    if (!window->ok()) return;
    const std::string dir = folder.path() + "/";
    std::ofstream(dir + "plugins.cfg") << "PluginFolder=" << VELA_OGRE_PLUGINS << "\nPlugin=RenderSystem_GL\n";
    std::ifstream config(VELA_OGRE_CONFIG);
    std::ofstream(dir + "ogre.cfg") << config.rdbuf();
    std::ofstream(dir + "resources.cfg") << "[General]\n";
    app = std::make_unique<Ci::CCoreApp>();
    uintptr_t host = window->id();
    app->create(host, wide(dir + "plugins.cfg"), wide(dir + "ogre.cfg"), wide(dir + "resources.cfg"),
                wide(dir + "ogre.log"), wide(dir + "cegui.log"), {}, 640, 480, false, false);
  }
  ~GlEngine() {
    if (app) app->destroy();
  }

  testsupport::TempDir folder;
  std::unique_ptr<testsupport::DisplayLock> lock;
  std::unique_ptr<testsupport::HostWindow> window;
  std::unique_ptr<Ci::CCoreApp> app;
};

}  // namespace gltest
