// The avatar name editor made by the window manager over its staged layout and the
// staged "Skin_Avatar" imageset: the nickname checks of confirm and of typing, the part
// radios filled from four lists, back, and the turn buttons held across ticks.
#include <gtest/gtest.h>

#include <cstdio>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/forms/social_shop/FormEditAvatar.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kEditor = "FormEditAvatarPanel";
const std::string kEdit = kEditor + "/Edit1";

// Writes the reports down as text, so that a test checks order, number and arguments with one
// comparison.
struct AvatarHeard : IGuiEditAvatar::IListener, CallLog {
  void onConfirm(const std::string& nickname) override { add("confirm " + nickname); }
  void onCancel() override { add("cancel"); }
  void onRotateAvatar(int direction, float angle) override {
    char text[48];
    // Two decimals are enough to compare the angle as text and hide the float's rounding: 0.3f
    // reads "0.30".
    std::snprintf(text, sizeof text, "rotate %d %.2f", direction, angle);
    add(text);
  }
  void onSelectPart(int itemId) override { add("part " + std::to_string(itemId)); }
};

// Makes count parts with numbered pictures and consecutive ids: parts("coat", 3, 201) gives coat01
// with 201, coat02 with 202 and coat03 with 203.
std::vector<Gui::_tGuiAvatarPartInfo> parts(const char* kind, int count, int firstId) {
  std::vector<Gui::_tGuiAvatarPartInfo> out;
  for (int i = 0; i < count; ++i) {
    char image[16];
    // The buffer takes 15 characters and the terminator. The longest name used here, such as
    // "shoes03", needs 7.
    std::snprintf(image, sizeof image, "%s%02d", kind, i + 1);
    out.emplace_back(image, firstId + i);
  }
  return out;
}

class EditAvatar : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    // Loaded ahead of create(), so that the pictures exist by the time a window asks for them by
    // name.
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Avatar.imageset", "imagesets"));
    create();
    m_mgr->switchFrame("FrameAvatar");
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
    m_mgr->registerListener(GuiWnd::EditAvatar, &heard);
    editor = dynamic_cast<CGuiFormEditAvatar*>(m_mgr->getEditAvatar());
    ASSERT_NE(editor, nullptr);
    editor->setVisible(true);
    // Presses are aimed at screen positions, so a window lying above the editor would catch them.
    cegui(kEditor)->moveToFront();
  }
  // Setting the text raises the same change event as typing, which is how the nickname check comes
  // to run.
  static void type(const std::string& gbk) { cegui(kEdit)->setText(Ci::CUtility::mbc2CeguiString(gbk)); }
  static std::string radio(int n) { return kEditor + "/Radio" + std::to_string(n); }
  static std::string radioImage(int n) {
    return Ci::CUtility::CeguiString2mbc(cegui(radio(n))->getProperty("TextImage"));
  }
  // Also counts a button as disabled when one of its parents is.
  static bool enabled(const std::string& name) { return cegui(name) && !cegui(name)->isEffectiveDisabled(); }
  static bool selected(int n) {
    auto* button = dynamic_cast<CEGUI::RadioButton*>(cegui(radio(n)));
    return button && button->isSelected();
  }
  // Presses without letting go, unlike press(). Each call needs a release(), or the button would
  // go on turning in later ticks.
  void hold(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    context().injectMouseButtonDown(CEGUI::LeftButton);
  }
  void release() { context().injectMouseButtonUp(CEGUI::LeftButton); }

  AvatarHeard heard;
  CGuiFormEditAvatar* editor = nullptr;
  CGuiFormMsgTips* tips = nullptr;
};

// The length is counted in GBK bytes: "一" has two and is refused, "一二" has four and passes just
// like "abcd".
TEST_F(EditAvatar, ConfirmChecksTheNicknameLength) {
  const struct {
    std::string typed, tip;
    bool confirmed;
  } cases[] = {
      {"", "昵称输入不能为空！", false},
      {"abc", "昵称至少为4个字符！", false},
      {"一", "昵称至少为4个字符！", false},
      {"abcd", "", true},
      {"一二", "", true},
      {"abcdefghijklmno", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    heard.calls.clear();
    tips->hide();
    // An accepted confirm leaves the buttons disabled, so without this the next case could not
    // press them.
    editor->enableButtons();
    type(c.typed);
    press(kEditor + "/ButtonOK");
    if (c.confirmed) {
      EXPECT_EQ(heard.calls, std::vector<std::string>{"confirm " + c.typed});
      EXPECT_FALSE(tips->isShown());
    } else {
      EXPECT_TRUE(heard.calls.empty());
      ASSERT_TRUE(tips->isShown());
      EXPECT_EQ(tips->tip().text, c.tip);
      EXPECT_EQ(tips->tip().anchor, kEdit);
      EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
      EXPECT_EQ(tips->tip().flags, 1280);
    }
    // A refused nickname leaves both buttons usable for another try; an accepted one locks both,
    // which keeps a second press from confirming twice.
    EXPECT_EQ(enabled(kEditor + "/ButtonOK"), !c.confirmed);
    EXPECT_EQ(enabled(kEditor + "/Button1"), !c.confirmed);
  }
  // Disabled until the client enables them again.
  press(kEditor + "/ButtonOK");
  // Still the one report of the last case: the press on the disabled button added nothing.
  EXPECT_EQ(heard.calls.size(), 1u);
  editor->setButtonsEnabled(true);
  EXPECT_TRUE(enabled(kEditor + "/ButtonOK") && enabled(kEditor + "/Button1"));
  editor->setButtonsEnabled(false);
  EXPECT_FALSE(enabled(kEditor + "/ButtonOK") || enabled(kEditor + "/Button1"));
  editor->enableButtons();
  EXPECT_TRUE(enabled(kEditor + "/ButtonOK") && enabled(kEditor + "/Button1"));
}

// The box falls back to the last text that passed, so the expected value depends on the lines
// before it. Seven Chinese characters take 14 bytes and stay; the eighth would make 16 and is
// undone. "ab cd" then returns to those seven.
TEST_F(EditAvatar, TypingPastFifteenBytesOrASpaceIsUndone) {
  const struct {
    std::string typed, kept;
  } cases[] = {
      {"abcdefghijklmno", "abcdefghijklmno"},
      {"abcdefghijklmnop", "abcdefghijklmno"},
      {"一二三四五六七", "一二三四五六七"},
      {"一二三四五六七八", "一二三四五六七"},
      {"ab cd", "一二三四五六七"},
      {"ab\ncd", "一二三四五六七"},
      {"", ""},
      {" ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(c.typed);
    EXPECT_EQ(text(kEdit), c.kept);
    EXPECT_EQ(editor->lastNickname(), c.kept);
  }
  // The box filled by the client goes through the same check.
  editor->show(true, "a b", {}, {}, {}, {});
  EXPECT_EQ(text(kEdit), "");
  editor->show(true, "歌手一号", {}, {}, {}, {});
  EXPECT_EQ(text(kEdit), "歌手一号");
}

TEST_F(EditAvatar, PartListsFillTheirRadiosAndAClickReportsThePart) {
  // Each list starts at its own group of three radios: 1, 4, 7 and 10. Hair has two parts and
  // shoes one, so radios 3, 11 and 12 stay blank.
  editor->show(false, "nick", parts("hair", 2, 101), parts("coat", 3, 201), parts("pants", 3, 301),
               parts("shoes", 1, 401));
  const struct {
    int radio;
    std::string image, id;
  } filled[] = {
      {1, "Skin_Avatar/hair01", "101"},
      {2, "Skin_Avatar/hair02", "102"},
      {3, "", ""},
      {4, "Skin_Avatar/coat01", "201"},
      {5, "Skin_Avatar/coat02", "202"},
      {6, "Skin_Avatar/coat03", "203"},
      {7, "Skin_Avatar/pants01", "301"},
      {8, "Skin_Avatar/pants02", "302"},
      {9, "Skin_Avatar/pants03", "303"},
      {10, "Skin_Avatar/shoes01", "401"},
      {11, "", ""},
      {12, "", ""},
  };
  for (const auto& f : filled) {
    SCOPED_TRACE(f.radio);
    EXPECT_EQ(radioImage(f.radio), f.image);
    EXPECT_EQ(text(radio(f.radio)), f.id);
  }
  press(radio(5));
  press(radio(10));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"part 202", "part 401"}));
  // A radio no list filled, or one whose text is no whole number, reports nothing.
  heard.calls.clear();
  press(radio(3));
  // The id is read from the radio's text. "12ab" has letters behind the digits and 99999999999
  // does not fit an int, so neither may be reported.
  cegui(radio(11))->setText("12ab");
  press(radio(11));
  cegui(radio(12))->setText("99999999999");
  press(radio(12));
  EXPECT_TRUE(heard.calls.empty());
  // A longer list runs on into the next group.
  editor->show(true, "nick", parts("hair", 4, 501), {}, {}, {});
  EXPECT_EQ(text(radio(4)), "504");
}

TEST_F(EditAvatar, BackReportsThenUnselectsEveryPart) {
  editor->show(true, "nick", parts("hair", 3, 1), parts("coat", 3, 4), parts("pants", 3, 7), parts("shoes", 3, 10));
  // One radio from each group of three, so that all four can be selected at the same time.
  for (int n : {2, 4, 9, 12}) press(radio(n));
  ASSERT_TRUE(selected(2) && selected(4) && selected(9) && selected(12));
  heard.calls.clear();
  press(kEditor + "/Button1");
  EXPECT_EQ(heard.calls, std::vector<std::string>{"cancel"});
  // The selection is dropped in all four groups, while the editor itself stays open.
  for (int n = 1; n <= 12; ++n) EXPECT_FALSE(selected(n)) << n;
  EXPECT_TRUE(visible(kEditor));
}

TEST_F(EditAvatar, HeldTurnButtonsTurnThePreviewEachTick) {
  // Without a held button a tick reports nothing.
  tick();
  EXPECT_TRUE(heard.calls.empty());
  hold(kEditor + "/Button2");
  tick();
  release();
  // A tick after the release must not turn any further; the final list has a single report for
  // each button.
  tick();
  hold(kEditor + "/Button3");
  tick();
  release();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"rotate 1 0.30", "rotate 0 0.30"}));
}

TEST_F(EditAvatar, WithoutAListenerNothingIsCalled) {
  // Replaces the listener set in SetUp(), so heard has to stay silent for the rest of the test.
  editor->setListener(nullptr);
  editor->show(true, "nick", parts("hair", 1, 1), {}, {}, {});
  press(radio(1));
  type("abcd");
  press(kEditor + "/ButtonOK");
  editor->enableButtons();
  press(kEditor + "/Button1");
  hold(kEditor + "/Button2");
  tick();
  release();
  EXPECT_TRUE(heard.calls.empty());
  // Back clears the selected part even with nobody to report to.
  EXPECT_FALSE(selected(1));
}

}  // namespace
}  // namespace formstest
