#pragma once
// Block ciphers of the wire frames. Keys are 16 bytes, used as four 32-bit
// little-endian words; cipher blocks are two little-endian 32-bit halves.
#include <cstdint>

#include "wiretalk/WiretalkApi.h"

namespace ac {

constexpr int kXteaCycles = 32;
constexpr int kSessionCycles = 16;

WIRETALK_API void KeyWords(const uint8_t key[16], uint32_t words[4]);

// cycles > 0 enciphers with that many cycles, cycles <= 0 deciphers with |cycles|.
WIRETALK_API void XteaBlock(const uint8_t in[8], uint8_t out[8], const uint32_t key[4], int cycles);
WIRETALK_API void SessionBlock(const uint8_t in[8], int cycles, const uint32_t key[4], uint8_t out[8]);

// Session body: pad count byte, then the zero-padded body in independent blocks.
// capacity: in, room at out; on success, bytes written (8k + 1).
WIRETALK_API bool SessionEncipher(const uint8_t* body, uint32_t length, uint8_t* out, uint32_t& capacity,
                                  const uint32_t key[4], int cycles);
// On success capacity is the plain length.
WIRETALK_API bool SessionDecipher(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t& capacity,
                                  const uint32_t key[4], int cycles);

// Chained body: returns the enciphered length, or 0 on failure.
WIRETALK_API uint32_t ChainEncipher(const uint8_t* body, uint32_t length, uint8_t* out, uint32_t capacity,
                                    const uint32_t key[4]);
// Returns the plain length, or 0 on failure.
WIRETALK_API uint32_t ChainDecipher(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity,
                                    const uint32_t key[4]);

}  // namespace ac
