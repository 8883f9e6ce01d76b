/*
 * Builds lists of images, texts and plain quads and replays them into a geometry buffer. addImage
 * and addText append filled-in items, and a missing image, font or text adds nothing;
 * renderDrawList then walks the list in order, so later items are drawn over earlier ones. The
 * remaining functions look up skin images, fonts and image sizes and answer null or zero when
 * there is none.
 */
#include "vela_forms/core/GuiDrawList.h"

#include <map>

#include "stagecore/CeguiCompat.h"

namespace Gui {

void addImage(GuiDrawList& list, const CEGUI::Image* image, const CEGUI::Rectf& area, const CEGUI::ColourRect& colours,
              const CEGUI::Rectf* clip) {
  if (!image) return;
  GuiDrawItem item;
  item.kind = GuiDrawItem::KIND_IMAGE;
  item.image = image;
  item.area = area;
  item.colours = colours;
  if (clip) {
    // The rectangle is copied, so the caller's clip may go out of scope before the list is
    // rendered.
    item.clipped = true;
    item.clip = *clip;
  }
  list.push_back(item);
}

void addText(GuiDrawList& list, const CEGUI::Font* font, const CEGUI::String* text, const CEGUI::Vector2f& position,
             float scaleX, float scaleY, const CEGUI::Rectf* clip, const CEGUI::ColourRect& colours) {
  if (!font || !text) return;
  GuiDrawItem item;
  item.kind = GuiDrawItem::KIND_TEXT;
  item.font = font;
  item.text = text;
  item.scaleX = scaleX;
  item.scaleY = scaleY;
  // Text needs only a position; its area keeps zero size and renderDrawList reads the top-left
  // corner.
  item.area = CEGUI::Rectf(position, CEGUI::Sizef(0, 0));
  item.colours = colours;
  if (clip) {
    item.clipped = true;
    item.clip = *clip;
  }
  list.push_back(item);
}

void renderDrawList(CEGUI::GeometryBuffer& buffer, const GuiDrawList& list) {
  for (const GuiDrawItem& item : list) {
    const CEGUI::Rectf* clip = item.clipped ? &item.clip : nullptr;
    if (item.kind == GuiDrawItem::KIND_IMAGE) {
      if (item.image) item.image->render(buffer, item.area, clip, item.colours);
    } else if (item.kind == GuiDrawItem::KIND_QUAD) {
      const CEGUI::Rectf& r = item.area;
      const CEGUI::Colour& c = item.colours.d_top_left;
      // Left-bottom, left-top, right-top, right-top, right-bottom, left-bottom.
      const float xs[6] = {r.left(), r.left(), r.right(), r.right(), r.right(), r.left()};
      const float ys[6] = {r.bottom(), r.top(), r.top(), r.top(), r.bottom(), r.bottom()};
      const float us[6] = {0, 0, 1, 1, 1, 0};
      const float vs[6] = {0, 1, 1, 1, 0, 0};
      // The six corners form two triangles that share the diagonal from left-bottom to right-top.
      CEGUI::Vertex v[6];
      for (int i = 0; i < 6; ++i) {
        v[i].position = CEGUI::Vector3f(xs[i], ys[i], 0);
        v[i].tex_coords = CEGUI::Vector2f(us[i], vs[i]);
        v[i].colour_val = c;
      }
      // Clears any texture left active by an earlier image or text, which would otherwise be
      // stretched over the quad.
      buffer.setActiveTexture(nullptr);
      buffer.appendGeometry(v, 6);
    } else if (item.font && item.text) {
      item.font->drawText(buffer, *item.text, item.area.getPosition(), clip, item.colours, 0.0f, item.scaleX,
                          item.scaleY);
    }
  }
}

const CEGUI::Image* skinImage(const CEGUI::String& name) {
  return Ci::CeguiCompat::findImage(Ci::CeguiCompat::imageName("Skin2", name));
}

const CEGUI::Font* findFont(const CEGUI::String& name) {
  if (!CEGUI::System::getSingletonPtr()) return nullptr;
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  // FontManager::get throws for an unknown name, so isDefined is asked first.
  return fonts.isDefined(name) ? &fonts.get(name) : nullptr;
}

CEGUI::Sizef naturalSize(const CEGUI::Image* image) {
  return image ? Ci::CeguiCompat::imageAreaSize(*image) : CEGUI::Sizef(0, 0);
}

CEGUI::Sizef GuiSkinSizes::get(const CEGUI::String& name) {
  static std::map<CEGUI::String, CEGUI::Sizef> sizes;
  auto it = sizes.find(name);
  if (it != sizes.end()) return it->second;
  const CEGUI::Image* image = skinImage(name);
  if (!image) return CEGUI::Sizef(0, 0);
  CEGUI::Sizef size = naturalSize(image);
  sizes.emplace(name, size);
  return size;
}

}  // namespace Gui
