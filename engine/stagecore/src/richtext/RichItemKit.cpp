#include "RichItemKit.h"

#include <cstdio>
#include <ctime>

#include <tinyxml.h>

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiAniMgr.h"

namespace Ci {
namespace RichItemKit {

CEGUI::String escape(const CEGUI::String& value) {
  CEGUI::String out;
  for (CEGUI::String::size_type i = 0; i < value.length(); ++i) {
    CEGUI::utf32 c = value[i];
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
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
  if (filtered.empty()) return;
  if (count > filtered.size()) count = filtered.size();
  to = CUtility::wc2CeguiString(filtered.substr(0, count));
  filtered.erase(0, count);
}

void dropFront(std::wstring& filtered) {
  if (!filtered.empty()) filtered.erase(0, 1);
}

AniParts createAni(CUiAniMgr* mgr, CEGUI::Window* owner, const char* prefix, int& counter,
                   const CEGUI::String& aniXml) {
  AniParts parts;
  CEGUI::String::size_type q1 = aniXml.find('"');
  CEGUI::String::size_type q2 = q1 == CEGUI::String::npos ? q1 : aniXml.find('"', q1 + 1);
  if (q2 == CEGUI::String::npos) return parts;
  parts.aniTemplate = aniXml.substr(q1 + 1, q2 - q1 - 1);

  counter = counter + 1 > 999999 ? 0 : counter + 1;
  char tail[64];
  std::snprintf(tail, sizeof tail, "_%lld_%d", static_cast<long long>(std::time(nullptr)), counter);
  parts.aniName = CEGUI::String(prefix) + parts.aniTemplate + tail;

  std::string instance;
  TiXmlDocument doc;
  doc.Parse(CUtility::CeguiString2utf(aniXml).c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (!doc.Error()) {
    CEGUI::String named = aniXml.substr(0, q1 + 1) + parts.aniName + aniXml.substr(q2);
    instance = CUtility::CeguiString2utf(named);
  }
  if (mgr) parts.ani = mgr->createAni(owner, instance, false);
  return parts;
}

void destroyAni(CUiAniMgr* mgr, CEGUI::Window* owner, const CEGUI::String& aniName) {
  if (mgr && !aniName.empty()) mgr->destroyAni(owner, CUtility::CeguiString2utf(aniName));
}

}  // namespace RichItemKit
}  // namespace Ci
