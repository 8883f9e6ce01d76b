// The multi-user room's icon change: the local refusals, and the owner's upload to a
// loopback endpoint with its result shown.
#include <chrono>
#include <thread>

#include "RoomFixture.h"
#include "http/ScriptedHttpPeer.h"
#include "lumora/stores/CUploadHttp.h"
#include "oskit/Text.h"
#include "support/TempDir.h"

namespace roomtest {

// Runs the room-icon change end to end against an HTTP peer on the loopback address. SetUp points
// the logo settings at the peer's port and lends the state a recording shop, which later supplies
// the web token. A test enters the room through enterAs(), raises the icon event through choose()
// and, where an upload is expected, calls finish() before it looks at the log and the peer's
// requests.
class RoomIconTest : public RoomStateTest {
 protected:
  void SetUp() override {
    RoomStateTest::SetUp();
    ASSERT_TRUE(peer.running());
    ASSERT_TRUE(dir.ok());
    _tFrameConfig& config = host.settings.frameConfig;
    config.strRoomLogoServer = "127.0.0.1";
    config.strRoomLogoObjectName = "/roomlogo.aspx?";
    config.usRoomLogoPort = static_cast<uint16_t>(peer.port());
    services->mShop = &shop;
    room.roomKind = 0;
  }
  // The shop is a member of this fixture, so the shared pointer to it is cleared before the
  // members are destroyed.
  void TearDown() override {
    services->mShop = nullptr;
    RoomStateTest::TearDown();
  }
  // The role and its room go into the own record before the entry. Clearing the log afterwards
  // leaves just the icon change's own calls to check.
  void enterAs(int role, int roleRoom) {
    Net::_tNetPlayerInfo own = *gameInfo.getSelfInfo();
    own.roleCode = static_cast<uint32_t>(role);
    own.memberRoomId = static_cast<uint32_t>(roleRoom);
    gameInfo.setSelfInfo(own);
    enterHundred();
    ASSERT_TRUE(machine->isIn<CStateRoomHundredNew>());
    log.clear();
  }
  void choose(const std::string& path) {
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnChangeRoomIcon, path);
  }
  // Waits (bounded) for the upload to end, then lets it report.
  bool finish() {
    // 2000 waits of 5 ms give the upload at least ten seconds. update() then runs on the test's
    // thread, so the notice is in the log when this returns true.
    for (int i = 0; i < 2000 && !upload.isIdle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!upload.isIdle()) return false;
    upload.update();
    return true;
  }
  static std::string notice(const std::string& text) {
    return "IGuiMsgBox.showWithTitle(0, 系统提示, " + text + ", 0)";
  }

  testsupport::TempDir dir{"roomicon"};
  peer::ScriptedHttpPeer peer;
  kit::RecPostShop shop{&log};
  CUploadHttp upload;
};

TEST_F(RoomIconTest, AMissingPictureOrAUserOtherThanTheOwnerIsRefusedLocally) {
  const std::string picture = dir.write("icon.png", "PNG");
  // The first three cases keep the owner's role 1000 and vary the path; the other four keep a real
  // file and vary the role or its room. Each refusal thus has one cause.
  struct Case {
    std::string path;
    int role, roleRoom;
    const char* text;
  } const cases[] = {
      {"", 1000, kRoom, "未选择图片或图片不存在！"},
      {dir.file("none.png"), 1000, kRoom, "未选择图片或图片不存在！"},
      {dir.file("gone/icon.png"), 1000, kRoom, "未选择图片或图片不存在！"},
      {picture, 1001, kRoom, "只有室主可以改变房间图标，你权限不够！"},
      {picture, 1005, kRoom, "只有室主可以改变房间图标，你权限不够！"},
      {picture, 1006, kRoom, "只有室主可以改变房间图标，你权限不够！"},
      // The owner of another room.
      {picture, 1000, kRoom + 1, "只有室主可以改变房间图标，你权限不够！"},
  };
  for (const Case& c : cases) {
    enterAs(c.role, c.roleRoom);
    choose(c.path);
    EXPECT_EQ(log.lines({"IGuiMsgBox"}), (Lines{notice(c.text)})) << c.path << " " << c.role;
    EXPECT_TRUE(upload.isIdle()) << c.path << " " << c.role;
  }
  EXPECT_TRUE(peer.requests().empty());
}

TEST_F(RoomIconTest, TheOwnersPictureGoesWithTheRoomAndTheTokenAndItsResultIsShown) {
  // Sent unescaped, this token would add a second roomid parameter and a space to the request. The
  // expected target carries them as %26, %3d and %20.
  shop.postSetWebToken("t0k&roomid=1 x");
  // The window hands a GBK path with backslashes; the file's name on disk is UTF-8.
  dir.write(Os::gbkToUtf8("房间图标.png"), "PICTURE-BYTES");
  const std::string chosen = dir.path() + "\\房间图标.png";
  struct Case {
    const char* answer;
    const char* shown;
  } const cases[] = {{"0", CUploadHttp::kSuccessText}, {"1", CUploadHttp::kFailureText}};
  for (const Case& c : cases) {
    peer::HttpReply reply;
    reply.body = c.answer;
    peer.script("/roomlogo.aspx", reply);
    enterAs(1000, kRoom);
    choose(chosen);
    ASSERT_TRUE(finish()) << c.answer;
    // The peer keeps its requests across both rounds, so the newest is read here and the total of
    // two is checked after the loop.
    const std::vector<peer::HttpRequestRecord> sent = peer.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().method, "POST");
    EXPECT_EQ(sent.back().target, "/roomlogo.aspx?roomid=300&token=t0k%26roomid%3d1%20x");
    EXPECT_NE(sent.back().body.find("PICTURE-BYTES"), std::string::npos);
    EXPECT_EQ(log.lines({"IGuiMsgBox"}), (Lines{notice(c.shown)})) << c.answer;
    EXPECT_EQ(shown(c.shown), 1u) << c.answer;
  }
  EXPECT_EQ(peer.requests().size(), 2u);
}

}  // namespace roomtest
