/*
 * Converts text between GBK, UTF-8, UTF-16LE and the platform's wide characters with iconv.
 * Everything goes through convert, which works on raw bytes; wide input is viewed as bytes with
 * asBytes, and wide results are copied back with toWide. The functions that decode GBK or UTF-8
 * give an empty result when the input is malformed, while the others put a replacement in place of
 * what they cannot convert.
 */
#include "oskit/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Os {
namespace {

const char* iconvName(Encoding e) {
  switch (e) {
    case Encoding::Gbk: return "CP936";
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Utf16le: return "UTF-16LE";
    case Encoding::Wide: return "WCHAR_T";
  }
  return "UTF-8";
}

// Width of one code unit of the encoding, used to step over a bad input unit.
size_t unitSize(Encoding e) {
  switch (e) {
    case Encoding::Utf16le: return 2;
    case Encoding::Wide: return sizeof(wchar_t);
    default: return 1;
  }
}

// Already encoded in the target, because convert appends it to the output as raw bytes. GBK has no
// U+FFFD, hence the question mark.
std::string replacement(Encoding to) {
  switch (to) {
    case Encoding::Gbk: return "?";
    case Encoding::Utf8: return "\xEF\xBF\xBD";
    case Encoding::Utf16le: return std::string("\xFD\xFF", 2);
    case Encoding::Wide: {
      wchar_t w = 0xFFFD;
      return std::string(reinterpret_cast<const char*>(&w), sizeof w);
    }
  }
  return "?";
}

class Converter {
 public:
  Converter(Encoding from, Encoding to) : cd_(iconv_open(iconvName(to), iconvName(from))) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

bool convert(Encoding from, Encoding to, std::string_view bytes, std::string& out, OnInvalid policy) {
  out.clear();
  if (bytes.empty()) return true;
  Converter conv(from, to);
  if (!conv.ok()) return false;

  const std::string repl = replacement(to);
  const size_t step = unitSize(from);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  // The size only limits one round: on E2BIG iconv has moved `in` past what it converted, and the
  // loop goes on from there with an empty buffer.
  std::vector<char> buf(bytes.size() * 4 + 16);

  while (inLeft > 0) {
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buf.data(), buf.size() - outLeft);
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ: a character the target lacks or a malformed sequence; EINVAL: a
    // truncated sequence at the end of the input.
    if (policy == OnInvalid::Fail) {
      out.clear();
      return false;
    }
    out += repl;
    // One unit is skipped, not one character: UTF-8 text ending in the two bytes E2 82 gives two
    // replacements. The minimum keeps a lone last byte of UTF-16 from taking inLeft below zero.
    size_t skip = std::min(step, inLeft);
    in += skip;
    inLeft -= skip;
    // Puts the converter back in its initial state before it goes on after the bad unit.
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state.
  char* outPtr = buf.data();
  size_t outLeft = buf.size();
  iconv(conv.get(), nullptr, nullptr, &outPtr, &outLeft);
  out.append(buf.data(), buf.size() - outLeft);
  return true;
}

namespace {

std::string_view asBytes(std::wstring_view w) {
  return {reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t)};
}
std::string_view asBytes(std::u16string_view w) {
  return {reinterpret_cast<const char*>(w.data()), w.size() * sizeof(char16_t)};
}
std::wstring toWide(const std::string& bytes) {
  std::wstring w(bytes.size() / sizeof(wchar_t), L'\0');
  // Copied and not cast, as the string's bytes need not be aligned for wchar_t.
  if (!w.empty()) std::memcpy(&w[0], bytes.data(), w.size() * sizeof(wchar_t));
  return w;
}

}  // namespace

std::wstring gbkToWide(std::string_view gbk) {
  std::string out;
  // The return value can be ignored: on failure convert has cleared `out`, so the caller gets an
  // empty string, the same as for empty input.
  convert(Encoding::Gbk, Encoding::Wide, gbk, out, OnInvalid::Fail);
  return toWide(out);
}

std::string wideToGbk(std::wstring_view wide) {
  std::string out;
  convert(Encoding::Wide, Encoding::Gbk, asBytes(wide), out, OnInvalid::Replace);
  return out;
}

std::wstring utf8ToWide(std::string_view utf8) {
  std::string out;
  convert(Encoding::Utf8, Encoding::Wide, utf8, out, OnInvalid::Fail);
  return toWide(out);
}

std::string wideToUtf8(std::wstring_view wide) {
  std::string out;
  convert(Encoding::Wide, Encoding::Utf8, asBytes(wide), out, OnInvalid::Replace);
  return out;
}

std::string gbkToUtf8(std::string_view gbk) {
  std::string out;
  convert(Encoding::Gbk, Encoding::Utf8, gbk, out, OnInvalid::Fail);
  return out;
}

std::string utf8ToGbk(std::string_view utf8) {
  // Decoding must succeed whole; characters GBK lacks become '?'.
  std::wstring wide = utf8ToWide(utf8);
  return wideToGbk(wide);
}

std::u16string wideToUtf16(std::wstring_view wide) {
  std::string out;
  convert(Encoding::Wide, Encoding::Utf16le, asBytes(wide), out, OnInvalid::Replace);
  // A character above U+FFFF takes two units: U+1F600 becomes D83D DE00.
  std::u16string u(out.size() / 2, u'\0');
  if (!u.empty()) std::memcpy(&u[0], out.data(), u.size() * 2);
  return u;
}

std::wstring utf16ToWide(std::u16string_view utf16) {
  std::string out;
  // A surrogate without its partner becomes U+FFFD.
  convert(Encoding::Utf16le, Encoding::Wide, asBytes(utf16), out, OnInvalid::Replace);
  return toWide(out);
}

}  // namespace Os
