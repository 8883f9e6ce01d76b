#pragma once
// Function symbols of one ELF file (.symtab and .dynsym) and its loadable segments.
#include <cstdint>
#include <string>
#include <vector>

namespace faultpost {

class ElfSymbols {
 public:
  // Reads the file; false (with `error`) when it is not a readable 64-bit ELF file.
  bool load(const std::string& path, std::string* error);

  // The link-time address of a file offset, through the loadable segments.
  bool fileOffsetToAddress(uint64_t offset, uint64_t* address) const;

  // The function containing `address` (or the nearest one below, for symbols without size):
  // its name (demangled) and the offset into it. False when none.
  bool lookup(uint64_t address, std::string* name, uint64_t* offset) const;

 private:
  struct Segment {
    uint64_t offset, fileSize, address;
  };
  struct Symbol {
    uint64_t address, size;
    std::string name;
  };
  std::vector<Segment> m_segments;
  std::vector<Symbol> m_symbols;
};

}  // namespace faultpost
