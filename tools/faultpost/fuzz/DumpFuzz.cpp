// Crash dumps: any text is either refused or parsed and reported without fault. Module
// paths are dropped so the report reads no files.
#include <cstdint>
#include <string>

#include "DumpReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  faultpost::Dump dump;
  std::string error;
  if (!faultpost::parseDump(text, &dump, &error)) return 0;
  for (faultpost::Mapping& m : dump.maps)
    if (!m.path.empty() && m.path[0] == '/') m.path = "anonymous";
  faultpost::buildReport(dump, "/fuzz.dmp", "1");
  return 0;
}
