/*
 * Collects a download in a temporary file beside its final path, so the old file stays in place
 * until commit(). The constructor derives both names and measures any leftover, and CTask asks the
 * server for the rest from that offset. Writes append to the temporary file; verify() compares its
 * MD5 with the digest, after which commit() renames it over the final path or discard() deletes
 * it.
 */
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "basekit/CMD5.h"
#include "oskit/Text.h"
#include "vela_fetch/CTask.h"

namespace HttpDownloader {
namespace {

std::string slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool sameDigest(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Empty text passes and means that nothing is checked. Other text becomes the temporary file's
// extension in CTask, so a value such as "../../x" has to fail here.
bool isDigestText(const std::string& digest) {
  if (digest.empty()) return true;
  if (digest.size() != 32) return false;
  for (char c : digest)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string md5Stream(std::istream& in) {
  Co::CMD5 md5;
  char piece[4096];
  // The last short read fails but still holds bytes: a file of 5000 bytes arrives as 4096 and then
  // 904.
  while (in.read(piece, sizeof piece) || in.gcount() > 0)
    md5.feed(reinterpret_cast<const unsigned char*>(piece), static_cast<int>(in.gcount()));
  return md5.hex();
}

std::string fileMD5(const std::string& path) {
  std::ifstream in(Os::gbkToUtf8(path), std::ios::binary);
  if (!in) return std::string();
  return md5Stream(in);
}

IReceiver::~IReceiver() = default;

CReceiverFile::CReceiverFile(const std::string& localPath, const std::string& extension)
    : m_finalPath(slashed(localPath)), m_tempPath(m_finalPath + "." + extension) {
  m_finalFs = Os::gbkToUtf8(m_finalPath);
  m_tempFs = Os::gbkToUtf8(m_tempPath);
  const std::filesystem::path folder = std::filesystem::path(m_tempFs).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  struct stat st;
  if (::stat(m_tempFs.c_str(), &st) == 0 && S_ISREG(st.st_mode)) m_existingSize = static_cast<uint32_t>(st.st_size);
  // A leftover that is already complete is fetched again from the start.
  if (extension != kPlainExtension && m_existingSize > 0 && verify(extension)) {
    m_existingSize = 0;
    std::remove(m_tempFs.c_str());
  }
}

CReceiverFile::~CReceiverFile() = default;

void CReceiverFile::setTotalSize(uint32_t) {}

bool CReceiverFile::write(const char* data, uint32_t length) {
  if (!data) return true;
  // Append mode makes resuming work, and opening and closing per call puts the bytes in the file
  // before CTask counts them.
  std::FILE* f = std::fopen(m_tempFs.c_str(), "ab");
  if (!f) return false;
  const size_t n = length ? std::fwrite(data, 1, length, f) : 0;
  // Buffered bytes may leave the process only here, so a failed close counts as a failed write.
  const bool closed = std::fclose(f) == 0;
  return n == length && closed;
}

bool CReceiverFile::verify(const std::string& digest) {
  if (digest.empty()) return true;
  return sameDigest(fileMD5(m_tempPath), digest);
}

int CReceiverFile::commit() {
  // One rename replaces the old file, so a failure leaves both files as they were.
  return std::rename(m_tempFs.c_str(), m_finalFs.c_str()) == 0 ? 0 : -1;
}

int CReceiverFile::discard() {
  std::remove(m_tempFs.c_str());
  m_existingSize = 0;
  return 0;
}

}  // namespace HttpDownloader
