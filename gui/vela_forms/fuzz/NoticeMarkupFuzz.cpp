// Notice markup of the system menu's line, any bytes (it comes from server
// announcements): laid out as XML pieces or as plain text, then scrolled and drawn.
#include <cstdint>
#include <string>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "oskit/Clock.h"
#include "vela_forms/shell/FormSystemMenu.h"

namespace {

uint32_t g_now = 0;
uint32_t now() { return g_now; }

struct Harness {
  Harness() {
    CEGUI::NullRenderer& renderer = CEGUI::NullRenderer::create();
    CEGUI::System::create(renderer, nullptr, nullptr, nullptr, nullptr, "", "/dev/null");
    auto* rp = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    rp->setResourceGroupDirectory("fonts", "/usr/share/fonts/truetype/wqy/");
    try {
      CEGUI::FontManager::getSingleton().createFreeTypeFont("simhei16", 16, true, "wqy-microhei.ttc", "fonts");
    } catch (const CEGUI::Exception&) {
      // Text pieces are left out without the font; the markup is read all the same.
    }
    CEGUI::Texture& texture = renderer.createTexture("FuzzSkin");
    auto& image =
        static_cast<CEGUI::BasicImage&>(CEGUI::ImageManager::getSingleton().create("BasicImage", "Skin2/Face1"));
    image.setTexture(&texture);
    image.setArea(CEGUI::Rectf(0, 0, 24, 16));
    CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* sheet = wm.createWindow("DefaultWindow", "Sheet");
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(sheet);
    CEGUI::Window* line = wm.createWindow("DefaultWindow", CGuiFormSystemMenu::NoticeWindow);
    line->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 400), CEGUI::UDim(0, 24)));
    sheet->addChild(line);
    Os::setTickSource(&now);
  }
  CGuiFormSystemMenu menu;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness gui;
  const std::string text(reinterpret_cast<const char*>(data), size);
  gui.menu.setMarkupLine(text);
  for (int i = 0; i < 12; ++i) {
    g_now += 1000;
    gui.menu.scrollMarquee();
  }
  gui.menu.setMarkupLine(std::string());
  return 0;
}
