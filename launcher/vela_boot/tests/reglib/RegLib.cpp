// A library for the registration tests: DllRegisterServer appends one line to the file
// named by VELA_BOOT_TEST_REG_LOG and answers REG_RESULT; without REG_RESULT there is
// no entry point at all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef REG_RESULT
extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {
  if (const char* path = std::getenv("VELA_BOOT_TEST_REG_LOG")) {
    if (std::FILE* f = std::fopen(path, "a")) {
      std::fputs(REG_NAME "\n", f);
      std::fclose(f);
    }
  }
  return REG_RESULT;
}
#endif

extern "C" __attribute__((visibility("default"))) int vela_boot_reglib_present() { return 1; }
