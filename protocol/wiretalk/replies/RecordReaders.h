#pragma once
// Readers of the structured payloads that several replies share.
#include <cstdint>
#include <utility>
#include <vector>

#include "wire/ResponseBase.h"
#include "wiretalk/WiretalkApi.h"
#include "wiretalk/stream/BinaryStream.h"

namespace ac {

// Reads a text field into a zero-filled buffer of `size` bytes: keeps at most
// size - 1 bytes, always terminates, skips the rest of the wire text.
WIRETALK_API bool readText(BinaryReadStream& in, char* out, uint32_t size, uint32_t* length = nullptr);

template <uint32_t N>
bool readText(BinaryReadStream& in, char (&out)[N], uint32_t* length = nullptr) {
  return readText(in, out, N, length);
}

// The readers return 0 on success and -1 on failure; `failure`, when given,
// receives the trace text of the field that failed.

// The caller zero-fills `record` and points record->list at `listCapacity`
// values; extension values beyond the capacity are read and dropped.
WIRETALK_API int readUserRecord(BinaryReadStream& in, UserRecord* record, int listCapacity,
                                const char** failure = nullptr);

// Room entry of the create-room replies.
WIRETALK_API int readCreateRoomEntry(BinaryReadStream& in, RoomEntryRecord* record, const char** failure = nullptr);
// Room entry of the extended room list.
WIRETALK_API int readRoomListEntry(BinaryReadStream& in, RoomEntryRecord* record, const char** failure = nullptr);

// A table of text cells carried inside a blob. Cells live in the table's own pool.
class WIRETALK_API ReplyTable {
 public:
  static constexpr uint32_t kPoolSize = 65536;

  ReplyTable();
  int16_t rows() const { return rows_; }
  int16_t columns() const { return columns_; }
  // Cell text (with its zero) and its length including the zero; null when missing.
  const char* cell(int row, int column, int* length) const;

 private:
  friend int readTableBlock(ReplyTable& table, const char* blob, int length, const char** failure);
  void clear();

  int16_t rows_ = 0;
  int16_t columns_ = 0;
  std::vector<char> pool_;
  uint32_t used_ = 0;
  std::vector<std::pair<uint32_t, int>> cells_;  // (pool offset, length with zero), row by row
};

// Returns 1 on success, 0 on failure.
WIRETALK_API int readTableBlock(ReplyTable& table, const char* blob, int length, const char** failure = nullptr);
// False for a missing cell or one whose length with its zero exceeds `capacity`.
WIRETALK_API bool getCellText(const ReplyTable& table, int row, int column, char* out, int capacity);
// Cell of at most 9 characters, converted like atoi.
WIRETALK_API bool getCellInt(const ReplyTable& table, int row, int column, int* out);

// Groups "[a,b]" and "[b]": a into first (optional), b into second.
// Returns the number of groups, 0 on failure.
WIRETALK_API int parseBracketList(const char* text, int16_t* second, int32_t* first, int groupLimit);

}  // namespace ac
