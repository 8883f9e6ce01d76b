/*
 * Reads a regular file into memory in one call. It opens the path without blocking, judges type
 * and size from the open descriptor, then reads up to the size seen at that moment.
 */
#include "FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace faultpost {

bool readRegularFile(const std::string& path, size_t maxSize, std::string* bytes, std::string* error) {
  // O_NONBLOCK: opening a FIFO without a writer would wait for one otherwise.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // Asks the descriptor, not the path, so the file examined is the one read even if the name is
  // replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    *error = "cannot examine " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    ok = false;
    *error = path + " is not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > maxSize) {
    ok = false;
    *error = path + " is too large";
  }
  if (ok) {
    bytes->assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // read may return less than asked for, so the loop goes on from `got`.
    while (got < bytes->size()) {
      const ssize_t n = ::read(fd, &(*bytes)[got], bytes->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        *error = "cannot read " + path + ": " + std::strerror(errno);
        break;
      }
      if (n == 0) break;  // shrank meanwhile
      got += static_cast<size_t>(n);
    }
    // Cuts off the zero filling that no data replaced.
    bytes->resize(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace faultpost
