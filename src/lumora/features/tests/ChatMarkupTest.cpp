// The chat markup from the input or the composers to the recording chat views: what
// travels and what is shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "clientkit/Doubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/ChatMarkup.h"
#include "stagecore/CCiCoreUiExEdit.h"
#include "stagecore/UiAniMgr.h"
#include "support/NullGui.h"

namespace {

// CEGUI on the null renderer with one font, for a real chat input.
class CeguiEnv : public ::testing::Environment {
 public:
  // The order matters: NullGui brings CEGUI up, which the singletons below need; the resource
  // group must have its directory before the font is read from it; and the factory must be known
  // before a fixture creates the input. The font file is taken from the system's own font
  // directory.
  void SetUp() override {
    gui = std::make_unique<testsupport::NullGui>("lumora_chat_tests_cegui.log");
    testsupport::NullGui::resources().setResourceGroupDirectory("dejavu", "/usr/share/fonts/truetype/dejavu/");
    CEGUI::FontManager::getSingleton().createFreeTypeFont("Dejavu", 12, true, "DejaVuSans.ttf", "dejavu");
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&editFactory);
  }
  void TearDown() override {
    // The factory is withdrawn while CEGUI still runs; after the reset there is no manager left to
    // ask.
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(Ci::CCiCoreUiExEdit::WidgetTypeName);
    gui.reset();
  }
  std::unique_ptr<testsupport::NullGui> gui;
  Ci::CCiCoreUiExEditFactory editFactory;
};
::testing::Environment* const g_cegui = ::testing::AddGlobalTestEnvironment(new CeguiEnv);

// The type is written into the envelope; 1 marks an automatic reply, 0 an ordinary message. The
// body is not escaped here.
std::string wrap(const std::string& body, int type = 0) {
  std::string markup;
  beginChatMsg(markup, type);
  markup += body;
  endChatMsg(markup);
  return markup;
}

class ChatMarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = static_cast<Ci::CCiCoreUiExEdit*>(
        CEGUI::WindowManager::getSingleton().createWindow(Ci::CCiCoreUiExEdit::WidgetTypeName, "ChatInput"));
    // The input gets its animation manager and then its font. That font id and colour are what the
    // font element in front of typed text repeats.
    edit->init(&aniMgr);
    edit->setFont("1", "Dejavu", "FFFFFFFF");
    // With no files named, the link fonts and the animation table stay empty, hence the empty
    // arguments in the expected links.
    reader.loadLinkFonts("", "", "");
  }
  void TearDown() override {
    // Destroying a window just moves it to CEGUI's dead pool. Cleaning the pool deletes it now,
    // while the animation manager it was given still exists, instead of at some later time.
    CEGUI::WindowManager::getSingleton().destroyWindow(edit);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
  }
  // What the chat input sends for the typed text, wrapped as the composers wrap it.
  std::string typed(const std::string& text) {
    // One input serves all cases of a test, so the previous text has to go first.
    edit->clean();
    EXPECT_EQ(edit->insertText(text), 0);
    return wrap(edit->getNetProtocolMsg());
  }
  // The chat-view calls of one row of the markup on the public view.
  std::vector<std::string> shown(const std::string& markup) {
    // The log is cleared for each markup, so the result holds this row alone and the function can
    // be called repeatedly in a test.
    log.clear();
    reader.showChatMarkup(markup, 2);
    return log.lines({"IGuiChat", "IGuiSpeaker", "IGuiLobbyChat"});
  }

  Ci::CUiAniMgr aniMgr;
  Ci::CCiCoreUiExEdit* edit = nullptr;
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  CIMOperater reader{&gui, nullptr, nullptr};
};

// Unlike the calls it adds, the items passed in already carry their channel; they must say 2 to
// match.
std::vector<std::string> row(const std::vector<std::string>& items) {
  std::vector<std::string> lines = {"IGuiChat.insertBeginRow(2)"};
  for (const std::string& item : items) lines.push_back("IGuiChat." + item);
  lines.push_back("IGuiChat.insertEndRow(2)");
  return lines;
}

// The default colour is the one the input's font element sets. Runs with no such element get the
// reader's lower-case ffffffff, which tests must pass themselves, as the comparison is by text.
// The font is simhei_chat whatever the font id says.
std::string run(const std::string& text, const std::string& colour = "FFFFFFFF") {
  return "insertText(2, " + text + ", simhei_chat, " + colour + ")";
}

TEST_F(ChatMarkupTest, TypedTextTravelsEscapedAndShowsAsTyped) {
  // Spaces travel as &#32;, so two in a row come back as two. A typed "&gt;" must not turn into
  // ">": its ampersand is escaped, and the reader undoes exactly that one step, giving the four
  // typed characters again.
  const struct {
    const char* typed;
    const char* travels;
    const char* shows;
  } cases[] = {
      {"a  b", "<txt type=\"txt\">a&#32;&#32;b</txt>", "a  b"},
      {"<", "<txt type=\"txt\">&lt;</txt>", "<"},
      {"&gt;", "<txt type=\"txt\">&amp;gt;</txt>", "&gt;"},
      {"&", "<txt type=\"txt\">&amp;</txt>", "&"},
      {"\"x'", "<txt type=\"txt\">&quot;x&apos;</txt>", "\"x'"},
      {"and hello from one 欢迎", "<txt type=\"txt\">and&#32;hello&#32;from&#32;one&#32;欢迎</txt>",
       "and hello from one 欢迎"},
  };
  for (const auto& c : cases) {
    const std::string markup = typed(c.typed);
    EXPECT_EQ(markup, wrap(std::string("<font fontid=\"1\" colour=\"FFFFFFFF\"></font>") + c.travels)) << c.typed;
    EXPECT_EQ(shown(markup), row({run(c.shows)})) << c.typed;
  }
}

TEST_F(ChatMarkupTest, ComposedRunsEscapeAmpersandsFirst) {
  // If "<" were replaced first, the ampersand of the new "&lt;" would be escaped again and "<"
  // would travel as "&amp;lt;". With ampersands first, "<&>" becomes "&lt;&amp;&gt;" and is shown
  // as typed.
  const struct {
    const char* text;
    const char* travels;
  } cases[] = {
      {"&lt;", "&amp;lt;"}, {"a b", "a&#32;b"}, {"<&>", "&lt;&amp;&gt;"}, {"\"'", "&quot;&apos;"}, {"阿明", "阿明"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // Escapes in place, and has to come before appendChatTxt, which writes the text into the
    // markup as it gets it.
    CChat::escapeChatText(text);
    EXPECT_EQ(text, c.travels);
    std::string markup;
    beginChatMsg(markup, 0);
    appendChatTxt(markup, "1", "ff00ff00", text);
    appendChatImg(markup, "Skin2", "ImageVIP");
    endChatMsg(markup);
    EXPECT_EQ(markup,
              std::string("<msg version=\"2.0.2\" type=\"0\"><txt type=\"txt\" fontid=\"1\" colour=\"ff00ff00\" "
                          "fontsize=\"\">") +
                  c.travels + "</txt><img type=\"img\" set=\"Skin2\" image=\"ImageVIP\" src=\"\" /></msg>\n");
    EXPECT_EQ(shown(markup), row({run(c.text, "ff00ff00"), "insertImage(2, Skin2, ImageVIP)"})) << c.text;
  }
}

TEST_F(ChatMarkupTest, ElementsBecomeViewCalls) {
  // A font element sets the colour for the runs after it; a run's own colour holds for that run
  // alone, and an empty one falls back, so c is FFFF7F00 again. Ampersands that start no entity
  // stay as they are while "&lt;" beside them is decoded. An empty run shows as one space. An
  // animated image without a table entry, stray text, unknown elements and a txt without a type
  // draw nothing.
  const struct {
    const char* body;
    std::vector<std::string> calls;
  } cases[] = {
      // An older client's entity and bare ampersand.
      {"<txt type=\"txt\">&gt;</txt>", {run(">", "ffffffff")}},
      {"<txt type=\"txt\">a&b &amp c&#1x; &lt;</txt>", {run("a&b &amp c&#1x; <", "ffffffff")}},
      {"<txt type=\"txt\"></txt><txt type=\"txt\"/>", {run(" ", "ffffffff"), run(" ", "ffffffff")}},
      {"<font fontid=\"1\" colour=\"FFFF7F00\"></font><txt type=\"txt\">a</txt><txt type=\"txt\" "
       "colour=\"ffff0000\">b</txt><txt type=\"txt\" colour=\"\">c</txt>",
       {run("a", "FFFF7F00"), run("b", "ffff0000"), run("c", "FFFF7F00")}},
      {"<img type=\"img\" set=\"Skin2\" image=\"Smile\" src=\"x.png\" /><img type=\"img\" />",
       {"insertImage(2, Skin2, Smile)", "insertImage(2, , )"}},
      {"<link type=\"txt\">plain</link>", {run("plain", "ffffffff")}},
      {"<link type=\"link\" show=\"home\" link=\"https://example.org/a\" />",
       {"insertLink(2, , , , , home, link:https://example.org/a)"}},
      {"<img type=\"imgani\" set=\"Ani\" image=\"Star\" src=\"nokey\" /><img type=\"imgani\" />", {}},
      {"stray text<sound type=\"wav\"/><txt>no type</txt><txt type=\"txt\">kept</txt>", {run("kept", "ffffffff")}},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(wrap(c.body)), row(c.calls)) << c.body;
  // A root that is not "msg" shows nothing in a row.
  EXPECT_EQ(shown("<font colour=\"1\"></font>text"), row({}));
}

TEST_F(ChatMarkupTest, TheVersionIsChecked) {
  // A refusal is drawn by the check itself, as a row in each of the three views, in the order 2,
  // 0, 1, with empty font and colour.
  const std::vector<std::string> wrongVersion = {"IGuiChat.insertBeginRow(2)",
                                                 "IGuiChat.insertText(2, 通讯协议版本 不匹配 无法显示, , )",
                                                 "IGuiChat.insertEndRow(2)",
                                                 "IGuiChat.insertBeginRow(0)",
                                                 "IGuiChat.insertText(0, 通讯协议版本 不匹配 无法显示, , )",
                                                 "IGuiChat.insertEndRow(0)",
                                                 "IGuiChat.insertBeginRow(1)",
                                                 "IGuiChat.insertText(1, 通讯协议版本 不匹配 无法显示, , )",
                                                 "IGuiChat.insertEndRow(1)"};
  const std::vector<std::string> noRoot = {"IGuiChat.insertBeginRow(2)",
                                           "IGuiChat.insertText(2, _checkChatVersion root_node == NULL, , )",
                                           "IGuiChat.insertEndRow(2)",
                                           "IGuiChat.insertBeginRow(0)",
                                           "IGuiChat.insertText(0, _checkChatVersion root_node == NULL, , )",
                                           "IGuiChat.insertEndRow(0)",
                                           "IGuiChat.insertBeginRow(1)",
                                           "IGuiChat.insertText(1, _checkChatVersion root_node == NULL, , )",
                                           "IGuiChat.insertEndRow(1)"};
  // The version is right but txt is never closed, so parsing fails before the version can matter.
  // The row then shows the raw markup after the error text.
  const std::string broken = "<msg version=\"2.0.2\"><txt type=\"txt\">a</msg>";
  std::vector<std::string> notParsed;
  for (int channel : {2, 0, 1}) {
    const std::string c = std::to_string(channel);
    notParsed.insert(
        notParsed.end(),
        {"IGuiChat.insertBeginRow(" + c + ")", "IGuiChat.insertText(" + c + ", _checkChatVersion doc.Parse false, , )",
         "IGuiChat.insertText(" + c + ", " + broken + ", , )", "IGuiChat.insertEndRow(" + c + ")"});
  }
  // An older, an empty and a missing version count alike as a mismatch. Markup whose root is not
  // msg has no root to check and gets its own error text.
  const struct {
    std::string markup;
    bool passes;
    std::vector<std::string> rows;
  } cases[] = {
      {wrap("<txt type=\"txt\">a</txt>"), true, {}},
      {"<msg version=\"2.0.1\" type=\"0\"><txt type=\"txt\">a</txt></msg>\n", false, wrongVersion},
      {"<msg version=\"\" type=\"0\"></msg>", false, wrongVersion},
      {"<msg type=\"0\"><txt type=\"txt\">a</txt></msg>", false, wrongVersion},
      {"<font fontid=\"1\" colour=\"FFFFFFFF\"></font>hello", false, noRoot},
      {broken, false, notParsed},
  };
  for (const auto& c : cases) {
    Gui::_tGuiChatInfo info;
    info.markup = c.markup;
    log.clear();
    EXPECT_EQ(reader._checkChatVersion(info), c.passes) << c.markup;
    EXPECT_EQ(log.lines({"IGuiChat", "IGuiSpeaker", "IGuiLobbyChat"}), c.rows) << c.markup;
    // showChatInfo of a room line adds nothing when the check fails.
    info.channel = 3;
    log.clear();
    // The check runs again inside this call, so the log was cleared in between. Equal rows mean
    // that the error appears once and no sender row follows it; markup that passes does draw a
    // row, so it is not compared.
    reader.showChatInfo(info);
    if (!c.passes) {
      EXPECT_EQ(log.lines({"IGuiChat", "IGuiSpeaker", "IGuiLobbyChat"}), c.rows) << c.markup;
    }
  }
  // In the lobby panel a markup that does not parse is one row of the two runs.
  log.clear();
  reader.showLobbyMarkup(broken);
  // IGuiChat is asked for as well, to show that here the error does not spread to the three chat
  // views.
  EXPECT_EQ(log.lines({"IGuiChat", "IGuiLobbyChat"}),
            (std::vector<std::string>{"IGuiLobbyChat.insertBeginRow()",
                                      "IGuiLobbyChat.insertText(_checkChatVersion doc.Parse false, , )",
                                      "IGuiLobbyChat.insertText(" + broken + ", , )", "IGuiLobbyChat.insertEndRow()"}));
}

TEST_F(ChatMarkupTest, AutoRepliesAreRecognised) {
  Gui::_tGuiChatInfo info;
  info.markup = wrap("<txt type=\"txt\" fontid=\"1\" colour=\"ffffffff\">busy</txt>", 1);
  EXPECT_TRUE(reader.isAutoReply(info));
  info.markup = wrap("<txt type=\"txt\">hi</txt>", 0);
  EXPECT_FALSE(reader.isAutoReply(info));
  // Type 1 alone is not enough: the version is checked first, and a mismatch gives false.
  info.markup = "<msg version=\"1.0\" type=\"1\"></msg>";
  log.clear();
  EXPECT_FALSE(reader.isAutoReply(info));
  // Asking about a message with the wrong version is not silent: the check writes its error text,
  // one in each of the three views.
  EXPECT_EQ(log.count("IGuiChat", "insertText"), 3u);
}

}  // namespace
