// The log uploader's input from the main program: the settings of the environment and
// the command line, as the words the system split it into. The input is split at zero
// bytes: the clock, the time limit, then the words. Any input gives settings with a time
// limit and five fields without line breaks.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReportPost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back() += static_cast<char>(data[i]);
  }
  words.resize(std::max<size_t>(words.size(), 2));
  ::setenv("VELA_REPORTPOST_NOW", words[0].c_str(), 1);
  ::setenv("VELA_REPORTPOST_TIME_LIMIT_MS", words[1].c_str(), 1);
  const reportpost::Settings settings = reportpost::settingsFromEnvironment();
  if (settings.timeLimitMs == 0) std::abort();

  const reportpost::CommandLine cmd = reportpost::parseCommandLine({words.begin() + 2, words.end()});
  for (const std::string* field : {&cmd.host, &cmd.programFolder, &cmd.logFolder})
    if (field->find('\n') != std::string::npos) std::abort();
  return 0;
}
