// Song packages: the Blowfish container, the decoded package and its reader.
#include "songpack/SongPackage.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "oskit/Profile.h"
#include "oskit/Text.h"

namespace songpack {

std::string fsPath(const std::string& gbk) { return Os::gbkToUtf8(gbk); }

// Looks up the address of this very function, so code linked into a shared library gets that
// library's folder and not the program's. Empty when the lookup fails or the path has no slash.
std::string ownFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return std::string();
  std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return std::string();
  return Os::utf8ToGbk(file.substr(0, slash + 1));
}

// ---- Blowfish ----

BlowfishCipher::BlowfishCipher(const uint8_t* key, size_t length) {
  if (!key || length == 0) throw std::invalid_argument("Incorrect key length");
  length = std::min<size_t>(length, 56);
  std::memcpy(m_p, kInitialP, sizeof m_p);
  std::memcpy(m_s, kInitialS, sizeof m_s);
  size_t k = 0;
  // The key bytes are repeated in a circle over the 18 words: a 3-byte key "abc" gives "abca",
  // "bcab", "cabc" and so on.
  for (uint32_t& p : m_p) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      word = (word << 8) | key[k];
      k = (k + 1) % length;
    }
    p ^= word;
  }
  // Each result is the input of the next step, and encipherBlock already uses the entries replaced
  // so far. The order of P first, then the four S boxes, is therefore part of the key schedule.
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    encipherBlock(l, r);
    m_p[i] = l;
    m_p[i + 1] = r;
  }
  for (auto& box : m_s) {
    for (int i = 0; i < 256; i += 2) {
      encipherBlock(l, r);
      box[i] = l;
      box[i + 1] = r;
    }
  }
}

uint32_t BlowfishCipher::f(uint32_t x) const {
  // The sums wrap modulo 2^32, and the XOR has to stay between the first and the second addition.
  return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void BlowfishCipher::encipherBlock(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; ++i) {
    l ^= m_p[i];
    r ^= f(l);
    std::swap(l, r);
  }
  // Undoes the swap of the last round, before the two remaining subkeys are applied.
  std::swap(l, r);
  r ^= m_p[16];
  l ^= m_p[17];
  left = l;
  right = r;
}

void BlowfishCipher::decipherBlock(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  // The same rounds as encipherBlock with the subkeys backwards: 17 down to 2 here, then 1 and 0
  // after the swap.
  for (int i = 17; i > 1; --i) {
    l ^= m_p[i];
    r ^= f(l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= m_p[1];
  l ^= m_p[0];
  left = l;
  right = r;
}

namespace {

uint32_t loadBig(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

void storeBig(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Shared loop of decipher and encipher. The length is checked before the first block, so a refused
// buffer is left unchanged. Blocks do not depend on each other, which lets callers split data at
// multiples of 8.
template <typename Step>
void eachBlock(uint8_t* data, size_t length, Step step) {
  if (!data || length == 0 || length % 8 != 0) throw std::invalid_argument("Incorrect buffer length");
  for (size_t i = 0; i < length; i += 8) {
    uint32_t l = loadBig(data + i), r = loadBig(data + i + 4);
    step(l, r);
    storeBig(data + i, l);
    storeBig(data + i + 4, r);
  }
}

}  // namespace

void BlowfishCipher::decipher(uint8_t* data, size_t length) const {
  eachBlock(data, length, [this](uint32_t& l, uint32_t& r) { decipherBlock(l, r); });
}

void BlowfishCipher::encipher(uint8_t* data, size_t length) const {
  eachBlock(data, length, [this](uint32_t& l, uint32_t& r) { encipherBlock(l, r); });
}

// ---- Settings ----

PackageSettings PackageSettings::defaults() {
  PackageSettings s;
  s.marker = "VELASONGPACK01";
  const char digits[] = "8203640728";
  s.packageKey.assign(digits, digits + 10);
  // The padding zeros are key bytes too: the cipher repeats all 16 bytes, which gives other
  // subkeys than repeating the digits alone.
  s.packageKey.resize(16, 0);
  s.legacyConstant = 0x5A3C9E17u;
  return s;
}

std::vector<uint8_t> PackageSettings::legacyKey() const {
  std::vector<uint8_t> key(8, 0);
  // Copies in the machine's own byte order: on a little-endian machine 0x01020304 becomes 04 03 02
  // 01, followed by four zeros.
  std::memcpy(key.data(), &legacyConstant, 4);
  return key;
}

PackageSettings& packageSettings() {
  // Built once, on the first call. Callers share the one object by reference, so a change made
  // through it affects later decoding. An exception while reading the file is swallowed, and
  // values taken before it stay in force.
  static PackageSettings settings = [] {
    PackageSettings s = PackageSettings::defaults();
    try {
      const Os::CProfile ini(fsPath(ownFolder() + "tunejudge.ini"));
      const std::string marker = ini.getString("Package", "Marker", "");
      if (!marker.empty()) s.marker = marker;
      const std::string key = ini.getString("Package", "Key", "");
      if (!key.empty()) {
        // The text's characters are the key bytes; hex is not parsed. Short keys are padded to 16
        // bytes, longer ones are kept.
        s.packageKey.assign(key.begin(), key.end());
        if (s.packageKey.size() < 16) s.packageKey.resize(16, 0);
      }
      const std::string constant = ini.getString("Package", "LegacyConstant", "");
      // Base 0 lets the prefix choose the base: 0x10 is 16, 010 is 8 and 10 is ten.
      if (!constant.empty()) s.legacyConstant = static_cast<uint32_t>(std::stoul(constant, nullptr, 0));
    } catch (...) {
    }
    return s;
  }();
  return settings;
}

// ---- Container ----

bool detectContainerMarker(const std::string& pathGbk, const std::string& marker) {
  // An empty marker would be found in every text.
  if (marker.empty()) return false;
  std::ifstream in(fsPath(pathGbk), std::ios::binary);
  if (!in.is_open()) return false;
  char head[kClearHeaderBytes] = {};
  in.read(head, sizeof head);
  const size_t got = static_cast<size_t>(in.gcount());
  const std::string text(head, strnlen(head, got));
  if (text.find(marker) == std::string::npos) return false;
  // Finds the smallest power of two not below the marker's length: 14 gives 16, so the digits are
  // bytes 16 to 27.
  size_t place = 1;
  while (place < marker.size()) place <<= 1;
  // As got is at most 128, this check also keeps the loop below inside head.
  if (place + 12 > got) return false;
  for (size_t i = place; i < place + 12; ++i)
    if (head[i] < '0' || head[i] > '9') return false;
  return true;
}

namespace {

// Deciphers the whole blocks of a piece and reverses the bytes after them.
void decipherPiece(const BlowfishCipher& cipher, uint8_t* data, size_t length) {
  // Of 21 bytes, 16 are deciphered and the last 5 reversed.
  const size_t whole = length / 8 * 8;
  if (whole) cipher.decipher(data, whole);
  std::reverse(data + whole, data + length);
}

}  // namespace

// Works through the file in pieces of kPieceBytes, a multiple of 8, so cipher blocks never
// straddle two full pieces and just the last piece can have an odd tail. Marker detection opens
// the file by itself; an unreadable file counts as unmarked there and fails at the open below.
bool decipherContainer(const std::string& pathGbk, int mode, const std::string& outputGbk, std::ostream* output, bool,
                       bool decipherAll, size_t limit) {
  const PackageSettings& settings = packageSettings();
  const bool marked = detectContainerMarker(pathGbk, settings.marker);
  std::ifstream in(fsPath(pathGbk), std::ios::binary);
  if (!in.is_open()) return false;
  std::ofstream file;
  // Modes other than 1 write to the caller's stream. With a null stream nothing is written and the
  // result is still true.
  std::ostream* out = output;
  if (mode == 1) {
    file.open(fsPath(outputGbk), std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return false;
    out = &file;
  }
  std::vector<uint8_t> piece(kPieceBytes);
  auto readPiece = [&in, &piece]() {
    in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    return static_cast<size_t>(in.gcount());
  };
  auto emit = [out, &piece](size_t n) {
    if (out && n) out->write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(n));
  };
  if (marked) {
    const BlowfishCipher cipher(settings.packageKey.data(), settings.packageKey.size());
    in.seekg(static_cast<std::streamoff>(kClearHeaderBytes));
    size_t done = 0;
    for (;;) {
      const size_t n = readPiece();
      if (n == 0) break;
      // The limit is compared at the start of a piece, so it acts in steps of kPieceBytes. With
      // kCipheredPayload the first two pieces are deciphered and the rest is copied as it stands,
      // its odd tail not reversed.
      if (decipherAll || done < limit) decipherPiece(cipher, piece.data(), n);
      done += n;
      emit(n);
      if (n < piece.size()) break;
    }
  } else {
    const std::vector<uint8_t> key = settings.legacyKey();
    const BlowfishCipher cipher(key.data(), key.size());
    for (;;) {
      const size_t n = readPiece();
      if (n == 0) break;
      decipherPiece(cipher, piece.data(), n);
      emit(n);
      if (n < piece.size()) break;
    }
  }
  return true;
}

// ---- Reader ----

namespace {

// Cuts four characters whatever they are: "song.mid" with ".dat" gives "song.dat". A path shorter
// than four characters yields the ending alone.
std::string replaceEnding(const std::string& path, const char* ending) {
  return (path.size() < 4 ? std::string() : path.substr(0, path.size() - 4)) + ending;
}

bool exists(const std::string& pathGbk) {
  std::error_code ec;
  // The error_code form does not throw for a file system error; the path then counts as absent, as
  // a folder does.
  return std::filesystem::is_regular_file(fsPath(pathGbk), ec);
}

std::string zeroText(const uint8_t* p, size_t most) {
  const char* c = reinterpret_cast<const char*>(p);
  // The bound matters for a field filled to its end, which has no zero byte to stop at.
  return std::string(c, strnlen(c, most));
}

// True when [offset, offset + size) lies inside a package of `total` bytes.
bool inside(uint32_t offset, uint32_t size, size_t total) { return static_cast<uint64_t>(offset) + size <= total; }

}  // namespace

SongPackageReader::SongPackageReader() : m_buffer(sizeof(SongPackageHeader), 0) {}

// A MIDI file beside the path wins over the package: its name is returned at once, and header and
// sections stay untouched. Otherwise the package is decoded and the MIDI file is written under the
// given name.
int SongPackageReader::openSongPackage(const std::string& pathGbk, std::string& name, SongPackageHeader* header,
                                       std::vector<uint8_t>* sectionA, std::vector<uint8_t>* sectionB) {
  std::string midi = replaceEnding(pathGbk, ".mid");
  std::string package = replaceEnding(pathGbk, ".dat");
  // File names are case-sensitive here: a path that names its own file in another letter
  // case (song.MID, song.DAT) is taken as it stands.
  const std::string ending = pathGbk.size() < 4 ? std::string() : pathGbk.substr(pathGbk.size() - 4);
  // Only the path's side is lowered, so e must be given in lower case.
  auto sameNoCase = [&ending](const char* e) {
    for (size_t i = 0; i < 4; ++i)
      if (i >= ending.size() || std::tolower(static_cast<unsigned char>(ending[i])) != e[i]) return false;
    return true;
  };
  if (!exists(midi) && sameNoCase(".mid") && exists(pathGbk)) midi = pathGbk;
  if (!exists(package) && sameNoCase(".dat") && exists(pathGbk)) package = pathGbk;
  if (exists(midi)) {
    name = midi;
    return 0;
  }
  if (!exists(package)) return 2;
  // Must be set before decoding, which derives both the output and the work file from it.
  if (name.empty()) name = midi;
  return decodeSongPackage(package, true, name, header, sectionA, sectionB);
}

// Deciphers into a work file, loads that into m_buffer and cuts the sections out of it. The result
// 0 does not prove that the outputs were filled: a wrong magic or a section outside the package
// skips the extraction and also returns 0.
int SongPackageReader::decodeSongPackage(const std::string& containerGbk, bool write, const std::string& name,
                                         SongPackageHeader* header, std::vector<uint8_t>* sectionA,
                                         std::vector<uint8_t>* sectionB) {
  m_buffer.assign(sizeof(SongPackageHeader), 0);
  m_size = 0;
  // The work file lies beside the output, not beside the container: "song.mid" gives "song.tag".
  const std::string work = replaceEnding(name, ".tag");
  {
    // The enclosing block closes this stream, which flushes the work file before it is read back.
    std::ofstream out(fsPath(work), std::ios::binary | std::ios::trunc);
    // Up to seven tries with a pause before each but the first, so a container that cannot be
    // opened holds the calling thread for six pauses, about 6 seconds at the default 1000 ms.
    for (int attempt = 0; attempt < 7; ++attempt) {
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(packageSettings().retryPauseMs));
      out.seekp(0);
      if (decipherContainer(containerGbk, 2, std::string(), &out, true, false, kCipheredPayload)) break;
    }
  }
  {
    std::ifstream in(fsPath(work), std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A work file that cannot be opened reports size -1 and gives an empty buffer, which ends as
    // result 1 below.
    m_buffer.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
    size_t at = 0;
    while (in && at < m_buffer.size()) {
      const size_t n = std::min(kPieceBytes, m_buffer.size() - at);
      in.read(reinterpret_cast<char*>(m_buffer.data() + at), static_cast<std::streamsize>(n));
      at += static_cast<size_t>(in.gcount());
    }
    // Cut to what was really read, so the bounds checks below use bytes that exist.
    m_buffer.resize(at);
    m_size = at;
  }
  std::error_code ec;
  // Removed before the first return below, so the work file does not stay behind for a refused
  // package.
  std::filesystem::remove(fsPath(work), ec);

  // Has to come before the copy, which reads all 104 header bytes.
  if (m_size < sizeof(SongPackageHeader)) return 1;
  SongPackageHeader h;
  std::memcpy(&h, m_buffer.data(), sizeof h);
  // The version starts at byte 12, after the 11 bytes of magic and one unused byte.
  if (zeroText(m_buffer.data() + 12, 4) != "1.0") return 1;
  // Section C must always fit, A and B only when the caller asks for them, so a bad place for an
  // unwanted section does not block the melody.
  if (zeroText(m_buffer.data(), 11) == "TJESONGDAT" && inside(h.offsetC, h.sizeC, m_size) &&
      (!sectionA || inside(h.offsetA, h.sizeA, m_size)) && (!sectionB || inside(h.offsetB, h.sizeB, m_size))) {
    const std::vector<uint8_t> midi(m_buffer.begin() + h.offsetC, m_buffer.begin() + h.offsetC + h.sizeC);
    if (sectionA) sectionA->assign(m_buffer.begin() + h.offsetA, m_buffer.begin() + h.offsetA + h.sizeA);
    if (sectionB) sectionB->assign(m_buffer.begin() + h.offsetB, m_buffer.begin() + h.offsetB + h.sizeB);
    if (header) *header = h;
    if (write) {
      std::ofstream out(fsPath(name), std::ios::binary | std::ios::trunc);
      if (out.is_open())
        out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    }
  }
  // Gives the memory back at once; m_size is kept, so size() still reports the decoded length.
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  return 0;
}

}  // namespace songpack
