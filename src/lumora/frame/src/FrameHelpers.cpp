/*
 * Converts addresses, paths, numbers and hex text between the forms the frame code uses. Addresses
 * stay in host byte order throughout, so a lookup result can go straight to the formatter. Hex
 * decoding runs through the number parser, one pair of digits at a time. The only shared state is
 * a process-wide program folder that, while not empty, replaces the one the system layer reports.
 */
#include "lumora/frame/FrameHelpers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "oskit/Path.h"

namespace Frame {

namespace {
std::string g_programFolderOverride;
}

std::string ipToString(uint32_t address) {
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::vector<uint32_t> resolveHostAddresses(const char* host) {
  std::vector<uint32_t> result;
  char ownName[256];
  if (!host) {
    if (gethostname(ownName, sizeof(ownName)) != 0) return result;
    // gethostname may leave out the terminator when it has to cut a long name.
    ownName[sizeof(ownName) - 1] = '\0';
    host = ownName;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &list) != 0) return result;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    result.push_back(address);
  }
  freeaddrinfo(list);
  return result;
}

std::string programFolder() { return g_programFolderOverride.empty() ? Os::programFolder() : g_programFolderOverride; }

void setProgramFolderOverride(const std::string& folder) { g_programFolderOverride = folder; }

std::string getAppDirectory() {
  std::string folder = programFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  std::string result = directory;
  if (result.back() != '/') result += '/';
  result += (!name.empty() && name[0] == '/') ? name.substr(1) : name;
  return result;
}

// The sign is taken off first so that the prefix behind it can choose the base: "-0x10" is -16,
// "017" is octal 15, and text without digits gives 0.
int parseNumber(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < text.size() && text[i] == '0') {
    base = 8;
  }
  const long value = std::strtol(text.c_str() + i, nullptr, base);
  return static_cast<int>(negative ? -value : value);
}

bool readHexFile(const std::string& path, std::string& content) {
  content.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int byte = parseNumber("0x" + text.substr(i, 2));
    // A pair without hex digits also parses as 0 and ends the content here, just like a real zero
    // byte: 41 42 00 45 yields "AB".
    if (byte == 0) break;
    content += static_cast<char>(byte);
  }
  return true;
}

std::string toHexPairs(const std::string& content) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(content.size() * 2);
  for (unsigned char c : content) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

}  // namespace Frame
