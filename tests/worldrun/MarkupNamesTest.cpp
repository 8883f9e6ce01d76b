// Names with CEGUI markup in them against the world: a practice room named
// "[font='NoSuch']A" and an account whose nickname is markup. A second client lists the
// rooms, enters, sees the member and chats; both clients still run and neither had to
// stop a GUI fault.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Client.h"
#include "LayoutPlace.h"
#include "WorldRun.h"
#include "XScreen.h"
#include "support/TempDir.h"

namespace {

using namespace worldrun;

const char* const kRoomName = "[font='NoSuch']A";
const char* const kNickname = "[colour='zz'][font='NoSuch']Mark[window='w'][image='x']";

std::string formValue(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '_') {
      out += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Registers an account through the world's sign-up page; the answer's text.
std::string registerAccount(uint16_t port, const std::string& account, const std::string& nick,
                            const std::string& password) {
  const std::string body = "account=" + formValue(account) + "&nick=" + formValue(nick) +
                           "&password=" + formValue(password) + "&password2=" + formValue(password);
  const std::string request =
      "POST /user/register HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, size_t(n));
  }
  ::close(fd);
  return answer;
}

class MarkupNames : public WorldFixture {
 protected:
  MarkupNames() : WorldFixture("worldrun_markup", {&m_host, &m_guest}) {}
  void start(Client& p, const std::string& name, const std::string& userData) {
    std::vector<std::string> env;
    if (!userData.empty()) env.push_back("LUMORA_USER_DATA=" + userData);
    ASSERT_NO_FATAL_FAILURE(WorldFixture::start(p, name, env));
  }

  Client m_host, m_guest;
};

TEST_F(MarkupNames, ARoomAndANicknameOfMarkupAreListedEnteredAndChattedIn) {
  // The host's account is made on the world's sign-up page with the markup nickname.
  const std::string answer = registerAccount(m_world.port("web"), "markup1", kNickname, "secret1");
  ASSERT_TRUE(contains(answer, "is ready")) << answer << m_world.log();
  // Its number follows the seeded accounts', as the world's log says.
  const std::string said = "registered markup1 (";
  const size_t at = m_world.log().find(said);
  ASSERT_NE(at, std::string::npos) << m_world.log();
  const int host = std::atoi(m_world.log().c_str() + at + said.size());
  ASSERT_GT(host, 1000);
  ASSERT_NO_FATAL_FAILURE(start(m_host, "host", ""));
  ASSERT_TRUE(copyUserData(LUMORA_STAGE, m_dir.file("guest")));
  ASSERT_NO_FATAL_FAILURE(start(m_guest, "guest", m_dir.file("guest")));
  ASSERT_NO_FATAL_FAILURE(logIn(m_host, m_world, "markup1", "secret1", std::to_string(host)));
  ASSERT_NO_FATAL_FAILURE(logIn(m_guest, m_world, "singer2", m_passwords["singer2"], "1002"));

  // The host names a practice room with markup and enters it.
  ASSERT_NO_FATAL_FAILURE(m_host.click("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_NO_FATAL_FAILURE(m_host.click("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/Edit2"));
  m_host.screen->key(XK_End);
  for (int i = 0; i < 24; ++i) m_host.screen->key(XK_BackSpace);
  m_host.screen->type(kRoomName);
  ASSERT_NO_FATAL_FAILURE(m_host.click("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/ButtonOK"));
  // Rooms are numbered after the world's seeded multi-user rooms.
  std::string room;
  ASSERT_TRUE(waitUntil([&] { return !(room = createdRoom(m_world.log(), host)).empty(); }, 60))
      << m_world.log() << m_host.program.output();
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), room + ": " + std::to_string(host) + " entered"); }, 60))
      << m_world.log();
  ASSERT_TRUE(m_host.waitOut("CStateStageIdle - entry()", 60)) << m_host.program.output();

  // The guest lists the rooms (the row shows the name) and enters with a double click.
  const Rect row = place("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Item1/Text1");
  ASSERT_TRUE(waitUntil(
      [&] {
        if (contains(m_world.log(), room + ": 1002 entered") || !m_guest.program.running()) return true;
        m_guest.click("FormLobbyControlPanel", "FormLobbyControlPanel/Button2");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (m_guest.lit(row) > 0.01) m_guest.screen->doubleClick(row.centreX(), row.centreY());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return contains(m_world.log(), room + ": 1002 entered");
      },
      60))
      << m_world.log();
  ASSERT_TRUE(m_guest.program.running()) << m_guest.program.output();
  ASSERT_TRUE(m_guest.waitOut("CStateStageIdle - entry()", 60)) << m_guest.program.output();

  // The member list's tab shows both members' rows, the host's nickname among them.
  ASSERT_NO_FATAL_FAILURE(m_guest.click("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/SheetButton2"));
  const Rect members = place("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/Container/PlayerListCtrl/Item2");
  EXPECT_TRUE(waitUntil([&] { return m_guest.lit(members) > 0.01; }, 20));

  // The guest chats; the world hands the line to both members.
  ASSERT_NO_FATAL_FAILURE(m_guest.click("FormMessagePanel", "FormMessagePanel/ChatMsgEdit"));
  m_guest.screen->type("hello from the guest");
  m_guest.screen->key(XK_Return);
  EXPECT_TRUE(waitUntil([&] { return contains(m_world.log(), "from 1002 to 2 members"); }, 30)) << m_world.log();
  std::this_thread::sleep_for(std::chrono::seconds(2));

  for (Client* p : {&m_host, &m_guest}) {
    EXPECT_TRUE(p->program.running()) << p->name << p->program.output();
    EXPECT_FALSE(contains(p->program.output(), "GUI fault")) << p->name << p->program.output();
  }
}

}  // namespace
