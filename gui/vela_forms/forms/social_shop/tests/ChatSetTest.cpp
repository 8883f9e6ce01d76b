// The chat settings dialog made by the window manager over the staged layout: the flag
// setters, the reply checks with their tips, the hint, and what OK, Close and Cancel report.
#include <gtest/gtest.h>

#include "vela_forms/forms/social_shop/FormChatSet.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kForm = "FormMessageSetPanel";
const std::string kEdit1 = kForm + "/Edit1";
const std::string kHint = "请输入100字内的自动回复内容\n";

struct ApplyReports : IGuiChatSet::IListener, CallLog {
  void onApply(bool showPublic, bool showPrivate, bool showInRoom, bool showGift, bool autoBack,
               const std::string& text) override {
    std::string flags;
    for (bool b : {showPublic, showPrivate, showInRoom, showGift, autoBack}) flags += b ? '1' : '0';
    add(flags + " " + text);
  }
};

class ChatSet : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    // Every press a single one, however soon it follows the last.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Button.imageset", "imagesets"));
    create();
    m_mgr->registerListener(GuiWnd::ChatSet, &reports);
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    set = dynamic_cast<CGuiFormChatSet*>(m_mgr->getChatSet());
    ASSERT_TRUE(tips && set);
    set->showModal();
    ASSERT_TRUE(visible(kForm));
  }
  CEGUI::ToggleButton* box(int n) const {
    return dynamic_cast<CEGUI::ToggleButton*>(cegui(kForm + "/Check" + std::to_string(n)));
  }
  void type(const std::string& gbk) { cegui(kEdit1)->setText(Ci::CUtility::mbc2CeguiString(gbk)); }
  // A click on a window of the modal form; a press anywhere else would reach the form.
  void tap(const std::string& name) { clickCentre(name); }
  void pressBackground() {
    const CEGUI::Rectf r = rect(kForm);
    click(r.left() + 4, r.bottom() - 4);
  }

  ApplyReports reports;
  CGuiFormMsgTips* tips = nullptr;
  CGuiFormChatSet* set = nullptr;
};

TEST_F(ChatSet, FlagSettersTakeTheTextTrueOnly) {
  using Setter = void (CGuiFormChatSet::*)(const char*);
  using Getter = bool (CGuiFormChatSet::*)();
  const struct {
    Setter setter;
    Getter getter;
    int box;
    bool checkedMeansFalse;
  } flags[] = {
      {&CGuiFormChatSet::setShowPublic, &CGuiFormChatSet::isShowPublic, 1, true},
      {&CGuiFormChatSet::setShowPrivate, &CGuiFormChatSet::isShowPrivate, 2, true},
      {&CGuiFormChatSet::setShowInRoom, &CGuiFormChatSet::isShowInRoom, 3, true},
      {&CGuiFormChatSet::setShowGift, &CGuiFormChatSet::isShowGift, 4, true},
      {&CGuiFormChatSet::setAutoBack, &CGuiFormChatSet::isAutoBack, 5, false},
  };
  const struct {
    const char* text;
    bool value;
  } texts[] = {{"true", true}, {"false", false}, {"TRUE", false}, {"1", false}, {"", false}, {nullptr, false}};
  for (const auto& f : flags) {
    for (const auto& t : texts) {
      SCOPED_TRACE(std::to_string(f.box) + " " + (t.text ? t.text : "null"));
      (set->*f.setter)(t.text);
      EXPECT_EQ((set->*f.getter)(), t.value);
      EXPECT_EQ(box(f.box)->isSelected(), f.checkedMeansFalse ? !t.value : t.value);
    }
  }
  // Setting from the interface checks nothing: no tip for the empty reply.
  EXPECT_TRUE(tips->tip().text.empty());
}

TEST_F(ChatSet, AnEmptyOrBlankReplyCannotBeSwitchedOn) {
  const struct {
    const char* reply;
    const char* tip;
    std::string after;
  } cases[] = {
      {"", "自动回复内容不能为空。", kHint},
      {"   ", "自动回复内容不能全由空格组成。", "   \n"},
      {"请输入100字内的自动回复内容", "自动回复内容不能为空。", kHint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    type(c.reply);
    tips->hide();
    tap(kForm + "/Check5");
    EXPECT_FALSE(box(5)->isSelected());
    EXPECT_FALSE(set->isAutoBack());
    EXPECT_EQ(tips->tip().text, c.tip);
    EXPECT_EQ(tips->tip().anchor, kEdit1);
    EXPECT_EQ(tips->tip().caption, "");
    EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
    EXPECT_EQ(tips->tip().flags, 1280);
    EXPECT_EQ(text(kEdit1), c.after);
  }
  // A real reply stays on.
  type("稍后回来");
  tips->hide();
  tap(kForm + "/Check5");
  EXPECT_TRUE(box(5)->isSelected());
  EXPECT_TRUE(set->isAutoBack());
  // Emptying the box while the reply is on switches it off.
  tips->hide();
  type("");
  EXPECT_FALSE(box(5)->isSelected());
  EXPECT_FALSE(set->isAutoBack());
  EXPECT_EQ(tips->tip().text, "自动回复内容不能为空。");
  EXPECT_EQ(text(kEdit1), kHint);
}

TEST_F(ChatSet, TheReplyStaysOneLine) {
  type("ab\ncd\n\n");
  EXPECT_EQ(text(kEdit1), "abcd\n");
  auto* edit = dynamic_cast<CEGUI::MultiLineEditbox*>(cegui(kEdit1));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->getMaxTextLength(), 150u);
}

TEST_F(ChatSet, TheHintGoesOnAClickAndComesBackOnThePanel) {
  type("");
  pressBackground();
  EXPECT_EQ(text(kEdit1), kHint);
  tap(kEdit1);
  EXPECT_EQ(text(kEdit1), "\n");
  // A blank box gets the hint back too; a real reply stays.
  type("  ");
  pressBackground();
  EXPECT_EQ(text(kEdit1), kHint);
  type("在忙");
  pressBackground();
  EXPECT_EQ(text(kEdit1), "在忙\n");
  tap(kEdit1);
  EXPECT_EQ(text(kEdit1), "在忙\n");
}

TEST_F(ChatSet, OkAndCloseReportTheBoxesCancelNothing) {
  const struct {
    const char* button;
    bool reports;
  } buttons[] = {{"/ButtonOK", true}, {"/ButtonClose", true}, {"/ButtonCancel", false}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.button);
    reports.calls.clear();
    set->setShowPublic("true");
    set->setShowGift("true");
    set->setAutoBackText("稍后");
    set->showModal();
    // Boxes changed by hand: public now hidden, private too.
    tap(kForm + "/Check1");
    tap(kForm + "/Check2");
    tap(kForm + "/Check5");
    tap(kForm + b.button);
    EXPECT_FALSE(visible(kForm));
    if (b.reports)
      EXPECT_EQ(reports.calls, std::vector<std::string>{"00111 稍后\n"});
    else
      EXPECT_TRUE(reports.calls.empty());
    for (int n = 1; n <= 5; ++n) box(n)->setSelected(false);
  }
}

TEST_F(ChatSet, AnEmptyReplyIsReportedAsTheBoxHoldsItAndGetsTheHint) {
  type("");
  tap(kForm + "/ButtonOK");
  EXPECT_EQ(reports.calls, std::vector<std::string>{"11110 \n"});
  EXPECT_EQ(text(kEdit1), kHint);
}

}  // namespace
}  // namespace formstest
