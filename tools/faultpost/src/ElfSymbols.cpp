/*
 * Finds the function that contains an address in a 64-bit ELF file. load reads the file once and
 * keeps only its loadable segments and its defined, named functions, sorted by address for the
 * binary search in lookup. A caller that holds a file offset first passes it through
 * fileOffsetToAddress and gives the result to lookup. Damaged tables do not fail the load: an
 * entry outside the file ends its table, and an unusable symbol table is skipped.
 */
#include "ElfSymbols.h"

#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "FileRead.h"

namespace faultpost {
namespace {

constexpr size_t kMaxFileSize = 1024ull * 1024 * 1024;

template <typename T>
bool readAt(const std::string& bytes, uint64_t offset, T* out) {
  // Comparing the offset first keeps the subtraction from wrapping; offset + sizeof(T) could wrap
  // for a huge offset. memcpy allows for unaligned records.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(out, bytes.data() + offset, sizeof(T));
  return true;
}

std::string demangle(const std::string& name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  // Names that are not mangled, such as "main", make the call fail and are returned unchanged.
  if (status != 0 || !text) return name;
  std::string out = text;
  std::free(text);
  return out;
}

}  // namespace

bool ElfSymbols::load(const std::string& path, std::string* error) {
  // Cleared before anything can fail, so a failed load leaves the object empty and a second load
  // does not mix two files.
  m_segments.clear();
  m_symbols.clear();
  std::string bytes, why;
  if (!readRegularFile(path, kMaxFileSize, &bytes, &why)) {
    if (error) *error = why;
    return false;
  }

  Elf64_Ehdr eh{};
  if (!readAt(bytes, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) {
    if (error) *error = path + " is not a 64-bit ELF file";
    return false;
  }
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    // Steps by the entry size the header gives, not by sizeof. Entries before the first one that
    // does not fit are kept.
    if (!readAt(bytes, eh.e_phoff + static_cast<uint64_t>(i) * eh.e_phentsize, &ph)) break;
    if (ph.p_type == PT_LOAD) m_segments.push_back({ph.p_offset, ph.p_filesz, ph.p_vaddr});
  }
  std::vector<Elf64_Shdr> sections;
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh{};
    if (!readAt(bytes, eh.e_shoff + static_cast<uint64_t>(i) * eh.e_shentsize, &sh)) break;
    // Order matters: sh_link of a symbol table is an index into this vector.
    sections.push_back(sh);
  }
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_type != SHT_SYMTAB && sh.sh_type != SHT_DYNSYM) continue;
    // The minimum entry size also rules out a division by zero below.
    if (sh.sh_link >= sections.size() || sh.sh_entsize < sizeof(Elf64_Sym)) continue;
    const Elf64_Shdr& strings = sections[sh.sh_link];
    if (strings.sh_offset > bytes.size() || bytes.size() - strings.sh_offset < strings.sh_size) continue;
    const uint64_t count = sh.sh_size / sh.sh_entsize;
    for (uint64_t k = 0; k < count; ++k) {
      Elf64_Sym sym{};
      if (!readAt(bytes, sh.sh_offset + k * sh.sh_entsize, &sym)) break;
      const int type = ELF64_ST_TYPE(sym.st_info);
      // An undefined symbol is an import whose code lies in another module.
      if ((type != STT_FUNC && type != STT_GNU_IFUNC) || sym.st_shndx == SHN_UNDEF || sym.st_value == 0) continue;
      if (sym.st_name >= strings.sh_size) continue;
      const char* start = bytes.data() + strings.sh_offset + sym.st_name;
      const size_t room = strings.sh_size - sym.st_name;
      const size_t len = strnlen(start, room);
      // len == room means that no terminating zero was found inside the string table.
      if (len == 0 || len == room) continue;
      m_symbols.push_back({sym.st_value, sym.st_size, std::string(start, len)});
    }
  }
  // At equal addresses the larger symbol comes first, so the backward walk in lookup tries the
  // smaller one before it: with sizes 0x40 and 0x10, offset 0x20 passes the second and lands in
  // the first.
  std::sort(m_symbols.begin(), m_symbols.end(), [](const Symbol& a, const Symbol& b) {
    return a.address != b.address ? a.address < b.address : a.size > b.size;
  });
  return true;
}

bool ElfSymbols::fileOffsetToAddress(uint64_t offset, uint64_t* address) const {
  for (const Segment& s : m_segments) {
    // With a segment at offset 0x1000 and address 0x2000, offset 0x1010 gives 0x2010.
    if (offset >= s.offset && offset - s.offset < s.fileSize) {
      *address = s.address + (offset - s.offset);
      return true;
    }
  }
  return false;
}

bool ElfSymbols::lookup(uint64_t address, std::string* name, uint64_t* offset) const {
  // Gives the first symbol above the address, so those walked below start at or under it and the
  // subtractions cannot wrap.
  auto it = std::upper_bound(m_symbols.begin(), m_symbols.end(), address,
                             [](uint64_t a, const Symbol& s) { return a < s.address; });
  // Walk back over symbols at lower addresses: the first that covers the address wins;
  // a symbol without size covers up to the next symbol.
  while (it != m_symbols.begin()) {
    --it;
    const Symbol& s = *it;
    const bool covers =
        s.size ? address - s.address < s.size : std::next(it) == m_symbols.end() || address < std::next(it)->address;
    if (covers) {
      *name = demangle(s.name);
      *offset = address - s.address;
      return true;
    }
    // Gives up once a symbol starts more than 16 MiB below, so an address in a gap does not scan
    // the whole table.
    if (address - s.address > (1u << 24)) break;
  }
  return false;
}

}  // namespace faultpost
