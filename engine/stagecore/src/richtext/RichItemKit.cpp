/*
 * Provides what rich-text items need in common: memory blocks, markup escaping, measuring and
 * animation instances. Small blocks are recycled through per-thread lists sorted by size, so a
 * block has to be returned with the size it was requested with. createAni derives a fresh instance
 * name from the template's XML, and that name is what destroyAni later needs to remove the
 * animation.
 */
#include "RichItemKit.h"

#include <cstdio>
#include <ctime>
#include <new>
#include <vector>

#include <tinyxml.h>

#include "basekit/XmlText.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiAniMgr.h"

namespace Ci {
namespace RichItemKit {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kPooledBytes = 0;  // every block its own, so reuse after free is seen
#else
constexpr size_t kPooledBytes = 2048;
#endif
constexpr size_t kGrain = 16;
// Caps each size class per thread; further returned blocks go back to the heap.
constexpr size_t kKeptPerSize = 4096;

// Set once the thread's lists are gone: items freed later (by static owners at
// exit) go straight back to the heap.
thread_local bool tListsGone = false;

// Free blocks by size class; what is kept is freed when the thread ends.
struct FreeLists {
  // One list per 16-byte step up to the limit: 2048 / 16 + 1 gives 129, indexed directly by class.
  // Index 0 stays empty, as size 0 bypasses the pool.
  std::vector<void*> lists[kPooledBytes / kGrain + 1];
  ~FreeLists() {
    // Set before the blocks are freed, so that later calls on this thread no longer touch the
    // destroyed lists.
    tListsGone = true;
    for (auto& list : lists)
      for (void* block : list) ::operator delete(block);
  }
};
FreeLists& freeLists() {
  thread_local FreeLists lists;
  return lists;
}
}  // namespace

void* takeBlock(size_t size) {
  if (size == 0 || size > kPooledBytes || tListsGone) return ::operator new(size);
  // Rounds up to whole grains: 20 bytes fall in class 2 and get a 32-byte block. Allocating the
  // full class size below lets any request of 17 to 32 bytes reuse it.
  const size_t cls = (size + kGrain - 1) / kGrain;
  std::vector<void*>& list = freeLists().lists[cls];
  if (list.empty()) return ::operator new(cls* kGrain);
  void* block = list.back();
  list.pop_back();
  return block;
}

void giveBlock(void* block, size_t size) {
  if (!block) return;
  if (size == 0 || size > kPooledBytes || tListsGone) {
    ::operator delete(block);
    return;
  }
  // The same rounding as in takeBlock; a size from another class would file the block where it
  // could later be handed out as too large or too small.
  std::vector<void*>& list = freeLists().lists[(size + kGrain - 1) / kGrain];
  if (list.size() >= kKeptPerSize) {
    ::operator delete(block);
    return;
  }
  list.push_back(block);
}

CEGUI::String escape(const CEGUI::String& value) {
  CEGUI::String out;
  for (CEGUI::String::size_type i = 0; i < value.length(); ++i) {
    CEGUI::utf32 c = value[i];
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      // A blank is written as a character reference too, so it can't be lost as markup whitespace.
      case ' ': out += "&#32;"; break;
      // A bare "&" would be read as the start of an entity on the other side.
      case '&': out += "&amp;"; break;
      default: out += c; break;
    }
  }
  return out;
}

int gbkLength(const CEGUI::String& text) { return static_cast<int>(CUtility::CeguiString2mbc(text).size()); }

void measureText(const CEGUI::String& fontName, const CEGUI::String& text, float& width, float& height) {
  CEGUI::Font& font = CEGUI::FontManager::getSingleton().get(fontName);
  width = font.getTextExtent(text, 1.0f);
  height = font.getFontHeight(1.0f);
}

void measureImage(const CEGUI::String& imageset, const CEGUI::String& image, float& width, float& height) {
  CEGUI::Sizef size = CeguiCompat::imageAreaSize(CeguiCompat::getImage(imageset, image));
  width = size.d_width;
  height = size.d_height;
}

void takeFront(std::wstring& filtered, size_t count, CEGUI::String& to) {
  // Nothing left means `to` keeps its former value rather than being cleared.
  if (filtered.empty()) return;
  if (count > filtered.size()) count = filtered.size();
  to = CUtility::wc2CeguiString(filtered.substr(0, count));
  filtered.erase(0, count);
}

void dropFront(std::wstring& filtered) {
  if (!filtered.empty()) filtered.erase(0, 1);
}

// The text between the first two double quotes is the template name. For template "fire", prefix
// "ani_", time T and a counter going from 4 to 5, the instance is named ani_fire_T_5.
AniParts createAni(CUiAniMgr* mgr, CEGUI::Window* owner, const char* prefix, int& counter,
                   const CEGUI::String& aniXml) {
  AniParts parts;
  CEGUI::String::size_type q1 = aniXml.find('"');
  CEGUI::String::size_type q2 = q1 == CEGUI::String::npos ? q1 : aniXml.find('"', q1 + 1);
  if (q2 == CEGUI::String::npos) return parts;
  parts.aniTemplate = aniXml.substr(q1 + 1, q2 - q1 - 1);

  // Wraps to 0 after 999999. The counter tells apart instances created within the same second.
  counter = counter + 1 > 999999 ? 0 : counter + 1;
  char tail[64];
  std::snprintf(tail, sizeof tail, "_%lld_%d", static_cast<long long>(std::time(nullptr)), counter);
  parts.aniName = CEGUI::String(prefix) + parts.aniTemplate + tail;

  std::string instance;
  TiXmlDocument doc;
  // Parsing only checks that the XML is well formed; the name is swapped in the text itself. If it
  // fails, the manager is called with an empty instance text.
  if (Co::parseXmlText(CUtility::CeguiString2utf(aniXml), doc, TIXML_ENCODING_UTF8)) {
    CEGUI::String named = aniXml.substr(0, q1 + 1) + parts.aniName + aniXml.substr(q2);
    instance = CUtility::CeguiString2utf(named);
  }
  if (mgr) parts.ani = mgr->createAni(owner, instance, false);
  return parts;
}

void destroyAni(CUiAniMgr* mgr, CEGUI::Window* owner, const CEGUI::String& aniName) {
  // The name is empty when createAni found no quoted template, so there is nothing to destroy.
  if (mgr && !aniName.empty()) mgr->destroyAni(owner, CUtility::CeguiString2utf(aniName));
}

}  // namespace RichItemKit
}  // namespace Ci
