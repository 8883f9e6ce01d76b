/*
 * Plays the server side of an account login and a lobby login: it reads client frames, checks
 * their command and sends replies built field by field. The order of calls matters: a lobby
 * connection starts with accept, then answerLogin hands out the session key under the fixed key,
 * and from then on requests are opened with the session key. Lobby requests pass through next,
 * which filters out keep-alives and background commands. Replies carry the sequence of the request
 * they answer, except room lists and user records, which go out with 0.
 */
#include "LobbyPeer.h"

#include <utility>

#include "wiretalk/codec/CipherKeys.h"
#include "wiretalk/codec/FrameType.h"

namespace rlkit {

namespace {

// Reads big-endian and checks no bounds; callers make sure that four bytes exist at the offset.
uint32_t u32At(const Bytes& f, size_t at) {
  return (uint32_t(f[at]) << 24) | (uint32_t(f[at + 1]) << 16) | (uint32_t(f[at + 2]) << 8) | f[at + 3];
}

}  // namespace

bool ReadRequest(peer::GameServerPeer& server, const ac::CipherKey* key, LobbyRequest& out, int timeoutMs) {
  Bytes frame, plain;
  if (!server.ReadFrame(frame, timeoutMs)) return false;
  // The form has to be taken from the frame as received, because the marker at index 2 belongs to
  // the outer frame and the parser needs to know the form of the opened bytes. The request is
  // copied to `out` only after parsing succeeds, so a failure leaves `out` as it was.
  const bool typed = frame.size() > 2 && (frame[2] == ac::kSessionCipher || frame[2] == ac::kCompressed);
  if (!peer::OpenClientFrame(frame, key, plain)) return false;
  worldwire::Request request;
  if (!worldwire::ParseRequest(plain, typed ? worldwire::RequestForm::kTyped : worldwire::RequestForm::kUntyped,
                               request))
    return false;
  out.command = request.command;
  out.sequence = request.sequence;
  out.fields = std::move(request.fields);
  return true;
}

bool AccountServers::answerAuth(const std::string& token) {
  if (!auth.Accept()) return false;
  LobbyRequest request;
  Bytes frame;
  // This frame is picked apart by hand: the command sits at 4 and 5 and the sequence at 6 to 9, so
  // 10 bytes are the least that can be read.
  if (!auth.ReadFrame(frame) || frame.size() < 10) return false;
  const uint16_t command = static_cast<uint16_t>((frame[4] << 8) | frame[5]);
  if (command != 2) return false;
  Bytes fields;
  peer::PutU32(fields, 0);
  peer::PutText(fields, token);
  return auth.SendRaw(peer::PlainAuth(2, u32At(frame, 6), fields));
}

bool AccountServers::answerChannel(const std::vector<ChannelLobby>& lobbies, uint32_t onlineCount) {
  if (!channel.Accept()) return false;
  LobbyRequest list;
  // The client has to send 37 and then 1001 on this one connection. No key is passed for reading
  // either request, while both replies are sealed with the fixed lobby key.
  if (!ReadRequest(channel, nullptr, list, 3000) || list.command != 37) return false;
  Bytes fields;
  peer::PutU32(fields, 0);
  peer::PutU16(fields, static_cast<uint16_t>(lobbies.size()));
  for (const ChannelLobby& lobby : lobbies) {
    peer::PutU32(fields, 1);
    peer::PutText(fields, "South");
    peer::PutU32(fields, lobby.id);
    peer::PutText(fields, lobby.name);
    peer::PutText(fields, lobby.address1);
    peer::PutU16(fields, lobby.port);
    peer::PutText(fields, lobby.address2);
  }
  if (!channel.SendRaw(peer::SealFixed(peer::PlainTyped(37, list.sequence, fields), ac::LobbyFixedKey()))) return false;
  LobbyRequest online;
  if (!ReadRequest(channel, nullptr, online, 3000) || online.command != 1001) return false;
  Bytes counts;
  peer::PutU16(counts, static_cast<uint16_t>(lobbies.size()));
  for (const ChannelLobby& lobby : lobbies) {
    peer::PutU32(counts, lobby.id);
    peer::PutU32(counts, onlineCount);
  }
  return channel.SendRaw(peer::SealFixed(peer::PlainTyped(1001, online.sequence, counts), ac::LobbyFixedKey()));
}

bool LobbyPeer::accept(int timeoutMs) {
  // A new connection starts before any session key was given, so its login request must be read
  // without one. A flag left over from an earlier connection would have the key applied too early.
  m_keyed = false;
  return m_server.Accept(timeoutMs);
}

bool LobbyPeer::next(LobbyRequest& out, int timeoutMs, bool keepAlives) {
  const ac::CipherKey key = ac::KeyFromText(sessionKey());
  // The timeout applies to each read, so every frame passed over starts it afresh. Keep-alives are
  // tested before the background set, so command 4 is counted even if a test lists it there.
  for (;;) {
    if (!ReadRequest(m_server, m_keyed ? &key : nullptr, out, timeoutMs)) return false;
    if (out.command == 4) {
      if (keepAlives) return true;
      ++m_keepAlives;
      continue;
    }
    if (!m_background.count(out.command)) return true;
    skipped.push_back(out);
  }
}

bool LobbyPeer::expect(uint16_t command, LobbyRequest& out, int timeoutMs) {
  // A request with another command is consumed all the same; it is left in `out` for the caller to
  // inspect.
  return next(out, timeoutMs) && out.command == command;
}

bool LobbyPeer::answerLogin(const LobbyLogin& login) {
  LobbyRequest request;
  if (!expect(1, request)) return false;
  const Bytes fields = LobbyLoginFields(login, sessionKey());
  if (!m_server.SendRaw(peer::SealFixed(peer::PlainTyped(1, request.sequence, fields), ac::LobbyFixedKey())))
    return false;
  // Switched on only after the reply has gone out, since that reply is what tells the client the
  // session key. If the send fails, the peer stays unkeyed.
  m_keyed = true;
  return true;
}

bool LobbyPeer::refuseLogin() {
  LobbyRequest request;
  if (!expect(1, request)) return false;
  Bytes fields;
  // The -2 travels as 0xFFFFFFFE in the place where an accepted login has 0. The peer stays
  // unkeyed, so another login request on the same connection can still be read.
  peer::PutU32(fields, uint32_t(-2));
  return m_server.SendRaw(peer::SealFixed(peer::PlainTyped(1, request.sequence, fields), ac::LobbyFixedKey()));
}

bool LobbyPeer::send(uint16_t command, uint32_t sequence, const Bytes& fields) {
  // Seals with the session key whether or not a login was answered; a reply that must precede the
  // key has to go through SendRaw with the fixed key, as the login replies do.
  const ac::CipherKey key = ac::KeyFromText(sessionKey());
  return m_server.SendRaw(peer::SealSession(peer::PlainTyped(command, sequence, fields), key));
}

bool LobbyPeer::answerSystemBroad(const std::string& text) {
  LobbyRequest request;
  if (!expect(84, request)) return false;
  Bytes fields;
  // Without a text the fields are just the bytes 0 and 0; with one they are 1, the text and 0.
  peer::PutU8(fields, text.empty() ? 0 : 1);
  if (!text.empty()) peer::PutText(fields, text);
  peer::PutU8(fields, 0);
  return send(84, request.sequence, fields);
}

bool LobbyPeer::answerPartInfo(int32_t idx, int32_t gold, int32_t silver, int32_t third) {
  LobbyRequest request;
  if (!expect(47, request)) return false;
  Bytes fields;
  peer::PutU32(fields, 0);
  peer::PutU32(fields, uint32_t(idx));
  peer::PutU32(fields, uint32_t(idx));
  peer::PutU8(fields, 1);
  peer::PutU16(fields, 20);
  peer::PutText(fields, "province");
  peer::PutText(fields, "city");
  peer::PutText(fields, "nick");
  peer::PutU8(fields, 3);
  for (int32_t v : {gold, silver, third}) peer::PutU32(fields, uint32_t(v));
  return send(47, request.sequence, fields);
}

bool LobbyPeer::answerGroups(const std::vector<Group>& groups) {
  LobbyRequest request;
  if (!expect(91, request)) return false;
  Bytes fields;
  peer::PutU16(fields, static_cast<uint16_t>(groups.size()));
  for (const Group& group : groups) {
    peer::PutU16(fields, group.id);
    peer::PutText(fields, group.name);
    peer::PutU16(fields, group.disable);
  }
  return send(91, request.sequence, fields);
}

bool LobbyPeer::roomListRequests(int n, std::vector<uint16_t>& groupIds) {
  // After a failure the list still holds the ids read before it, so its size tells how far the
  // client got.
  groupIds.clear();
  for (int i = 0; i < n; ++i) {
    LobbyRequest request;
    if (!expect(92, request) || request.fields.size() < 2) return false;
    groupIds.push_back(static_cast<uint16_t>((request.fields[0] << 8) | request.fields[1]));
  }
  return true;
}

bool LobbyPeer::answerRoomList(uint16_t groupId, const std::vector<uint32_t>& roomIds) {
  Bytes fields;
  peer::PutU16(fields, groupId);
  peer::PutU16(fields, static_cast<uint16_t>(roomIds.size()));
  for (uint32_t id : roomIds) peer::PutU32(fields, id);
  // The group id at the front says which list this is; the sequence is 0, as no request is passed
  // in.
  return send(92, 0, fields);
}

bool LobbyPeer::answerSimple(const LobbyRequest& request, const std::vector<SimpleRoom>& rooms) {
  Bytes fields;
  peer::PutU16(fields, static_cast<uint16_t>(rooms.size()));
  for (const SimpleRoom& room : rooms) {
    peer::PutU32(fields, room.id);
    // Command 52 has 16-bit counts and extra fields, while the other form has one byte per count.
    // There a count above 255 loses its high bits: 300 arrives as 44.
    if (request.command == 52) {
      peer::PutText(fields, room.name);
      peer::PutU8(fields, 0);
      peer::PutU16(fields, room.clientNum);
      peer::PutU16(fields, room.boy);
      peer::PutU16(fields, room.girl);
      for (int i = 0; i < 4; ++i) peer::PutU32(fields, 0);
    } else {
      peer::PutU8(fields, uint8_t(room.clientNum));
      peer::PutU8(fields, uint8_t(room.boy));
      peer::PutU8(fields, uint8_t(room.girl));
    }
  }
  return send(request.command, request.sequence, fields);
}

bool LobbyPeer::answerRoomListEx(const LobbyRequest& request, const std::vector<ListedRoom>& rooms) {
  Bytes fields;
  peer::PutU32(fields, static_cast<uint32_t>(rooms.size()));
  for (const ListedRoom& room : rooms) {
    peer::PutU32(fields, room.id);
    peer::PutU8(fields, 50);
    peer::PutText(fields, room.address);
    peer::PutU16(fields, room.port);
    peer::PutText(fields, room.name);
    peer::PutU8(fields, room.hasPassword);
    peer::PutU8(fields, 0);
    peer::PutU8(fields, 0);
    peer::PutU8(fields, 1);
    peer::PutText(fields, room.address);
  }
  return send(request.command, request.sequence, fields);
}

bool LobbyPeer::answerLists(const LobbyLists& lists) {
  // The background set is emptied for the length of this exchange, because its commands may be the
  // very ones to answer here and next would pass over them. Each way out of the loop puts it back.
  const std::set<uint16_t> background = m_background;
  m_background.clear();
  bool done = false;
  while (!done) {
    LobbyRequest request;
    if (!next(request)) {
      m_background = background;
      return false;
    }
    seen.push_back(request);
    bool ok = true;
    switch (request.command) {
      case 52: ok = answerSimple(request, lists.simple); break;
      case 69: ok = answerSimple(request, lists.simpleEx); break;
      case 75: {
        Bytes fields;
        peer::PutU32(fields, uint32_t(lists.ownIdx));
        peer::PutU32(fields, lists.onlineFirst);
        peer::PutU32(fields, lists.onlineSecond);
        ok = send(75, request.sequence, fields);
        break;
      }
      case 68: ok = answerRoomListEx(request, lists.listed); break;
      case 16:
        if (!lists.skipFriends) ok = answerRelationList(request, lists.friends);
        break;
      case 17: ok = answerRelationList(request, lists.blacks); break;
      case 5:
        // One reply goes out per idx, and the first failed send stops the rest. A request that
        // yields no idxs gets no reply and still counts as success.
        for (uint32_t idx : RequestedIdxs(request)) ok = ok && answerUserInfo(int32_t(idx));
        break;
      // Command 87 ends the exchange and is itself left unanswered; it is found last in `seen`, so
      // the caller can reply to it.
      case 87: done = true; break;
      default: break;  // GetGiftInfo, GetTmpRoomInfo, GetRoomInfo: not answered
    }
    if (!ok) break;
  }
  m_background = background;
  return done;
}

bool LobbyPeer::answerUserInfo(int32_t idx) { return answerUserInfo(idx, peer::UserTexts()); }

bool LobbyPeer::answerUserInfo(int32_t idx, peer::UserTexts texts) {
  if (texts.b.empty()) texts.b = "user" + std::to_string(idx);
  Bytes fields;
  peer::PutU32(fields, 0);
  const Bytes user = peer::UserRecordFields(idx, texts);
  fields.insert(fields.end(), user.begin(), user.end());
  return send(5, 0, fields);
}

bool LobbyPeer::answerRelationList(const LobbyRequest& request, const std::vector<std::vector<uint32_t>>& entries) {
  // The list travels as a text whose first two bytes are not read.
  Bytes blob(2, 0);
  // One entry of three values gives 2 + 4 + 12 = 18 bytes, and 18 is the length written ahead of
  // the blob. That length has 16 bits, so the blob must stay below 65536 bytes.
  peer::PutU32(blob, static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries)
    for (uint32_t v : e) peer::PutU32(blob, v);
  Bytes fields;
  peer::PutU16(fields, static_cast<uint16_t>(blob.size()));
  fields.insert(fields.end(), blob.begin(), blob.end());
  return send(request.command, request.sequence, fields);
}

bool LobbyPeer::answerResult(const LobbyRequest& request, int32_t result) {
  Bytes fields;
  peer::PutU32(fields, uint32_t(result));
  return send(request.command, request.sequence, fields);
}

uint32_t FieldU32(const LobbyRequest& request, size_t at) {
  return at + 4 <= request.fields.size() ? u32At(request.fields, at) : 0;
}

std::vector<uint32_t> RequestedIdxs(const LobbyRequest& request) {
  std::vector<uint32_t> out;
  if (request.fields.size() < 4) return out;
  // The count comes from the client, so the loop is also bounded by the bytes present. With a
  // count of 5 in 12 bytes of fields, the ends 8 and 12 fit and 16 does not, which yields two
  // idxs.
  const uint32_t n = FieldU32(request, 0);
  for (uint32_t i = 0; i < n && 4 + i * 4 + 4 <= request.fields.size(); ++i)
    out.push_back(FieldU32(request, 4 + i * 4));
  return out;
}

Bytes LobbyLoginFields(const LobbyLogin& login, const std::string& sessionKey) {
  Bytes b;
  peer::PutU32(b, 0);
  peer::PutText(b, sessionKey);
  peer::PutU32(b, uint32_t(login.idx));
  for (const std::string& t : {std::string("account"), login.nick, std::string("province"), std::string("city"),
                               std::string("1"), std::string("20")})
    peer::PutText(b, t);
  peer::PutU32(b, uint32_t(login.userValue));
  peer::PutU8(b, 1);
  for (const char* t : {"H", "0", "0", "K"}) peer::PutText(b, t);
  peer::PutU8(b, 2);
  peer::PutText(b, "G");
  // An empty avatar is a single 0 byte, with no sex or count after it. Otherwise the number of ids
  // is one byte, so at most 255 can be announced.
  if (login.avatar.empty()) {
    peer::PutU8(b, 0);
  } else {
    peer::PutU8(b, 1);
    peer::PutU8(b, 0);  // avatar sex
    peer::PutU8(b, uint8_t(login.avatar.size()));
    for (uint16_t id : login.avatar) peer::PutU16(b, id);
  }
  peer::PutU32(b, uint32_t(login.rooms.size()));
  for (const LobbyRoom& room : login.rooms) {
    peer::PutU32(b, uint32_t(room.id));
    peer::PutText(b, room.address1);
    peer::PutU16(b, room.port);
    peer::PutU32(b, uint32_t(room.kind));
    peer::PutText(b, room.address2);
  }
  peer::PutU16(b, login.firstValue);
  // The client can tell whether these 8 bytes are there only from the userValue sent earlier. With
  // 99 the group version follows directly after firstValue.
  if (login.userValue >= 100) {
    peer::PutU32(b, uint32_t(login.fifth));
    peer::PutU32(b, uint32_t(login.sixth));
  }
  peer::PutU32(b, uint32_t(login.groupVersion));
  return b;
}

// Appends one item and no count, so calls can be chained on the same buffer.
void PutPackItem(Bytes& b, int32_t globalId, uint16_t goodsId) {
  peer::PutU32(b, uint32_t(globalId));
  peer::PutU16(b, goodsId);
  peer::PutU8(b, 1);
  peer::PutU32(b, 30);
  peer::PutText(b, "2026-12-15");
  peer::PutU8(b, 0);
}

}  // namespace rlkit
