// The log server: the log uploader announces an archive by its name, sends it in chunks
// at growing offsets and finishes it; each packet is answered with its state, and the
// finished archive is kept in the data folder's "logs".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

constexpr size_t kMaxLogName = 128;

// An archive name of the uploader's form: letters, digits, "_", "-", "(", ")" and ".",
// ending in ".zip"; nothing that leaves the folder.
bool archiveName(const std::string& name) {
  if (name.size() < 5 || name.size() > kMaxLogName || name.compare(name.size() - 4, 4, ".zip") != 0 || name[0] == '.')
    return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '(' && c != ')' && c != '.')
      return false;
  return true;
}

}  // namespace

void World::takeLog(Connection& c, const Bytes& frame) {
  if (!allowRequest(c)) return;
  LogPacket packet;
  std::string why;
  if (!decodeLogPacket(frame, packet, why)) {
    closeConnection(c, "bad log packet: " + why);
    return;
  }
  if (!archiveName(packet.name)) {
    closeConnection(c, "a log archive name of another form");
    return;
  }
  if (packet.state == 0) {
    c.logName = packet.name;
    c.logBytes.clear();
  } else if (packet.name != c.logName) {
    closeConnection(c, "a log packet of an archive not announced");
    return;
  }
  if (packet.state == 1) {
    if (packet.offset != c.logBytes.size() || c.logBytes.size() + packet.chunk.size() > m_config.maxLogArchive) {
      closeConnection(c, "a log chunk out of order or past the archive's limit");
      return;
    }
    c.logBytes += packet.chunk;
  }
  if (packet.state == 2) {
    const std::string folder = m_config.dataFolder + "/logs";
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/" + c.logName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, c.logBytes.data(), c.logBytes.size()) == ssize_t(c.logBytes.size());
    if (fd >= 0) written = ::close(fd) == 0 && written;
    if (!written) {
      ::unlink(path.c_str());
      closeConnection(c, "the log archive cannot be written");
      return;
    }
    m_log.line(
        format("log archive %s of %zu bytes from %s kept", c.logName.c_str(), c.logBytes.size(), c.address.c_str()));
    c.logName.clear();
    c.logBytes.clear();
  }
  const Bytes reply = LogReply(packet.state);
  c.out.append(reply);
}

}  // namespace velaworld
