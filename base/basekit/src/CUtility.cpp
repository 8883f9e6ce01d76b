/*
 * Converts strings between UTF-8, GBK and wide characters, percent-encodes bytes for URLs and
 * shortens GBK text. Conversions between UTF-8 and GBK go through a wide string. Those that fill a
 * string object clear it first, so null or empty input gives an empty result.
 */
#include "basekit/CUtility.h"

#include <algorithm>
#include <cstring>

#include "oskit/Text.h"

namespace Co {
namespace {

std::wstring bytesToWide(const std::string& bytes) {
  // Bytes that do not fill a whole wchar_t at the end are dropped.
  std::wstring w(bytes.size() / sizeof(wchar_t), L'\0');
  if (!w.empty()) std::memcpy(&w[0], bytes.data(), w.size() * sizeof(wchar_t));
  return w;
}

// GBK decoding as the system's converter does it: bytes it cannot map are replaced.
std::wstring gbkToWideLenient(const char* mbc) {
  std::string bytes;
  Os::convert(Os::Encoding::Gbk, Os::Encoding::Wide, mbc, bytes, Os::OnInvalid::Replace);
  return bytesToWide(bytes);
}

bool isEmpty(const char* s) { return s == nullptr || *s == '\0'; }
bool isEmpty(const wchar_t* s) { return s == nullptr || *s == L'\0'; }

}  // namespace

// utf must not point into out, which is cleared before utf is read.
void CUtility::utf2mbc(const char* utf, std::string& out) {
  out.clear();
  if (isEmpty(utf)) return;
  const std::wstring wide = Os::utf8ToWide(utf);
  if (wide.empty()) return;
  out = Os::wideToGbk(wide);
}

void CUtility::utf2sz(const char* utf, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  std::string gbk;
  utf2mbc(utf, gbk);
  if (gbk.empty()) return;
  // One byte of size is held back for the terminator.
  const std::string kept = Os::cutGbk(gbk, size - 1);
  std::memcpy(out, kept.data(), kept.size());
  out[kept.size()] = '\0';
}

void CUtility::mbc2utf(const char* mbc, std::string& out) {
  out.clear();
  if (isEmpty(mbc)) return;
  out = Os::wideToUtf8(gbkToWideLenient(mbc));
}

void CUtility::utf2wc(const char* utf, std::wstring& out) {
  out.clear();
  if (isEmpty(utf)) return;
  out = Os::utf8ToWide(utf);
}

void CUtility::wc2utf(const wchar_t* wc, std::string& out) {
  out.clear();
  if (isEmpty(wc)) return;
  out = Os::wideToUtf8(wc);
}

void CUtility::mbc2wc(const char* mbc, std::wstring& out) {
  out.clear();
  if (isEmpty(mbc)) return;
  out = gbkToWideLenient(mbc);
}

void CUtility::wc2mbc(const wchar_t* wc, std::string& out) {
  out.clear();
  if (isEmpty(wc)) return;
  out = Os::wideToGbk(wc);
}

// Returns the length without the terminator. "a b" becomes a%20b and returns 5, which needs a
// dstSize of at least 6.
int CUtility::urlEncode(const char* src, int srcLen, char* dst, int dstSize) {
  if (src == nullptr || dst == nullptr || srcLen < 1 || dstSize < 1) return 0;
  static const char kHex[] = "0123456789ABCDEF";
  int o = 0;
  for (int i = 0; i < srcLen; ++i) {
    const unsigned char c = static_cast<unsigned char>(src[i]);
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
                      c == '/' || c == '=' || c == '.' || c == '_';
    if (kept) {
      if (o >= dstSize - 1) break;
      dst[o++] = static_cast<char>(c);
    } else {
      // An escape is written whole or not at all: it needs three characters plus room for the
      // terminator.
      if (o + 3 >= dstSize) {
        dst[o] = '\0';  // failed, but never left unterminated for a caller that reads it
        return 0;
      }
      dst[o++] = '%';
      dst[o++] = kHex[c >> 4];
      dst[o++] = kHex[c & 15];
    }
  }
  dst[o] = '\0';
  return o;
}

// Cuts at most count bytes from start, the dots included. For "abcdefgh" with start 0, count 5 and
// dots 2, limit is 3 and the result is "abc..". Text that fits in count is copied without dots.
std::string CUtility::divideString(const std::string& text, int start, int count, int dots) {
  const int size = static_cast<int>(text.size());
  start = std::clamp(start, 0, size);
  const int rest = size - start;
  const int limit = rest > count ? start + count - dots : size;

  std::string out;
  int pos = start;
  int copied = 0;
  while (pos < limit && copied < count) {
    if (Os::isGbkLead(text[pos])) {
      // A two-byte character that would cross the limit is left out whole, so the result can be a
      // byte shorter than count.
      if (pos + 1 >= limit || pos + 1 >= size || copied + 2 > count) break;
      out.append(text, pos, 2);
      pos += 2;
      copied += 2;
    } else {
      out += text[pos++];
      ++copied;
    }
  }
  if (pos - start < rest) {
    // When dots exceeds count, limit lies before start: nothing is copied and the result is count
    // dots.
    const int n = std::min(dots, count);
    if (n > 0) out.append(static_cast<size_t>(n), '.');
  }
  return out;
}

}  // namespace Co
