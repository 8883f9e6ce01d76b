// The uploader run as a process against the loopback log server. Each test runs its
// own copy of the program from a private folder, which is then the program folder.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "logserver/LogServerPeer.h"
#include "oskit/Spawn.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using peer::LogServerPeer;

const char kNow[] = "20240506070809";  // the set clock: 6 May 2024, 07:08:09

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string randomBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return s;
}

// Entry name to contents.
std::map<std::string, std::string> unzipAll(const std::string& path) {
  std::map<std::string, std::string> out;
  unzFile z = unzOpen(path.c_str());
  if (!z) return out;
  for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
    char name[256];
    unz_file_info info;
    unzGetCurrentFileInfo(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string data;
    unzOpenCurrentFile(z);
    char piece[4096];
    for (int n; (n = unzReadCurrentFile(z, piece, sizeof piece)) > 0;) data.append(piece, static_cast<size_t>(n));
    unzCloseCurrentFile(z);
    out[name] = data;
  }
  unzClose(z);
  return out;
}

// The size of an archive holding one file as the uploader writes it.
size_t archiveSizeFor(const std::string& folder, const std::string& name, const std::string& data) {
  const std::string path = folder + "/probe.zip";
  zipFile z = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  zip_fileinfo info{};
  zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
  zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
  zipCloseFileInZip(z);
  zipClose(z, nullptr);
  const size_t size = fs::file_size(path);
  fs::remove(path);
  return size;
}

// Log contents whose archive is exactly `size` bytes.
std::string logForArchiveOf(const std::string& folder, size_t size) {
  size_t n = size > 200 ? size - 150 : 1;
  for (int turn = 0; turn < 2000; ++turn) {
    const std::string data = randomBytes(n, 99);
    const size_t got = archiveSizeFor(folder, "info.log", data);
    if (got == size) return data;
    n = got < size ? n + (size - got) : n - (got - size);
  }
  return std::string();
}

class ReportPostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    m_savedTmp = tmp ? tmp : "";
    ASSERT_TRUE(m_dir.ok());
    m_root = m_dir.path();
    m_program = m_root + "/bin";
    m_logs = m_root + "/logs";
    m_tmp = m_root + "/tmp";
    for (const std::string& d : {m_program, m_logs, m_tmp}) fs::create_directories(d);
    fs::copy_file(REPORTPOST_PATH, m_program + "/reportpost");
    ::chmod((m_program + "/reportpost").c_str(), 0755);
    ::setenv("LD_LIBRARY_PATH", fs::path(REPORTPOST_PATH).parent_path().c_str(), 1);
    ::setenv("VELA_REPORTPOST_NOW", kNow, 1);
    ::setenv("VELA_REPORTPOST_TIME_LIMIT_MS", "20000", 1);
    ::setenv("TMPDIR", m_tmp.c_str(), 1);
  }
  void TearDown() override {
    if (m_savedTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", m_savedTmp.c_str(), 1);
  }

  int runWith(const std::string& commandLine) { return runWords({commandLine}); }
  int runWords(const std::vector<std::string>& words) {
    int pid = -1;
    if (!Os::spawn(m_program + "/reportpost", words, &pid)) return -100;
    return Os::waitProcess(pid);
  }
  std::string line(int port, int user) {
    return "127.0.0.1;" + std::to_string(port) + ";" + std::to_string(user) + ";" + m_program + ";" + m_logs;
  }
  std::string archiveName(int user) { return "lm_reportpost_from_" + std::to_string(user) + "_20240506_070809.zip"; }
  std::vector<std::string> programFolderFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_program)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir m_dir{"vela_reportpost"};
  std::string m_root, m_program, m_logs, m_tmp, m_savedTmp;
};

TEST_F(ReportPostTest, SendsTheArchiveInAcknowledgedChunks) {
  writeFile(m_logs + "/voxmixer.log", "mixer lines\n");
  writeFile(m_logs + "/cegui.log", "cegui lines\n");
  writeFile(m_logs + "/error.log", "errors\n");
  writeFile(m_logs + "/info.log", randomBytes(3000, 5));  // so that several chunks go
  writeFile(m_logs + "/roomlink(2024-05-06).log", "today\n");
  writeFile(m_logs + "/roomlink(2024-05-05).log", "yesterday\n");
  writeFile(m_logs + "/roomlink(2024-05-04).log", "older\n");
  LogServerPeer server;
  ASSERT_TRUE(server.running());

  EXPECT_EQ(runWith(line(server.port(), 42)), 3);

  const std::string name = archiveName(42);
  ASSERT_EQ(name, "lm_reportpost_from_42_20240506_070809.zip");
  const std::string archive = readFile(m_program + "/" + name);
  ASSERT_FALSE(archive.empty());
  const std::map<std::string, std::string> entries = unzipAll(m_program + "/" + name);
  const std::map<std::string, std::string> expected = {
      {"voxmixer.log", "mixer lines\n"},
      {"cegui.log", "cegui lines\n"},
      {"error.log", "errors\n"},
      {"info.log", randomBytes(3000, 5)},
      {"roomlink(2024-05-06).log", "today\n"},
      {"roomlink(2024-05-05).log", "yesterday\n"},
  };
  EXPECT_EQ(entries, expected);      // the missing "ogre.log" is just absent
  EXPECT_TRUE(fs::is_empty(m_tmp));  // the copies and their folder are gone

  const std::vector<peer::LogPacket> packets = server.packets();
  const size_t chunks = (archive.size() + 1023) / 1024;
  ASSERT_EQ(packets.size(), chunks + 2);
  // The announce: length, state 0, four zero bytes, the name with its length.
  std::vector<uint8_t> announce = {0, static_cast<uint8_t>(10 + name.size()), 0, 0, 0, 0, 0, 0,
                                   0, static_cast<uint8_t>(name.size())};
  for (char c : name) announce.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(packets.front().raw, announce);
  // The first chunk: offset 0 and 1024 bytes after the name.
  std::vector<uint8_t> first = announce;
  const size_t firstLength = 10 + name.size() + 6 + 1024;
  first[0] = static_cast<uint8_t>(firstLength >> 8);
  first[1] = static_cast<uint8_t>(firstLength);
  first[3] = 1;
  for (uint8_t b : {0, 0, 0, 0, 4, 0}) first.push_back(b);
  for (size_t i = 0; i < 1024; ++i) first.push_back(static_cast<uint8_t>(archive[i]));
  EXPECT_EQ(packets[1].raw, first);
  // The finish: like the announce with state 2.
  std::vector<uint8_t> finish = announce;
  finish[3] = 2;
  EXPECT_EQ(packets.back().raw, finish);

  uint32_t offset = 0;
  for (size_t i = 1; i <= chunks; ++i) {
    EXPECT_TRUE(packets[i].wellFormed) << i;
    EXPECT_EQ(packets[i].state, 1);
    EXPECT_EQ(packets[i].offset, offset);
    offset += static_cast<uint32_t>(packets[i].chunk.size());
  }
  EXPECT_EQ(server.received(), archive);
}

TEST_F(ReportPostTest, ArchiveOfExactly1024BytesTakesOneDataPacket) {
  const std::string data = logForArchiveOf(m_root, 1024);
  ASSERT_FALSE(data.empty());
  writeFile(m_logs + "/info.log", data);
  LogServerPeer server;
  EXPECT_EQ(runWith(line(server.port(), 7)), 3);
  ASSERT_EQ(fs::file_size(m_program + "/" + archiveName(7)), 1024u);
  const auto packets = server.packets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0].state, 0);
  EXPECT_EQ(packets[1].state, 1);
  EXPECT_EQ(packets[1].offset, 0u);
  EXPECT_EQ(packets[1].chunk.size(), 1024u);
  EXPECT_EQ(packets[2].state, 2);
}

TEST_F(ReportPostTest, ArchiveOverTheLimitIsNotSent) {
  const std::string data = logForArchiveOf(m_root, 256001);
  ASSERT_FALSE(data.empty());
  writeFile(m_logs + "/info.log", data);
  LogServerPeer server;
  EXPECT_EQ(runWith(line(server.port(), 8)), 3);
  EXPECT_EQ(fs::file_size(m_program + "/" + archiveName(8)), 256001u);  // stays in the program folder
  EXPECT_TRUE(server.packets().empty());
}

TEST_F(ReportPostTest, RepliesThatDoNotEchoOrNeverComeEndTheTransfer) {
  writeFile(m_logs + "/info.log", "x");
  {
    LogServerPeer wrong(LogServerPeer::Mode::AnswerState, 1);
    EXPECT_EQ(runWith(line(wrong.port(), 9)), 3);
    ASSERT_EQ(wrong.packets().size(), 1u);  // the announce, then nothing
    EXPECT_EQ(wrong.packets()[0].state, 0);
  }
  {
    ::setenv("VELA_REPORTPOST_TIME_LIMIT_MS", "1500", 1);
    LogServerPeer silent(LogServerPeer::Mode::Silent);
    EXPECT_EQ(runWith(line(silent.port(), 10)), 3);  // ends at the time limit
    EXPECT_EQ(silent.packets().size(), 1u);
  }
}

TEST_F(ReportPostTest, ReplyArrivingInTwoPiecesStillCounts) {
  writeFile(m_logs + "/info.log", randomBytes(2500, 3));
  LogServerPeer split(LogServerPeer::Mode::Split);
  EXPECT_EQ(runWith(line(split.port(), 11)), 3);
  const auto packets = split.packets();
  ASSERT_GE(packets.size(), 3u);
  EXPECT_EQ(packets.back().state, 2);
  EXPECT_EQ(split.received(), readFile(m_program + "/" + archiveName(11)));
}

TEST_F(ReportPostTest, StartUpOutcomes) {
  LogServerPeer server;
  EXPECT_EQ(runWith("127.0.0.1;0;5;" + m_program + ";" + m_logs), 0);
  EXPECT_EQ(runWith(";" + std::to_string(server.port()) + ";5;" + m_program + ";" + m_logs), 0);
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(runWith("no-such-host.invalid;9000;5;" + m_program + ";" + m_logs), 1);
  int closed;
  {
    LogServerPeer gone;
    closed = gone.port();
  }
  EXPECT_EQ(runWith(line(closed, 5)), 1);
  EXPECT_EQ(programFolderFiles(), std::vector<std::string>{"reportpost"});
}

TEST_F(ReportPostTest, FoldersWithBlanksAreReadIntact) {
  const std::string program = m_root + "/my programs";
  const std::string logs = m_root + "/client logs";
  fs::create_directories(program);
  fs::create_directories(logs);
  fs::copy_file(m_program + "/reportpost", program + "/reportpost");
  ::chmod((program + "/reportpost").c_str(), 0755);
  writeFile(logs + "/error.log", "spaced\n");
  LogServerPeer server;
  // As a Windows command line: split by blanks into words, joined again by the program.
  int pid = -1;
  const std::string cmd = "127.0.0.1;" + std::to_string(server.port()) + ";12;" + program + ";" + logs;
  std::vector<std::string> words;
  std::istringstream in(cmd);
  for (std::string w; in >> w;) words.push_back(w);
  ASSERT_GT(words.size(), 1u);
  ASSERT_TRUE(Os::spawn(program + "/reportpost", words, &pid));
  EXPECT_EQ(Os::waitProcess(pid), 3);
  const auto entries = unzipAll(program + "/" + archiveName(12));
  ASSERT_EQ(entries.count("error.log"), 1u);
  EXPECT_EQ(entries.at("error.log"), "spaced\n");
}

TEST_F(ReportPostTest, HostHoldingSeparatorsCannotChooseTheFolders) {
  writeFile(m_logs + "/info.log", "x");
  LogServerPeer server;
  // The host from the server's message was "127.0.0.1;<port>;2;<folder>;<folder>".
  const std::string shifted = "127.0.0.1;" + std::to_string(server.port()) + ";2;" + m_tmp + ";" + m_tmp + ";9000;42;" +
                              m_program + ";" + m_logs;
  EXPECT_EQ(runWith(shifted), 1);
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(fs::is_empty(m_tmp));
  EXPECT_EQ(programFolderFiles(), std::vector<std::string>{"reportpost"});
}

}  // namespace
