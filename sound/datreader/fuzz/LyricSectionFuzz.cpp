// The lyric section (A) of a song package beside an empty pitch section.
#include "SectionsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  datreaderfuzz::check(std::string(reinterpret_cast<const char*>(data), size), std::string(4, '\0'));
  return 0;
}
