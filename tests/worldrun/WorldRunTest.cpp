#include <gtest/gtest.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Client.h"
#include "Heard.h"
#include "LayoutPlace.h"
#include "ScreenCheck.h"
#include "WorldRun.h"
#include "XScreen.h"
#include "support/TempDir.h"

namespace {

using namespace worldrun;

Rect layout(const char* name, const char* path) { return place(name, path); }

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

const ScreenCase kRoomIdle = {"Room", kRoomWindows, {{"FormStagePanel", "StageRenderTarget"}}};
// While someone sings the stage draws where its window was; the window is hidden.
const ScreenCase kRoomSinging = {"Singing", without(kRoomWindows, "StageRenderTarget"), {}};

double changedIn(const Picture& now, const Picture& before, const Rect& r) {
  return now.changedShare(before, int(r.left), int(r.top), int(r.right), int(r.bottom));
}

// The singer's voice holds these notes a second each, in turn: F#3, G#3, A#3, C#4 and D#4,
// which neither the sung song's accompaniment nor its partials sound (they lie on the
// white keys), so that a listener's recording shows which of the two it holds.
const std::vector<double> kVoiceNotes = {185.0, 207.7, 233.1, 277.2, 311.1};

// A mono 16-bit WAV of `seconds`: the voice.
void writeVoice(const std::string& path, int seconds) {
  const uint32_t rate = 16000, samples = rate * uint32_t(seconds);
  std::string data;
  double phase = 0;
  for (uint32_t i = 0; i < samples; ++i) {
    const double f = kVoiceNotes[(i / rate) % kVoiceNotes.size()];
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

// The white keys from A3 to C7: the notes in which an accompaniment is found.
std::vector<double> whiteKeys() {
  std::vector<double> keys;
  for (int key = 57; key <= 96; ++key)
    if ((0xAB5 >> (key % 12)) & 1) keys.push_back(440.0 * std::pow(2.0, (key - 69) / 12.0));
  return keys;
}

// The value of the setting `name` in a settings file ("<name Value="..."/>"); -1 without.
double settingValue(const std::string& file, const std::string& name) {
  const std::string text = testsupport::readFile(file), head = "<" + name + " Value=\"";
  const size_t at = text.find(head);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + head.size());
}

class WorldRun : public WorldFixture {
 protected:
  WorldRun() : WorldFixture("worldrun", {&m_one, &m_two}) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WorldFixture::SetUp());
    if (IsSkipped()) return;
    writeVoice(m_dir.file("voice.wav"), 120);
  }

  // Starts a client on an X server of its own; it lists what it shows in
  // `<name>-shown.txt` and `<name>-stage.txt`.
  void start(Client& c, const std::string& name, std::vector<std::string> env) {
    env.push_back("VELA_SHOWN_WINDOWS=" + shownFile(name));
    env.push_back("VELA_SHOWN_SCENE=" + stageFile(name));
    ASSERT_NO_FATAL_FAILURE(WorldFixture::start(c, name, env));
  }
  std::string shownFile(const std::string& name) { return m_dir.file(name + "-shown.txt"); }
  std::string stageFile(const std::string& name) { return m_dir.file(name + "-stage.txt"); }
  void logIn(Client& c, const std::string& account, const std::string& idx) {
    worldrun::logIn(c, m_world, account, m_passwords[account], idx);
  }
  void expectScreen(Client& c, const ScreenCase& screen) {
    SCOPED_TRACE(c.name);
    m_check.expectScreen(shownFile(c.name), screen);
  }

  // The setup window from the system menu, at its audio page: the page's picture.
  void openAudioSetup(Client& c, Picture& page) {
    SCOPED_TRACE(c.name);
    const Rect form = layout("FormSetupPanel", "FormSetupPanel");
    const Picture before = c.shot();
    ASSERT_TRUE(waitUntil(
        [&] {
          c.click("FormSystemMenuPanel", "FormSystemMenuPanel/Button4");
          std::this_thread::sleep_for(std::chrono::seconds(1));
          return changedIn(c.shot(), before, form) > 0.02;
        },
        30));
    ASSERT_NO_FATAL_FAILURE(c.click("FormSetupPanel", "FormSetupPanel/Radio2"));
    const Rect sliders = layout("FormSetupPanel", "FormSetupPanel/AudioSetupCtrl/Slider1");
    ASSERT_TRUE(waitUntil(
        [&] {
          page = c.shot();
          return page.litShare(int(sliders.left), int(sliders.top), int(sliders.right), int(sliders.bottom)) > 0.1;
        },
        20));
    // The page's own frames have settled.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    page = c.shot();
  }

  Client m_one, m_two;
  ScreenCheck m_check;
};

TEST_F(WorldRun, TwoClientsMeetChatSingAndGiveAGift) {
  ASSERT_NO_FATAL_FAILURE(start(m_one, "one", {"VELA_NULL_CAPTURE_WAV=" + m_dir.file("voice.wav")}));
  // The second client keeps its user data in a folder of its own.
  ASSERT_TRUE(copyUserData(LUMORA_STAGE, m_dir.file("second")));
  // The second records what it plays.
  ASSERT_NO_FATAL_FAILURE(start(
      m_two, "two", {"LUMORA_USER_DATA=" + m_dir.file("second"), "VELA_NULL_PLAYBACK_WAV=" + m_dir.file("heard.wav")}));

  // Each logs in with a seeded account and picks the first lobby.
  ASSERT_NO_FATAL_FAILURE(logIn(m_one, "singer1", "1001"));
  ASSERT_NO_FATAL_FAILURE(logIn(m_two, "singer2", "1002"));
  m_one.save("one-lobby.ppm");

  // The first turns the master volume down three steps on the setup window's audio page
  // and saves: the settings files appear in his user data with the value.
  const std::string userData = m_dir.file("stage/media/Sonara/userdata");
  const std::string audioFile = userData + "/settingvideoaudio.xml", sceneFile = userData + "/1001/settingscene.xml";
  EXPECT_FALSE(std::filesystem::exists(audioFile));
  const Rect master = layout("FormSetupPanel", "FormSetupPanel/AudioSetupCtrl/Slider3");
  Picture asLoaded, turnedDown;
  ASSERT_NO_FATAL_FAILURE(openAudioSetup(m_one, asLoaded));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NO_FATAL_FAILURE(m_one.click("FormSetupPanel", "FormSetupPanel/AudioSetupCtrl/Button5"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(waitUntil([&] { return changedIn(turnedDown = m_one.shot(), asLoaded, master) > 0.02; }, 10));
  m_one.save("one-setup.ppm", turnedDown);
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormSetupPanel", "FormSetupPanel/ButtonOK"));
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(audioFile) && std::filesystem::exists(sceneFile); }, 20));
  EXPECT_NEAR(settingValue(audioFile, "AllVolume"), 0.3, 0.01) << testsupport::readFile(audioFile);
  EXPECT_NEAR(settingValue(audioFile, "MusicalVolume"), 0.9, 0.01) << testsupport::readFile(audioFile);

  // The first creates a room with the name the window offers and enters it.
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_NO_FATAL_FAILURE(m_one.click("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/ButtonOK"));
  // Rooms are numbered after the world's seeded multi-user rooms.
  std::string room;
  ASSERT_TRUE(waitUntil([&] { return !(room = createdRoom(m_world.log(), 1001)).empty(); }, 60))
      << m_world.log() << m_one.out();
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), room + ": 1001 entered"); }, 60)) << m_world.log();
  ASSERT_TRUE(m_one.waitOut("CStateStageIdle - entry()", 120)) << m_one.out();

  // The second finds it in its list (after a refresh of the list) and enters.
  const char* const kList = "FormGreenRoomlistPanel";
  ASSERT_TRUE(waitUntil(
      [&] {
        if (contains(m_world.log(), room + ": 1002 entered")) return true;
        m_two.click("FormLobbyControlPanel", "FormLobbyControlPanel/Button2");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // A row enters with a double click on it.
        const Rect row = layout(kList, "FormGreenRoomlistPanel/GreenRoomlistCtrl/Item1/Text1");
        m_two.screen->doubleClick(row.centreX(), row.centreY());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return contains(m_world.log(), room + ": 1002 entered");
      },
      90))
      << m_world.log();
  ASSERT_TRUE(m_two.waitOut("CStateStageIdle - entry()", 120)) << m_two.out();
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
    const std::string said = room + ": chat of ";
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
  for (Client* c : {&m_one, &m_two}) ASSERT_NO_FATAL_FAILURE(expectScreen(*c, kRoomIdle));
  // Where the stage is drawn while someone sings.
  const Rect stageWindow = readShown(shownFile("one")).windows["StageRenderTarget"];
  ASSERT_FALSE(stageWindow.empty());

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
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), room + ": 1001 queued for the microphone"); }, 30))
      << m_world.log();
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), room + ": 1001 sings song"); }, 60)) << m_world.log();

  // The song plays on both.
  for (Client* c : {&m_one, &m_two}) ASSERT_TRUE(c->waitOut("CStateStageSing - entry()", 60)) << c->out();
  const Picture oneSinging = m_one.shot(), twoSinging = m_two.shot();
  for (Client* c : {&m_one, &m_two}) ASSERT_NO_FATAL_FAILURE(expectScreen(*c, kRoomSinging));

  // While the first sings, the second finds him in the room's user list by his number,
  // picks him as the gift's receiver, one as the count, and gives the first gift (a rose,
  // 10 gold).
  const Rect gold = layout("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Text1");
  const Rect silver = layout("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Text2");
  const Rect chatView = layout("FormMessagePanel", "FormMessagePanel/SheetCtrl/Container");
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
  const Picture oneBefore = m_one.shot(), twoBefore = m_two.shot();
  ASSERT_NO_FATAL_FAILURE(m_two.click("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Item1"));
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), room + ": gift 100001 x 1 from 1002 to 1001"); }, 30))
      << m_world.log();

  // Until the song ends, on both screens: each sentence's score shows beside the level
  // bar; the second's gold and the first's silver change; the chat view counts the gift
  // up and the stage hangs its effect on the singer; the stage is drawn over most of its
  // window with the singer inside it.
  struct Seen {
    bool score = false, money = false, lines = false, effect = false, singer = false;
    ShownStage stage;
    double litStage = 0, litSinger = 0;
  } seen[2];
  Client* const both[] = {&m_one, &m_two};
  const Picture* singing[] = {&oneSinging, &twoSinging};
  const Picture* beforeGift[] = {&oneBefore, &twoBefore};
  const Rect sentenceScore = onStage("StageSongEffectInfoCtrl", "StageSongEffectInfoCtrl/Text3");
  waitUntil(
      [&] {
        bool all = true;
        for (int i = 0; i < 2; ++i) {
          Client& c = *both[i];
          Seen& s = seen[i];
          const Picture now = c.shot();
          s.score = s.score || changedIn(now, *singing[i], sentenceScore) > 0.02;
          s.money = s.money || changedIn(now, *beforeGift[i], i == 0 ? silver : gold) > 0.02;
          s.lines = s.lines || changedIn(now, *beforeGift[i], chatView) > 0.002;
          const ShownStage stage = readShownStage(stageFile(c.name));
          s.effect = s.effect || stage.giftEffects > 0;
          const Rect& window = stageWindow;
          const Rect& box = stage.singerBox;
          const bool inside = box.left >= window.left && box.top >= window.top && box.right <= window.right &&
                              box.bottom <= window.bottom;
          const double area = (box.right - box.left) * (box.bottom - box.top);
          const double windowArea = (window.right - window.left) * (window.bottom - window.top);
          const auto near = [](float a, float b) { return std::fabs(a - b) <= 1; };
          const bool inWindow = near(stage.view.left, window.left) && near(stage.view.top, window.top) &&
                                near(stage.view.right, window.right) && near(stage.view.bottom, window.bottom);
          if (!s.singer && stage.singer) {
            s.stage = stage;
            s.litStage = now.litShare(int(window.left), int(window.top), int(window.right), int(window.bottom));
            s.litSinger = now.litShare(int(box.left), int(box.top), int(box.right), int(box.bottom));
            s.singer = inWindow && inside && area > 0.02 * windowArea && s.litStage > 0.5 && s.litSinger > 0.3;
            if (s.singer) c.save(c.name + "-stage.ppm", now);
          }
          all = all && s.score && s.money && s.lines && s.effect && s.singer;
        }
        return all || contains(m_one.out(), "CStateStageSing - exit()");
      },
      120);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(both[i]->name);
    const Seen& s = seen[i];
    const Rect& box = s.stage.singerBox;
    EXPECT_TRUE(s.score);
    EXPECT_TRUE(s.money);
    EXPECT_TRUE(s.lines);
    EXPECT_TRUE(s.effect);
    EXPECT_TRUE(s.singer) << "last seen: singer " << s.stage.singer << " at " << box.left << "," << box.top << " "
                          << box.right << "," << box.bottom << " in " << s.stage.view.left << "," << s.stage.view.top
                          << " " << s.stage.view.right << "," << s.stage.view.bottom << "; lit " << s.litStage
                          << ", singer lit " << s.litSinger;
  }
  m_one.save("one-sing.ppm");
  m_two.save("two-sing.ppm");

  // At the song's end the singer's score goes to the world, which ends the turn; both leave
  // the singing for the idle stage with the final score panel.
  ASSERT_TRUE(waitUntil([&] { return contains(m_world.log(), room + ": the turn of 1001 ended: sent the score"); }, 90))
      << m_world.log();
  const Rect finalScore = onStage("FormSingerScoreInfoPanel", "FormSingerScoreInfoPanel");
  for (Client* c : both) ASSERT_TRUE(c->waitOut("CStateStageSing - exit()", 30)) << c->out();
  // The panel (the score's digits and level, the judgement counts) stays four seconds.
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
  // The sound engine loaded its grading.
  EXPECT_FALSE(contains(testsupport::readFile(userData + "/log/voxmixer.log"), "InitMyGradeDll error"));

  // What the second played while the first sang, as the transport brought it: the first's
  // voice, its notes found by their pitch in the order he sang them, and the song's
  // accompaniment, found by its notes wherever it lies.
  {
    const std::string log = m_world.log(), sings = room + ": 1001 sings song ";
    ASSERT_TRUE(contains(log, sings));
    const std::string song = std::to_string(std::atoi(log.c_str() + log.find(sings) + sings.size()));
    Sound heard, accompaniment;
    ASSERT_TRUE(readWave(m_dir.file("heard.wav"), heard, 4));
    ASSERT_TRUE(readWave(std::string(LUMORA_STAGE) + "/media/Sonara/userdata/song/" + song + ".wav", accompaniment, 2));
    const std::vector<int> notes = runsOf(heldTones(heard, kVoiceNotes, 0.25, 0.1, 4), 3);
    size_t inTurn = 0;
    for (size_t i = 0; i + 1 < notes.size(); ++i) inTurn += notes[i + 1] == int((notes[i] + 1) % kVoiceNotes.size());
    std::string sung;
    for (int n : notes) sung += char('0' + n);
    EXPECT_GE(inTurn, 8u) << sung;
    EXPECT_GE(inTurn * 5 + 4, notes.size() * 4) << sung;
    const Match music = findSound(heard, accompaniment, whiteKeys(), 0.1);
    std::printf(
        "Heard: %zu of %zu note changes in the voice's order; the accompaniment of song %s alike by %.2f at %.1f s.\n",
        inTurn, notes.empty() ? size_t(0) : notes.size() - 1, song.c_str(), music.similarity, music.offsetSeconds);
    EXPECT_GT(music.similarity, 0.7) << "song " << song << " at " << music.offsetSeconds << " s of " << heard.seconds();
  }

  // At the end neither screen is blank; the stage and the avatars had their materials.
  for (Client* c : {&m_one, &m_two}) {
    EXPECT_GT(c->shot().litShare(), 0.05) << c->name;
    EXPECT_TRUE(c->program.running()) << c->name << c->out();
    EXPECT_FALSE(contains(c->out(), "Can't assign material")) << c->name;
  }

  // The first ends and starts again on the same user data: his setup window shows the
  // master volume he saved.
  EXPECT_EQ(m_one.program.end(20), 0) << m_one.out();
  ASSERT_NO_FATAL_FAILURE(launchClient(m_one, m_dir.file("stage"), m_dir.file("one-again.txt")));
  ASSERT_NO_FATAL_FAILURE(logIn(m_one, "singer1", "1001"));
  Picture again;
  ASSERT_NO_FATAL_FAILURE(openAudioSetup(m_one, again));
  m_one.save("one-setup-again.ppm", again);
  EXPECT_LT(changedIn(again, turnedDown, master), 0.01);
  EXPECT_GT(changedIn(again, asLoaded, master), 0.02);
}

}  // namespace
