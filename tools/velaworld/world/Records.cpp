#include "velaworld/world/Records.h"

namespace velaworld {

using namespace worldwire;

void putUserRecord(Bytes& b, const Account& account, uint32_t roomId, uint8_t role, const std::string& roomName) {
  PutU32(b, uint32_t(account.idx));
  PutText(b, account.name.substr(0, 21));
  PutText(b, account.nick.substr(0, 64));
  PutText(b, "");   // province
  PutText(b, "");   // city
  PutText(b, "1");  // sex
  PutText(b, "20");
  PutU32(b, 0);  // VIP value, below 100: no extra login values
  PutU8(b, 0);
  PutText(b, "");
  PutText(b, roomId ? std::to_string(roomId) : std::string());
  PutText(b, roomId ? std::to_string(int(role)) : std::string());
  PutText(b, roomName.substr(0, 50));
  PutU8(b, 1);  // level
  PutText(b, "");
  // The avatar extension: every account wears the male model's default outfit, so that
  // the client goes straight to the lobby (the world keeps no avatars of its own).
  PutU8(b, 1);
  PutU8(b, 0);  // the male model
  const uint16_t outfit[] = {2, 1, 3, 4, 5, 6};
  PutU8(b, uint8_t(sizeof outfit / sizeof outfit[0]));
  for (uint16_t item : outfit) PutU16(b, item);
}

void putCreatedRoom(Bytes& b, const Room& room, const std::string& address, uint16_t port) {
  PutU32(b, uint32_t(room.owner));
  PutU32(b, room.id);
  PutText(b, address);
  PutU16(b, port);
  PutText(b, room.name.substr(0, 21));
  PutU8(b, room.hasPassword ? 1 : 0);
  PutU8(b, room.settings.scoreFlag);
  PutU8(b, room.settings.voteFlag);
  PutU8(b, room.settings.maxUsers);
  PutText(b, address);
}

void putListedRoom(Bytes& b, const Room& room, const std::string& address, uint16_t port) {
  PutU32(b, room.id);
  PutU8(b, room.settings.maxUsers);
  PutText(b, address);
  PutU16(b, port);
  PutText(b, room.name.substr(0, 21));
  PutU8(b, room.hasPassword ? 1 : 0);
  PutU8(b, room.settings.scoreFlag);
  PutU8(b, room.settings.voteFlag);
  PutU8(b, 1);
  PutText(b, address);
}

}  // namespace velaworld
