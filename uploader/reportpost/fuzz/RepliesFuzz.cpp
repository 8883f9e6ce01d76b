// The log uploader against a log server that answers with the input: each reply is a
// two-byte length (big-endian) and that many bytes, at most 16 replies, each sent after
// the next packet; the connection closes after the last one. Whatever the replies, every packet the uploader sends is
// well formed (its length first, at most 2048 bytes, state 0, 1 or 2) and the run ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ReportPost.h"
#include "oskit/Path.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
  std::optional<testsupport::TempDir> folder;
  std::string logs;  // the client's log folder
  std::string archive;
  int listener = -1;
  int port = 0;
};

Setup& setup() {
  static Setup* s = [] {
    auto* out = new Setup;
    // The copies of the logs go into the temporary folder: in memory where there is one.
    if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    out->folder.emplace("vela-reportpost-fuzz");
    if (!out->folder->ok()) std::abort();
    out->logs = out->folder->path();
    std::ofstream(out->logs + "/error.log") << "error line\n";
    // A log that packs into more than one chunk.
    std::string info;
    for (uint32_t x = 1; info.size() < 3000; x = x * 1103515245u + 12345u)
      info += static_cast<char>('a' + (x >> 16) % 26);
    std::ofstream(out->logs + "/info.log") << info;
    out->archive = (fs::path(Os::programFolder()) / "lm_reportpost_from_1_20240506_070809.zip").string();
    out->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (::bind(out->listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(out->listener, 4) != 0 ||
        ::getsockname(out->listener, reinterpret_cast<sockaddr*>(&at), &len) != 0)
      std::abort();
    out->port = ntohs(at.sin_port);
    std::atexit([] {
      std::error_code e;
      fs::remove(setup().archive, e);
      setup().folder.reset();
    });
    return out;
  }();
  return *s;
}

// Reads one packet as its length field gives it; false once the uploader closed.
bool readPacket(int fd) {
  uint8_t packet[4096];
  size_t got = 0, want = 2;
  while (got < want) {
    const ssize_t n = ::recv(fd, packet + got, want - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
    if (want == 2 && got == 2) {
      want = static_cast<size_t>(packet[0] << 8 | packet[1]);
      if (want < 10 || want > reportpost::kPacket) {
        std::fprintf(stderr, "a packet of %zu bytes\n", want);
        std::abort();
      }
    }
  }
  const int state = packet[2] << 8 | packet[3];
  if (state < 0 || state > 2) {
    std::fprintf(stderr, "a packet of state %d\n", state);
    std::abort();
  }
  return true;
}

// The next reply goes out once a packet came or, when none comes soon, anyway: the
// uploader may be waiting for the rest of a reply it has begun to read.
void serve(const std::vector<std::string>& replies) {
  pollfd waiting{setup().listener, POLLIN, 0};
  if (::poll(&waiting, 1, 10000) != 1) return;  // the uploader never came
  const int fd = ::accept4(setup().listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  for (const std::string& reply : replies) {
    pollfd packet{fd, POLLIN, 0};
    if (::poll(&packet, 1, 20) == 1 && !readPacket(fd)) break;
    if (!reply.empty() && ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup& s = setup();
  std::vector<std::string> replies;
  for (size_t at = 0; at + 2 <= size && replies.size() < 16;) {
    const size_t n = std::min<size_t>(static_cast<size_t>(data[at] << 8 | data[at + 1]), size - at - 2);
    replies.emplace_back(reinterpret_cast<const char*>(data) + at + 2, n);
    at += 2 + n;
  }
  std::thread peer(serve, replies);
  reportpost::Settings settings;
  settings.timeLimitMs = 20000;
  settings.now = 1714979289;  // any fixed time: one archive name
  const std::string line = "127.0.0.1;" + std::to_string(s.port) + ";1;" + Os::programFolder() + ";" + s.logs;
  const int rc = reportpost::run({line}, settings);
  peer.join();
  std::error_code ec;
  fs::remove(s.archive, ec);
  if (rc != 3) {
    std::fprintf(stderr, "the run ended with %d\n", rc);
    std::abort();
  }
  return 0;
}
