#include <string>
#include <vector>

#include "ReportPost.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  return reportpost::run(words, reportpost::settingsFromEnvironment());
}
