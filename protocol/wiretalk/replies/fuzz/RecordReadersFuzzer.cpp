/*
 * Feeds fuzz bytes straight to the record readers, with no command decoder around them. The first
 * byte picks one of five targets and the rest is its input: the user and room readers get it
 * through a stream, the table and bracket-list parsers as a raw blob or string. A rejected input
 * is fine, while a broken bound on a count or a text length traps.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "wiretalk/replies/RecordReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t which = data[0] % 5;
  ++data;
  --size;
  // At most 65533 bytes plus the two in front make 65535, the largest size 16 bits can hold.
  if (size > 65533) size = 65533;
  std::vector<uint8_t> frame(size + 2);
  for (size_t i = 0; i < size; ++i) frame[i + 2] = data[i];
  ac::BinaryReadStream in(frame.data(), uint32_t(frame.size()));
  switch (which) {
    case 0: {
      UserRecord user{};
      uint16_t list[76];
      user.list = list;
      if (ac::readUserRecord(in, &user, 76) == 0 && user.listCount > 76) __builtin_trap();
      // Checked even after a failed read, which works because user starts zeroed.
      if (std::strlen(user.textB) >= sizeof user.textB) __builtin_trap();
      break;
    }
    case 1: {
      RoomEntryRecord room{};
      ac::readCreateRoomEntry(in, &room);
      break;
    }
    case 2: {
      RoomEntryRecord room{};
      ac::readRoomListEntry(in, &room);
      break;
    }
    case 3: {
      ac::ReplyTable table;
      std::vector<char> blob(data, data + size);  // exactly the blob
      if (ac::readTableBlock(table, blob.data(), int(blob.size()))) {
        char out[100];
        int value;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 9; ++c) {
            if (ac::getCellText(table, r, c, out, sizeof out) && std::strlen(out) >= sizeof out) __builtin_trap();
            ac::getCellInt(table, r, c, &value);
          }
      }
      break;
    }
    default: {
      std::string text(reinterpret_cast<const char*>(data), size);
      int16_t second[1000];
      int32_t first[1000];
      const int n = ac::parseBracketList(text.c_str(), second, first, 1000);
      if (n < 0 || n > 1000) __builtin_trap();
      break;
    }
  }
  return 0;
}
