// Room settings: the owner sets the password, the switches and the texts; each request is
// answered to the owner with its result (0 set) and the change told to the room.
#include "velaworld/world/Records.h"
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// Results: 0 set; 10001 not the owner's to set; else the room error of the setting.
constexpr uint32_t kSet = 0;
// Ownership is tested before the value, so a player who is not the owner gets 10001 whatever the
// request holds.
constexpr uint32_t kNotPermitted = 10001;
constexpr uint32_t kBadPassword = 3021;
// Counted in bytes after the cut at the terminator: 32 pass, 33 give 3021.
constexpr size_t kMaxPassword = 32;

// One row for each on/off setting, found by its request command. The room's notice goes out as
// command plus one, for example 1069 and then 1070, so a new row needs that next number for its
// notice.
struct SwitchSetting {
  uint16_t command;
  RoomSwitch which;
  bool wide;  // the value as a uint32, else a byte
  uint32_t error;
  const char* name;
};

const SwitchSetting kSwitches[] = {
    {1069, RoomSwitch::kClosed, true, 3028, "room state"},
    {1071, RoomSwitch::kDenyUsers, true, 3028, "deny normal players"},
    {1073, RoomSwitch::kInOut, true, 3022, "entry and exit notices"},
    {1075, RoomSwitch::kGetMic, false, 3024, "get-mic switch"},
    {1079, RoomSwitch::kAllChat, true, 3025, "room chat"},
    {1126, RoomSwitch::kOnMic, false, 3024, "on-mic switch"},
};

// The same scheme for texts. The limit in most is in bytes and inclusive.
struct TextSetting {
  uint16_t command;
  RoomText which;
  size_t most;
  uint32_t error;
  const char* name;
};

const TextSetting kTexts[] = {
    {1077, RoomText::kName, 20, 3029, "name"},
    {1047, RoomText::kAffiche, 1013, 3027, "notice"},
    {1081, RoomText::kSalutatory, 1013, 3026, "greeting"},
    {1083, RoomText::kLogo, 256, 3023, "logo"},
};

// A text up to its terminator.
std::string terminated(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

// Ends in one of three ways: a refusal, the removal of the password when the text is empty, or a
// new password that is stored once its hash arrives.
bool World::onSetRoomPassword(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string password;
  if (!f.text(password)) return false;
  password = terminated(password);
  Bytes fields;
  uint32_t result = kSet;
  if (!ownsRoom(c, "a password change"))
    result = kNotPermitted;
  else if (password.size() > kMaxPassword)
    result = kBadPassword;
  if (result != kSet) {
    PutU32(fields, result);
    send(c, r.command, r.sequence, fields);
    return true;
  }
  if (password.empty()) {
    setRoomPassword(c, r.command, r.sequence, false, std::string());
    return true;
  }
  // Hashed off the loop, as it is checked.
  const uint16_t command = r.command;
  const uint32_t sequence = r.sequence;
  // Command and sequence are copied because the answer is sent from the callback, after this
  // request is done.
  hashSecret(c, password, [this, command, sequence](Connection& link, const std::string& hash) {
    // An empty hash stands for failure and must not be passed on, since storing an empty hash is
    // how the password is taken away.
    if (hash.empty()) {
      m_log.line(format("room %u: password change by %d failed: the password was not hashed", link.room, link.idx));
      Bytes refused;
      PutU32(refused, kBadPassword);
      send(link, command, sequence, refused);
      return;
    }
    setRoomPassword(link, command, sequence, true, hash);
  });
  return true;
}

// Finishes both setting and removal: answers the owner, stores the hash and tells the room.
// Ownership is the caller's to check. The flag set only chooses the log text and the notice byte;
// what is stored is hash.
void World::setRoomPassword(Connection& c, uint16_t command, uint32_t sequence, bool set, const std::string& hash) {
  Bytes fields;
  PutU32(fields, kSet);
  send(c, command, sequence, fields);
  m_store->setRoomPasswordHash(c.room, hash);
  m_log.line(format("room %u: %s by %d", c.room, set ? "password set" : "password taken away", c.idx));
  Bytes notice;
  PutU32(notice, 0);
  PutU32(notice, uint32_t(c.idx));
  PutU8(notice, set ? 1 : 0);
  broadcast(c.room, uint16_t(command + 1), notice);
}

bool World::onRoomSwitch(Connection& c, const Request& r) {
  const SwitchSetting* setting = nullptr;
  for (const SwitchSetting& s : kSwitches)
    if (s.command == r.command) setting = &s;
  if (!setting) return false;
  FieldReader f(r.fields);
  uint32_t value = 0;
  uint8_t byte = 0;
  // The row decides the width on the wire: four bytes when wide, else one. Both end up in value,
  // so the test for 0 or 1 is shared.
  if (setting->wide ? !f.u32(value) : !f.u8(byte)) return false;
  if (!setting->wide) value = byte;
  uint32_t result = kSet;
  if (!ownsRoom(c, setting->name))
    result = kNotPermitted;
  else if (value > 1)
    result = setting->error;
  Bytes fields;
  PutU32(fields, result);
  // The value is echoed even in a refusal, cut to its low byte. A wide 256 is refused with the
  // row's error and echoed as 0.
  PutU8(fields, uint8_t(value));
  send(c, r.command, r.sequence, fields);
  if (result != kSet) return true;
  m_store->setRoomSwitch(c.room, setting->which, uint8_t(value));
  m_log.line(format("room %u: %s set to %u by %d", c.room, setting->name, value, c.idx));
  Bytes notice;
  PutU32(notice, 0);
  PutU32(notice, uint32_t(c.idx));
  PutU8(notice, uint8_t(value));
  broadcast(c.room, uint16_t(r.command + 1), notice);
  return true;
}

// Same course as onRoomSwitch: find the row, read, judge, answer, and only then store and tell the
// room.
bool World::onRoomText(Connection& c, const Request& r) {
  const TextSetting* setting = nullptr;
  for (const TextSetting& s : kTexts)
    if (s.command == r.command) setting = &s;
  if (!setting) return false;
  FieldReader f(r.fields);
  std::string text;
  if (!f.text(text)) return false;
  text = terminated(text);
  uint32_t result = kSet;
  // A name of 20 bytes passes and one of 21 gives 3029. Only the name may not be empty; an empty
  // notice, greeting or logo clears it.
  if (!ownsRoom(c, setting->name))
    result = kNotPermitted;
  else if (text.size() > setting->most || (setting->which == RoomText::kName && text.empty()))
    result = setting->error;
  Bytes fields;
  PutU32(fields, result);
  send(c, r.command, r.sequence, fields);
  if (result != kSet) return true;
  m_store->setRoomText(c.room, setting->which, text);
  m_log.line(format("room %u: %s set by %d", c.room, setting->name, c.idx));
  Bytes notice;
  PutU32(notice, 0);
  // The notice differs by text: a new name travels with the room id, the greeting and the logo
  // name the owner who set them, and for kAffiche the leading 0 is all there is.
  if (setting->which == RoomText::kName) {
    PutU32(notice, c.room);
    PutText(notice, text);
  } else if (setting->which != RoomText::kAffiche) {
    PutU32(notice, uint32_t(c.idx));
  }
  broadcast(c.room, uint16_t(r.command + 1), notice);
  return true;
}

}  // namespace velaworld
