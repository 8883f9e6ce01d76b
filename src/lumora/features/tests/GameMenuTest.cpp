// The player menu over recording windows and a recording network: the menus by kind,
// relation, queue place and granted options; the clicks and their actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/stores/CShop.h"
#include "oskit/Clipboard.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// Shows the player menu for a chosen player, compares the item ids, then clicks items and checks
// what reaches the network, clipboard, chat, windows or log. The items depend on the own id and
// room in the game info, the queue answers, the current singer and the options loaded from a
// rights file. The window, network and queue doubles write to one shared call log, so tests clear
// it where earlier calls would blur a check. A click finds only items of the menu last shown, so a
// menu is shown before each click.
const int kSelf = 1;
const int kOther = 2;

// A "rightEx.xml" granting the options to every plain role (position 0).
std::string rights(const std::vector<int>& options) {
  // The options {6, 14} give two rightdetail elements; an empty list gives a bare root, which
  // grants nothing.
  std::string xml = "<rights>";
  for (int option : options)
    xml += "<rightdetail type=\"1\" optionid=\"" + std::to_string(option) +
           "\"><USER userid=\"0\" property=\"1\"/></rightdetail>";
  return xml + "</rights>";
}

class GameMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Net::_tNetPlayerInfo self;
    self.idx = kSelf;
    gameInfo.setSelfInfo(self);
    // Room 77 is the room the menu cases compare with: a target whose memberRoomId is 77 is not
    // offered item 25.
    Net::_tNetRoomInfo room;
    room.roomId = 77;
    room.name = "Room";
    gameInfo.setRoomInfo(room);
    gameInfo.setNetGameInfo(&queue);
    menu.registerListener();
    Os::clearClipboard();
  }

  // Replaces the permission table and then the menu, because the menu takes a raw pointer to the
  // table when it is built. Makers or a friend search belong on the new menu, so set them after
  // this call.
  void grant(const std::vector<int>& options) {
    dirs.push_back(std::make_unique<testsupport::TempDir>("lumora_menu"));
    dirs.back()->write("rightEx.xml", rights(options));
    // A fresh table: a second load keeps the options of the first.
    permissions = std::make_unique<CPermissionManagerEx>();
    ASSERT_TRUE(permissions->load(dirs.back()->path()));
    menu = CGameMenu(&gui, nullptr, &net, &gameInfo, nullptr, permissions.get(), nullptr);
    // SetUp registered the earlier menu, so the replacement needs its own registration.
    menu.registerListener();
  }

  // The last menu shown as "id" items, "id-" when disabled.
  std::string shown() const {
    std::vector<kit::Call> shows = log.of("IGuiMenu", "show");
    // With no show call since the last clear the result is "none", which is what the kind 7 case
    // expects.
    if (shows.empty()) return "none";
    std::string out;
    // A menu of 2, 3, a disabled 1 and 24 becomes "2 3 1- 24".
    for (const IGuiMenu::_tMenuInfo& info : shows.back().arg<std::vector<IGuiMenu::_tMenuInfo>>(0))
      out += (out.empty() ? "" : " ") + std::to_string(info.id) + (info.disabled ? "-" : "");
    return out;
  }
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> out;
    std::vector<kit::Call> shows = log.of("IGuiMenu", "show");
    // The list is empty when no menu was shown, so a caller that takes its last text must show one
    // first.
    if (shows.empty()) return out;
    for (const IGuiMenu::_tMenuInfo& info : shows.back().arg<std::vector<IGuiMenu::_tMenuInfo>>(0))
      out.push_back(info.text);
    return out;
  }

  // Fills only the id and the member room; the default room 0 differs from the current room 77.
  Net::_tNetPlayerInfo player(int idx, int memberRoom = 0) const {
    Net::_tNetPlayerInfo p;
    p.idx = idx;
    p.memberRoomId = uint32_t(memberRoom);
    return p;
  }

  std::vector<std::unique_ptr<testsupport::TempDir>> dirs;
  // The order of these members matters: the log comes before the doubles that keep its address,
  // and the game info and permissions come before the menu that points to them.
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  kit::RecINet net{&log};
  kit::RecINetGameInfo queue{&log};
  CGameInfo gameInfo;
  std::unique_ptr<CPermissionManagerEx> permissions = std::make_unique<CPermissionManagerEx>();
  CGameMenu menu{&gui, nullptr, &net, &gameInfo, nullptr, permissions.get(), nullptr};
};

// One row sets up the target, its queue row and the granted options; the expected string has the
// format of shown().
struct MenuCase {
  const char* what;
  int kind;
  int target;
  int memberRoom;
  int position;  // queue position of the target
  int count;     // queue count
  bool singer;   // the target is the current singer
  std::vector<int> options;
  const char* expected;
};

// The queue rows show the move rule. Items 10 and 8 need a row above the target, 11 and 9 a row
// below: of three rows, position 0 gives 11 9, position 1 gives all four and position 2 gives 10
// 8. A singing target loses the moves and item 20, and gets 22 if it is the own player or option
// 13 is granted.
TEST_F(GameMenuTest, MenusByKindRelationQueueAndOptions) {
  const std::vector<MenuCase> cases = {
      {"friend list", 0, kOther, 0, 0, 0, false, {}, "2 3 18 4 7 5"},
      {"black list", 1, kOther, 0, 0, 0, false, {}, "2 3 6 1"},
      {"room player, self", 3, kSelf, 0, 0, 0, false, {10, 9, 8, 11, 18}, "2 3 4"},
      {"room player alias, self", 4, kSelf, 0, 0, 0, false, {10, 9, 8, 11, 18}, "2 3 4"},
      {"room player, other", 3, kOther, 0, 0, 0, false, {10, 9, 8, 11, 18}, "2 3 4 1 5 7 12 13 17 21 25"},
      {"room player alias, other", 4, kOther, 0, 0, 0, false, {10, 9, 8, 11, 18}, "2 3 4 1 5 7 12 13 17 21 25"},
      {"room player of room 77", 3, kOther, 77, 0, 0, false, {10, 9, 8, 11, 18}, "2 3 4 1 5 7 12 13 17 21"},
      {"room player, nothing granted", 3, kOther, 0, 0, 0, false, {}, "2 3 4 1 5 7"},
      {"practice player, self", 5, kSelf, 0, 0, 0, false, {}, "2 3 4"},
      {"practice player, other", 6, kOther, 0, 0, 0, false, {}, "2 3 4 1 5 7"},
      {"queue: first of three", 2, kOther, 0, 0, 3, false, {6, 14}, "2 3 4 1 5 7 11 9 20"},
      {"queue: middle of three", 2, kOther, 0, 1, 3, false, {6, 14}, "2 3 4 1 5 7 10 8 11 9 20"},
      {"queue: last of three", 2, kOther, 0, 2, 3, false, {6, 14}, "2 3 4 1 5 7 10 8 20"},
      {"queue: count 0", 2, kOther, 0, 0, 0, false, {6, 14}, "2 3 4 1 5 7 20"},
      {"queue: own row without options", 2, kSelf, 0, 1, 3, false, {}, "2 3 4 20"},
      {"queue: own row singing", 2, kSelf, 0, 1, 3, true, {6, 14}, "2 3 4 22"},
      {"queue: another singer without 13", 2, kOther, 0, 1, 3, true, {6, 14}, "2 3 4 1 5 7"},
      {"queue: another singer with 13", 2, kOther, 0, 1, 3, true, {6, 14, 13}, "2 3 4 1 5 7 22"},
      {"queue: option 37", 2, kOther, 0, 0, 0, false, {37}, "2 3 4 1 5 7 26"},
      {"card of the own player", 8, kSelf, 0, 0, 0, false, {}, "2 3 1- 24"},
      {"card of another", 8, kOther, 0, 0, 0, false, {}, "2 3 1 24"},
      {"kind 7", 7, kOther, 0, 0, 0, false, {}, "none"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    // Each row loads its own table, so options of the previous row cannot add items.
    grant(c.options);
    Net::_tNetMicOrderItem singer;
    // Id 0 matches neither player, so in those rows the target is not the singer. The song index
    // repeats the queue position in every row.
    singer.idx = c.singer ? c.target : 0;
    singer.songIdx = c.position;
    gameInfo.setSingerMicInfo(singer);
    // The queue double returns prepared answers, so both must be set before the menu asks for
    // them.
    queue.answer("getMicQueueIndex", c.position);
    queue.answer("getMicQueueCount", c.count);
    menu.showMenuOfKind(c.kind, player(c.target, c.memberRoom));
    EXPECT_EQ(shown(), c.expected);
  }
}

TEST_F(GameMenuTest, FriendMenuTexts) {
  menu.showFriendMenu(player(kOther));
  EXPECT_EQ(shownTexts(),
            (std::vector<std::string>{"复制昵称", "复制号码", "删除好友", "选中用户", "发送邮件", "加入黑名单"}));
  menu.showMicOrderMenu(player(kOther));  // nothing granted
}

// Position 1 of 3 has a neighbour on both sides, so all four moves appear. Their texts stand in
// the order of ids 10, 8, 11, 9, followed by 20 for the cancel.
TEST_F(GameMenuTest, MicQueueTextsOfMovesAndCancel) {
  grant({6, 14});
  queue.answer("getMicQueueIndex", 1);
  queue.answer("getMicQueueCount", 3);
  menu.showMicOrderMenu(player(kOther));
  EXPECT_EQ(shownTexts(),
            (std::vector<std::string>{"复制昵称", "复制号码", "选中用户", "添加好友", "加入黑名单", "发送邮件",
                                      "麦序上移", "麦序置顶", "麦序下移", "麦序置底", "取消麦序"}));
}

// The text names the state the click leads to, and the value sent is the opposite of the current
// one: a switch at 1 shows "限制上麦" and sends 0.
struct FreeMicCase {
  uint8_t freeMic;
  const char* text;
  int sent;
};

TEST_F(GameMenuTest, FreeMicrophoneSwitchSendsOnlyThatSwitch) {
  grant({37});
  for (const FreeMicCase& c : {FreeMicCase{1, "限制上麦", 0}, FreeMicCase{0, "自由上麦", 1}}) {
    SCOPED_TRACE(c.text);
    log.clear();
    // Starting from a copy of the current room keeps its id 77 and its name, which the sent call
    // must repeat.
    Net::_tNetRoomInfo room = *gameInfo.getRoomInfo();
    room.hasPassword = 1;
    room.password = "pw";
    // The flags are assigned in the order in which they are sent: 5, 4, 3, 2, 1, 6. Only
    // panelFlag4 may change on the way; the mix of zeros and ones around it reveals a neighbour
    // that was altered.
    room.panelFlag5 = 0;
    room.panelFlag4 = c.freeMic;
    room.panelFlag3 = 1;
    room.panelFlag2 = 1;
    room.panelFlag1 = 0;
    room.panelFlag6 = 1;
    gameInfo.setRoomInfo(room);
    menu.showMicOrderMenu(player(kOther));
    // With option 37 as the only grant, the switch is the last item of the menu.
    EXPECT_EQ(shownTexts().back(), c.text);
    menu.onClickedMenuItem(26);
    std::vector<kit::Call> sent = log.of("INet", "setRoomInfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), "setRoomInfo(77, Room, 1, pw, 0, " + std::to_string(c.sent) + ", 1, 1, 0, 1)");
  }
}

TEST_F(GameMenuTest, ClickOfAnUnheldIdLogsTheError) {
  testlog::Scope logs;
  menu.showFriendMenu(player(kOther));
  log.clear();
  // The friend menu holds 2 3 18 4 7 5, so 12 is valid elsewhere but not here.
  menu.onClickedMenuItem(12);
  EXPECT_TRUE(logs.contains(1, "<5>game  ：CGameMenu::onClickedMenuItem 未找到对应菜单项"));
  // The log was cleared after the menu was shown, so an empty one means that the click itself
  // called nothing.
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(GameMenuTest, CopyNumberPutsTheIdOnTheClipboard) {
  testlog::Scope logs;
  menu.showFriendMenu(player(12345));
  menu.onClickedMenuItem(3);
  EXPECT_EQ(Os::clipboardText(), "12345");
  EXPECT_TRUE(logs.contains(0, "<4>game  ：点击菜单项：复制号码"));
}

// The own row is cancelled by a call without an id, another player's row by one that names the
// player.
TEST_F(GameMenuTest, CancelQueueOwnRowOrAnother) {
  grant({14});
  menu.showMicOrderMenu(player(kSelf));
  menu.onClickedMenuItem(20);
  menu.showMicOrderMenu(player(kOther));
  menu.onClickedMenuItem(20);
  // The log is not cleared between the two clicks, so this also checks that showing the menus
  // sends nothing.
  EXPECT_EQ(log.lines({"INet"}), (std::vector<std::string>{"INet.cancelWaitMic()", "INet.giveOffMic(2)"}));
}

TEST_F(GameMenuTest, SimpleActionsReachTheNetwork) {
  // These options put 12, 13, 17 and 25 into the menu; 1 and 5 appear for another player without
  // any grant.
  grant({10, 9, 8, 18});
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "INet.addFriend(2, 0)"},  {5, "INet.addBlack(2)"},        {12, "INet.kickFromRoom(2)"},
      {13, "INet.addRoomBlack(2)"}, {17, "INet.forbidRoomChat(2)"}, {25, "INet.inviteJoinRoom(2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    menu.showRoomPlayerMenu(player(kOther));
    log.clear();
    menu.onClickedMenuItem(c.first);
    // The whole list of network calls is compared, so a click that sends a second request fails
    // too.
    EXPECT_EQ(log.lines({"INet"}), std::vector<std::string>{c.second});
  }
}

TEST_F(GameMenuTest, StampRefreshesTheBoxTargetThenPostsTheGiftRequest) {
  CShop shop(&gui, &net);
  // The fixture's menu has no shop, so this test builds its own menu around one. The shop is
  // declared first and therefore outlives the menu that points to it.
  CGameMenu stamping(&gui, &shop, &net, &gameInfo, nullptr, permissions.get(), nullptr);
  stamping.registerListener();
  stamping.showStampMenu(player(kOther));
  log.clear();
  stamping.onClickedMenuItem(24);
  EXPECT_EQ(log.lines({"IGuiStampBox"}), std::vector<std::string>{"IGuiStampBox.setTarget(2)"});
  // The shop's worker may have finished it already; the frame thread has not collected it.
  EXPECT_EQ(shop.requestCount(), 1u);
}

// This menu has no adapter manager, so the tip has to come from the menu's click alone.
TEST_F(GameMenuTest, DeleteFriendQueuesTheTip) {
  menu.showFriendMenu(player(kOther));
  log.clear();
  menu.onClickedMenuItem(18);
  std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  const Gui::_tGuiMsgTipsStatus& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
  EXPECT_EQ(tip.anchor, "FrameRoom");
  EXPECT_EQ(tip.text, "是否确认删除该好友？");
  EXPECT_EQ(tip.caption, "系统提示");
  EXPECT_EQ(tip.seconds, 0);
  EXPECT_EQ(tip.flags, 290);
}

TEST_F(GameMenuTest, ClipboardRefusalIsLoggedAndKeepsTheClipboard) {
  testlog::Scope logs;
  // This copy succeeds and leaves text that the refused copy below must not disturb.
  menu.copyToClipboard("12345", 5);
  menu.copyToClipboard("\x81", 1);  // a lead byte without its trail
  EXPECT_EQ(Os::clipboardText(), "12345");
  EXPECT_TRUE(logs.contains(1, "<5>game  ：Open clipboard error:the text is not GBK"));
}

// The prompts shown, as "channel|text".
class RecChat : public CChat {
 public:
  std::vector<std::string> prompts;

 protected:
  void _showSystemPrompt(int channel, const std::string& text) override {
    prompts.push_back(std::to_string(channel) + "|" + text);
  }
};

// One row holds the room state that the invitation looks at and the single outcome: a prompt, a
// network call, or neither.
struct InviteCase {
  const char* what;
  int host;            // the host-microphone player's id
  bool singer;         // the target sings
  bool inRoom;         // the target is a player of the room
  int role;            // the target's role code
  const char* prompt;  // "" for none
  size_t invites;      // giveVjMic calls
};

TEST_F(GameMenuTest, HostMicrophoneInvitationChecksInOrder) {
  // The first two rows have two reasons to refuse, and the host's prompt wins over both the role
  // and the singer. A target missing from the room is refused without a prompt. The last two rows
  // differ only in the role code: 1005 is refused and 1004 is invited.
  const std::vector<InviteCase> cases = {
      {"someone hosts, non-member", 9, false, true, 1005, "2|现在有用户正在主持，请先下麦，再邀请！", 0},
      {"someone hosts, singer", 9, true, true, 1004, "2|现在有用户正在主持，请先下麦，再邀请！", 0},
      {"singer", 0, true, true, 1004, "2|您所邀请的用户正在表演麦上，请先下麦，再邀请！", 0},
      {"not in the room", 0, false, false, 1004, "", 0},
      {"not a member", 0, false, true, 1005, "2|您所邀请的用户不是本房间会员，无法被邀请！", 0},
      {"a member", 0, false, true, 1004, "", 1},
  };
  // One grant serves all rows, since the menus built in the loop point to the same permission
  // table.
  grant({11});
  for (const InviteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new chat for each row keeps earlier prompts out of the comparison.
    RecChat chat;
    CGameMenu inviting(&gui, nullptr, &net, &gameInfo, &chat, permissions.get(), nullptr);
    inviting.registerListener();
    Net::_tNetPlayerInfo host;
    host.idx = c.host;
    gameInfo.setVjInfo(host);
    Net::_tNetMicOrderItem singer;
    singer.idx = c.singer ? kOther : 0;
    gameInfo.setSingerMicInfo(singer);
    // Without this the target stored by an earlier row would still count as being in the room.
    gameInfo.clearRoomPlayers();
    Net::_tNetPlayerInfo target = player(kOther);
    target.roleCode = uint32_t(c.role);
    if (c.inRoom) gameInfo.setRoomPlayer(target);
    // The menu receives a player without the role set above, so the membership check has to take
    // the role from the room's own list.
    inviting.showRoomPlayerMenu(player(kOther));
    log.clear();
    inviting.onClickedMenuItem(21);
    // An empty expected string stands for no prompt at all, not for a prompt with empty text.
    EXPECT_EQ(chat.prompts, *c.prompt ? std::vector<std::string>{c.prompt} : std::vector<std::string>{});
    EXPECT_EQ(log.count("INet", "giveVjMic"), c.invites);
  }
}

// A friend search whose key lookup answers `value`.
class Search : public IBaseSeatch {
 public:
  explicit Search(int value) : m_value(value) {}
  int getValueByKey(int) override { return m_value; }

 private:
  int m_value;
};

// The last two fields are the flags that the menu is expected to pass to the maker.
struct SelectCase {
  const char* what;
  int target;
  bool inRoom;
  int searchValue;  // -1: no friend search
  bool notSelf, gift;
};

TEST_F(GameMenuTest, SelectPlayerFlags) {
  // The gift flag needs the target in the room and, when a search is set, a lookup that is not 0:
  // the answer 1 keeps it and 0 drops it. The other flag is false just for the own player, who can
  // still have the gift flag.
  const std::vector<SelectCase> cases = {
      {"room player, no search", kOther, true, -1, true, true},
      {"not in the room", kOther, false, -1, true, false},
      {"room player found by the search", kOther, true, 1, true, true},
      {"room player the search lacks", kOther, true, 0, true, false},
      {"self in the room", kSelf, true, -1, false, true},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.what);
    gameInfo.clearRoomPlayers();
    if (c.inRoom) gameInfo.setRoomPlayer(player(c.target));
    Search search(c.searchValue);
    // A null search differs from one that answers 0: without a search, being in the room is
    // enough. The search lives for one pass, and the next pass sets the pointer again before its
    // click.
    menu.setFriendSearch(c.searchValue < 0 ? nullptr : &search);
    std::vector<bool> flags;
    CGameMenu::TransMakers makers;
    // The maker stores the two flags and returns null, so the menu's decision is tested without
    // starting a transaction.
    makers.selectPlayer = [&flags](Net::INet*, IGuiMgr*, CChat*, int, bool notSelf, bool gift) {
      flags = {notSelf, gift};
      return static_cast<CTransactionHandle*>(nullptr);
    };
    menu.setTransMakers(makers);
    menu.showPlayerMenu(player(c.target));
    menu.onClickedMenuItem(4);
    EXPECT_EQ(flags, (std::vector<bool>{c.notSelf, c.gift}));
  }
}

// Item 22 acts by who is singing: the own player's click sends a room score, while a click on
// another singer sends giveOffMic with that id.
TEST_F(GameMenuTest, LeavePerformanceMicOwnOrAnother) {
  grant({13});
  Net::_tNetMicOrderItem singer;
  singer.idx = kSelf;
  gameInfo.setSingerMicInfo(singer);
  menu.showMicOrderMenu(player(kSelf));
  log.clear();
  menu.onClickedMenuItem(22);
  std::vector<kit::Call> scores = log.of("INet", "roomScore");
  ASSERT_EQ(scores.size(), 1u);
  // The singer has to change together with the target, since 22 is offered only for the player who
  // is singing.
  singer.idx = kOther;
  gameInfo.setSingerMicInfo(singer);
  menu.showMicOrderMenu(player(kOther));
  // The calls of the first click must not appear in the exact list below.
  log.clear();
  menu.onClickedMenuItem(22);
  EXPECT_EQ(log.lines({"INet"}), std::vector<std::string>{"INet.giveOffMic(2)"});
}

}  // namespace
