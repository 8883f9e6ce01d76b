/*
 * Extracts a zip archive into a target folder and refuses it as a whole where the directory
 * already shows a problem. unzip() opens the archive, makes the target, then checks for shared
 * data and compares the declared sizes with writeLimit() before it writes the first entry. Each
 * entry's path is then resolved inside the target and its data copied in pieces through
 * Bundle::CMemberReader. A failure in that later loop removes the current file but leaves the
 * entries extracted before it. The reason for a refusal is kept in m_error until the next call.
 */
#include "common/Unzipper.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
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
  // O_NOFOLLOW makes the opening fail when the last part of the path is a symbolic link, so
  // nothing is written through it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd >= 0 || errno != EACCES) return fd;
  struct stat st;
  // Only a regular file gets its mode changed; lstat() looks at a link itself and not at what it
  // points to.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (::chmod(path.c_str(), st.st_mode | S_IWUSR) != 0) return -1;
  return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
}

// write() may take fewer bytes than offered: if 2000 of 2048 go out, the loop comes round for the
// remaining 48.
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
  // minizip gives the full year while std::tm counts from 1900, so 2024 becomes 124. The month
  // starts at 0 in both and needs no change.
  t.tm_year = static_cast<int>(date.tm_year) - 1900;
  t.tm_mon = static_cast<int>(date.tm_mon);
  t.tm_mday = static_cast<int>(date.tm_mday);
  t.tm_hour = static_cast<int>(date.tm_hour);
  t.tm_min = static_cast<int>(date.tm_min);
  t.tm_sec = static_cast<int>(date.tm_sec);
  // A negative value lets mktime() work out whether summer time applied on that date.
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

// The uncompressed sizes the archive's entries declare, added up (saturating); false
// when the directory cannot be read. Each entry writes at most its declared size.
bool declaredTotal(unzFile zip, uint64_t& total) {
  total = 0;
  int err = unzGoToFirstFile(zip);
  for (; err == UNZ_OK; err = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // Adding no more than the room left stops the sum at the largest number instead of wrapping to
    // a small one that would pass the limit.
    const uint64_t room = std::numeric_limits<uint64_t>::max() - total;
    total += info.uncompressed_size < room ? info.uncompressed_size : room;
  }
  return err == UNZ_END_OF_LIST_OF_FILE;
}

// Bytes an unprivileged writer may still put into the file system of `folder`; the
// largest number when it cannot be told.
uint64_t freeSpaceOf(const std::string& folder) {
  struct statvfs fs;
  // An unknown free space becomes the largest number, which leaves the archive's own size as the
  // only bound in writeLimit().
  if (::statvfs(folder.c_str(), &fs) != 0) return std::numeric_limits<uint64_t>::max();
  const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  const uint64_t blocks = fs.f_bavail;
  return unit && blocks > std::numeric_limits<uint64_t>::max() / unit ? std::numeric_limits<uint64_t>::max()
                                                                      : blocks * unit;
}

std::string decimal(uint64_t n) { return std::to_string(static_cast<unsigned long long>(n)); }

}  // namespace

// Gives the smaller of the free space and the archive's size times kInflateRatio. The division
// tests for overflow before multiplying, and a product that would not fit becomes the largest
// number.
uint64_t CUnzipper::writeLimit(uint64_t archiveBytes, uint64_t freeBytes) {
  const uint64_t most = std::numeric_limits<uint64_t>::max();
  const uint64_t ceiling = archiveBytes > most / kInflateRatio ? most : archiveBytes * kInflateRatio;
  return ceiling < freeBytes ? ceiling : freeBytes;
}

// Always returns false, so a caller can record the reason and leave in one statement.
bool CUnzipper::refuse(const std::string& why) {
  m_error = why;
  Os::trace("unzip: %s\n", why.c_str());
  return false;
}

CUnzipper::CUnzipper() = default;

CUnzipper::~CUnzipper() {
  if (m_archive) unzClose(static_cast<unzFile>(m_archive));
}

bool CUnzipper::unzip(const std::string& zipPath, const std::string& targetFolder) {
  m_error.clear();
  if (zipPath.empty()) return refuse("no archive named");
  std::error_code ec;
  const std::string full = std::filesystem::absolute(Os::gbkToUtf8(Os::toSlashes(zipPath)), ec).string();
  if (ec || full.empty()) return refuse("\"" + zipPath + "\" is no path");

  // The archive is closed on every way out.
  struct Closer {
    CUnzipper& self;
    // Runs after the return value is built, so refusal messages that use m_target are complete
    // before it is cleared. Resetting m_archive keeps the destructor from closing the archive a
    // second time.
    ~Closer() {
      if (self.m_archive) unzClose(static_cast<unzFile>(self.m_archive));
      self.m_archive = nullptr;
      self.m_target.clear();
    }
  } closer{*this};

  m_archive = unzOpen64(full.c_str());
  if (!m_archive) return refuse("\"" + zipPath + "\" cannot be opened as a zip archive");
  unzFile zip = static_cast<unzFile>(m_archive);
  m_target = targetFolder;
  // The target has to exist before freeSpaceOf() can ask about its file system. It therefore stays
  // behind even when the archive is refused further down.
  if (!ensureFolder(m_target)) return refuse("the folder \"" + m_target + "\" cannot be made");
  const std::string target = Os::gbkToUtf8(Os::toSlashes(m_target));

  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry == 0)
    return refuse("\"" + zipPath + "\" holds no entries");
  // Entries that share stored bytes would write the same data again and again.
  std::string first, second;
  if (Bundle::findSharedData(zip, &first, &second))
    return refuse("entries \"" + first + "\" and \"" + second + "\" share stored data, the archive is refused");
  // Every entry gives exactly its declared size, so their sum is what the archive writes:
  // bounded by the archive's own size and by the free space of the target.
  uint64_t declared = 0;
  if (!declaredTotal(zip, declared)) return refuse("the directory of \"" + zipPath + "\" cannot be read");
  std::error_code sizeError;
  const uintmax_t archiveBytes = std::filesystem::file_size(full, sizeError);
  if (sizeError) return refuse("\"" + zipPath + "\" cannot be read");
  const uint64_t freeBytes = freeSpaceOf(target);
  // A total equal to the limit is still accepted. The free space is tested first for the message,
  // so it is the reason given when both bounds are exceeded.
  if (declared > writeLimit(archiveBytes, freeBytes)) {
    if (declared > freeBytes)
      return refuse("the archive's entries declare " + decimal(declared) + " bytes, more than the " +
                    decimal(freeBytes) + " bytes free for \"" + m_target + "\", the archive is refused");
    return refuse("the archive's entries declare " + decimal(declared) + " bytes, more than " + decimal(kInflateRatio) +
                  " times its " + decimal(archiveBytes) + " bytes, the archive is refused");
  }
  // The checks above walked through the directory, so the position has to go back to the first
  // entry.
  if (unzGoToFirstFile(zip) != UNZ_OK) return refuse("the directory of \"" + zipPath + "\" cannot be read");

  std::vector<char> piece(kPiece);
  for (;;) {
    unz_file_info64 info;
    // The extra zeroed byte ends even a name of exactly kMaxName bytes.
    char name[kMaxName + 1] = {};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      return refuse("the directory of \"" + zipPath + "\" cannot be read");
    // A NUL inside the name makes strlen() stop early: three bytes "a", NUL, "b" give 1 instead of
    // 3. Without this test the rest of the name would be silently dropped.
    if (info.size_filename > kMaxName || std::strlen(name) != info.size_filename)
      return refuse("an entry name is too long or holds a NUL byte");
    // Entry names are GBK with "/" or "\" between parts; each part stays inside the target.
    const std::string entry = Os::gbkToUtf8(name);
    const std::optional<std::string> path = entry.empty() ? std::nullopt : Os::resolveInside(target, entry);
    if (!path) return refuse("entry \"" + std::string(name) + "\" leaves the target folder");
    // Either the attribute bit or a trailing separator marks a folder, and such an entry has no
    // data copied. The name is not empty here, as an empty one was refused just above, so back()
    // is valid.
    const bool folder = (info.external_fa & 0x10) != 0 || entry.back() == '/' || entry.back() == '\\';
    if (folder) {
      std::filesystem::create_directories(*path, ec);
      if (!std::filesystem::is_directory(*path, ec))
        return refuse("the folder of entry \"" + std::string(name) + "\" cannot be made");
    } else {
      const std::filesystem::path parent = std::filesystem::path(*path).parent_path();
      // The archive need not list a folder before the files in it, so missing parents are made
      // here.
      std::filesystem::create_directories(parent, ec);
      if (!std::filesystem::is_directory(parent, ec))
        return refuse("the folder of entry \"" + std::string(name) + "\" cannot be made");
      const int fd = openForWriting(*path);
      if (fd < 0) return refuse("the file of entry \"" + std::string(name) + "\" cannot be opened for writing");
      // The data is held to the size and check sum its entry declares.
      Bundle::CMemberReader data;
      const uint32_t crc = static_cast<uint32_t>(info.crc);
      bool ok = data.open(zip, info.uncompressed_size, &crc);
      while (ok) {
        const int32_t n = data.read(piece.data(), static_cast<uint32_t>(piece.size()));
        if (n < 0) ok = false;
        // Zero is the normal end and leaves ok true; a negative count has already set it to false.
        if (n <= 0) break;
        if (!writeAll(fd, piece.data(), static_cast<size_t>(n))) {
          ok = false;
          break;
        }
      }
      data.close();
      // Some write errors appear only on closing, so this result counts as much as those of the
      // writes. If either fails the file is removed, and no partial one stays under the entry's
      // name.
      const bool closed = ::close(fd) == 0;
      if (!ok || !closed) {
        ::unlink(path->c_str());
        if (data.failed()) return refuse("entry \"" + std::string(name) + "\" " + data.error());
        return refuse("entry \"" + std::string(name) + "\" cannot be written");
      }
      // Done after the last write, which would otherwise set the modification time to now.
      setModified(*path, info.tmu_date);
    }
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    if (next != UNZ_OK) return refuse("the directory of \"" + zipPath + "\" cannot be read");
  }
  return true;
}
