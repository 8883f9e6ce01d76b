#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SongCatalog.h"
#include "StoreFixture.h"
#include "clientkit/Doubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CSongStorageDb.h"

namespace {

const int kSongs = 40;
const int kSelf = 77;

// The events the library raises, as text.
std::vector<std::string> g_events;

struct SongState : StateMachine::Link<SongState, CStateGameNew> {
  void eventAppStart() override {}
  void eventSongStorageOnMicPrecondition(int a, int b, int song, int stage, int level) override {
    g_events.push_back("208(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(song) + ", " +
                       std::to_string(stage) + ", " + std::to_string(level) + ")");
  }
  void eventSongStorageAction7(int song) override { g_events.push_back("209(" + std::to_string(song) + ")"); }
};

// The system prompts shown.
class RecordingChat : public CChat {
 public:
  std::vector<std::pair<int, std::string>> prompts;

 protected:
  void _showSystemPrompt(int channel, const std::string& text) override { prompts.emplace_back(channel, text); }
};

// A main window whose cursor the test moves.
class RecordingWindow : public ISongDragWindow {
 public:
  bool fullScreen = false;
  int cursorX = 0, cursorY = 0;
  Rect rect;
  std::vector<Rect> moves;
  bool isFullScreen() override { return fullScreen; }
  bool cursorPosition(int& x, int& y) override {
    x = cursorX;
    y = cursorY;
    return true;
  }
  bool windowRect(Rect& r) override {
    r = rect;
    return true;
  }
  void moveWindow(const Rect& r) override {
    moves.push_back(r);
    rect = r;
  }
};

// The library with its request map open to the test.
class TestLibrary : public CSongStorage {
 public:
  using CSongStorage::CSongStorage;
  using CSongStorage::post;
  // Kinds of the requests in the map, in number order.
  std::vector<int> kinds() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<int> out;
    for (const auto& r : m_requests) out.push_back(r.second->type);
    return out;
  }
  // The request's result; -2 when it is no longer in the map.
  int resultOf(int number) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto it = m_requests.find(number);
    return it == m_requests.end() ? -2 : it->second->result;
  }
  std::vector<int> songsOf(int kind) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<int> out;
    for (const auto& r : m_requests)
      if (r.second->type == kind) out.push_back(static_cast<tSongReqSong*>(r.second.get())->songId);
    return out;
  }
};

class SongLibraryTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    g_events.clear();
    ClientMachine::set(&m_machine);
    writeConfig();
    Net::_tNetPlayerInfo self;
    self.idx = kSelf;
    m_info.setSelfInfo(self);
  }
  void TearDown() override {
    m_lib.reset();
    ClientMachine::set(nullptr);
  }

  std::string dbPath() const {
    return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb);
  }
  void writeConfig() {
    std::ofstream(m_media->file(CFrameMedia::DirConfig, CFrameMedia::FileCfgSongStorage), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorageCFG>"
           "<SingerType><Type value=\"1\" name=\"st\"/></SingerType>"
           "<LangType><Type value=\"2\" name=\"lang\"/></LangType>"
           "<SongMotif><Type value=\"3\" name=\"motif\"/></SongMotif>"
           "<SongRecommend><Type value=\"4\" name=\"rec\"/></SongRecommend>"
           "<SongLevel><Type value=\"5\" name=\"level\"/></SongLevel></SongStorageCFG>";
  }
  // The generated catalogue in the song database.
  void writeCatalogue() {
    CSongStorageDb db(nullptr, dbPath(), *m_media);
    ASSERT_EQ(db.open(), 0);
    ASSERT_TRUE(songcatalog::write(db, kSongs, kSongs));
  }
  void make() {
    m_lib.reset(new TestLibrary(&m_gui, nullptr, &m_info, &m_chat, m_media.get()));
    m_lib->setDragWindow(&m_window);
  }
  // Waits (bounded, in real time) for the worker to run everything posted.
  bool workerIdle() {
    for (int i = 0; i < 5000; ++i) {
      if (m_lib->pendingCount() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Runs the worker and the frames until no request is left (requests that handling posts
  // included); false when that does not happen within the bound.
  bool settle() {
    for (int frame = 0; frame < 200; ++frame) {
      if (!workerIdle()) return false;
      if (m_lib->requestCount() == 0) return true;
      m_lib->update(0.016f);
    }
    return false;
  }
  // The song files of a song with their expected sizes, less `shortBy` bytes for the
  // accompaniment.
  void writeFiles(int song, int shortBy = 0) {
    m_dir.write("media/Sonara/userdata/song/" + std::to_string(song) + ".mp3", std::string(100 + song - shortBy, 'm'));
    m_dir.write("media/Sonara/userdata/song/" + std::to_string(song) + ".dat", std::string(10 + song, 'd'));
  }
  std::string songFile(int song, const char* ext) {
    return m_dir.file("media/Sonara/userdata/song/" + std::to_string(song) + ext);
  }
  int total(std::function<bool(const songcatalog::Song&)> match) {
    int n = 0;
    for (int i = 1; i <= kSongs; ++i) n += match(songcatalog::song(i, kSongs));
    return n;
  }
  std::vector<std::string> prompts() {
    std::vector<std::string> out;
    for (const auto& p : m_chat.prompts) out.push_back(std::to_string(p.first) + ":" + p.second);
    return out;
  }

  kit::CallLog m_log;
  kit::RecIGuiMgr m_gui{&m_log};
  CGameInfo m_info;
  RecordingChat m_chat;
  RecordingWindow m_window;
  ClientMachine::Machine m_machine{StateMachine::makeAlias<SongState>()};
  std::unique_ptr<TestLibrary> m_lib;
};

}  // namespace

TEST_F(SongLibraryTest, RequestsAreHandledInPostingOrderOnePerFrame) {
  writeCatalogue();
  make();
  EXPECT_EQ(m_lib->querySongPage(0, 14, 1, L"song 1", L"", -1, -1, -1, -1), 0);
  EXPECT_EQ(m_lib->querySongPage(0, 14, 1, L"song 2", L"", -1, -1, -1, -1), 0);
  m_lib->onSelectCategoryKind(3);
  EXPECT_EQ(m_lib->querySingerPage(0, 9, 3, -1, -1, L"B"), 0);
  const int unknown = m_lib->post(new tSongRequest, 99);
  m_lib->onSaveSong(2);
  ASSERT_TRUE(workerIdle());
  EXPECT_EQ(m_lib->resultOf(unknown), 0);
  EXPECT_EQ(m_lib->kinds(), (std::vector<int>{40, 40, 41, 42, 99, 44}));
  EXPECT_EQ(g_events, std::vector<std::string>{"209(2)"});

  std::vector<std::string> shown;
  for (size_t left = 6; left > 0; --left) {
    m_log.clear();
    m_lib->update(0.016f);
    EXPECT_EQ(m_lib->requestCount(), left - 1);
    for (const kit::Call& c : m_log.of("IGuiSong"))
      shown.push_back(c.op == "setCategories" ? c.op : c.op + " " + std::to_string(c.arg<int>(0)));
  }
  // The unknown kind and the download start show nothing here.
  EXPECT_EQ(shown, (std::vector<std::string>{"setSongList 1", "setSongList 1", "setCategories", "setSingerList 3"}));
  // The second search was shown last: page 1 holds its result.
  const Gui::_tUISongInfoList& songs = *m_lib->getSongList(1);
  ASSERT_FALSE(songs.order.empty());
  for (int id : songs.order) EXPECT_NE(songs.songs.at(id).text1.find(L"song 2"), std::wstring::npos);
  EXPECT_EQ(m_lib->getSingerList(3)->singers, (std::vector<std::wstring>{L"singer 1", L"singer 27"}));
  EXPECT_EQ(errorLines(), 0u);
}
