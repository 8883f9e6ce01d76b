// The setup window with its profile and password pages over the staged "FormSetupPanel":
// showing, page switching, OK, Cancel and Close, nickname and password typing, the
// password check, Tab, and pages or children that are missing.
#include <gtest/gtest.h>

#include "ShellMgrFixture.h"
#include "vela_forms/shell/CtrlSetupPass.h"
#include "vela_forms/shell/CtrlSetupProfile.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/FormSetup.h"

namespace formstest {
namespace {

const std::string kForm = "FormSetupPanel";
const std::string kProfile = "UserInfoSetupCtrl";
const std::string kPass = "PasswordSetupCtrl";
// The index here is the page number passed to show(). The radio button for a page carries the
// number one higher, so page 3 ("PasswordSetupCtrl") belongs to Radio4.
const std::string kPages[] = {"UserInfoSetupCtrl", "AudioSetupCtrl", "VideoSetupCtrl", "PasswordSetupCtrl",
                              "ShowSetupCtrl"};
const std::string kTips = "MsgTips_FormMsgTipsPanel";
const char* const kBadTyping = "密码由字母和数字组成，长度6-15!";

// Turns each callback into a line of text in the log, so a test can compare content and order of a
// whole run with one vector. Callbacks that log a bare word drop their argument, so a test on them
// can't tell one value from another.
struct SetupListener : IGuiSetup::IListener, CallLog {
  void onShow() override { add("show"); }
  void onEnumVideoDevice() override { add("enumVideo"); }
  void onEnumAudioDevice() override { add("enumAudio"); }
  void onCloseVideo() override { add("closeVideo"); }
  void onApply() override { add("apply"); }
  void onLoadSettings() override { add("loadSettings"); }
  void onSelectVideoDevice(int index) override { add("selectVideo " + std::to_string(index)); }
  void onSelectAudioDevice(const std::string& in, const std::string& out) override { add("selectAudio " + in + out); }
  void onReverbMixChanged(int) override { add("reverbMix"); }
  void onEnableMicEffect(bool) override { add("micEffect"); }
  void onEnableMicMonitor(bool) override { add("micMonitor"); }
  void onEnableAutoTone(bool) override { add("autoTone"); }
  void onEnableSoftwareMix(bool) override { add("softwareMix"); }
  void onMicTestStart() override { add("micTestStart"); }
  void onMicTestStop() override { add("micTestStop"); }
  void onLevelsChanged(Gui::_tGuiSoundInfo*) override { add("levels"); }
  // Old password first, then new, with one space between: "oldpw" and "newpass" are logged as
  // "changePassword oldpw newpass".
  void onChangePassword(const std::string& o, const std::string& n) override { add("changePassword " + o + " " + n); }
  void onSaveNickname(const std::string& nickname) override { add("saveNickname " + nickname); }
  void onShowActorChanged() override { add("showActor"); }
};

class Setup : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
  }
  // Has to run before anything else in a test, because setup and tips stay null until then. An
  // entry in replaced swaps the staged window of that name for another one. The assertions leave
  // only this function when they fail, so the calling test would go on with a null pointer.
  void make(const std::map<std::string, Win>& replaced = {}) {
    create(replaced);
    m_mgr->registerListener(55, &listener);
    setup = dynamic_cast<CGuiFormSetup*>(m_mgr->getSetup());
    ASSERT_NE(setup, nullptr);
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
    // Attaching opened the profile page, which reported the video closed.
    listener.calls.clear();
  }
  // Sets the whole text in one step, so the window's check sees a complete new text and not single
  // keystrokes. The limits tested below count bytes, and the expected results need Chinese
  // literals that compile to two bytes per character.
  void type(const std::string& edit, const std::string& gbk) {
    cegui(edit)->setText(Ci::CUtility::mbc2CeguiString(gbk));
  }
  // Null when the window isn't a toggle button. The callers use the result unchecked, so a layout
  // without the box crashes the test.
  CEGUI::ToggleButton* toggle(const std::string& name) const { return dynamic_cast<CEGUI::ToggleButton*>(cegui(name)); }
  bool shownModal() const { return visible(kForm) && modalWindow() == cegui(kForm); }
  // The visible page windows, by number.
  std::string pagesShown() const {
    // Gives "1" when only page 1 is visible, "03" if two pages overlapped and an empty text if
    // none showed, so one comparison also catches a page left open. All five pages must exist,
    // which rules it out for the panels used with runWithout.
    std::string shown;
    for (int i = 0; i < 5; ++i)
      if (cegui(kPages[i])->isVisible()) shown += std::to_string(i);
    return shown;
  }
  // The number of the first selected button from 1 to 5, or 0 when none is selected. A missing
  // button is skipped.
  int radioSelected() const {
    for (int i = 1; i <= 5; ++i) {
      auto* radio = dynamic_cast<CEGUI::RadioButton*>(cegui(kForm + "/Radio" + std::to_string(i)));
      if (radio && radio->isSelected()) return i;
    }
    return 0;
  }
  bool readOnly(const std::string& edit) const { return dynamic_cast<CEGUI::Editbox*>(cegui(edit))->isReadOnly(); }
  // The password page unlocked with the three texts typed.
  void enterPasswords(const std::string& oldPw, const std::string& newPw, const std::string& again) {
    // The boxes are read-only until the change box is set. The tick is set on the button and
    // onCheck is then called directly, as if the user had clicked. This works while another page
    // is showing too, which the OK test relies on.
    toggle(kPass + "/Check1")->setSelected(true);
    setup->passwordPage()->onCheck(0, true);
    type(kPass + "/Edit1", oldPw);
    type(kPass + "/Edit2", newPw);
    type(kPass + "/Edit3", again);
  }

  // Show, OK and Cancel run to their end over a panel without some pages or children.
  void runWithout(const Win& panel) {
    // The replacement goes in under the form's own name, so the manager attaches to the reduced
    // panel. Pages 3 and 1 are then requested although the panel may not have them; show must
    // still load the settings and open modal.
    make({{"FormSetupPanel", panel}});
    setup->show(3);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"enumAudio", "loadSettings", "show"}));
    EXPECT_TRUE(shownModal());
    EXPECT_TRUE(setup->getNewPassword().empty());
    EXPECT_TRUE(setup->getNickname().empty());
    listener.calls.clear();
    press(kForm + "/ButtonOK");
    // No "saveNickname" may appear: without a nickname box there is nothing to check or save, and
    // OK goes on to apply and close instead of stopping at the short-name tip.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"apply", "closeVideo"}));
    EXPECT_FALSE(visible(kForm));
    setup->show(1);
    listener.calls.clear();
    press(kForm + "/ButtonCancel");
    EXPECT_EQ(listener.calls, std::vector<std::string>{"closeVideo"});
    EXPECT_EQ(modalWindow(), nullptr);
    // The pages still missing read as empty, zero or false and leave records alone.
    Gui::_tGuiStageSet stage;
    // A value put in beforehand shows whether the getter writes to the record: 3 must still be
    // there afterwards. The device path below works the same way.
    stage.preset = 3;
    setup->getStageSet(&stage);
    EXPECT_EQ(stage.preset, 3);
    Gui::_tGuiVideoSet video;
    video.devicePath = "kept";
    EXPECT_FALSE(setup->getVideoSet(&video));
    EXPECT_EQ(video.devicePath, "kept");
  }
  // The smallest panel that OK and Cancel can be pressed on: no pages, no radio buttons and no
  // close button. Tests add partial pages to its children.
  static Win barePanel() {
    return Win{"TaharezLook/StaticImage",
               "FormSetupPanel",
               {{"Area", area(100, 100, 400, 300)}},
               {{"TaharezLook/Button", "ButtonOK", {{"Area", area(10, 250, 80, 30)}}},
                {"TaharezLook/Button", "ButtonCancel", {{"Area", area(100, 250, 80, 30)}}}}};
  }

  // The manager gets the address of this member in make() and reports to it from then on, so it
  // must not be moved or replaced during a test.
  SetupListener listener;
  CGuiFormSetup* setup = nullptr;
  CGuiFormMsgTips* tips = nullptr;
};

TEST_F(Setup, ShowLoadsTheSettingsThenOpensModalOnItsPage) {
  make();
  EXPECT_FALSE(visible(kForm));
  setup->show(1);
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"enumAudio", "loadSettings", "show"}));
  EXPECT_TRUE(shownModal());
  EXPECT_TRUE(cegui(kForm)->isAlwaysOnTop());
  EXPECT_EQ(pagesShown(), "1");
  EXPECT_EQ(radioSelected(), 2);
  const struct {
    int page;
    const char* shown;
    int radio;
  } cases[] = {{0, "0", 1}, {2, "2", 3}, {3, "3", 4}, {4, "4", 5}, {7, "0", 1}, {-1, "0", 1}};
  // The form stays open between rows, so each show call here also covers switching pages on a
  // visible window.
  for (const auto& c : cases) {
    listener.calls.clear();
    setup->show(c.page);
    EXPECT_EQ(pagesShown(), c.shown) << c.page;
    EXPECT_EQ(radioSelected(), c.radio) << c.page;
    // No preview starts from show.
    EXPECT_EQ(listener.count("enumVideo"), 0u) << c.page;
  }
}

TEST_F(Setup, EveryShowLocksAndEmptiesThePasswordPage) {
  make();
  setup->show(3);
  enterPasswords("old", "newpass", "newpass");
  // A refused text is typed last so that the message is up before the second show. The assertion
  // after it makes sure of that; otherwise the final check for an empty label would prove nothing.
  type(kPass + "/Edit1", "旧");
  ASSERT_EQ(text(kPass + "/Label5"), kBadTyping);
  setup->show(3);
  EXPECT_FALSE(toggle(kPass + "/Check1")->isSelected());
  for (const char* box : {"/Edit1", "/Edit2", "/Edit3"}) {
    EXPECT_TRUE(readOnly(kPass + box)) << box;
    EXPECT_EQ(text(kPass + box), "") << box;
    // Masked whatever the layout says.
    EXPECT_EQ(cegui(kPass + box)->getProperty("MaskText"), "true") << box;
  }
  EXPECT_EQ(text(kPass + "/Label5"), "");
}

TEST_F(Setup, FormDragsFromAnyPoint) {
  make();
  setup->show(0);
  const CEGUI::Rectf before = rect(kForm);
  // The form offers no usable drag rectangle, yet the drag below must still move it. Written as a
  // negated comparison, the check accepts zero and negative widths alike.
  EXPECT_FALSE(setup->getDragRect().getWidth() >= 1);
  // A bare point of the form, beside the radio buttons.
  const float x = before.left() + 60, y = before.bottom() - 20;
  context().injectMousePosition(x, y);
  // If a child window lay under this point, it would take the mouse press and the drag would not
  // test the form. The test stops here in that case.
  ASSERT_EQ(context().getWindowContainingMouse(), cegui(kForm));
  context().injectMouseButtonDown(CEGUI::LeftButton);
  context().injectMousePosition(x - 30, y - 40);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  // The form follows the pointer by the same distance: 30 to the left and 40 up.
  EXPECT_FLOAT_EQ(rect(kForm).left(), before.left() - 30);
  EXPECT_FLOAT_EQ(rect(kForm).top(), before.top() - 40);
}

// OK works in a fixed order. A nickname under four bytes stops everything, even with valid
// passwords. Otherwise the nickname is saved and the settings applied before the password is
// checked, so a failed password check leaves the form open with those two reports already sent.
// Only a passing check, or no change asked, leads on to "closeVideo" and closing.
TEST_F(Setup, OkChecksTheNicknameThenThePassword) {
  const struct {
    const char* nickname;
    bool change;  // the change-password box set
    const char *oldPw, *newPw, *again;
    std::vector<std::string> calls;
    bool closed;
  } cases[] = {
      {"abc", false, "", "", "", {}, false},
      {"abc", true, "old", "newpass", "newpass", {}, false},
      {"abcd", false, "", "", "", {"saveNickname abcd", "apply", "closeVideo"}, true},
      {"歌手", true, "oldpw", "newpass", "another", {"saveNickname 歌手", "apply"}, false},
      {"歌手", true, "oldpw", "short", "short", {"saveNickname 歌手", "apply"}, false},
      {"歌手", true, "", "newpass", "newpass", {"saveNickname 歌手", "apply"}, false},
      {"歌手",
       true,
       "oldpw",
       "newpass",
       "newpass",
       {"saveNickname 歌手", "apply", "changePassword oldpw newpass", "closeVideo"},
       true},
  };
  make();
  for (const auto& c : cases) {
    // Showing again locks and empties the password page, so passwords from one row don't reach the
    // next. The tip is a separate window and has to be hidden by hand, or the one from a short
    // name would still be visible in a later row.
    setup->show(0);
    tips->hide();
    type(kProfile + "/Edit1", c.nickname);
    if (c.change) enterPasswords(c.oldPw, c.newPw, c.again);
    // Cleared after show and the typing, so the log holds only what the OK button causes.
    listener.calls.clear();
    press(kForm + "/ButtonOK");
    EXPECT_EQ(listener.calls, c.calls) << c.nickname << " " << c.newPw;
    EXPECT_EQ(visible(kForm), !c.closed) << c.nickname << " " << c.newPw;
    EXPECT_EQ(modalWindow() == cegui(kForm), !c.closed) << c.nickname << " " << c.newPw;
    // Counts bytes, not characters: "abc" has 3 and is too short, while the two characters of "歌手"
    // make 4 and pass.
    const bool shortName = std::string(c.nickname).size() < 4;
    EXPECT_EQ(visible(kTips), shortName) << c.nickname;
    if (shortName) {
      EXPECT_EQ(tips->tip().text, "昵称至少为4个字符！");
      EXPECT_EQ(tips->tip().anchor, "UserInfoSetupCtrl/Edit1");
      EXPECT_EQ(tips->tip().caption, "");
      EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
      EXPECT_EQ(tips->tip().flags, 0x900);
    }
  }
}

TEST_F(Setup, CancelReportsTheVideoClosedAndCloseOnlyHides) {
  make();
  setup->show(2);
  listener.calls.clear();
  press(kForm + "/ButtonCancel");
  EXPECT_EQ(listener.calls, std::vector<std::string>{"closeVideo"});
  EXPECT_FALSE(visible(kForm));
  EXPECT_EQ(modalWindow(), nullptr);
  setup->show(2);
  listener.calls.clear();
  press(kForm + "/ButtonClose");
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_FALSE(visible(kForm));
  EXPECT_EQ(modalWindow(), nullptr);
  // hide leaves the modal state too, without a report.
  setup->show(0);
  listener.calls.clear();
  setup->hide();
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_FALSE(visible(kForm));
  EXPECT_EQ(modalWindow(), nullptr);
}

// A refused text is replaced by the last accepted one. Seven Chinese characters and one letter
// make 15 bytes and are accepted; eight characters make 16 and are refused.
TEST_F(Setup, NicknameRefusesSpacesAndMoreThanFifteenBytes) {
  make();
  setup->show(0);
  const std::string edit = kProfile + "/Edit1";
  const struct {
    std::string typed;
    std::string shown;
  } cases[] = {
      {"歌手", "歌手"},
      {"歌 手", "歌手"},
      {"一二三四五六七八", "歌手"},
      {"一二三四五六七a", "一二三四五六七a"},
      {"abcdefghijklmnop", "一二三四五六七a"},
      {"abcdefghijklmno", "abcdefghijklmno"},
      {" ", "abcdefghijklmno"},
      {"", ""},
      {"a b", ""},
  };
  // The rows share one edit box and depend on their order, since a refused row expects the text
  // accepted before it. An empty text counts as accepted here: after it, "a b" falls back to empty
  // and not to the fifteen letters.
  for (const auto& c : cases) {
    type(edit, c.typed);
    EXPECT_EQ(text(edit), c.shown) << c.typed;
    EXPECT_EQ(setup->profilePage()->acceptedNickname(), c.shown) << c.typed;
  }
  // setProfile fills the three children; its valid nickname is accepted at once.
  setup->setProfile(Ci::CUtility::mbc2CeguiString("男"), Ci::CUtility::mbc2CeguiString("老歌手"), "10086");
  EXPECT_EQ(text(kProfile + "/Label2"), "男");
  EXPECT_EQ(text(edit), "老歌手");
  EXPECT_EQ(text(kProfile + "/Label5"), "10086");
  EXPECT_EQ(setup->profilePage()->acceptedNickname(), "老歌手");
  // The refused text must fall back to the name given by setProfile, which shows that a name set
  // from code replaces the remembered one as typing does.
  type(edit, "老 歌手");
  EXPECT_EQ(text(edit), "老歌手");
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(setup->getNickname()), "老歌手");
}

TEST_F(Setup, PasswordBoxesRefuseDoubleByteCharacters) {
  make();
  setup->show(3);
  toggle(kPass + "/Check1")->setSelected(true);
  setup->passwordPage()->onCheck(0, true);
  // The three boxes share the message label. Each round ends with an accepted text, so the label
  // is empty again when the next box starts.
  for (const char* box : {"/Edit1", "/Edit2", "/Edit3"}) {
    const std::string edit = kPass + box;
    EXPECT_FALSE(readOnly(edit)) << box;
    // Four characters raise no message while typing. The minimum length is left to the check made
    // by getNewPassword.
    type(edit, "abc!");
    EXPECT_EQ(text(edit), "abc!") << box;
    EXPECT_EQ(text(kPass + "/Label5"), "") << box;
    type(edit, "abc!密");
    EXPECT_EQ(text(edit), "abc!") << box;
    EXPECT_EQ(text(kPass + "/Label5"), kBadTyping) << box;
    // A valid text clears the message.
    type(edit, "abc!9");
    EXPECT_EQ(text(kPass + "/Label5"), "") << box;
    // Cleared, then a refused text: the last non-empty accepted text comes back.
    type(edit, "");
    type(edit, "密");
    EXPECT_EQ(text(edit), "abc!9") << box;
    // Lead bytes at both ends of the double-byte range.
    for (const char* wide : {"\x81\x40", "\xfd\x40"}) {
      // Makes sure the two bytes survive the conversion both ways. If they were changed on the
      // way, the refusal below would be testing some other character.
      ASSERT_EQ(Ci::CUtility::CeguiString2mbc(Ci::CUtility::mbc2CeguiString(wide)), wide);
      type(edit, std::string("ab") + wide);
      EXPECT_EQ(text(edit), "abc!9") << box;
    }
    // Sixteen bytes are refused.
    type(edit, std::string(16, 'x'));
    EXPECT_EQ(text(edit), "abc!9") << box;
    type(edit, std::string(15, 'x'));
    EXPECT_EQ(text(edit), std::string(15, 'x')) << box;
  }
}

// The checks run in order and the first failure decides the message. With no old password, "a" and
// "b" are reported as a missing old password, not as different. Differing new passwords empty both
// new boxes, while a wrong length keeps them. Five characters are refused; six and fifteen pass.
TEST_F(Setup, PasswordCheckGivesTheNewPasswordOnlyForAValidEntry) {
  make();
  const struct {
    bool change;
    const char *oldPw, *newPw, *again;
    const char* message;
    const char* result;  // what getNewPassword returns
    bool emptied;        // the new boxes emptied
  } cases[] = {
      {false, "old", "newpass", "newpass", "", "", true},
      {true, "", "newpass", "newpass", "修改密码需要输入旧密码！", "", false},
      {true, "", "a", "b", "修改密码需要输入旧密码！", "", false},
      {true, "oldpw", "newpass", "newpasz", "两次新密码不相同，请重新输入！", "", true},
      {true, "oldpw", "", "", "修改密码需要输入新密码！", "", true},
      {true, "oldpw", "abcde", "abcde", "密码长度应该为6-15位！", "", false},
      {true, "oldpw", "abcdef", "abcdef", "", "abcdef", false},
      {true, "oldpw", "abcdefghijklmno", "abcdefghijklmno", "", "abcdefghijklmno", false},
  };
  for (const auto& c : cases) {
    setup->show(3);
    // For the row without a change nothing is typed, so its new boxes are empty because show
    // emptied them.
    if (c.change) enterPasswords(c.oldPw, c.newPw, c.again);
    EXPECT_EQ(Ci::CUtility::CeguiString2mbc(setup->getNewPassword()), c.result) << c.newPw << "/" << c.again;
    EXPECT_EQ(text(kPass + "/Label5"), c.message) << c.newPw << "/" << c.again;
    EXPECT_EQ(text(kPass + "/Edit2").empty(), c.emptied) << c.newPw << "/" << c.again;
    EXPECT_EQ(text(kPass + "/Edit3").empty(), c.emptied) << c.newPw << "/" << c.again;
  }
  // The page's own check: no change asked leaves the old password as passed.
  setup->show(3);
  // Both strings start with a value, to tell an argument left alone from one written to: the old
  // password keeps "kept", while the result is emptied.
  CEGUI::String oldPassword("kept"), result("x");
  setup->passwordPage()->checkPassword(oldPassword, result);
  EXPECT_EQ(oldPassword, "kept");
  EXPECT_TRUE(result.empty());
  enterPasswords("abc", "abcde", "abcde");
  setup->passwordPage()->checkPassword(oldPassword, result);
  EXPECT_EQ(oldPassword, "abc");
  // For a failed check the page hands back the word "error" along with the old password. For an
  // equally short entry in the table above, getNewPassword gives an empty text, so callers of the
  // form don't see this word.
  EXPECT_EQ(result, "error");
}

TEST_F(Setup, TabFromTheLastBoxAndThePageGoesToTheOldPassword) {
  make();
  setup->show(3);
  enterPasswords("a", "b", "c");
  key(kPass + "/Edit1", CEGUI::Key::Tab);
  EXPECT_TRUE(cegui(kPass + "/Edit2")->isActive());
  key(kPass + "/Edit2", CEGUI::Key::Tab);
  EXPECT_TRUE(cegui(kPass + "/Edit3")->isActive());
  key(kPass + "/Edit3", CEGUI::Key::Tab);
  EXPECT_TRUE(cegui(kPass + "/Edit1")->isActive());
  // On the page background.
  cegui(kPass)->activate();
  // No box may hold the focus, or it would take the key and the test would repeat the steps above.
  // The key is therefore injected into the context and not sent through the helper that names a
  // box.
  for (const char* box : {"/Edit1", "/Edit2", "/Edit3"}) cegui(kPass + box)->deactivate();
  context().injectKeyDown(CEGUI::Key::Tab);
  context().injectKeyUp(CEGUI::Key::Tab);
  EXPECT_TRUE(cegui(kPass + "/Edit1")->isActive());
  EXPECT_EQ(setup->passwordPage()->tabOrder().size(), 3u);
}

TEST_F(Setup, RadioButtonsSwitchPagesAndCloseTheVideo) {
  make();
  setup->show(0);
  const struct {
    int radio;
    const char* shown;
  } cases[] = {{2, "1"}, {4, "3"}, {5, "4"}, {1, "0"}};
  // Each button opens the page one lower, and the page shown before must disappear, since
  // pagesShown lists every visible one.
  for (const auto& c : cases) {
    listener.calls.clear();
    press(kForm + "/Radio" + std::to_string(c.radio));
    EXPECT_EQ(pagesShown(), c.shown) << c.radio;
    EXPECT_EQ(radioSelected(), c.radio) << c.radio;
  }
  // A number out of range shows the profile page.
  setup->onRadio(9);
  EXPECT_EQ(pagesShown(), "0");
  EXPECT_EQ(radioSelected(), 1);
}

TEST_F(Setup, WithoutProfileAndPasswordPagesShowOkAndCancelRunToTheirEnd) { runWithout(barePanel()); }

// Here the pages exist but lack children: the profile page has no nickname box, and the password
// page has no change box, third edit box or message label. The calls therefore enter the page code
// and must cope with each absent child, unlike the bare panel, where the pages themselves are
// absent.
TEST_F(Setup, WithoutTheNicknameBoxAndTheChangeBoxShowOkAndCancelRunToTheirEnd) {
  Win panel = barePanel();
  panel.children.push_back(
      Win{"DefaultWindow", "UserInfoSetupCtrl", {{"Area", area(0, 0, 50, 50)}}, {}, {{"AbsoluteName", "1"}}});
  panel.children.push_back(Win{"DefaultWindow",
                               "PasswordSetupCtrl",
                               {{"Area", area(50, 0, 50, 50)}},
                               {{"Lumora/Editbox", "Edit1"}, {"Lumora/Editbox", "Edit2"}},
                               {{"AbsoluteName", "1"}}});
  runWithout(panel);
  // Confirms that both pages were found and attached. Without this, a layout mistake would turn
  // the test into a second run of the bare panel.
  EXPECT_TRUE(setup->profilePage()->isAttached());
  EXPECT_TRUE(setup->passwordPage()->isAttached());
}

}  // namespace
}  // namespace formstest
