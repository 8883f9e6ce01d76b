// velacontent: writes the default content (songs with their song list and database, the
// shown score's training data, goods with their catalogue, database, menu and pictures)
// into a media folder and the program folder beside it.
#include <cstdio>
#include <string>

#include "velacontent/Content.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velacontent <media folder>\n");
    return 2;
  }
  std::string error;
  if (!velacontent::writeContent(argv[1], error)) {
    std::fprintf(stderr, "velacontent: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
