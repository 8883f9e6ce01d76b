/*
 * Tests the chat prompts, the menu's clipboard copy and the player manager, without any windows.
 * Prompts are caught in a subclass of the chat, after formatting and cutting but before display.
 * Player records start from one filled sample and are either converted to the window's record or
 * fed in as updates. Updates reach a handler through the message centre, which has to exist, with
 * the handler added, before the first one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GuiRecords.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CMsgCenter.h"
#include "oskit/Clipboard.h"

namespace {

// Replaces the two display hooks, so the public functions run in full and only their final text is
// recorded.
class PromptChat : public CChat {
 public:
  std::vector<std::string> shown;

 protected:
  void _showSystemPrompt(int channel, const std::string& text) override {
    shown.push_back(std::to_string(channel) + ":" + text);
  }
  void _showLobbySystemPrompt(const std::string& text) override { shown.push_back("lobby:" + text); }
};

// The result counts the bytes shown: "阿明(7)" is 4 bytes for the name and 3 for the rest.
TEST(Chat, PromptsAreFormattedAndCut) {
  PromptChat chat;
  EXPECT_EQ(chat.showSystemPrompt(2, "%s(%d)", "阿明", 7), 7);  // GBK: two bytes a character
  EXPECT_EQ(chat.showLobbySystemPrompt("%d%%", 50), 3);
  EXPECT_EQ(chat.shown, (std::vector<std::string>{"2:阿明(7)", "lobby:50%"}));
  // An empty text shows nothing.
  chat.shown.clear();
  EXPECT_EQ(chat.showSystemPrompt(2, "%s", ""), 0);
  // A null format is treated like an empty text.
  EXPECT_EQ(chat.showLobbySystemPrompt(nullptr), 0);
  EXPECT_TRUE(chat.shown.empty());
  // Longer texts are cut to 1023 bytes.
  const std::string longText(3000, 'x');
  EXPECT_EQ(chat.showSystemPrompt(1, "%s", longText.c_str()), CChat::kMaxPromptBytes);
  ASSERT_EQ(chat.shown.size(), 1u);
  EXPECT_EQ(chat.shown[0], "1:" + longText.substr(0, CChat::kMaxPromptBytes));
}

// A chat built without windows still stores its target.
TEST(Chat, TheTargetIsKept) {
  CChat chat;
  chat.setChatTarget(7, "阿明");
  EXPECT_EQ(chat.chatTargetId(), 7);
  EXPECT_EQ(chat.chatTargetName(), "阿明");
}

TEST(GameMenu, CopiesExactlyTheGivenLength) {
  CGameMenu menu;
  // The clipboard outlives a single test, so it is emptied first.
  Os::clearClipboard();
  const char text[] = "12345678";
  menu.copyToClipboard(text, 3);
  EXPECT_EQ(Os::clipboardText(), "123");
  // The length counts bytes, so 4 covers both GBK characters.
  menu.copyToClipboard("阿明", 4);
  EXPECT_EQ(Os::clipboardText(), "阿明");
  menu.copyToClipboard(nullptr, 5);  // refused, nothing changes
  menu.copyToClipboard(text, -1);
  EXPECT_EQ(Os::clipboardText(), "阿明");
}

// Role 1000 belongs to room 77 here, which the role test below relies on.
Net::_tNetPlayerInfo fullRecord() {
  Net::_tNetPlayerInfo r;
  r.idx = 7;
  r.account = "aming";
  r.nick = "阿明";
  r.male = 0;
  r.age = 23;
  r.level = 12;
  r.ownValue3 = 345;
  r.province = "广东";
  r.city = "深圳";
  r.vipLevel = 210;
  r.beautyFlag = 1;
  r.isVip = 1;
  r.userText = "hello";
  r.avatarModel = "xiawa";
  r.avatarParts = {{11, 101, 3001}, {12, 2, 5}};
  r.lobbyId = 4;
  r.lobbyName = "一区";
  r.memberRoomId = 77;
  r.memberRoomName = "欢乐厅";
  r.roleCode = 1000;
  return r;
}

// Several fields change their name on the way: lobbyId becomes clubId, memberRoomId becomes roomId
// and ownValue3 becomes experience. The role is copied as it stands, whatever the current room.
TEST(PlayerMgr, TheWindowRecordIsCopiedFieldByFieldUpToTheRole) {
  CPlayerMgr players;
  Gui::_tGuiPlayerInfo out;
  players.toGuiPlayerInfo(out, fullRecord());
  EXPECT_EQ(out.playerId, 7);
  EXPECT_EQ(out.name, "aming");
  EXPECT_EQ(out.nickname, "阿明");
  EXPECT_FALSE(out.sex);
  EXPECT_EQ(out.age, 23);
  EXPECT_EQ(out.level, 12);
  EXPECT_EQ(out.experience, 345);
  EXPECT_EQ(out.region1, "广东");
  EXPECT_EQ(out.region2, "深圳");
  EXPECT_EQ(out.vipLevel, 210);
  EXPECT_EQ(out.beautyFlag, 1);
  EXPECT_EQ(out.vipActive, 1);
  EXPECT_EQ(out.text3, "hello");
  EXPECT_EQ(out.avatar.model, "xiawa");
  ASSERT_EQ(out.avatar.parts.size(), 2u);
  EXPECT_EQ(out.avatar.parts[0].partId, 11);
  EXPECT_EQ(out.avatar.parts[0].itemId, 3001);
  EXPECT_EQ(out.avatar.parts[0].value, 0);  // the kind is not carried
  EXPECT_EQ(out.clubId, 4);
  EXPECT_EQ(out.clubName, "一区");
  EXPECT_EQ(out.roomId, 77);
  EXPECT_EQ(out.roomName, "欢乐厅");
  EXPECT_EQ(out.role, 1000);
}

// Role 1000 counts only while the current room is 77; in any other room, or in none, it becomes
// 1005. Role 1006 is kept everywhere.
TEST(PlayerMgr, TheEffectiveRoleCountsInItsOwnRoomOnly) {
  struct Case {
    int role;
    int currentRoom;
    int expected;
  } cases[] = {{1000, 77, 1000}, {1000, 0, 1005},  {1000, 78, 1005},
               {1006, 0, 1006},  {1006, 78, 1006}, {1005, 77, 1005}};
  for (const Case& c : cases) {
    CPlayerMgr players;
    players.setRoomId(c.currentRoom);
    Net::_tNetPlayerInfo record = fullRecord();
    record.roleCode = uint32_t(c.role);
    Gui::_tGuiPlayerInfo out;
    players.toGuiPlayerInfo(out, record);
    EXPECT_EQ(out.roomRole, c.expected) << c.role << " in " << c.currentRoom;
  }
}

// Reads message 1 while it is delivered.
class PlayerMessages : public CMsgHandler {
 public:
  void onMsg(int msgId, CDataPack& pack) override {
    if (msgId != MSG_PLAYER_INFO_CHANGED) return;
    // The pack must be read in the order it was written: first the record pointer, then the flag
    // for the own player. The values are copied into a string at once.
    const auto* info = static_cast<const Gui::_tGuiPlayerInfo*>(pack.readPointer());
    seen.push_back(std::to_string(info->playerId) + " " + info->nickname + (pack.readBool() ? " self" : ""));
  }
  std::vector<std::string> seen;
};

TEST(PlayerMgr, AnUpdateKeepsTheRecordAndTellsTheMessageCentre) {
  CMsgCenter centre;
  PlayerMessages handler;
  centre.addHandler(&handler);
  CPlayerMgr players;
  // Setting the own record sends no message; the handler sees only the two updates that follow.
  players.setSelfInfo(fullRecord());
  Net::_tNetPlayerInfo other = fullRecord();
  other.idx = 9;
  other.nick = "小红";
  players.updatePlayer(other);
  Net::_tNetPlayerInfo self = fullRecord();
  self.nick = "新名";
  // The number 7 matches the own record, so this update also replaces that and is delivered with
  // the flag set.
  players.updatePlayer(self);
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"9 小红", "7 新名 self"}));
  ASSERT_NE(players.findPlayerById(9), nullptr);
  EXPECT_EQ(players.findPlayerById(9)->nick, "小红");
  EXPECT_EQ(players.getSelfInfo().nick, "新名");
  EXPECT_EQ(players.findPlayerById(5), nullptr);
  // The handler is destroyed before the centre, so it has to be taken out first or the centre
  // would keep a dangling pointer.
  centre.removeHandler(&handler);
}

}  // namespace
