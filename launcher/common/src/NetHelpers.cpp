#include "common/NetHelpers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// A null or empty name asks for this machine's own host name. Any failure gives an empty list.
std::vector<uint32_t> getHostAddresses(const char* name) {
  std::vector<uint32_t> out;
  std::string host;
  if (name && *name) {
    host = name;
  } else {
    char buf[1024] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return out;
    host = buf;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    out.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
  }
  ::freeaddrinfo(found);
  return out;
}

std::string addressToText(uint32_t a) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
  return buf;
}

// Empty parts are skipped, so "1..2.3.4" still counts four. A fifth part is counted but not
// stored, which makes the result false; values may already be partly written by then.
bool textToVersion(const std::string& text, char separator, uint16_t values[4]) {
  int count = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(separator, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) {
      if (count < 4) values[count] = static_cast<uint16_t>(std::atoi(text.substr(pos, end - pos).c_str()));
      ++count;
    }
    pos = end + 1;
  }
  return count == 4;
}

bool versionToText(std::string& text, char separator, const uint16_t values[4]) {
  char buf[64];
  // Four numbers of at most 5 digits and three separators take 23 characters, well within the
  // buffer.
  std::snprintf(buf, sizeof buf, "%d%c%d%c%d%c%d", values[0], separator, values[1], separator, values[2], separator,
                values[3]);
  text = buf;
  return true;
}
