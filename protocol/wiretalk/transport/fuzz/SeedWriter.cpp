// Writes the seed inputs of the frame, frame cutter, HTTP response, record
// reader and reply fuzzers into <layer>/fuzz/seeds/<target>/ under the given
// wiretalk folder.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gameserver/GameServerPeer.h"
#include "wiretalk/testing/FrameBuilder.h"

namespace {

using ac::testing::FrameBuilder;
using peer::Bytes;

std::string g_root;

// The layer whose fuzz folder holds the target.
std::string Layer(const std::string& target) {
  // Matched by its full name, so wiretalk_frame_cutter_fuzzer is not caught here and falls through
  // to transport, as the HTTP target does.
  if (target == "wiretalk_frame_fuzzer") return "codec";
  if (target.find("_replies_") != std::string::npos || target == "wiretalk_record_readers_fuzzer") return "replies";
  return "transport";
}

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  // The two mkdir calls create only seeds and the target folder, and their results are ignored
  // because an existing folder is fine on a rerun. The layer's fuzz folder has to be there
  // already.
  const std::string seeds = g_root + "/" + Layer(target) + "/fuzz/seeds";
  const std::string dir = seeds + "/" + target;
  ::mkdir(seeds.c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  // A folder that could not be made shows up here: the path is reported, this seed is skipped and
  // the next ones are still tried.
  if (!f) {
    std::perror(path.c_str());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Copies by the string's length, so zero bytes inside it survive.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Body(const FrameBuilder& fields) { return Text(fields.body()); }

// The reply fuzzers' input: uint16 command, uint32 sequence, option byte, body.
Bytes Reply(uint16_t command, uint32_t sequence, uint8_t options, const Bytes& body) {
  Bytes b;
  peer::PutU16(b, command);
  peer::PutU32(b, sequence);
  peer::PutU8(b, options);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The room reply fuzzer's commands start at 950.
Bytes RoomReply(uint16_t command, uint32_t sequence, uint8_t options, const Bytes& body) {
  // The stored command is the distance from 950: 1001 goes out as 51 and 1111 as 161. A command
  // below 950 would wrap around in uint16_t.
  return Reply(uint16_t(command - 950), sequence, options, body);
}

Bytes UserInfo() { return Join({{0, 0, 0, 0}, peer::UserRecordFields(77, peer::MaximalUserTexts())}); }

// The frame fuzzer's input: a selector byte, then the frame. Bit 7 keeps the
// length field; the rest picks the type byte (session cipher, fixed key
// cipher, compressed, lobby tag, room tag).
void Frames() {
  const std::string t = "wiretalk_frame_fuzzer";
  // The session seeds open only for a reader that derives its key from this same text.
  const ac::CipherKey session = ac::KeyFromText("fuzz-session");
  Bytes chat;
  peer::PutU32(chat, 12);
  peer::PutText(chat, "hello");
  Bytes notice;
  peer::PutText(notice, "notice");
  peer::PutU32(notice, 1);
  peer::PutU32(notice, 30);
  const Bytes compressed = peer::SealCompressed(peer::PlainTyped(5, 3, UserInfo()));
  Write(t, "session_chat", Join({{0x80}, peer::SealSession(peer::PlainTyped(7, 4, chat), session)}));
  Write(t, "session_login",
        Join({{0x80}, peer::SealSession(peer::PlainTyped(1, 2, peer::LobbyLoginReply("0123456789abcdef")), session)}));
  Write(t, "fixed_lobby_notice", Join({{0x81}, peer::SealFixed(peer::PlainTyped(41, 0, notice), ac::LobbyFixedKey())}));
  Write(t, "fixed_room_chat", Join({{0x81}, peer::SealFixed(peer::PlainTyped(1036, 6, chat), ac::RoomFixedKey())}));
  Write(t, "compressed_user_info", Join({{0x82}, compressed}));
  // Half the frame no longer matches the length it was built with, so bit 7 is left clear and the
  // fuzzer does not keep the length field.
  Write(t, "compressed_cut", Join({{0x02}, Bytes(compressed.begin(), compressed.begin() + compressed.size() / 2)}));
  Write(t, "lobby_tag", Join({{0x83}, peer::PlainTyped(41, 0, notice, ac::kLobbyTag)}));
  Write(t, "room_tag", Join({{0x84}, peer::PlainTyped(1002, 5, {1, 4}, ac::kRoomTag)}));
  Write(t, "auth", Join({{0x83}, peer::PlainAuth(2, 9, Join({{0, 0, 0, 0}, Text(std::string(2, 0) + "token")}))}));
}

void RecordReaders() {
  const std::string t = "wiretalk_record_readers_fuzzer";
  const Bytes user = peer::UserRecordFields(900, peer::MaximalUserTexts());
  // The record's last byte is dropped, then three bytes and four 16-bit values are added, so this
  // form is 3 + 8 - 1 = 10 bytes longer.
  Bytes extended(user.begin(), user.end() - 1);
  for (uint8_t b : {1, 3, 4}) peer::PutU8(extended, b);
  for (uint16_t v : {10, 20, 30, 40}) peer::PutU16(extended, v);
  FrameBuilder created;
  created.u32(8).u32(300).str("1.1.1.1").u16(81).str("My room").u8(1).u8(0).u8(1).u8(50).str("2.2.2.2");
  FrameBuilder listed;
  listed.u32(5).u8(9).str("10.0.0.7").u16(7001).str("Lobby room").u8(1).u8(2).u8(3).u8(1).str("10.0.0.8");
  FrameBuilder table;
  // Counts 1 and 8 announce one times eight cells. Cells 1 and 5 hold numeric text, one of them
  // negative, among cells that are not numbers.
  table.u16(1).u16(8);
  for (const char* cell : {"c0", "11", "c2", "c3", "c4", "-5", "c6", "c7"}) table.str(cell);
  Write(t, "user_record", Join({{0}, user}));
  Write(t, "user_record_list", Join({{5}, extended}));
  Write(t, "create_room_entry", Join({{1}, Body(created)}));
  Write(t, "room_list_entry", Join({{2}, Body(listed)}));
  Write(t, "table", Join({{3}, Body(table)}));
  Write(t, "brackets", Join({{4}, Text("[5,12][7,30]")}));
  // The middle bracket holds one number and no comma, between two complete pairs.
  Write(t, "brackets_second_only", Join({{9}, Text("[100,5][3][101,2]")}));
}

void Lobby() {
  const std::string t = "wiretalk_lobby_replies_fuzzer";
  FrameBuilder friends;
  friends.blob(FrameBuilder().u32(2).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6));
  FrameBuilder club;
  {
    FrameBuilder cells;
    cells.u16(1).u16(8);
    for (const char* cell : {"c0", "11", "c2", "c3", "c4", "-5", "c6", "c7"}) cells.str(cell);
    club.blob(cells);
  }
  FrameBuilder info;
  info.u32(1).u32(2).str(std::string(60, 'n')).u8(1).u32(3).u32(4).u32(5).str("cd").str("sf").u32(6).str("dl");
  info.str("1").str("intro").str("1.2.3.4").u16(80).str("content").str("ud").str("logo").u32(7).u32(8).u32(9);
  info.u32(10).u32(77).str("5.6.7.8");
  FrameBuilder buy;
  buy.u32(0).u32(10).u32(20).str("[5,12][7,30]").str("2024-05-01");
  FrameBuilder pack;
  pack.u32(4).u32(3);
  for (int i = 0; i < 3; ++i) pack.u32(100 + i).u16(5).u8(1).u32(30).str("2024").u8(1);
  FrameBuilder created;
  // A zero u32, then the very fields of the create_room_entry seed, so both seeds have to change
  // together.
  created.u32(0).u32(8).u32(300).str("1.1.1.1").u16(81).str("My room").u8(1).u8(0).u8(1).u8(50).str("2.2.2.2");
  FrameBuilder rooms;
  rooms.u32(3);
  for (int i = 0; i < 3; ++i) rooms.u32(i).u8(9).str("ip").u16(1).str("n").u8(1).u8(2).u8(3).u8(1).str("ip2");
  FrameBuilder update;
  // Two counted lists in a row: 2 announces 1 and 2, then 3 announces 3, 4 and 5.
  update.u16(2).u32(1).u32(2).u16(3).u32(3).u32(4).u32(5);
  Write(t, "login", Reply(1, 5, 1, peer::LobbyLoginReply("0123456789abcdef")));
  Write(t, "user_info", Reply(5, 6, 0, UserInfo()));
  Write(t, "friend_list", Reply(16, 7, 1, Body(friends)));
  Write(t, "club_info", Reply(30, 7, 1, Body(club)));
  Write(t, "room_info", Reply(36, 8, 0, Body(info)));
  Write(t, "buy_pack", Reply(59, 9, 0, Body(buy)));
  Write(t, "get_pack", Reply(60, 9, 0, Body(pack)));
  Write(t, "create_room", Reply(65, 10, 0, Body(created)));
  Write(t, "room_list_ex", Reply(68, 11, 0, Body(rooms)));
  Write(t, "room_list_update", Reply(1008, 0, 0, Body(update)));
}

void Room() {
  const std::string t = "wiretalk_room_replies_fuzzer";
  // Builds both forms of the body from one field order. The short form leaves out the u32 30 and
  // the counted long text, and it is written with option byte 4 instead of 0.
  auto allInfo = [](bool full) {
    FrameBuilder b;
    b.u16(2).u32(11).u32(12);
    b.u16(1).u32(21).u16(1).u16(2).u32(22).u16(3).u16(4).u8(5);
    if (full) b.u32(30);
    b.u32(31).u16(6).u16(7).u8(1).u32(32).u16(8).u16(9).u8(2).u8(3);
    if (full) b.u16(1).u32(40).u8(2).str("long text");
    b.str("1.1.1.1").u16(100).str("2.2.2.2").u16(200);
    return Body(b);
  };
  FrameBuilder members;
  members.u32(2).u32(1).u32(2).u32(0x103).str("Ann").u32(4).u32(5).u32(6).str(std::string(40, 'z'));
  FrameBuilder panel;
  panel.u32(0).u8(1).u8(2).u8(3).u8(4).u8(5).str("Room").str("Notice").u8(6).str("Hi").str("logo").str("pw").u8(7);
  FrameBuilder income;
  income.u16(2).u32(1).str("d1").u32(2).str("d2");
  Write(t, "confirm_token", RoomReply(1001, 3, 1, Body(FrameBuilder().str("roomkey"))));
  Write(t, "enter", RoomReply(1002, 4, 1, {1, 4}));
  Write(t, "all_info", RoomReply(1007, 0, 0, allInfo(true)));
  Write(t, "all_info_short_form", RoomReply(1007, 0, 4, allInfo(false)));
  Write(t, "score", RoomReply(1026, 0, 0, Body(FrameBuilder().u8(1).u32(5).str("95"))));
  Write(t, "public_chat", RoomReply(1037, 0, 0, Body(FrameBuilder().u32(1).u32(5).str("hi"))));
  Write(t, "flower", RoomReply(1049, 5, 1, Body(FrameBuilder().u32(1).u32(2).u32(3).u32(1).u32(4).u32(5))));
  Write(t, "member_list", RoomReply(1085, 6, 1, Body(members)));
  Write(t, "panel", RoomReply(1092, 0, 0, Body(panel)));
  Write(t, "income_rows", RoomReply(1111, 0, 0, Body(income)));
}

void Cutter() {
  const Bytes a = peer::PlainTyped(5, 2, Text("abc"));
  const Bytes b = peer::PlainAuth(1, 3, Bytes(40, 'x'));
  // Its length field 4 matches its size, so it is cut as a frame, and the third byte 0xEE makes
  // the fuzzer's Recorder refuse it with b still to come in the stream.
  const Bytes rejected = {0x00, 0x04, 0xEE, 0x01};
  // A length field of 2 cannot cover a third byte; it has to be refused before the Recorder's
  // Decode, which traps below 3.
  const Bytes tooShort = {0x00, 0x02};
  // The first byte of each cutter seed is not stream data: it seeds the chunk sizes of the
  // piecewise feed.
  Write("wiretalk_frame_cutter_fuzzer", "one", Join({{7}, a}));
  Write("wiretalk_frame_cutter_fuzzer", "joined", Join({{1}, a, b, a}));
  // b carries 40 body bytes, so its first 10 leave a frame that never completes, and both feeds
  // deliver a alone.
  Write("wiretalk_frame_cutter_fuzzer", "partial_tail", Join({{9}, a, Bytes(b.begin(), b.begin() + 10)}));
  Write("wiretalk_frame_cutter_fuzzer", "rejected_middle", Join({{3}, a, rejected, b}));
  Write("wiretalk_frame_cutter_fuzzer", "length_below_three", Join({{5}, a, tooShort, a}));
}

void Http() {
  const std::string t = "wiretalk_http_response_fuzzer";
  // Two bytes lead each seed: the chunk seed and the flag whose low bit closes the response at the
  // end. Here the declared 5 bytes all arrive, so no close is needed.
  Write(t, "declared", Join({{4, 0}, Text("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")}));
  // No length is declared, so only the close can end this response, hence flag 1.
  Write(t, "until_close", Join({{2, 1}, Text("HTTP/1.1 200 OK\r\nServer: x\r\n\r\n" + std::string(300, 'p'))}));
  Write(t, "cut_short", Join({{8, 1}, Text("HTTP/1.1 200 OK\r\ncontent-length: 900\r\n\r\nabc")}));
  Write(t, "head_only", Join({{1, 1}, Text("HTTP/1.1 404 Not Found\r\nContent-")}));
  Write(t, "huge_declared", Join({{6, 0}, Text("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nx")}));
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/html\r\n\r\n";
  Write(t, "chunked", Join({{3, 0}, Text(chunked + "5\r\nhello\r\n1A\r\n" + std::string(26, 'z') + "\r\n0\r\n\r\n")}));
  // Extensions, leading zeros and a space before the semicolon are well formed: 4 covers page, and
  // 00b, which is 11, covers hello world. Trailer lines follow the last chunk, up to the empty
  // line.
  Write(t, "chunked_extensions_trailers",
        Join({{5, 0},
              Text(chunked + "4;name=\"v\"\r\npage\r\n00b ; x\r\nhello world\r\n0;last\r\nExpires: 0\r\n"
                             "X-Sum: 9\r\n\r\n")}));
  Write(t, "chunked_cut", Join({{7, 1}, Text(chunked + "a\r\n01234")}));
  // The empty line that ends the trailers is absent, so the fuzzer's DecodeOnce does not count
  // this as whole.
  Write(t, "chunked_no_trailer_end", Join({{2, 1}, Text(chunked + "3\r\nabc\r\n0\r\n")}));
  // Twelve significant hex digits, where DecodeOnce accepts at most six.
  Write(t, "chunked_size_too_large", Join({{9, 0}, Text(chunked + "FFFFFFFFFFFF\r\nabc")}));
  // The x after the digits is neither blank nor a semicolon, so the size line is malformed.
  Write(t, "chunked_bad_size", Join({{4, 1}, Text(chunked + "3x\r\nabc\r\n0\r\n\r\n")}));
  // Chunked is the last coding after the comma and matches in any letter case, so it outranks
  // Content-Length 2: the body is abcd, four bytes.
  Write(t, "chunked_with_length",
        Join({{1, 0},
              Text("HTTP/1.1 200 OK\r\nContent-Length: 2\r\ntransfer-encoding: gzip, Chunked\r\n\r\n"
                   "2\r\nab\r\n2\r\ncd\r\n0\r\n\r\n")}));
}

void Auth() {
  const std::string t = "wiretalk_auth_replies_fuzzer";
  Bytes ok;
  peer::PutU32(ok, 0);
  // 256 bytes is one more than a single length byte could count.
  peer::PutText(ok, std::string(256, 't'));
  Bytes refused;
  peer::PutU32(refused, uint32_t(-2));
  Write(t, "idx_ok", Reply(1, 2, 0, ok));
  Write(t, "id_refused", Reply(2, 2, 0, refused));
  Write(t, "newest_pending", Reply(8, 9, 1, ok));
  Write(t, "newest_unknown", Reply(8, 9, 0, ok));
  Write(t, "no_handler", Reply(2, 2, 2, ok));
}

void Channel() {
  const std::string t = "wiretalk_channel_replies_fuzzer";
  Bytes list;
  peer::PutU32(list, 0);
  peer::PutU16(list, 2);
  for (int i = 0; i < 2; ++i) {
    peer::PutU32(list, 11);
    peer::PutText(list, std::string(50, 's'));
    peer::PutU32(list, 12);
    peer::PutText(list, "Lobby");
    peer::PutText(list, "10.1.2.3");
    peer::PutU16(list, 7001);
    peer::PutText(list, std::string(20, '9'));
  }
  Bytes claims;
  peer::PutU32(claims, 0);
  // The count claims 65535 entries and the body ends right here, so a reader has to stop at the
  // end of the bytes and not rely on the count.
  peer::PutU16(claims, 65535);
  Bytes online;
  peer::PutU16(online, 2);
  for (uint32_t v : {1u, 100u, 2u, 200u}) peer::PutU32(online, v);
  Bytes refused;
  peer::PutU32(refused, uint32_t(-1));
  Write(t, "list", Reply(37, 3, 0, list));
  Write(t, "count_beyond_bytes", Reply(37, 3, 0, claims));
  Write(t, "refused", Reply(37, 3, 0, refused));
  Write(t, "closed", Reply(85, 0, 0, {}));
  Write(t, "online_pending", Reply(1001, 4, 1, online));
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the wiretalk folder; otherwise nothing is written and the exit code is
  // 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <wiretalk folder>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  Frames();
  RecordReaders();
  Lobby();
  Room();
  Cutter();
  Http();
  Auth();
  Channel();
  return 0;
}
