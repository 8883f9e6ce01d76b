// faultpost <dump file> [user id]: writes a readable report beside the dump and exits.
// Nothing is sent anywhere.
#include <cstdio>
#include <string>

#include "DumpReport.h"

int main(int argc, char** argv) {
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
