/*
 * Adds members to a zip package through minizip. open() loads the folded names already in the
 * package into m_names; an addition then checks its name, writes missing parent folders, streams
 * the data and notes the name. A file name seen before sets m_replaced, and close() then edits the
 * finished directory on disk to take out the older entries. That edit works on raw zip records, as
 * minizip only appends.
 */
#include "bundlezip/PkgWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include <zip.h>

#include "PkgIndex.h"
#include "bundlezip/PkgDirent.h"
#include "bundlezip/PkgName.h"

namespace Bundle {

namespace {

// minizip takes months from 0 as struct tm does, but the year is passed in full: tm_year 124
// becomes 2024.
zip_fileinfo infoFor(std::time_t when) {
  zip_fileinfo zi{};
  std::tm tm{};
  localtime_r(&when, &tm);
  zi.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
  zi.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
  zi.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
  zi.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
  zi.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
  zi.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
  return zi;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The same limit by which addMember skips a member when reading.
constexpr std::size_t kMaxMember = std::numeric_limits<uint32_t>::max();

// Zip numbers are little-endian: the bytes 0x34 0x12 give 0x1234. Going through unsigned char
// keeps bytes of 0x80 and more from being sign-extended, and reading bytewise needs no alignment.
uint32_t get16(const char* p) {
  return static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8;
}
uint32_t get32(const char* p) { return get16(p) | get16(p + 2) << 16; }
void put16(char* p, uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(char* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// pread may deliver less than asked, so it is repeated until size bytes are in. Reaching the end
// of the file early counts as failure.
bool readAt(int fd, std::string& out, std::size_t size, off_t at) {
  out.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, &out[done], size - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAt(int fd, const std::string& bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Closes the descriptor on every way out of the scope; the negative value of a failed open is
// passed over.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Rewrites the package's directory without the entries that a later entry of the
// same name shadows, so that each name is held once. Packages with zip64 records or
// an unusual layout are left as they are: readers take the last member of a name.
// False only when the file could not be rewritten.
bool dropShadowedEntries(const std::string& fsPath) {
  constexpr uint32_t kEndSignature = 0x06054b50, kEntrySignature = 0x02014b50, kZip64Locator = 0x07064b50;
  constexpr std::size_t kEndSize = 22, kEntrySize = 46;
  FdCloser file{::open(fsPath.c_str(), O_RDWR | O_CLOEXEC)};
  if (file.fd < 0) return false;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || st.st_size < static_cast<off_t>(kEndSize)) return false;
  // The end record takes 22 bytes and may be followed by a comment of up to 65535, so it must
  // begin within the last 65557 bytes.
  const std::size_t tailSize = static_cast<std::size_t>(std::min<off_t>(st.st_size, kEndSize + 0xFFFF));
  const off_t tailStart = st.st_size - static_cast<off_t>(tailSize);
  std::string tail;
  if (!readAt(file.fd, tail, tailSize, tailStart)) return false;
  std::size_t at = std::string::npos;
  // Searches backwards from the last place where a record fits. The signature could also occur by
  // chance, so the comment length at offset 20 must reach exactly to the end of the file.
  for (std::size_t i = tailSize - kEndSize + 1; i-- > 0;) {
    if (get32(&tail[i]) == kEndSignature && i + kEndSize + get16(&tail[i + 20]) == tailSize) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) return true;
  const char* end = &tail[at];
  const uint32_t entries = get16(end + 10), cdSize = get32(end + 12), cdOffset = get32(end + 16);
  const off_t endPos = tailStart + static_cast<off_t>(at);
  // The rewrite relies on a plain layout: one disk, no zip64 marks, and the directory ending right
  // where the end record begins. With cdOffset 1000 and cdSize 200, the record must be at 1200.
  if (get16(end + 4) != 0 || get16(end + 6) != 0 || get16(end + 8) != entries || entries == 0xFFFF ||
      cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF || static_cast<off_t>(cdOffset) + cdSize != endPos ||
      (at >= 20 && get32(&tail[at - 20]) == kZip64Locator))
    return true;
  std::string cd;
  if (!readAt(file.fd, cd, cdSize, cdOffset)) return false;

  struct Span {
    std::size_t begin, size;
    std::string key;  // empty: never dropped
  };
  std::vector<Span> spans;
  std::size_t pos = 0;
  // An entry is 46 fixed bytes plus name, extra field and comment, whose lengths stand at 28, 30
  // and 32. If the entries do not fill the directory exactly, nothing is written.
  for (uint32_t n = 0; n < entries; ++n) {
    if (pos + kEntrySize > cd.size() || get32(&cd[pos]) != kEntrySignature) return true;
    const std::size_t nameSize = get16(&cd[pos + 28]);
    const std::size_t size = kEntrySize + nameSize + get16(&cd[pos + 30]) + get16(&cd[pos + 32]);
    if (pos + size > cd.size()) return true;
    const std::string name = cd.substr(pos + kEntrySize, nameSize);
    Span span{pos, size, {}};
    // The key is built as addMember builds it, so writer and reader agree on which entries are the
    // same member. A name the reader refuses keeps an empty key.
    if (name.find('\0') == std::string::npos && isSafeMemberName(name)) span.key = foldCase(normalisePath(name));
    spans.push_back(std::move(span));
    pos += size;
  }
  if (pos != cd.size()) return true;
  std::unordered_map<std::string, std::size_t> last;
  // Later positions overwrite earlier ones: a name at entries 2 and 5 ends up with 5, and entry 2
  // is left out below.
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (!spans[i].key.empty()) last[spans[i].key] = i;
  std::string kept;
  uint32_t keptCount = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i].key.empty() && last[spans[i].key] != i) continue;
    kept.append(cd, spans[i].begin, spans[i].size);
    ++keptCount;
  }
  if (keptCount == entries) return true;
  // The copy takes the archive comment along. Only the two counts and the directory size change;
  // the directory's offset stays, since it is rewritten at the same place.
  std::string record = tail.substr(at);
  put16(&record[8], keptCount);
  put16(&record[10], keptCount);
  put32(&record[12], static_cast<uint32_t>(kept.size()));
  kept += record;
  // The shorter directory and its end record go over the old ones, then the file is cut behind
  // them. Without the cut, old bytes would follow the record and its comment length would no
  // longer reach the end of the file.
  return writeAt(file.fd, kept, cdOffset) &&
         ::ftruncate(file.fd, static_cast<off_t>(cdOffset) + static_cast<off_t>(kept.size())) == 0 &&
         ::fsync(file.fd) == 0;
}

// A package without members is its end record alone, which minizip cannot open
// again; it is written anew.
bool isEmptyPackage(const std::string& fsPath, const struct stat& st) {
  constexpr std::size_t kEndSize = 22;
  if (st.st_size != static_cast<off_t>(kEndSize)) return false;
  FdCloser file{::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC)};
  std::string bytes;
  // After the signature the other 18 bytes must be zero, meaning no entries and no comment.
  return file.fd >= 0 && readAt(file.fd, bytes, kEndSize, 0) && get32(bytes.data()) == 0x06054b50 &&
         bytes.find_first_not_of('\0', 4) == std::string::npos;
}

}  // namespace

// The result of close() is lost here; a caller that must know whether the directory was written
// calls close() itself.
CPkgWriter::~CPkgWriter() { close(); }

bool CPkgWriter::fail(std::string text) {
  m_error = std::move(text);
  return false;
}

// The insertion fails when the folded name is known, either from the package as opened or from
// this session.
void CPkgWriter::noteMember(const std::string& member) {
  if (!m_names.insert(foldCase(member)).second) m_replaced = true;
}

bool CPkgWriter::open(const std::string& path) {
  close();
  m_error.clear();
  m_replaced = false;
  const std::string fs = fileSystemPath(path);
  struct stat st {};
  // Creating starts the file from nothing, so this mode is left for a path that stat does not find
  // or a bare end record.
  int mode = APPEND_STATUS_CREATE;
  if (::stat(fs.c_str(), &st) == 0 && !isEmptyPackage(fs, st)) {
    PkgIndex index;
    unzFile probe = unzOpen64(fs.c_str());
    // Tried before zipOpen64, so that a file which is not a package is refused before anything
    // opens it for writing.
    if (!probe) return fail("not a package file: " + path);
    unzClose(probe);
    readIndex(path, index);
    for (const auto& [key, at] : index.byName) m_names.insert(key);
    mode = APPEND_STATUS_ADDINZIP;
  }
  m_zip = zipOpen64(fs.c_str(), mode);
  if (!m_zip) {
    // close() returns early when there is no handle, so the names must be cleared here or they
    // would leak into the next package.
    m_names.clear();
    return fail("cannot open package file: " + path);
  }
  m_path = path;
  return true;
}

bool CPkgWriter::checkName(std::string_view name, std::string& member) {
  if (!m_zip) return fail("no package is open");
  // Checked before normalising, so "a/../b" is refused although it would shorten to "b".
  if (!isSafeMemberName(name)) return fail("member name refused: " + std::string(name));
  member = normalisePath(name);
  if (member.empty()) return fail("member name is empty");
  // A name may have 258 bytes at most. That leaves room in d_name for the slash addFolderEntry
  // appends and for the NUL.
  if (member.size() >= sizeof(pkg_dirent{}.d_name) - 1) return fail("member name too long: " + member);
  return true;
}

// Takes the folder without its slash. A folder already present is not written again, so folders
// never set m_replaced, and the name is noted only once the entry is written.
bool CPkgWriter::addFolderEntry(const std::string& folder) {
  const std::string entry = folder + "/";
  if (m_names.count(foldCase(entry))) return true;
  zip_fileinfo zi = infoFor(std::time(nullptr));
  if (zipOpenNewFileInZip64(m_zip, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK ||
      zipCloseFileInZip(m_zip) != ZIP_OK)
    return fail("cannot write folder " + entry + " to " + m_path);
  m_names.insert(foldCase(entry));
  return true;
}

bool CPkgWriter::addParents(const std::string& member) {
  // For "a/b/c.png" this adds "a/" and then "a/b/". A slash at the very end is not a parent and
  // stops the loop.
  for (std::size_t i = member.find('/'); i != std::string::npos && i + 1 < member.size(); i = member.find('/', i + 1)) {
    if (!addFolderEntry(member.substr(0, i))) return false;
  }
  return true;
}

bool CPkgWriter::addFolder(std::string_view folder) {
  std::string member;
  if (!checkName(folder, member)) return false;
  // checkName keeps a trailing slash and addFolderEntry adds its own, so it is removed to avoid
  // "a//".
  if (member.back() == '/') member.pop_back();
  if (!addParents(member)) return false;
  return addFolderEntry(member);
}

namespace {

// Writes one deflated member whose bytes come from `next` (returns 0 at the end, <0 on error).
template <typename Next>
bool writeMember(zipFile zf, const std::string& name, std::time_t when, Next next) {
  zip_fileinfo zi = infoFor(when);
  if (zipOpenNewFileInZip64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                            0) != ZIP_OK)
    return false;
  // Data passes through in pieces of 64 KiB, so memory use does not grow with the member.
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    long n = next(buf.data(), buf.size());
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(n)) != ZIP_OK) {
      ok = false;
      break;
    }
  }
  // Closing stands first in the condition so that the member is closed after a failure too.
  return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

}  // namespace

bool CPkgWriter::addBytes(std::string_view name, const void* data, std::size_t size) {
  std::string member;
  if (!checkName(name, member)) return false;
  if (member.back() == '/') return fail("member name names a folder: " + member);
  if (size > kMaxMember) return fail("member too large: " + member);
  if (!addParents(member)) return false;
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  // Hands out the next piece until none is left: 100000 bytes go as 65536, then 34464, then 0.
  // With size 0, data is not touched and an empty member is written.
  bool ok = writeMember(m_zip, member, std::time(nullptr), [&](char* out, std::size_t cap) {
    std::size_t n = std::min(cap, left);
    if (n) std::copy(p, p + n, out);
    p += n;
    left -= n;
    return static_cast<long>(n);
  });
  if (!ok) return fail("cannot write member " + member + " to " + m_path);
  // Noted only after success, so that a failed addition does not mark an older member as replaced.
  noteMember(member);
  return true;
}

bool CPkgWriter::addFile(const std::string& diskPath, std::string_view name) {
  std::string member;
  if (!checkName(name, member)) return false;
  if (member.back() == '/') return fail("member name names a folder: " + member);
  const std::string fs = fileSystemPath(diskPath);
  struct stat st {};
  if (::stat(fs.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a readable file: " + diskPath);
  if (static_cast<unsigned long long>(st.st_size) > kMaxMember) return fail("file too large: " + diskPath);
  // The disk file is opened before any parent folder is written, so a file that cannot be opened
  // adds nothing to the package.
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(fs.c_str(), "rb"));
  if (!f) return fail("cannot open file: " + diskPath);
  if (!addParents(member)) return false;
  // The member carries the file's own modification time, whereas addBytes uses the current time.
  bool ok = writeMember(m_zip, member, st.st_mtime, [&](char* out, std::size_t cap) {
    std::size_t n = std::fread(out, 1, cap, f.get());
    // fread gives 0 both at the end and on an error; ferror tells them apart, and the negative
    // value makes writeMember fail.
    if (n == 0 && std::ferror(f.get())) return -1L;
    return static_cast<long>(n);
  });
  if (!ok) return fail("cannot write member " + member + " from " + diskPath);
  noteMember(member);
  return true;
}

bool CPkgWriter::close() {
  // With nothing open this is a success, so close() may be called repeatedly, as open() and the
  // destructor do.
  if (!m_zip) return true;
  const bool ok = zipClose(m_zip, nullptr) == ZIP_OK;
  m_zip = nullptr;
  m_names.clear();
  if (!ok) return fail("cannot finish package file: " + m_path);
  const bool replaced = m_replaced;
  m_replaced = false;
  // Has to follow zipClose, which is what writes the directory to disk. m_replaced is reset
  // beforehand, so the edit is tried once per session.
  if (replaced && !dropShadowedEntries(fileSystemPath(m_path)))
    return fail("cannot drop replaced members from package file: " + m_path);
  return true;
}

}  // namespace Bundle
