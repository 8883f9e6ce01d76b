#pragma once
// The records the world's replies carry, in the field order the client reads.
#include <cstdint>
#include <string>

#include "velaworld/wire/ServerFrames.h"
#include "velaworld/world/Store.h"

namespace velaworld {

using worldwire::Bytes;

// The user record: idx, account, nick, province, city, sex, age, the VIP value, the
// member room id, role and name, the level, and the avatar extension (the male model's
// default outfit).
void putUserRecord(Bytes& b, const Account& account, uint32_t roomId, uint8_t role, const std::string& roomName);

// A room as the create-room reply and notice carry it.
void putCreatedRoom(Bytes& b, const Room& room, const std::string& address, uint16_t port);
// A room of the extended room list.
void putListedRoom(Bytes& b, const Room& room, const std::string& address, uint16_t port);

// Room roles as the server numbers them.
constexpr uint8_t kRoleOwner = 1;
constexpr uint8_t kRoleUser = 0;
// The roles an owner gives: host, host assistant, member and deputy owner.
constexpr uint8_t kRoleHost = 4;
constexpr uint8_t kRoleHostAssistant = 5;
constexpr uint8_t kRoleMember = 6;
constexpr uint8_t kRoleDeputy = 8;
// The most players of a room whose creator named none.
constexpr uint8_t kRoomMax = 50;

}  // namespace velaworld
