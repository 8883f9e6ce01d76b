#include <gtest/gtest.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LayoutPlace.h"
#include "WorldRun.h"
#include "XScreen.h"
#include "support/TempDir.h"

namespace {

using namespace worldrun;

constexpr float kWidth = 1024, kHeight = 768;

// Where a window of a layout lies on the 1024x768 main window.
Rect layout(const char* name, const char* path) {
  return layoutRect(std::string(WORLDRUN_LAYOUTS) + "/" + name + ".layout", path, kWidth, kHeight);
}

// Where a window of one of the stage's own layouts lies: they are drawn on the stage form.
Rect onStage(const char* name, const char* path) {
  const Rect stage = layout("FormStagePanel", "FormStagePanel");
  Rect r = layoutRect(std::string(WORLDRUN_LAYOUTS) + "/" + name + ".layout", path, stage.right - stage.left,
                      stage.bottom - stage.top);
  r.left += stage.left;
  r.right += stage.left;
  r.top += stage.top;
  r.bottom += stage.top;
  return r;
}

double changedIn(const Picture& now, const Picture& before, const Rect& r) {
  return now.changedShare(before, int(r.left), int(r.top), int(r.right), int(r.bottom));
}

// A mono 16-bit WAV of `seconds`: a voice holding a few notes in turn.
void writeVoice(const std::string& path, int seconds) {
  const uint32_t rate = 16000, samples = rate * uint32_t(seconds);
  std::string data;
  const double notes[] = {220.0, 246.9, 261.6, 293.7, 329.6};
  double phase = 0;
  for (uint32_t i = 0; i < samples; ++i) {
    const double f = notes[(i / rate) % 5];
    phase += 2 * M_PI * f / rate;
    const int16_t v = int16_t(9000 * std::sin(phase) + 3000 * std::sin(2 * phase));
    data += char(v & 0xff);
    data += char((v >> 8) & 0xff);
  }
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::ofstream out(path, std::ios::binary);
  out << "RIFF" << u32(36 + uint32_t(data.size())) << "WAVEfmt " << u32(16) << u16(1) << u16(1) << u32(rate)
      << u32(rate * 2) << u16(2) << u16(16) << "data" << u32(uint32_t(data.size())) << data;
}

// One client: its program, its display and the person at it.
struct Client {
  std::string name;
  XServer server;
  Child program;
  std::unique_ptr<XScreen> screen;

  std::string out() const { return program.output(); }
  bool waitOut(const std::string& text, int seconds) {
    return waitUntil([&] { return contains(out(), text) || !program.running(); }, seconds) && contains(out(), text);
  }
  // Clicks the centre of a layout's window.
  void click(const char* layout, const char* path) {
    const Rect r = layoutRect(std::string(WORLDRUN_LAYOUTS) + "/" + layout + ".layout", path, kWidth, kHeight);
    ASSERT_FALSE(r.empty()) << layout << " " << path;
    screen->click(r.centreX(), r.centreY());
  }
  Picture shot() {
    Picture p;
    screen->grab(p);
    return p;
  }
  void save(const std::string& file) { save(file, shot()); }
  void save(const std::string& file, const Picture& picture) {
    const char* folder = std::getenv("LUMORA_SCREENSHOT_DIR");
    if (folder && *folder) picture.save(std::string(folder) + "/" + file);
  }
};

class WorldRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(WORLDRUN_XVFB).empty() || access(WORLDRUN_XVFB, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(m_dir.ok());
    ASSERT_TRUE(m_world.start(VELAWORLD_PROGRAM, m_dir.file("world"))) << m_world.log();
    ASSERT_TRUE(makeStage(LUMORA_STAGE, m_dir.file("stage"), m_world));
    m_passwords = m_world.seededPasswords();
    ASSERT_EQ(m_passwords.size(), 3u);
    writeVoice(m_dir.file("voice.wav"), 120);
  }
  void TearDown() override {
    for (Client* c : {&m_one, &m_two}) {
      if (c->program.running()) c->program.end(20);
    }
    m_world.child().end();
  }

  // Starts a client on an X server of its own; `userData` empty: the tree's own.
  void start(Client& c, const std::string& name, const std::string& userData, const std::vector<std::string>& extra) {
    c.name = name;
    ASSERT_TRUE(c.server.start(WORLDRUN_XVFB, m_dir.file(name + "-xvfb.txt")));
    std::vector<std::string> env = {"DISPLAY=" + c.server.display(), "VELA_NULL_AUDIO=1",
                                    // SDL 2.26 never frees its D-Bus connection; CEGUI's image codec frees
                                    // OGRE's image buffer with the other deallocator.
                                    "ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0:strict_string_checks=1"};
    if (!userData.empty()) env.push_back("LUMORA_USER_DATA=" + userData);
    env.insert(env.end(), extra.begin(), extra.end());
    ASSERT_TRUE(c.program.start({m_dir.file("stage/bin/release/lumora"), "-console"}, env, m_dir.file(name + ".txt")));
    c.screen = std::make_unique<XScreen>(c.server.display());
    ASSERT_TRUE(c.screen->isOpen());
  }

  testsupport::TempDir m_dir{"worldrun"};
  World m_world;
  std::map<std::string, std::string> m_passwords;
  Client m_one, m_two;
};

TEST_F(WorldRun, TwoClientsMeetChatSingAndGiveAGift) {
  ASSERT_NO_FATAL_FAILURE(start(m_one, "one", "", {"VELA_NULL_CAPTURE_WAV=" + m_dir.file("voice.wav")}));
  // The second client keeps its user data in a folder of its own.
  ASSERT_TRUE(copyUserData(LUMORA_STAGE, m_dir.file("second")));
  ASSERT_NO_FATAL_FAILURE(start(m_two, "two", m_dir.file("second"), {}));
  for (Client* c : {&m_one, &m_two}) ASSERT_TRUE(c->waitOut("CStateLogin - entry()", 240)) << c->out();

  // Each logs in with a seeded account and picks the first lobby.
  const struct {
    Client* client;
    const char* account;
    const char* idx;
  } people[] = {{&m_one, "singer1", "1001"}, {&m_two, "singer2", "1002"}};
  for (const auto& p : people) {
    Client& c = *p.client;
    SCOPED_TRACE(c.name);
    const std::string who = std::string(p.account) + " (" + p.idx + ") logged in";
    // The login window takes input once its frames are drawn.
    ASSERT_TRUE(waitUntil([&] { return c.shot().litShare(312, 260, 712, 560) > 0.02; }, 60));
    // The first pointer event in the window only brings the pointer in.
    c.screen->click(100, 700);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_NO_FATAL_FAILURE(c.click("FormLoginPanel", "FormLoginPanel/Edit1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    c.screen->type(p.account);
    ASSERT_NO_FATAL_FAILURE(c.click("FormLoginPanel", "FormLoginPanel/Edit2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    c.screen->type(m_passwords[p.account]);
    c.save(c.name + "-login.ppm");
    ASSERT_NO_FATAL_FAILURE(c.click("FormLoginPanel", "FormLoginPanel/ButtonOK"));
    ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), "auth from 127.0.0.1: " + who); }, 60)) << m_world.log();
    ASSERT_TRUE(c.waitOut("CStateLobbyList - entry()", 60)) << c.out();
    // The lobby rows arrive after the list's entry.
    ASSERT_TRUE(waitUntil([&] { return c.shot().litShare(350, 240, 650, 268) > 0.05; }, 30));
    ASSERT_NO_FATAL_FAILURE(c.click("FormLobbylistPanel", "FormLobbylistPanel/ListCtrl/Item1"));
    ASSERT_NO_FATAL_FAILURE(c.click("FormLobbylistPanel", "FormLobbylistPanel/ButtonOK"));
    ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), "lobby 1: " + who); }, 60)) << m_world.log();
    ASSERT_TRUE(c.waitOut("CStateLobby - entry()", 60)) << c.out();
    // The practice rooms' list, once the lobby takes clicks: its create button shows.
    const Rect create = layout("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5");
    ASSERT_TRUE(waitUntil(
        [&] {
          c.click("FormLobbyControlPanel", "FormLobbyControlPanel/Button2");
          std::this_thread::sleep_for(std::chrono::seconds(1));
          return c.shot().litShare(int(create.left), int(create.top), int(create.right), int(create.bottom)) > 0.1;
        },
        60));
  }
  m_one.save("one-lobby.ppm");

  // The first creates a room with the name the window offers and enters it.
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/ButtonOK"));
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), "room 1: 1001 entered"); }, 60)) << m_world.log();
  ASSERT_TRUE(m_one.waitOut("CStateStageIdle - entry()", 60)) << m_one.out();

  // The second finds it in its list (after a refresh of the list) and enters.
  const char* const kList = "FormGreenRoomlistPanel";
  ASSERT_TRUE(waitUntil(
      [&] {
        if (contains(m_world.log(), "room 1: 1002 entered")) return true;
        m_two.click("FormLobbyControlPanel", "FormLobbyControlPanel/Button2");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // A row enters with a double click on it.
        const Rect row = layout(kList, "FormGreenRoomlistPanel/GreenRoomlistCtrl/Item1/Text1");
        m_two.screen->doubleClick(row.centreX(), row.centreY());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return contains(m_world.log(), "room 1: 1002 entered");
      },
      90))
      << m_world.log();
  ASSERT_TRUE(m_two.waitOut("CStateStageIdle - entry()", 60)) << m_two.out();
  std::this_thread::sleep_for(std::chrono::seconds(3));

  // Chat both ways: each line reaches the world for both members and shows in both chat
  // views.
  const Rect view = layout("FormMessagePanel", "FormMessagePanel/SheetCtrl/Container");
  ASSERT_FALSE(view.empty());
  const struct {
    Client* speaker;
    const char* idx;
    const char* text;
  } lines[] = {{&m_two, "1002", "hello from two"}, {&m_one, "1001", "and hello from one"}};
  for (const auto& line : lines) {
    SCOPED_TRACE(line.text);
    const Picture oneBefore = m_one.shot(), twoBefore = m_two.shot();
    ASSERT_NO_FATAL_FAILURE(line.speaker->click("FormMessagePanel", "FormMessagePanel/ChatMsgEdit"));
    line.speaker->screen->type(line.text);
    line.speaker->screen->key(XK_Return);
    const std::string said = "room 1: chat of ";
    ASSERT_TRUE(waitUntil(
        [&] {
          const std::string log = m_world.log();
          return contains(log, std::string("from ") + line.idx + " to 2 members") && contains(log, said);
        },
        30))
        << m_world.log();
    for (Client* c : {&m_one, &m_two}) {
      const Picture& before = c == &m_one ? oneBefore : twoBefore;
      EXPECT_TRUE(waitUntil(
          [&] {
            return c->shot().changedShare(before, int(view.left), int(view.top), int(view.right), int(view.bottom)) >
                   0.002;
          },
          20))
          << c->name;
    }
  }
  m_one.save("one-room.ppm");
  m_two.save("two-room.ppm");

  // The first joins the microphone queue: the queue's tab, its join button, the song
  // selection's OK.
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/SheetButton1"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(
      m_one.click("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/Container/MicOrderListCtrl/Button1"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The first stage of the standard mode's list, then OK.
  const Rect stages = layout("FormSongSelectPanel", "FormSongSelectPanel/SongSelectStandardCtrl/Listbox1");
  m_one.screen->click(int(stages.left) + 40, int(stages.top) + 12);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  m_one.save("one-select.ppm");
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormSongSelectPanel", "FormSongSelectPanel/ButtonOK"));
  // The song library opens: the first song's order button.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormSongPanel", "FormSongPanel/InternetStorageCtrl/ListCtrl/Item1/Button1"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  m_one.save("one-selected.ppm");
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), "room 1: 1001 queued for the microphone"); }, 30))
      << m_world.log();
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), "room 1: 1001 sings song"); }, 60)) << m_world.log();

  // The song plays on both; the singer's voice is graded sentence by sentence and each
  // sentence's score shows beside the level bar on both screens.
  for (Client* c : {&m_one, &m_two}) ASSERT_TRUE(c->waitOut("CStateStageSing - entry()", 60)) << c->out();
  const Picture oneSinging = m_one.shot(), twoSinging = m_two.shot();
  const Rect sentenceScore = onStage("StageSongEffectInfoCtrl", "StageSongEffectInfoCtrl/Text3");
  for (Client* c : {&m_one, &m_two}) {
    const Picture& before = c == &m_one ? oneSinging : twoSinging;
    EXPECT_TRUE(waitUntil([&] { return changedIn(c->shot(), before, sentenceScore) > 0.02; }, 40)) << c->name;
  }
  m_one.save("one-sing.ppm");
  m_two.save("two-sing.ppm");

  // At the song's end the singer's score goes to the world, which ends the turn; both leave
  // the singing for the idle stage with the final score panel.
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), "room 1: the turn of 1001 ended: sent the score"); }, 90))
      << m_world.log();
  const Rect finalScore = onStage("FormSingerScoreInfoPanel", "FormSingerScoreInfoPanel");
  Client* const both[] = {&m_one, &m_two};
  for (Client* c : both) ASSERT_TRUE(c->waitOut("CStateStageSing - exit()", 30)) << c->out();
  // The panel (the score's digits and level, the judgement counts) stays four seconds.
  const Picture* singing[] = {&oneSinging, &twoSinging};
  bool shownScore[] = {false, false};
  Picture shots[2];
  waitUntil(
      [&] {
        for (int i = 0; i < 2; ++i) {
          if (shownScore[i]) continue;
          shots[i] = both[i]->shot();
          shownScore[i] = changedIn(shots[i], *singing[i], finalScore) > 0.01;
        }
        return shownScore[0] && shownScore[1];
      },
      4);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(shownScore[i]) << both[i]->name;
    both[i]->save(both[i]->name + "-score.ppm", shots[i]);
  }

  // The second finds the first in the room's user list by his number, picks him as the
  // gift's receiver, one as the count, and gives the first gift (a rose, 10 gold): his
  // gold and the first's silver change on their screens.
  const Rect gold = layout("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Text1");
  const Rect silver = layout("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Text2");
  const Picture oneBefore = m_one.shot(), twoBefore = m_two.shot();
  ASSERT_NO_FATAL_FAILURE(m_two.click("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/SheetButton2"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(
      m_two.click("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/Container/PlayerListCtrl/Edit1"));
  m_two.screen->type("1001");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(
      m_two.click("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/Container/PlayerListCtrl/Item1"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(m_two.click("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Edit2"));
  m_two.screen->type("1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  m_two.save("two-gift.ppm");
  ASSERT_NO_FATAL_FAILURE(m_two.click("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Item1"));
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), "room 1: gift 100001 x 1 from 1002 to 1001"); }, 30))
      << m_world.log();
  EXPECT_TRUE(waitUntil([&] { return changedIn(m_two.shot(), twoBefore, gold) > 0.02; }, 20));
  EXPECT_TRUE(waitUntil([&] { return changedIn(m_one.shot(), oneBefore, silver) > 0.02; }, 20));
  m_one.save("one-gift.ppm");
  m_two.save("two-gift-sent.ppm");

  // At the end neither screen is blank; the stage and the avatars had their materials.
  for (Client* c : {&m_one, &m_two}) {
    EXPECT_GT(c->shot().litShare(), 0.05) << c->name;
    EXPECT_TRUE(c->program.running()) << c->name << c->out();
    EXPECT_FALSE(contains(c->out(), "Can't assign material")) << c->name;
  }
}

}  // namespace
