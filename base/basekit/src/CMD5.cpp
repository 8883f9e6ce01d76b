/*
 * Computes MD5 digests of data fed in pieces. feed passes bytes to _update, which collects them in
 * mBlock and runs _transform on each full 64 bytes, so the digest does not depend on how the input
 * was cut up. binary and hex pad the message and read the digest from mState. After that the next
 * non-empty feed starts a new message, while asking again without feeding returns the same digest.
 */
#include "basekit/CMD5.h"

#include <cstring>

namespace Co {
namespace {

inline uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// One row per round of 16 steps; the column is the step number modulo 4.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

// The 0x80 byte is followed by zeros; padding takes 1 to 64 bytes, so 64 are enough.
const unsigned char CMD5::mPad[64] = {0x80};

CMD5::CMD5() { _init(); }

void CMD5::_init() {
  mCount[0] = mCount[1] = 0;
  mState[0] = 0x67452301;
  mState[1] = 0xefcdab89;
  mState[2] = 0x98badcfe;
  mState[3] = 0x10325476;
  std::memset(mBlock, 0, sizeof mBlock);
  mInitialised = true;
  mFinalised = false;
}

void CMD5::feed(const std::string& data) {
  feed(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void CMD5::feed(const unsigned char* data, int length) {
  if (data == nullptr || length <= 0) return;
  if (!mInitialised) _init();
  _update(data, static_cast<uint32_t>(length));
}

void CMD5::_update(const unsigned char* data, uint32_t length) {
  uint32_t index = (mCount[0] >> 3) & 0x3F;
  const uint32_t bits = length << 3;
  mCount[0] += bits;
  // mCount is a 64-bit count of bits, low word first. A sum smaller than what was added has
  // wrapped, so it carries; the next line adds the bits that length << 3 pushed out.
  if (mCount[0] < bits) ++mCount[1];
  mCount[1] += length >> 29;

  const uint32_t room = 64 - index;
  uint32_t i = 0;
  // With 60 bytes held and 10 arriving, room is 4: four bytes complete the block and six start the
  // next. A full block is processed at once, so mBlock holds fewer than 64 bytes between calls.
  if (length >= room) {
    std::memcpy(mBlock + index, data, room);
    _transform(mBlock);
    for (i = room; i + 63 < length; i += 64) _transform(data + i);
    index = 0;
  }
  std::memcpy(mBlock + index, data + i, length - i);
}

void CMD5::_finalise() {
  if (mFinalised) return;
  unsigned char bits[8];
  // The length must be saved before padding, because _update counts the padding too.
  for (int i = 0; i < 8; ++i) bits[i] = static_cast<unsigned char>(mCount[i / 4] >> ((i % 4) * 8));
  const uint32_t index = (mCount[0] >> 3) & 0x3F;
  // Leaves exactly 8 bytes for the length: 3 held bytes get 53 of padding, while 60 get 60 and
  // spill into a second block.
  const uint32_t padLen = index < 56 ? 56 - index : 120 - index;
  _update(mPad, padLen);
  _update(bits, 8);
  mFinalised = true;
}

void CMD5::_transform(const unsigned char block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) | (uint32_t(block[i * 4 + 2]) << 16) |
           (uint32_t(block[i * 4 + 3]) << 24);
  uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    const int round = i / 16;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        // Each round reads all 16 words in its own order; this one starts with words 1, 6 and 11.
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    const uint32_t t = d;
    d = c;
    c = b;
    b = b + rotl(a + f + kSine[i] + x[g], kShift[round][i % 4]);
    a = t;
  }
  // Adding to the old state, not replacing it, chains this block to those before it.
  mState[0] += a;
  mState[1] += b;
  mState[2] += c;
  mState[3] += d;
}

std::string CMD5::binary() {
  _finalise();
  mInitialised = false;
  std::string out(16, '\0');
  // Low byte first whatever the host's byte order: 0x67452301 comes out as 01 23 45 67.
  for (int i = 0; i < 16; ++i) out[i] = static_cast<char>(mState[i / 4] >> ((i % 4) * 8));
  return out;
}

std::string CMD5::hex() {
  static const char kDigits[] = "0123456789abcdef";
  const std::string raw = binary();
  std::string out;
  out.reserve(32);
  for (unsigned char c : raw) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace Co
