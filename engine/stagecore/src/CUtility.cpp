/*
 * Converts text between GBK, UTF-8, wide strings and CEGUI::String, with UTF-8 as the bridge: each
 * way into a CEGUI::String ends in fromUtf8. Both classes forward to the same file-local
 * functions, so their matching methods give equal results. The overloads for standard strings pass
 * c_str(), so text after an embedded zero character is dropped.
 */
#include "stagecore/CUtility.h"

#include <cstdarg>
#include <cstdio>

#include "basekit/CUtility.h"

namespace Ci {

namespace {

CEGUI::String fromUtf8(const char* utf8) {
  if (!utf8 || !*utf8) return CEGUI::String();
  // The cast selects the constructor that decodes UTF-8. Passed as plain char, each byte would
  // become a character of its own, so the two bytes C3 A9 would give two characters instead of
  // one.
  return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8));
}

CEGUI::String fromGbk(const char* gbk) {
  std::string utf8;
  Co::CUtility::mbc2utf(gbk, utf8);
  return fromUtf8(utf8.c_str());
}

CEGUI::String fromWide(const wchar_t* wide) {
  std::string utf8;
  Co::CUtility::wc2utf(wide, utf8);
  return fromUtf8(utf8.c_str());
}

std::string toGbk(const CEGUI::String& text) {
  std::string gbk;
  // CEGUI's c_str() yields UTF-8, which is why the conversion starts from UTF-8 here.
  Co::CUtility::utf2mbc(text.c_str(), gbk);
  return gbk;
}

std::wstring toWide(const CEGUI::String& text) {
  std::wstring wide;
  Co::CUtility::utf2wc(text.c_str(), wide);
  return wide;
}

CEGUI::String formatGbk(const char* format, va_list args) {
  char buffer[1024];
  if (!format) return CEGUI::String();
  // A negative result is a formatting error. Output that is too long is cut, not refused: a text
  // of 2000 bytes returns 2000, passes this check and keeps its first 1023 bytes.
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) return CEGUI::String();
  return fromGbk(buffer);
}

}  // namespace

CEGUI::String CUtility::mbc2CeguiString(const char* gbk) { return fromGbk(gbk); }
CEGUI::String CUtility::mbc2CeguiString(const std::string& gbk) { return fromGbk(gbk.c_str()); }
CEGUI::String CUtility::utf2CeguiString(const char* utf8) { return fromUtf8(utf8); }
CEGUI::String CUtility::utf2CeguiString(const std::string& utf8) { return fromUtf8(utf8.c_str()); }
CEGUI::String CUtility::wc2CeguiString(const wchar_t* wide) { return fromWide(wide); }
CEGUI::String CUtility::wc2CeguiString(const std::wstring& wide) { return fromWide(wide.c_str()); }
std::string CUtility::CeguiString2mbc(const CEGUI::String& text) { return toGbk(text); }
std::wstring CUtility::CeguiString2wc(const CEGUI::String& text) { return toWide(text); }
// No conversion is needed, and the returned std::string is a copy that does not depend on the
// buffer inside the CEGUI string.
std::string CUtility::CeguiString2utf(const CEGUI::String& text) { return text.c_str(); }

// The arguments are formatted first and the whole result is then read as GBK, so text passed for
// %s must be GBK too. A null format gives an empty string.
CEGUI::String CUtility::fmtAsCeguiString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CEGUI::String result = formatGbk(format, args);
  va_end(args);
  return result;
}

CEGUI::String CCiCoreCEGUIStringHelp::from_mbc(const char* gbk) { return fromGbk(gbk); }
CEGUI::String CCiCoreCEGUIStringHelp::from_mbc(const std::string& gbk) { return fromGbk(gbk.c_str()); }
CEGUI::String CCiCoreCEGUIStringHelp::from_utf8(const char* utf8) { return fromUtf8(utf8); }
CEGUI::String CCiCoreCEGUIStringHelp::from_utf8(const std::string& utf8) { return fromUtf8(utf8.c_str()); }
CEGUI::String CCiCoreCEGUIStringHelp::from_wstr(const wchar_t* wide) { return fromWide(wide); }
CEGUI::String CCiCoreCEGUIStringHelp::from_wstr(const std::wstring& wide) { return fromWide(wide.c_str()); }
std::string CCiCoreCEGUIStringHelp::to_mbc(const CEGUI::String& text) { return toGbk(text); }
std::wstring CCiCoreCEGUIStringHelp::to_wstr(const CEGUI::String& text) { return toWide(text); }
std::string CCiCoreCEGUIStringHelp::to_utf8(const CEGUI::String& text) { return text.c_str(); }

CEGUI::String CCiCoreCEGUIStringHelp::format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CEGUI::String result = formatGbk(format, args);
  va_end(args);
  return result;
}

}  // namespace Ci
