#include "oskit/Profile.h"

#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "oskit/Trace.h"

namespace Os {
namespace {

std::mutex& writeMutex() {
  static std::mutex m;
  return m;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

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
    if (x >= 0x81 && x <= 0xFE && i + 1 < a.size()) {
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

Text load(const std::string& path) {
  Text t;
  std::ifstream f(path, std::ios::binary);
  if (!f) return t;
  t.exists = true;
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
  t.crlf = all.find("\r\n") != std::string::npos || all.empty();
  size_t pos = 0;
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
  return trim(close == std::string_view::npos ? line : line.substr(0, close));
}

// A key line gives its key and value (a line without '=' is a key with an empty value).
bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  line = trim(line);
  if (line.empty() || line[0] == ';' || line[0] == '[') return false;
  const size_t eq = line.find('=');
  key = trim(line.substr(0, eq));
  value = eq == std::string_view::npos ? std::string_view() : trim(line.substr(eq + 1));
  return true;
}

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// Line range [begin, end) of the first section of that name, begin being its header.
bool findSection(const Text& t, std::string_view name, size_t& begin, size_t& end) {
  for (size_t i = 0; i < t.lines.size(); ++i) {
    auto s = sectionName(t.lines[i]);
    if (!s || !sameName(*s, name)) continue;
    begin = i;
    end = i + 1;
    while (end < t.lines.size() && !sectionName(t.lines[end])) ++end;
    return true;
  }
  return false;
}

std::optional<std::string> lookup(const Text& t, std::string_view section, std::string_view key) {
  size_t b, e;
  if (!findSection(t, section, b, e)) return std::nullopt;
  for (size_t i = b + 1; i < e; ++i) {
    std::string_view k, v;
    if (keyLine(t.lines[i], k, v) && sameName(k, key)) return std::string(unquote(v));
  }
  return std::nullopt;
}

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
  if (list.size() + 1 <= size) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    if (list.empty() && size >= 2) buf[1] = '\0';
    return static_cast<uint32_t>(list.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, list.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

std::string_view defaultText(const char* def) {
  std::string_view d = def ? def : "";
  while (!d.empty() && isBlank(d.back())) d.remove_suffix(1);
  return d;
}

bool hasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

}  // namespace

CProfile::CProfile(std::string path) : path_(std::move(path)) {}

uint32_t CProfile::getString(const char* section, const char* key, const char* def, char* buf, uint32_t size) const {
  const Text t = load(path_);
  if (!section) {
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
  if (section && key) {
    const auto value = lookup(load(path_), section, key);
    return value ? *value : std::string(defaultText(def));
  }
  std::vector<char> buf(64 * 1024);
  const uint32_t n = getString(section, key, def, buf.data(), static_cast<uint32_t>(buf.size()));
  return std::string(buf.data(), n);
}

int CProfile::getInt(const char* section, const char* key, int def) const {
  if (!section || !key) return def;
  const auto value = lookup(load(path_), section, key);
  if (!value || value->empty()) return def;
  const char* p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t n = 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + (*p++ - '0');
    if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;  // keeps the parse bounded; the result wraps as a 32-bit value
  }
  return static_cast<int>(static_cast<uint32_t>(negative ? -n : n));
}

bool CProfile::writeString(const char* section, const char* key, const char* value) {
  if (!section || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
      std::strchr(section, ']') || (key && (std::strchr(key, '=') || !*key))) {
    trace("profile %s: refused write of [%s] %s\n", path_.c_str(), section ? section : "(null)", key ? key : "(null)");
    return false;
  }
  std::lock_guard<std::mutex> lock(writeMutex());
  Text t = load(path_);
  size_t b = 0, e = 0;
  const bool found = findSection(t, section, b, e);
  if (!key) {
    if (!found) return true;
    t.lines.erase(t.lines.begin() + b, t.lines.begin() + e);
  } else if (!found) {
    if (!value) return true;
    t.lines.push_back(std::string("[") + section + "]");
    t.lines.push_back(std::string(key) + "=" + value);
  } else {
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
        t.lines[at] = std::string(k) + "=" + value;  // the key keeps its spelling
      } else {
        t.lines.erase(t.lines.begin() + at);
      }
    } else if (value) {
      // After the section's last non-blank line.
      size_t pos = e;
      while (pos > b + 1 && trim(t.lines[pos - 1]).empty()) --pos;
      t.lines.insert(t.lines.begin() + pos, std::string(key) + "=" + value);
    } else {
      return true;
    }
  }

  // Written beside the file and renamed over it, so a failed write leaves the old file.
  const char* eol = t.crlf ? "\r\n" : "\n";
  std::string out;
  for (const auto& line : t.lines) out.append(line).append(eol);
  const std::string tmp = path_ + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    trace("profile %s: cannot write: %s\n", path_.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
    trace("profile %s: cannot write: %s\n", path_.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace Os
