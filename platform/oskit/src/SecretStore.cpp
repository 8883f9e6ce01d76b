/*
 * Seals secrets into hex text with a random key that each program keeps in the user's
 * configuration folder. sealSecret and openSecret both get the key through userKey, which finds
 * the file with secretKeyPath and reads it with readKey. Sealing makes a missing key first, by
 * makeFolders and makeKey; opening treats a missing key as a failure. The sealed bytes are nonce,
 * tag and ciphertext in that order, so the text carries what opening needs except the key.
 */
#include "oskit/SecretStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Os {
namespace {

const char kKeyFile[] = "secret.key";
// With libsodium's sizes of 32, 24 and 16 bytes, a 5-byte secret becomes 24 + 16 + 5 = 45 bytes,
// or 90 hex digits.
const size_t kKeySize = crypto_secretbox_KEYBYTES;
const size_t kNonceSize = crypto_secretbox_NONCEBYTES;
const size_t kTagSize = crypto_secretbox_MACBYTES;

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The user's configuration home: an absolute $XDG_CONFIG_HOME, else "<home>/.config"
// with the home from $HOME or the password database.
std::string configHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') home = env;
  if (home.empty()) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  return home.empty() ? std::string() : home + "/.config";
}

// Holds the program's name to one path component, so the key cannot land outside its own folder
// below the configuration home; a NUL would cut the path short.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The key's bytes, wiped when they go.
struct Key {
  unsigned char bytes[kKeySize];
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// Reads a key file of exactly kKeySize bytes. `missing` tells a file that is not there.
bool readKey(const std::string& path, Key& key, bool& missing, std::string* error) {
  missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // Only ENOENT counts as missing. A key that exists but cannot be opened must not lead to a new
    // one, which could not open texts sealed before.
    missing = errno == ENOENT;
    setError(error, systemError("cannot open the key file", path));
    return false;
  }
  struct stat info {};
  size_t got = 0;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(kKeySize);
  while (ok && got < kKeySize) {
    const ssize_t n = ::read(fd, key.bytes + got, kKeySize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok || got != kKeySize) {
    setError(error, "the key file " + path + " is not a key");
    return false;
  }
  return true;
}

// Every folder of the path, mode 0700 where one is made.
bool makeFolders(const std::string& folder, std::string* error) {
  // For "/home/u/.config" this makes "/home", "/home/u" and then the whole path; starting at 1
  // keeps the leading slash from giving an empty part.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      setError(error, systemError("cannot make the folder", part));
      return false;
    }
  }
  return true;
}

// A new random key, written whole to a file of its own and then linked in: a reader never
// sees part of a key, and of two processes making one at once the first link wins.
bool makeKey(const std::string& path, std::string* error) {
  // The pid keeps two processes apart. A leftover from an earlier process with the same pid is
  // removed first, or O_EXCL would refuse the name.
  const std::string temp = path + ".new" + std::to_string(static_cast<long>(getpid()));
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    setError(error, systemError("cannot make the key file", temp));
    return false;
  }
  Key key;
  randombytes_buf(key.bytes, sizeof key.bytes);
  size_t put = 0;
  while (put < kKeySize) {
    const ssize_t n = ::write(fd, key.bytes + put, kKeySize - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  // The bytes must be on disk before the link gives them their final name.
  const bool written = put == kKeySize && ::fsync(fd) == 0;
  ::close(fd);
  bool ok = written;
  if (!written) setError(error, systemError("cannot write the key file", temp));
  // EEXIST means another process has put its key in place. That counts as success, because userKey
  // then reads that file.
  if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    setError(error, systemError("cannot put the key file in place", path));
    ok = false;
  }
  ::unlink(temp.c_str());
  return ok;
}

bool userKey(const std::string& program, Key& key, bool create, std::string* error) {
  if (!sodiumReady()) {
    setError(error, "libsodium did not start");
    return false;
  }
  const std::string path = secretKeyPath(program);
  if (path.empty()) {
    setError(error, "no folder for the key of " + program);
    return false;
  }
  bool missing = false;
  if (readKey(path, key, missing, error)) return true;
  if (!missing || !create) return false;
  if (!makeFolders(path.substr(0, path.rfind('/')), error) || !makeKey(path, error)) return false;
  // Read back from the file, since the key in place may be the one another process made.
  return readKey(path, key, missing, error);
}

}  // namespace

std::string secretKeyPath(const std::string& program) {
  if (!isPlainName(program)) return std::string();
  const std::string home = configHome();
  return home.empty() ? std::string() : home + "/" + program + "/" + kKeyFile;
}

bool sealSecret(const std::string& program, const std::string& plain, std::string& sealed, std::string* error) {
  sealed.clear();
  Key key;
  if (!userKey(program, key, true, error)) return false;
  std::vector<unsigned char> box(kNonceSize + kTagSize + plain.size());
  // A fresh random nonce for each call, so sealing the same secret twice gives different texts.
  randombytes_buf(box.data(), kNonceSize);
  crypto_secretbox_easy(box.data() + kNonceSize, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        box.data(), key.bytes);
  // sodium_bin2hex ends its text with a NUL, hence the extra byte that assign leaves out.
  std::vector<char> hex(box.size() * 2 + 1);
  sodium_bin2hex(hex.data(), hex.size(), box.data(), box.size());
  sealed.assign(hex.data(), box.size() * 2);
  return true;
}

bool openSecret(const std::string& program, const std::string& sealed, std::string& plain) {
  plain.clear();
  if (sealed.size() % 2 != 0 || sealed.size() < 2 * (kNonceSize + kTagSize)) return false;
  std::vector<unsigned char> box(sealed.size() / 2);
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, sodium_hex2bin returns 0 even when it stops at a character that is not
  // hex, so the length and the end are checked as well.
  if (!sodiumReady() ||
      sodium_hex2bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, &end) != 0 ||
      length != box.size() || end != sealed.data() + sealed.size())
    return false;
  Key key;
  // A key made now could not open this text, so none is made.
  if (!userKey(program, key, false, nullptr)) return false;
  // One byte more, so that an empty secret still has a buffer.
  const size_t size = box.size() - kNonceSize - kTagSize;
  std::vector<unsigned char> opened(size + 1);
  // Fails when the key is a different one or the sealed bytes were changed; plain then stays
  // empty.
  if (crypto_secretbox_open_easy(opened.data(), box.data() + kNonceSize, box.size() - kNonceSize, box.data(),
                                 key.bytes) != 0)
    return false;
  plain.assign(reinterpret_cast<const char*>(opened.data()), size);
  sodium_memzero(opened.data(), opened.size());
  return true;
}

}  // namespace Os
