/*
 * Packs the client's logs into a zip archive and sends it to a log server over TCP, one
 * acknowledged packet at a time. run() parses the command line, checks the program folder,
 * connects and starts a detached thread, then waits for it up to the time limit. The thread builds
 * the archive, reads it back and steps g_transferState through its values as the replies come in.
 * run() keeps ownership of the socket and closes it only after the thread has finished.
 */
#include "ReportPost.h"

#include <minizip/zip.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "fieldstream/BinaryStream.h"
#include "oskit/Path.h"
#include "oskit/Text.h"

namespace reportpost {

// State of the transfer, also sent in each packet: 0 announces the archive name, 1 carries chunks,
// 2 tells the server that all were sent, and -1 ends the sending loop.
std::atomic<int> g_transferState{0};

namespace {

namespace fs = std::filesystem;

// Keeps empty fields, so positions hold: "a;;b" gives three fields, and an empty text gives one
// empty field.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    const size_t end = text.find(sep, pos);
    out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return out;
    pos = end + 1;
  }
}

std::tm localTime(std::time_t t) {
  std::tm out{};
  ::localtime_r(&t, &out);
  return out;
}

// Compares the folders on disk rather than their spelling, so a different path to the same folder
// matches. An empty path or a failed lookup counts as different.
bool sameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

// Sends every byte; a short send is followed by the rest after 1 ms.
bool sendAll(int sock, const uint8_t* data, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise SIGPIPE
    // could end the process.
    const ssize_t w = ::send(sock, data, n, MSG_NOSIGNAL);
    if (w < 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
    if (n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Reads one reply of at least 6 bytes, however TCP splits it. False on a socket error
// or a closed connection.
bool readReply(int sock, uint8_t* reply, size_t& got) {
  got = 0;
  while (got < 6) {
    // The buffer must hold kPacket bytes; asking only for what is left of it keeps a split reply
    // inside.
    const ssize_t r = ::recv(sock, reply + got, kPacket - got, 0);
    if (r <= 0) return false;
    if (got == 0 && static_cast<size_t>(r) == kPacket) {
      // A read that fills the whole buffer is dropped and the read repeated.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    got += static_cast<size_t>(r);
  }
  return true;
}

void addToZip(zipFile zip, const std::string& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;  // a missing log is just absent
  zip_fileinfo info{};
  if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION) != ZIP_OK)
    return;
  char piece[8192];
  // The last read usually comes up short and fails, yet gcount still holds its bytes: 10000 bytes
  // are written as 8192 and then 1808.
  while (in.read(piece, sizeof piece) || in.gcount() > 0)
    zipWriteInFileInZip(zip, piece, static_cast<unsigned>(in.gcount()));
  zipCloseFileInZip(zip);
}

// Copied into the thread, so it needs none of run()'s locals. The socket is only borrowed, and a
// now of 0 means the current time.
struct Job {
  int sock;
  int userId;
  std::string programFolder;  // UTF-8
  std::string logFolder;      // UTF-8
  std::time_t now;
};

void sendingThread(const Job& job) {
  const std::time_t now = job.now ? job.now : std::time(nullptr);
  const std::tm t = localTime(now);
  char name[260];
  std::snprintf(name, sizeof name, "lm_reportpost_from_%d_%04d%02d%02d_%02d%02d%02d.zip", job.userId, t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  const std::string archive = (fs::path(job.programFolder) / name).string();

  // Copies of the client's logs in a private folder: nothing of a shared /tmp is trusted.
  std::error_code ec;
  // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string.
  std::string pattern = (fs::temp_directory_path(ec) / "reportpost_XXXXXX").string();
  if (ec || !::mkdtemp(&pattern[0])) return;
  const fs::path copies(pattern);
  static const char* const kCopied[] = {"voxmixer.log", "cegui.log", "error.log", "info.log", "ogre.log"};
  for (const char* log : kCopied) {
    const fs::path from = fs::path(job.logFolder) / log;
    // A failed copy is ignored: addToZip later skips a log that has no copy.
    fs::copy_file(from, copies / log, fs::copy_options::overwrite_existing, ec);
  }

  zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  if (!zip) {
    fs::remove_all(copies, ec);
    return;
  }
  for (const char* log : kCopied) addToZip(zip, (copies / log).string(), log);
  // The room logs are named by day, so today's and the one from 24 hours earlier are taken,
  // straight from the log folder.
  for (std::time_t day : {now, now - 86400}) {
    const std::tm d = localTime(day);
    char roomlink[64];
    std::snprintf(roomlink, sizeof roomlink, "roomlink(%04d-%02d-%02d).log", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
    addToZip(zip, (fs::path(job.logFolder) / roomlink).string(), roomlink);
  }
  // Closing writes the zip's central directory, so it must come before the archive is read back.
  zipClose(zip, nullptr);
  fs::remove_all(copies, ec);

  std::ifstream in(archive, std::ios::binary);
  if (!in) return;
  const uint64_t size = fs::file_size(archive, ec);
  // The limit is checked before the whole archive is loaded into memory.
  if (ec || size > kMaxArchive) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return;

  uint32_t sent = 0;
  uint8_t packet[kPacket];
  uint8_t reply[kPacket];
  while (g_transferState != -1) {
    const int state = g_transferState;
    std::memset(packet, 0, sizeof packet);
    ac::BinaryWriteStream w(packet, sizeof packet);
    w.WriteU16(static_cast<uint16_t>(state));
    w.WriteU32(0);
    w.WriteString(name, static_cast<uint32_t>(std::strlen(name)));
    if (state == 1) {
      // The last chunk takes what remains: an archive of two chunks plus 10 bytes goes out as
      // kChunk, kChunk and 10.
      const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(size) - sent, kChunk);
      // The offset of this chunk, so it has to be written before sent moves on.
      w.WriteU32(sent);
      w.WriteString(bytes.data() + sent, n);
      sent += n;
    }
    const uint32_t length = w.Finish();
    if (!sendAll(job.sock, packet, length)) return;

    std::memset(reply, 0, sizeof reply);
    size_t got = 0;
    if (!readReply(job.sock, reply, got)) return;
    // The reply must echo the state just sent, high byte first: 00 01 answers state 1. Any other
    // value ends the upload.
    const int acknowledged = (reply[2] << 8) | reply[3];
    if (acknowledged != state) return;
    if (state == 0) {
      g_transferState = 1;
    } else if (state == 1) {
      // State 1 repeats, one chunk per reply, until the final chunk is acknowledged.
      if (sent >= size) g_transferState = 2;
    } else {
      g_transferState = -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

// Joins the words again, since a folder with spaces may have been split, and cuts the line at
// semicolons into host, port, user id, program folder and log folder.
CommandLine parseCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) line += (i ? " " : "") + words[i];
  // A space after a quote also separates fields: a" b becomes a";b, and the quote itself stays.
  for (size_t at = 0; (at = line.find("\" ", at)) != std::string::npos;) line[at + 1] = ';';
  std::vector<std::string> fields = split(line, ';');
  for (std::string& f : fields) {
    std::string clean;
    for (char c : f)
      if (c != '\n') clean += c;
    f.swap(clean);
  }
  // Missing fields become empty, so the indexes below are valid and a missing port reads as 0,
  // which run() treats as nothing to do.
  fields.resize(std::max<size_t>(fields.size(), 5));
  CommandLine cmd;
  cmd.host = fields[0];
  cmd.port = std::atoi(fields[1].c_str());
  cmd.userId = std::atoi(fields[2].c_str());
  cmd.programFolder = fields[3];
  cmd.logFolder = fields[4];
  return cmd;
}

Settings settingsFromEnvironment() {
  Settings s;
  if (const char* limit = std::getenv("VELA_REPORTPOST_TIME_LIMIT_MS")) {
    const long v = std::atol(limit);
    // Text that is not a number, zero or a negative value leaves the default limit.
    if (v > 0) s.timeLimitMs = static_cast<uint32_t>(v);
  }
  if (const char* now = std::getenv("VELA_REPORTPOST_NOW")) {
    std::tm t{};
    // Reads local time as year to second without separators: 20240506070809 is 6 May 2024,
    // 07:08:09. Unless all six numbers are found, s.now stays as it was.
    if (std::sscanf(now, "%4d%2d%2d%2d%2d%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) ==
        6) {
      t.tm_year -= 1900;
      t.tm_mon -= 1;
      // Lets mktime work out whether daylight saving time applies on that date.
      t.tm_isdst = -1;
      s.now = std::mktime(&t);
      if (s.now == static_cast<std::time_t>(-1)) s.now = 0;
    }
  }
  return s;
}

// Returns 0 without a host or port, 1 if the folder check or the connection fails, 2 on an
// exception, and 3 once the thread has ended or timed out, whether or not the server accepted the
// archive.
int run(const std::vector<std::string>& words, const Settings& settings) {
  int sock = -1;
  try {
    const CommandLine cmd = parseCommandLine(words);
    if (cmd.host.empty() || cmd.port == 0) return 0;
    // The archive goes only into this program's own folder, whatever the command line says.
    const std::string programFolder = Os::gbkToUtf8(Os::toSlashes(cmd.programFolder));
    if (!sameFolder(programFolder, Os::programFolder())) return 1;
    const std::string logFolder = Os::gbkToUtf8(Os::toSlashes(cmd.logFolder));

    sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (sock < 0) return 1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (::getaddrinfo(cmd.host.c_str(), nullptr, &hints, &found) != 0 || !found) {
      ::close(sock);
      return 1;
    }
    // The hints allow only IPv4, which makes this cast valid. The address is copied because the
    // list is freed next.
    sockaddr_in to = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    to.sin_port = htons(static_cast<uint16_t>(cmd.port));
    if (::connect(sock, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      ::close(sock);
      return 1;
    }

    // The state is global, so an earlier run in the same process may have left it at another
    // value.
    g_transferState = 0;
    // Shared ownership keeps the mutex, condition and flag alive for the detached thread until its
    // last step, even if run() has already returned.
    auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto finished = std::make_shared<bool>(false);
    const Job job{sock, cmd.userId, programFolder, logFolder, settings.now};
    std::thread([job, done, finished] {
      sendingThread(job);
      std::lock_guard<std::mutex> hold(done->first);
      *finished = true;
      done->second.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(done->first);
    // Testing the flag covers a thread that finished before the wait began, as well as spurious
    // wakeups.
    if (!done->second.wait_for(hold, std::chrono::milliseconds(settings.timeLimitMs), [&] { return *finished; })) {
      // No answer in time: the process ends with the thread still running.
      std::fflush(nullptr);
      // _Exit skips static destructors, which could destroy objects the thread still uses. It need
      // not flush stdio either, hence the fflush before it.
      std::_Exit(3);
    }
    ::close(sock);
    return 3;
  } catch (...) {
    if (sock >= 0) ::close(sock);
    return 2;
  }
}

}  // namespace reportpost
