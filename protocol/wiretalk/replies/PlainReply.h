#pragma once
// Plain replies as rows: the fields in wire order, each with the text traced when
// it cannot be read, then one report of what was read. Replies with lists, counts,
// result codes or pending requests keep a function of their own (internal).
#include <cstdint>
#include <string>
#include <vector>

#include "wiretalk/replies/ReplyReading.h"

namespace ac::replies {

enum class FieldKind : uint8_t {
  kEnd,
  kU8,
  kU16,
  kU32,
  kString,  // a whole string (its length is the value)
  kText,    // a text of at most `keep` bytes, terminated (its length is the value)
};

struct PlainField {
  FieldKind kind;
  const char* trace;
  uint16_t keep = 0;
};

constexpr size_t kPlainFields = 5;

// What a plain reply read: numbers as values, texts as a pointer and their length.
struct PlainValues {
  int operator[](size_t i) const { return values[i]; }
  const char* text(size_t i) const { return texts[i]; }

  int values[kPlainFields] = {};
  const char* texts[kPlainFields] = {};
  std::string strings[kPlainFields];
  std::vector<char> buffers[kPlainFields];
};

using PlainReport = void (*)(ResponseBase& handler, const PlainValues& v);

struct PlainRow {
  uint16_t command;
  PlainField fields[kPlainFields];
  PlainReport report;
  bool needsHandler = false;  // refused (-1) before reading when no handler is registered
};

constexpr PlainField U8(const char* trace) { return {FieldKind::kU8, trace}; }
constexpr PlainField U16(const char* trace) { return {FieldKind::kU16, trace}; }
constexpr PlainField U32(const char* trace) { return {FieldKind::kU32, trace}; }
constexpr PlainField STR(const char* trace) { return {FieldKind::kString, trace}; }
constexpr PlainField TEXT(uint16_t keep, const char* trace) { return {FieldKind::kText, trace, keep}; }

inline int readPlain(const PlainRow& row, Reply& r) {
  if (row.needsHandler && !r.handler()) return r.fail("ResponseBase is NULL"), -1;
  PlainValues v;
  for (size_t i = 0; i < kPlainFields && row.fields[i].kind != FieldKind::kEnd; ++i) {
    const PlainField& f = row.fields[i];
    int& value = v.values[i];
    switch (f.kind) {
      case FieldKind::kU8: AC_READ(r.u8(value, f.trace)); break;
      case FieldKind::kU16: AC_READ(r.u16(value, f.trace)); break;
      case FieldKind::kU32: AC_READ(r.u32(value, f.trace)); break;
      case FieldKind::kString:
        AC_READ(r.string(v.strings[i], value, f.trace));
        v.texts[i] = v.strings[i].c_str();
        break;
      case FieldKind::kText:
        AC_READ(r.text(v.buffers[i], f.keep, value, f.trace));
        v.texts[i] = v.buffers[i].data();
        break;
      case FieldKind::kEnd: break;
    }
  }
  if (ResponseBase* handler = r.handler()) row.report(*handler, v);
  return 0;
}

// Runs the command's plain row when it has one; false when it has none.
template <size_t N>
bool dispatchPlain(const PlainRow (&rows)[N], Reply& r, int& result) {
  for (const PlainRow& row : rows)
    if (row.command == r.command) {
      result = readPlain(row, r);
      return true;
    }
  return false;
}

}  // namespace ac::replies

// The report of a plain row: `h` is the handler, `v` what was read.
#define AC_PLAIN_REPORT(call) [](ResponseBase& h, const ac::replies::PlainValues& v) { (void)v, h.call; }
