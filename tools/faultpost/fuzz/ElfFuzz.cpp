// ELF symbol reader: any file is refused or read; look-ups of any address stay inside it.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "ElfSymbols.h"
#include "ScratchDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzscratch::file("module.so");
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  faultpost::ElfSymbols elf;
  std::string error;
  if (!elf.load(path, &error)) return 0;
  for (size_t at = 0; at + 8 <= size && at < 64 * 8; at += 8) {
    uint64_t v;
    std::memcpy(&v, data + at, 8);
    uint64_t address = 0, offset = 0;
    std::string name;
    if (elf.fileOffsetToAddress(v, &address)) elf.lookup(address, &name, &offset);
    elf.lookup(v, &name, &offset);
  }
  return 0;
}
