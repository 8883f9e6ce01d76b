#pragma once
// Song packages for the tests: the decoded package (header and sections A, B and C) and
// both container forms around it.
#include <algorithm>
#include <cstring>
#include <string>

#include "songpack/SongPackage.h"

namespace songpacktest {

struct SongPackage {
  std::string magic = "TJESONGDAT";
  std::string version = "1.0";
  std::string sectionA, sectionB, sectionC;  // C: the Standard MIDI File
  // Overrides of the stored section places (-1: where the section is put).
  int64_t sizeC = -1, offsetC = -1;

  // Header, then A, B and C one after another.
  std::string decoded() const {
    songpack::SongPackageHeader h{};
    std::memcpy(h.magic, magic.data(), std::min(magic.size(), sizeof h.magic));
    std::memcpy(h.version, version.data(), std::min(version.size(), sizeof h.version));
    uint32_t at = sizeof h;
    h.sizeA = static_cast<uint32_t>(sectionA.size());
    h.offsetA = at;
    at += h.sizeA;
    h.sizeB = static_cast<uint32_t>(sectionB.size());
    h.offsetB = at;
    at += h.sizeB;
    h.sizeC = static_cast<uint32_t>(sizeC >= 0 ? sizeC : static_cast<int64_t>(sectionC.size()));
    h.offsetC = static_cast<uint32_t>(offsetC >= 0 ? offsetC : at);
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    return out + sectionA + sectionB + sectionC;
  }
};

// Enciphers whole blocks up to `limit` bytes (all when limit is 0); a last group of fewer
// than 8 bytes inside that range is stored reversed.
inline std::string encipherPayload(const std::string& plain, const std::vector<uint8_t>& key, size_t limit) {
  std::string out = plain;
  const size_t range = limit ? std::min(limit, out.size()) : out.size();
  const size_t whole = range / 8 * 8;
  const songpack::BlowfishCipher cipher(key.data(), key.size());
  if (whole) cipher.encipher(reinterpret_cast<uint8_t*>(&out[0]), whole);
  if (range == out.size()) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(whole), out.end());
  return out;
}

// The marked form: marker, two blanks, the 12-digit version field at byte 16, zeros to 128.
inline std::string markedContainer(const std::string& payload, const std::string& digits = "000000000001",
                                   const songpack::PackageSettings& s = songpack::packageSettings()) {
  std::string head(songpack::kClearHeaderBytes, '\0');
  head.replace(0, s.marker.size(), s.marker);
  size_t place = 1;
  while (place < s.marker.size()) place <<= 1;
  for (size_t i = s.marker.size(); i < place; ++i) head[i] = ' ';
  head.replace(place, digits.size(), digits);
  return head + encipherPayload(payload, s.packageKey, songpack::kCipheredPayload);
}

inline std::string unmarkedContainer(const std::string& payload,
                                     const songpack::PackageSettings& s = songpack::packageSettings()) {
  return encipherPayload(payload, s.legacyKey(), 0);
}

}  // namespace songpacktest
