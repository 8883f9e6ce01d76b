// The room manager over recording windows, a recording network and recording states of a
// real client machine: the pages and locks by role and option, the page requests, the
// settings sent and the answers to applications.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "clientkit/EventStates.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/main/ClientMachine.h"
#include "support/TempDir.h"

namespace {

// The expected network calls and the mail text spell this id out as 77, so a change here needs the
// same change in those strings.
const int kRoom = 77;

// A "rightEx.xml" granting the options to every plain role (position 0) and the owner.
std::string rights(const std::vector<int>& options) {
  // No options give "<rights></rights>", a file that grants nothing. {17, 18} gives two
  // rightdetail elements, one per option.
  std::string xml = "<rights>";
  for (int option : options)
    xml += "<rightdetail type=\"1\" optionid=\"" + std::to_string(option) +
           "\"><USER userid=\"0\" property=\"1\"/></rightdetail>";
  return xml + "</rights>";
}

// Catches system prompts by overriding the display hook. Each is kept as the channel, a space and
// the text, so a prompt on channel 2 begins with "2 ".
class PromptChat : public CChat {
 public:
  std::vector<std::string> prompts;

 protected:
  void _showSystemPrompt(int channel, const std::string& text) override {
    prompts.push_back(std::to_string(channel) + " " + text);
  }
};

// Keeps a room manager together with everything it points to. The recorders for windows and
// network share one log, so calls to both can be compared in a single order. setRole changes the
// player in place, while grant rebuilds the permissions and the manager.
class RoomManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The event states are shared between tests, so they are reset before the machine is built and
    // once more in TearDown.
    kit::resetEventStates();
    // The alias makes the machine use the recording kit::EventState, which is how tests see the
    // events that the manager raises.
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::EventState>());
    ClientMachine::set(machine.get());
    Net::_tNetRoomInfo room;
    room.roomId = kRoom;
    room.name = "Room";
    room.panelFlag4 = 1;
    gameInfo.setRoomInfo(room);
    setRole(1005);
    // This call also creates the manager, so it is needed even though it grants no option. Without
    // it the manager pointer would still be null when a test starts.
    grant({});
  }
  void TearDown() override {
    // The global pointer is cleared before the machine is destroyed, so that it never refers to a
    // dead object.
    ClientMachine::set(nullptr);
    machine.reset();
    kit::resetEventStates();
  }

  void setRole(int role) {
    Net::_tNetPlayerInfo self;
    self.idx = 1;
    self.roleCode = uint32_t(role);
    // Role 1005 belongs to no room and gets 0. The other roles are members of kRoom.
    self.memberRoomId = role == 1005 ? 0u : uint32_t(kRoom);
    gameInfo.setSelfInfo(self);
  }
  // Writes a new rights file, loads it and builds a new manager on the result. The manager has to
  // come last, because it works with the raw permissions pointer and the previous object is gone
  // once permissions is reassigned. Anything set on the old manager, such as its makers, is lost.
  void grant(const std::vector<int>& options) {
    dir = std::make_unique<testsupport::TempDir>("lumora_roommgr");
    dir->write("rightEx.xml", rights(options));
    permissions = std::make_unique<CPermissionManagerEx>();
    ASSERT_TRUE(permissions->load(dir->path()));
    manager = std::make_unique<CRoomManager>(&gui, &net, &gameInfo, permissions.get(), &chat, nullptr);
  }

  // The window's state after openWindow: pages ('+' enabled, '-' disabled), settings and
  // text groups ('L' locked, 'o' open), icon page, application page ('R' read-only, 'W'
  // writable, 'x' untouched) and the black-list add.
  std::string opened() {
    // Clearing first limits the log to this one opening.
    log.clear();
    manager->openWindow();
    // A '?' left in the result means that the window was never told about that slot. The
    // application page starts with "x" instead, since being left untouched is an expected outcome
    // there.
    std::string pages(7, '?'), set(8, '?'), text(7, '?'), icon = "?", apply = "x", black = "?";
    for (const kit::Call& call : log.of("IGuiRoomManager")) {
      // If a slot is reported more than once, the last call wins. at() throws on an index beyond
      // the string, so an unexpected page or item number fails the test instead of writing out of
      // bounds.
      if (call.op == "setPageRequest") pages.at(size_t(call.arg<int>(0))) = call.arg<bool>(1) ? '+' : '-';
      if (call.op == "setRoomSetItemLocked") set.at(size_t(call.arg<int>(0))) = call.arg<bool>(1) ? 'L' : 'o';
      if (call.op == "setRoomTextItemLocked") text.at(size_t(call.arg<int>(0))) = call.arg<bool>(1) ? 'L' : 'o';
      if (call.op == "showSharePage") icon = call.arg<bool>(0) ? "icon" : "noicon";
      if (call.op == "setApplyLocked") apply = call.arg<bool>(0) ? "R" : "W";
      if (call.op == "setBlackLocked") black = call.arg<bool>(0) ? "L" : "o";
    }
    return pages + " " + set + " " + text + " " + icon + " " + apply + " " + black;
  }

  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  kit::RecINet net{&log};
  CGameInfo gameInfo;
  PromptChat chat;
  std::unique_ptr<testsupport::TempDir> dir;
  std::unique_ptr<CPermissionManagerEx> permissions;
  std::unique_ptr<CRoomManager> manager;
  std::unique_ptr<ClientMachine::Machine> machine;
};

TEST_F(RoomManagerTest, OpenWindowShowsPagesAndLocksByRoleAndOption) {
  struct Case {
    int role;
    std::vector<int> options;
    std::string window;
  };
  // With no option, role 1005 has pages 0, 3 and 5. Options 19, 17 and 25 add pages 1, 2 and 4,
  // while role 1000 gets page 6 and the icon page without any option. One option can open several
  // slots: 26 opens settings 1 and 2, and 33 opens texts 2, 5 and 6. Option 17 alone leaves the
  // application page read-only, and 18 beside it makes it writable.
  const std::vector<Case> cases = {
      {1005, {}, "+--+-+- LLLLLLLL LLLLLLL noicon x L"},       {1000, {}, "+--+-++ LLLLLLLL LLLLLLL icon x L"},
      {1005, {31}, "+--+-+- oLLLLLLL LLLLLLL noicon x L"},     {1005, {26}, "+--+-+- LooLLLLL LLLLLLL noicon x L"},
      {1005, {30}, "+--+-+- LLLoLLLL LLLLLLL noicon x L"},     {1005, {29}, "+--+-+- LLLLoLLL LLLLLLL noicon x L"},
      {1005, {28}, "+--+-+- LLLLLoLL LLLLLLL noicon x L"},     {1005, {27}, "+--+-+- LLLLLLoL LLLLLLL noicon x L"},
      {1005, {34}, "+--+-+- LLLLLLLo LLLLLLL noicon x L"},     {1005, {32}, "+--+-+- LLLLLLLL oLLoLLL noicon x L"},
      {1005, {35}, "+--+-+- LLLLLLLL LoLLoLL noicon x L"},     {1005, {33}, "+--+-+- LLLLLLLL LLoLLoo noicon x L"},
      {1005, {19}, "++-+-+- LLLLLLLL LLLLLLL noicon x L"},     {1005, {17}, "+-++-+- LLLLLLLL LLLLLLL noicon R L"},
      {1005, {17, 18}, "+-++-+- LLLLLLLL LLLLLLL noicon W L"}, {1005, {25}, "+--+++- LLLLLLLL LLLLLLL noicon x L"},
      {1005, {9}, "+--+-+- LLLLLLLL LLLLLLL noicon x o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.role) + " option " + (c.options.empty() ? "none" : std::to_string(c.options[0])));
    setRole(c.role);
    // Rebuilds the manager for each case, so nothing from the previous window state carries over.
    grant(c.options);
    EXPECT_EQ(opened(), c.window);
    // opened() cleared the log, so this counts the show calls of the present case alone.
    EXPECT_EQ(log.count("IGuiRoomManager", "show"), 1u);
  }
}

TEST_F(RoomManagerTest, SelectingAPageAsksForItsList) {
  // Only pages 1 and 4 ask the network for a list. The last two rows show that the low byte picks
  // the page: 0x0101 acts like page 1 and 0x0204 like page 4.
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {0, {}},
      {1, {"INet.getRoomMemberList()"}},
      {2, {}},
      {3, {}},
      {4, {"INet.getRoomBlackList()"}},
      {0x0101, {"INet.getRoomMemberList()"}},
      {0x0204, {"INet.getRoomBlackList()"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    log.clear();
    manager->onSelectPage(c.first);
    EXPECT_EQ(log.lines({"INet"}), c.second);
  }
}

TEST_F(RoomManagerTest, AnEmptyPasswordIsAnnouncedAndStillSent) {
  Gui::_tGuiRoomSet settings;
  settings.name = "New";
  // The password is switched on while its text stays empty, the combination that triggers the
  // prompt.
  settings.passwordOn = true;
  settings.switch1 = true;
  settings.switch3 = true;
  settings.switch5 = true;
  settings.switch6 = false;  // the room's own switch is sent
  manager->setRoomInfo(settings);
  // The leading "2 " is the channel number that PromptChat puts before the text.
  EXPECT_EQ(chat.prompts, (std::vector<std::string>{"2 密码为空，本次设置房间密码失败！"}));
  const std::vector<kit::Call> sent = log.of("INet", "setRoomInfo");
  ASSERT_EQ(sent.size(), 1u);
  // The empty place between two commas is the empty password. The prompt does not hold the request
  // back, so exactly one call must still go out.
  EXPECT_EQ(sent[0].text(), "setRoomInfo(77, New, 1, , 1, 1, 1, 0, 1, 0)");

  // The earlier prompt is removed first, so that an empty list after the second call proves that a
  // filled password causes none.
  chat.prompts.clear();
  settings.password = "pw";
  manager->setRoomInfo(settings);
  EXPECT_TRUE(chat.prompts.empty());
}

TEST_F(RoomManagerTest, RefusalsSendOneMailEachInListOrder) {
  std::vector<std::string> order;
  // The hook runs while the event is being raised. It can therefore note how many refusals have
  // been logged by then, which a look at the log afterwards could not tell.
  kit::EventState::action = [&](StateMachine::_StateBase&, const kit::Call& call) {
    // Other events pass through the same hook, and their arguments must not be read as a mail.
    if (call.op != "eventGuiEmailOnSendEmail") return;
    // The mail arrives as a pointer, so its fields are copied into a string here and the pointer
    // is not kept beyond the hook.
    const Gui::_tEmailSend* mail = call.arg<const Gui::_tEmailSend*>(0);
    order.push_back(std::to_string(mail->receiverId) + " " + mail->receiverName + " " + mail->subject + " after " +
                    std::to_string(log.count("INet", "refuseApply")));
    EXPECT_EQ(mail->content, "用户 " + mail->receiverName +
                                 ":\n  您的会员申请被[77]房间管理员拒绝,现在开始24小时内不得再向该房间申请！");
  };
  // A std::map is walked in ascending key order, which fixes the order of requests and mails as 3,
  // 5, 9.
  const std::map<int, std::string> applies = {{3, "c"}, {5, "e"}, {9, "i"}};
  manager->answerMemberApply(applies, false);
  EXPECT_EQ(log.lines({"INet"}), (std::vector<std::string>{"INet.refuseApply(3, 77)", "INet.refuseApply(5, 77)",
                                                           "INet.refuseApply(9, 77)"}));
  // "5 e ... after 2" means that two refusals had been sent when the second mail went out. Each
  // mail thus follows its own refusal and comes before the next one.
  EXPECT_EQ(order, (std::vector<std::string>{"3 c 系统邮件 after 1", "5 e 系统邮件 after 2", "9 i 系统邮件 after 3"}));

  log.clear();
  order.clear();
  // Accepting goes through the same list with acceptApply, and the hook must see no mail at all.
  manager->answerMemberApply(applies, true);
  EXPECT_EQ(log.lines({"INet"}), (std::vector<std::string>{"INet.acceptApply(3, 77)", "INet.acceptApply(5, 77)",
                                                           "INet.acceptApply(9, 77)"}));
  EXPECT_TRUE(order.empty());
}

TEST(RoomManagerMail, ALongNameIsCutOnAWholeCharacter) {
  // Two names of at least 300 bytes: one of single-byte letters, and one of multi-byte characters
  // where a cut at an arbitrary byte could split a character.
  for (const std::string& name : {std::string(300, 'a'), [] {
                                    std::string wide;
                                    while (wide.size() < 300) wide += "阿";
                                    return wide;
                                  }()}) {
    const std::string body = CRoomManager::refusalText(name, 77);
    // The upper bound is the longest body allowed, 199 bytes. The lower bound makes sure that the
    // name is shortened only as far as needed and not dropped altogether.
    EXPECT_LE(body.size(), 199u);
    EXPECT_GT(body.size(), 190u);
    // Every character whole: the text splits into GBK characters to its very end.
    size_t at = 0;
    while (at < body.size()) at += CChat::gbkCharLength(body, at);
    // Stepping by character length must land exactly on the end. A cut inside a character would
    // put the later steps out of line with the text.
    EXPECT_EQ(at, body.size());
    // The greeting takes 5 bytes in GBK: two characters of 2 bytes and one space. What remains is
    // the fixed text after the name, and it must close the body unshortened, so the name alone
    // gives way to the limit.
    const std::string tail = CRoomManager::refusalText("", 77).substr(5);  // without "用户 "
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
  }
}

// A handle that only keeps what its maker received.
class MadeHandle : public CTransactionHandle {
 public:
  explicit MadeHandle(std::string made) { m_name = std::move(made); }
  void onEvent(CTransactionEvent&) override {}
  // Stays unfinished for good, so the handle count checked later does not depend on a transaction
  // coming to its end.
  bool isFinished() override { return false; }
};

TEST_F(RoomManagerTest, TheButtonsHandTheirTransactionsToTheManager) {
  std::vector<std::string> made;
  // Turns the four service pointers into words by comparing them with the fixture's objects. "net
  // gui info rights" means that all four are right, and a "?" marks the one that is not.
  auto services = [&](Net::INet* n, IGuiMgr* g, CGameInfo* i, CPermissionManagerEx* p) {
    return std::string(n == &net ? "net" : "?") + (g == &gui ? " gui" : " ?") + (i == &gameInfo ? " info" : " ?") +
           (p == permissions.get() ? " rights" : " ?");
  };
  // The makers capture this test's locals by reference, so they may be called only while the test
  // body is running.
  CRoomManager::TransMakers makers;
  makers.roomBlackAdd = [&](Net::INet* n, IGuiMgr* g, CGameInfo* i, int id, CPermissionManagerEx* p) {
    made.push_back("black " + services(n, g, i, p) + " " + std::to_string(id));
    return new MadeHandle(made.back());
  };
  makers.memberItem = [&](Net::INet* n, IGuiMgr* g, CGameInfo* i, int id, int role, CPermissionManagerEx* p) {
    made.push_back("member " + services(n, g, i, p) + " " + std::to_string(id) + " " + std::to_string(role));
    return new MadeHandle(made.back());
  };
  makers.setPermission = [&](Net::INet* n, IGuiMgr* g, CGameInfo* i, int id, int role, CPermissionManagerEx* p) {
    made.push_back("role " + services(n, g, i, p) + " " + std::to_string(id) + " " + std::to_string(role));
    return new MadeHandle(made.back());
  };
  // The room manager is not handed this object, yet its handles are counted here. It therefore has
  // to exist before a button is pressed.
  auto transactions = std::make_unique<CTransactionMgr>();
  manager->setTransMakers(makers);
  manager->addRoomBlackByButton(4);
  // Checked after each of the first two buttons, so that the one request at the end can be tied to
  // setPermissionByButton.
  EXPECT_TRUE(log.lines({"INet"}).empty());
  manager->clickMemberItem(5, 1003);
  EXPECT_TRUE(log.lines({"INet"}).empty());
  manager->setPermissionByButton(6, 1002);
  EXPECT_EQ(made, (std::vector<std::string>{"black net gui info rights 4", "member net gui info rights 5 1003",
                                            "role net gui info rights 6 1002"}));
  // One handle for each button press. Of the three, only the permission button also asks the
  // network for the player, here id 6.
  EXPECT_EQ(transactions->handleCount(), 3u);
  EXPECT_EQ(log.lines({"INet"}), std::vector<std::string>{"INet.queryPlayerInfo(6)"});
}

TEST_F(RoomManagerTest, WithoutMakersTheButtonsStartNothing) {
  // The manager from SetUp has not been given makers. The transaction manager exists, so a count
  // of 0 comes from the missing makers and not from a missing place to put the handles.
  auto transactions = std::make_unique<CTransactionMgr>();
  manager->addRoomBlackByButton(4);
  manager->clickMemberItem(5, 1003);
  manager->setPermissionByButton(6, 1002);
  EXPECT_EQ(transactions->handleCount(), 0u);
}

TEST_F(RoomManagerTest, EachReportRaisesItsEvent) {
  CRoomManager& m = *manager;
  // The five role reports share one event and differ in the number they send, from 1005 for
  // removing a membership down to 1001 for a deputy. Event names are compared literally, even
  // where they differ from the method: onRequestPassword raises
  // eventGuiRoomManagerOnShowMemberMgr.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { m.onSaveRoomSet(Gui::_tGuiRoomSet()); }, "eventGuiRoomManagerOnAction1({})"},
      {[&] { m.onSaveRoomTexts("n", "w"); }, "eventGuiRoomManagerOnAction2(n, w)"},
      {[&] { m.onSendRoomNotice("t"); }, "eventGuiRoomManagerOnAction3(t)"},
      {[&] { m.onAddBlack(4); }, "eventGuiRoomManagerOnAction4(4)"},
      {[&] { m.onRemoveBlack(5); }, "eventGuiRoomManagerOnAction5(5)"},
      {[&] { m.onRemoveMembership(6, "a"); }, "eventGuiRoomManagerOnSetPermission(6, a, 1005)"},
      {[&] { m.onSetRoleMember(6, "a"); }, "eventGuiRoomManagerOnSetPermission(6, a, 1004)"},
      {[&] { m.onSetRoleAssistant(6, "a"); }, "eventGuiRoomManagerOnSetPermission(6, a, 1003)"},
      {[&] { m.onSetRoleHost(6, "a"); }, "eventGuiRoomManagerOnSetPermission(6, a, 1002)"},
      {[&] { m.onSetRoleDeputy(6, "a"); }, "eventGuiRoomManagerOnSetPermission(6, a, 1001)"},
      {[&] { m.onSelectMember(7, 1003); }, "eventGuiRoomManagerOnSelectMember(7, 1003)"},
      {[&] {
         // Structures and maps are printed as {}, so this row checks the event and the answer 1
         // but not the names inside the map.
         m.onAnswerApplies({{1, "x"}}, 1);
       },
       "eventGuiRoomManagerOnAction12({}, 1)"},
      {[&] { m.onChangeRoomIcon("f.png"); }, "eventGuiRoomManagerOnChangeRoomIcon(f.png)"},
      {[&] { m.onSearchMember("k"); }, "eventGuiRoomManagerOnAction14(k)"},
      {[&] { m.onSearchApply("k"); }, "eventGuiRoomManagerOnAction15(k)"},
      {[&] { m.onCollectShare(); }, "eventGuiRoomManagerAction16()"},
      {[&] { m.onRequestShareLog(); }, "eventGuiRoomManagerAction17()"},
      {[&] { m.onRequestPassword(); }, "eventGuiRoomManagerOnShowMemberMgr()"},
      {[&] { m.onRefreshApplies(); }, "eventGuiRoomManagerAction19()"},
      {[&] { m.onShown(); }, "eventGuiRoomManagerOnShow()"},
      {[&] { m.onHidden(); }, "eventGuiRoomManagerOnHide()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    // The recorded events are shared, so the previous case's event has to go before the next
    // report is made.
    kit::eventCalls().clear();
    c.first();
    // An assertion and not an expectation, because the next line reads element 0. It also rejects
    // a report that raises a second event.
    ASSERT_EQ(kit::eventCalls().calls.size(), 1u);
    EXPECT_EQ(kit::eventCalls().calls[0].text(), c.second);
  }
}

TEST_F(RoomManagerTest, MessageOneRefreshesThePlayerInTheWindow) {
  Gui::_tGuiPlayerInfo record;
  // Pairs of message number and expected refreshes: message 1 refreshes once, while 6 and 7 are
  // ignored even though they carry the same record.
  const std::vector<std::pair<int, size_t>> cases = {{1, 1u}, {6, 0u}, {7, 0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    log.clear();
    CDataPack pack;
    // The pack carries the address and not the record, so the record must live until the message
    // has been handled.
    pack.writePointer(&record);
    manager->onMsg(c.first, pack);
    EXPECT_EQ(log.count("IGuiRoomManager", "updatePlayerInfo"), c.second);
  }
  log.clear();
  // Message 1 without a record inside must be ignored. Nothing may be read from the empty pack as
  // if it were a pointer.
  CDataPack empty;
  manager->onMsg(1, empty);
  EXPECT_EQ(log.count("IGuiRoomManager", "updatePlayerInfo"), 0u);
}

TEST_F(RoomManagerTest, RowsAndRequestsReachTheirSlots) {
  // The fields get values that are mostly different from one another, so that a mix-up between two
  // of them shows in the joined strings further down.
  Net::_tNetRoomMemberItem member;
  member.idx = 3;
  member.nick = "m";
  member.roleCode = 1004;
  member.online = 1;
  member.male = 0;
  Net::_tNetMemberApplyInfo apply;
  apply.idx = 4;
  apply.nick = "a";
  apply.level = 9;
  apply.male = 1;
  apply.text = "hi";
  Net::_tNetRoomBlackItem black;
  black.idx = 5;
  black.nick = "b";
  black.level = 2;
  black.male = 1;
  log.clear();
  manager->addMember(member);
  manager->deleteMember(3);
  manager->setMemberPermission(3, 1002);
  manager->addMemberApply(apply);
  manager->deleteMemberApply(4);
  manager->addBlack(black);
  manager->deleteBlack(5);
  // The result carries no row. It makes the window refresh its black list instead of adding an
  // entry.
  manager->onAddBlackResult();
  manager->hideWindow();
  manager->resetWindow();
  manager->setRoomTexts("n", "w");
  manager->sendRoomNotice("t");
  manager->deleteRoomBlack(5);
  // Both interfaces are read from the one log, so this checks the order across them as well as the
  // arguments.
  EXPECT_EQ(
      log.lines({"IGuiRoomManager", "INet"}),
      (std::vector<std::string>{
          "IGuiRoomManager.addMember({})", "IGuiRoomManager.removeMember(3)", "IGuiRoomManager.setMemberRole(3, 1002)",
          "IGuiRoomManager.addApply({})", "IGuiRoomManager.removeApply(4)", "IGuiRoomManager.addBlack({})",
          "IGuiRoomManager.removeBlack(5)", "IGuiRoomManager.refreshBlacks()", "IGuiRoomManager.hide()",
          "IGuiRoomManager.clear()", "INet.setRoomTexts(n, w)", "INet.sendRoomNotice(t)", "INet.delRoomBlack(5)"}));
  // The list above prints a row as {}, so the record is taken from the logged call and its fields
  // are checked one by one. "3m100410" reads as id 3, name m, role 1004, online 1, sex 0.
  const Gui::_tGuiRoomMemberMgr m = log.of("IGuiRoomManager", "addMember")[0].arg<Gui::_tGuiRoomMemberMgr>(0);
  EXPECT_EQ(
      std::to_string(m.playerId) + m.name + std::to_string(m.role) + std::to_string(m.online) + std::to_string(m.sex),
      "3m100410");
  const Gui::_tGuiRoomMemberApply a = log.of("IGuiRoomManager", "addApply")[0].arg<Gui::_tGuiRoomMemberApply>(0);
  // Reads as id 4, name a, level 9, sex 1 and the text "hi".
  EXPECT_EQ(std::to_string(a.playerId) + a.name + std::to_string(a.level) + std::to_string(a.sex) + a.applyText,
            "4a91hi");
  const Gui::_tGuiRoomBlack b = log.of("IGuiRoomManager", "addBlack")[0].arg<Gui::_tGuiRoomBlack>(0);
  // Reads as id 5, name b, level 2, sex 1.
  EXPECT_EQ(std::to_string(b.playerId) + b.name + std::to_string(b.level) + std::to_string(b.sex), "5b21");
}

TEST_F(RoomManagerTest, RegisteringListensToWindow22AndTheMessages) {
  // Must work while no message centre exists. Its window registration is cleared from the log
  // below, so that only the second call is counted.
  manager->registerListener();  // without a message centre only the window
  // Created between the two calls, because registerListener can join the centre only if it is
  // already there. The centre is not passed in as an argument.
  CMsgCenter centre;
  log.clear();
  manager->registerListener();
  const std::vector<kit::Call> calls = log.of("IGuiMgr", "registerListener");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arg<unsigned short>(0), 22);
  Gui::_tGuiPlayerInfo record;
  CDataPack pack;
  pack.writePointer(&record);
  centre.sendMsg(1, pack);
  EXPECT_EQ(log.count("IGuiRoomManager", "updatePlayerInfo"), 1u);
  // A null handler must be accepted without effect on the one that is registered.
  CRoomManager::unregisterMsgHandler(nullptr);
  CRoomManager::unregisterMsgHandler(manager.get());
  centre.sendMsg(1, pack);
  // The count stays at 1 from the first message, so the second one no longer reached the manager.
  EXPECT_EQ(log.count("IGuiRoomManager", "updatePlayerInfo"), 1u);
}

}  // namespace
