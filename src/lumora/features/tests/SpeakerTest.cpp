// The chat settings and the loudspeakers: the settings file kept around the other
// settings, sending by kind, the lines with their sounds.
#include "ChatFixture.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CSpeaker.h"
#include "lumora/features/CSpeakerSend.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/features/ChatMarkup.h"

namespace {

using testsupport::readFile;

// The names and files given here come back in the tests as "small|small.wav" and "big|big.wav", so
// a changed name or file has to change in the expected sounds too.
const char* const kSpeakerConfig =
    u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chat><AllSound>"
    u8"<SmallSpeakerSound name=\"small\" file=\"small.wav\"/><BigSpeakerSound name=\"big\" file=\"big.wav\"/>"
    u8"</AllSound><SysFont><TxtFont ceguiname=\"simhei_chat\" ceguicolour=\"ffffffff\"/></SysFont></chat>\n";

class ChatSetTest : public chattest::ChatFixture {
 protected:
  std::string path() const { return dir.file("user_partial.xml"); }
};

TEST_F(ChatSetTest, AMissingFileLoadsTheDefaultsAndPushesThem) {
  CChatSet settings(&gui);
  settings.load(path());
  // The list is compared as a whole, so the order of the six calls counts as well as their values.
  // The empty reply is pushed too, as a call with an empty argument.
  EXPECT_EQ(log.lines({"IGuiChatSet"}),
            (std::vector<std::string>{"IGuiChatSet.setShowPublic(true)", "IGuiChatSet.setShowPrivate(true)",
                                      "IGuiChatSet.setShowInRoom(true)", "IGuiChatSet.setShowGift(true)",
                                      "IGuiChatSet.setAutoBack(false)", "IGuiChatSet.setAutoBackText()"}));
  EXPECT_EQ(settings.isShowPublic() + settings.isShowPrivate() + settings.isShowInRoom() + settings.isShowGift(), 4);
  EXPECT_EQ(settings.isAutoBack(), 0);
  EXPECT_EQ(settings.getAutoBackText(), "");
}

TEST_F(ChatSetTest, SaveKeepsTheOtherSettingsAndDropsTheLineFeed) {
  // The file starts with a loudspeaker setting and no chat settings. The value 0 is the one to use
  // here, because the loudspeakers sound when the file is missing, so a lost element would read
  // back as on.
  dir.write("user_partial.xml", "<partial><speaker><voice value=\"0\" /></speaker></partial>");
  CChatSet settings(&gui);
  settings.load(path());
  // The flags alternate 0, 1, 0, 1 in the order public, private, in room, gift, so two of them
  // swapped while saving or loading would show up below.
  EXPECT_EQ(settings.save(0, 1, 0, 1, 1, "abc\n"), 0);
  EXPECT_EQ(settings.getAutoBackText(), "abc");
  const std::string saved = readFile(path());
  EXPECT_NE(saved.find("<voice value=\"0\" />"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Content value=\"abc\" />"), std::string::npos) << saved;

  CChatSet again(&gui);
  // Clearing the log makes index 0 further down the call from this second load and not one from
  // the first.
  log.clear();
  again.load(path());
  EXPECT_EQ(again.isShowPublic(), 0);
  EXPECT_EQ(again.isShowPrivate(), 1);
  EXPECT_EQ(again.isShowInRoom(), 0);
  EXPECT_EQ(again.isShowGift(), 1);
  EXPECT_EQ(again.isAutoBack(), 1);
  EXPECT_EQ(log.of("IGuiChatSet", "setAutoBackText")[0].text(), "setAutoBackText(abc)");
  CSpeakerSet voice(&gui);
  voice.load(path());
  EXPECT_EQ(voice.isVoiceOn(), 0);
}

TEST_F(ChatSetTest, ANewFileHasTheRootPartialAndTheReplyInUtf8) {
  CChatSet settings(&gui);
  settings.load(path());
  settings.save(1, 1, 1, 1, 0, "你好\n");
  const std::string saved = readFile(path());
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(saved.rfind("<partial>", 0), 0u) << saved;  // no declaration
  // The u8 literal is UTF-8 while the saved text was a plain literal, so a match shows that the
  // text was converted on its way into the file.
  EXPECT_NE(saved.find(u8"<Content value=\"你好\" />"), std::string::npos) << saved;
  CChatSet again(&gui);
  again.load(path());
  EXPECT_EQ(again.getAutoBackText(), "你好");
  // Only the last character goes, a double-byte one whole; an empty text stays empty.
  settings.save(1, 1, 1, 1, 0, "你好");
  EXPECT_EQ(settings.getAutoBackText(), "你");
  settings.save(1, 1, 1, 1, 0, "");
  EXPECT_EQ(settings.getAutoBackText(), "");
}

class SpeakerTest : public chattest::ChatFixture {
 protected:
  void SetUp() override {
    ChatFixture::SetUp();
    speaker.setWordFilter(words.get());
    speaker.loadConfig(nullptr, dir.path(), dir.write("gui_speaker.xml", kSpeakerConfig), dir.file("chat_ani.cfg"),
                       dir.file("user_partial.xml"));
    settings.load(dir.file("user_partial.xml"));
    // Loading the configuration and settings may log calls of its own; they are dropped so that a
    // test sees only what its body causes.
    log.clear();
  }
  // Wraps a body between the begin and end parts of a chat message. The tests use it for incoming
  // lines and for the text expected on the network.
  static std::string markupOf(const std::string& body) {
    std::string markup;
    beginChatMsg(markup, 0);
    markup += body;
    endChatMsg(markup);
    return markup;
  }
  CSpeaker speaker{&gui, &net, &players};
  CSpeakerSet settings{&gui};
  chattest::SoundPort port;
};

TEST_F(SpeakerTest, SendingByKind) {
  EXPECT_EQ(speaker.bigSound().file, "big.wav");
  EXPECT_EQ(speaker.smallSound().file, "small.wav");
  Gui::_tGuiChatInfo send;
  // Kind 5 goes to lobby 7, kind 4 to everyone without a lobby number. Kinds 3 and 1 make no
  // network call, yet sendSpeaker still returns 0 for them.
  const struct {
    int type;
    const char* expected;
  } cases[] = {{5, "speakerToLobby(7, "}, {4, "speakerToAll("}, {3, nullptr}, {1, nullptr}};
  for (const auto& c : cases) {
    log.clear();
    gui.speakerSend.type("坏蛋 you");
    send.channel = c.type;
    EXPECT_EQ(speaker.sendSpeaker(7, self, nullptr, send), 0);
    // The two characters of the filtered word become two stars, one per character and not per
    // byte. Index 1 counts only this round's calls because the log is cleared for each kind.
    EXPECT_EQ(log.lines({"IGuiSpeakerSend"})[1], "IGuiSpeakerSend.setEditText(** you)");
    const std::vector<kit::Call> calls = log.of("INet");
    // An ASSERT and not an EXPECT, because the next step reads calls[0], which must exist.
    ASSERT_EQ(calls.size(), c.expected ? 1u : 0u) << c.type;
    if (c.expected) {
      EXPECT_EQ(calls[0].text(), c.expected + markupOf(kit::inputMarkup("FFFFFFFF", "** you")) + ")");
    }
  }
}

TEST_F(SpeakerTest, LinesShowWithTheirSoundWhileTheSwitchIsOn) {
  const std::string hi = markupOf("<txt type=\"txt\">hi</txt>");
  speaker.showSmallSpeaker(nullptr, &settings, 12, "Tom", 7, hi);
  speaker.showBigSpeaker(nullptr, &settings, 12, "Tom", hi);
  EXPECT_EQ(port.sounds, (std::vector<std::string>{"small|small.wav", "big|big.wav"}));
  EXPECT_EQ(rows("IGuiSpeaker"),
            (std::vector<std::string>{"[ImageSpeakerLobby]Tom(12)说：hi", "[ImageSpeakerAll]Tom(12)说：hi"}));

  settings.save(0);
  port.sounds.clear();
  log.clear();
  // With the switch off the line is still shown and only the sound is left out.
  speaker.showBigSpeaker(nullptr, &settings, 12, "Tom", hi);
  EXPECT_TRUE(port.sounds.empty());
  EXPECT_EQ(rows("IGuiLobbyChat"), (std::vector<std::string>{"[ImageSpeakerAll]Tom(12)说：hi"}));
}

TEST_F(SpeakerTest, TheSystemLoudspeaker) {
  // No sender is passed. The shown row gets a fixed system prefix in place of a name and number,
  // and the image and sound are those of the big loudspeaker.
  speaker.showSystemSpeaker(nullptr, &settings,
                            "<font fontid=\"1\" colour=\"FFFFFFFF\"></font><txt type=\"txt\">up</txt>");
  for (const char* view : {"IGuiSpeaker", "IGuiLobbyChat"})
    EXPECT_EQ(rows(view), (std::vector<std::string>{"[ImageSpeakerAll]系统喇叭：up"})) << view;
  EXPECT_EQ(port.sounds, (std::vector<std::string>{"big|big.wav"}));
  EXPECT_EQ(CIMOperater::lastSystemSpeaker().senderId, 10000);
}

TEST_F(SpeakerTest, TheSwitchIsStoredBesideTheChatSettings) {
  CChatSet chatSettings(&gui);
  chatSettings.load(dir.file("user_partial.xml"));
  // Two objects write the same file one after the other. The chat settings go first and the switch
  // second, so the checks below show that the second save kept the first one's elements.
  chatSettings.save(0, 1, 1, 1, 0, "x\n");
  settings.save(1);
  const std::string saved = readFile(dir.file("user_partial.xml"));
  EXPECT_NE(saved.find("<voice value=\"1\" />"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<ShowPublic value=\"0\" />"), std::string::npos) << saved;
  CSpeakerSet again(&gui);
  log.clear();
  again.load(dir.file("user_partial.xml"));
  EXPECT_EQ(log.lines({"IGuiSpeakerSet"}), (std::vector<std::string>{"IGuiSpeakerSet.setSoundOn(true)"}));

  CSpeakerSend send(&gui);
  CFaces::_tFaceInfo face{"Faces", "Smile", "smile.png"};
  EXPECT_EQ(send.insertFace(&face), 0);
  EXPECT_EQ(log.of("IGuiSpeakerSend", "insertImage")[0].text(), "insertImage(Faces, Smile, smile.png)");
}

}  // namespace
