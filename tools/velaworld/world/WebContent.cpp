// Downloads of the default content over HTTP: files of the content folder by their path
// below "/content/", whole or from a byte on (a resumed download); nothing outside the
// folder is served.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The largest file a download answers with.
constexpr int64_t kMaxDownload = 64 << 20;

// The path's "%xx" decoded; false for a segment that is empty, "." or "..", a backslash
// or a zero byte.
bool contentPath(const std::string& target, std::string& out) {
  out.clear();
  for (size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
      out += char(std::strtol(target.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += target[i];
    }
  }
  if (out.empty() || out.find('\0') != std::string::npos || out.find('\\') != std::string::npos) return false;
  size_t at = 0;
  while (at <= out.size()) {
    const size_t slash = std::min(out.find('/', at), out.size());
    const std::string segment = out.substr(at, slash - at);
    if (segment.empty() || segment == "." || segment == "..") return false;
    at = slash + 1;
  }
  return true;
}

}  // namespace

void World::answerDownload(Connection& c, const std::string& target, int64_t from) {
  std::string relative;
  char folder[PATH_MAX] = {}, file[PATH_MAX] = {};
  const bool found = !m_config.contentFolder.empty() && contentPath(target, relative) &&
                     ::realpath(m_config.contentFolder.c_str(), folder) &&
                     ::realpath((m_config.contentFolder + "/" + relative).c_str(), file);
  // The file itself must lie inside the folder, also through links.
  const std::string inside = std::string(folder) + "/";
  struct stat info {};
  if (!found || std::string(file).compare(0, inside.size(), inside) != 0 || ::stat(file, &info) != 0 ||
      !S_ISREG(info.st_mode) || info.st_size > kMaxDownload) {
    if (m_webNotServedLogged.insert("/content/" + target.substr(0, 128)).second)
      m_log.line(format("download of /content/%s refused: no such file of the content", target.substr(0, 128).c_str()));
    answerHttp(c, 404, "");
    return;
  }
  const int64_t size = info.st_size;
  if (from >= size && size > 0) {
    const std::string head = format(
        "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */%lld\r\n"
        "Content-Length: 0\r\nConnection: close\r\n\r\n",
        static_cast<long long>(size));
    c.out.append(head);
    c.closing = true;
    c.in.clear();
    return;
  }
  std::string bytes;
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && ::lseek(fd, off_t(from), SEEK_SET) == off_t(from)) {
    bytes.resize(size_t(size - from));
    size_t got = 0;
    ssize_t n = 0;
    while (got < bytes.size() && (n = ::read(fd, &bytes[got], bytes.size() - got)) > 0) got += size_t(n);
    bytes.resize(got);
  }
  if (fd >= 0) ::close(fd);
  if (int64_t(bytes.size()) != size - from) {
    answerHttp(c, 500, "");
    return;
  }
  if (from == 0) {
    answerHttp(c, 200, bytes, "application/octet-stream");
    return;
  }
  const std::string head = format(
      "HTTP/1.1 206 Partial Content\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes "
      "%lld-%lld/%lld\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n",
      static_cast<long long>(from), static_cast<long long>(size - 1), static_cast<long long>(size), bytes.size());
  c.out.append(head);
  c.out.append(bytes);
  c.closing = true;
  c.in.clear();
}

}  // namespace velaworld
