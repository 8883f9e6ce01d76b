// The item bodies shared by the edit and the display families. The including
// file defines, in an anonymous namespace of Ci, the family's `Owner` class, its
// animation name prefix `kAniPrefix` and `chatText`, which writes a text for the chat markup.

const CEGUI::String Owner::MarkColourOpen("[colour='");
const CEGUI::String Owner::MarkColourClose("']");
const CEGUI::String Owner::MarkFontOpen("[font='");
const CEGUI::String Owner::MarkFontClose("']");
const CEGUI::String Owner::MarkImageOpen("[image='");
const CEGUI::String Owner::MarkImageClose("']");
int Owner::ItemImageAni::aniCounter = 0;

namespace {
CEGUI::String imageMarkup(const CEGUI::String& imageset, const CEGUI::String& image) {
  return Owner::MarkColourOpen + "FFFFFFFF" + Owner::MarkColourClose + Owner::MarkImageOpen +
         CeguiCompat::imageName(imageset, image) + Owner::MarkImageClose;
}
CEGUI::String textMarkup(const CEGUI::String& colour, const CEGUI::String& font, const CEGUI::String& text) {
  return Owner::MarkColourOpen + colour + Owner::MarkColourClose + Owner::MarkFontOpen + font + Owner::MarkFontClose +
         text;
}
}  // namespace

// ---------------------------------------------------------------- ItemObject

Owner::ItemObject::~ItemObject() = default;
void* Owner::ItemObject::operator new(size_t size) { return RichItemKit::takeBlock(size); }
void Owner::ItemObject::operator delete(void* block, size_t size) { RichItemKit::giveBlock(block, size); }
CEGUI::String Owner::ItemObject::getShowText() { return CEGUI::String(); }
CEGUI::String Owner::ItemObject::getProtocolText() { return CEGUI::String(); }
CEGUI::String Owner::ItemObject::getFilterText() { return CEGUI::String(); }
void Owner::ItemObject::setFilterText(std::wstring&) {}
void Owner::ItemObject::updateSize() {}

// ---------------------------------------------------------------- ItemText

Owner::ItemText::ItemText(const CEGUI::String& fontId_, const CEGUI::String& fontName_, const CEGUI::String& colour_,
                          const CEGUI::String& text_)
    : fontId(fontId_), fontName(fontName_), colour(colour_), text(text_) {
  type = Text;
  number = RichItemKit::gbkLength(text);
  updateSize();
}
Owner::ItemText::ItemText(const CEGUI::String& fontId_, const CEGUI::String& fontName_, const CEGUI::String& colour_,
                          const CEGUI::String& text_, float width_, float height_, int number_)
    : fontId(fontId_), fontName(fontName_), colour(colour_), text(text_) {
  type = Text;
  number = number_;
  width = width_;
  height = height_;
}
CEGUI::String Owner::ItemText::getShowText() { return textMarkup(colour, fontName, text); }
CEGUI::String Owner::ItemText::getProtocolText() { return chatText(text); }
CEGUI::String Owner::ItemText::getFilterText() { return text; }
void Owner::ItemText::setFilterText(std::wstring& filtered) { RichItemKit::takeFront(filtered, text.length(), text); }
void Owner::ItemText::updateSize() { RichItemKit::measureText(fontName, text, width, height); }

// ---------------------------------------------------------------- ItemImage

Owner::ItemImage::ItemImage(const CEGUI::String& imageset_, const CEGUI::String& image_, const CEGUI::String& src_)
    : imageset(imageset_), image(image_), src(src_) {
  type = Image;
  number = 1;
  updateSize();
}
CEGUI::String Owner::ItemImage::getShowText() { return imageMarkup(imageset, image); }
CEGUI::String Owner::ItemImage::getProtocolText() {
  return "<img type=\"img\" set=\"" + imageset + "\" image=\"" + image + "\" src=\"" + src + "\" />";
}
CEGUI::String Owner::ItemImage::getFilterText() { return "0"; }
void Owner::ItemImage::setFilterText(std::wstring& filtered) { RichItemKit::dropFront(filtered); }
void Owner::ItemImage::updateSize() { RichItemKit::measureImage(imageset, image, width, height); }

// ---------------------------------------------------------------- ItemLink

Owner::ItemLink::ItemLink(const CEGUI::String& fontName_, const CEGUI::String& colour_, const CEGUI::String& showText_,
                          const CEGUI::String& link_)
    : fontName(fontName_), colour(colour_), showText(showText_), link(link_) {
  type = Link;
  number = RichItemKit::gbkLength(showText);
  updateSize();
}
Owner::ItemLink::ItemLink(const CEGUI::String& fontName_, const CEGUI::String& colour_, const CEGUI::String& showText_,
                          const CEGUI::String& link_, float width_, float height_, int number_)
    : fontName(fontName_), colour(colour_), showText(showText_), link(link_) {
  type = Link;
  number = number_;
  width = width_;
  height = height_;
}
CEGUI::String Owner::ItemLink::getShowText() { return textMarkup(colour, fontName, showText); }
CEGUI::String Owner::ItemLink::getProtocolText() {
  return "<link type=\"link\" show=\"" + chatText(showText) + "\" link=\"" + chatText(link) + "\" />";
}
CEGUI::String Owner::ItemLink::getFilterText() { return showText; }
void Owner::ItemLink::setFilterText(std::wstring& filtered) {
  RichItemKit::takeFront(filtered, showText.length(), showText);
}
void Owner::ItemLink::updateSize() { RichItemKit::measureText(fontName, showText, width, height); }

// ---------------------------------------------------------------- ItemImageAni

Owner::ItemImageAni::ItemImageAni(const CEGUI::String& imageset_, const CEGUI::String& image_, Owner* owner_,
                                  const CEGUI::String& aniXml_)
    : imageset(imageset_), image(image_), aniXml(aniXml_), owner(owner_) {
  type = ImageAni;
  number = 1;
  CUiAniMgr* mgr = owner ? owner->getUiAniMgr() : nullptr;
  RichItemKit::AniParts parts = RichItemKit::createAni(mgr, owner, kAniPrefix, aniCounter, aniXml);
  aniTemplate = parts.aniTemplate;
  aniName = parts.aniName;
  ani = parts.ani;
  try {
    updateSize();
  } catch (...) {
    // The destructor will not run: the animation must not outlive the item.
    RichItemKit::destroyAni(mgr, owner, aniName);
    throw;
  }
}
Owner::ItemImageAni::~ItemImageAni() {
  RichItemKit::destroyAni(owner ? owner->getUiAniMgr() : nullptr, owner, aniName);
}
CEGUI::String Owner::ItemImageAni::getShowText() { return imageMarkup(imageset, image); }
CEGUI::String Owner::ItemImageAni::getProtocolText() {
  return "<img type=\"imgani\" set=\"" + imageset + "\" image=\"" + image + "\" src=\"" + aniTemplate + "\" />";
}
CEGUI::String Owner::ItemImageAni::getFilterText() { return "0"; }
void Owner::ItemImageAni::setFilterText(std::wstring& filtered) { RichItemKit::dropFront(filtered); }
void Owner::ItemImageAni::updateSize() { RichItemKit::measureImage(imageset, image, width, height); }
