#pragma once
// Text into and out of windows: GBK, wide text and UTF-8 to and from CEGUI strings.
#include <string>

#include <CEGUI/String.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API CUtility {
 public:
  static CEGUI::String mbc2CeguiString(const char* gbk);
  static CEGUI::String mbc2CeguiString(const std::string& gbk);
  static CEGUI::String utf2CeguiString(const char* utf8);
  static CEGUI::String utf2CeguiString(const std::string& utf8);
  static CEGUI::String wc2CeguiString(const wchar_t* wide);
  static CEGUI::String wc2CeguiString(const std::wstring& wide);
  static std::string CeguiString2mbc(const CEGUI::String& text);
  static std::wstring CeguiString2wc(const CEGUI::String& text);
  static std::string CeguiString2utf(const CEGUI::String& text);
  // printf-style GBK text (at most 1023 bytes of it) as a CEGUI string.
  static CEGUI::String fmtAsCeguiString(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

// The same conversions under their other names.
class STAGECORE_API CCiCoreCEGUIStringHelp {
 public:
  static CEGUI::String from_mbc(const char* gbk);
  static CEGUI::String from_mbc(const std::string& gbk);
  static CEGUI::String from_utf8(const char* utf8);
  static CEGUI::String from_utf8(const std::string& utf8);
  static CEGUI::String from_wstr(const wchar_t* wide);
  static CEGUI::String from_wstr(const std::wstring& wide);
  static std::string to_mbc(const CEGUI::String& text);
  static std::wstring to_wstr(const CEGUI::String& text);
  static std::string to_utf8(const CEGUI::String& text);
  static CEGUI::String format(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace Ci
