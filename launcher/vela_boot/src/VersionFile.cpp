/*
 * Keeps the client version and the package counters in five little-endian 64-bit fields, and reads
 * the introducer's details from a profile file. Loading fills the members; saving merges one
 * package record into them and writes the whole block back. Since saving compares with the members
 * and writes them out, read() has to come first, or counters already on disk are replaced by
 * whatever the members held.
 */
#include "vela_boot/VersionFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "BootFiles.h"
#include "common/NetHelpers.h"
#include "oskit/Profile.h"
#include "vela_boot/BootLog.h"

namespace {

constexpr off_t kFieldOffsets[] = {0, 8, 16, 24, 32};

uint64_t getLe64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void putLe64(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i, v >>= 8) p[i] = static_cast<unsigned char>(v & 0xFF);
}

// Closes the descriptor on each way out, the early return in save() included; a failed open leaves
// -1, which is skipped.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool CVersionFile::read() {
  uint16_t version[4] = {1, 0, 0, 0};
  int64_t* const fields[] = {nullptr, &m_lastPackageId, &m_goodZip, &m_giftZip, &m_clintZip};
  // O_CREAT makes a missing file an empty one, so a first run returns true with version 1.0.0.0.
  Fd file{::open(Boot::fsPath(m_path).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)};
  struct stat st {};
  if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && st.st_size > 7) {
    for (size_t i = 0; i < 5; ++i) {
      unsigned char bytes[8];
      // A field the file does not hold whole keeps its value.
      if (::pread(file.fd, bytes, sizeof bytes, kFieldOffsets[i]) != static_cast<ssize_t>(sizeof bytes)) continue;
      const uint64_t v = getLe64(bytes);
      if (i == 0) {
        for (int k = 0; k < 4; ++k) version[k] = static_cast<uint16_t>(v >> (16 * k));
      } else {
        *fields[i] = static_cast<int64_t>(v);
      }
    }
  }
  if (file.fd < 0) Boot::log("cannot open " + m_path);
  std::copy(version, version + 4, m_clientVersion);
  versionToText(m_clientVersionText, '.', m_clientVersion);
  return file.fd >= 0;
}

void CVersionFile::save(const tVersionInfo& record) {
  // Number and text move together, and only forward; an equal or older VerID leaves both alone.
  if (record.VerID > m_lastPackageId) {
    m_lastPackageId = record.VerID;
    m_clientVersionText = record.VerNum;
  }
  // Stays null for an unknown kind, which then changes no counter.
  int64_t* zip = nullptr;
  if (::strcasecmp(record.kind.c_str(), "ClintZIP") == 0)
    zip = &m_clintZip;
  else if (::strcasecmp(record.kind.c_str(), "GoodZIP") == 0)
    zip = &m_goodZip;
  else if (::strcasecmp(record.kind.c_str(), "GiftZIP") == 0)
    zip = &m_giftZip;
  if (zip && record.Ver > *zip) *zip = record.Ver;

  uint16_t version[4] = {1, 0, 0, 0};
  textToVersion(m_clientVersionText, '.', version);
  std::copy(version, version + 4, m_clientVersion);

  // Rewritten in place: a longer file keeps the bytes past the forty.
  Fd file{::open(Boot::fsPath(m_path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)};
  if (file.fd < 0) {
    Boot::log("cannot write " + m_path + ", the versions stay in memory");
    return;
  }
  unsigned char bytes[kSize];
  uint64_t packed = 0;
  // Starts with the last part so that version[0] ends in the lowest 16 bits, where read() looks
  // for it.
  for (int k = 3; k >= 0; --k) packed = packed << 16 | version[k];
  putLe64(bytes, packed);
  putLe64(bytes + 8, static_cast<uint64_t>(m_lastPackageId));
  putLe64(bytes + 16, static_cast<uint64_t>(m_goodZip));
  putLe64(bytes + 24, static_cast<uint64_t>(m_giftZip));
  putLe64(bytes + 32, static_cast<uint64_t>(m_clintZip));
  if (::pwrite(file.fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    Boot::log("cannot write " + m_path);
}

tIntroducer CVersionFile::readIntroducer(const std::string& path) {
  const Os::CProfile profile(Boot::fsPath(path));
  tIntroducer out;
  char buf[kIntroducerSize];
  profile.getString("Introducer", "Name", "", buf, sizeof buf);
  out.name = buf;
  profile.getString("Introducer", "SubName", "", buf, sizeof buf);
  out.subName = buf;
  profile.getString("Introducer", "MacAddr", "", buf, sizeof buf);
  out.macAddr = buf;
  return out;
}
