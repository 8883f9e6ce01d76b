/*
 * Tests CUploadHttp by sending real multipart POSTs to a scripted HTTP peer on loopback. An upload
 * runs on its own thread, and its outcome reaches the current game state only when the test thread
 * calls update(), so the tests start an upload, wait for it to go idle and then update.
 * UploadState turns each outcome into a string in g_reports, which the tests compare along with
 * the log and the requests the peer recorded. The globals and the client machine pointer are
 * shared, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestStoreHost.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CUploadHttp.h"
#include "oskit/Internet.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"
#include "webapi/WebApiPeer.h"

namespace {

// The texts of every upload event, in order.
std::vector<std::string> g_reports;
// When set, the event starts this upload again and records whether it began.
struct Restart {
  // Non-null arms exactly one restart; the handler sets it back to null when it fires.
  CUploadHttp* upload = nullptr;
  std::string path;
  std::vector<bool> started;
} g_restart;

// The query is part of what is sent, while the peer's script is keyed by the path alone, so tests
// compare the full target but look requests up by "/roomlogo.aspx".
const char kObject[] = "/roomlogo.aspx?roomid=12&token=abc";

struct UploadState : StateMachine::Link<UploadState, CStateGameNew> {
  void eventAppStart() override {}
  void eventUploadFinished(int code, const std::string& text) override {
    g_reports.push_back(std::to_string(code) + ":" + text);
    if (CUploadHttp* upload = g_restart.upload) {
      // Disarm before starting again, otherwise the second upload's own report would start a
      // third, and so on.
      g_restart.upload = nullptr;
      g_restart.started.push_back(upload->upload(g_restart.path, "127.0.0.1", kObject));
    }
  }
};

// Both outcomes carry code 0, so only the text tells success from failure.
const std::string kSuccess = std::string("0:") + CUploadHttp::kSuccessText;
const std::string kFailure = std::string("0:") + CUploadHttp::kFailureText;

// The size is also the seed, so a given size yields the same bytes on every run and a failure can
// be repeated.
std::string randomBytes(size_t n) {
  std::mt19937 gen(static_cast<unsigned>(n));
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(gen());
  return bytes;
}

// A loopback port on which nothing listens.
int closedPort() {
  // Binding with port 0 lets the system pick a free port, which getsockname reads back. The socket
  // never listens and is closed before returning, so a connection there should be refused. The
  // result is 0 if binding fails.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

class UploadHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_peer.running());
    ASSERT_TRUE(m_dir.ok());
    // Short limits keep a stalled connection from holding up the test run.
    Os::InternetTimeouts t;
    t.connectMs = 5000;
    t.lowSpeedSeconds = 10;
    Os::setInternetTimeouts(t);
    g_reports.clear();
    g_restart = Restart();
    ClientMachine::set(&m_machine);
    m_upload.setPort(static_cast<uint16_t>(m_peer.port()));
  }
  // Runs before the fixture's members are destroyed, so the global pointer never outlives
  // m_machine.
  void TearDown() override {
    g_restart = Restart();
    ClientMachine::set(nullptr);
  }

  // Scripts the peer's answer for the upload path; delayMs holds the answer back so that a test
  // can act while the upload is still running.
  void reply(const std::string& body, int delayMs = 0) {
    peer::HttpReply r;
    r.body = body;
    r.delayMs = delayMs;
    m_peer.script("/roomlogo.aspx", r);
  }
  // Waits (bounded) for the running upload to end.
  bool waitIdle(CUploadHttp& upload) {
    // 2000 rounds of 5 ms give at least 10 seconds before giving up; the last check catches an
    // upload that ends during the final sleep.
    for (int i = 0; i < 2000; ++i) {
      if (upload.isIdle()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return upload.isIdle();
  }
  // Runs one upload to its end and reports it.
  bool uploadAndReport(const std::string& path) {
    // False means the upload did not start or did not end in time. A failed transfer still returns
    // true, and its outcome is found in g_reports after update().
    if (!m_upload.upload(path, "127.0.0.1", kObject)) return false;
    if (!waitIdle(m_upload)) return false;
    m_upload.update();
    return true;
  }
  bool logged(const std::string& text) const { return m_log.contains(0, "<4>game  \xa3\xba" + text); }

  // Members are destroyed in reverse order, so m_upload goes first, while the machine, peer,
  // folder and log it may use still exist.
  testlog::Scope m_log;
  testsupport::TempDir m_dir{"upload"};
  peer::ScriptedHttpPeer m_peer;
  ClientMachine::Machine m_machine{StateMachine::makeAlias<UploadState>()};
  CUploadHttp m_upload;
};

TEST_F(UploadHttpTest, AFileAtTheLimitArrivesWhole) {
  reply("0");
  // Exactly the maximum size must pass; the next test covers one byte more.
  const std::string bytes = randomBytes(CUploadHttp::kMaxFileSize);
  const std::string path = m_dir.write("icon.png", bytes);
  ASSERT_TRUE(uploadAndReport(path));
  EXPECT_EQ(g_reports, std::vector<std::string>{kSuccess});
  EXPECT_TRUE(logged("上传文件：成功！"));

  const auto requests = m_peer.requests("/roomlogo.aspx");
  ASSERT_EQ(requests.size(), 1u);
  const peer::HttpRequestRecord& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, kObject);
  EXPECT_EQ(r.header("User-Agent"), CUploadHttp::kAgent);
  EXPECT_EQ(r.header("Content-Type"), std::string("multipart/form-data; boundary=") + CUploadHttp::getBoundary());
  const peer::Upload up = peer::decodeUpload(r);
  ASSERT_EQ(up.error, "");
  ASSERT_EQ(up.parts.size(), 4u);
  const char* names[] = {"Email", "FileName", "Description"};
  const std::string values[] = {"", "icon.png", ""};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(up.parts[i].name, names[i]);
    EXPECT_FALSE(up.parts[i].hasFileName);
    EXPECT_EQ(up.parts[i].data, values[i]);
  }
  EXPECT_EQ(up.parts[3].name, "filedata");
  EXPECT_EQ(up.parts[3].fileName, "icon.png");
  EXPECT_EQ(up.parts[3].contentType, "application/octet-stream");
  // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary content.
  EXPECT_TRUE(up.parts[3].data == bytes);
}

// These uploads still start and return true; the refusal arrives as an ordinary failure report
// through update(), and the peer sees no request.
TEST_F(UploadHttpTest, RefusedBeforeAnythingGoesOut) {
  reply("0");
  const struct {
    const char* label;
    std::string path;
    std::string line;  // empty: nothing logged
  } cases[] = {
      {"one byte too large", m_dir.write("big.png", randomBytes(CUploadHttp::kMaxFileSize + 1)),
       "上传文件：上传文件大小超出250K！"},
      {"missing file", m_dir.file("none.png"), "上传文件：打开文件 " + m_dir.file("none.png") + " 失败！"},
      {"a folder", m_dir.path(), "上传文件：打开文件 " + m_dir.path() + " 失败！"},
      {"empty path", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    g_reports.clear();
    // Drop the previous case's lines, or they could satisfy this case's check or spoil the one
    // that expects an empty log.
    m_log.lines().clear();
    ASSERT_TRUE(uploadAndReport(c.path));
    EXPECT_EQ(g_reports, std::vector<std::string>{kFailure});
    if (c.line.empty())
      EXPECT_TRUE(m_log.lines().empty());
    else
      EXPECT_TRUE(logged(c.line)) << (m_log.lines().empty() ? "" : m_log.lines()[0].text);
  }
  EXPECT_TRUE(m_peer.requests().empty());
}

TEST_F(UploadHttpTest, OnlyTheReplyZeroIsASuccess) {
  const std::string path = m_dir.write("icon.png", "PNG");
  const struct {
    std::string reply;
    std::string report;
  } cases[] = {{"0", kSuccess}, {"1", kFailure}, {"", kFailure}, {"00", kFailure}, {"0\r\n", kFailure}};
  // "00" and "0\r\n" show that the whole body must equal "0": neither a numeric parse nor a prefix
  // match would do.
  for (const auto& c : cases) {
    SCOPED_TRACE("reply \"" + c.reply + "\"");
    g_reports.clear();
    m_log.lines().clear();
    reply(c.reply);
    ASSERT_TRUE(uploadAndReport(path));
    EXPECT_EQ(g_reports, std::vector<std::string>{c.report});
    // Checked both ways: the error line must appear on failure and be absent on success.
    EXPECT_EQ(logged("上传文件：文件传输过程中异常！"), c.report == kFailure);
  }
}

TEST_F(UploadHttpTest, NoServer) {
  m_upload.setPort(static_cast<uint16_t>(closedPort()));
  ASSERT_TRUE(uploadAndReport(m_dir.write("icon.png", "PNG")));
  EXPECT_EQ(g_reports, std::vector<std::string>{kFailure});
  EXPECT_TRUE(logged("上传文件：初始化连接失败！"));
}

TEST_F(UploadHttpTest, AnUploadGoesToItsHostsRoomLogoPort) {
  reply("0");
  // The upload's own port is a dead one, so success proves that the port from the host's settings
  // took precedence.
  m_upload.setPort(static_cast<uint16_t>(closedPort()));
  storetest::TestStoreHost host;
  host.settings.usRoomLogoPort = static_cast<uint16_t>(m_peer.port());
  ASSERT_TRUE(uploadAndReport(m_dir.write("icon.png", "PNG")));
  EXPECT_EQ(g_reports, std::vector<std::string>{kSuccess});
  EXPECT_EQ(m_peer.requests("/roomlogo.aspx").size(), 1u);
}

TEST_F(UploadHttpTest, OneUploadAtATimeEachOutcomeReportedOnce) {
  // The 300 ms delay keeps the first upload busy while the second is tried.
  reply("0", 300);
  const std::string path = m_dir.write("icon.png", "PNG");
  ASSERT_TRUE(m_upload.upload(path, "127.0.0.1", kObject));
  EXPECT_FALSE(m_upload.isIdle());
  EXPECT_FALSE(m_upload.upload(m_dir.write("other.png", "GIF"), "127.0.0.1", "/other"));
  EXPECT_EQ(m_upload.getFileName(), "icon.png");
  m_upload.update();  // still running: nothing to tell
  EXPECT_TRUE(g_reports.empty());
  ASSERT_TRUE(waitIdle(m_upload));
  m_upload.update();
  // The second call must add nothing, as an outcome is handed over once.
  m_upload.update();
  EXPECT_EQ(g_reports, std::vector<std::string>{kSuccess});

  reply("1");
  ASSERT_TRUE(uploadAndReport(path));
  m_upload.update();
  EXPECT_EQ(g_reports, (std::vector<std::string>{kSuccess, kFailure}));
  // One request for each accepted upload; the refused one for "/other" never reached the peer.
  EXPECT_EQ(m_peer.requests().size(), 2u);
}

TEST_F(UploadHttpTest, BackslashPathsGiveTheLastName) {
  reply("0");
  m_dir.write("a/b/room icon.png", "PNG");
  // Names the file just written, but with backslashes; the upload must turn them into slashes to
  // open it, and send only the last part as the name.
  std::string path = m_dir.file("a\\b\\room icon.png");
  ASSERT_TRUE(uploadAndReport(path));
  EXPECT_EQ(m_upload.getPath(), m_dir.file("a/b/room icon.png"));
  EXPECT_EQ(m_upload.getFileName(), "room icon.png");
  EXPECT_EQ(g_reports, std::vector<std::string>{kSuccess});
  const auto requests = m_peer.requests();
  ASSERT_EQ(requests.size(), 1u);
  const peer::Upload up = peer::decodeUpload(requests[0]);
  ASSERT_EQ(up.error, "");
  ASSERT_EQ(up.parts.size(), 4u);
  EXPECT_EQ(up.parts[1].data, "room icon.png");
  EXPECT_EQ(up.parts[3].fileName, "room icon.png");
}

TEST_F(UploadHttpTest, ANewUploadMayStartFromTheReport) {
  reply("0");
  const std::string path = m_dir.write("icon.png", "PNG");
  g_restart.upload = &m_upload;
  g_restart.path = path;
  // The event runs after the lock is released: a new upload from inside it goes ahead.
  ASSERT_TRUE(uploadAndReport(path));
  // The restart happened inside the update() above, so a second upload is now under way and needs
  // its own wait and update.
  EXPECT_EQ(g_restart.started, std::vector<bool>{true});
  ASSERT_TRUE(waitIdle(m_upload));
  m_upload.update();
  EXPECT_EQ(g_reports, (std::vector<std::string>{kSuccess, kSuccess}));
}

TEST_F(UploadHttpTest, DestructionStopsARunningUpload) {
  reply("0", 400);
  const std::string path = m_dir.write("icon.png", randomBytes(5000));
  {
    // A local object, so its destructor runs at the end of the block while the peer and log are
    // still there to check.
    CUploadHttp upload;
    upload.setPort(static_cast<uint16_t>(m_peer.port()));
    ASSERT_TRUE(upload.upload(path, "127.0.0.1", kObject));
    // Wait until the request has arrived, so that destruction falls within the 400 ms the peer
    // holds its answer back.
    ASSERT_TRUE(m_peer.waitRequests(1, 5000));
  }
  // The thread was joined: the cancelled upload tells nothing and logs no success.
  EXPECT_FALSE(logged("上传文件：成功！"));
  EXPECT_TRUE(g_reports.empty());
}

}  // namespace
