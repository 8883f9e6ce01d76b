#pragma once
// The draw list of the custom singing and notice windows: what a window draws, computed
// in plain code, and the one walk that puts it into CEGUI's geometry buffer.
#include <vector>

#include <CEGUI/CEGUI.h>

#include "vela_forms/VelaFormsApi.h"

namespace Gui {

struct VELA_FORMS_API GuiDrawItem {
  // KIND_QUAD: a plain quad over `area` in the top-left colour, untextured.
  enum Kind { KIND_IMAGE, KIND_TEXT, KIND_QUAD };
  Kind kind = KIND_IMAGE;
  // KIND_IMAGE: the image drawn into `area`.
  const CEGUI::Image* image = nullptr;
  // KIND_TEXT: text drawn with `font` at the top-left of `area`, scaled; the text lives
  // in the window that built the list.
  const CEGUI::Font* font = nullptr;
  const CEGUI::String* text = nullptr;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  CEGUI::Rectf area;
  bool clipped = false;
  CEGUI::Rectf clip;
  CEGUI::ColourRect colours;
};

typedef std::vector<GuiDrawItem> GuiDrawList;

// Appends an image quad; `clip` null draws it unclipped.
VELA_FORMS_API void addImage(GuiDrawList& list, const CEGUI::Image* image, const CEGUI::Rectf& area,
                             const CEGUI::ColourRect& colours, const CEGUI::Rectf* clip = nullptr);
VELA_FORMS_API void addText(GuiDrawList& list, const CEGUI::Font* font, const CEGUI::String* text,
                            const CEGUI::Vector2f& position, float scaleX, float scaleY, const CEGUI::Rectf* clip,
                            const CEGUI::ColourRect& colours);
// Puts every item into the buffer in order.
VELA_FORMS_API void renderDrawList(CEGUI::GeometryBuffer& buffer, const GuiDrawList& list);

// The image "Skin2/<name>", or null when the skin does not define it.
VELA_FORMS_API const CEGUI::Image* skinImage(const CEGUI::String& name);
// A font of CEGUI's font manager, or null.
VELA_FORMS_API const CEGUI::Font* findFont(const CEGUI::String& name);
// The natural size of an image in pixels; zero for null.
VELA_FORMS_API CEGUI::Sizef naturalSize(const CEGUI::Image* image);

// Natural sizes of "Skin2" images read once per process: the first read of a defined
// image is kept for the rest of the process; an undefined image gives zero and is
// read again next time.
class VELA_FORMS_API GuiSkinSizes {
 public:
  static CEGUI::Sizef get(const CEGUI::String& name);
};

}  // namespace Gui
