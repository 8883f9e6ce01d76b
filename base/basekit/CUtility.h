#pragma once
// Text conversions between GBK (the narrow form), UTF-8 and wide text, URL encoding
// and shortening of display names. Wide text is std::wstring (UTF-32 on this system).
#include <cstddef>
#include <string>

#include "basekit/BasekitApi.h"

namespace Co {

class BASEKIT_API CUtility {
 public:
  // The converters clear `out` when the input is null, empty or (for UTF-8 input)
  // cannot be decoded. Characters GBK lacks become '?'.
  static void utf2mbc(const char* utf, std::string& out);
  static void mbc2utf(const char* mbc, std::string& out);
  static void utf2wc(const char* utf, std::wstring& out);
  static void wc2utf(const wchar_t* wc, std::string& out);
  static void mbc2wc(const char* mbc, std::wstring& out);
  static void wc2mbc(const wchar_t* wc, std::string& out);

  // UTF-8 to GBK into a caller's buffer of `size` bytes, always terminated within it.
  // Text that does not fit is cut before the first character that would not fit.
  // Nothing is written when the input is null, empty or not convertible, or size is 0.
  static void utf2sz(const char* utf, char* out, size_t size);

  // Percent-encodes all bytes but A-Z a-z 0-9 : / = . _ into `dst` (room for `dstSize`
  // bytes). Returns the encoded length, or 0 when the arguments are unusable or an
  // encoded byte would not fit.
  static int urlEncode(const char* src, int srcLen, char* dst, int dstSize);

  // At most `count` bytes of `text` from byte `start`, never splitting a GBK
  // double-byte character; a cut is marked with min(dots, count) full stops.
  static std::string divideString(const std::string& text, int start, int count, int dots);
};

}  // namespace Co
