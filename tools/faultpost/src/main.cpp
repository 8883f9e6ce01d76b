// faultpost <dump file> [user id]: writes a readable report beside the dump and exits.
// Nothing is sent anywhere.
#include <cstdio>
#include <cstring>
#include <string>

#include "DumpReport.h"

namespace {

const char kUsage[] =
    "usage: faultpost <dump file> [user id]\n"
    "Writes a readable report of the crash dump beside it, as <dump>.txt; nothing is sent.\n"
    "  -h, --help  show this text and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: faultpost <dump file> [user id]\n");
    return 2;
  }
  std::string report, error;
  const int rc = faultpost::run(argv[1], argc > 2 ? argv[2] : "", &report, &error);
  if (rc != 0) {
    std::fprintf(stderr, "faultpost: %s\n", error.c_str());
    return rc;
  }
  std::printf("faultpost: report written to %s\n", report.c_str());
  return 0;
}
