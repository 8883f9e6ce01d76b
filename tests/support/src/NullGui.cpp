/*
 * Runs CEGUI without drawing anything, on its null renderer, so that tests can load schemes and
 * build windows without a display. The constructor creates the CEGUI singletons that every other
 * function here goes through, so a NullGui must exist before any of them is called, ceguiDataDir
 * aside. Resource folders have to be set before a scheme is loaded by its bare file name.
 */
#include "support/NullGui.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "support/TempDir.h"

namespace testsupport {

NullGui::NullGui(const std::string& logName, float width, float height) {
  m_renderer = &CEGUI::NullRenderer::create();
  m_renderer->setDisplaySize(CEGUI::Sizef(width, height));
  CEGUI::System::create(*m_renderer, nullptr, nullptr, nullptr, nullptr, "", outputFile(logName));
}

NullGui::~NullGui() {
  // The system was created on the renderer and uses it while shutting down, so it goes first.
  CEGUI::System::destroy();
  CEGUI::NullRenderer::destroy(*m_renderer);
}

CEGUI::DefaultResourceProvider& NullGui::resources() {
  // The unchecked cast holds because the constructor passes no resource provider, and CEGUI then
  // makes a DefaultResourceProvider of its own.
  return *static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
}

void NullGui::useDebianData() {
  const std::string dir = ceguiDataDir();
  CEGUI::DefaultResourceProvider& rp = resources();
  // The folder names are appended without a separator, so the data folder must end in "/".
  rp.setResourceGroupDirectory("schemes", dir + "schemes/");
  rp.setResourceGroupDirectory("imagesets", dir + "imagesets/");
  rp.setResourceGroupDirectory("fonts", dir + "fonts/");
  rp.setResourceGroupDirectory("looknfeels", dir + "looknfeel/");
  CEGUI::Scheme::setDefaultResourceGroup("schemes");
  CEGUI::ImageManager::setImagesetDefaultResourceGroup("imagesets");
  CEGUI::Font::setDefaultResourceGroup("fonts");
  CEGUI::WidgetLookManager::setDefaultResourceGroup("looknfeels");
}

void NullGui::loadScheme(const std::string& file) { CEGUI::SchemeManager::getSingleton().createFromFile(file); }

const char* ceguiDataDir() { return VELA_CEGUI_DATA_DIR; }

void addImage(const std::string& name, CEGUI::Texture& texture, float left, float top, float right, float bottom) {
  auto& image = static_cast<CEGUI::BasicImage&>(CEGUI::ImageManager::getSingleton().create("BasicImage", name));
  image.setTexture(&texture);
  // Corners in texture pixels, not a size: 10, 20, 42, 36 is an image 32 wide and 16 high.
  image.setArea(CEGUI::Rectf(left, top, right, bottom));
  image.setAutoScaled(CEGUI::ASM_Disabled);
}

}  // namespace testsupport
