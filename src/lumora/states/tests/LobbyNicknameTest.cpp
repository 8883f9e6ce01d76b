// The nickname of the setup window and its result. The word filter is the process's one,
// loaded on first use from the program tree's two lists: each case runs in a process of
// its own.
#include <gtest/gtest.h>

#include "lumora/frame/CForbiddenWord.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/states/tests/LobbyShopFixture.h"

namespace {

using shoptest::Lines;

// Puts one banned word in each of the two word lists, so a case can tell a hit in the first list
// ("坏蛋") from a hit in the second ("管理员").
class LobbyNickname : public shoptest::LobbyShopFixture {
 protected:
  // Both lists must be on disk before getInstance() below, since that first call reads them. The
  // assertion compares the loaded second list with the one just written; the line break ends the
  // entry and is not part of the word.
  void SetUp() override {
    LobbyShopFixture::SetUp();
    dir.write("media/Sonara/config/words.dat", Frame::toHexPairs("坏蛋\n"));
    dir.write("media/Sonara/config/words2.dat", Frame::toHexPairs("管理员\n"));
    ASSERT_EQ(CForbiddenWord::getInstance().words2(), (std::vector<std::string>{"管理员"}))
        << "the filter was loaded before this case";
  }
};

// The own nickname is "Nick", so sending it again yields neither a prompt nor a request. "大坏蛋" and
// "管理员1" only contain a listed word, which is enough to be refused.
TEST_F(LobbyNickname, OnlyANewAllowedNicknameIsSent) {
  struct Case {
    const char* nickname;
    const char* shown;  // null: nothing
    bool sent;
  } const cases[] = {
      {"Nick", nullptr, false},
      {"", "昵称不能为空！", false},
      {"大坏蛋", "昵称中包含非法字符！", false},
      {"管理员1", "昵称中包含非法字符！", false},
      {"Nick2", nullptr, true},
  };
  for (const Case& c : cases) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnSaveNickname, std::string(c.nickname));
    EXPECT_EQ(systemRows(), c.shown ? Lines{std::string("[系统提示] ") + c.shown} : Lines{}) << c.nickname;
    EXPECT_EQ(lobbyRows().size(), c.shown ? 1u : 0u) << c.nickname;
    const std::vector<kit::Call> sent = log.of("INet", "changeNickName");
    // Stops the case here on a wrong count, because sent[0] is read next.
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.nickname;
    if (c.sent) {
      // 7 is the own user id; the nickname follows it unchanged.
      EXPECT_EQ(sent[0].arg<int>(0), 7);
      EXPECT_EQ(sent[0].arg<std::string>(1), c.nickname);
    }
  }
}

// A first argument other than 0 means failure, and 0 means success.
TEST_F(LobbyNickname, TheResultStoresTheNicknameInBothOwnRecordsAndInARoomRefreshesTheRows) {
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackChangeNickname, 1, std::string("昵称%s已被使用"),
                          std::string("Taken"));
  // The server's text is shown as it came: "%s" is not filled with "Taken".
  EXPECT_EQ(systemRows(), (Lines{"[系统提示] 昵称%s已被使用"}));
  EXPECT_EQ(gameInfo.getSelfInfo()->nick, "Nick");

  // Room id 0 stands for being in no room, 12 for sitting in one.
  for (int room : {0, 12}) {
    gameInfo.getRoomInfo()->roomId = room;
    log.clear();
    // Gives "New0", then "New12", so the second pass cannot succeed on what the first one stored.
    const std::string nickname = "New" + std::to_string(room);
    ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackChangeNickname, 0, std::string(), nickname);
    EXPECT_EQ(systemRows(), (Lines{"[系统提示] 您的昵称修改成功。"}));
    EXPECT_EQ(gameInfo.getSelfInfo()->nick, nickname);
    EXPECT_EQ(owners.getSelfInfo().nick, nickname);
    // Only the nickname changes in the player manager's record; the account stays.
    EXPECT_EQ(owners.getSelfInfo().account, "acc");
    ASSERT_EQ(log.count("IGuiMyInfo", "setMyInfo"), 1u);
    EXPECT_EQ(log.of("IGuiMyInfo", "setMyInfo")[0].arg<Gui::_tGuiMyInfo>(0).nickname, nickname);
    if (room == 0) {
      EXPECT_EQ(calls({"IGuiRoomControl", "IGuiGifts"}), Lines{});
      continue;
    }
    EXPECT_EQ(calls({"IGuiRoomControl", "IGuiGifts"}),
              (Lines{"IGuiRoomControl.addUser({})", "IGuiRoomControl.updateMember({})", "IGuiGifts.setMyInfo({})"}));
    const Gui::_tGuiRoomUserInfo user = log.of("IGuiRoomControl", "addUser")[0].arg<Gui::_tGuiRoomUserInfo>(0);
    EXPECT_EQ(user.userId, 7);
    EXPECT_EQ(user.name, nickname);
  }
}

}  // namespace
