#pragma once
// CEGUI over the null renderer with the staged schemes, imagesets, looks, layouts and
// fonts, for the window library's benchmarks.
#include <unistd.h>

#include <CEGUI/CEGUI.h>

#include <string>

#include "gui/IGuiMgr.h"
#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_forms/core/Root.h"

namespace benchgui {

struct StagedGui {
  // `name` names CEGUI's log and the font folder; `skin` also loads "Skin2".
  StagedGui(const std::string& gui, const std::string& name, bool skin)
      : null(name + "_cegui.log", 1024, 768), dir(name) {
    null.useDebianData();
    CEGUI::DefaultResourceProvider& rp = null.resources();
    rp.setResourceGroupDirectory("schemes", gui + "schemes/");
    rp.setResourceGroupDirectory("imagesets", gui + "imagesets/");
    rp.setResourceGroupDirectory("looknfeels", gui + "looknfeel/");
    rp.setResourceGroupDirectory("layouts", gui + "layouts/");
    rp.setDefaultResourceGroup("layouts");
    for (const char* font : {"simhei10.font", "simhei12.font", "simhei14.font", "simhei16.font", "simhei_chat.font"})
      dir.write(font, testsupport::readFile(gui + "fonts/" + font));
    ::symlink("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", dir.file("wqy-microhei.ttc").c_str());
    rp.setResourceGroupDirectory("fontfiles", dir.path() + "/");
    CEGUI::Font::setDefaultResourceGroup("fontfiles");
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme", "schemes");
    if (skin) CEGUI::ImageManager::getSingleton().loadImageset("Skin2.imageset", "imagesets");
  }
  testsupport::NullGui null;
  testsupport::TempDir dir;
};

// Destroys the window manager and frees what it left: the root's windows and frames,
// then the window "Root".
inline void destroyManager(IGuiMgr* mgr) {
  destroyGui(mgr);
  Gui::Core::Root* root = Gui::Core::Root::getSingleton();
  root->clear();
  root->detach();
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  if (CEGUI::Window* sheet = Ci::CeguiCompat::getWindow("Root")) wm.destroyWindow(sheet);
  wm.cleanDeadPool();
}

}  // namespace benchgui
