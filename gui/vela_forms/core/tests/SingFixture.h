#pragma once
// The singing windows over the null renderer with a "Skin2" of known image sizes (one
// skin per test program: the windows read image sizes once per process).
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "vela_forms/core/GuiDrawList.h"

namespace formstest {

struct SkinImage {
  const char* name;
  int width;
  int height;
};
// The sizes of the full test skin.
const std::vector<SkinImage>& fullSkin();
// The same without the trail pieces of sets 2 and 3 and the head marker.
std::vector<SkinImage> skinWithoutTrail();

class SingFixture : public GuiFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The skin this test program uses; the full skin unless a program says otherwise.
  virtual std::vector<SkinImage> skin() const { return fullSkin(); }

  // A window of the type as a child of the sheet with a pixel area.
  template <typename T>
  T* create(const char* type, const char* name, float width, float height) {
    CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    w->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, width), CEGUI::UDim(0, height)));
    sheet()->addChild(w);
    return dynamic_cast<T*>(w);
  }
};

// "Skin2/ImageX" -> "ImageX"; empty for a text item.
std::string shortName(const Gui::GuiDrawItem& item);
std::vector<std::string> names(const Gui::GuiDrawList& list);
CEGUI::Rectf rect(float x, float y, float w, float h);

}  // namespace formstest
