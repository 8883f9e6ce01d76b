/*
 * Plays the server side of a room session, one connection at a time. Each answer method reads the
 * next request, checks its command and replies with that request's sequence number, so a test must
 * call them in the order the client asks. Requests are read without a key until answerToken has
 * sent the session key, and with that key from then on. answerLogin chains the whole entry.
 */
#include "RoomPeer.h"

#include "wiretalk/codec/CipherKeys.h"

namespace rlkit {

namespace {

// Fields go out in the fixed order of a queue entry, with zeros for those a test doesn't set.
void putQueued(Bytes& b, const QueuedSinger& s) {
  peer::PutU32(b, uint32_t(s.idx));
  peer::PutU16(b, s.musicId);
  peer::PutU16(b, s.bk);
  peer::PutU32(b, 0);
  peer::PutU16(b, 0);
  peer::PutU16(b, 0);
  peer::PutU8(b, s.level);
}

}  // namespace

bool RoomPeer::accept(int timeoutMs) {
  // A new connection starts without the session key, even if the previous one had reached it.
  m_keyed = false;
  return m_server.Accept(timeoutMs);
}

bool RoomPeer::next(LobbyRequest& out, int timeoutMs, bool keepAlives) {
  const ac::CipherKey key = ac::KeyFromText(sessionKey());
  for (;;) {
    // Each pass waits up to the full timeoutMs, so a skipped keep-alive starts the wait afresh.
    if (!ReadRequest(m_server, m_keyed ? &key : nullptr, out, timeoutMs)) return false;
    // A keep-alive that the caller asked for is returned here and not counted.
    if (out.command != kRoomKeepAlive || keepAlives) return true;
    ++m_keepAlives;
  }
}

bool RoomPeer::expect(uint16_t command, LobbyRequest& out, int timeoutMs) {
  // A request with another command is consumed as well; it stays in out for the caller to look at.
  return next(out, timeoutMs) && out.command == command;
}

bool RoomPeer::send(uint16_t command, uint32_t sequence, const Bytes& fields) {
  const ac::CipherKey key = ac::KeyFromText(sessionKey());
  return m_server.SendRaw(peer::SealSession(peer::PlainTyped(command, sequence, fields), key));
}

bool RoomPeer::answerToken() {
  LobbyRequest request;
  if (!expect(kRoomConfirmToken, request)) return false;
  Bytes fields;
  peer::PutText(fields, sessionKey());
  // This reply is what carries the session key, so it's sealed with the fixed key instead. m_keyed
  // changes only once it has been sent.
  if (!m_server.SendRaw(
          peer::SealFixed(peer::PlainTyped(kRoomConfirmToken, request.sequence, fields), ac::RoomFixedKey())))
    return false;
  m_keyed = true;
  return true;
}

bool RoomPeer::answerEnter(uint8_t ret, uint8_t role) {
  LobbyRequest request;
  if (!expect(kRoomEnter, request)) return false;
  enteredRoom = FieldU32(request, 0);
  enteredPassword.clear();
  // The room id fills bytes 0 to 3 and the password length bytes 4 and 5, high byte first: 0 and 6
  // mean six characters from byte 6. Copying also stops at a zero byte or at the end of the
  // fields, so a length that is too large reads nothing beyond them.
  if (request.fields.size() > 6) {
    const size_t n = (size_t(request.fields[4]) << 8) | request.fields[5];
    for (size_t i = 0; i < n && 6 + i < request.fields.size() && request.fields[6 + i]; ++i)
      enteredPassword.push_back(char(request.fields[6 + i]));
  }
  Bytes fields;
  peer::PutU8(fields, ret);
  // The role follows only a successful entry; a refusal is the single ret byte.
  if (ret == 1) peer::PutU8(fields, role);
  return send(kRoomEnter, request.sequence, fields);
}

bool RoomPeer::answerPanel(const std::string& name, const std::string& password) {
  LobbyRequest request;
  if (!expect(kRoomPanelInfo, request)) return false;
  Bytes fields;
  peer::PutU32(fields, 0);
  peer::PutU8(fields, password.empty() ? 0 : 1);
  for (int i = 0; i < 4; ++i) peer::PutU8(fields, 0);
  peer::PutText(fields, name);
  peer::PutText(fields, "notice");
  peer::PutU8(fields, 1);
  peer::PutText(fields, "hello");
  peer::PutText(fields, "");
  peer::PutText(fields, password);
  peer::PutU8(fields, 0);
  return send(kRoomPanelInfo, request.sequence, fields);
}

bool RoomPeer::answerAllInfo(const RoomState& state) {
  LobbyRequest request;
  if (!expect(kRoomAllInfo, request)) return false;
  Bytes b;
  // Each list is preceded by its 16-bit count, which must match the entries written after it.
  peer::PutU16(b, uint16_t(state.users.size()));
  for (int32_t idx : state.users) peer::PutU32(b, uint32_t(idx));
  peer::PutU16(b, uint16_t(state.queue.size()));
  for (const QueuedSinger& s : state.queue) putQueued(b, s);
  peer::PutU32(b, uint32_t(state.vjIdx));
  // The singer can't go through putQueued, because singerState sits between bk and the zero fields
  // and another zero byte comes before level.
  peer::PutU32(b, uint32_t(state.singer.idx));
  peer::PutU16(b, state.singer.musicId);
  peer::PutU16(b, state.singer.bk);
  peer::PutU8(b, state.singerState);
  peer::PutU32(b, 0);
  peer::PutU16(b, 0);
  peer::PutU16(b, 0);
  peer::PutU8(b, 0);
  peer::PutU8(b, state.singer.level);
  peer::PutU16(b, uint16_t(state.roles.size()));
  for (const auto& role : state.roles) {
    peer::PutU32(b, uint32_t(role.first));
    peer::PutU8(b, role.second);
  }
  peer::PutText(b, state.text);
  peer::PutText(b, state.avAddress1);
  peer::PutU16(b, state.avPort1);
  peer::PutText(b, state.avAddress2);
  peer::PutU16(b, state.avPort2);
  return send(kRoomAllInfo, request.sequence, b);
}

bool RoomPeer::answerLogin(const RoomState& state, uint8_t role) {
  // Stops at the first step that fails, leaving the later requests unread.
  return answerToken() && answerEnter(1, role) && answerPanel() && answerAllInfo(state);
}

bool RoomPeer::sendUserLeave(int32_t idx) {
  Bytes fields;
  peer::PutU32(fields, uint32_t(idx));
  // A notice answers no request, so its sequence is 0.
  return send(kRoomUserLeave, 0, fields);
}

}  // namespace rlkit
