#pragma once
// Song packages (".dat"): an enciphered container around a 104-byte header and three
// sections, the last one the Standard MIDI File of the melody.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace songpack {

// Blowfish, 16 rounds, blocks as two big-endian 32-bit halves, ECB only.
class BlowfishCipher {
 public:
  // 1 to 56 key bytes (longer keys are cut to 56); an empty key throws "Incorrect key length".
  BlowfishCipher(const uint8_t* key, size_t length);
  // Both throw "Incorrect buffer length" unless length is a positive multiple of 8.
  void decipher(uint8_t* data, size_t length) const;
  void encipher(uint8_t* data, size_t length) const;

  void encipherBlock(uint32_t& left, uint32_t& right) const;
  void decipherBlock(uint32_t& left, uint32_t& right) const;

  static const uint32_t kInitialP[18];
  static const uint32_t kInitialS[4][256];

 private:
  uint32_t f(uint32_t x) const;

  uint32_t m_p[18];
  uint32_t m_s[4][256];
};

// The package settings: the container marker, the package key and the 32-bit constant of
// the legacy key. Defaults here; "tunejudge.ini" beside the library that carries this code
// may set them in its section "Package" ("Marker", "Key", "LegacyConstant"). Never logged.
struct PackageSettings {
  std::string marker;               // 14 characters
  std::vector<uint8_t> packageKey;  // 16 bytes
  uint32_t legacyConstant = 0;
  int retryPauseMs = 1000;  // between the tries of deciphering a container

  static PackageSettings defaults();
  // The legacy key: the constant's four bytes in memory order, then four zero bytes.
  std::vector<uint8_t> legacyKey() const;
};
PackageSettings& packageSettings();

// The decoded package's first 104 bytes, little-endian.
struct SongPackageHeader {
  char magic[11];  // "TJESONGDAT"
  uint8_t unused0;
  char version[4];  // "1.0"
  uint8_t unused1[48];
  uint32_t sizeA;
  uint32_t offsetA;
  uint32_t sizeB;
  uint32_t offsetB;
  uint32_t sizeC;  // the Standard MIDI File
  uint32_t offsetC;
  uint8_t unused2[16];
};
static_assert(sizeof(SongPackageHeader) == 104, "the package header is 104 bytes");

constexpr size_t kCipheredPayload = 0x80000;
constexpr size_t kPieceBytes = 0x40000;
constexpr size_t kClearHeaderBytes = 128;

// True when the file's first 128 bytes hold the marker (in their text up to the first zero
// byte) and the 12 bytes at 2^ceil(log2(marker length)) are decimal digits.
bool detectContainerMarker(const std::string& pathGbk, const std::string& marker);

// Deciphers the container to a file (mode 1) or a stream (mode 2). Marked form: the payload
// from byte 128, deciphered up to `limit` bytes unless decipherAll; unmarked form: the
// whole file under the legacy key. A last group of fewer than 8 bytes is reversed. False
// when the container or the output file cannot be opened. `pumpMessages` is accepted for
// the callers' sake; nothing is pumped.
bool decipherContainer(const std::string& pathGbk, int mode, const std::string& outputGbk, std::ostream* output,
                       bool pumpMessages, bool decipherAll, size_t limit);

class SongPackageReader {
 public:
  SongPackageReader();

  // 0 when a MIDI file beside path is named in `name` or the package was processed, 1 for
  // another version, 2 when neither file exists. An empty `name` becomes the MIDI file's
  // name beside the package.
  int openSongPackage(const std::string& pathGbk, std::string& name, SongPackageHeader* header,
                      std::vector<uint8_t>* sectionA, std::vector<uint8_t>* sectionB);
  // Deciphers through the work file name[:-4] + ".tag"; 1 for another version (or a package
  // too short for its header), else 0. With a matching magic and every section needed
  // inside the package, section C is written to `name` when `write` is set.
  int decodeSongPackage(const std::string& containerGbk, bool write, const std::string& name, SongPackageHeader* header,
                        std::vector<uint8_t>* sectionA, std::vector<uint8_t>* sectionB);

  size_t size() const { return m_size; }

 private:
  size_t m_size = 0;
  std::vector<uint8_t> m_buffer;
};

// A GBK file name as the file system wants it (UTF-8).
std::string fsPath(const std::string& gbk);

// Folder of the library (or program) this code is built into, up to and including its
// last '/', as GBK.
std::string ownFolder();

}  // namespace songpack
