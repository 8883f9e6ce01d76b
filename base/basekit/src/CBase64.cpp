/*
 * Turns three bytes at a time into four letters of mAlphabet64, and four letters back into three
 * bytes through mTable64. The table is completed by the static tableInit, and decode relies on
 * that having run. Encoding and decoding keep no state between calls, so both work on whole
 * strings.
 */
#include "basekit/CBase64.h"

namespace Co {

const std::string CBase64::mAlphabet64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char CBase64::mPad = '=';
const uint32_t CBase64::mNPos = 0xFFFFFFFFu;

// Alphabet positions; the other entries are filled with mNPos when the library loads.
uint32_t CBase64::mTable64[256] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   //
                                   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   //
                                   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  62, 0,  0,  0,  63,  //
                                   52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 0,  0,  0,  0,  0,  0,   //
                                   0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,  //
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0,  0,  0,  0,  0,   //
                                   0,  26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,  //
                                   41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 0,  0,  0,  0,  0};

namespace {

bool isAlphabet(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Zero is also the position of 'A', so a zero entry alone cannot show that a character lies
// outside the alphabet. isAlphabet tells them apart.
struct TableInit {
  TableInit() {
    for (int c = 0; c < 256; ++c)
      if (!isAlphabet(c)) CBase64::mTable64[c] = CBase64::mNPos;
  }
} tableInit;

}  // namespace

std::string CBase64::encode(const std::string& data) {
  std::string out;
  out.reserve(data.size() * 2);
  const size_t n = data.size();
  for (size_t i = 0; i < n; i += 3) {
    const unsigned b0 = static_cast<unsigned char>(data[i]);
    const bool has1 = i + 1 < n, has2 = i + 2 < n;
    const unsigned b1 = has1 ? static_cast<unsigned char>(data[i + 1]) : 0;
    // Missing bytes count as zero bits. The single byte "M" (0x4D) gives 19 and 16, so the result
    // is "TQ==".
    const unsigned b2 = has2 ? static_cast<unsigned char>(data[i + 2]) : 0;
    out += mAlphabet64[b0 >> 2];
    out += mAlphabet64[((b0 & 3) << 4) | (b1 >> 4)];
    out += has1 ? mAlphabet64[((b1 & 15) << 2) | (b2 >> 6)] : mPad;
    out += has2 ? mAlphabet64[b2 & 63] : mPad;
  }
  return out;
}

std::string CBase64::decode(const std::string& text) {
  std::string out;
  const size_t n = text.size();
  // Places past the end read as 0, so a last group without padding still decodes: "TQ" gives "M".
  auto entry = [&](size_t i) -> uint32_t { return i < n ? (mTable64[static_cast<unsigned char>(text[i])] & 0xFF) : 0; };
  for (size_t i = 0; i < n; i += 4) {
    const uint32_t x0 = entry(i), x1 = entry(i + 1), x2 = entry(i + 2), x3 = entry(i + 3);
    // For "TQ==", 19 << 2 is 76 and 16 >> 4 adds 1, which makes 77, "M".
    out += static_cast<char>((x0 << 2) | ((x1 >> 4) & 3));
    if (i + 2 < n) {
      if (text[i + 2] == mPad) break;
      out += static_cast<char>((x1 << 4) | ((x2 >> 2) & 15));
    }
    if (i + 3 < n) {
      if (text[i + 3] == mPad) break;
      // The cast drops the upper bits of x2, which the byte before already holds.
      out += static_cast<char>((x2 << 6) | x3);
    }
  }
  return out;
}

}  // namespace Co
