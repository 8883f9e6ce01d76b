#include "common/Unzipper.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bundlezip/ZipMember.h"
#include "common/LauncherPaths.h"
#include "oskit/Path.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace {

constexpr size_t kPiece = 2048;
constexpr size_t kMaxName = 1024;

// Opens the file for writing, emptied; a read-only file is made writable once.
int openForWriting(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd >= 0 || errno != EACCES) return fd;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (::chmod(path.c_str(), st.st_mode | S_IWUSR) != 0) return -1;
  return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
}

bool writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The entry's DOS date and time, read as local time.
void setModified(const std::string& path, const tm_unz& date) {
  std::tm t{};
  t.tm_year = static_cast<int>(date.tm_year) - 1900;
  t.tm_mon = static_cast<int>(date.tm_mon);
  t.tm_mday = static_cast<int>(date.tm_mday);
  t.tm_hour = static_cast<int>(date.tm_hour);
  t.tm_min = static_cast<int>(date.tm_min);
  t.tm_sec = static_cast<int>(date.tm_sec);
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  if (when == static_cast<std::time_t>(-1)) return;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

CUnzipper::CUnzipper() = default;

CUnzipper::~CUnzipper() {
  if (m_archive) unzClose(static_cast<unzFile>(m_archive));
}

bool CUnzipper::unzip(const std::string& zipPath, const std::string& targetFolder) {
  if (zipPath.empty()) return false;
  std::error_code ec;
  const std::string full = std::filesystem::absolute(Os::gbkToUtf8(Os::toSlashes(zipPath)), ec).string();
  if (ec || full.empty()) return false;

  // The archive is closed on every way out.
  struct Closer {
    CUnzipper& self;
    ~Closer() {
      if (self.m_archive) unzClose(static_cast<unzFile>(self.m_archive));
      self.m_archive = nullptr;
      self.m_target.clear();
    }
  } closer{*this};

  m_archive = unzOpen64(full.c_str());
  if (!m_archive) return false;
  unzFile zip = static_cast<unzFile>(m_archive);
  m_target = targetFolder;
  if (!ensureFolder(m_target)) return false;
  const std::string target = Os::gbkToUtf8(Os::toSlashes(m_target));

  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry == 0) return false;
  // Entries that share stored bytes would write the same data again and again.
  std::string first, second;
  if (Bundle::findSharedData(zip, &first, &second)) {
    Os::trace("unzip: entries \"%s\" and \"%s\" share stored data, the archive is refused\n", first.c_str(),
              second.c_str());
    return false;
  }
  if (unzGoToFirstFile(zip) != UNZ_OK) return false;

  std::vector<char> piece(kPiece);
  for (;;) {
    unz_file_info64 info;
    char name[kMaxName + 1] = {};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.size_filename > kMaxName || std::strlen(name) != info.size_filename) {
      Os::trace("unzip: entry name too long or holding a NUL byte\n");
      return false;
    }
    // Entry names are GBK with "/" or "\" between parts; each part stays inside the target.
    const std::string entry = Os::gbkToUtf8(name);
    const std::optional<std::string> path = entry.empty() ? std::nullopt : Os::resolveInside(target, entry);
    if (!path) return false;
    const bool folder = (info.external_fa & 0x10) != 0 || entry.back() == '/' || entry.back() == '\\';
    if (folder) {
      std::filesystem::create_directories(*path, ec);
      if (!std::filesystem::is_directory(*path, ec)) return false;
    } else {
      const std::filesystem::path parent = std::filesystem::path(*path).parent_path();
      std::filesystem::create_directories(parent, ec);
      if (!std::filesystem::is_directory(parent, ec)) return false;
      const int fd = openForWriting(*path);
      if (fd < 0) return false;
      // The data is held to the size and check sum its entry declares.
      Bundle::CMemberReader data;
      const uint32_t crc = static_cast<uint32_t>(info.crc);
      bool ok = data.open(zip, info.uncompressed_size, &crc);
      while (ok) {
        const int32_t n = data.read(piece.data(), static_cast<uint32_t>(piece.size()));
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!writeAll(fd, piece.data(), static_cast<size_t>(n))) {
          ok = false;
          break;
        }
      }
      data.close();
      const bool closed = ::close(fd) == 0;
      if (!ok || !closed) {
        if (data.failed()) Os::trace("unzip: entry \"%s\" %s\n", name, data.error().c_str());
        ::unlink(path->c_str());
        return false;
      }
      setModified(*path, info.tmu_date);
    }
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    if (next != UNZ_OK) return false;
  }
  return true;
}
