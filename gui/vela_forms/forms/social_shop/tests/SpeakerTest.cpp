// The loudspeaker banner, composer and settings and the lobby chat, made by the window
// manager over the staged layouts with the real rich-text widgets: the composer's warning,
// sending, counter and pop-ups, the banner's buttons and links, the sound switch, and the
// lobby links opened only as plain web addresses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "oskit/LinkOpener.h"
#include "stagecore/CCiCoreUiExMultiEdit.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/forms/social_shop/FormLobbyChat.h"
#include "vela_forms/forms/social_shop/FormSpeaker.h"
#include "vela_forms/forms/social_shop/FormSpeakerSend.h"
#include "vela_forms/forms/social_shop/FormSpeakerSet.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

// Window names in the layouts. The tests reach a child by appending its path, as in kComposer +
// "/ButtonOK".
const std::string kComposer = "FormSpeakerToSendMsg", kBanner = "FormSpeakerPanel", kSettings = "FormSpeakerToSet";
// Taken from the form, so the tests follow any change to its wording.
const std::string kWarning = CGuiFormSpeakerSend::kWarning;
using Texts = std::vector<std::string>;

// One object listens to three windows and logs into one list, so comparing the whole list also
// shows that no other window reported anything.
struct SpeakerHeard : IGuiSpeakerSend::IListener, IGuiSpeaker::IListener, IGuiSpeakerSet::IListener, CallLog {
  // The answer onSend gives. With true the composer stays open with its text, as for a refused
  // message; with false it closes and is emptied.
  bool keep = false;
  bool onSend(const Gui::_tGuiChatInfo& chat) override {
    // Logs the type, then the channel: the big loudspeaker gives "send 1 4" and the small one
    // "send 1 5".
    add("send " + std::to_string(chat.type) + " " + std::to_string(chat.channel));
    return keep;
  }
  void onClickedBtnFaces() override { add("faces"); }
  void onClickedBtnPhrase() override { add("phrase"); }
  void onSelectLink(const std::string& link) override { add("link " + link); }
  void onApply(int value) override { add("apply " + std::to_string(value)); }
  void onSoundChanged(bool on) override { add(on ? "sound on" : "sound off"); }
};

class Loudspeakers : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before its results are used.
    if (HasFatalFailure()) return;
    // With a timeout this close to zero, quick clicks in a row count as separate single clicks and
    // are not joined into double clicks.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    create();
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    // The log object has three listener bases, so each cast picks the one that belongs to the
    // window being registered.
    m_mgr->registerListener(GuiWnd::SpeakerSend, static_cast<IGuiSpeakerSend::IListener*>(&heard));
    m_mgr->registerListener(GuiWnd::Speaker, static_cast<IGuiSpeaker::IListener*>(&heard));
    m_mgr->registerListener(GuiWnd::SpeakerSet, static_cast<IGuiSpeakerSet::IListener*>(&heard));
    m_mgr->switchFrame("FrameRoom");
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    composer = dynamic_cast<CGuiFormSpeakerSend*>(m_mgr->getSpeakerSend());
    banner = dynamic_cast<CGuiFormSpeaker*>(m_mgr->getSpeaker());
    settings = dynamic_cast<CGuiFormSpeakerSet*>(m_mgr->getSpeakerSet());
    // The tests use these pointers without checking them again, so a missing form, input or view
    // has to stop the test here.
    ASSERT_TRUE(tips && composer && banner && settings && composer->edit() && banner->view());
    EXPECT_FALSE(visible(kComposer));
    EXPECT_FALSE(visible(kSettings));
  }
  std::string plain() { return composer->getEditPlainText(); }
  // Overwrites the last tip with an empty one, so that a text found later must come from the step
  // under test, and an empty text means no tip was raised.
  void clearTip() {
    tips->addTip("Root", "", "", 0.0f, 0);
    tips->hide();
  }
  // The first click lands in the screen's corner, away from the target. The composer stays open
  // through it, but the settings form would take it as a press on its background, so clickCentre
  // is used while that form is open.
  void tap(const std::string& name) {
    click(1, 1);
    clickCentre(name);
  }

  SpeakerHeard heard;
  CGuiFormMsgTips* tips = nullptr;
  CGuiFormSpeakerSend* composer = nullptr;
  CGuiFormSpeaker* banner = nullptr;
  CGuiFormSpeakerSet* settings = nullptr;
};

// ---- composer -------------------------------------------------------------------------------

TEST_F(Loudspeakers, TheWarningGoesBeforeAnythingIsWritten) {
  // Each row is a different first action on a freshly opened composer; left is the plain text
  // expected once the warning has gone.
  const struct {
    const char* name;
    std::function<void()> act;
    std::string left;
  } cases[] = {
      {"typing",
       [&] {
         // Injected characters go to the active window, so the input must be activated before the
         // key is typed. The emoticon row shows that an image counts as "0" in the plain text.
         composer->edit()->activate();
         context().injectChar('a');
       },
       "a"},
      {"an emoticon", [&] { composer->insertImage("Skin2", "Face1", "face/face1.png"); }, "0"},
      {"a phrase", [&] { composer->insertText("大家好"); }, "大家好"},
      {"a colour", [&] { composer->setFontColour("FF00FF00"); }, ""},
      {"a click into the input", [&] { clickCentre(kComposer + "/Label1"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // close() empties the input, unlike the form's own Close button. Without it the "a" of the
    // first row would still be there and the next show would give no warning.
    composer->close();
    composer->show();
    EXPECT_TRUE(visible(kComposer));
    EXPECT_EQ(modalWindow(), cegui(kComposer));
    EXPECT_EQ(plain(), kWarning);
    c.act();
    EXPECT_EQ(plain(), c.left);
  }
  // A composer shown with something in it gets no warning.
  composer->close();
  // Inserted while the composer is closed, so that show finds the input already filled.
  composer->insertText("hi");
  composer->show();
  EXPECT_EQ(plain(), "hi");
}

// Runs the OK button through its outcomes: nothing written raises a tip and sends nothing, a sent
// message closes the composer, and a refused one stays open with its text.
TEST_F(Loudspeakers, SendKindsTipsResultsAndTheColourAfterwards) {
  const struct {
    const char* name;
    int radio;  // clicked first, 0 for none
    const char* text;
    bool keep;
    // The one report expected, or null when the listener must not be called. In the same way, a
    // null tip means none may appear.
    const char* heard;
    const char* tip;
    bool open;  // the composer afterwards
    const char* left;
  } cases[] = {
      {"only the warning, small", 0, "", false, nullptr, "输入的小喇叭消息内容不能为空！", true, ""},
      {"only the warning, big", 2, "", false, nullptr, "输入的大喇叭消息内容不能为空！", true, ""},
      {"big, sent", 2, "hi", false, "send 1 4", nullptr, false, ""},
      {"small, refused", 1, "hi", true, "send 1 5", nullptr, true, "hi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    composer->close();
    composer->show();
    // With 0 the radio stays as the composer opened it, and the tip then speaks of the small
    // loudspeaker. Radio2 picks the big one and Radio1 the small one.
    if (c.radio) tap(kComposer + "/Radio" + std::to_string(c.radio));
    if (*c.text) {
      composer->insertText(c.text);
      // Moves the colour away from white, so that the check for white after sending cannot pass by
      // default.
      composer->setFontColour("FF00FF00");
    }
    // Log, answer and tip are reset just before OK, so what is checked below comes from that one
    // press.
    heard.calls.clear();
    heard.keep = c.keep;
    clearTip();
    tap(kComposer + "/ButtonOK");
    EXPECT_EQ(heard.calls, c.heard ? Texts{c.heard} : Texts{});
    EXPECT_EQ(visible(kComposer), c.open);
    EXPECT_EQ(plain(), c.left);
    if (c.tip) {
      EXPECT_EQ(tips->tip().text, c.tip);
      EXPECT_EQ(tips->tip().anchor, kComposer + "/Background");
      EXPECT_EQ(tips->tip().caption, "");
      EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
      EXPECT_EQ(tips->tip().flags, 1824);
      // The input keeps the focus after the tip, so the user can type straight away.
      EXPECT_TRUE(composer->edit()->isEditActive());
    } else {
      EXPECT_EQ(tips->tip().text, "");
      // Sent or refused, the next opening writes white.
      EXPECT_EQ(composer->font().colour, "ffffffff");
      // After a refusal the composer is still open, after a sent message it is closed; the check
      // has to hold in both states.
      composer->show();
      composer->insertText("x");
      // getEditText carries the colour along with the text, while the plain text does not, so the
      // colour is looked for here.
      EXPECT_NE(composer->getEditText().find("ffffffff"), std::string::npos) << composer->getEditText();
    }
  }
}

TEST_F(Loudspeakers, ReturnCancelAndClose) {
  composer->show();
  composer->insertText("hi");
  // Return never sends.
  composer->edit()->activate();
  // Key down, character 13 and key up make one full press of Return, so neither the key nor the
  // character may trigger a send.
  context().injectKeyDown(CEGUI::Key::Return);
  context().injectChar(13);
  context().injectKeyUp(CEGUI::Key::Return);
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_TRUE(visible(kComposer));
  // Close keeps the text.
  tap(kComposer + "/ButtonClose");
  EXPECT_FALSE(visible(kComposer));
  EXPECT_EQ(plain(), "hi");
  // Cancel empties it and sets white again.
  composer->show();
  // Set to another colour first, so that white after Cancel shows a real reset.
  composer->setFontColour("FF00FF00");
  tap(kComposer + "/ButtonCancel");
  EXPECT_FALSE(visible(kComposer));
  EXPECT_NE(modalWindow(), cegui(kComposer));
  EXPECT_EQ(plain(), "");
  EXPECT_EQ(composer->font().colour, "ffffffff");
  EXPECT_TRUE(heard.calls.empty());
}

// The counts come from the input, not from the figures passed to setRemaining: after 90 and 2,
// writing "ab" gives 98 and 3, which is 100 less 2 characters with all three emoticons left. The
// image takes one emoticon and no characters, and "好" takes two characters, leaving 96.
TEST_F(Loudspeakers, TheCounterFollowsTheInput) {
  const std::string counter = kComposer + "/Text1";
  composer->setRemaining(90, 2);
  EXPECT_EQ(text(counter), "您还可以输入90个字符和2个表情");
  composer->show();
  composer->insertText("ab");
  EXPECT_EQ(text(counter), "您还可以输入98个字符和3个表情");
  composer->insertImage("Skin2", "Face1", "");
  EXPECT_EQ(text(counter), "您还可以输入98个字符和2个表情");
  composer->insertText("好");
  EXPECT_EQ(text(counter), "您还可以输入96个字符和2个表情");
}

TEST_F(Loudspeakers, ComposerButtonsOpenTheirPopupsAbove) {
  const struct {
    int button;
    const char* popup;
    // Null for the font colour button, which opens its pop-up without telling the listener.
    const char* heard;
  } cases[] = {{1, "FormMessageFaces", "faces"}, {2, "FormFontColor", nullptr}, {3, "FormPhraseListPanel", "phrase"}};
  composer->show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.popup);
    heard.calls.clear();
    const std::string button = kComposer + "/Button" + std::to_string(c.button);
    tap(button);
    EXPECT_EQ(heard.calls, c.heard ? Texts{c.heard} : Texts{});
    EXPECT_EQ(modalWindow(), cegui(c.popup));
    // The pop-up stands on its button: left edges level, and its bottom edge on the button's top
    // edge.
    EXPECT_FLOAT_EQ(rect(c.popup).left(), rect(button).left());
    EXPECT_FLOAT_EQ(rect(c.popup).bottom(), rect(button).top());
    auto* form = dynamic_cast<Gui::Core::Form*>(Gui::Core::Root::getSingleton()->getWindow(c.popup));
    ASSERT_NE(form, nullptr);
    // The pop-up was modal on top of the composer. Ending that before hiding it gives modality
    // back to the composer, which the next row needs for its tap.
    form->endModal();
    form->hide();
    EXPECT_EQ(modalWindow(), cegui(kComposer));
  }
}

// ---- banner and settings --------------------------------------------------------------------

TEST_F(Loudspeakers, BannerButtonsLinksAndLocks) {
  cegui(kBanner)->show();
  banner->setSettingsDisabled(true);
  EXPECT_TRUE(cegui(kBanner + "/Button1")->isDisabled());
  banner->setSettingsDisabled(false);
  EXPECT_FALSE(cegui(kBanner + "/Button1")->isDisabled());
  tap(kBanner + "/Button1");
  EXPECT_TRUE(visible(kSettings));
  EXPECT_EQ(modalWindow(), cegui(kSettings));
  // The settings form is modal and would take the next tap, so it is hidden before the other
  // button is tried.
  settings->hide();
  tap(kBanner + "/Button2");
  EXPECT_TRUE(visible(kComposer));
  EXPECT_EQ(plain(), kWarning);
  composer->close();
  // Both buttons opened their windows without a report to the listener.
  EXPECT_TRUE(heard.calls.empty());
  // A link of the banner's view.
  banner->insertBeginRow();
  // "Tom" is what the row shows; the last argument is what a click reports.
  banner->insertLink("simhei10", "FF00FF00", "", "", "Tom", "user:(12)Tom");
  banner->insertEndRow();
  ASSERT_EQ(banner->view()->getParent(), cegui(kBanner + "/Label21"));
  const auto* link = banner->view()->getRows().begin()->second.items.front();
  const CEGUI::Rectf r = rect("Speaker_Show");
  // Item edges count from the view's own corner, so the view's position is added to the item's
  // middle. With a view at 100 and an item from 10 to 40, the click falls at 125.
  click(r.left() + (link->left + link->right) / 2, r.top() + (link->top + link->bottom) / 2);
  EXPECT_EQ(heard.calls, Texts{"link user:(12)Tom"});
  EXPECT_EQ(banner->view()->getMaxRow(), 500);
  banner->setEnabled(false);
  EXPECT_TRUE(cegui(kBanner)->isDisabled());
  banner->setEnabled(true);
  EXPECT_FALSE(cegui(kBanner)->isDisabled());
}

// The box means the opposite of the setting: ticked is sound off. OK reports the new state, while
// a press on the background reports nothing.
TEST_F(Loudspeakers, TheSoundSwitch) {
  auto* box = dynamic_cast<CEGUI::ToggleButton*>(cegui(kSettings + "/Check1"));
  ASSERT_NE(box, nullptr);
  settings->setSoundOn(false);
  EXPECT_TRUE(box->isSelected());
  settings->setSoundOn(true);
  EXPECT_FALSE(box->isSelected());
  const struct {
    bool tick;
    const char* heard;
  } cases[] = {{true, "sound off"}, {false, "sound on"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heard);
    heard.calls.clear();
    settings->show();
    EXPECT_EQ(modalWindow(), cegui(kSettings));
    // Clicks inside the modal form: one outside would reach its background.
    if (box->isSelected() != c.tick) clickCentre(kSettings + "/Check1");
    clickCentre(kSettings + "/ButtonOK");
    EXPECT_EQ(heard.calls, Texts{c.heard});
    EXPECT_FALSE(visible(kSettings));
    EXPECT_EQ(settings->isSoundOn(), !c.tick);
  }
  // A press on the background closes without a report.
  heard.calls.clear();
  settings->show();
  // The box is changed first, so an empty log shows that the change was dropped and not merely
  // that there was nothing to report.
  clickCentre(kSettings + "/Check1");
  const CEGUI::Rectf r = rect(kSettings);
  // A point 3 pixels inside the form's top right corner, where the press reaches the background
  // and not a control.
  click(r.right() - 3, r.top() + 3);
  EXPECT_FALSE(visible(kSettings));
  EXPECT_NE(modalWindow(), cegui(kSettings));
  EXPECT_TRUE(heard.calls.empty());
}

// ---- lobby chat -----------------------------------------------------------------------------

class LobbyChat : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    create();
    m_mgr->switchFrame("FrameLobby");
    lobby = dynamic_cast<CGuiFormLobbyChat*>(m_mgr->getLobbyChat());
    ASSERT_TRUE(lobby && lobby->view());
    // Replaces the opener before any link is clicked, so addresses are collected and no program is
    // started.
    lobby->setLinkOpener([this](const std::string& address) {
      opened.push_back(address);
      return true;
    });
    // The panel has to be visible for a click at a screen position to reach the view.
    cegui("FormLobbyMessagePanel")->show();
  }
  // Text belongs to the row opened by insertBeginRow, so the three calls must stay in this order.
  void row(const std::string& text) {
    lobby->insertBeginRow();
    lobby->insertText(text, "simhei10", "FFFFFFFF");
    lobby->insertEndRow();
  }
  CGuiFormLobbyChat* lobby = nullptr;
  Texts opened;
};

TEST_F(LobbyChat, OnlyAPlainHttpAddressOpens) {
  const struct {
    const char* link;
    const char* opened;
  } cases[] = {
      {"link:http://x", "http://x"},
      {"see http://a.example/p?q=1&r=2", "http://a.example/p?q=1&r=2"},
      {"link:http://a.example/x http://b", nullptr},
      {"user:123", nullptr},
      {"link:https://a.example/", nullptr},
      {"link:http://a.example/ ; rm -rf ~", nullptr},
      {"link:http://a.example/\tx", nullptr},
      {"link:http://a.example/\x7f", nullptr},
      {"link:http://", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    opened.clear();
    // Calls the form's handler directly, so the table tests the address rule without the view; the
    // click further down covers the way from the view to the handler.
    lobby->onClickedLink(c.link);
    EXPECT_EQ(opened, c.opened ? Texts{c.opened} : Texts{});
  }
  // A click on a link of the view.
  opened.clear();
  lobby->insertBeginRow();
  lobby->insertLink("simhei10", "FF00FF00", "", "", "官网", "link:http://www.example.com/");
  lobby->insertEndRow();
  ASSERT_EQ(lobby->view()->getParent(), cegui("LobbyMessageListCtrl"));
  const auto* link = lobby->view()->getRows().begin()->second.items.front();
  const CEGUI::Rectf r = rect("chat_lobby_chat");
  click(r.left() + (link->left + link->right) / 2, r.top() + (link->top + link->bottom) / 2);
  EXPECT_EQ(opened, Texts{"http://www.example.com/"});
}

TEST_F(LobbyChat, FiveHundredRowsAndHiding) {
  for (int n = 0; n < 505; ++n) {
    row("row " + std::to_string(n));
    // The count grows to 500 and stays there: n = 499 gives 500 rows, and n = 500 still gives 500
    // because the oldest row is dropped.
    EXPECT_EQ(lobby->view()->getRows().size(), std::min(n + 1, 500));
  }
  const auto& rows = lobby->view()->getRows();
  std::string first;
  // A row may hold its text in several items, so they are joined before comparing. The cast to
  // ItemText holds because row() inserts nothing but text. Of 505 rows the first five, 0 to 4, are
  // gone, which leaves "row 5" in front.
  for (const auto* item : rows.begin()->second.items)
    first += Ci::CUtility::CeguiString2mbc(static_cast<const Ci::CCiCoreUiExShow::ItemText*>(item)->text);
  EXPECT_EQ(first, "row 5");
  lobby->setVisible(false);
  EXPECT_FALSE(cegui("LobbyMessageListCtrl")->isVisible());
  // Hiding the list must not drop its rows.
  EXPECT_EQ(lobby->view()->getRows().size(), 500u);
  lobby->setVisible(true);
  EXPECT_TRUE(cegui("LobbyMessageListCtrl")->isVisible());
}

// The real opener started through Os::openLink with a stub program in its place.
TEST_F(LobbyChat, TheAddressReachesTheOpenerAsOneArgument) {
  const std::string out = m_dir->file("opened.txt");
  const std::string stub = m_dir->file("xdg-open");
  {
    std::ofstream script(stub);
    // The stub writes the number of its arguments and then each one on its own line. It writes to
    // a .part file and renames it, so the output appears under its final name only when complete,
    // and the wait below cannot read half of it.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out << ".part'\nmv '" << out << ".part' '" << out
           << "'\n";
  }
  // Without the execute permission the stub could not be started as a program.
  ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
  lobby->setLinkOpener([&stub](const std::string& address) { return Os::openLink(address, stub); });
  lobby->onClickedLink("link:http://x.example/a?b=1&c=$(id)");
  // The stub runs in its own process, so the test polls for its file: at most 500 waits of 10 ms,
  // about 5 seconds.
  for (int i = 0; i < 500 && ::access(out.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The leading 1 is the argument count. The &, ? and $(id) arrive unchanged, so no shell has
  // split or expanded the address on the way.
  EXPECT_EQ(testsupport::readFile(out), "1\nhttp://x.example/a?b=1&c=$(id)\n");
}

}  // namespace
}  // namespace formstest
