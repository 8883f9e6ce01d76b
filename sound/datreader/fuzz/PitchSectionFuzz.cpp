// The pitch section (B) of a song package beside an empty lyric section.
#include "SectionsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  datreaderfuzz::check(std::string(8, '\0'), std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
