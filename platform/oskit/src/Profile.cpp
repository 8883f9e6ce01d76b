// Private-profile files, and the whole-file replacement they and other settings files
// are written with.
#include "oskit/Profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "oskit/AtomicFile.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace Os {
namespace {

// writeString takes this first, then the file lock, and replaceFile takes replaceMutex inside
// both. Keep that order, or two threads could block each other.
std::mutex& writeMutex() {
  static std::mutex m;
  return m;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Gives a view into s, so the text behind it must stay alive while the result is used.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// ASCII case-insensitive; the second byte of a GBK character is never folded.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    // The second byte can lie in the range of ASCII letters, so folding it could make two
    // different characters equal. Both bytes are compared as they are.
    if (Os::gbkCharLength(a, i) == 2) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

struct Text {
  std::vector<std::string> lines;
  bool crlf = true;  // line ends of a new file, as Windows writes them
  bool exists = false;
};

// A file that cannot be opened gives no lines, so reads fall back to their defaults.
Text load(const std::string& path) {
  Text t;
  std::ifstream f(path, std::ios::binary);
  if (!f) return t;
  t.exists = true;
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Left in, the UTF-8 mark would hide a section header on the first line. It is not put back when
  // the file is written.
  if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
  // One CRLF anywhere makes every line end CRLF on the next write.
  t.crlf = all.find("\r\n") != std::string::npos || all.empty();
  size_t pos = 0;
  // A last line without a line end counts, and a final line end adds no empty line: "a\nb" and
  // "a\nb\n" both give two lines.
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    t.lines.push_back(std::move(line));
    pos = end + 1;
  }
  return t;
}

// A section header gives its name.
std::optional<std::string_view> sectionName(std::string_view line) {
  line = trim(line);
  if (line.empty() || line[0] != '[') return std::nullopt;
  line.remove_prefix(1);
  const size_t close = line.find(']');
  // Text after the "]" is ignored and a missing "]" is accepted: "[ a ] x" and "[a" both name a.
  return trim(close == std::string_view::npos ? line : line.substr(0, close));
}

// A key line gives its key and value (a line without '=' is a key with an empty value).
bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  line = trim(line);
  if (line.empty() || line[0] == ';' || line[0] == '[') return false;
  const size_t eq = line.find('=');
  // Only the first "=" splits: "a = b=c" gives a and b=c. Without one, eq is npos and substr takes
  // the whole line as the key.
  key = trim(line.substr(0, eq));
  value = eq == std::string_view::npos ? std::string_view() : trim(line.substr(eq + 1));
  return true;
}

// Removes one pair of matching quotes. The size test keeps a lone quote from counting as both
// ends.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Line range [begin, end) of the first section of that name, begin being its header.
bool findSection(const Text& t, std::string_view name, size_t& begin, size_t& end) {
  for (size_t i = 0; i < t.lines.size(); ++i) {
    auto s = sectionName(t.lines[i]);
    if (!s || !sameName(*s, name)) continue;
    begin = i;
    // The section runs to the next header of whatever name, or to the end of the file.
    end = i + 1;
    while (end < t.lines.size() && !sectionName(t.lines[end])) ++end;
    return true;
  }
  return false;
}

// No result means the entry is absent, while an entry with an empty value gives an empty string.
// Callers use their default on the first, so the two must stay apart. The first matching key wins.
std::optional<std::string> lookup(const Text& t, std::string_view section, std::string_view key) {
  size_t b, e;
  if (!findSection(t, section, b, e)) return std::nullopt;
  for (size_t i = b + 1; i < e; ++i) {
    std::string_view k, v;
    if (keyLine(t.lines[i], k, v) && sameName(k, key)) return std::string(unquote(v));
  }
  return std::nullopt;
}

// Cuts what does not fit and returns the length without the NUL: "hello" into 4 bytes stores "hel"
// and gives 3.
uint32_t copyText(std::string_view s, char* buf, uint32_t size) {
  if (!buf || size == 0) return 0;
  const uint32_t n = s.size() < size - 1 ? static_cast<uint32_t>(s.size()) : size - 1;
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  return n;
}

// A list of NUL-terminated names, ending in another NUL.
uint32_t copyList(const std::vector<std::string>& names, char* buf, uint32_t size) {
  if (!buf || size == 0) return 0;
  std::string list;
  for (const auto& n : names) list.append(n).push_back('\0');
  // Names a and b make "a\0b\0", 4 bytes, so a size of 5 is needed to add the closing NUL; the
  // return value is 4.
  if (list.size() + 1 <= size) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    // An empty list has no name to supply the first NUL, so a second one is added where there is
    // room. Readers that look for two in a row then stop.
    if (list.empty() && size >= 2) buf[1] = '\0';
    return static_cast<uint32_t>(list.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  // The last two bytes are kept for the NULs: "a\0b\0" with a size of 4 keeps "a\0", adds two NULs
  // and gives 2.
  std::memcpy(buf, list.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

// Null counts as empty. Blanks are cut at the end only; leading ones stay. The view points into
// def.
std::string_view defaultText(const char* def) {
  std::string_view d = def ? def : "";
  while (!d.empty() && isBlank(d.back())) d.remove_suffix(1);
  return d;
}

// Entries are single lines, so a line break in a name or value would spill into lines of its own.
// Null counts as having none, because writeString accepts a null key or value.
bool hasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// An exclusive advisory lock on the file itself, held from reading to the rename. A
// writer that got the lock on a file another one has just replaced retries on the new
// one. A file made only to be locked goes again when nothing is written.
class FileLock {
 public:
  bool acquire(const std::string& path) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      m_created = false;
      m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (m_fd < 0 && errno == ENOENT) {
        // O_EXCL shows whether this call made the file, which discardIfUnused needs to know. When
        // another process creates it first, EEXIST sends the loop back to open that one.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        m_created = m_fd >= 0;
        if (m_fd < 0 && errno == EEXIST) continue;
      }
      if (m_fd < 0) return false;
      int rc;
      while ((rc = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
      }
      struct stat held, now;
      // replaceFile renames a new file over the path, so the lock may arrive on an inode the path
      // no longer names. Such a lock would not hold off writers of the new file. Comparing device
      // and inode shows it, and the next attempt opens the path again.
      if (rc == 0 && ::fstat(m_fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
          held.st_ino == now.st_ino) {
        m_path = path;
        return true;
      }
      ::close(m_fd);
      m_fd = -1;
      if (rc != 0) return false;
    }
    return false;
  }
  // Drops a file this lock created when it was not written after all.
  void discardIfUnused() {
    struct stat st;
    // A link count of 0 means the held file has lost its name, and whatever the path names by then
    // must stay.
    if (m_fd >= 0 && m_created && ::fstat(m_fd, &st) == 0 && st.st_size == 0 && st.st_nlink > 0)
      ::unlink(m_path.c_str());
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // releases the lock
  }

 private:
  int m_fd = -1;
  bool m_created = false;
  std::string m_path;
};

// Applies one write to the lines; false when the text stays as it is.
bool change(Text& t, const char* section, const char* key, const char* value) {
  // A null key deletes the whole section and a null value deletes one key. Deleting something
  // absent returns false, so the caller leaves the file alone.
  size_t b = 0, e = 0;
  const bool found = findSection(t, section, b, e);
  if (!key) {
    if (!found) return false;
    // Takes the header and every line up to the next header, comments included.
    t.lines.erase(t.lines.begin() + b, t.lines.begin() + e);
  } else if (!found) {
    if (!value) return false;
    t.lines.push_back(std::string("[") + section + "]");
    t.lines.push_back(std::string(key) + "=" + value);
  } else {
    // e lies past the section's last line, so at == e afterwards means the key was not found.
    size_t at = e;
    for (size_t i = b + 1; i < e; ++i) {
      std::string_view k, v;
      if (keyLine(t.lines[i], k, v) && sameName(k, key)) {
        at = i;
        break;
      }
    }
    if (at != e) {
      if (value) {
        std::string_view k, v;
        keyLine(t.lines[at], k, v);
        // k points into the line being replaced. The new string is complete before the assignment,
        // so the view is still valid while it is read.
        t.lines[at] = std::string(k) + "=" + value;  // the key keeps its spelling
      } else {
        t.lines.erase(t.lines.begin() + at);
      }
    } else if (value) {
      // After the section's last non-blank line.
      size_t pos = e;
      while (pos > b + 1 && trim(t.lines[pos - 1]).empty()) --pos;
      // With the lines [a], x=1, an empty one and [b], pos moves from 3 to 2: the new key lands
      // under x=1 and the empty line still separates the sections.
      t.lines.insert(t.lines.begin() + pos, std::string(key) + "=" + value);
    } else {
      return false;
    }
  }

  return true;
}

}  // namespace

CProfile::CProfile(std::string path) : path_(std::move(path)) {}

uint32_t CProfile::getString(const char* section, const char* key, const char* def, char* buf, uint32_t size) const {
  // The file is read again on each call, so changes made by other processes are seen.
  const Text t = load(path_);
  if (!section) {
    // Names are listed in file order, and a name that occurs twice is listed twice.
    std::vector<std::string> names;
    for (const auto& line : t.lines)
      if (auto s = sectionName(line)) names.emplace_back(*s);
    return copyList(names, buf, size);
  }
  if (!key) {
    std::vector<std::string> keys;
    size_t b, e;
    if (findSection(t, section, b, e)) {
      for (size_t i = b + 1; i < e; ++i) {
        std::string_view k, v;
        if (keyLine(t.lines[i], k, v)) keys.emplace_back(k);
      }
    }
    return copyList(keys, buf, size);
  }
  const auto value = lookup(t, section, key);
  return copyText(value ? std::string_view(*value) : defaultText(def), buf, size);
}

std::string CProfile::getString(const char* section, const char* key, const char* def) const {
  // A single value skips the fixed buffer, so its length is not limited.
  if (section && key) {
    const auto value = lookup(load(path_), section, key);
    return value ? *value : std::string(defaultText(def));
  }
  // A null section or key asks for a list. The names in it are separated by NULs, so the result is
  // built from the returned length; a list too long for the buffer is cut by copyList.
  std::vector<char> buf(64 * 1024);
  const uint32_t n = getString(section, key, def, buf.data(), static_cast<uint32_t>(buf.size()));
  return std::string(buf.data(), n);
}

int CProfile::getInt(const char* section, const char* key, int def) const {
  if (!section || !key) return def;
  const auto value = lookup(load(path_), section, key);
  // Only a missing or empty value gives def. Parsing stops at the first character that is not a
  // digit, so "12px" gives 12 and "abc" gives 0.
  if (!value || value->empty()) return def;
  const char* p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t n = 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + (*p++ - '0');
    if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;  // keeps the parse bounded; the result wraps as a 32-bit value
  }
  // "4294967295" and "-1" both come out as -1.
  return static_cast<int>(static_cast<uint32_t>(negative ? -n : n));
}

bool CProfile::writeString(const char* section, const char* key, const char* value) {
  // A "]" would end the section name early and a "=" the key, so neither would be found again
  // under the name given. The null test on section comes first because strchr needs a string.
  if (!section || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || std::strchr(section, ']') ||
      (key && (std::strchr(key, '=') || !*key))) {
    trace("profile %s: refused write of [%s] %s\n", path_.c_str(), section ? section : "(null)", key ? key : "(null)");
    return false;
  }
  std::lock_guard<std::mutex> lock(writeMutex());
  // Resolves links first, so the file behind a link is locked and replaced and the link itself
  // stays.
  const std::string target = writeTarget(path_);
  FileLock fileLock;
  if (!fileLock.acquire(target)) {
    trace("profile %s: cannot lock: %s\n", path_.c_str(), std::strerror(errno));
    return false;
  }
  // Read only once the lock is held; an earlier read could miss another writer's change, and this
  // write would then undo it.
  Text t = load(target);
  // Nothing to change counts as success, and a file created just for the lock is removed.
  if (!change(t, section, key, value)) {
    fileLock.discardIfUnused();
    return true;
  }

  const char* eol = t.crlf ? "\r\n" : "\n";
  std::string out;
  for (const auto& line : t.lines) out.append(line).append(eol);
  std::string error;
  if (!replaceFile(target, out, &error)) {
    trace("profile %s: %s\n", path_.c_str(), error.c_str());
    fileLock.discardIfUnused();
    return false;
  }
  return true;
}

}  // namespace Os

namespace Os {

// ---------------------------------------------------------------- whole-file replacement

namespace {

// One replacement at a time per process: threads share the pid in the temporary name.
std::mutex& replaceMutex() {
  static std::mutex m;
  return m;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare name lies in the current folder, and "/a" lies in "/".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns false so that callers can return its result directly. It reads errno, so no call that
// may change errno should come between the failure and this one.
bool setError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept only part of the bytes; the next turn goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// "<name>.tmp<pid>" files beside the target whose writer no longer runs. Our own pid's
// file is a leftover too: replacements of this process do not overlap.
void removeStaleTemps(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = name + ".tmp";
  const long self = static_cast<long>(::getpid());
  while (const dirent* e = ::readdir(dir)) {
    const char* entry = e->d_name;
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) continue;
    const char* digits = entry + prefix.size();
    // The rest of the name must be 1 to 9 digits, which fits a long and leaves other files with
    // the same prefix alone.
    if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 9) continue;
    const long pid = std::strtol(digits, nullptr, 10);
    // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH means it is
    // gone; a running process of another user gives EPERM, and its file stays.
    const bool dead = pid == self || (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
    if (!dead) continue;
    const std::string stale = folder + "/" + entry;
    if (::unlink(stale.c_str()) == 0) trace("removed stale temporary file %s\n", stale.c_str());
  }
  ::closedir(dir);
}

}  // namespace

std::string writeTarget(const std::string& path) {
  std::string p = path;
  // The limit ends a loop of links; the path reached by then is returned.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    // A path that does not exist is returned as it is, so a new file can be made there, also at
    // the far end of a dangling link.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), &link[0], link.size());
    if (n <= 0) return p;
    link.resize(static_cast<size_t>(n));
    // A relative link starts from the folder that holds it: /a/b pointing to c/d gives /a/c/d.
    p = link[0] == '/' ? link : folderOf(p) + "/" + link;
  }
  return p;
}

// removeStaleTemps recognizes files by this same pattern, so the two must change together.
std::string tempFileFor(const std::string& target, long pid) { return target + ".tmp" + std::to_string(pid); }

// Writes a temporary file and renames it over the target, so a reader finds the old content or the
// new, not a part of either. The temporary file sits in the target's folder because rename works
// only within one file system.
bool replaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  std::lock_guard<std::mutex> lock(replaceMutex());
  const std::string target = writeTarget(path);
  const std::string folder = folderOf(target);
  removeStaleTemps(folder, nameOf(target));

  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    // stat succeeded, so errno holds no cause; setError needs one for its message.
    errno = EINVAL;
    return setError(error, target + " is not a regular file");
  }
  const std::string tmp = tempFileFor(target, static_cast<long>(::getpid()));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return setError(error, "cannot create " + tmp);
  bool ok = true;
  std::string what;
  // A newly created file gets its mode from the umask, so the old permission bits are copied
  // before the rename.
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
    ok = false;
    what = "cannot keep the mode of " + target;
  }
  if (ok && !writeAll(fd, bytes)) {
    ok = false;
    what = "cannot write " + tmp;
  }
  // Flushed before the rename; otherwise a power failure could leave the target's name on a file
  // whose content never reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    what = "cannot flush " + tmp;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    what = "cannot write " + tmp;
  }
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    what = "cannot replace " + target;
  }
  if (!ok) {
    // unlink may change errno, which setError still has to report.
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return setError(error, what);
  }
  // The rename itself reaches the disk with the folder.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a failure to open or flush the folder is not reported.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace Os
