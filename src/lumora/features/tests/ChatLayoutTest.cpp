// The reader's configuration and line layouts, the link clicks, and the emoticon, colour
// and phrase helpers, on the recording windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "clientkit/Doubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CFaces.h"
#include "lumora/features/CFontColor.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/CPhrase.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/ChatLinks.h"
#include "lumora/features/ChatMarkup.h"
#include "lumora/frame/GameEventPort.h"
#include "support/TempDir.h"

namespace {

// The values differ between the two link entries (n1 against n2, h1 against h2), so a colour read
// into the wrong field, or a link drawn with the wrong font, changes the expected row text. The
// expected items below spell these values out and must be changed with them.
const char* const kConfig =
    u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chat><SysFont>"
    u8"<TxtFont ceguiname=\"黑体\" ceguicolour=\"ff00ffff\"/>"
    u8"<UserLinkFont ceguiname=\"ul\" ceguinormalcolor=\"n1\" ceguihovercolor=\"h1\" ceguiclickcolor=\"c1\"/>"
    u8"<ContentLinkFont ceguiname=\"cl\" ceguinormalcolor=\"n2\" ceguihovercolor=\"h2\" ceguiclickcolor=\"c2\"/>"
    u8"</SysFont></chat>\n";

// The second line is not XML and is skipped without stopping the read. Star stands twice and the
// later entry, with 600, wins; the element without a Name is kept under the empty key. Five lines
// therefore give three entries.
const char* const kAnimations =
    "<Ani Name=\"Star\" TotalTime=\"300\"/>\n"
    "not a line of xml <\n"
    "<Ani Name=\"Moon\" TotalTime=\"100\"/>\n"
    "<Ani Name=\"Star\" TotalTime=\"600\"/>\n"
    "<Ani TotalTime=\"1\"/>\n";

// Wraps the body in the envelope the composers use, so its version is the one the reader accepts.
// The body goes in unescaped: it has to be well-formed markup unless the test wants a parse
// failure.
std::string markupOf(const std::string& body) {
  std::string markup;
  beginChatMsg(markup, 0);
  markup += body;
  endChatMsg(markup);
  return markup;
}

// The run names no font or colour, so it is drawn with the reader's defaults, the simhei_chat and
// ffffffff of kHiRun, whatever the configuration holds.
const std::string kHi = markupOf("<txt type=\"txt\">hi</txt>");

// Records the chat-target events raised below the states.
class TargetPort : public GameEvents::IEventPort {
 public:
  // The port is connected for exactly its own lifetime, so a test declares it before the clicks it
  // wants to see; the destructor disconnects it so that no event is raised into a dead object.
  TargetPort() { GameEvents::connect(this); }
  ~TargetPort() override { GameEvents::disconnect(this); }
  void raise(int slot, void* args) override {
    // The slot tells which argument type stands behind the pointer, so this check has to come
    // before the cast.
    if (slot != GameEvents::eventChatTargetChanged) return;
    auto& a = *static_cast<GameEvents::Args<GameEvents::eventChatTargetChanged>*>(args);
    targets.emplace_back(std::get<0>(a), std::get<1>(a));
  }
  std::vector<std::pair<int, std::string>> targets;
};

class ChatLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The own player is number 1. The reader compares senders and targets with this record to draw
    // 我 in place of a link.
    Net::_tNetPlayerInfo self;
    self.idx = 1;
    self.nick = "Me";
    players.setSelfInfo(self);
    reader.loadLinkFonts(dir.write("gui_chat.xml", kConfig), dir.write("chat_ani.cfg", kAnimations), dir.path());
    // Whatever loading the configuration recorded is dropped, so a test sees just the calls of its
    // own steps.
    log.clear();
  }
  // Adds the player the way a room user arrives, then looks the stored record up by id. The result
  // refers to that record, not to a copy, so a later change to its level or flag is seen by the
  // reader. The lookup is not checked: the add must have succeeded.
  Net::_tNetPlayerInfo& addPlayer(int id, const std::string& nick, uint32_t vipLevel) {
    Net::_tNetRoomUserItem item;
    item.idx = id;
    item.nick = nick;
    item.vipLevel = vipLevel;
    players.addPlayer(item);
    return *players.findPlayerById(id);
  }
  // The calls on the three views in the order they were made. The tests rely on that order to tell
  // which view is written first.
  std::vector<std::string> lines() { return log.lines({"IGuiChat", "IGuiSpeaker", "IGuiLobbyChat"}); }
  // Puts the channel in front of each item's arguments: for channel 2, "insertText(hi, f, c)"
  // becomes "IGuiChat.insertText(2, hi, f, c)". The split is at the first opening bracket, so
  // brackets inside an argument, as in Tom(12), stay untouched.
  static std::vector<std::string> chatRow(int channel, const std::vector<std::string>& items) {
    const std::string c = std::to_string(channel);
    std::vector<std::string> out = {"IGuiChat.insertBeginRow(" + c + ")"};
    for (const std::string& item : items)
      out.push_back("IGuiChat." + item.substr(0, item.find('(') + 1) + c + ", " + item.substr(item.find('(') + 1));
    out.push_back("IGuiChat.insertEndRow(" + c + ")");
    return out;
  }
  // The counterpart of chatRow for the speaker and lobby views, whose calls carry no channel; the
  // same items can thus be used for both.
  static std::vector<std::string> viewRow(const std::string& view, const std::vector<std::string>& items) {
    std::vector<std::string> out = {view + ".insertBeginRow()"};
    for (const std::string& item : items) out.push_back(view + "." + item);
    out.push_back(view + ".insertEndRow()");
    return out;
  }

  testsupport::TempDir dir{"lumora_chat"};
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  CPlayerMgr players;
  // Declared last because it is given pointers to gui and players, and gui one to log: those are
  // built before the reader and destroyed after it.
  CIMOperater reader{&gui, nullptr, &players};
};

// The arguments are the user link font's name, its normal, hover and click colours, the visible
// text and the target that comes back on a click.
const std::string kTom = "insertLink(ul, n1, h1, c1, Tom(12), user:(12)Tom)";
// The own player is plain text in the configured text font, with no link to click.
const std::string kSelf = "insertText(我, 黑体, ff00ffff)";
const std::string kTo = "insertText( 对 , 黑体, ff00ffff)";
// The leading space belongs to chat rows. Loudspeaker rows write 说： without it, so their tests
// spell that item out.
const std::string kSays = "insertText( 说：, 黑体, ff00ffff)";
const std::string kHiRun = "insertText(hi, simhei_chat, ffffffff)";

TEST_F(ChatLayoutTest, TheConfigurationIsReadAsGbk) {
  EXPECT_EQ(reader.dataDir(), dir.path());
  EXPECT_EQ(reader.textFontName(), "黑体");
  EXPECT_EQ(reader.textFontColour(), "ff00ffff");
  EXPECT_EQ(reader.userLinkFont().name, "ul");
  EXPECT_EQ(reader.userLinkFont().clickColour, "c1");
  EXPECT_EQ(reader.contentLinkFont().normalColour, "n2");
  EXPECT_EQ(reader.contentLinkFont().hoverColour, "h2");
  EXPECT_EQ(reader.aniTable(), (std::map<std::string, std::string>{{"Star", "<Ani Name=\"Star\" TotalTime=\"600\"/>\n"},
                                                                   {"Moon", "<Ani Name=\"Moon\" TotalTime=\"100\"/>\n"},
                                                                   {"", "<Ani TotalTime=\"1\"/>\n"}}));
  // The animated image is drawn with the table's Star entry, the 600 one, passed whole with its
  // line end. The web link takes the content link font, not the user one, and its target gains the
  // "link:" prefix that the click handler looks for.
  reader.showChatMarkup(markupOf("<img type=\"imgani\" set=\"Ani\" image=\"Star\" src=\"Star\" />"
                                 "<link type=\"link\" show=\"home\" link=\"https://example.org/a\" />"),
                        2);
  EXPECT_EQ(lines(), chatRow(2, {"insertImageAni(Ani, Star, <Ani Name=\"Star\" TotalTime=\"600\"/>\n)",
                                 "insertLink(cl, n2, h2, c2, home, link:https://example.org/a)"}));
}

TEST_F(ChatLayoutTest, AMissingConfigurationLeavesTheFontsEmptyAndRowsAreBuilt) {
  CIMOperater bare(&gui, nullptr, &players);
  // The animation file does exist, written by SetUp, yet the table stays empty: without the font
  // configuration the animations are not loaded either. The data directory is set all the same.
  bare.loadLinkFonts(dir.file("none.xml"), dir.file("chat_ani.cfg"), "d");
  EXPECT_EQ(bare.dataDir(), "d");
  EXPECT_TRUE(bare.textFontName().empty());
  EXPECT_TRUE(bare.userLinkFont().name.empty());
  EXPECT_TRUE(bare.aniTable().empty());
  // Empty font names do not suppress the row. The link and the phrase go out with empty arguments,
  // while the message run keeps its default font.
  bare.showUserLine(12, "Tom", " 说：", kHi, 2);
  EXPECT_EQ(lines(), chatRow(2, {"insertLink(, , , , Tom(12), user:(12)Tom)", "insertText( 说：, , )", kHiRun}));
}

// The line's channel field is a message type, not the view channel that the calls carry: type 1
// goes to views 0, 2 and 1, type 2 to view 1 and type 3 to view 2.
TEST_F(ChatLayoutTest, ChatLinesByType) {
  addPlayer(12, "Tom", 0);
  Gui::_tGuiChatInfo line;
  line.senderId = 12;
  line.sender = "Tom";
  line.targetId = 1;
  line.target = "Me";
  line.markup = kHi;
  std::vector<std::string> all;

  line.channel = 1;  // private: the three views, private first
  reader.showChatInfo(line);
  // The order is part of the expectation. This is also the one type here whose row names the
  // target; the target stays filled in for the later types and is not drawn.
  for (int channel : {0, 2, 1}) {
    const std::vector<std::string> one = chatRow(channel, {kTom, kTo, kSelf, kSays, kHiRun});
    all.insert(all.end(), one.begin(), one.end());
  }
  EXPECT_EQ(lines(), all);

  log.clear();
  line.channel = 2;  // club
  reader.showChatInfo(line);
  EXPECT_EQ(lines(), chatRow(1, {kTom, kSays, kHiRun}));

  log.clear();
  line.channel = 3;  // an own room line comes back
  line.senderId = 1;
  line.sender = "Me";
  reader.showChatInfo(line);
  EXPECT_EQ(lines(), chatRow(2, {kSelf, kSays, kHiRun}));

  // Types without a chat layout draw nothing at all, not even an empty row.
  for (int other : {0, 6, 8}) {
    log.clear();
    line.channel = other;
    reader.showChatInfo(line);
    EXPECT_TRUE(lines().empty()) << other;
  }
}

TEST_F(ChatLayoutTest, AlertsGoToTheViewOfTheTabShown) {
  Gui::_tGuiChatInfo alert;
  alert.channel = 7;
  alert.markup = kHi;
  // Pairs of the tab number the window reports and the view channel the alert must reach. The two
  // numberings differ: tab 0 stands for view 2, tab 1 for view 0 and tab 2 for view 1.
  for (auto tab : {std::pair<int, int>{0, 2}, {1, 0}, {2, 1}}) {
    gui.double_getChat().answer("getChannel", tab.first);
    log.clear();
    reader.showChatInfo(alert);
    std::vector<std::string> expected = chatRow(tab.second, {kHiRun});
    // The reader asks the window for its tab before it draws, and that question is recorded on the
    // same interface, so it leads the expected calls. The row itself holds the message alone, with
    // no sender.
    expected.insert(expected.begin(), "IGuiChat.getChannel()");
    EXPECT_EQ(lines(), expected) << tab.first;
  }
}

TEST_F(ChatLayoutTest, LoudspeakerRowsCarryTheSpeakerAndVipImages) {
  // Level 250 falls in the ImagePurple band, which gives the second image of the row.
  addPlayer(12, "Tom", 250);
  Gui::_tGuiChatInfo line;
  line.senderId = 12;
  line.sender = "Tom";
  line.markup = kHi;
  line.channel = 4;
  reader.showChatInfo(line);
  const std::vector<std::string> items = {"insertImage(Skin2, ImageSpeakerAll)", "insertImage(Skin2, ImagePurple)",
                                          "insertLink(ul, n1, h1, c1, Tom(12), user:(12)Tom)",
                                          "insertText(说：, 黑体, ff00ffff)", "insertText(hi, simhei_chat, ffffffff)"};
  // A loudspeaker line is written to two views, the speaker window first and the lobby panel
  // second, with the same items.
  std::vector<std::string> both = viewRow("IGuiSpeaker", items);
  const std::vector<std::string> lobby = viewRow("IGuiLobbyChat", items);
  both.insert(both.end(), lobby.begin(), lobby.end());
  EXPECT_EQ(lines(), both);

  // A sender without a player record gets no VIP image.
  log.clear();
  // Ann was never added to the players. Type 5 also swaps the first image: ImageSpeakerLobby where
  // type 4 has ImageSpeakerAll.
  line.senderId = 13;
  line.sender = "Ann";
  line.channel = 5;
  reader.showChatInfo(line);
  EXPECT_EQ(log.of("IGuiSpeaker", "insertImage").size(), 1u);
  EXPECT_EQ(log.of("IGuiSpeaker", "insertImage")[0].text(), "insertImage(Skin2, ImageSpeakerLobby)");
}

TEST_F(ChatLayoutTest, TheVipImageFollowsTheBeautyFlagThenTheLevel) {
  Net::_tNetPlayerInfo& tom = addPlayer(12, "Tom", 0);
  // The levels sit on the edges of the bands: 99 is still ImageVIP and 100 is ImageRed, 199 is
  // ImageRed and 200 ImagePurple, 399 ImageSuper and 400 ImageImperial. Beauty flag 1 wins over
  // the level, even at 0 or 400, while flag 2 leaves the choice to the level. An empty name means
  // no VIP image.
  const struct {
    uint32_t level;
    int beauty;
    const char* image;
  } cases[] = {{0, 0, ""},
               {1, 0, "ImageVIP"},
               {99, 0, "ImageVIP"},
               {100, 0, "ImageRed"},
               {199, 0, "ImageRed"},
               {200, 0, "ImagePurple"},
               {300, 0, "ImageSuper"},
               {399, 0, "ImageSuper"},
               {400, 0, "ImageImperial"},
               {900, 0, "ImageImperial"},
               {0, 1, "ImageBeauty"},
               {400, 1, "ImageBeauty"},
               {300, 2, "ImageSuper"}};
  Gui::_tGuiChatInfo line;
  line.senderId = 12;
  line.markup = kHi;
  line.channel = 4;
  for (const auto& c : cases) {
    // Changes the stored record in place; the reader looks at it afresh for each line, so the
    // player need not be added again.
    tom.vipLevel = c.level;
    tom.beautyFlag = c.beauty;
    log.clear();
    reader.showChatInfo(line);
    const std::vector<kit::Call> images = log.of("IGuiLobbyChat", "insertImage");
    // The loudspeaker's own image comes first, so a VIP image makes two and is found at index 1.
    // The assertion has to stop the test on a wrong count, because that index is read next.
    ASSERT_EQ(images.size(), *c.image ? 2u : 1u) << c.level;
    if (*c.image) {
      EXPECT_EQ(images[1].arg<std::string>(1), c.image) << c.level << " " << c.beauty;
    }
  }
}

TEST_F(ChatLayoutTest, TheSystemLoudspeakerLineIsKeptAndDrawnAgain) {
  Gui::_tGuiChatInfo line;
  line.senderId = CIMOperater::kSystemSpeakerId;
  line.sender = "system";
  line.markup = kHi;
  line.channel = 4;
  reader.showChatInfo(line);
  // The reader knows this sender by its id: the row has a fixed label in place of the sender name
  // "system", and neither a VIP image nor a link.
  const std::vector<std::string> items = {"insertImage(Skin2, ImageSpeakerAll)",
                                          "insertText(系统喇叭：, 黑体, ff00ffff)",
                                          "insertText(hi, simhei_chat, ffffffff)"};
  std::vector<std::string> speakerThenLobby = viewRow("IGuiSpeaker", items);
  std::vector<std::string> lobbyRow = viewRow("IGuiLobbyChat", items);
  speakerThenLobby.insert(speakerThenLobby.end(), lobbyRow.begin(), lobbyRow.end());
  EXPECT_EQ(lines(), speakerThenLobby);
  EXPECT_EQ(log.count("IGuiSpeaker", "insertLink"), 0u);

  // Another reader draws the same kept line, into the targets asked for.
  CIMOperater other(&gui, nullptr, &players);
  other.loadLinkFonts(dir.file("gui_chat.xml"), dir.file("chat_ani.cfg"), dir.path());
  log.clear();
  // The first flag asks for the lobby panel, the second for the speaker window.
  other.redrawSystemSpeaker(true, false);
  EXPECT_EQ(lines(), lobbyRow);
  log.clear();
  other.redrawSystemSpeaker(true, true);
  // Redrawing writes the lobby first, the reverse of a line's arrival. The speaker row is the
  // front part of speakerThenLobby: three items plus the begin and end calls, five entries.
  lobbyRow.insert(lobbyRow.end(), speakerThenLobby.begin(), speakerThenLobby.begin() + long(items.size()) + 2);
  EXPECT_EQ(lines(), lobbyRow);

  // A player's loudspeaker line does not replace it.
  line.senderId = 12;
  line.markup = markupOf("<txt type=\"txt\">other</txt>");
  reader.showChatInfo(line);
  EXPECT_EQ(CIMOperater::lastSystemSpeaker().markup, kHi);
  // Emptying the kept line makes a redraw draw nothing. It also keeps this static state from
  // reaching later tests.
  CIMOperater::lastSystemSpeaker() = Gui::_tGuiChatInfo();
  log.clear();
  other.redrawSystemSpeaker(true, true);
  EXPECT_TRUE(lines().empty());
}

TEST_F(ChatLayoutTest, UserLinesInEveryTarget) {
  // Targets 0 to 2 are chat channels and 3 is the speaker window. Neither player was added to the
  // list: both links are built from the ids and nicknames passed in.
  reader.showUserToUserLine(12, "Tom", " 送给 ", 7, "Ann", kHi, 3);
  EXPECT_EQ(lines(), viewRow("IGuiSpeaker",
                             {"insertLink(ul, n1, h1, c1, Tom(12), user:(12)Tom)", "insertText( 送给 , 黑体, ff00ffff)",
                              "insertLink(ul, n1, h1, c1, Ann(7), user:(7)Ann)", kHiRun}));
  log.clear();
  reader.showUserLine(1, "Me", " 进入房间", kHi, 0);  // the own player too gets a link here
  EXPECT_EQ(lines(), chatRow(0, {"insertLink(ul, n1, h1, c1, Me(1), user:(1)Me)",
                                 "insertText( 进入房间, 黑体, ff00ffff)", kHiRun}));
  log.clear();
  reader.showUserLine(1, "Me", "x", kHi, 4);  // no such target
  EXPECT_TRUE(lines().empty());
}

std::string times(const std::string& part, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += part;
  return all;
}
std::string text(const std::string& content) { return "insertText(" + content + ", simhei_chat, ffffffff)"; }

// Another user's line holds no more than a client sends: the chat input's 150 GBK bytes
// of text (the loudspeaker's 100) cut on a character boundary, and 3 images.
TEST_F(ChatLayoutTest, ReceivedLinesAreCutToWhatAClientSends) {
  // Level 0 keeps a VIP image out of the loudspeaker case, whose expected items have none.
  addPlayer(12, "Tom", 0);
  const std::string x100 = times("x", 100), img = "<img type=\"img\" set=\"S\" image=\"I\" />";
  // In GBK "a" takes one byte and 歌 two: 1 + 74 × 2 = 149 fits, a 75th 歌 would make 151 and is
  // dropped whole, while 75 of them alone fill exactly 150. Runs share one budget, so after 100
  // bytes the next run keeps 50. Once it is used up, later text and links vanish. A link's visible
  // text counts and is cut, its target stays whole. Images are counted apart from the text.
  struct Case {
    const char* name;
    int type;  // 3 a room line, 4 a loudspeaker
    std::string body;
    std::vector<std::string> shown;
  } cases[] = {
      {"a long text", 3, "<txt type=\"txt\">" + times("x", 15000) + "</txt>", {text(times("x", 150))}},
      {"a character is not split",
       3,
       "<txt type=\"txt\">a" + times("歌", 100) + "</txt>",
       {text("a" + times("歌", 74))}},
      {"texts share the limit",
       3,
       "<txt type=\"txt\">" + x100 + "</txt><txt type=\"txt\">" + x100 + "</txt>",
       {text(x100), text(times("x", 50))}},
      {"nothing after the limit",
       3,
       "<txt type=\"txt\">" + times("x", 150) + "</txt><txt type=\"txt\">y</txt>" +
           "<link type=\"link\" show=\"z\" link=\"l\" />",
       {text(times("x", 150))}},
      {"a link's text counts",
       3,
       "<link type=\"link\" show=\"" + times("z", 200) + "\" link=\"l\" />",
       {"insertLink(cl, n2, h2, c2, " + times("z", 150) + ", link:l)"}},
      {"three images", 3, times(img, 5), {"insertImage(S, I)", "insertImage(S, I)", "insertImage(S, I)"}},
      {"a line within the limits",
       3,
       "<txt type=\"txt\">" + times("歌", 75) + "</txt>" + times(img, 3),
       {text(times("歌", 75)), "insertImage(S, I)", "insertImage(S, I)", "insertImage(S, I)"}},
      {"a loudspeaker", 4, "<txt type=\"txt\">" + times("x", 200) + "</txt>", {text(x100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    Gui::_tGuiChatInfo line;
    line.senderId = 12;
    line.sender = "Tom";
    line.markup = markupOf(c.body);
    line.channel = c.type;
    reader.showChatInfo(line);
    std::vector<std::string> want;
    // A room line is one row on view 2; a loudspeaker line is the same row on two views, speaker
    // window first.
    if (c.type == 3) {
      std::vector<std::string> items = {kTom, kSays};
      items.insert(items.end(), c.shown.begin(), c.shown.end());
      want = chatRow(2, items);
    } else {
      std::vector<std::string> items = {"insertImage(Skin2, ImageSpeakerAll)", kTom,
                                        "insertText(说：, 黑体, ff00ffff)"};
      items.insert(items.end(), c.shown.begin(), c.shown.end());
      want = viewRow("IGuiSpeaker", items);
      const std::vector<std::string> lobby = viewRow("IGuiLobbyChat", items);
      want.insert(want.end(), lobby.begin(), lobby.end());
    }
    EXPECT_EQ(lines(), want);
  }
}

// Markup nested deeper than the reader may go is refused before it is parsed, and the text
// shown of markup that does not read is bounded too.
TEST_F(ChatLayoutTest, MarkupThatDoesNotReadShowsABoundedErrorRow) {
  // The first markup is well formed and carries a valid text, so its depth of 300 is the sole
  // reason to refuse it. The second has the accepted version but never closes its root.
  struct Case {
    const char* name;
    std::string markup;
  } cases[] = {
      {"nested too deep", markupOf(times("<b>", 300) + "<txt type=\"txt\">hi</txt>" + times("</b>", 300))},
      {"not closed", "<msg version=\"2.0.2\">" + times("x", 15000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    Gui::_tGuiChatInfo line;
    line.senderId = 12;
    line.sender = "Tom";
    line.markup = c.markup;
    line.channel = 3;
    reader.showChatInfo(line);
    const std::vector<kit::Call> texts = log.of("IGuiChat", "insertText");
    // A type 3 line would normally reach one view, but the error goes to all three, with two texts
    // in each: 3 × 2 = 6.
    ASSERT_EQ(texts.size(), 6u);  // the error text and the markup, in three views
    EXPECT_EQ(texts[0].arg<std::string>(1), "_checkChatVersion doc.Parse false");
    const std::string shown = texts[1].arg<std::string>(1);
    // Argument 0 is the channel, so the text is argument 1. Both markups are plain ASCII, where
    // 150 bytes are 150 characters; a byte cut by substr would not match the reader's limit for
    // other text.
    EXPECT_EQ(shown, c.markup.substr(0, std::min<size_t>(c.markup.size(), 150)));
  }
}

// Local files are checked the same way: a configuration nested too deep is not read.
TEST_F(ChatLayoutTest, AConfigurationNestedTooDeepIsNotRead) {
  // TxtFont stands in front of the nested part, so an empty font name shows that the whole
  // document was refused, not just the elements below the limit.
  const std::string deep = std::string("<?xml version=\"1.0\"?>\n<chat><SysFont>") +
                           "<TxtFont ceguiname=\"f\" ceguicolour=\"c\"/>" + times("<b>", 300) + times("</b>", 300) +
                           "</SysFont></chat>\n";
  CIMOperater other(&gui, nullptr, &players);
  other.loadLinkFonts(dir.write("deep.xml", deep), dir.write("deep_ani.cfg", times("<b>", 300) + "\n"), "d");
  EXPECT_TRUE(other.textFontName().empty());
  EXPECT_TRUE(other.aniTable().empty());
}

TEST(ChatLinks, PlayerLinksAreMadeAndRead) {
  std::string visible, target;
  CIMOperater::makeUserLink(12, "Tom", visible, target);
  EXPECT_EQ(visible, "Tom(12)");
  EXPECT_EQ(target, "user:(12)Tom");
  // The id ends at the first closing bracket, so a nickname may hold brackets itself, as 阿(明)
  // does. A negative id and an empty nickname are accepted; an empty id, trailing letters as in
  // 1x, or a missing bracket are not.
  const struct {
    const char* link;
    bool player;
    int id;
    const char* nickname;
  } cases[] = {{"user:(12)Tom", true, 12, "Tom"},
               {"user:(7)阿(明)", true, 7, "阿(明)"},
               {"user:(-3)", true, -3, ""},
               {"user:12)Tom", false, 0, ""},
               {"user:(12Tom", false, 0, ""},
               {"user:()Tom", false, 0, ""},
               {"user:(1x)Tom", false, 0, ""},
               {"user", false, 0, ""},
               {"", false, 0, ""}};
  for (const auto& c : cases) {
    // Start values that no case expects, so a parse that reports success without filling its
    // outputs is noticed. After a refusal the outputs are not looked at.
    std::string nickname = "-";
    int id = -100;
    EXPECT_EQ(CIMOperater::parseUserLink(c.link, nickname, id), c.player) << c.link;
    if (c.player) {
      EXPECT_EQ(id, c.id) << c.link;
      EXPECT_EQ(nickname, c.nickname) << c.link;
    }
  }
}

TEST(ChatLinks, ClicksRaiseTheTargetOrOpenWebAddressesOnly) {
  TargetPort port;
  std::vector<std::string> opened;
  // Stands in for the real opener, so clicks are collected here and nothing is launched.
  setChatLinkOpener([&opened](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  CChat chat;
  // Each click returns 0, whether or not it has an effect. An address opens when it has the
  // "link:" prefix and an http or https scheme in either letter case; files, paths, shares and the
  // bare https address do not. Of the player links just Tom's raises an event: the one for player
  // 1 is well formed but raises none.
  for (const char* link : {"user:(1)Me", "user:(12)Tom", "user:12)Tom", "user:(12Tom", "link:https://example.org/a",
                           "link:file:///etc/passwd", "link:/usr/bin/xterm", "link:\\\\share\\x",
                           "link:HTTP://b.example", "https://c.example", "other"})
    EXPECT_EQ(chat.onLinkClicked(1, link), 0) << link;
  // The lambda holds a reference to the local vector, so it must be taken out before the test
  // returns.
  setChatLinkOpener(nullptr);
  EXPECT_EQ(port.targets, (std::vector<std::pair<int, std::string>>{{12, "Tom"}}));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "HTTP://b.example"}));
}

TEST(Faces, TheLastBoundHandlerTakesTheChosenEmoticon) {
  kit::CallLog log;
  kit::RecIGuiMgr gui(&log);
  CFaces faces(&gui);
  EXPECT_EQ(faces.onFaceChosen("Skin2", "Smile", "smile.png"), 0);  // no handler: ignored
  std::vector<std::string> chat, speaker;
  faces.setFaceHandler(
      [&chat](CFaces::_tFaceInfo* f) { chat.push_back(f->imageset + "/" + f->image + "/" + f->file); });
  // Setting a handler replaces the earlier one instead of adding to it, so the chat list stays
  // empty below. The handlers copy the strings out of the record they are pointed to.
  faces.setFaceHandler(
      [&speaker](CFaces::_tFaceInfo* f) { speaker.push_back(f->imageset + "/" + f->image + "/" + f->file); });
  EXPECT_EQ(faces.onFaceChosen("Skin2", "Smile", "smile.png"), 0);
  EXPECT_TRUE(chat.empty());
  EXPECT_EQ(speaker, std::vector<std::string>{"Skin2/Smile/smile.png"});
  // Backslashes in the directory become forward slashes before the window gets it.
  faces.setDir("media\\Sonara\\config");
  EXPECT_EQ(log.lines({"IGuiFaces"}), std::vector<std::string>{"IGuiFaces.load(media/Sonara/config)"});
}

TEST(FontColorAndPhrases, ReachTheirWindows) {
  kit::CallLog log;
  kit::RecIGuiMgr gui(&log);
  CFontColor colours(&gui);
  colours.setDataDir("a\\b/c");
  EXPECT_EQ(colours.applyToSpeakerSend("ffff0000"), 0);
  CPhrase phrases(&gui);
  phrases.load("d\\e", "u/phrases.xml");
  // The second argument of insertPhrase is a pointer to a flag: true sends the phrase to the chat
  // input, false to the loudspeaker input. With a null pointer it goes nowhere, which is why "x"
  // is missing from the expected calls, yet the result is still 0.
  const bool intoChat = true, intoSpeaker = false;
  EXPECT_EQ(phrases.insertPhrase("你好", &intoChat), 0);
  EXPECT_EQ(phrases.insertPhrase("大家好", &intoSpeaker), 0);
  EXPECT_EQ(phrases.insertPhrase("x", nullptr), 0);
  phrases.openPhraseList(1);
  EXPECT_EQ(log.lines({"IGuiFontColor", "IGuiSpeakerSend", "IGuiPhrase", "IGuiAddPhrase", "IGuiChat"}),
            (std::vector<std::string>{"IGuiFontColor.load(a/b/c)", "IGuiSpeakerSend.setFontColour(ffff0000)",
                                      "IGuiPhrase.load(d/e)", "IGuiAddPhrase.loadPhrases(u/phrases.xml)",
                                      "IGuiChat.insertEditText(你好)", "IGuiSpeakerSend.insertText(大家好)",
                                      "IGuiPhrase.show(1)"}));
}

}  // namespace
