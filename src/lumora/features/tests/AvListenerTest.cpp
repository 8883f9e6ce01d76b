// The audio/video listener over recording windows and a real client machine whose state
// records every event: status bars on byte buffers, the judgement count and total score,
// photos in a temporary media tree, the video switches, levels, status values, the
// received-sequence statistic and the image binding on CEGUI's null renderer.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <OgreImage.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "clientkit/EventStates.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/IStoreHost.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

namespace fs = std::filesystem;
using Av::CAvListener;

// ---- status bars ------------------------------------------------------------------

const int kWidth = 176, kHeight = 144;

// An RGB frame that starts all black, so a nonzero byte shows where something was drawn.
struct Pixels {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(size_t(kWidth) * kHeight * 3, 0);
  // Rows lie one after another without padding: column 138 of row 8 starts at byte (8 * 176 + 138)
  // * 3 = 4638.
  const unsigned char* at(int column, int row) const { return &bytes[(size_t(row) * kWidth + column) * 3]; }
  bool painted(int column, int row) const {
    const unsigned char* p = at(column, row);
    return p[0] || p[1] || p[2];
  }
};

// The band rows (0..15) painted at a column.
std::vector<int> paintedRows(const Pixels& frame, int column) {
  // The band covers frame rows 8 to 23; band row 15 is its bottom, from which the bars grow
  // upwards.
  std::vector<int> rows;
  for (int j = 0; j < 16; ++j)
    if (frame.painted(column, 8 + j)) rows.push_back(j);
  return rows;
}

// Both ends are included: range(13, 15) gives 13, 14, 15.
std::vector<int> range(int first, int last) {
  std::vector<int> out;
  for (int j = first; j <= last; ++j) out.push_back(j);
  return out;
}

// One bar (0 to 15), its byte value (0 to 255) and the band rows expected to be painted.
struct BarCase {
  int bar;
  int value;
  std::vector<int> rows;
};

// Height grows with the value: 25 paints 3 rows, 50 paints 7 and 100 paints 15. The value 255
// paints no more than 100, so the height is capped, while 6 and 7 are too small for even one row.
TEST(AvStatusBars, ValueGivesTheBarsHeightAtItsTwoColumns) {
  const BarCase cases[] = {
      {0, 100, range(1, 15)}, {3, 255, range(1, 15)}, {5, 6, {}}, {7, 13, {15}},           {9, 7, {}},
      {12, 18, {15}},         {15, 50, range(9, 15)}, {6, 0, {}}, {10, 25, range(13, 15)},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE("bar " + std::to_string(c.bar) + " value " + std::to_string(c.value));
    int32_t status[4] = {0, 0, 0, 0};
    // Four bars share one int, lowest byte first: bar 7 is the top byte of status[1], so value 13
    // becomes 0x0d000000. The shift is done unsigned because 255 in the top byte, as for bar 3,
    // does not fit a signed int.
    status[c.bar / 4] = int32_t(uint32_t(c.value) << (8 * (c.bar % 4)));
    Pixels frame;
    CAvListener::drawStatusBars(frame.bytes.data(), kWidth, kHeight, status);
    // Bars are two pixels wide but start one pixel apart: bar 15 takes columns 153 and 154. With
    // only one bar filled here, both of its columns stay visible.
    EXPECT_EQ(paintedRows(frame, 138 + c.bar), c.rows);
    EXPECT_EQ(paintedRows(frame, 139 + c.bar), c.rows);
    // Nothing else in the frame.
    size_t others = 0;
    for (int row = 0; row < kHeight; ++row)
      for (int column = 0; column < kWidth; ++column)
        if (column != 138 + c.bar && column != 139 + c.bar) others += frame.painted(column, row);
    EXPECT_EQ(others, 0u);
  }
}

// Each band row has its fixed colour, whatever the bar. Neighbouring bars overlap by one column,
// so this also shows that an empty bar leaves the pixels of the bar to its left alone.
TEST(AvStatusBars, RowsTakeTheirColoursAndTheNextBarCoversTheSecondPixel) {
  const unsigned char colours[16][3] = {
      {0x00, 0x37, 0xff}, {0x00, 0x4b, 0xff}, {0x00, 0x60, 0xff}, {0x00, 0x74, 0xff},
      {0x00, 0x89, 0xff}, {0x00, 0x9d, 0xff}, {0x00, 0xb2, 0xff}, {0x04, 0xb9, 0xe9},
      {0x08, 0xc0, 0xbf}, {0x0c, 0xc7, 0x9f}, {0x10, 0xce, 0x7f}, {0x14, 0xd5, 0x5f},
      {0x18, 0xdc, 0x3f}, {0x1c, 0xe3, 0x1f}, {0x21, 0xeb, 0x00}, {0x21, 0xeb, 0x00},
  };
  // Bars 0 and 2 full, bar 1 empty: column 139 keeps bar 0's colour, 140 is bar 2's.
  const int32_t status[4] = {100 | 100 << 16, 0, 0, 0};
  Pixels frame;
  CAvListener::drawStatusBars(frame.bytes.data(), kWidth, kHeight, status);
  // Starts at 1 because even a full bar leaves band row 0 unpainted.
  for (int j = 1; j < 16; ++j) {
    SCOPED_TRACE("band row " + std::to_string(j));
    // Columns 138 and 139 belong to bar 0, 140 and 141 to bar 2. Bar 1 would cover 139 and 140 but
    // has the value 0.
    for (int column : {138, 139, 140, 141}) {
      const unsigned char* p = frame.at(column, 8 + j);
      EXPECT_EQ(std::vector<int>(p, p + 3), std::vector<int>(colours[j], colours[j] + 3));
    }
  }
  // Column 142 could only be painted by bars 3 and 4, which are both empty.
  EXPECT_EQ(paintedRows(frame, 142), std::vector<int>{});
}

TEST(AvStatusBars, OtherFrameSizesStayUntouched) {
  // All bits set makes all sixteen values 255, so any drawing at all would leave a mark.
  const int32_t status[4] = {-1, -1, -1, -1};
  // The width must be exactly 176; height 23 is one row short of the band, whose last row is 23
  // counted from 0.
  for (auto size : {std::pair<int, int>{175, 144}, {177, 144}, {176, 23}}) {
    Pixels frame;
    CAvListener::drawStatusBars(frame.bytes.data(), size.first, size.second, status);
    EXPECT_EQ(std::count(frame.bytes.begin(), frame.bytes.end(), 0), std::ptrdiff_t(frame.bytes.size()));
  }
  // A null buffer must be ignored; getting past this call is the check.
  CAvListener::drawStatusBars(nullptr, kWidth, kHeight, status);
}

// ---- the listener over recording windows -------------------------------------------

// The chat keeps its prompts.
class PromptChat : public CChat {
 public:
  std::vector<std::string> prompts;

 protected:
  // Replaces the display of the prompt, so a test can compare channel and text as one string, such
  // as "2 " followed by the message.
  void _showSystemPrompt(int channel, const std::string& text) override {
    prompts.push_back(std::to_string(channel) + " " + text);
  }
};

// A media tree whose photo folder is "<tmp>/media/Sonara/userdata/photo".
class PhotoHost : public IStoreHost {
 public:
  // The comma expression writes the files first and then passes the program folder on, because
  // m_media is constructed from a tree that must already be on disk. Registering as the store host
  // comes last, when the object is complete; the destructor withdraws it.
  explicit PhotoHost(const std::string& root) : m_media((write(root), root + "/bin/release")) { StoreHost::set(this); }
  ~PhotoHost() override { StoreHost::release(this); }
  const CFrameMedia* media() const override { return &m_media; }
  const _tFrameConfig* config() const override { return nullptr; }
  bool isFullScreen() const override { return false; }
  uintptr_t windowId() const override { return 0; }
  bool windowPosition(int&, int&) const override { return false; }
  bool windowSize(int&, int&) const override { return false; }
  void moveWindow(int, int) override {}

 private:
  // Static, since it runs before any member is constructed. The program folder and the media
  // folder are siblings under the root. The photo folder is named in the XML but not created, so
  // that the listener has to make it.
  static void write(const std::string& root) {
    fs::create_directories(root + "/bin/release");
    fs::create_directories(root + "/media/Sonara/userdata");
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media><Dir>"
        "<DirUserPhoto Path=\"userdata/photo\"/></Dir></Media>\n";
    // The media description is stored as hex pairs, not as plain XML text.
    const std::string hex = Frame::toHexPairs(xml);
    FILE* f = std::fopen((root + "/media/Sonara/Media.dog").c_str(), "wb");
    std::fwrite(hex.data(), 1, hex.size(), f);
    std::fclose(f);
  }
  CFrameMedia m_media;
};

// The clock is a plain function with no context of its own, so the time it returns has to be a
// global that tests set.
std::tm g_now{};
std::tm testClock() { return g_now; }

// Gives each test a listener over recording windows, with a machine whose state records the events
// raised. The own player has id 1 and sits in room 5; host, singer and partner start as 0, which
// the tests use for an unfilled role.
class AvListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::resetEventStates();
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::EventState>());
    ClientMachine::set(machine.get());
    Net::_tNetRoomInfo room;
    room.roomId = 5;
    gameInfo.setRoomInfo(room);
    setIds(1, 0, 0, 0);
  }
  void TearDown() override {
    // The global pointer is cleared before the machine is destroyed, so it never points to a dead
    // object. The clock is reset too, since it is static and would carry over into other tests.
    ClientMachine::set(nullptr);
    machine.reset();
    kit::resetEventStates();
    CAvListener::setLocalClock(nullptr);
  }

  // Fills in all four roles at once. One player record is reused for self and host, so they differ
  // only in their id.
  void setIds(int self, int host, int singer, int partner) {
    Net::_tNetPlayerInfo player;
    player.idx = self;
    gameInfo.setSelfInfo(player);
    player.idx = host;
    gameInfo.setVjInfo(player);
    Net::_tNetMicOrderItem turn;
    turn.idx = singer;
    turn.partnerIdx = partner;
    gameInfo.setSingerMicInfo(turn);
  }
  void setRoomKind(int kind) {
    // Works on a copy of the current room, so the id set in SetUp is kept while the kind changes.
    // A room must have been set before.
    Net::_tNetRoomInfo room = *gameInfo.getRoomInfo();
    room.roomKind = uint32_t(kind);
    gameInfo.setRoomInfo(room);
  }
  std::vector<std::string> windowCalls() {
    std::vector<std::string> lines = log.lines({"IGuiMasterVideo", "IGuiPlayerVideo", "IGuiStage", "IGuiSetup"});
    // Clearing makes each check start from the previous one. It also drops calls of interfaces not
    // listed here.
    log.clear();
    return lines;
  }
  void sentences(const std::vector<int>& levels) {
    for (int level : levels) {
      Av::_tSentenceGrade grade;
      grade.sentence_level = level;
      listener.onSentenceGrade(&grade);
    }
  }

  testlog::Scope logs;
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  PromptChat chat;
  CGameInfo gameInfo;
  // Declared after the gui, chat and game information it points to, so it is destroyed before
  // them.
  CAvListener listener{&gui, &chat, &gameInfo};
  std::unique_ptr<ClientMachine::Machine> machine;
};

// ---- judgements, combo and total score -----------------------------------------------

TEST_F(AvListenerTest, ComboCountsRunsOfCoolOrBetter) {
  struct Case {
    std::vector<int> levels;
    int combo;
  };
  // The expected combo rises by one for a level of 3 or more that directly follows another such
  // level. In {4, 0, 6, 4} the 0 breaks the run, 6 starts a new one and the last 4 adds the single
  // point.
  const Case cases[] = {{{3, 4, 5}, 2}, {{5, 1, 5, 5}, 1}, {{3, 2, 3}, 0}, {{4, 0, 6, 4}, 1}, {{5, 5, 5, 5, 5}, 4}};
  for (const Case& c : cases) {
    // Every case gets its own listener, because the run would otherwise continue from the previous
    // case's last level.
    CAvListener fresh(&gui, &chat, &gameInfo);
    for (int level : c.levels) {
      Av::_tSentenceGrade grade;
      grade.sentence_level = level;
      fresh.onSentenceGrade(&grade);
    }
    EXPECT_EQ(fresh.score().values[1], c.combo) << ::testing::PrintToString(c.levels);
  }
}

TEST_F(AvListenerTest, EachJudgementCountsAndRaisesTheSentenceEvent) {
  sentences({5, 4, 3, 2, 1, 1, 7});
  const Net::_tNetSingScore& s = listener.score();
  // Level n is counted in values[7 - n]: level 5 in slot 2, level 1 in slot 6. Level 7 has no slot
  // and is not counted, but still raises its event, which makes seven events.
  EXPECT_EQ(std::vector<int>(s.values + 2, s.values + 7), (std::vector<int>{1, 1, 1, 1, 2}));
  EXPECT_EQ(kit::eventCalls().count("state", "eventAvOnSentenceGrade"), 7u);
}

TEST_F(AvListenerTest, TheRunOutlivesTheResetOfTheCounts) {
  sentences({4, 3});
  listener.onResetGradeCount();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(listener.score().values[i], 0);
  sentences({3});
  // The reset zeroes the counts but remembers that the last level was good, so the next 3
  // continues the run and scores at once. A forgotten run would give 0.
  EXPECT_EQ(listener.score().values[1], 1);
}

TEST_F(AvListenerTest, TotalScoreIsTruncatedAndNeverNegative) {
  // The reset wipes these three counts, and the closing 2 breaks the run, so the 4 that follows
  // adds no combo.
  sentences({5, 5, 2});
  listener.onResetGradeCount();
  sentences({4, 1});
  // The fraction is cut off, not rounded (87.9 gives 87), and a negative total becomes 0.
  for (auto c : {std::pair<float, int>{87.9f, 87}, {-3.0f, 0}, {0.5f, 0}, {100.0f, 100}}) {
    // Clears the events of the previous pass, so that exactly one is expected below.
    kit::eventCalls().clear();
    listener.onTotalGrade(&c.first);
    const Net::_tNetSingScore& s = listener.score();
    EXPECT_EQ(s.values[0], c.second) << c.first;
    // Great and Miss since the reset, no combo.
    EXPECT_EQ(std::vector<int>(s.values + 1, s.values + 7), (std::vector<int>{0, 0, 1, 0, 0, 1}));
    const std::vector<kit::Call> raised = kit::eventCalls().of("state", "eventAvOnTotalGrade");
    ASSERT_EQ(raised.size(), 1u);
    // The event carries the address of the listener's own score, not a copy, so a receiver sees
    // later changes to it.
    EXPECT_EQ(raised[0].arg<const Net::_tNetSingScore*>(0), &s);
  }
  EXPECT_TRUE(logs.contains(0, "<4>av    ：CAvListener::onTotalGrade 总评分\n"));
}

TEST_F(AvListenerTest, GradesAndDataBlocksReachTheState) {
  Av::_tRealTimeGrade grade;
  listener.onRealTimeGrade(0.25f, &grade);
  Av::_tRecvData data;
  // Of the three lengths only 12 gets through; 257 and -1 are too long or negative and raise no
  // event.
  data.length = 12;
  listener.onRecvData(&data);
  data.length = 257;
  listener.onRecvData(&data);
  data.length = -1;
  listener.onRecvData(&data);
  std::vector<std::string> lines;
  for (const kit::Call& call : kit::eventCalls().calls) lines.push_back(call.op);
  // One data event for three calls shows that the refused blocks stop in the listener.
  EXPECT_EQ(lines, (std::vector<std::string>{"eventAvOnRealTimeGrade", "eventAvOnRecvData"}));
  const kit::Call& recv = kit::eventCalls().calls.back();
  EXPECT_EQ(recv.arg<std::string>(0), "");
  EXPECT_EQ(recv.arg<int>(1), 12);
  EXPECT_TRUE(logs.contains(1, "CAvListener::onRecvData length 257 dropped"));
}

// ---- photos -----------------------------------------------------------------------

std::tm at(int second) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  // Months count from 0, so 11 gives the 12 in the file names; the one-digit hour and minute show
  // the zero padding, 9 and 5 becoming 0905.
  t.tm_mon = 11;
  t.tm_mday = 16;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = second;
  return t;
}

// The number at the end of a file name counts photos within one second. Singer and host share it,
// giving 001 and 002, and the next second starts at 001 again.
TEST_F(AvListenerTest, PhotosOfOneSecondCountUpAndAreJpegFiles) {
  testsupport::TempDir dir("lumora_av_photo");
  PhotoHost host(dir.path());
  CAvListener::setLocalClock(&testClock);
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3, 0x80);
  Ogre::Image image;
  image.loadDynamicImage(pixels.data(), kWidth, kHeight, 1, Ogre::PF_R8G8B8);
  const std::string folder = dir.file("media/Sonara/userdata/photo");
  // The folder must be absent at first, or the test would not show that the listener creates it.
  ASSERT_FALSE(fs::exists(folder));

  g_now = at(7);
  listener.onSingerTakePicture(&image);
  listener.onVjTakePicture(&image);
  g_now = at(8);
  listener.onVjTakePicture(&image);
  // A null picture must save nothing and prompt nothing; the count of three prompts below covers
  // it.
  listener.onSingerTakePicture(nullptr);

  const char* names[] = {"20261216_090507_001.jpg", "20261216_090507_002.jpg", "20261216_090508_001.jpg"};
  for (const char* name : names) {
    const std::string bytes = testsupport::readFile(folder + "/" + name);
    ASSERT_GT(bytes.size(), 4u) << name;
    // A JPEG file begins with the bytes FF D8, so the content is checked and not just the
    // extension.
    EXPECT_EQ(bytes.substr(0, 2), "\xff\xd8") << name;
  }
  ASSERT_EQ(chat.prompts.size(), 3u);
  EXPECT_EQ(chat.prompts[0], "2 视频照片 20261216_090507_001.jpg 已经成功保存至 " + folder + " 目录中");
}

TEST_F(AvListenerTest, APhotoFolderThatCannotBeMadeGivesAnErrorLine) {
  testsupport::TempDir dir("lumora_av_photo");
  PhotoHost host(dir.path());
  // The folder's parent is a regular file: no one can make the folder.
  fs::remove_all(dir.file("media/Sonara/userdata"));
  dir.write("media/Sonara/userdata", "file");
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3, 0x20);
  Ogre::Image image;
  image.loadDynamicImage(pixels.data(), kWidth, kHeight, 1, Ogre::PF_R8G8B8);
  listener.onVjTakePicture(&image);
  EXPECT_TRUE(logs.contains(1, "CAvListener::savePhoto cannot create the folder"));
  // A failed photo is only logged; the user is not told that it was saved.
  EXPECT_TRUE(chat.prompts.empty());
}

// ---- switches -----------------------------------------------------------------------

TEST_F(AvListenerTest, SingerMuteShowsTheMuteTipUnlessTheOwnSingerMutes) {
  struct Case {
    int singer;
    bool muted;
    std::vector<std::string> calls;
  };
  // The own player is 1. Muting oneself leaves the tip alone, muting by singer 2 shows it, and
  // unmuting hides it for either singer.
  const Case cases[] = {
      {1, true, {"IGuiPlayerVideo.setMuted(true)", "IGuiStage.setMuted(true)"}},
      {2, true, {"IGuiPlayerVideo.setMuted(true)", "IGuiStage.setMuted(true)", "IGuiStage.setMuteTipVisible(true)"}},
      {1,
       false,
       {"IGuiPlayerVideo.setMuted(false)", "IGuiStage.setMuted(false)", "IGuiStage.setMuteTipVisible(false)"}},
      {2,
       false,
       {"IGuiPlayerVideo.setMuted(false)", "IGuiStage.setMuted(false)", "IGuiStage.setMuteTipVisible(false)"}},
  };
  for (const Case& c : cases) {
    setIds(1, 0, c.singer, 0);
    log.clear();
    listener.onSingerMute(c.muted);
    EXPECT_EQ(windowCalls(), c.calls) << "singer " << c.singer << " muted " << c.muted;
  }
}

TEST_F(AvListenerTest, HostVideoSwitchFollowsTheUsersChoice) {
  struct Case {
    bool choiceOn;
    bool on;
    bool byButton;
    std::vector<std::string> calls;
  };
  // A switch that is not made by the button first asks the window for the user's choice and stops
  // there if it is off. The button skips the question. When the switch goes through, the old image
  // is cleared before the new state is set, so no stale picture remains.
  const Case cases[] = {
      {false, false, false, {"IGuiMasterVideo.isVideoOn()"}},
      {false, true, false, {"IGuiMasterVideo.isVideoOn()"}},
      {false, false, true, {"IGuiMasterVideo.clearImage()", "IGuiMasterVideo.setVideoOn(false, true)"}},
      {true,
       false,
       false,
       {"IGuiMasterVideo.isVideoOn()", "IGuiMasterVideo.clearImage()", "IGuiMasterVideo.setVideoOn(false, false)"}},
      {true,
       true,
       false,
       {"IGuiMasterVideo.isVideoOn()", "IGuiMasterVideo.clearImage()", "IGuiMasterVideo.setVideoOn(true, false)"}},
  };
  for (const Case& c : cases) {
    gui.double_getMasterVideo().answer("isVideoOn", c.choiceOn);
    log.clear();
    listener.onVjVideo(c.on, c.byButton);
    EXPECT_EQ(windowCalls(), c.calls) << c.choiceOn << c.on << c.byButton;
  }
}

// Room kind 2 is the practice room, where the singer's switch acts on the host window and follows
// that window's choice. The player window still answers "on" at the end, yet the last switch is
// refused because the host window answers "off".
TEST_F(AvListenerTest, SingerVideoSwitchUsesTheHostWindowInThePracticeRoom) {
  gui.double_getMasterVideo().answer("isVideoOn", true);
  gui.double_getPlayerVideo().answer("isVideoOn", true);
  listener.onSingerVideo(true, false);
  EXPECT_EQ(windowCalls(), (std::vector<std::string>{"IGuiPlayerVideo.isVideoOn()", "IGuiPlayerVideo.clearImage()",
                                                     "IGuiPlayerVideo.setVideoOn(true, false)"}));
  setRoomKind(2);
  listener.onSingerVideo(false, true);
  EXPECT_EQ(windowCalls(),
            (std::vector<std::string>{"IGuiMasterVideo.clearImage()", "IGuiMasterVideo.setVideoOn(false, true)"}));
  gui.double_getMasterVideo().answer("isVideoOn", false);
  listener.onSingerVideo(true, false);
  EXPECT_EQ(windowCalls(), (std::vector<std::string>{"IGuiMasterVideo.isVideoOn()"}));
}

// Each of these calls ends in exactly one window call, whatever roles the players have, so one
// combined list can check them all in order.
TEST_F(AvListenerTest, PlainSwitchesGoToTheirWindows) {
  listener.onVjMute(true);
  listener.onSingerOrigin(true);
  listener.onMicValue(42);
  listener.onOpenVj1();
  listener.onGreenerOpenVideo();
  listener.onSingerCloseVideo();
  EXPECT_EQ(windowCalls(), (std::vector<std::string>{"IGuiMasterVideo.setMuted(true)", "IGuiStage.setVoiceTrack(true)",
                                                     "IGuiSetup.setTestLevel(42)", "IGuiMasterVideo.clearImage()",
                                                     "IGuiMasterVideo.clearImage()", "IGuiPlayerVideo.clearImage()"}));
}

// ---- levels and status values ----------------------------------------------------------

struct RouteCase {
  int self, host, singer, partner, kind;
  int user;  // of onUserLevel and onUserAvInfo
  std::vector<std::string> singerLevel;
  std::vector<std::string> userLevel;
  bool localToHost, localToSinger, userToHost, userToSinger;
};

TEST_F(AvListenerTest, LevelsAndStatusGoByHostSingerAndPartner) {
  const std::string host = "IGuiMasterVideo.reserved(9)", singer = "IGuiPlayerVideo.reserved(9)";
  // Window levels and status values are routed separately. In the third case the practice room
  // sends both levels to the host window, while the status values still belong to the singer. A
  // partner is served only when it is the own player; as another user, in the last case, it
  // matches neither host nor singer.
  const RouteCase cases[] = {
      // The own player hosts; a user sings.
      {1, 1, 2, 0, 0, 2, {host}, {singer}, true, false, false, true},
      // The own player sings; the user hosts.
      {1, 3, 1, 0, 0, 3, {singer}, {host}, false, true, true, false},
      // The own player is the partner, in the practice room; the user sings there.
      {1, 3, 2, 1, 2, 2, {host}, {host}, false, true, false, true},
      // Host and singer at once.
      {1, 1, 1, 0, 0, 1, {host, singer}, {host, singer}, true, true, true, true},
      // Neither; the user is the partner, who gets nothing by id.
      {1, 3, 2, 4, 0, 4, {}, {}, false, false, false, false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE("self " + std::to_string(c.self) + " host " + std::to_string(c.host) + " singer " +
                 std::to_string(c.singer) + " partner " + std::to_string(c.partner) + " kind " +
                 std::to_string(c.kind));
    setIds(c.self, c.host, c.singer, c.partner);
    setRoomKind(c.kind);
    log.clear();
    listener.onSingerLevel(9);
    EXPECT_EQ(windowCalls(), c.singerLevel);
    Av::_tUserLevel level{c.user, 9};
    listener.onUserLevel(&level);
    EXPECT_EQ(windowCalls(), c.userLevel);

    // Status values stay in a listener, so each case starts with a new one whose values are all 0.
    CAvListener fresh(&gui, &chat, &gameInfo);
    Av::_tVolumeSpectrum local;
    for (int i = 0; i < 16; ++i) local.level[i] = (unsigned char)(i + 1);
    fresh.onLocalAvInfo(&local);
    // Levels are packed four to an int, lowest byte first: entries 4 to 7 hold 5, 6, 7, 8 and
    // become 0x08070605.
    EXPECT_EQ(fresh.vjStatus()[1], c.localToHost ? 0x08070605 : 0);
    EXPECT_EQ(fresh.singerStatus()[1], c.localToSinger ? 0x08070605 : 0);
    Av::_tUserVolumeSpectrum user;
    user.user_id = c.user;
    // Counts down from 100 so that these values differ from the local ones: 100, 99, 98, 97 become
    // 0x61626364.
    for (int i = 0; i < 16; ++i) user.level[i] = (unsigned char)(100 - i);
    fresh.onUserAvInfo(&user);
    // The user's values come second and replace the local ones where both go to the same bars;
    // otherwise the local ones (1 to 4) must still be there.
    EXPECT_EQ(fresh.vjStatus()[0], c.userToHost ? 0x61626364 : c.localToHost ? 0x04030201 : 0);
    EXPECT_EQ(fresh.singerStatus()[0], c.userToSinger ? 0x61626364 : c.localToSinger ? 0x04030201 : 0);
  }
}

// ---- received sequences -------------------------------------------------------------

TEST_F(AvListenerTest, ReceivedSequencesFeedTheGameInformationUntilItIsCleared) {
  listener.onResetRecvSequence();
  // From 10 to 20 ten numbers were due after the first; only 11, 14 and 20 came, which makes 70
  // percent lost.
  for (int sequence : {10, 11, 14, 20}) listener.onRecvSequence(sequence);
  // 7 of the 10 numbers after the first were lost.
  EXPECT_EQ(gameInfo.getRecvLossPercent(), 70);
  listener.onResetRecvSequence();
  for (int sequence : {100, 101}) listener.onRecvSequence(sequence);
  // The reset starts a new count, so the jump from 20 to 100 is not taken as loss.
  EXPECT_EQ(gameInfo.getRecvLossPercent(), 0);
  listener.clearGameInfo();
  listener.onResetRecvSequence();
  // Nine of ten numbers are missing here, but the listener no longer has game information to
  // report to, so the 0 from before stays.
  for (int sequence : {200, 210}) listener.onRecvSequence(sequence);
  EXPECT_EQ(gameInfo.getRecvLossPercent(), 0);
}

TEST_F(AvListenerTest, FramesWithoutTexturesAreDropped) {
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3, 0);
  Ogre::Image image;
  image.loadDynamicImage(pixels.data(), kWidth, kHeight, 1, Ogre::PF_R8G8B8);
  Av::_tVolumeSpectrum full;
  for (unsigned char& l : full.level) l = 100;
  // The own player is host and singer at once, so the full levels reach the bars of both and any
  // drawing would show in the frame.
  setIds(1, 1, 1, 0);
  listener.onLocalAvInfo(&full);
  listener.onVjVideoFrame(&image);
  listener.onSingerVideoFrame(&image);
  listener.onSingerVideoFrame2(&image);
  listener.onSetupVideoFrame(&image);
  // The image works directly on this vector, so zeros throughout prove that no bar was drawn into
  // a frame that was then dropped.
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), std::ptrdiff_t(pixels.size()));
  listener.createRenderTextures();  // no renderer
  EXPECT_FALSE(listener.created());
}

// ---- binding ------------------------------------------------------------------------

// The "Image" property of a window, keeping what it is set to.
class ImageProperty : public CEGUI::Property {
 public:
  ImageProperty() : CEGUI::Property("Image", "", "", false, "test", "Image") {}
  CEGUI::String get(const CEGUI::PropertyReceiver*) const override { return value; }
  void set(CEGUI::PropertyReceiver*, const CEGUI::String& v) override {
    value = v;
    ++sets;
  }
  // CEGUI's Property requires a clone; the copy keeps value and count.
  CEGUI::Property* clone() const override { return new ImageProperty(*this); }
  CEGUI::String value;
  int sets = 0;
};

// Goes through three situations in turn: no window of that name, a window without the "Image"
// property, and one that has it. Only the last may succeed.
TEST(AvImageBinding, TheImageGoesToTheNamedWindowThatHasTheProperty) {
  testsupport::NullGui gui("av_binding_cegui.log");
  CAvListener listener(nullptr, nullptr, nullptr);
  // A copy, so binding records the window in this target and not in the listener.
  CAvListener::_tVideoTarget target = listener.vjTarget();
  EXPECT_FALSE(CAvListener::bindImage(target));
  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  CEGUI::Window* plain = windows.createWindow("DefaultWindow", "VJVideoRenderTarget");
  EXPECT_FALSE(CAvListener::bindImage(target));
  windows.destroyWindow(plain);
  // destroyWindow only moves a window to CEGUI's dead pool; emptying it truly removes the first
  // window before another of the same name is made.
  windows.cleanDeadPool();

  CEGUI::Window* window = windows.createWindow("DefaultWindow", "VJVideoRenderTarget");
  ImageProperty image;
  window->addProperty(&image);
  EXPECT_TRUE(CAvListener::bindImage(target));
  EXPECT_EQ(target.window, window);
  EXPECT_EQ(image.value, "ui_imageset_vj_video/ui_image_vj_video");
  EXPECT_EQ(image.sets, 1);
  // The window does not own the local property, so it is removed before the window is destroyed.
  window->removeProperty("Image");
  windows.destroyWindow(window);
}

}  // namespace
