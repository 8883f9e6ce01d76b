#pragma once
// Text conversions between the system's encodings, through iconv.
// Narrow text of the system is GBK (code page 936). wchar_t is UTF-32 here;
// byte layouts with 2-byte code units use UTF-16 (std::u16string).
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

}  // namespace Os
