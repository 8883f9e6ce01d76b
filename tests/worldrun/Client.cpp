#include "Client.h"

#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace worldrun {

Rect place(const char* layout, const char* path) {
  return layoutRect(std::string(WORLDRUN_LAYOUTS) + "/" + layout + ".layout", path, kScreenWidth, kScreenHeight);
}

bool Client::waitOut(const std::string& text, int seconds) {
  return waitUntil([&] { return contains(out(), text) || !program.running(); }, seconds) && contains(out(), text);
}

void Client::click(const char* layout, const char* path) {
  const Rect r = place(layout, path);
  ASSERT_FALSE(r.empty()) << layout << " " << path;
  screen->click(r.centreX(), r.centreY());
}

Picture Client::shot() {
  Picture p;
  screen->grab(p);
  return p;
}

void Client::save(const std::string& file, const Picture& picture) {
  const char* folder = std::getenv("LUMORA_SCREENSHOT_DIR");
  if (folder && *folder) picture.save(std::string(folder) + "/" + file);
}

void startClient(Client& c, const std::string& name, const std::string& stage, const std::string& folder,
                 const std::vector<std::string>& env) {
  c.name = name;
  ASSERT_TRUE(c.server.start(WORLDRUN_XVFB, folder + "/" + name + "-xvfb.txt"));
  c.env = {"DISPLAY=" + c.server.display(), "VELA_NULL_AUDIO=1",
           // SDL 2.26 never frees its D-Bus connection; CEGUI's image codec frees OGRE's
           // image buffer with the other deallocator.
           "ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0:strict_string_checks=1"};
  c.env.insert(c.env.end(), env.begin(), env.end());
  ASSERT_NO_FATAL_FAILURE(launchClient(c, stage, folder + "/" + name + ".txt"));
  c.screen = std::make_unique<XScreen>(c.server.display());
  ASSERT_TRUE(c.screen->isOpen());
}

void launchClient(Client& c, const std::string& stage, const std::string& outFile) {
  ASSERT_TRUE(c.program.start({stage + "/bin/release/lumora", "-console"}, c.env, outFile));
}

void logIn(Client& c, const World& world, const std::string& account, const std::string& password,
           const std::string& idx, const std::function<void(WayIn)>& at) {
  const auto reached = [&at](WayIn screen) {
    if (at) at(screen);
  };
  SCOPED_TRACE(c.name);
  ASSERT_TRUE(c.waitOut("CStateLogin - entry()", 240)) << c.out();
  const std::string who = account + " (" + idx + ") logged in";
  const size_t logged = world.log().size();
  const auto loggedSince = [&](const std::string& text) { return world.log().find(text, logged) != std::string::npos; };
  // The login window takes input once its frames are drawn.
  ASSERT_TRUE(waitUntil([&] { return c.shot().litShare(312, 260, 712, 560) > 0.02; }, 60));
  ASSERT_NO_FATAL_FAILURE(reached(WayIn::Login));
  // The first pointer event in the window only brings the pointer in.
  c.screen->click(100, 700);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // Each field takes the keys once the click on it is handled: a second on a loaded machine.
  ASSERT_NO_FATAL_FAILURE(c.click("FormLoginPanel", "FormLoginPanel/Edit1"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  c.screen->type(account);
  // The client reads keys and the pointer from two queues, one after the other each frame:
  // in a frame longer than the pauses here a click could overtake the keys typed before it.
  // Tab and Return move on from field to field and log in through the keys' own queue.
  c.screen->key(XK_Tab);
  c.screen->type(password);
  c.save(c.name + "-login.ppm");
  c.screen->key(XK_Return);
  ASSERT_TRUE(waitUntil([&] { return loggedSince("auth from 127.0.0.1: " + who); }, 60)) << world.log();
  ASSERT_TRUE(c.waitOut("CStateLobbyList - entry()", 60)) << c.out();
  // The lobby rows arrive after the list's entry; the first lobby is picked again while
  // the list is still busy.
  ASSERT_TRUE(waitUntil([&] { return c.shot().litShare(350, 240, 650, 268) > 0.05; }, 30));
  ASSERT_NO_FATAL_FAILURE(reached(WayIn::LobbyList));
  ASSERT_TRUE(waitUntil(
      [&] {
        c.click("FormLobbylistPanel", "FormLobbylistPanel/ListCtrl/Item1");
        c.click("FormLobbylistPanel", "FormLobbylistPanel/ButtonOK");
        return c.waitOut("CStateLobby - entry()", 5);
      },
      90))
      << c.out();
  ASSERT_TRUE(waitUntil([&] { return loggedSince("lobby 1: " + who); }, 60)) << world.log();
  ASSERT_NO_FATAL_FAILURE(reached(WayIn::Lobby));
  // The practice rooms' list, once the lobby takes clicks: its create button shows. (The
  // lobby's first chat line draws its glyphs first: a minute or more on a loaded machine.)
  const Rect create = place("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5");
  ASSERT_TRUE(waitUntil(
      [&] {
        c.click("FormLobbyControlPanel", "FormLobbyControlPanel/Button2");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return c.lit(create) > 0.1;
      },
      180))
      << c.out();
}

void WorldFixture::SetUp() {
  if (std::string(WORLDRUN_XVFB).empty() || access(WORLDRUN_XVFB, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(m_dir.ok());
  ASSERT_TRUE(m_world.start(VELAWORLD_PROGRAM, m_dir.file("world"))) << m_world.log();
  ASSERT_TRUE(makeStage(LUMORA_STAGE, stage(), m_world));
  m_passwords = m_world.seededPasswords();
  ASSERT_EQ(m_passwords.size(), 3u);
}

void WorldFixture::TearDown() {
  for (Client* c : m_clients)
    if (c->program.running()) c->program.end(20);
  m_world.child().end();
}

}  // namespace worldrun
