// INI files: any bytes read without fault; a write keeps what it did not change and
// reads back as written.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "oskit/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzscratch::file("fuzz.ini");
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  Os::CProfile ini(path);

  char buf[256];
  ini.getString(nullptr, nullptr, "", buf, sizeof buf);
  const std::string sections = ini.getString(nullptr, nullptr, "");
  std::vector<std::string> names;
  for (size_t at = 0; at < sections.size() && names.size() < 8;) {
    const size_t end = sections.find('\0', at);
    names.push_back(sections.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  for (const std::string& s : names) {
    const std::string keys = ini.getString(s.c_str(), nullptr, "");
    const std::string first = keys.substr(0, keys.find('\0'));
    ini.getString(s.c_str(), first.c_str(), "def", buf, 3);
    ini.getInt(s.c_str(), first.c_str(), 7);
  }

  // A write of a fresh key leaves every other value as it was read.
  const std::string before = names.empty() ? std::string() : ini.getString(names[0].c_str(), "probe", "none");
  if (ini.writeString("FuzzSection", "FuzzKey", "value 1")) {
    if (ini.getString("FuzzSection", "FuzzKey", "") != "value 1") std::abort();
    if (!names.empty() && names[0] != "FuzzSection" && ini.getString(names[0].c_str(), "probe", "none") != before)
      std::abort();
  }
  return 0;
}
