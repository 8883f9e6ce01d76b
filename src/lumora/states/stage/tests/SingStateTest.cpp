// The singing state driven through the stage machine: the start of a turn by role and
// room kind, the song data and its downloads, the lyric layout, free singing, the buttons
// and the end of the turn. Song information is built by the test.
#include <cstring>
#include <filesystem>
#include <functional>

#include "StageFixture.h"
#include "clientkit/StateHost.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/states/IStateHost.h"
#include "oskit/Text.h"
#include "stagecore/CUtility.h"

namespace stagetest {
namespace {

using StateMachine::makeAlias;

// The program: the song folder of a client tree and the settings; the display setting
// written back is recorded.
class Host : public kit::StateHost {
 public:
  explicit Host(const std::string& programFolder) : m_media(programFolder) {}
  const CFrameMedia& media() const override { return m_media; }
  const _tFrameConfig* config() const override { return &settings; }
  // The value also goes into settings, so the next entry reads it, as
  // TheDisplaySwitchIsWrittenBack relies on.
  void setKtvMode(bool on) override {
    settings.bKtvMode = on;
    written.push_back(on);
  }

  // Open to the tests; change it before a turn starts, since the singing state takes its settings
  // over on entry.
  _tFrameConfig settings;
  std::vector<bool> written;

 private:
  CFrameMedia m_media;
};

// A song made by the test; info() points into it.
struct Song {
  struct Word {
    int begin;
    int end;
    std::wstring text;
  };
  struct Line {
    int begin;
    int end;
    std::vector<Word> words;
    std::vector<_tAvNote> notes;
  };
  Song() = default;
  Song(float high, float low, std::vector<Line> sentences) : highest(high), lowest(low), lines(std::move(sentences)) {}
  float highest = 70.0f;
  float lowest = 40.0f;
  int duration = 200000;
  std::vector<Line> lines;

  // Builds the records afresh from lines and returns a pointer into this object. The pointer is
  // good until the next call or the end of this Song; after lines change, info() has to be called
  // again. A copy of a Song carries record pointers into the original until its own info() runs.
  const _tSongInfo* info() {
    m_texts.clear();
    m_words.assign(lines.size(), {});
    m_notes.assign(lines.size(), {});
    m_sentences.clear();
    // The texts are complete before their addresses are taken in the second loop.
    for (size_t i = 0; i < lines.size(); ++i) {
      for (const Word& w : lines[i].words) {
        m_texts.emplace_back(w.text.begin(), w.text.end());
        m_texts.back().push_back(0);
      }
    }
    size_t text = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      for (const Word& w : lines[i].words)
        m_words[i].push_back(_tAvWord{w.begin, w.end, m_texts[text++].data(), int32_t(w.text.size())});
      m_notes[i] = lines[i].notes;
      // Taken after the words and notes of the line are in place: a later push_back could move
      // them and leave the record pointing at freed memory.
      m_sentences.push_back(_tAvSentence{lines[i].begin, lines[i].end, m_words[i].data(), int32_t(m_words[i].size()),
                                         m_notes[i].data(), int32_t(m_notes[i].size())});
    }
    // Start and end come from the first and the last line, so the lines have to be in time order
    // for these to be the song's bounds; a song without lines gets 0 for both.
    m_info = _tSongInfo{highest,
                        lowest,
                        lines.empty() ? 0 : lines.front().begin,
                        lines.empty() ? 0 : lines.back().end,
                        duration,
                        m_sentences.data(),
                        int32_t(m_sentences.size())};
    return &m_info;
  }

 private:
  std::vector<std::vector<wchar_t>> m_texts;
  std::vector<std::vector<_tAvWord>> m_words;
  std::vector<std::vector<_tAvNote>> m_notes;
  std::vector<_tAvSentence> m_sentences;
  _tSongInfo m_info{};
};

// The size that the song record gives for its data file. The content does not matter, since
// loadSong is answered by the test's facade.
const int kDataSize = 64;
const int kFreeSong = 10000;
// The record's song data and music file names, GBK.
const char* const kDataName = "月亮.dat";
const char* const kMusicName = "月亮.wma";
const char* const kSongSinger = "邓丽君";

// Everything the singing state shows, plays and asks the library for.
const std::vector<std::string> kTrace = {"IGuiStage", "IGuiPlayerVideo", "IGuiMasterVideo", "ISceneBase",
                                         "IAv",       "CSongStorage",    "IGuiMsgBox",      "INet"};

// A client tree in the folder with its song folder; the program folder.
std::string clientTree(const testsupport::TempDir& dir) {
  dir.write("bin/release/.keep", "");
  // The folder table is stored as the hex pairs of its XML; it maps DirUserSong to the folder
  // created below, where songFile() looks.
  dir.write("media/Sonara/Media.dog",
            Frame::toHexPairs("<?xml version=\"1.0\"?><Media><Dir><DirUserSong Path=\"userdata/song\"/></Dir>"
                              "<File/></Media>"));
  std::filesystem::create_directories(dir.file("media/Sonara/userdata/song"));
  return dir.file("bin/release");
}

class SingTest : public MachineTest {
 protected:
  // The library knows song 55 with both file names and a data size, and the facade answers with
  // the default song. Tests that change song must hand its info() to the facade again.
  SingTest() : host(clientTree(dir)) {
    EXPECT_TRUE(host.media().loaded());
    // The states find the program through StateHost, so the host is set before a turn starts.
    StateHost::set(&host);

    tSongInfo record;
    record.song_id = kSong;
    record.mucspeed = 3;
    record.lrbc = 1;
    record.WmaName = Os::gbkToWide(kMusicName);
    record.DatName = Os::gbkToWide(kDataName);
    record.DatSize = kDataSize;
    songs.records[kSong] = record;
    songs.songs[kSong].text2 = Os::gbkToWide(kSongSinger);

    // Words at 1000 and 1010 ms and one note over the whole sentence: the layout gives two words,
    // one note and a pause of 1000 ms.
    song.lines = {{1000, 2000, {{1000, 1500, L"ab"}, {1010, 2000, L"c"}}, {{1000, 2000, 55.0f}}}};
    av.answer("getSongInfo", static_cast<const _tSongInfo*>(song.info()));
    av.answer("loadSong", true);
  }
  ~SingTest() override {
    // Leaves the singing state while the host still exists; the members of this class are
    // destroyed before the machine in the base fixture.
    stage.start(makeAlias<CStateStage>());
    StateHost::release(&host);
  }

  // UTF-8 path of a file of the song folder, and the GBK form the facade gets.
  std::string songFile(const char* gbkName) const {
    return host.media().path(CFrameMedia::DirUserSong) + "/" + Os::gbkToUtf8(gbkName);
  }
  // Files are opened with the UTF-8 path, while the facade and the download event carry the GBK
  // one, so expectations on them use this form.
  std::string gbkFile(const char* gbkName) const { return Os::utf8ToGbk(songFile(gbkName)); }
  // Writes size bytes of filler; the tests vary the size alone, which the state compares with the
  // record's.
  void writeData(size_t size) const {
    FILE* f = std::fopen(songFile(kDataName).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string content(size, 'x');
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }

  // The turn of `singer` with `songId` starts in a room of `kind`; the calls of the start
  // are left in the log.
  void sing(int singer, int songId = kSong, unsigned kind = 0) {
    // The room kind is set before the machine restarts, and the basic state is entered so that a
    // turn still under way is left first. The logs are cleared just before the singing state
    // starts, which makes its entry calls the first ones a test sees.
    info.getRoomInfo()->roomKind = kind;
    stage.start(makeAlias<CStateStage>());
    startStage();
    Net::_tNetSingerMicInfo mic = turn(2, singer);
    mic.order.songIdx = songId;
    calls.clear();
    log.lines().clear();
    stage.start(makeAlias<CStateStageSing>(mic));
  }
  CStateStageSing& sing() { return *static_cast<CStateStageSing*>(CStateStageSing::getInstance(stage).stateObject()); }
  void clear() {
    calls.clear();
    log.lines().clear();
  }
  Lines trace() const { return lines(kTrace); }
  // Level 1 holds the error lines, level 0 the notes of normal work.
  Lines errors() { return logged(1); }

  Host host;
  Song song;
};

// ---- the start of a turn ---------------------------------------------------------------

TEST_F(SingTest, TheSingerOfASongInAMultiUserRoom) {
  // With a file of the right size the data loads during the entry and no download is asked for.
  writeData(kDataSize);
  sing(kSelf);
  // The order is checked as a whole: the old song info is cleared before the new file is loaded,
  // and playback and video start before the layout is read. The countdown of 1 is the pause of
  // 1000 ms before the first sentence.
  EXPECT_EQ(
      trace(),
      (Lines{"IGuiStage.setMode(1, false)", "CSongStorage.getSongInfo(55)", "CSongStorage.getSongRecord(55)",
             "IGuiStage.setPlayerCard({})",
             std::string("IGuiStage.showSongInfoAnimation(") + kSongName + ", " + kSongSinger + ", 词作者, 曲作者)",
             "ISceneBase.startSingAt(0, 3, 0)", "IAv.clearSongInfo()", "IAv.loadSong(" + gbkFile(kDataName) + ")",
             "IAv.enableAutoTone(true)", "IAv.singerPlaySong(" + gbkFile(kMusicName) + ", 1)",
             "IAv.singerOpenVideo(10)", "IAv.getSongInfo()", "IAv.getSongInfo()", "IGuiStage.startCountdown(1)",
             "IGuiPlayerVideo.show()", "IGuiPlayerVideo.setButtonsEnabled(true, true, false, true, true, true)",
             "IGuiPlayerVideo.setPlayer2(Singer, 10)"}));
  const Gui::_tGuiInitStage card = calls.of("IGuiStage", "setPlayerCard").at(0).arg<Gui::_tGuiInitStage>(0);
  EXPECT_EQ(card.singer, "Singer");
  EXPECT_TRUE(card.flag);
  EXPECT_EQ(card.song, kSongName);
  EXPECT_EQ(card.timeText, "00:00");
  EXPECT_EQ(card.progress, 0.0f);
  EXPECT_TRUE(gifts.isSinging());
  EXPECT_EQ(gifts.singerId(), kSelf);
  EXPECT_TRUE(sing().isSinger());
  EXPECT_EQ(sing().tempo(), 3);
  EXPECT_EQ(sing().allWords().size(), 2u);
  // Just the lines of this state are compared; entry comes before init.
  Lines own;
  for (const std::string& line : logged(0))
    if (line.find("CStateStageSing") != std::string::npos) own.push_back(line);
  EXPECT_EQ(own, (Lines{"game  ：CStateStageSing - entry()", "game  ：CStateStageSing - init()"}));
  EXPECT_EQ(errors(), Lines{});
}

TEST_F(SingTest, AListenerInAPracticeRoom) {
  // No data file is written, so the entry asks for the lyric and no word is laid out. In room kind
  // 2 the singer shows in the host's video window, and the video opens through greenerOpenVideo.
  sing(kOther, kSong, 2);
  EXPECT_EQ(trace(),
            (Lines{"IGuiStage.setMode(1, false)", "CSongStorage.getSongInfo(55)", "CSongStorage.getSongRecord(55)",
                   "IGuiStage.setPlayerCard({})", "ISceneBase.startSingAt(1, 3, 0)", "IAv.clearSongInfo()",
                   "CSongStorage.fetchLyric(55)", "IAv.greenerOpenVideo(20)",
                   "IGuiMasterVideo.setButtonsEnabled(true, true, true, false, true, true)",
                   "IGuiMasterVideo.setSinger(Singer, 20)"}));
  EXPECT_TRUE(loggedHas(0, "download song lyric 55"));
  EXPECT_FALSE(gifts.isSinging());
  EXPECT_TRUE(sing().allWords().empty());
}

TEST_F(SingTest, AFreeSingingSinger) {
  // A turn without a song makes no call to the song library and loads and plays no file; the song
  // and singer texts are empty, and the video opens through openVj1. The tempo is 2 here, where
  // the song's record gives 3.
  sing(kSelf, kFreeSong);
  EXPECT_EQ(trace(),
            (Lines{"IGuiStage.setMode(1, true)", "IGuiStage.setPlayerCard({})",
                   "IGuiStage.showSongInfoAnimation(, , 词作者, 曲作者)", "ISceneBase.startSingAt(0, 2, 0)",
                   "IAv.clearSongInfo()", "IAv.enableAutoTone(true)", "IAv.setVideoOption(10)", "IAv.openVj1(10)",
                   "IGuiPlayerVideo.show()", "IGuiPlayerVideo.setButtonsEnabled(true, true, false, true, true, true)",
                   "IGuiPlayerVideo.setPlayer2(Singer, 10)"}));
  EXPECT_TRUE(sing().isFreeMic());
  EXPECT_EQ(sing().tempo(), 2);
}

TEST_F(SingTest, TheOrderWithoutAutoToneSwitchesItOff) {
  info.getRoomInfo()->roomKind = 0;
  startStage();
  // Built by hand instead of with sing(), because the order's mode has to change before the state
  // starts.
  Net::_tNetSingerMicInfo mic = turn(2, kSelf);
  mic.order.mode = 0;
  clear();
  stage.start(makeAlias<CStateStageSing>(mic));
  EXPECT_EQ(calls.count("IAv", "enableAutoTone"), 1u);
  EXPECT_FALSE(calls.of("IAv", "enableAutoTone").at(0).arg<bool>(0));
}

// The buttons of the singer video (multi-user room) or the host video (practice room).
TEST_F(SingTest, ButtonRightsByRoomKind) {
  struct Case {
    const char* what;
    unsigned kind;
    int singer;
    bool onHostMic;
    unsigned ownRole;
    std::string buttons;
  };
  // In a multi-user room the third button is off for the singer and for the holder of the host
  // microphone, and the fourth is on for the singer and for role 1002. In the practice room the
  // first button is off just where the fourth is on.
  const std::vector<Case> cases = {
      {"own song", 0, kSelf, false, 1004, "IGuiPlayerVideo.setButtonsEnabled(true, true, false, true, true, true)"},
      {"a member listens", 0, kOther, false, 1004,
       "IGuiPlayerVideo.setButtonsEnabled(true, true, true, false, true, true)"},
      {"on the host microphone", 0, kOther, true, 1004,
       "IGuiPlayerVideo.setButtonsEnabled(true, true, false, false, true, true)"},
      {"a host over an ordinary singer", 0, kOther, false, 1002,
       "IGuiPlayerVideo.setButtonsEnabled(true, true, true, true, true, true)"},
      {"own song, practice room", 2, kSelf, false, 1004,
       "IGuiMasterVideo.setButtonsEnabled(false, true, true, true, true, true)"},
      {"a member listens, practice room", 2, kOther, false, 1004,
       "IGuiMasterVideo.setButtonsEnabled(true, true, true, false, true, true)"},
      {"a host, practice room", 2, kOther, false, 1002,
       "IGuiMasterVideo.setButtonsEnabled(false, true, true, true, true, true)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The role is set in both the game info and the player list, so that whichever of them is
    // asked gives the same answer.
    Net::_tNetPlayerInfo self = *info.getSelfInfo();
    self.roleCode = c.ownRole;
    info.setSelfInfo(self);
    players.setSelfInfo(self);
    // The empty record takes off a host that a former row put on.
    Net::_tNetPlayerInfo vj;
    if (c.onHostMic) vj = self;
    info.setVjInfo(vj);
    sing(c.singer, kSong, c.kind);
    Lines buttons;
    // One of the two windows gets the button call, and gets it once; other calls of both windows
    // are dropped here.
    for (const std::string& line : lines({"IGuiPlayerVideo", "IGuiMasterVideo"}))
      if (line.find("setButtonsEnabled") != std::string::npos) buttons.push_back(line);
    EXPECT_EQ(buttons, Lines{c.buttons});
  }
}

// ---- song data -----------------------------------------------------------------------

TEST_F(SingTest, SongDataMissingOrOfAnotherSizeIsDownloaded) {
  struct Case {
    const char* what;
    int size;  // -1: no file
    bool loaded;
  };
  const std::vector<Case> cases = {
      {"no file", -1, false},
      {"empty", 0, false},
      {"one byte short", kDataSize - 1, false},
      {"one byte more", kDataSize + 1, false},
      {"the record's size", kDataSize, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file left by the former row would make the row without a file meaningless.
    std::filesystem::remove(songFile(kDataName));
    if (c.size >= 0) writeData(size_t(c.size));
    sing(kOther);
    // Loading and downloading exclude each other: a size one byte off is enough to fetch the file
    // again instead of loading it.
    EXPECT_EQ(calls.count("IAv", "loadSong"), c.loaded ? 1u : 0u);
    EXPECT_EQ(calls.count("CSongStorage", "fetchLyric"), c.loaded ? 0u : 1u);
    EXPECT_EQ(loggedHas(0, "download song lyric 55"), !c.loaded);
    EXPECT_EQ(sing().allWords().empty(), !c.loaded);
  }
}

TEST_F(SingTest, TheDownloadedDataIsLoadedAndLaidOut) {
  sing(kOther);
  ASSERT_EQ(calls.count("CSongStorage", "fetchLyric"), 1u);
  // Written after the entry has asked for the file, as a finished download would leave it.
  writeData(kDataSize);
  clear();
  stage->eventSongDownloadFinished(gbkFile(kDataName));
  // The record is read again, then the data is loaded and laid out; no second download and no new
  // countdown follow.
  EXPECT_EQ(trace(),
            (Lines{"CSongStorage.getSongRecord(55)", "IAv.loadSong(" + gbkFile(kDataName) + ")", "IAv.getSongInfo()"}));
  EXPECT_EQ(sing().allWords().size(), 2u);
  EXPECT_EQ(sing().notes().size(), 1u);
}

TEST_F(SingTest, DataThatDoesNotLoadIsAskedForAtMostThreeTimes) {
  struct Case {
    const char* what;
    int size;
    bool loads;
  };
  // The first row fails on the size although the facade would load the file; the second has the
  // right size and fails in the facade.
  const std::vector<Case> cases = {{"a file of the wrong size", kDataSize + 3, true},
                                   {"a file the facade refuses", kDataSize, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    av.answer("loadSong", c.loads);
    std::filesystem::remove(songFile(kDataName));
    sing(kOther);
    // The entry's request is the first of the three. The five events that follow add two more and
    // an error line, and the turn goes on without lyrics.
    for (int i = 0; i < 5; ++i) {
      writeData(size_t(c.size));
      stage->eventSongDownloadFinished(gbkFile(kDataName));
    }
    EXPECT_EQ(calls.count("CSongStorage", "fetchLyric"), 3u);
    EXPECT_TRUE(loggedHas(1, "song data of song 55 does not load after 3 downloads"));
    EXPECT_TRUE(sing().allWords().empty());
    EXPECT_STREQ(stage.currentName(), "CStateStageSing");
  }
}

TEST_F(SingTest, AnotherSongsDownloadChangesNothing) {
  sing(kOther);
  writeData(kDataSize);
  clear();
  // A path other than this song's own is ignored, even though the right file already lies in the
  // folder.
  stage->eventSongDownloadFinished(gbkFile("other.dat"));
  EXPECT_EQ(trace(), Lines{});
  // Free singing has no song data to load.
  sing(kOther, kFreeSong);
  clear();
  stage->eventSongDownloadFinished(gbkFile(kDataName));
  EXPECT_EQ(trace(), Lines{});
}

// ---- the lyric layout ----------------------------------------------------------------

struct LayoutCase {
  const char* what;
  Song song;
  std::vector<int> wordXs;
  std::vector<int> noteYs;
  std::vector<CStateStageSing::Pause> pauses;
  Lines errors;
};

TEST_F(SingTest, TheLyricLayout) {
  typedef Song::Line Ln;
  // The rows take 1 pixel for the gap, 12 or 21 for a character and 61 / 30 per unit of pitch. A
  // word without text takes no room, so the next one stays at its own 144. Pitch 50 gives 20 * 61
  // / 30 + 9 = 49, and with a single pitch the note sits at 9 + 61 / 2 = 39.
  const std::vector<LayoutCase> cases = {
      {"two ASCII characters move the next word to 169",
       {70.0f, 40.0f, {Ln{1000, 2000, {{1000, 1005, L"ab"}, {1010, 2000, L"c"}}, {{1000, 2000, 70.0f}}}}},
       {144, 169},
       {9},
       {{0, 1000}},
       {}},
      {"a Chinese character advances 22",
       {70.0f, 40.0f, {Ln{0, 2000, {{0, 5, L"月"}, {0, 2000, L"亮"}}, {{0, 2000, 40.0f}}}}},
       {0, 22},
       {70},
       {},
       {}},
      {"words without text are left out",
       {70.0f, 40.0f, {Ln{0, 2000, {{0, 5, L""}, {1000, 2000, L"x"}}, {{0, 2000, 50.0f}}}}},
       {144},
       {49},
       {},
       {}},
      {"pauses of 4600, 1499 and 499 ms",
       {70.0f,
        40.0f,
        {Ln{4600, 5000, {}, {{4600, 5000, 60.0f}}}, Ln{6499, 7000, {}, {{6499, 7000, 60.0f}}},
         Ln{7499, 8000, {}, {{7499, 8000, 60.0f}}}}},
       {},
       {29, 29, 29},
       {{0, 4000}, {1, 1000}},
       {}},
      {"a sentence before the previous end",
       {70.0f, 40.0f, {Ln{1000, 5000, {}, {{1000, 5000, 60.0f}}}, Ln{4900, 7000, {}, {{4900, 7000, 60.0f}}}}},
       {},
       {29, 29},
       {{0, 1000}},
       {"game  ：sentence time stamp is error,sentence index is 1"}},
      {"a last note that ends before its sentence",
       {70.0f, 40.0f, {Ln{0, 5000, {}, {{0, 1000, 60.0f}, {1000, 4000, 60.0f}}}}},
       {},
       {29, 29},
       {},
       {"game  ：sentence line position is error sentence index = [0]"}},
      {"one pitch for every note",
       {55.0f, 55.0f, {Ln{0, 5000, {}, {{0, 2500, 55.0f}, {2500, 5000, 55.0f}}}}},
       {},
       {39, 39},
       {},
       {}},
  };
  writeData(kDataSize);
  // Copied, because info() rebuilds the song's own records and so cannot run on the const rows.
  // The copy lives to the end of the round, which covers the facade's use of the pointer.
  for (LayoutCase c : cases) {
    SCOPED_TRACE(c.what);
    av.answer("getSongInfo", static_cast<const _tSongInfo*>(c.song.info()));
    sing(kOther);
    std::vector<int> xs;
    for (const Gui::_tGuiLyricInfo& word : sing().allWords()) xs.push_back(word.x);
    EXPECT_EQ(xs, c.wordXs);
    std::vector<int> ys;
    for (const Gui::_tGuiWaveInfo& note : sing().notes()) ys.push_back(note.centre);
    EXPECT_EQ(ys, c.noteYs);
    EXPECT_EQ(sing().pauses(), c.pauses);
    // Bad timing is logged and the rest is still laid out; rows without a fault must log no error.
    EXPECT_EQ(errors(), c.errors);
  }
}

TEST_F(SingTest, TheLayoutKeepsTextsNotesAndSentenceEnds) {
  song.lines = {{1000, 2500, {{1000, 1500, L"月亮"}}, {{1000, 1500, 70.0f}, {1500, 2500, 40.0f}}},
                {3000, 5000, {{3000, 5000, L"心"}}, {{3000, 5000, 55.0f}}}};
  av.answer("getSongInfo", static_cast<const _tSongInfo*>(song.info()));
  writeData(kDataSize);
  sing(kOther);
  ASSERT_EQ(sing().allWords().size(), 2u);
  EXPECT_EQ(Ci::CUtility::CeguiString2wc(sing().allWords()[0].text), L"月亮");
  EXPECT_EQ(Ci::CUtility::CeguiString2wc(sing().allWords()[1].text), L"心");
  std::vector<std::vector<int>> notes;
  for (const Gui::_tGuiWaveInfo& n : sing().notes()) notes.push_back({n.left, n.right, n.centre});
  // 1500 ms gives 1500 * 720 / 5000 = 216, and pitch 55 gives 15 * 61 / 30 + 9 = 39 after the
  // fraction is dropped. The last notes end with their sentences, at 360 and 720.
  EXPECT_EQ(notes, (std::vector<std::vector<int>>{{144, 216, 9}, {216, 360, 70}, {432, 720, 39}}));
  EXPECT_EQ(sing().lineEnds(), (std::vector<int>{360, 720}));
  EXPECT_EQ(calls.of("IGuiStage", "startCountdown").at(0).arg<float>(0), 1.0f);
}

// ---- free singing --------------------------------------------------------------------

std::vector<int32_t> ints(const std::vector<unsigned char>& block) {
  // Bytes after the last full group of four are dropped; the callers check the block's size first.
  std::vector<int32_t> values(block.size() / 4);
  std::memcpy(values.data(), block.data(), values.size() * 4);
  return values;
}

TEST_F(SingTest, TheFreeSingerSendsTheCountDownEveryFrame) {
  struct Case {
    std::vector<float> frames;
    std::vector<int32_t> remaining;
    Lines texts;
  };
  // A free turn lasts 300000 ms. In the last row 60.5 s leave 239500 ms, shown as 03:59, and 179 s
  // more leave 60500 ms, shown as 01:00: the text drops the part of a second.
  const std::vector<Case> cases = {
      {{0.016f, 0.016f, 0.016f}, {299984, 299968, 299952}, {"04:59", "04:59", "04:59"}},
      // Whole ms a frame lose 0.7 ms each; the count-down follows the summed time.
      {{0.0167f, 0.0167f, 0.0167f}, {299984, 299966, 299950}, {"04:59", "04:59", "04:59"}},
      {{60.5f, 179.0f}, {239500, 60500}, {"03:59", "01:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.frames));
    sing(kSelf, kFreeSong);
    clear();
    // clear() does not touch the sent blocks, so those of the former row go here.
    av.sound.blocks.clear();
    for (float seconds : c.frames) stage->eventFrameUpdate(seconds);
    std::vector<int32_t> remaining;
    for (const std::vector<unsigned char>& block : av.sound.blocks) {
      ASSERT_EQ(block.size(), 12u);
      const std::vector<int32_t> values = ints(block);
      // The block starts with its own size in bytes, then comes 1001, then the ms left.
      EXPECT_EQ(values[0], 12);
      EXPECT_EQ(values[1], 1001);
      remaining.push_back(values[2]);
    }
    EXPECT_EQ(remaining, c.remaining);
    Lines texts;
    for (const kit::Call& call : calls.of("IGuiStage", "setTimeText")) texts.push_back(call.arg<std::string>(0));
    EXPECT_EQ(texts, c.texts);
    // One block goes out per frame, and no score while time is left.
    EXPECT_EQ(calls.count("IAvSound", "setUserData"), c.frames.size());
    EXPECT_EQ(calls.of("IAvSound", "setUserData").at(0).arg<int>(0), 0);
    EXPECT_EQ(calls.count("INet", "roomScore"), 0u);
  }
}

TEST_F(SingTest, TheFreeSingersTurnEndsWithOneZeroScore) {
  sing(kSelf, kFreeSong);
  // 10 ms are left after this frame. The first of the ten short frames below passes zero; the
  // other nine must not send a second score.
  stage->eventFrameUpdate(299.99f);
  EXPECT_EQ(calls.count("INet", "roomScore"), 0u);
  for (int i = 0; i < 10; ++i) stage->eventFrameUpdate(0.02f);
  ASSERT_EQ(calls.count("INet", "roomScore"), 1u);
  ASSERT_EQ(net.scores.size(), 1u);
  for (int32_t value : net.scores[0].values) EXPECT_EQ(value, 0);
  EXPECT_EQ(calls.of("IGuiStage", "setTimeText").back().arg<std::string>(0), "00:00");
  // The next turn has its own.
  sing(kSelf, kFreeSong);
  stage->eventFrameUpdate(300.5f);
  EXPECT_EQ(calls.count("INet", "roomScore"), 1u);
}

TEST_F(SingTest, AListenerShowsTheSingersCountDown) {
  sing(kOther, kFreeSong);
  clear();
  // The listener does not count for itself: 61500 ms from the facade show as 01:01, and nothing is
  // sent.
  av.userDataValue = 61500;
  stage->eventFrameUpdate(0.016f);
  EXPECT_EQ(lines({"IGuiStage", "IAvSound", "INet"}), Lines{"IGuiStage.setTimeText(01:01)"});
  EXPECT_EQ(calls.count("IAv", "getUserDataValue"), 1u);
  // The user data of the room reaches the facade.
  char data[260] = {};
  const int32_t block[3] = {12, 1001, 42000};
  std::memcpy(data, block, sizeof block);
  clear();
  stage->eventAvOnRecvData(data, 12);
  EXPECT_EQ(lines({"IAv"}), Lines{"IAv.onRecvUserData({}, 12)"});
}

TEST_F(SingTest, ASongsFrameSendsNoCountDown) {
  // Without interpolation the time comes from the grades, and none has arrived, so the time text
  // stays untouched as well.
  host.settings.bInterpolation = false;
  sing(kSelf);
  stage->eventFrameUpdate(0.016f);
  EXPECT_EQ(calls.count("IAvSound"), 0u);
  EXPECT_EQ(calls.count("IGuiStage", "setTimeText"), 0u);
}

// ---- buttons -------------------------------------------------------------------------

TEST_F(SingTest, TheSingersGiveUpAsksAndItsOkSendsTheZeroScore) {
  sing(kSelf);
  clear();
  // For the singer the click just opens the question, and the OK sends a score of zeros instead of
  // giveOffMic. The singing state stays until an event ends the turn.
  stage->eventGuiOnClickBtnGiveupMic();
  EXPECT_EQ(trace(), Lines{"IGuiMsgBox.showWithTitle(1, 结束演唱, 是否结束当前演唱?, 10)"});
  clear();
  stage->eventGuiMsgBoxLeaveMicOrderOnClickBtnOK();
  ASSERT_EQ(trace(), Lines{"INet.roomScore({})"});
  ASSERT_EQ(net.scores.size(), 1u);
  for (int32_t value : net.scores[0].values) EXPECT_EQ(value, 0);
  EXPECT_STREQ(stage.currentName(), "CStateStageSing");
}

TEST_F(SingTest, AnotherPlayersGiveUpTakesTheSingerOff) {
  sing(kOther);
  clear();
  // No question comes up for someone else's turn: the click sends giveOffMic at once, and the OK
  // event would send the same.
  stage->eventGuiOnClickBtnGiveupMic();
  stage->eventGuiMsgBoxLeaveMicOrderOnClickBtnOK();
  EXPECT_EQ(trace(), (Lines{"INet.giveOffMic(20)", "INet.giveOffMic(20)"}));
}

TEST_F(SingTest, TheJoinChecks) {
  struct Case {
    const char* what;
    int singer;
    bool queued;
    bool onHostMic;
    Lines seen;
  };
  // The refused rows stop with their own prompt and do not reach the room; the last one passes the
  // click on to it.
  const std::vector<Case> cases = {
      {"the singer", kSelf, false, false, {"CChat.showSystemPrompt(2, 你已经在表演麦上，不能再次上麦！)"}},
      {"in the queue", kOther, true, false, {"CChat.showSystemPrompt(2, 你已经在麦序中，请耐心等待。)"}},
      {"on the host microphone", kOther, false, true, {"CChat.showSystemPrompt(2, 你已经在主持麦上，不能上表演麦！)"}},
      {"free to join", kOther, false, false, {"room.guiStageOnClickBtnGetMic()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The queue flag and the host record outlive a turn, so both are set afresh for each row.
    info.setSelfInMicQueue(c.queued);
    Net::_tNetPlayerInfo vj;
    if (c.onHostMic) vj = *info.getSelfInfo();
    info.setVjInfo(vj);
    sing(c.singer);
    clear();
    stage->eventGuiOnClickBtnGetMic();
    EXPECT_EQ(lines({"CChat", "room"}), c.seen);
  }
}

TEST_F(SingTest, TheStreamButtons) {
  struct Case {
    const char* what;
    int singer;
    std::function<void(StageMachine&)> event;
    Lines seen;
  };
  // Mute and stage action 3 end in the same facade call. The origin switch works for the singer
  // and does nothing for a listener.
  const std::vector<Case> cases = {
      {"mute", kOther, [](StageMachine& m) { m->eventGuiOnClickBtnMute(); }, {"IAv.clickBtnSingerMute()"}},
      {"stage action 3", kOther, [](StageMachine& m) { m->eventGuiStageAction3(); }, {"IAv.clickBtnSingerMute()"}},
      {"video", kOther, [](StageMachine& m) { m->eventGuiOnClickBtnVideo(); }, {"IAv.clickBtnSingerVideo()"}},
      {"origin, singer", kSelf, [](StageMachine& m) { m->eventGuiOnClickBtnOrigin(); }, {"IAv.clickBtnSingerOrigin()"}},
      {"origin, listener", kOther, [](StageMachine& m) { m->eventGuiOnClickBtnOrigin(); }, {}},
      {"take a picture",
       kOther,
       [](StageMachine& m) { m->eventGuiOnClickBtnTakePic(); },
       {"IAv.clickBtnSingerTakePic()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sing(c.singer);
    clear();
    c.event(stage);
    EXPECT_EQ(trace(), c.seen);
  }
}

TEST_F(SingTest, TheTotalGradeIsSentBySingerOnly) {
  Net::_tNetSingScore score;
  score.values[0] = 880;
  score.values[2] = 7;
  for (int singer : {kSelf, kOther}) {
    SCOPED_TRACE(singer);
    sing(singer);
    clear();
    stage->eventAvOnTotalGrade(&score);
    // A null grade must be passed over; a second score would show in the trace.
    stage->eventAvOnTotalGrade(nullptr);
    if (singer == kSelf) {
      ASSERT_EQ(trace(), Lines{"INet.roomScore({})"});
      ASSERT_EQ(net.scores.size(), 1u);
      EXPECT_EQ(net.scores[0].values[0], 880);
      EXPECT_EQ(net.scores[0].values[2], 7);
    } else {
      EXPECT_EQ(trace(), Lines{});
    }
  }
}

TEST_F(SingTest, TheSignalOfTheSingerAndOfEveryPlayer) {
  struct Case {
    int player;
    int kind;
    Lines seen;
  };
  // Kinds 2 and 3 go through as they are, while 4 and 0 both show as 0. The text "5" arrives as a
  // number. A player who is not the singer reaches the host window and leaves the singer's window
  // alone.
  const std::vector<Case> cases = {
      {kOther, 2, {"IGuiPlayerVideo.setSignal(2, 5)", "IGuiMasterVideo.setSignal(20, 2, 5)"}},
      {kOther, 4, {"IGuiPlayerVideo.setSignal(0, 5)", "IGuiMasterVideo.setSignal(20, 0, 5)"}},
      {kOther, 0, {"IGuiPlayerVideo.setSignal(0, 5)", "IGuiMasterVideo.setSignal(20, 0, 5)"}},
      {kSelf, 3, {"IGuiMasterVideo.setSignal(10, 3, 5)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.seen));
    sing(kOther);
    clear();
    stage->eventNetOnRoomUserAction(c.player, 0, c.kind, "5");
    EXPECT_EQ(trace(), c.seen);
  }
}

TEST_F(SingTest, TheSceneReadyShowsTheSongTexts) {
  sing(kOther);
  clear();
  // A singer's own turn shows these texts during the entry; for a listener they come with this
  // event.
  stage->eventSceneOnLoaded();
  EXPECT_EQ(lines({"IGuiStage"}), Lines{std::string("IGuiStage.showSongInfoAnimation(") + kSongName + ", " +
                                        kSongSinger + ", 词作者, 曲作者)"});
  EXPECT_TRUE(loggedHas(0, std::string("get song info song id = [55] song name = [") + kSongName + "] singer name = [" +
                               kSongSinger + "] "));
  EXPECT_TRUE(gifts.isSinging());
  EXPECT_EQ(gifts.singerId(), kOther);
}

// ---- the display setting -------------------------------------------------------------

TEST_F(SingTest, TheEntryReadsTheSettings) {
  host.settings.bKtvMode = false;
  host.settings.bInterpolation = false;
  // setMode takes the display as 0 or 1, then whether the turn is free singing.
  sing(kOther);
  EXPECT_EQ(calls.of("IGuiStage", "setMode").at(0).text(), "setMode(0, false)");
  EXPECT_FALSE(sing().isKtvMode());
  EXPECT_FALSE(sing().isInterpolated());
  host.settings.bKtvMode = true;
  host.settings.bInterpolation = true;
  sing(kOther);
  EXPECT_TRUE(sing().isKtvMode());
  EXPECT_TRUE(sing().isInterpolated());
}

TEST_F(SingTest, TheDisplaySwitchIsWrittenBack) {
  sing(kOther, kFreeSong);
  clear();
  // The click switches the display, tells the stage and writes the value to the host; a second
  // click writes true again. The changed mark belongs to the turn and is down in the next one.
  stage->eventGuiOnClickBtnSingSetting();
  EXPECT_EQ(lines({"IGuiStage"}), Lines{"IGuiStage.setMode(0, true)"});
  EXPECT_EQ(host.written, std::vector<bool>{false});
  EXPECT_TRUE(sing().isModeChanged());
  stage->eventGuiOnClickBtnSingSetting();
  EXPECT_EQ(host.written, (std::vector<bool>{false, true}));
  // The next turn starts in the display written last.
  sing(kOther);
  EXPECT_TRUE(sing().isKtvMode());
  EXPECT_FALSE(sing().isModeChanged());
}

// ---- the end of the turn -------------------------------------------------------------

TEST_F(SingTest, TheGiveUpEndsTheTurnWithItsResult) {
  for (int songId : {kSong, kFreeSong}) {
    SCOPED_TRACE(songId);
    sing(kOther, songId);
    Net::_tNetSingerMicInfo mic = turn(2, kOther);
    mic.order.songIdx = songId;
    // The score comes as its own argument; the 930 expected below is taken from it and not from
    // the microphone record.
    Net::_tNetSingScore score;
    score.values[0] = 930;
    clear();
    stage->eventSingerMicStateOnGiveupMic(mic, 35, 12, score);
    const Lines shown = lines({"IGuiStage"});
    ASSERT_GE(shown.size(), 3u);
    // The lyric line and the wave are emptied before the result appears, so nothing of the song
    // stays beside it.
    EXPECT_EQ(shown[0], "IGuiStage.setFirstLyricLine({}, false)");
    EXPECT_EQ(shown[1], "IGuiStage.setWaveInfo({}, true)");
    EXPECT_TRUE(calls.of("IGuiStage", "setFirstLyricLine").at(0).arg<std::vector<Gui::_tGuiLyricInfo>>(0).empty());
    // The free turn's result is its gifts.
    EXPECT_EQ(shown[2], songId == kFreeSong ? "IGuiStage.showGiftResult()" : "IGuiStage.showScoreResult({})");
    // The idle state receives the microphone record and the mark that a result is on show.
    EXPECT_STREQ(stage.currentName(), "CStateStageIdle");
    const auto& idle = *static_cast<CStateStageIdle*>(CStateStageIdle::getInstance(stage).stateObject());
    EXPECT_TRUE(idle.isShowingResult());
    EXPECT_EQ(idle.micInfo().order.songIdx, songId);
    if (songId == kSong) {
      const Gui::_tSingerScore s = calls.of("IGuiStage", "showScoreResult").at(0).arg<Gui::_tSingerScore>(0);
      EXPECT_EQ(s.score, 930);
      EXPECT_EQ(s.value1, 35);
      EXPECT_EQ(s.value2, 12);
    }
  }
}

TEST_F(SingTest, TheScoreEventGoesToScore) {
  sing(kOther);
  Net::_tNetSingerMicInfo mic = turn(2, kOther);
  // The score state must keep the record handed to it, values included.
  mic.score.values[0] = 640;
  stage->eventSingerMicStateOnScore(mic, mic.score);
  EXPECT_STREQ(stage.currentName(), "CStateStageScore");
  const auto& score = *static_cast<CStateStageScore*>(CStateStageScore::getInstance(stage).stateObject());
  EXPECT_EQ(score.micInfo().score.values[0], 640);
}

TEST_F(SingTest, TheSingerLeaving) {
  struct Case {
    const char* what;
    int songId;
    std::function<void(StageMachine&)> event;
    const char* after;
    Lines videos;
  };
  const Lines closed = {"IAv.singerCloseVideo(20)"};
  // A free turn that ends this way closes the stream twice, where eventRelease in
  // TheExitClosesTheVideoByRoomKind closes it once.
  const Lines closedFree = {"IAv.closeVj(20)", "IAv.closeVj(20)"};
  // A failed kick and events about another player leave the turn running and the video open.
  const std::vector<Case> cases = {
      {"leaves the room", kSong, [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kOther, "", ""); }, "CStateStageIdle",
       closed},
      {"a free singer leaves the room", kFreeSong, [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kOther, "", ""); },
       "CStateStageIdle", closedFree},
      {"is kicked from the queue", kSong, [](StageMachine& m) { m->eventNetOnKickMicOrder(0, "", kOther); },
       "CStateStageIdle", closed},
      {"a kick that failed",
       kSong,
       [](StageMachine& m) { m->eventNetOnKickMicOrder(1, "no", kOther); },
       "CStateStageSing",
       {}},
      {"action 17", kSong, [](StageMachine& m) { m->eventStageAction17(turn(2, kOther)); }, "CStateStageIdle", closed},
      {"another player leaves",
       kSong,
       [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kSelf, "", ""); },
       "CStateStageSing",
       {}},
      {"another player is kicked",
       kSong,
       [](StageMachine& m) { m->eventNetOnKickMicOrder(0, "", kSelf); },
       "CStateStageSing",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sing(kOther, c.songId);
    clear();
    c.event(stage);
    EXPECT_STREQ(stage.currentName(), c.after);
    EXPECT_EQ(lines({"IAv"}), c.videos);
  }
}

TEST_F(SingTest, TheExitClosesTheVideoByRoomKind) {
  struct Case {
    const char* what;
    unsigned kind;
    int singer;
    int songId;
    Lines seen;
  };
  // Kind 0 closes through singerCloseVideo, or through closeVj in free singing; kind 2 closes
  // through greenerCloseVideo, and kind 1 makes no facade call. For the own song the music is
  // stopped as well.
  const std::vector<Case> cases = {
      {"a song", 0, kOther, kSong, {"IAv.singerCloseVideo(20)"}},
      {"free singing", 0, kOther, kFreeSong, {"IAv.closeVj(20)"}},
      {"the own song", 0, kSelf, kSong, {"IAv.singerCloseVideo(10)", "IAv.singerStopSong()"}},
      {"a practice room", 2, kOther, kSong, {"IAv.greenerCloseVideo(20)"}},
      {"another room kind", 1, kOther, kSong, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sing(c.singer, c.songId, c.kind);
    clear();
    stage->eventRelease();
    Lines seen = lines({"IAv"});
    EXPECT_EQ(seen, c.seen);
    EXPECT_FALSE(gifts.isSinging());
    EXPECT_TRUE(loggedHas(0, "CStateStageSing - exit()"));
  }
}

TEST_F(SingTest, TheExitWorksOncePerEntry) {
  sing(kSelf);
  clear();
  StateMachine::_StateInstance& instance = CStateStageSing::getInstance(stage);
  instance.exit();
  // Marks the singer again between the two exits: a second exit that did its work would take the
  // mark off.
  gifts.setSinger(kSelf);
  instance.exit();
  EXPECT_EQ(lines({"IAv"}), (Lines{"IAv.singerCloseVideo(10)", "IAv.singerStopSong()"}));
  EXPECT_TRUE(gifts.isSinging());
  // A new entry works once more.
  sing(kSelf);
  clear();
  // Of these two exits one does the work and writes the log line.
  instance.exit();
  instance.exit();
  EXPECT_EQ(calls.count("IAv", "singerStopSong"), 1u);
  Lines exits;
  for (const std::string& line : logged(0))
    if (line.find("CStateStageSing - exit()") != std::string::npos) exits.push_back(line);
  EXPECT_EQ(exits.size(), 1u);
}

// ---- the song time -------------------------------------------------------------------

Av::_tRealTimeGrade gradeAt(int ms, float pitch = 55.0f, float score = 0.0f) {
  Av::_tRealTimeGrade grade;
  grade.time = ms;
  // The default pitch of 55 is the middle of the default song's range from 40 to 70.
  grade.pitch = pitch;
  grade.realtime_score = score;
  grade.accumulated_score = 500.0f;
  return grade;
}

class SongTimeTest : public SingTest {
 protected:
  // A turn of `singer` with the song data loaded and the settings given.
  void start(int singer, bool interpolate, bool ktv) {
    // Settings and song have to be final by now: the entry reads the settings, and info() is built
    // from the lines the test has set. The entry's own calls are cleared at the end, so a test
    // sees what its grades and frames cause.
    host.settings.bInterpolation = interpolate;
    host.settings.bKtvMode = ktv;
    av.answer("getSongInfo", static_cast<const _tSongInfo*>(song.info()));
    writeData(kDataSize);
    sing(singer);
    clear();
  }
  // seconds is the frame time that comes with the grade; with interpolation it moves the predicted
  // time too.
  void grade(int ms, float seconds = 0.016f, float score = 0.0f) {
    const Av::_tRealTimeGrade g = gradeAt(ms, 55.0f, score);
    stage->eventAvOnRealTimeGrade(seconds, &g, true);
  }
  void frame(float seconds = 0.016f) { stage->eventFrameUpdate(seconds); }
  // A copy of the first argument of the stage's first call of `op`.
  template <class T>
  T first(const char* op) const {
    const std::vector<kit::Call> found = calls.of("IGuiStage", op);
    if (found.empty()) {
      // Reported as a failure instead of reading from an empty list; the test goes on with a
      // default value.
      ADD_FAILURE() << "no " << op;
      return T();
    }
    return found[0].arg<T>(0);
  }
  Lines of(const char* op) const {
    Lines found;
    for (const kit::Call& call : calls.of("IGuiStage", op)) found.push_back(call.text());
    return found;
  }
};

TEST_F(SongTimeTest, WithInterpolationTheTimeFollowsTheFrames) {
  struct Step {
    char kind;  // 'g' a fresh grade, 'f' a frame
    int gradeMs;
    float seconds;
    int shown;
  };
  // A grade moves the prediction by its own frame time and the next frame adds nothing, so that
  // stretch is not counted twice. With 1016 shown, the grade of 1050 meets a prediction of 1032,
  // 18 ms off, and 1032 stays.
  const std::vector<Step> steps = {
      {'g', 1000, 0.016f, 1000},                             // 16 ms predicted, more than 300 ms off: the grade's time
      {'f', 0, 0.016f, 1000},                                // the frame of a fresh grade leaves the time to it
      {'f', 0, 0.016f, 1016},    {'g', 1050, 0.016f, 1032},  // within 300 ms: the prediction stays
      {'f', 0, 0.016f, 1032},    {'g', 1400, 0.016f, 1400},  // 352 ms off
      {'f', 0, 0.0167f, 1400},   {'f', 0, 0.0167f, 1416},   {'f', 0, 0.0167f, 1433},  // the summed time is 1 ms ahead
  };
  start(kSelf, true, false);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(1, step.kind) + " " + std::to_string(step.shown));
    if (step.kind == 'g')
      grade(step.gradeMs, step.seconds);
    else
      frame(step.seconds);
    EXPECT_EQ(sing().songTime(), step.shown);
  }
  EXPECT_EQ(of("setTimeText").back(), "setTimeText(00:01)");
}

TEST_F(SongTimeTest, WithoutInterpolationTheTimeIsTheGrades) {
  start(kSelf, false, false);
  grade(75000);
  EXPECT_EQ(sing().songTime(), 75000);
  EXPECT_EQ(of("setTimeText"), Lines{"setTimeText(01:15)"});
  // 75000 of 200000 ms is 0.375 of the song.
  EXPECT_EQ(of("setSongProgress"), Lines{"setSongProgress(0.375)"});
  EXPECT_EQ(of("updateCountdown"), Lines{"updateCountdown(0.016)"});
  EXPECT_EQ(of("setVolumeLevel"), Lines{"setVolumeLevel(0.5)"});
  clear();
  frame();
  frame();
  EXPECT_EQ(sing().songTime(), 75000);
  EXPECT_EQ(of("setSongProgress"), Lines{});
  grade(75100);
  EXPECT_EQ(sing().songTime(), 75100);
}

TEST_F(SongTimeTest, ASongWithoutLengthShowsNoProgress) {
  // A length of 0 cannot be divided by; the progress shown is then 0.
  song.duration = 0;
  start(kOther, false, false);
  grade(1000);
  EXPECT_EQ(of("setSongProgress"), Lines{"setSongProgress(0)"});
  // Nothing is laid out beyond the song's length.
  EXPECT_EQ(of("setWaveCursor"), Lines{});
}

TEST_F(SongTimeTest, ThePhaseOfTheSong) {
  song.lines = {{1000, 2000, {{1000, 2000, L"a"}}, {{1000, 2000, 55.0f}}},
                {3000, 4000, {{3000, 4000, L"b"}}, {{3000, 4000, 55.0f}}}};
  start(kOther, false, false);
  // 500 ms lies before the first sentence, 1500 ms inside it.
  grade(500);
  EXPECT_EQ(sing().phase(), 0);
  grade(1500);
  EXPECT_EQ(sing().phase(), 1);
}

TEST_F(SongTimeTest, TheSingersTimeOutsideTheSongIsLogged) {
  start(kSelf, false, false);
  grade(0);
  grade(300000);
  // The second number logged is the end of the last sentence, 2000, and not the song's duration of
  // 200000.
  EXPECT_EQ(errors(), (Lines{"game  ：my cur_tm error : 0 2000", "game  ：my cur_tm error : 300000 2000"}));
  start(kOther, false, false);
  // The time of 0 that is logged for the singer logs nothing for a listener.
  grade(0);
  EXPECT_EQ(errors(), Lines{});
}

// ---- the scrolling display -----------------------------------------------------------

TEST_F(SongTimeTest, TheScrollingDisplayShowsWhatLiesOnScreen) {
  // Words at x 0, 576, 720 and 1440; notes from 0 to 144, 576 to 720 and 1440 to 1584.
  song.lines = {{0, 1000, {{0, 1000, L"a"}}, {{0, 1000, 70.0f}}},
                {4000, 5000, {{4000, 4500, L"b"}, {5000, 5000, L"c"}}, {{4000, 5000, 40.0f}}},
                {10000, 11000, {{10000, 11000, L"d"}}, {{10000, 11000, 55.0f}}}};
  start(kOther, false, false);
  grade(1);
  std::vector<int> xs;
  for (const Gui::_tGuiLyricInfo& w : first<std::vector<Gui::_tGuiLyricInfo>>("setFirstLyricLine")) xs.push_back(w.x);
  // x0 = -170: the word at 0 ms is at 170; 576 + 170 and 720 + 170 lie beyond 720.
  EXPECT_EQ(xs, (std::vector<int>{170}));
  EXPECT_EQ(of("setFirstLyricLine"), Lines{"setFirstLyricLine({}, true)"});
  std::vector<std::vector<int>> notes;
  for (const Gui::_tGuiWaveInfo& n : first<std::vector<Gui::_tGuiWaveInfo>>("setWaveInfo"))
    notes.push_back({n.left, n.right, n.centre});
  // The first note runs from 0 + 170 to 144 + 170, and its sentence end is at the same 314. The
  // note from 576 would start at 746, beyond the 720 pixels on screen.
  EXPECT_EQ(notes, (std::vector<std::vector<int>>{{170, 314, 9}}));
  EXPECT_EQ(first<std::vector<int>>("setWaveSentenceLines"), (std::vector<int>{314}));
  const Gui::_tGuiLyricCursorInfo cursor = first<Gui::_tGuiLyricCursorInfo>("setWaveCursor");
  EXPECT_EQ(cursor.x, 134);
  EXPECT_EQ(cursor.y, 39);  // |70 - 55| * 61 / 30 + 9
  EXPECT_EQ(cursor.rank, Gui::_tGuiLyricCursorInfo::RANK_PRIMARY);

  // At 2000 ms x0 = 118: the first word at -118 is gone, the note from -118 to 26 starts
  // at 0, the sentence end at 144 - 118.
  clear();
  grade(2000);
  xs.clear();
  for (const Gui::_tGuiLyricInfo& w : first<std::vector<Gui::_tGuiLyricInfo>>("setFirstLyricLine")) xs.push_back(w.x);
  // 458 and 602 are on screen; the word at 1440 would be at 1322.
  EXPECT_EQ(xs, (std::vector<int>{576 - 118, 720 - 118}));
  notes.clear();
  for (const Gui::_tGuiWaveInfo& n : first<std::vector<Gui::_tGuiWaveInfo>>("setWaveInfo"))
    notes.push_back({n.left, n.right, n.centre});
  EXPECT_EQ(notes, (std::vector<std::vector<int>>{{0, 26, 9}, {576 - 118, 720 - 118, 70}}));
  EXPECT_EQ(first<std::vector<int>>("setWaveSentenceLines"), (std::vector<int>{26, 720 - 118}));
}

// ---- the two-line display ------------------------------------------------------------

std::vector<std::wstring> textsOf(const kit::Call& call) {
  std::vector<std::wstring> texts;
  for (const Gui::_tGuiLyricInfo& w : call.arg<std::vector<Gui::_tGuiLyricInfo>>(0))
    texts.push_back(Ci::CUtility::CeguiString2wc(w.text));
  return texts;
}

TEST_F(SongTimeTest, TwoLinesAlternate) {
  // The gaps of 200 ms are below 500 ms, so just the first sentence has a pause before it.
  song.lines = {{1000, 2000, {{1000, 2000, L"one"}}, {{1000, 2000, 55.0f}}},
                {2200, 3000, {{2200, 3000, L"two"}}, {{2200, 3000, 55.0f}}},
                {3200, 4000, {{3200, 4000, L"three"}}, {{3200, 4000, 55.0f}}}};
  start(kOther, false, true);
  struct Step {
    int ms;
    bool firstCurrent;
    std::vector<std::wstring> first;
    std::vector<std::wstring> second;
  };
  // The line that is not being sung already holds the next text: at 2500 ms the second line is
  // current and the first shows the third sentence. At 3500 ms there is no fourth sentence, so the
  // second line is empty.
  const std::vector<Step> steps = {
      {100, true, {L"one"}, {L"two"}},  // 100 ms and the pause of 1000 ms before it
      {2500, false, {L"three"}, {L"two"}},
      {3500, true, {L"three"}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.ms);
    clear();
    grade(step.ms);
    EXPECT_EQ(of("setLyricState"), Lines{std::string("setLyricState(") + (step.firstCurrent ? "true" : "false") + ")"});
    EXPECT_EQ(textsOf(calls.of("IGuiStage", "setFirstLyricLine").at(0)), step.first);
    EXPECT_EQ(textsOf(calls.of("IGuiStage", "setSecondLyricLine").at(0)), step.second);
    EXPECT_EQ(of("clearWaveSentences").size(), 1u);
  }
  // Within the same sentence nothing is laid out again.
  clear();
  grade(3600);
  EXPECT_EQ(of("setLyricState"), Lines{});
}

TEST_F(SongTimeTest, ASentenceAfterAPauseShowsFromThePausesStart) {
  song.lines = {{1000, 2000, {{1000, 2000, L"one"}}, {{1000, 2000, 55.0f}}},
                {6000, 7000, {{6000, 7000, L"two"}}, {{6000, 7000, 55.0f}}}};
  start(kOther, false, true);
  // 100 ms and the first pause of 1000 ms reach 1100, inside the first sentence; currentLine()
  // counts from 1.
  grade(100);
  ASSERT_EQ(sing().currentLine(), 1);
  ASSERT_EQ(sing().pauses(), (std::vector<CStateStageSing::Pause>{{0, 1000}, {1, 4000}}));
  grade(2500);  // 2500 + 4000 lies in the second sentence
  EXPECT_EQ(sing().currentLine(), 2);
  clear();
  // The second sentence starts at 6000 ms: nothing shows at 3500, the value is 0 at 4000 and (5000
  // - 4000) / 2000 = 0.5 at 5000.
  struct Step {
    int ms;
    Lines leadIn;
  };
  // The count-down rises over the last 2000 ms.
  for (const Step& step : std::vector<Step>{{3500, {}}, {4000, {"setLyricTime(0)"}}, {5000, {"setLyricTime(0.5)"}}}) {
    SCOPED_TRACE(step.ms);
    clear();
    grade(step.ms);
    frame();
    EXPECT_EQ(of("setLyricTime"), step.leadIn);
  }
}

TEST_F(SongTimeTest, TheSweepAndTheNotes) {
  // Two halves of 1000 ms over 460 pixels give notes of 230 each; pitch 40 lies at 30 * 70 / 30 +
  // 11 = 81.
  song.lines = {{1000, 3000, {{1000, 2000, L"ab"}, {2000, 3000, L"cd"}}, {{1000, 2000, 40.0f}, {2000, 3000, 70.0f}}}};
  start(kOther, false, true);
  grade(1100);
  // Notes over 460 pixels, y = |70 - pitch| * 70 / 30 + 11.
  std::vector<std::vector<int>> notes;
  for (const Gui::_tGuiWaveInfo& n : first<std::vector<Gui::_tGuiWaveInfo>>("setWaveInfo"))
    notes.push_back({n.left, n.right, n.centre});
  EXPECT_EQ(notes, (std::vector<std::vector<int>>{{0, 230, 81}, {230, 460, 11}}));
  clear();
  grade(2500);
  frame();
  // Two words of 20 pixels, the second half sung: (20 + 6 + 10) / (20 + 20 + 6).
  EXPECT_FLOAT_EQ(sing().sweep(), 36.0f / 46.0f);
  EXPECT_EQ(of("setFirstLineProgress").size(), 1u);
  // 1425 of 2000 ms, 0.7125; the same value goes to the stage as the wave time.
  EXPECT_FLOAT_EQ(sing().lineProgress(), (2500.0f - 1000.0f - 75.0f) / 2000.0f);
  EXPECT_EQ(first<float>("setWaveTime"), sing().lineProgress());
}

TEST_F(SongTimeTest, ANoteIsHitOnlyWithAScore) {
  song.lines = {{1000, 3000, {{1000, 3000, L"ab"}}, {{1000, 2000, 55.0f}, {2000, 3000, 55.0f}}}};
  struct Case {
    float score;
    Lines hits;
  };
  for (const Case& c : std::vector<Case>{{0.0f, {}}, {-1.0f, {}}, {2.0f, {"flashWaveSegment(0, 1)"}}}) {
    SCOPED_TRACE(c.score);
    start(kOther, false, true);
    // The score of this grade has to be remembered: the grade near the note's end carries 0, and
    // yet the note flashes in the last row. Zero and negative scores give no hit.
    grade(1500, 0.016f, c.score);
    grade(1990, 0.016f, 0.0f);  // the first note ends within a frame
    EXPECT_EQ(of("flashWaveSegment"), c.hits);
  }
}

TEST_F(SongTimeTest, OnePitchPutsNotesAndCursorsInTheMiddle) {
  song.highest = song.lowest = 55.0f;
  song.lines = {{1000, 3000, {{1000, 3000, L"ab"}}, {{1000, 3000, 55.0f}}}};
  start(kOther, false, true);
  grade(1500);
  // 11 + 70 / 2 = 46 on this display, and 9 + 61 / 2 = 39 on the scrolling one below, with the
  // half dropped.
  EXPECT_EQ(first<std::vector<Gui::_tGuiWaveInfo>>("setWaveInfo").at(0).centre, 46);
  EXPECT_EQ(first<Gui::_tGuiLyricCursorInfo>("setWaveCursor").y, 46);
  start(kOther, false, false);
  grade(1500);
  EXPECT_EQ(first<std::vector<Gui::_tGuiWaveInfo>>("setWaveInfo").at(0).centre, 39);
  EXPECT_EQ(first<Gui::_tGuiLyricCursorInfo>("setWaveCursor").y, 39);
}

// ---- cannot grade --------------------------------------------------------------------

TEST_F(SongTimeTest, NoGradesInsideASentenceTellTheSinger) {
  // A sentence of 19 s keeps the 7 s of frames below inside it.
  song.lines = {{1000, 20000, {{1000, 20000, L"long"}}, {{1000, 20000, 55.0f}}}};
  for (int singer : {kSelf, kOther}) {
    SCOPED_TRACE(singer);
    start(singer, true, false);
    av.answer("peekRealTimeGrade", true);
    grade(1000);
    Lines prompts;
    for (int i = 0; i < 70; ++i) {
      frame(0.1f);
      // Taken after 31 frames, 3.1 s, with one prompt so far. By the 70th frame a second one has
      // come, so the prompt repeats at intervals and not with each frame.
      if (i == 30) prompts = lines({"CChat"});
    }
    const Lines once = singer == kSelf ? Lines{"CChat.showSystemPrompt(2, 无法评分，请检查你的系统声音设置)"} : Lines{};
    EXPECT_EQ(prompts, once);
    Lines twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(lines({"CChat"}), twice);
  }
}

// ---- the sentence judgement ----------------------------------------------------------

Av::_tSentenceGrade sentence(int level, float score) {
  Av::_tSentenceGrade grade;
  grade.sentence_level = level;
  grade.sentence_score = score;
  return grade;
}

TEST_F(SongTimeTest, TheStreakOfGoodSentences) {
  start(kOther, false, true);
  grade(1500);  // phase 1
  // Level 1 counts as poor and level 4 as good; the fraction of the score is dropped when it is
  // shown, 12.9 as 12.
  const Av::_tSentenceGrade poor = sentence(1, 12.9f);
  const Av::_tSentenceGrade good = sentence(4, 88.7f);
  // Puts a poor sentence before the steps, so that the first good one begins a streak.
  stage->eventAvOnSentenceGrade(&poor);
  struct Step {
    const Av::_tSentenceGrade* grade;
    Lines scene;
    Lines effects;
  };
  // The first good sentence still stops the effects, the second to fourth start them, and the
  // fourth also sets the scene's phase; a poor one stops the effects again.
  const std::vector<Step> steps = {
      {&good, {}, {"IGuiStage.stopEffects()"}},  // the first good one after a poor one
      {&good, {}, {"IGuiStage.startEffects()"}},
      {&good, {}, {"IGuiStage.startEffects()"}},
      {&good, {"ISceneBase.setSingPhase(1, 0)"}, {"IGuiStage.startEffects()"}},
      {&poor, {}, {"IGuiStage.stopEffects()"}},
  };
  for (const Step& step : steps) {
    clear();
    stage->eventAvOnSentenceGrade(step.grade);
    EXPECT_EQ(lines({"ISceneBase"}), step.scene);
    Lines effects;
    for (const std::string& line : lines({"IGuiStage"}))
      if (line.find("Effects") != std::string::npos) effects.push_back(line);
    EXPECT_EQ(effects, step.effects);
  }
  // Just the calls since the last clear() are left, those of the closing poor sentence.
  EXPECT_EQ(of("showJudgement"), Lines{"showJudgement(1)"});
  EXPECT_EQ(of("setScore"), Lines{"setScore(12)"});
}

TEST_F(SongTimeTest, NoJudgementInFreeSinging) {
  sing(kOther, kFreeSong);
  clear();
  const Av::_tSentenceGrade good = sentence(4, 88.7f);
  stage->eventAvOnSentenceGrade(&good);
  // Both kinds of grade are tried; in free singing neither may reach the stage window or the
  // scene.
  const Av::_tRealTimeGrade g = gradeAt(1000);
  stage->eventAvOnRealTimeGrade(0.016f, &g, true);
  EXPECT_EQ(lines({"IGuiStage", "ISceneBase"}), Lines{});
}
}  // namespace
}  // namespace stagetest
