#include "wiretalk/codec/Cipher.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ac {
namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

uint32_t Load(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Store(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

void Xor8(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < 8; ++i) dst[i] = a[i] ^ b[i];
}

}  // namespace

void KeyWords(const uint8_t key[16], uint32_t words[4]) {
  for (int i = 0; i < 4; ++i) words[i] = Load(key + 4 * i);
}

void XteaBlock(const uint8_t in[8], uint8_t out[8], const uint32_t k[4], int cycles) {
  uint32_t l = Load(in), r = Load(in + 4);
  if (cycles > 0) {
    uint32_t sum = 0;
    for (int i = 0; i < cycles; ++i) {
      l += (((r << 4) ^ (r >> 5)) + r) ^ (sum + k[sum & 3]);
      sum += kDelta;
      r += (((l << 4) ^ (l >> 5)) + l) ^ (sum + k[(sum >> 11) & 3]);
    }
  } else {
    const int n = -cycles;
    uint32_t sum = kDelta * uint32_t(n);
    for (int i = 0; i < n; ++i) {
      r -= (((l << 4) ^ (l >> 5)) + l) ^ (sum + k[(sum >> 11) & 3]);
      sum -= kDelta;
      l -= (((r << 4) ^ (r >> 5)) + r) ^ (sum + k[sum & 3]);
    }
  }
  Store(out, l);
  Store(out + 4, r);
}

void SessionBlock(const uint8_t in[8], int cycles, const uint32_t k[4], uint8_t out[8]) {
  uint32_t l = Load(in), r = Load(in + 4);
  if (cycles > 0) {
    uint32_t s = 0;
    for (int i = 0; i < cycles; ++i) {
      l += ((r << 4) ^ (r >> 5)) + k[s & 3] + (s ^ r);
      s += kDelta;
      r += ((l << 4) ^ (l >> 5)) + k[(s >> 11) & 3] + (s ^ l);
    }
  } else {
    const int n = -cycles;
    uint32_t s = kDelta * uint32_t(n);
    for (int i = 0; i < n; ++i) {
      r -= ((l << 4) ^ (l >> 5)) + k[(s >> 11) & 3] + (s ^ l);
      s -= kDelta;
      l -= ((r << 4) ^ (r >> 5)) + k[s & 3] + (s ^ r);
    }
  }
  Store(out, l);
  Store(out + 4, r);
}

// Session blocks are independent: runs of them go through the cipher four
// lanes at a time, two runs side by side; in may equal out.
void SessionBlocks(const uint8_t* in, uint8_t* out, uint32_t blocks, int cycles, const uint32_t k[4]) {
  uint32_t i = 0;
#ifdef __SSE2__
  const bool forward = cycles > 0;
  const int n = forward ? cycles : -cycles;
  // Two 16-byte loads hold four blocks; gathers the left and right halves.
  auto load = [](const uint8_t* p, __m128i& l, __m128i& r) {
    const __m128i a = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i b =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), _MM_SHUFFLE(3, 1, 2, 0));
    l = _mm_unpacklo_epi64(a, b);
    r = _mm_unpackhi_epi64(a, b);
  };
  auto store = [](uint8_t* p, __m128i l, __m128i r) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi32(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi32(l, r));
  };
  auto mix = [](__m128i v, __m128i sum, __m128i key) {
    const __m128i f = _mm_xor_si128(_mm_slli_epi32(v, 4), _mm_srli_epi32(v, 5));
    return _mm_add_epi32(_mm_add_epi32(f, key), _mm_xor_si128(sum, v));
  };
  for (; i + 8 <= blocks; i += 8) {
    __m128i l0, r0, l1, r1;
    load(in + 8 * i, l0, r0);
    load(in + 8 * i + 32, l1, r1);
    if (forward) {
      uint32_t s = 0;
      for (int c = 0; c < n; ++c) {
        __m128i sum = _mm_set1_epi32(int(s)), key = _mm_set1_epi32(int(k[s & 3]));
        l0 = _mm_add_epi32(l0, mix(r0, sum, key));
        l1 = _mm_add_epi32(l1, mix(r1, sum, key));
        s += kDelta;
        sum = _mm_set1_epi32(int(s));
        key = _mm_set1_epi32(int(k[(s >> 11) & 3]));
        r0 = _mm_add_epi32(r0, mix(l0, sum, key));
        r1 = _mm_add_epi32(r1, mix(l1, sum, key));
      }
    } else {
      uint32_t s = kDelta * uint32_t(n);
      for (int c = 0; c < n; ++c) {
        __m128i sum = _mm_set1_epi32(int(s)), key = _mm_set1_epi32(int(k[(s >> 11) & 3]));
        r0 = _mm_sub_epi32(r0, mix(l0, sum, key));
        r1 = _mm_sub_epi32(r1, mix(l1, sum, key));
        s -= kDelta;
        sum = _mm_set1_epi32(int(s));
        key = _mm_set1_epi32(int(k[s & 3]));
        l0 = _mm_sub_epi32(l0, mix(r0, sum, key));
        l1 = _mm_sub_epi32(l1, mix(r1, sum, key));
      }
    }
    store(out + 8 * i, l0, r0);
    store(out + 8 * i + 32, l1, r1);
  }
#endif
  for (; i < blocks; ++i) SessionBlock(in + 8 * i, cycles, k, out + 8 * i);
}

bool SessionEncipher(const uint8_t* body, uint32_t length, uint8_t* out, uint32_t& capacity, const uint32_t key[4],
                     int cycles) {
  if (!body || !out || length < 1) return false;
  const uint32_t pad = (8 - length % 8) % 8;
  const uint32_t padded = length + pad;
  if (capacity < padded + 1) return false;
  out[0] = uint8_t(pad);
  // Only the last block is padded: its zeros are the only ones written.
  std::memcpy(out + 1, body, length);
  std::memset(out + 1 + length, 0, pad);
  SessionBlocks(out + 1, out + 1, padded / 8, cycles, key);
  capacity = padded + 1;
  return true;
}

bool SessionDecipher(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t& capacity, const uint32_t key[4],
                     int cycles) {
  if (!in || !out || n < 9 || (n - 1) % 8 != 0 || capacity < n - 1) return false;
  const uint32_t pad = in[0];
  if (pad > 7) return false;
  const int back = cycles > 0 ? -cycles : cycles;
  SessionBlocks(in + 1, out, (n - 1) / 8, back, key);
  const uint32_t plain = n - 1 - pad;
  for (uint32_t i = plain; i < n - 1; ++i)
    if (out[i] != 0) return false;
  capacity = plain;
  return true;
}

uint32_t ChainEncipher(const uint8_t* body, uint32_t length, uint8_t* out, uint32_t capacity, const uint32_t key[4]) {
  if (!body || length < 1 || !out) return 0;
  const uint32_t fill = (8 - length % 8) % 8;
  const uint32_t total = length + fill + 8;
  if (capacity < total) return 0;
  std::memset(out, 0, total);  // only the bytes that are sent

  uint8_t plain[8], prevPlain[8], prevCipher[8], mixed[8];
  plain[0] = uint8_t((std::rand() & 0xF8) | fill);
  for (uint32_t i = 1; i <= fill; ++i) plain[i] = uint8_t(std::rand());
  uint32_t used = 7 - fill;
  std::memcpy(plain + 1 + fill, body, used);
  XteaBlock(plain, out, key, kXteaCycles);
  std::memcpy(prevPlain, plain, 8);
  std::memcpy(prevCipher, out, 8);

  for (uint32_t at = 8; at < total; at += 8) {
    if (length - used >= 8) {
      std::memcpy(plain, body + used, 8);
      used += 8;
    } else {
      std::memset(plain, 0, 8);
      plain[0] = body[used++];  // the one byte that remains
    }
    Xor8(mixed, plain, prevCipher);
    XteaBlock(mixed, out + at, key, kXteaCycles);
    Xor8(out + at, out + at, prevPlain);
    std::memcpy(prevPlain, plain, 8);
    std::memcpy(prevCipher, out + at, 8);
  }
  return total;
}

uint32_t ChainDecipher(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity, const uint32_t key[4]) {
  if (!in || !out || n % 8 != 0 || n <= 8) return 0;
  uint8_t plain[8], prevPlain[8], mixed[8];
  XteaBlock(in, plain, key, -kXteaCycles);
  const uint32_t fill = plain[0] & 7;
  const uint32_t length = n - fill - 8;
  if (length < 1 || length > capacity) return 0;

  uint32_t used = 7 - fill;
  std::memcpy(out, plain + 1 + fill, used);
  std::memcpy(prevPlain, plain, 8);
  for (uint32_t at = 8; at < n; at += 8) {
    Xor8(mixed, in + at, prevPlain);
    XteaBlock(mixed, plain, key, -kXteaCycles);
    Xor8(plain, plain, in + at - 8);
    if (at + 8 == n) {
      for (int i = 1; i < 8; ++i)
        if (plain[i] != 0) return 0;
      out[used++] = plain[0];
    } else {
      std::memcpy(out + used, plain, 8);
      used += 8;
    }
    std::memcpy(prevPlain, plain, 8);
  }
  return used == length ? length : 0;
}

}  // namespace ac
