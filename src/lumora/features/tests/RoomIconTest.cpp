// The room icon on CEGUI's null renderer: pictures made by the test in a temporary data
// directory, loaded as imagesets and named to the recording room-manager window.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "clientkit/Doubles.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/features/RoomImageset.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/stores/IStoreHost.h"
#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The bytes include zeros, so the length has to come from sizeof and not from a string scan.
// sizeof also counts the terminating zero that the literal adds, which the user of the array takes
// off again.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00"
    "\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x19\x60\x0c\x00"
    "\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// Creates the parent folders first, because fopen does not make them. The "wb" mode keeps the
// bytes free of newline translation. A failed ASSERT_NE only returns from this helper, so the
// calling code carries on without the file.
void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A program folder "<root>/bin/release" whose data directory is "<root>/media/Sonara".
class DataHost : public IStoreHost {
 public:
  // The comma expression makes write(root) run before m_media is constructed, so the folders and
  // Media.dog already exist when CFrameMedia gets its path. The host is registered in the body,
  // once m_media is complete.
  explicit DataHost(const std::string& root) : m_media((write(root), root + "/bin/release")) { StoreHost::set(this); }
  ~DataHost() override { StoreHost::release(this); }
  const CFrameMedia* media() const override { return &m_media; }
  const _tFrameConfig* config() const override { return nullptr; }
  bool isFullScreen() const override { return false; }
  uintptr_t windowId() const override { return 0; }
  bool windowPosition(int&, int&) const override { return false; }
  bool windowSize(int&, int&) const override { return false; }
  void moveWindow(int, int) override {}
  std::string dataDir() const { return m_media.path(CFrameMedia::DirMedia); }

 private:
  // Static because it runs in the member initializer, before m_media exists. It may depend on
  // nothing but root.
  static void write(const std::string& root) {
    fs::create_directories(root + "/bin/release");
    writeFile(root + "/media/Sonara/Media.dog",
              Frame::toHexPairs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media><Dir></Dir></Media>\n"));
  }
  CFrameMedia m_media;
};

class RoomIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "- 1" drops the literal's terminating zero, so the file holds exactly the listed bytes.
    // Both files lie directly in the data directory, with no "roomicon" folder.
    writeFile(host.dataDir() + "/r1.png", std::string(kPng, sizeof(kPng) - 1));
    writeFile(host.dataDir() + "/bad.png", "not a picture");
  }
  // The window calls of onSetRoomInfo for a room whose icon path is `icon`.
  std::vector<std::string> iconCalls(const std::string& icon) {
    // The icon path travels in infoText. The log is cleared after the room is stored, so that just
    // the calls of onSetRoomInfo are read back. An empty result means that setRoomIcon was not
    // called, which differs from a call with an empty name.
    Net::_tNetRoomInfo room;
    room.roomId = 7;
    room.infoText = icon;
    gameInfo.setRoomInfo(room);
    log.clear();
    manager.onSetRoomInfo();
    std::vector<std::string> out;
    for (const kit::Call& call : log.of("IGuiRoomManager", "setRoomIcon")) out.push_back(call.arg<std::string>(0));
    return out;
  }

  // Members are built in this order and destroyed in reverse. The GUI therefore outlives the rest,
  // dir exists before host takes its path, and log, windows and gameInfo exist before manager
  // takes their addresses.
  testsupport::NullGui gui{"room_icon_cegui.log"};
  testsupport::TempDir dir{"lumora_roomicon"};
  DataHost host{dir.path()};
  kit::CallLog log;
  kit::RecIGuiMgr windows{&log};
  CGameInfo gameInfo;
  CRoomManager manager{&windows, nullptr, &gameInfo, nullptr, nullptr, nullptr};
};

TEST_F(RoomIconTest, TheIconFileNamesItsImageToTheWindow) {
  // "roomicon\\r1.png" finds the r1.png that lies directly in the data directory, so the folder
  // part does not take part in the lookup. A missing file, a file that is no picture and the name
  // ".." each give no window call.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {"roomicon\\r1.png", {"set:r1.png image:full_image"}},
      {"roomicon/missing.png", {}},
      {"roomicon\\bad.png", {}},
      {"roomicon\\..", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(iconCalls(c.first), c.second);
  }
  EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined("r1.png/full_image"));
}

TEST_F(RoomIconTest, AnImagesetIsMadeOnceAndABadFileGivesNoName) {
  // Starts with a value so that the test can tell an overwritten name from one left alone.
  std::string name = "old";
  EXPECT_EQ(loadImagesetFromFile(name, host.dataDir() + "/r1.png"), "r1.png");
  EXPECT_EQ(name, "r1.png");
  // The count taken after the first load must not move on the second, which shows that the second
  // call returns the existing set's name without defining another image.
  const size_t images = CEGUI::ImageManager::getSingleton().getImageCount();
  EXPECT_EQ(loadImagesetFromFile(name, host.dataDir() + "/r1.png"), "r1.png");
  EXPECT_EQ(CEGUI::ImageManager::getSingleton().getImageCount(), images);
  // The inner check runs inside EXPECT_NO_THROW, so both the result and the absence of an
  // exception are tested. The name still holds "r1.png" here and must be emptied.
  EXPECT_NO_THROW(EXPECT_EQ(loadImagesetFromFile(name, host.dataDir() + "/bad.png"), ""));
  EXPECT_EQ(name, "");
}

// A plain TEST without the fixture, so this test builds no NullGui. The call must return an empty
// name and also clear the old one.
TEST(RoomImageset, NoGuiSystemGivesNoName) {
  std::string name = "old";
  EXPECT_EQ(loadImagesetFromFile(name, "/nowhere/a.png"), "");
  EXPECT_EQ(name, "");
}

}  // namespace
