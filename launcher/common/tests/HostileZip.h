#pragma once
// Archives that would write far more than they hold, made in memory without ever holding
// what they inflate to: members of zeros deflated to about a thousandth of their size, and
// members whose entries declare more than they hold.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bundlezip/testing/ZipCraft.h"

namespace ziptest {

// Raw deflate of `n` zero bytes and their check sum. Every whole piece of zeros ends in
// a full flush, which leaves nothing of it for the next one to refer to, so the piece is
// deflated once and its bytes repeated.
inline std::string deflatedZeros(uint64_t n, uint32_t& crc) {
  constexpr uInt kPiece = 1u << 20;
  const std::string zeros(kPiece, '\0');
  const auto* in = reinterpret_cast<const Bytef*>(zeros.data());
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string buffer(deflateBound(&zs, kPiece) + 64, '\0');
  const auto run = [&](uInt count, int flush) {
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = count;
    zs.next_out = reinterpret_cast<Bytef*>(&buffer[0]);
    zs.avail_out = static_cast<uInt>(buffer.size());
    deflate(&zs, flush);
    return buffer.substr(0, buffer.size() - zs.avail_out);
  };
  const uint64_t pieces = n / kPiece;
  const uInt rest = static_cast<uInt>(n % kPiece);
  const std::string piece = pieces ? run(kPiece, Z_FULL_FLUSH) : std::string();
  std::string out;
  out.reserve(piece.size() * pieces + 64);
  for (uint64_t i = 0; i < pieces; ++i) out += piece;
  out += run(rest, Z_FINISH);
  deflateEnd(&zs);
  const uLong pieceSum = crc32(0, in, kPiece);
  uLong sum = crc32(0, nullptr, 0);
  for (uint64_t i = 0; i < pieces; ++i) sum = crc32_combine(sum, pieceSum, kPiece);
  crc = static_cast<uint32_t>(crc32_combine(sum, crc32(0, in, rest), rest));
  return out;
}

// A deflated record of `n` zeros; its declared size must fit the record's 32 bits.
inline zipcraft::Record zerosRecord(const std::string& name, uint64_t n) {
  zipcraft::Record r;
  r.name = name;
  r.stored = deflatedZeros(n, r.crc);
  r.declaredSize = static_cast<uint32_t>(n);
  return r;
}

// A stored record holding `data` whose entry declares `declared` bytes.
inline zipcraft::Record declaring(const std::string& name, const std::string& data, uint32_t declared) {
  zipcraft::Record r;
  r.name = name;
  r.method = 0;
  r.stored = data;
  r.declaredSize = declared;
  r.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  return r;
}

}  // namespace ziptest
