#pragma once
// An X host window and the engine files for tests and benchmarks that render.
#include <cstdint>
#include <string>

#include <memory>

#include "support/Display.h"
#include "support/TempDir.h"

namespace GuiTest {

using testsupport::DisplayLock;
using testsupport::HostWindow;
using testsupport::useTestDisplay;

// A folder with plugins.cfg, ogre.cfg and resources.cfg for an engine built from the
// repo's engine media; layouts come from `layoutPackage` (a "Pkg" location) when given,
// else from the folder `layouts`; `preamble` goes before the first section.
struct EngineFiles {
  std::shared_ptr<testsupport::TempDir> folder;  // removed with the last copy
  std::string dir;                               // its path, ending with "/"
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
