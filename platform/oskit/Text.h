#pragma once
// Text conversions between the system's encodings, through iconv.
// Narrow text of the system is GBK (code page 936). wchar_t is UTF-32 here;
// byte layouts with 2-byte code units use UTF-16 (std::u16string).
#include <cstddef>
#include <string>
#include <string_view>

#include "oskit/OskitApi.h"

namespace Os {

enum class Encoding { Gbk, Utf8, Utf16le, Wide };

// What a conversion does with input it cannot convert.
enum class OnInvalid {
  Fail,    // the whole conversion fails
  Replace  // each unconvertible character becomes the target's replacement ('?' or U+FFFD)
};

// Converts `bytes` from one encoding to another. Returns false (and clears `out`)
// when the input cannot be converted under the Fail policy.
OSKIT_API bool convert(Encoding from, Encoding to, std::string_view bytes, std::string& out,
                       OnInvalid policy = OnInvalid::Fail);

// Convenience forms. Decoding invalid input gives an empty result; encoding to GBK
// replaces characters GBK lacks with '?', as the Windows converters do.
OSKIT_API std::wstring gbkToWide(std::string_view gbk);
OSKIT_API std::string wideToGbk(std::wstring_view wide);
OSKIT_API std::wstring utf8ToWide(std::string_view utf8);
OSKIT_API std::string wideToUtf8(std::wstring_view wide);
OSKIT_API std::string gbkToUtf8(std::string_view gbk);
OSKIT_API std::string utf8ToGbk(std::string_view utf8);
OSKIT_API std::u16string wideToUtf16(std::wstring_view wide);
OSKIT_API std::wstring utf16ToWide(std::u16string_view utf16);

// GBK characters in narrow text. A byte from 0x81 to 0xFD leads a double-byte
// character; every other byte (ASCII, 0x80, 0xFE, 0xFF) stands alone.
constexpr bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFD; }
constexpr bool isGbkLead(char c) { return isGbkLead(static_cast<unsigned char>(c)); }

// Bytes of the character that starts at `at`: 2 for a lead byte with a byte after it,
// else 1 (a lead byte at the very end stands alone); 0 at or past the end.
constexpr std::size_t gbkCharLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  return isGbkLead(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// The longest head of `text` of at most `maxBytes` bytes that ends between characters.
inline std::string cutGbk(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size() && end + gbkCharLength(text, end) <= maxBytes) end += gbkCharLength(text, end);
  return std::string(text.substr(0, end));
}

}  // namespace Os
