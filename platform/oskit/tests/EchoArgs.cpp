// Child program of the spawn tests: writes argv[2..] to the file argv[1], each argument
// followed by a NUL byte, and exits with the number of arguments written.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 101;
  for (int i = 2; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
  std::fclose(f);
  return argc - 2;
}
