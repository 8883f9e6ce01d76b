#pragma once
// What the item families of the rich-text windows share.
#include <cstddef>
#include <string>

#include <CEGUI/CEGUI.h>

namespace Ci {
class CUiAni;
class CUiAniMgr;

namespace RichItemKit {

// Blocks for items, taken from and given back to the calling thread's free lists
// (plain new and delete for large blocks and under AddressSanitizer).
void* takeBlock(size_t size);
void giveBlock(void* block, size_t size);

// A value for an attribute or text of the chat markup, character by character.
CEGUI::String escape(const CEGUI::String& value);
// Bytes of the text in GBK.
int gbkLength(const CEGUI::String& text);
// Extent of the text in the font at scale 1 and the font's height; CEGUI's exception
// for an unknown font.
void measureText(const CEGUI::String& fontName, const CEGUI::String& text, float& width, float& height);
// The image's texture area; CEGUI's exception for an unknown image.
void measureImage(const CEGUI::String& imageset, const CEGUI::String& image, float& width, float& height);
// Takes up to `count` characters from the front of `filtered` into `to`; nothing when
// `filtered` is empty.
void takeFront(std::wstring& filtered, size_t count, CEGUI::String& to);
// Drops one character from the front of `filtered`.
void dropFront(std::wstring& filtered);

// The animation of an animated image: template name, instance name and the created
// animation. An XML text with fewer than two double quotes has no name: no animation.
struct AniParts {
  CEGUI::String aniTemplate;
  CEGUI::String aniName;
  CUiAni* ani = nullptr;
};
AniParts createAni(CUiAniMgr* mgr, CEGUI::Window* owner, const char* prefix, int& counter, const CEGUI::String& aniXml);
void destroyAni(CUiAniMgr* mgr, CEGUI::Window* owner, const CEGUI::String& aniName);

}  // namespace RichItemKit
}  // namespace Ci
