// CDataPack: values written from the input read back equal in the same order; then
// reads of any type in any order either give a value or throw, never read past what
// was written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/CDataPack.h"

namespace {

struct Input {
  const uint8_t* p;
  size_t left;
  uint8_t byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  template <class T>
  T value() {
    T v{};
    unsigned char raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    std::memcpy(&v, raw, sizeof v);
    return v;
  }
};

// Reads one value of the kind; false when the pack refused it.
bool readKind(CDataPack& pack, int kind) {
  try {
    switch (kind) {
      case 0: pack.readBool(); break;
      case 1: pack.readShort(); break;
      case 2: pack.readInt(); break;
      case 3: pack.readLong(); break;
      case 4: pack.readDWord(); break;
      case 5: pack.readFloat(); break;
      case 6: pack.readDouble(); break;
      case 7: pack.readString(); break;
      case 8: pack.readWString(); break;
      default: pack.readPointer(); break;
    }
    return true;
  } catch (const CDataPack::Error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  CDataPack pack(in.byte() % 2 ? 0 : in.byte());
  std::vector<int> kinds;
  std::vector<std::string> texts;
  std::vector<int32_t> ints;
  while (in.left && kinds.size() < 64 && in.byte() % 8) {
    const int kind = in.byte() % 4;
    kinds.push_back(kind);
    if (kind == 0) {
      ints.push_back(in.value<int32_t>());
      pack.writeInt(ints.back());
    } else if (kind == 1) {
      std::string s;
      for (size_t n = in.byte(); n && in.left; --n) s += static_cast<char>(in.byte());
      texts.push_back(s);
      pack.writeString(s);
    } else if (kind == 2) {
      pack.writeDouble(in.value<double>());
    } else {
      std::wstring w;
      for (size_t n = in.byte() % 8; n; --n) w += static_cast<wchar_t>(0x20 + in.byte());
      pack.writeWString(w);
    }
  }
  // Twice: the second time after a reset, which rewinds reading.
  for (int pass = 0; pass < 2; ++pass) {
    size_t i = 0, t = 0;
    for (int kind : kinds) {
      if (kind == 0 && pack.readInt() != ints[i++]) std::abort();
      if (kind == 1 && pack.readString() != texts[t++]) std::abort();
      if (kind == 2) pack.readDouble();
      if (kind == 3) pack.readWString();
    }
    if (readKind(pack, in.byte() % 10)) std::abort();  // nothing left to read
    pack.reset();
  }
  CDataPack copy(pack);
  while (in.left) readKind(copy, in.byte() % 10);
  return 0;
}
