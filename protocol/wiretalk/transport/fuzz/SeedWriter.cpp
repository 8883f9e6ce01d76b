// Writes the seed inputs of the frame cutter, HTTP response and auth and
// channel-list reply fuzzers into <layer>/fuzz/seeds/<target>/ under the given
// wiretalk folder.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gameserver/GameServerPeer.h"

namespace {

using peer::Bytes;

std::string g_root;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const bool reply = target.find("_replies_") != std::string::npos;
  const std::string seeds = g_root + (reply ? "/replies/fuzz/seeds" : "/transport/fuzz/seeds");
  const std::string dir = seeds + "/" + target;
  ::mkdir(seeds.c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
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

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The reply fuzzers' input: uint16 command, uint32 sequence, option byte, body.
Bytes Reply(uint16_t command, uint32_t sequence, uint8_t options, const Bytes& body) {
  Bytes b;
  peer::PutU16(b, command);
  peer::PutU32(b, sequence);
  peer::PutU8(b, options);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

void Cutter() {
  const Bytes a = peer::PlainTyped(5, 2, Text("abc"));
  const Bytes b = peer::PlainAuth(1, 3, Bytes(40, 'x'));
  const Bytes rejected = {0x00, 0x04, 0xEE, 0x01};
  const Bytes tooShort = {0x00, 0x02};
  Write("wiretalk_frame_cutter_fuzzer", "one", Join({{7}, a}));
  Write("wiretalk_frame_cutter_fuzzer", "joined", Join({{1}, a, b, a}));
  Write("wiretalk_frame_cutter_fuzzer", "partial_tail", Join({{9}, a, Bytes(b.begin(), b.begin() + 10)}));
  Write("wiretalk_frame_cutter_fuzzer", "rejected_middle", Join({{3}, a, rejected, b}));
  Write("wiretalk_frame_cutter_fuzzer", "length_below_three", Join({{5}, a, tooShort, a}));
}

void Http() {
  const std::string t = "wiretalk_http_response_fuzzer";
  Write(t, "declared", Join({{4, 0}, Text("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")}));
  Write(t, "until_close", Join({{2, 1}, Text("HTTP/1.1 200 OK\r\nServer: x\r\n\r\n" + std::string(300, 'p'))}));
  Write(t, "cut_short", Join({{8, 1}, Text("HTTP/1.1 200 OK\r\ncontent-length: 900\r\n\r\nabc")}));
  Write(t, "head_only", Join({{1, 1}, Text("HTTP/1.1 404 Not Found\r\nContent-")}));
  Write(t, "huge_declared", Join({{6, 0}, Text("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nx")}));
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/html\r\n\r\n";
  Write(t, "chunked", Join({{3, 0}, Text(chunked + "5\r\nhello\r\n1A\r\n" + std::string(26, 'z') + "\r\n0\r\n\r\n")}));
  Write(t, "chunked_extensions_trailers",
        Join({{5, 0},
              Text(chunked + "4;name=\"v\"\r\npage\r\n00b ; x\r\nhello world\r\n0;last\r\nExpires: 0\r\n"
                             "X-Sum: 9\r\n\r\n")}));
  Write(t, "chunked_cut", Join({{7, 1}, Text(chunked + "a\r\n01234")}));
  Write(t, "chunked_no_trailer_end", Join({{2, 1}, Text(chunked + "3\r\nabc\r\n0\r\n")}));
  Write(t, "chunked_size_too_large", Join({{9, 0}, Text(chunked + "FFFFFFFFFFFF\r\nabc")}));
  Write(t, "chunked_bad_size", Join({{4, 1}, Text(chunked + "3x\r\nabc\r\n0\r\n\r\n")}));
  Write(t, "chunked_with_length",
        Join({{1, 0},
              Text("HTTP/1.1 200 OK\r\nContent-Length: 2\r\ntransfer-encoding: gzip, Chunked\r\n\r\n"
                   "2\r\nab\r\n2\r\ncd\r\n0\r\n\r\n")}));
}

void Auth() {
  const std::string t = "wiretalk_auth_replies_fuzzer";
  Bytes ok;
  peer::PutU32(ok, 0);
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <wiretalk folder>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  Cutter();
  Http();
  Auth();
  Channel();
  return 0;
}
