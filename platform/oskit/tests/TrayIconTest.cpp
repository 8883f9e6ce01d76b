/*
 * Checks the tray icon and the bus probe against different values of DBUS_SESSION_BUS_ADDRESS,
 * without needing a desktop session. The fixture saves the variable and the trace switch before
 * each test and restores both afterwards, since they belong to the whole process. One test tries
 * addresses that lead nowhere and expects create to fail with a single trace line; the other opens
 * a listening Unix socket and expects the probe to accept it until it is closed.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "oskit/Trace.h"
#include "oskit/TrayIcon.h"

namespace {

// Runs with the session bus address set to `address` (nullptr: unset), restoring it after.
class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // hadValue_ tells an unset variable from one set to an empty string, so that TearDown restores
    // the exact state.
    if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = v, hadValue_ = true;
    traceBefore_ = Os::traceEnabled();
  }
  void TearDown() override {
    if (hadValue_)
      setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Os::setTraceEnabled(traceBefore_);
  }
  void setBus(const char* address) {
    if (address)
      setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  std::string saved_;
  bool hadValue_ = false;
  bool traceBefore_ = false;
};

TEST_F(TrayIconTest, WithoutASessionBusItTracesOneLineAndDoesNothing) {
  const char* const addresses[] = {nullptr, "", "unix:path=/nonexistent/oskit/bus",
                                   "unix:abstract=oskit-no-such-bus-4711,guid=00"};
  Os::setTraceEnabled(true);
  for (const char* address : addresses) {
    SCOPED_TRACE(address ? address : "(unset)");
    setBus(address);
    EXPECT_FALSE(Os::sessionBusReachable());
    Os::CTrayIcon tray;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tray.create("vela", "/nonexistent/icon.png", "房间"));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(tray.isShown());
    EXPECT_NE(out.find("tray icon"), std::string::npos) << out;
    // The first newline must be the last character. An empty capture would pass here, as npos
    // equals 0 - 1, but the check above catches it.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "exactly one line: " << out;
    tray.destroy();  // harmless when nothing is shown
    EXPECT_FALSE(tray.isShown());
  }
}

TEST_F(TrayIconTest, ListeningUnixSocketCountsAsAReachableBus) {
  const std::string path = "/tmp/oskit_fakebus_" + std::to_string(getpid());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  // bind fails on a path that exists, such as one left by an earlier run with the same process id.
  unlink(path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // No accept is needed: the kernel completes a connection to a listening socket through its
  // backlog.
  ASSERT_EQ(listen(fd, 4), 0);
  setBus(("unix:path=" + path + ",guid=1234").c_str());
  EXPECT_TRUE(Os::sessionBusReachable());
  setBus(("unix:path=/nonexistent/x;unix:path=" + path).c_str());  // the second address answers
  EXPECT_TRUE(Os::sessionBusReachable());
  close(fd);
  unlink(path.c_str());
  EXPECT_FALSE(Os::sessionBusReachable());
}

}  // namespace
