#pragma once
// The launcher's version file "version.dat" and its introducer file "Introducer.ini",
// both in the program folder. Narrow text and paths are GBK with "/" separators.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "vela_boot/VersionQuery.h"

// The values of Introducer.ini, section "Introducer".
struct tIntroducer {
  std::string name, subName, macAddr;  // "Name", "SubName", "MacAddr"
};

// version.dat: client version (four 16-bit numbers), last applied id and the GoodZIP,
// GiftZIP and ClintZIP versions, little-endian.
class CVersionFile {
 public:
  static constexpr size_t kSize = 40;
  static constexpr uint32_t kIntroducerSize = 128;  // 127 bytes and the terminator

  explicit CVersionFile(std::string path = std::string()) : m_path(std::move(path)) {}

  const std::string& path() const { return m_path; }
  void setPath(std::string path) { m_path = std::move(path); }

  // Reading starts from 1.0.0.0 and creates an empty file when there is none; false
  // when it cannot be opened.
  bool read();
  // Merges a package record into the values and rewrites the file in place.
  void save(const tVersionInfo& record);

  const std::string& clientVersionText() const { return m_clientVersionText; }
  int64_t lastPackageId() const { return m_lastPackageId; }
  int64_t goodZipVersion() const { return m_goodZip; }
  int64_t giftZipVersion() const { return m_giftZip; }
  int64_t clintZipVersion() const { return m_clintZip; }

  // The introducer file at `path`; missing values are empty.
  static tIntroducer readIntroducer(const std::string& path);

 private:
  std::string m_path;
  std::string m_clientVersionText;
  uint16_t m_clientVersion[4] = {1, 0, 0, 0};
  int64_t m_lastPackageId = 0;
  int64_t m_goodZip = 0;
  int64_t m_giftZip = 0;
  int64_t m_clintZip = 0;
};
