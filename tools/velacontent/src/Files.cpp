/*
 * Writes and reads whole files as raw bytes, and escapes text for XML attributes.
 */
#include "velacontent/Files.h"

#include <fstream>
#include <iterator>

namespace velacontent {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings a late write error, such as a full disk, into the result.
  return static_cast<bool>(out.flush());
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string xmlAttribute(const std::string& utf8) {
  std::string out;
  // Bytes of multi-byte UTF-8 characters never equal these four, so they pass unchanged. Text that
  // is already escaped would be escaped twice.
  for (const char c : utf8) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

}  // namespace velacontent
