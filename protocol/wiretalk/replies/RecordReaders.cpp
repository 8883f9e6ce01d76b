/*
 * Decodes payload structures that several replies share: user and room records, a table of text
 * cells and bracketed number lists. The record readers take fields in wire order and stop at the
 * first that fails, so a failed record may be half filled. The table is built in one pass from a
 * blob and ends up empty on failure; its cells are then fetched as text or integers.
 */
#include "wiretalk/replies/RecordReaders.h"

#include <cstring>
#include <string>

namespace ac {
namespace {

// Callers write "return fail(...), -1": the comma operator stores the text, drops the false and
// returns the reader's own failure value.
bool fail(const char** failure, const char* text) {
  if (failure) *failure = text;
  return false;
}

// atoi over [begin, end): leading blanks, optional sign, digits; saturates.
int32_t toInt(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int64_t value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // The cap is one above INT32_MAX. Long digit runs cannot overflow int64_t, "-2147483648" still
    // negates to INT32_MIN, and a positive 2147483648 is lowered to 2147483647 below.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

bool readText(BinaryReadStream& in, char* out, uint32_t size, uint32_t* length) {
  // A zero size would make size - 1 wrap to 4294967295 and unbound the read.
  if (!out || size == 0) return false;
  uint32_t n = 0;
  if (!in.ReadBlob(out, size - 1, n)) return false;
  out[n] = '\0';
  if (length) *length = n;
  return true;
}

int readUserRecord(BinaryReadStream& in, UserRecord* r, int listCapacity, const char** failure) {
  uint32_t v32;
  uint8_t v8;
  if (!in.ReadU32(v32)) return fail(failure, "read idx error"), -1;
  r->idx = static_cast<int32_t>(v32);
  if (!readText(in, r->textA)) return fail(failure, "read textA error"), -1;
  if (!readText(in, r->textB)) return fail(failure, "read textB error"), -1;
  if (!readText(in, r->textC)) return fail(failure, "read textC error"), -1;
  if (!readText(in, r->textD)) return fail(failure, "read textD error"), -1;
  if (!readText(in, r->textE)) return fail(failure, "read textE error"), -1;
  if (!readText(in, r->textF)) return fail(failure, "read textF error"), -1;
  if (!in.ReadU32(v32)) return fail(failure, "read userValue error"), -1;
  r->userValue = static_cast<int32_t>(v32);
  if (!in.ReadU8(r->byteA)) return fail(failure, "read byteA error"), -1;
  if (!readText(in, r->textH)) return fail(failure, "read textH error"), -1;
  if (!readText(in, r->textI)) return fail(failure, "read textI error"), -1;
  if (!readText(in, r->textJ)) return fail(failure, "read textJ error"), -1;
  if (!readText(in, r->textK)) return fail(failure, "read textK error"), -1;
  if (!in.ReadU8(r->byteB)) return fail(failure, "read byteB error"), -1;
  if (!readText(in, r->textG)) return fail(failure, "read textG error"), -1;
  if (!in.ReadU8(v8)) return fail(failure, "read flag error"), -1;
  // A zero flag ends the record here, so byteC and listCount keep the caller's zero fill.
  if (v8 == 0) return 0;
  if (!in.ReadU8(r->byteC)) return fail(failure, "read byteC error"), -1;
  uint8_t count;
  if (!in.ReadU8(count)) return fail(failure, "read listCount error"), -1;
  if (!r->list) return fail(failure, "read list is NULL"), -1;
  // With count 10 and capacity 4, kept is 4; a negative capacity keeps none. The loop still reads
  // all 10 values, which leaves the stream behind the list.
  const int kept = count < listCapacity ? count : (listCapacity > 0 ? listCapacity : 0);
  for (int i = 0; i < count; ++i) {
    uint16_t value;
    if (!in.ReadU16(value)) return fail(failure, "read list error"), -1;
    if (i < kept) r->list[i] = value;
  }
  r->listCount = static_cast<uint8_t>(kept);
  return 0;
}

int readCreateRoomEntry(BinaryReadStream& in, RoomEntryRecord* r, const char** failure) {
  uint32_t v32;
  if (!in.ReadU32(v32)) return fail(failure, "read create room playerid is error"), -1;
  r->playerId = static_cast<int32_t>(v32);
  if (!in.ReadU32(v32)) return fail(failure, "read create room id is error"), -1;
  r->roomId = static_cast<int32_t>(v32);
  if (!readText(in, r->ip)) return fail(failure, "read create room ip is error"), -1;
  if (!in.ReadU16(r->port)) return fail(failure, "read create room port is error"), -1;
  if (!readText(in, r->name)) return fail(failure, "read create room name is error"), -1;
  if (!in.ReadU8(r->hasPwd)) return fail(failure, "read create room has pwd is error"), -1;
  if (!in.ReadU8(r->scoreFlag)) return fail(failure, "read create room scoreflag is error"), -1;
  if (!in.ReadU8(r->voteFlag)) return fail(failure, "read create room voteflag is error"), -1;
  if (!in.ReadU8(r->max)) return fail(failure, "read create room max is error"), -1;
  if (!readText(in, r->ip2)) return fail(failure, "read create room ip2 is error"), -1;
  // This form has no valid byte on the wire; the mark is set only after every field was read.
  r->valid = 1;
  return 0;
}

// Fills the same record from another wire order: max follows the id, and valid is read ahead of
// ip2. No player id is sent, so playerId becomes 0.
int readRoomListEntry(BinaryReadStream& in, RoomEntryRecord* r, const char** failure) {
  uint32_t v32;
  if (!in.ReadU32(v32)) return fail(failure, "read create room id is error"), -1;
  r->roomId = static_cast<int32_t>(v32);
  if (!in.ReadU8(r->max)) return fail(failure, "read create room max is error"), -1;
  if (!readText(in, r->ip)) return fail(failure, "read create room ip is error"), -1;
  if (!in.ReadU16(r->port)) return fail(failure, "read create room port is error"), -1;
  if (!readText(in, r->name)) return fail(failure, "read create room name is error"), -1;
  if (!in.ReadU8(r->hasPwd)) return fail(failure, "read create room has pwd is error"), -1;
  if (!in.ReadU8(r->scoreFlag)) return fail(failure, "read create room scoreflag is error"), -1;
  if (!in.ReadU8(r->voteFlag)) return fail(failure, "read create room voteflag is error"), -1;
  if (!in.ReadU8(r->valid)) return fail(failure, "read create room valid is error"), -1;
  if (!readText(in, r->ip2)) return fail(failure, "read create room ip2 is error"), -1;
  r->playerId = 0;
  return 0;
}

ReplyTable::ReplyTable() : pool_(kPoolSize) {}

// The pool keeps its size and old bytes; resetting used_ makes the next fill overwrite them, along
// with text that earlier cell() pointers refer to.
void ReplyTable::clear() {
  rows_ = columns_ = 0;
  used_ = 0;
  cells_.clear();
}

const char* ReplyTable::cell(int row, int column, int* length) const {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  // Cells lie row by row: with 3 columns, row 1 column 2 is index 5.
  const size_t at = size_t(row) * size_t(columns_) + size_t(column);
  if (at >= cells_.size()) return nullptr;
  if (length) *length = cells_[at].second;
  return pool_.data() + cells_[at].first;
}

int readTableBlock(ReplyTable& table, const char* blob, int length, const char** failure) {
  table.clear();
  if (!blob || length < 0) return fail(failure, "ptr error"), 0;
  BinaryReadStream in(blob, static_cast<uint32_t>(length));
  uint16_t rows, columns;
  if (!in.ReadU16(rows)) return fail(failure, "read row num error"), 0;
  if (!in.ReadU16(columns)) return fail(failure, "read col num error"), 0;
  // The counts are signed 16-bit values: 0xFFFF becomes -1 and then 0. A table without rows or
  // columns is still a success.
  const int r = static_cast<int16_t>(rows) > 0 ? static_cast<int16_t>(rows) : 0;
  const int c = static_cast<int16_t>(columns) > 0 ? static_cast<int16_t>(columns) : 0;
  // Every cell takes at least its 2-byte count on the wire.
  if (uint64_t(r) * uint64_t(c) * 2 > in.Remaining()) return fail(failure, "read ptr error"), 0;
  table.rows_ = static_cast<int16_t>(r);
  table.columns_ = static_cast<int16_t>(c);
  table.cells_.reserve(size_t(r) * size_t(c));
  std::string text;
  for (int i = 0; i < r; ++i) {
    for (int j = 0; j < c; ++j) {
      if (table.used_ >= ReplyTable::kPoolSize) return table.clear(), fail(failure, "ptr error"), 0;
      if (!in.ReadString(text)) return table.clear(), fail(failure, "read ptr error"), 0;
      // The extra byte is the terminating zero. At used_ 65530 a 5-byte text just fits; a 6-byte
      // text empties the table and fails.
      if (table.used_ + text.size() + 1 > ReplyTable::kPoolSize) return table.clear(), fail(failure, "ptr error"), 0;
      std::memcpy(table.pool_.data() + table.used_, text.data(), text.size());
      table.pool_[table.used_ + text.size()] = '\0';
      table.cells_.emplace_back(table.used_, static_cast<int>(text.size() + 1));
      table.used_ += static_cast<uint32_t>(text.size() + 1);
    }
  }
  return 1;
}

bool getCellText(const ReplyTable& table, int row, int column, char* out, int capacity) {
  int length = 0;
  const char* text = table.cell(row, column, &length);
  if (!text || !out || length > capacity) return false;
  std::memcpy(out, text, size_t(length));
  return true;
}

bool getCellInt(const ReplyTable& table, int row, int column, int* out) {
  // Room for nine characters and the zero: "123456789" converts, while "1234567890" needs 11 bytes
  // and returns false.
  char buffer[10];
  if (!getCellText(table, row, column, buffer, sizeof buffer)) return false;
  if (out) *out = toInt(buffer, buffer + std::strlen(buffer));
  return true;
}

// For "[5,7][9]" first[0] is 5, second is 7 and 9, first[1] is left untouched and the result is 2.
// Text outside the brackets is skipped.
int parseBracketList(const char* text, int16_t* second, int32_t* first, int groupLimit) {
  constexpr size_t kGroupMax = 199;  // the work buffers held 200 and 20 bytes
  constexpr size_t kFirstMax = 19;
  if (!text || !*text || !second) return 0;
  const char* open = std::strchr(text, '[');
  if (!open) return 0;
  int n = 0;
  // Carries over between groups: in "[1,4][2,]" the second group has nothing behind its comma, so
  // second[1] repeats the 4.
  int16_t current = 0;
  for (;;) {
    // One group beyond the limit fails the whole list, although the arrays already hold the
    // earlier groups.
    if (n >= groupLimit) return 0;
    const char* close = std::strchr(open + 1, ']');
    if (!close) return 0;
    const char* begin = open + 1;
    const size_t size = size_t(close - begin);
    if (size > kGroupMax) return 0;
    if (size > 0) {
      const char* comma = static_cast<const char*>(std::memchr(begin, ',', size));
      if (comma) {
        if (size_t(comma - begin) > kFirstMax) return 0;
        if (first) first[n] = toInt(begin, comma);
        if (comma + 1 < close) current = static_cast<int16_t>(toInt(comma + 1, close));
      } else {
        current = static_cast<int16_t>(toInt(begin, close));
      }
      second[n] = current;
    }
    // An empty group "[]" is counted too, but its slots in both arrays stay unwritten.
    ++n;
    open = std::strchr(close + 1, '[');
    if (!open) return n;
  }
}

}  // namespace ac
