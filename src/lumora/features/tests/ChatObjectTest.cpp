// The chat object: the sending rules, the incoming lines with the automatic reply, the
// system texts and the room announcements, on the recording windows.
#include <tinyxml.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "ChatFixture.h"
#include "clientkit/StoreDoubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/ChatMarkup.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/IStoreHost.h"
#include "support/NullGui.h"

namespace {

using chattest::g_now;

// Wires one chat object to the recording windows and the recording net, so each test reads its
// result from the call log. Unless a test changes it, the clock stands still between two sends.
class ChatObjectTest : public chattest::ChatFixture {
 protected:
  // The base fixture has to be set up first, since the word filter handed to the chat comes from
  // it. Room 5 is the current room that the club cases compare the role's room with.
  void SetUp() override {
    ChatFixture::SetUp();
    chat.setWordFilter(words.get());
    Net::_tNetRoomInfo room;
    room.roomId = 5;
    gameInfo.setRoomInfo(room);
  }
  Gui::_tGuiChatInfo line(int channel, int targetId = CChat::kEveryone, const std::string& target = "") {
    Gui::_tGuiChatInfo record;
    record.channel = channel;
    record.targetId = targetId;
    record.target = target;
    return record;
  }
  // Types the text into the edit and sends it. True means that the line was kept and did not go
  // out, false that it was sent.
  bool send(const std::string& text, const Gui::_tGuiChatInfo& record) {
    gui.chat.type(text);
    return chat.sendChat(self, record);
  }
  // Builds the expected wire form with the same helpers for start and end. Type 0 is an ordinary
  // line, type 1 an automatic reply.
  static std::string markupOf(const std::string& body, int type = 0) {
    std::string markup;
    beginChatMsg(markup, type);
    markup += body;
    endChatMsg(markup);
    return markup;
  }

  // The chat keeps pointers to objects of the base fixture. As members of the derived class, the
  // chat and the settings are destroyed before those objects.
  CChat chat{&gui, &net, &gameInfo, &players};
  CChatSet settings{&gui};
};

// A line is refused if it equals the last one sent and at most 30000 ms have passed. From 1000 to
// 31000 is exactly 30000, so "hi" is refused; at 31001 it goes out. At 31003 "hi" passes although
// it was sent 2 ms earlier, because "yo" came in between: only the last sent line is compared.
TEST_F(ChatObjectTest, TheSameLineWithinThirtySecondsIsRefused) {
  // Starts 4096 ms before the 32-bit tick count wraps. Adding 30000 gives tick 25904, so only an
  // unsigned difference still yields 30000; comparing the ticks directly would get the interval
  // wrong.
  const uint32_t wrapStart = 0xFFFFF000u;
  struct Step {
    uint32_t tick;
    const char* text;
    bool refused;
  } const steps[] = {
      {1000, "hi", false},
      {31000, "hi", true},   // at most 30 s: refused
      {31001, "hi", false},  // the refusal did not restart the interval
      {31002, "yo", false},
      {31003, "hi", false},
      {31004, "hi", true},
      {wrapStart, "w", false},
      {wrapStart + 30000u, "w", true},
      {wrapStart + 30001u, "w", false},  // past 2^32
  };
  size_t sentCount = 0;
  for (const Step& step : steps) {
    g_now = step.tick;
    log.clear();
    EXPECT_EQ(send(step.text, line(3)), step.refused) << step.tick << " " << step.text;
    EXPECT_EQ(log.count("IGuiChat", "showSendError"), step.refused ? 1u : 0u) << step.tick;
    if (step.refused) {
      EXPECT_EQ(log.of("IGuiChat", "showSendError")[0].arg<unsigned>(0), 1u);
    } else {
      ++sentCount;
      // The log was cleared for this step, so one entry means one send. The assertion guards the
      // index on the next line.
      ASSERT_EQ(sent("chatToRoom").size(), 1u);
      EXPECT_EQ(sent("chatToRoom")[0], markupOf(kit::inputMarkup("FFFFFFFF", step.text)));
    }
  }
  EXPECT_EQ(sentCount, 6u);
}

// The club channel needs both a role room equal to the current room 5 and a role other than 1005.
// Role 1006 gets no exception: it is refused with room 6 and sent with room 5. The private channel
// needs a single target, and the room channel takes anyone.
TEST_F(ChatObjectTest, ChannelsAndTargets) {
  struct Case {
    const char* what;
    int channel;
    int targetId;
    uint32_t memberRoomId;
    uint32_t roleCode;
    const char* prompt;  // null: sent
    const char* op;
  } const cases[] = {
      {"private to everyone", 1, CChat::kEveryone, 0, 1005, "您无法在私聊频道进行公聊，请选择房间公聊频道！",
       "chatToUser"},
      {"club elsewhere", 2, CChat::kEveryone, 6, 1000, "您没有加入任何俱乐部！", "chatToClub"},
      {"club as a user", 2, CChat::kEveryone, 5, 1005, "您没有加入任何俱乐部！", "chatToClub"},
      {"club as a GM elsewhere", 2, CChat::kEveryone, 6, 1006, "您没有加入任何俱乐部！", "chatToClub"},
      {"club as a GM at home", 2, CChat::kEveryone, 5, 1006, nullptr, "chatToClub"},
      {"club as a member", 2, CChat::kEveryone, 5, 1004, nullptr, "chatToClub"},
      {"room", 3, CChat::kEveryone, 0, 1005, nullptr, "chatToRoom"},
  };
  int n = 0;
  for (const Case& c : cases) {
    self.memberRoomId = c.memberRoomId;
    self.roleCode = c.roleCode;
    log.clear();
    // The running number makes each text different. With a clock that does not move, equal texts
    // would be refused as repeats and hide the channel rule.
    const bool kept = send("line " + std::to_string(n++), line(c.channel, c.targetId));
    EXPECT_EQ(kept, c.prompt != nullptr) << c.what;
    EXPECT_EQ(sent(c.op).size(), c.prompt ? 0u : 1u) << c.what;
    if (c.prompt) {
      EXPECT_EQ(rows("IGuiChat", 2), (std::vector<std::string>{std::string("[系统提示] ") + c.prompt}));
    }
  }
  // An unknown channel keeps the line, just as a refusal does.
  EXPECT_TRUE(send("other", line(9)));  // no such channel
}

// The black list is asked before anything reaches the net, and the refusal is told in the public
// view, number 2.
TEST_F(ChatObjectTest, APrivateLineGoesToTheTargetAndIsEchoed) {
  gui.double_getFriendList().answer("isBlack", true);
  EXPECT_TRUE(send("hi", line(1, 12, "Tom")));
  EXPECT_TRUE(log.of("INet").empty());
  EXPECT_EQ(rows("IGuiChat", 2),
            (std::vector<std::string>{"[系统提示] 用户Tom(12) 在您的黑名单中，聊天信息无法发送！"}));

  gui.double_getFriendList().answer("isBlack", false);
  log.clear();
  // The same "hi" goes out at an unchanged clock, so a line stopped by the black list is not
  // remembered as the last one sent.
  EXPECT_FALSE(send("hi", line(1, 12, "Tom")));
  ASSERT_EQ(log.count("INet", "chatToUser"), 1u);
  EXPECT_EQ(log.of("INet", "chatToUser")[0].arg<int>(0), 12);
  for (int channel : {0, 1, 2})
    EXPECT_EQ(rows("IGuiChat", channel), (std::vector<std::string>{"我 对 Tom(12) 说：hi"}));
  // Private, public, club: the order of the echo's rows.
  std::vector<int> order;
  for (const kit::Call& call : log.of("IGuiChat", "insertBeginRow")) order.push_back(call.arg<int>(0));
  EXPECT_EQ(order, (std::vector<int>{0, 2, 1}));
}

// The filter runs before the markup is built: the edit gets the starred text back and the wire
// carries the same text. Stars are counted by character, not by byte, so the two-character word
// becomes two stars.
TEST_F(ChatObjectTest, TheInputIsFilteredAndTheCrownFontRestored) {
  self.vipLevel = 100;
  EXPECT_FALSE(send("你是坏蛋", line(3)));
  ASSERT_EQ(log.count("IGuiChat", "setEditText"), 1u);
  EXPECT_EQ(log.of("IGuiChat", "setEditText")[0].arg<std::string>(0), "你是**");
  EXPECT_EQ(sent("chatToRoom"), (std::vector<std::string>{markupOf(kit::inputMarkup("FFFF7F00", "你是**"))}));
  std::vector<std::string> colours;
  // The font is set twice, first to the crown colour for level 100 and then back to white. Without
  // the second call the edit would keep the crown colour after the send.
  for (const kit::Call& call : log.of("IGuiChat", "setFont")) {
    const auto& font = call.arg<Gui::_tChatFont>(0);
    EXPECT_EQ(font.size, 1);
    EXPECT_EQ(font.sizeName, "默认字号");
    EXPECT_EQ(font.font, "simhei_chat");
    colours.push_back(font.colour);
  }
  EXPECT_EQ(colours, (std::vector<std::string>{"FFFF7F00", "FFFFFFFF"}));
}

// The reply is sent and echoed before the incoming line is shown, so the private view lists the
// answer above the line it answers.
TEST_F(ChatObjectTest, AnIncomingPrivateLineIsAnsweredFirst) {
  settings.load(dir.file("user_partial.xml"));
  // The line break at the end of the stored text does not reach the reply, while the blank between
  // the words travels as a character reference.
  settings.save(1, 1, 1, 1, 1, "back soon\n");
  // The reply takes its colour from the edit's font, which is why this value comes back in the
  // expected markup.
  gui.chat.setFontColour("ff00ff00");
  log.clear();
  chat.showPrivateChat(self, &settings, 12, "Tom", markupOf("<txt type=\"txt\">hi</txt>"));
  ASSERT_EQ(log.count("INet", "chatToUser"), 1u);
  const kit::Call reply = log.of("INet", "chatToUser")[0];
  EXPECT_EQ(reply.arg<int>(0), 12);
  EXPECT_EQ(reply.arg<std::string>(1),
            markupOf("<txt type=\"txt\" fontid=\"1\" colour=\"ff00ff00\">back&#32;soon</txt>", 1));
  // Compares positions in the log, which pins the order across two different interfaces.
  EXPECT_LT(firstCall("INet", "chatToUser"), firstCall("IGuiChat", "insertBeginRow"));
  EXPECT_EQ(rows("IGuiChat", 0), (std::vector<std::string>{"我 对 Tom(12) 说：back soon", "Tom(12) 对 我 说：hi"}));
  ASSERT_EQ(log.count("IGuiChat", "addTarget"), 1u);
  EXPECT_EQ(log.of("IGuiChat", "addTarget")[0].text(), "addTarget(12, Tom)");
  EXPECT_GT(firstCall("IGuiChat", "addTarget"), firstCall("IGuiChat", "insertEndRow"));

  // An automatic reply is never answered.
  log.clear();
  // Type 1 in the markup is what stops the answer. Without that check two clients with automatic
  // replies would answer each other without end.
  chat.showPrivateChat(self, &settings, 12, "Tom", markupOf("<txt type=\"txt\">away</txt>", 1));
  EXPECT_EQ(log.count("INet"), 0u);
  EXPECT_EQ(rows("IGuiChat", 0), (std::vector<std::string>{"Tom(12) 对 我 说：away"}));
}

// The word list also holds "colour", which is an attribute name in the markup. Filtering the
// finished markup would star the attribute as well, so the text has to be filtered first and
// wrapped afterwards.
TEST_F(ChatObjectTest, TheReplyTextIsFilteredBeforeItIsWrapped) {
  settings.load(dir.file("user_partial.xml"));
  settings.save(1, 1, 1, 1, 1, "my colour & \"坏蛋\"\n");
  chat.showPrivateChat(self, &settings, 12, "Tom", markupOf("<txt type=\"txt\">hi</txt>"));
  const std::vector<std::string> replies = sent("chatToUser");
  ASSERT_EQ(replies.size(), 1u);
  TiXmlDocument doc;
  // The legacy encoding makes the parser take the bytes as they are instead of reading the GBK
  // text as UTF-8. That the result parses shows that the ampersand and the quotes were escaped.
  doc.Parse(replies[0].c_str(), nullptr, TIXML_ENCODING_LEGACY);
  ASSERT_FALSE(doc.Error()) << replies[0];
  const TiXmlElement* run = doc.FirstChildElement("msg")->FirstChildElement("txt");
  ASSERT_NE(run, nullptr);
  // The attribute is still found under its own name, while the same word in the text below is
  // starred.
  EXPECT_STREQ(run->Attribute("colour"), "FFFFFFFF");
  EXPECT_STREQ(run->GetText(), "my ****** & \"**\"");
}

// With these settings a room line from player 12 is dropped, but a club line from him still
// appears.
TEST_F(ChatObjectTest, IncomingLinesFollowTheSettingsAndTheBlackList) {
  settings.load(dir.file("user_partial.xml"));
  settings.save(0, 1, 1, 1, 0, "\n");
  const std::string hi = markupOf("<txt type=\"txt\">hi</txt>");
  chat.showRoomChat(1, &settings, 12, "Tom", hi);
  EXPECT_TRUE(rows("IGuiChat", 2).empty());
  // The first argument is the own player number. A speaker with that number is shown in spite of
  // the setting, and as "我" instead of name and number.
  chat.showRoomChat(1, &settings, 1, "Me", hi);
  EXPECT_EQ(rows("IGuiChat", 2), (std::vector<std::string>{"我 说：hi"}));
  chat.showClubChat(&settings, 12, "Tom", hi);
  EXPECT_EQ(rows("IGuiChat", 1), (std::vector<std::string>{"Tom(12) 说：hi"}));

  gui.double_getFriendList().answer("isBlack", true);
  log.clear();
  // The settings now let everything through and hold a reply text, so the black list alone has to
  // stop the three lines and the automatic reply.
  settings.save(1, 1, 1, 1, 1, "back\n");
  chat.showPrivateChat(self, &settings, 12, "Tom", hi);
  chat.showRoomChat(1, &settings, 12, "Tom", hi);
  chat.showClubChat(&settings, 12, "Tom", hi);
  EXPECT_EQ(log.count("INet"), 0u);
  EXPECT_EQ(log.count("IGuiChat", "insertBeginRow"), 0u);
}

// ---------------------------------------------------------------- system texts

TEST_F(ChatObjectTest, SystemTexts) {
  // The result is the number of text bytes shown. An empty text gives 0 and no row.
  EXPECT_EQ(chat.showSystemPrompt(2, "%s", ""), 0);
  EXPECT_EQ(chat.showLobbySystemPrompt("%s", ""), 0);
  EXPECT_EQ(log.count("IGuiChat", "insertBeginRow") + log.count("IGuiLobbyChat", "insertBeginRow"), 0u);

  // A room notice differs from a prompt here: an empty text still produces a row with the prefix.
  chat.showRoomNotice("%s", "");
  EXPECT_EQ(rows("IGuiChat", 2), (std::vector<std::string>{"[房间公告]  "}));

  log.clear();
  // The text goes in without a prefix, and its angle brackets arrive as plain characters, not as
  // markup.
  chat.showNoticeAllChannels("%d <b>", 7);
  for (int channel : {0, 1, 2}) EXPECT_EQ(rows("IGuiChat", channel), (std::vector<std::string>{"7 <b>"}));

  log.clear();
  // Only the three bytes of the text are counted, not the prefix.
  EXPECT_EQ(chat.showLobbySystemPrompt("%s", "a'b"), 3);
  EXPECT_EQ(rows("IGuiLobbyChat"), (std::vector<std::string>{"[系统提示] a'b"}));

  kit::SettingsHost host;
  host.frameConfig.strPreventIndulge = "http://web.example/pi?a=1&b=\"2\"";
  // The link texts read their address from the frame configuration of the current host. The host
  // is a local object, so it is released again before it goes out of scope.
  StoreHost::set(&host);
  log.clear();
  // Two GBK characters make 4 bytes. The address holds an ampersand and quotes, and both must
  // reach the window unchanged.
  EXPECT_EQ(chat.showSystemPromptLink(2, "%s", "认证"), 4);
  chat.showLobbySystemPromptLink("%s", "认证");
  StoreHost::release(&host);
  const std::vector<kit::Call> links = log.of("IGuiChat", "insertLink");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].arg<std::string>(5), "认证");
  EXPECT_EQ(links[0].arg<std::string>(6), "link:http://web.example/pi?a=1&b=\"2\"");
  ASSERT_EQ(log.count("IGuiLobbyChat", "insertLink"), 1u);
  // The lobby call names no view, so the address sits one argument earlier than in the room
  // window.
  EXPECT_EQ(log.of("IGuiLobbyChat", "insertLink")[0].arg<std::string>(5), "link:http://web.example/pi?a=1&b=\"2\"");

  log.clear();
  // An alert goes to the view of the selected channel. Channel 2 is the club, whose view is number
  // 1, so channel and view numbers must not be mixed up.
  gui.chat.answer("getChannel", 2);
  chat.showAlert("%s", "停服");
  EXPECT_EQ(rows("IGuiChat", 1), (std::vector<std::string>{"停服"}));
  EXPECT_EQ(log.of("IGuiChat", "insertText")[0].arg<std::string>(3), "FFFF0000");
}

// The limit is 1023 bytes and each Chinese character takes two. A text of such characters alone
// stops at 1022, since byte 1023 would be half a character; one leading "a" shifts the pairs and
// all 1023 fit.
TEST_F(ChatObjectTest, LongTextsAreCutOnACharacterBoundary) {
  std::string chinese;
  for (int i = 0; i < 1000; ++i) chinese += "中";
  const struct {
    std::string text;
    size_t length;
  } cases[] = {{chinese, 1022}, {"a" + chinese, 1023}, {std::string(2000, 'x'), 1023}};
  for (const auto& c : cases) {
    log.clear();
    EXPECT_EQ(size_t(chat.showSystemPrompt(2, "%s", c.text.c_str())), c.length);
    EXPECT_EQ(rows("IGuiChat", 2), (std::vector<std::string>{"[系统提示] " + c.text.substr(0, c.length)}));
  }
  // Three bytes would split the character, so it is dropped whole; four bytes just hold it.
  EXPECT_EQ(CChat::cutGbk("ab中", 3), "ab");
  EXPECT_EQ(CChat::cutGbk("ab中", 4), "ab中");
}

// ---------------------------------------------------------------- announcements

class AnnouncementTest : public ChatObjectTest {
 protected:
  // The announcements insert an image only if CEGUI knows it, so the crowns and the digits are
  // defined here. An image left out, as for level 400, is skipped.
  void SetUp() override {
    ChatObjectTest::SetUp();
    cegui = std::make_unique<testsupport::NullGui>("lumora_chat_object_tests_cegui.log");
    CEGUI::Texture& texture = cegui->renderer().createTexture("ChatSkin", CEGUI::Sizef(64, 64));
    for (const char* image : {"ImageBeauty", "ImageRed", "ImagePurple", "ImageVIP"})
      testsupport::addImage(std::string("Skin2/") + image, texture, 0, 0, 8, 8);
    for (int digit = 0; digit <= 9; ++digit)
      testsupport::addImage("Skin2/L" + std::to_string(digit), texture, 0, 0, 8, 8);
  }
  void TearDown() override {
    cegui.reset();
    ChatObjectTest::TearDown();
  }
  // The public view's runs as "text@colour" and images as "[image]".
  std::vector<std::string> runs() const {
    std::vector<std::string> out;
    for (const kit::Call& call : log.calls) {
      // Calls such as setFont or setEditText do not begin with a number, so the type is tested
      // before the view number is read.
      if (call.iface != "IGuiChat" || call.args.empty() || call.args[0].type() != typeid(int) || call.arg<int>(0) != 2)
        continue;
      if (call.op == "insertText") out.push_back(call.arg<std::string>(1) + "@" + call.arg<std::string>(3));
      if (call.op == "insertImage") out.push_back("[" + call.arg<std::string>(2) + "]");
    }
    return out;
  }
  static Net::_tNetPlayerInfo player(uint32_t vipLevel, int beauty) {
    Net::_tNetPlayerInfo p;
    p.idx = 12;
    p.nick = "Tom";
    p.vipLevel = vipLevel;
    p.beautyFlag = beauty;
    return p;
  }
  std::unique_ptr<testsupport::NullGui> cegui;
};

// The number beside a crown is the level's distance from its hundred plus one, at most 99: 250
// gives 51, 109 gives 10, and 199 gives 99 instead of 100. Level 2 has a crown without a number.
// At level 400 the crown image is not found, yet its digit and colour remain.
TEST_F(AnnouncementTest, VipEntries) {
  const struct {
    uint32_t level;
    int beauty;
    std::vector<std::string> runs;
  } cases[] = {
      {250, 0, {"[系统提示] @ff800080", "[ImagePurple]", "[L5]", "[L1]", "Tom(12)@ff800080", " 进入房间@ffffffff"}},
      {200, 0, {"[系统提示] @ff800080", "[ImagePurple]", "[L1]", "Tom(12)@ff800080", " 进入房间@ffffffff"}},
      {100, 0, {"[系统提示] @ffff0000", "[ImageRed]", "[L1]", "Tom(12)@ffff0000", " 进入房间@ffffffff"}},
      {109, 0, {"[系统提示] @ffff0000", "[ImageRed]", "[L1]", "[L0]", "Tom(12)@ffff0000", " 进入房间@ffffffff"}},
      {199, 0, {"[系统提示] @ffff0000", "[ImageRed]", "[L9]", "[L9]", "Tom(12)@ffff0000", " 进入房间@ffffffff"}},
      {2, 0, {"[系统提示] @ffffffff", "[ImageVIP]", "Tom(12)@ffffffff", " 进入房间@ffffffff"}},
      {400, 0, {"[系统提示] @ffff00ff", "[L1]", "Tom(12)@ffff00ff", " 进入房间@ffffffff"}},  // no such image
      {0, 1, {"[系统提示] @ffff6ec7", "Tom(12)@ffff6ec7", " 进入房间@ffffffff", "[ImageBeauty]"}},
  };
  for (const auto& c : cases) {
    log.clear();
    chat.showRoomEntry(player(c.level, c.beauty));
    EXPECT_EQ(runs(), c.runs) << c.level;
  }
}

// A player without crown or beauty flag gets one plain sentence that begins with "用户", not
// coloured runs. Leaving uses the same layout as entering, with the caller's text at the end.
TEST_F(AnnouncementTest, PlainUsersAndLeaving) {
  chat.showRoomEntry(player(0, 0));
  EXPECT_EQ(rows("IGuiChat", 2), (std::vector<std::string>{"[系统提示] 用户Tom(12) 进入房间"}));
  log.clear();
  chat.showRoomLeave(player(0, 0), "离开房间");
  EXPECT_EQ(rows("IGuiChat", 2), (std::vector<std::string>{"[系统提示] 用户Tom(12) 离开房间"}));
  log.clear();
  chat.showRoomLeave(player(250, 0), "离开房间");
  EXPECT_EQ(runs(), (std::vector<std::string>{"[系统提示] @ff800080", "[ImagePurple]", "[L5]", "[L1]",
                                              "Tom(12)@ff800080", " 离开房间@ffffffff"}));
  // A long nickname is cut to 255 bytes on a character boundary.
  log.clear();
  // 200 characters are 400 bytes. The limit of 255 would split a character, so 254 bytes remain,
  // and the number in brackets behind the name is cut off too.
  Net::_tNetPlayerInfo longName = player(2, 0);
  longName.nick.clear();
  for (int i = 0; i < 200; ++i) longName.nick += "中";
  chat.showRoomEntry(longName);
  EXPECT_EQ(runs()[2], longName.nick.substr(0, 254) + "@ffffffff");
}

// ---------------------------------------------------------------- upkeep

TEST_F(ChatObjectTest, WindowUpkeep) {
  // Both modes put the entry for everyone back, but only room mode enables it, and the lobby
  // window is hidden or shown to match.
  chat.enterRoomMode();
  chat.enterLobbyMode();
  // The entry for everyone cannot be removed: this call leaves no trace in the log below.
  chat.removeChatTarget(CChat::kEveryone);
  chat.removeChatTarget(12);
  chat.setChatTarget(12, "Tom");
  CFaces::_tFaceInfo face{"Faces", "Smile", "smile.png"};
  chat.insertFace(&face);
  EXPECT_EQ(log.lines({"IGuiChat", "IGuiLobbyChat"}),
            (std::vector<std::string>{"IGuiChat.addTarget(-2, )", "IGuiChat.setTargetEnabled(-2, true)",
                                      "IGuiLobbyChat.setVisible(false)", "IGuiChat.addTarget(-2, )",
                                      "IGuiChat.setTargetEnabled(-2, false)", "IGuiLobbyChat.setVisible(true)",
                                      "IGuiChat.removeTarget(12)", "IGuiChat.addAndSelectTarget(12, Tom)",
                                      "IGuiChat.insertEditImage(Faces, Smile, smile.png)"}));
  log.clear();
  // Clears four views, one more than the three that the other tests write to, then the edit and
  // the speaker window.
  chat.clearAll();
  EXPECT_EQ(log.lines({"IGuiChat", "IGuiSpeaker"}),
            (std::vector<std::string>{"IGuiChat.clean(0)", "IGuiChat.clean(1)", "IGuiChat.clean(2)",
                                      "IGuiChat.clean(3)", "IGuiChat.cleanEdit()", "IGuiSpeaker.clean()"}));
}

}  // namespace
