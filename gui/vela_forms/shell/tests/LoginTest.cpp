// The login window over the staged "FormLoginPanel": input checks with their tips, the
// log-in call and what is remembered, keys, the two remember boxes, the restore on reset,
// the password's byte limit and mask, the network lines and the log-in button's sounds.
#include <gtest/gtest.h>

#include "ShellMgrFixture.h"
#include "basekit/CUtility.h"
#include "oskit/Clipboard.h"
#include "vela_forms/shell/FormLogin.h"
#include "vela_forms/shell/FormMsgTips.h"

namespace formstest {
namespace {

const std::string kForm = "FormLoginPanel";
const std::string kEdit1 = kForm + "/Edit1", kEdit2 = kForm + "/Edit2";
const std::string kTips = "MsgTips_FormMsgTipsPanel";

// The literals here are GBK, while the form hands its sound names over in UTF-8, so expected names
// pass through this first.
std::string utf8(const std::string& gbk) {
  std::string out;
  Co::CUtility::mbc2utf(gbk.c_str(), out);
  return out;
}

// Logs each call with its arguments as one string, so that a test can compare calls, their order
// and their values at once. The fields account, password, kind and line are set by a test before
// reset() and travel to the form through getAccount.
struct LoginListener : IGuiLogin::IListener, CallLog {
  // What getAccount hands out.
  std::string account, password;
  // As the reset test shows, kind 1 ticks the account box, 2 the password box and 3 both; line is
  // a position in the line list.
  int kind = 0, line = 0;
  int onClickedBtnLogin(const std::string& a, const std::string& p, int& l) override {
    add("login " + a + " " + p + " " + std::to_string(l));
    return 0;
  }
  int onCancel() override {
    add("cancel");
    return 0;
  }
  int onClickedBtn3() override {
    add("3");
    return 0;
  }
  int onClickedBtn4() override {
    add("4");
    return 0;
  }
  int onClickedBtnRegister() override {
    add("register");
    return 0;
  }
  int onClickedBtnResetPassword() override {
    add("resetPassword");
    return 0;
  }
  int onSaveAccount(const std::string& a, const std::string& p, int& k, int& l) override {
    add("save " + a + "|" + p + "|" + std::to_string(k) + "|" + std::to_string(l));
    return 0;
  }
  int getAccount(std::string& a, std::string& p, int& k, int& l) override {
    add("getAccount");
    a = account;
    p = password;
    k = kind;
    l = line;
    return 0;
  }
  // Sounds are kept apart from the other calls.
  std::vector<std::string> soundCalls;
  // Hovering over a button would otherwise add entries to calls and upset the tests that compare
  // that log whole.
  int onPlaySound(const std::string& kindName, const std::string& file) override {
    soundCalls.push_back(kindName + " " + file);
    return 0;
  }
  size_t sounds() const { return soundCalls.size(); }
};

// Opens the login frame with a logging listener in place and keeps typed pointers to the login
// form and to the tip window it uses. The pointers belong to the window manager.
class Login : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    // Loaded before the windows are created, so that the selection brush exists by the time the
    // line list gets its items.
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Button.imageset", "imagesets"));
    create();
    // Registered before the frame switch, so a call made while the form opens would be logged. The
    // empty-text test depends on there being none, as it never clears the log.
    m_mgr->registerListener(1, &listener);
    m_mgr->switchFrame("FrameLogin");
    login = dynamic_cast<CGuiFormLogin*>(m_mgr->getLogin());
    ASSERT_NE(login, nullptr);
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(visible(kForm));
  }
  void type(const std::string& edit, const std::string& gbk) {
    cegui(edit)->setText(Ci::CUtility::mbc2CeguiString(gbk));
  }
  // Gives null when the box is missing or is no toggle button.
  CEGUI::ToggleButton* check(int n) const {
    return dynamic_cast<CEGUI::ToggleButton*>(cegui(kForm + "/Check" + std::to_string(n)));
  }
  CEGUI::Combobox* combo() const { return dynamic_cast<CEGUI::Combobox*>(cegui(kForm + "/Combobox1")); }
  bool enabled() const { return !cegui(kForm)->isDisabled(); }
  // A key on the form's own window, no edit active.
  void keyOnForm(CEGUI::Key::Scan scan) {
    cegui(kForm)->activate();
    // Keys go to the innermost active window, so an edit left active inside the form would take
    // the key instead of the form.
    for (const std::string& e : {kEdit1, kEdit2}) cegui(e)->deactivate();
    context().injectKeyDown(scan);
    context().injectKeyUp(scan);
  }
  void hover(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    // The pointer first goes to a far corner, so that the second move really enters the window.
    // Without it, hovering twice over the same button would raise no second enter event.
    context().injectMousePosition(5, 5);
    context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
  }

  LoginListener listener;
  CGuiFormLogin* login = nullptr;
  CGuiFormMsgTips* tips = nullptr;
};

// The account is checked before the password: with both empty, the first row still expects the
// account's tip. The second row shows that a filled password does not change that.
TEST_F(Login, EmptyTextsShowTheirTipAndReachNoListener) {
  const struct {
    const char* account;
    const char* password;
    const char* text;
    const char* caption;
    int flags;
    std::string anchor;
  } cases[] = {
      {"", "", "用户名不能为空！", "用户名错误", 0x520, kEdit1},
      {"", "secret", "用户名不能为空！", "用户名错误", 0x520, kEdit1},
      {"玩家", "", "密码不能为空！", "密码错误", 0x720, kEdit2},
  };
  for (const auto& c : cases) {
    // Hidden before each case, so that a visible tip can only come from this press and not from
    // the row before.
    tips->hide();
    type(kEdit1, c.account);
    type(kEdit2, c.password);
    press(kForm + "/ButtonOK");
    EXPECT_TRUE(listener.calls.empty()) << c.text;
    EXPECT_TRUE(visible(kTips)) << c.text;
    EXPECT_EQ(tips->tip().anchor, c.anchor);
    EXPECT_EQ(tips->tip().text, c.text);
    EXPECT_EQ(tips->tip().caption, c.caption);
    EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
    EXPECT_EQ(tips->tip().flags, c.flags);
    EXPECT_EQ(text(kTips + "/Text1"), c.text);
    // The form is usable again.
    EXPECT_TRUE(enabled()) << c.text;
  }
  // The account tip stands above the account edit, left edges aligned; the password tip
  // hangs from the password edit's bottom-right corner.
  type(kEdit1, "");
  press(kForm + "/ButtonOK");
  EXPECT_FLOAT_EQ(rect(kTips).bottom(), rect(kEdit1).top());
  EXPECT_FLOAT_EQ(rect(kTips).left(), rect(kEdit1).left());
  type(kEdit1, "玩家");
  press(kForm + "/ButtonOK");
  EXPECT_FLOAT_EQ(rect(kTips).top(), rect(kEdit2).bottom());
  EXPECT_FLOAT_EQ(rect(kTips).left(), rect(kEdit2).right());
  // The tip closes itself after its 3 seconds.
  tick(15);
  // 15 ticks of 0.2 seconds make up the 3 seconds that the tip was given.
  EXPECT_FALSE(visible(kTips));
}

TEST_F(Login, OkSendsTheTypedValuesAndSavesWhatIsRemembered) {
  // The saved kind adds 1 for the account box and 2 for the password box, so both give 3. A value
  // whose box is clear is saved as an empty string, while the line goes out as 2 in each row, even
  // when nothing is remembered.
  const struct {
    bool c1, c2;
    std::string saved;
  } table[] = {
      {false, false, "save ||0|2"},
      {true, false, "save 歌手||1|2"},
      {false, true, "save |密码pw|2|2"},
      {true, true, "save 歌手|密码pw|3|2"},
  };
  for (const auto& c : table) {
    // The log-in of the row before left the form disabled, and reset enables it again. It also
    // rewrites the edits and the line from getAccount, so typing and selecting must come after it,
    // as must the clearing of its own logged call.
    login->reset(0);
    listener.calls.clear();
    type(kEdit1, "歌手");
    type(kEdit2, "密码pw");
    check(1)->setSelected(c.c1);
    check(2)->setSelected(c.c2);
    // The reset has just selected the first line, so that selection is dropped before the third
    // one is chosen.
    combo()->clearAllSelections();
    combo()->setItemSelectState(size_t(2), true);
    press(kForm + "/ButtonOK");
    // Comparing the whole log fixes the order too: the log-in comes first and the save follows.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"login 歌手 密码pw 2", c.saved})) << c.saved;
    // Disabled until reset.
    EXPECT_FALSE(enabled());
    // A second press on the disabled form must add nothing, so an impatient double click sends one
    // log-in.
    press(kForm + "/ButtonOK");
    EXPECT_EQ(listener.calls.size(), 2u);
  }
  login->reset(0);
  EXPECT_TRUE(enabled());
}

TEST_F(Login, OkWithoutALineSelectedSendsLineZero) {
  login->reset(0);
  listener.calls.clear();
  // Reset selects the first line for kind 0, so the selection has to be cleared to reach the case
  // with none.
  combo()->clearAllSelections();
  type(kEdit1, "a");
  type(kEdit2, "b");
  press(kForm + "/ButtonOK");
  ASSERT_FALSE(listener.calls.empty());
  // Only the first entry is compared, because the save call follows it.
  EXPECT_EQ(listener.calls.front(), "login a b 0");
}

TEST_F(Login, WithoutAListenerOkDisablesAndSendsNothing) {
  m_mgr->registerListener(1, nullptr);
  // Empty texts would bring up a tip if a listener were registered. Without one the check is
  // skipped altogether, yet the form is still disabled as after a normal log-in.
  type(kEdit1, "");
  type(kEdit2, "");
  press(kForm + "/ButtonOK");
  EXPECT_FALSE(enabled());
  EXPECT_FALSE(visible(kTips));
  login->reset(0);
  EXPECT_TRUE(enabled());
  // Pressed after reset has enabled the form, so the presses do reach the buttons and must cope
  // with the missing listener.
  press(kForm + "/Button1");
  press(kForm + "/ButtonCancel");
  hover(kForm + "/ButtonOK");
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(Login, ReturnAndEnterRunTheCheckFromEitherEditAndTheForm) {
  const struct {
    std::string window;  // empty: the form itself
    CEGUI::Key::Scan key;
  } cases[] = {{kEdit1, CEGUI::Key::Return},      {kEdit2, CEGUI::Key::Return}, {kEdit1, CEGUI::Key::NumpadEnter},
               {kEdit2, CEGUI::Key::NumpadEnter}, {"", CEGUI::Key::Return},     {"", CEGUI::Key::NumpadEnter}};
  for (const auto& c : cases) {
    listener.calls.clear();
    // Runs after the log is cleared, so its getAccount call stays in the log. That is why the
    // check below counts one entry instead of comparing the whole log.
    login->reset(0);
    type(kEdit1, "k");
    type(kEdit2, "v");
    if (c.window.empty())
      keyOnForm(c.key);
    else
      key(c.window, c.key);
    ASSERT_EQ(listener.count("login k v 0"), 1u) << c.window << " " << c.key;
  }
  // Another key runs nothing; an empty account on Return shows the tip.
  listener.calls.clear();
  // The last log-in disabled the form, and a disabled form would make the check on the Space key
  // pass for the wrong reason.
  login->reset(0);
  key(kEdit1, CEGUI::Key::Space);
  EXPECT_TRUE(listener.count("login k v 0") == 0);
  type(kEdit1, "");
  key(kEdit1, CEGUI::Key::Return);
  EXPECT_EQ(tips->tip().text, "用户名不能为空！");
}

TEST_F(Login, TabMovesBetweenTheEditsAndFromTheFormToTheAccount) {
  type(kEdit1, "account");
  key(kEdit1, CEGUI::Key::Tab);
  EXPECT_TRUE(cegui(kEdit2)->isActive());
  key(kEdit2, CEGUI::Key::Tab);
  EXPECT_TRUE(cegui(kEdit1)->isActive());
  // The caret lands behind the last of the 7 letters of "account", so typing goes on at the end.
  EXPECT_EQ(dynamic_cast<CEGUI::Editbox*>(cegui(kEdit1))->getCaretIndex(), 7u);
  // Moves on to the second edit first, so that the account edit is not already active when Tab on
  // the form has to activate it.
  key(kEdit1, CEGUI::Key::Tab);
  keyOnForm(CEGUI::Key::Tab);
  EXPECT_TRUE(cegui(kEdit1)->isActive());
  EXPECT_EQ(login->tabOrder(), (std::vector<CEGUI::String>{kEdit1, kEdit2}));
}

// Each press works on the state the step before left behind, so the order of the steps matters.
// The presses go through the buttons, so the form's own handlers do the coupling.
TEST_F(Login, RememberBoxesFollowEachOther) {
  ASSERT_TRUE(check(1) && check(2));
  check(1)->setSelected(false);
  check(2)->setSelected(false);
  // Remembering the password remembers the account.
  press(kForm + "/Check2");
  EXPECT_TRUE(check(2)->isSelected());
  EXPECT_TRUE(check(1)->isSelected());
  // Forgetting the password leaves the account.
  press(kForm + "/Check2");
  EXPECT_FALSE(check(2)->isSelected());
  EXPECT_TRUE(check(1)->isSelected());
  // Forgetting the account forgets the password.
  press(kForm + "/Check2");
  press(kForm + "/Check1");
  EXPECT_FALSE(check(1)->isSelected());
  EXPECT_FALSE(check(2)->isSelected());
  // Remembering the account alone changes nothing else.
  press(kForm + "/Check1");
  EXPECT_TRUE(check(1)->isSelected());
  EXPECT_FALSE(check(2)->isSelected());
}

TEST_F(Login, ResetRestoresTheRememberedAccount) {
  const struct {
    int kind, line;
    bool c1, c2;   // the boxes after the reset, both cleared before
    int selected;  // the selected line, -1 none
  } cases[] = {{0, 2, false, false, 0}, {1, 1, true, false, 1},  {2, 2, false, true, 2},  {3, 0, true, true, 0},
               {7, 1, false, false, 1}, {1, 3, true, false, -1}, {1, -1, true, false, -1}};
  for (const auto& c : cases) {
    check(1)->setSelected(false);
    check(2)->setSelected(false);
    listener.account = "记住的";
    listener.password = "pw" + std::to_string(c.kind);
    listener.kind = c.kind;
    listener.line = c.line;
    login->reset(0);
    // Both texts are filled in whatever the kind is; the kind decides about the boxes and about
    // whether the line is used.
    EXPECT_EQ(text(kEdit1), "记住的");
    EXPECT_EQ(text(kEdit2), listener.password);
    EXPECT_EQ(check(1)->isSelected(), c.c1) << c.kind;
    EXPECT_EQ(check(2)->isSelected(), c.c2) << c.kind;
    const CEGUI::ListboxItem* item = combo()->getSelectedItem();
    EXPECT_EQ(item ? static_cast<int>(combo()->getItemIndex(item)) : -1, c.selected) << c.kind << " " << c.line;
  }
  // Kind 0 selects the first line and leaves both boxes as they are.
  check(1)->setSelected(true);
  check(2)->setSelected(true);
  listener.kind = 0;
  listener.line = 2;
  login->reset(0);
  EXPECT_TRUE(check(1)->isSelected());
  EXPECT_TRUE(check(2)->isSelected());
  ASSERT_NE(combo()->getSelectedItem(), nullptr);
  EXPECT_EQ(combo()->getSelectedItem()->getID(), 0u);
  // Seven rows and the last reset make 8, so a reset asks for the account exactly once and nothing
  // else here asks for it.
  EXPECT_EQ(listener.count("getAccount"), 8u);
}

TEST_F(Login, PasswordKeepsTwentyBytesOfWholeCharacters) {
  // The limit counts GBK bytes, and a Chinese character takes two. One letter and ten such
  // characters are 21 bytes; cutting at 20 would split the last one, so it goes whole and 19 bytes
  // remain. Ten characters alone are exactly 20 and stay.
  const struct {
    std::string typed;
    std::string kept;
  } cases[] = {
      {std::string(21, 'p'), std::string(20, 'p')},      {std::string(20, 'p'), std::string(20, 'p')},
      {"a密密密密密密密密密密", "a密密密密密密密密密"},  {"密密密密密密密密密密", "密密密密密密密密密密"},
      {"密密密密密密密密密密x", "密密密密密密密密密密"},
  };
  for (const auto& c : cases) {
    type(kEdit2, c.typed);
    EXPECT_EQ(text(kEdit2), c.kept) << c.typed;
  }
  // Typed key by key: the 21st byte goes.
  type(kEdit2, "");
  cegui(kEdit2)->activate();
  // The 21st key is again '0', so a text that kept it would end in 90 and not in 9.
  for (int i = 0; i < 21; ++i) context().injectChar('0' + i % 10);
  EXPECT_EQ(text(kEdit2), "01234567890123456789");
  // The account has no limit.
  const std::string account(40, 'n');
  type(kEdit1, account);
  EXPECT_EQ(text(kEdit1), account);
  type(kEdit1, "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长");
  // 40 characters of two bytes each; the size is taken after converting back to GBK, since CEGUI
  // counts characters.
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(cegui(kEdit1)->getText()).size(), 80u);
}

TEST_F(Login, PasswordIsMaskedAndNotCopied) {
  CEGUI::Window* password = cegui(kEdit2);
  ASSERT_TRUE(password->isPropertyPresent("MaskText"));
  EXPECT_EQ(password->getProperty("MaskText"), "true");
  // A known value that must still be there after the copy keys; if the password got out, it would
  // read "secret".
  Os::setClipboardText("before");
  type(kEdit2, "secret");
  dynamic_cast<CEGUI::Editbox*>(password)->setSelection(0, 6);
  password->activate();
  context().injectKeyDown(CEGUI::Key::LeftControl);
  context().injectKeyDown(CEGUI::Key::C);
  context().injectKeyUp(CEGUI::Key::C);
  context().injectKeyUp(CEGUI::Key::LeftControl);
  EXPECT_EQ(Os::clipboardText(), "before");
  // The account copies as any edit does.
  type(kEdit1, "copied");
  dynamic_cast<CEGUI::Editbox*>(cegui(kEdit1))->setSelection(0, 6);
  cegui(kEdit1)->activate();
  context().injectKeyDown(CEGUI::Key::LeftControl);
  context().injectKeyDown(CEGUI::Key::C);
  context().injectKeyUp(CEGUI::Key::C);
  context().injectKeyUp(CEGUI::Key::LeftControl);
  EXPECT_EQ(Os::clipboardText(), "copied");
}

TEST_F(Login, LineListHoldsTheThreeLinesWithTheirIds) {
  ASSERT_NE(combo(), nullptr);
  ASSERT_EQ(combo()->getItemCount(), 3u);
  const char* names[] = {"自动线路", "电信线路", "网通线路"};
  // Compared by address below: each item must use this very image and not one that merely looks
  // the same.
  const CEGUI::Image* brush = &CEGUI::ImageManager::getSingleton().get("Skin_Button/FriendList-ButtonHover");
  for (unsigned i = 0; i < 3; ++i) {
    const auto* item = dynamic_cast<const CEGUI::ListboxTextItem*>(combo()->getListboxItemFromIndex(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Ci::CUtility::CeguiString2mbc(item->getText()), names[i]);
    EXPECT_EQ(item->getID(), i);
    EXPECT_FALSE(item->isDisabled());
    // An auto-deleted item is freed by the list, so nobody else may delete it.
    EXPECT_TRUE(item->isAutoDeleted());
    EXPECT_EQ(item->getSelectionBrushImage(), brush);
  }
}

TEST_F(Login, ButtonsReachTheirListenerSlots) {
  const struct {
    const char* button;
    const char* call;
  } cases[] = {{"/Button1", "register"}, {"/Button2", "resetPassword"}, {"/ButtonCancel", "cancel"}};
  for (const auto& c : cases) {
    // Cleared for each row, so that the comparison proves the button made exactly one call.
    listener.calls.clear();
    press(kForm + c.button);
    EXPECT_EQ(listener.calls, std::vector<std::string>{c.call}) << c.button;
  }
  // Close hides the form and reports nothing.
  listener.calls.clear();
  press(kForm + "/ButtonClose");
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_FALSE(visible(kForm));
}

TEST_F(Login, OkButtonAsksForItsSoundsInUtf8UnlessMutedOrDisabled) {
  const std::string ok = kForm + "/ButtonOK";
  hover(ok);
  EXPECT_EQ(listener.soundCalls, std::vector<std::string>{"MouseEnterSound " + utf8("音效/按钮悬停.wav")});
  listener.soundCalls.clear();
  // The hover left the pointer on the button, so the press needs no move of its own. The log was
  // cleared in between, which leaves the press sound alone in it.
  context().injectMouseButtonDown(CEGUI::LeftButton);
  EXPECT_EQ(listener.soundCalls, std::vector<std::string>{"MouseDownSound " + utf8("音效/按钮按下.wav")});
  context().injectMouseButtonUp(CEGUI::LeftButton);
  // Muted: no sound.
  listener.soundCalls.clear();
  login->setSoundMuted(true);
  EXPECT_TRUE(login->isSoundMuted());
  hover(ok);
  context().injectMouseButtonDown(CEGUI::LeftButton);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_EQ(listener.sounds(), 0u);
  login->setSoundMuted(false);
  // Disabled: no sound.
  cegui(ok)->setEnabled(false);
  listener.soundCalls.clear();
  hover(ok);
  // Injected mouse input may never reach a disabled window, so the enter event is also fired
  // straight at it. This way the form's handler itself has to hold the sound back.
  CEGUI::MouseEventArgs args(cegui(ok));
  cegui(ok)->fireEvent(CEGUI::Window::EventMouseEntersSurface, args, CEGUI::Window::EventNamespace);
  EXPECT_EQ(listener.sounds(), 0u);
  cegui(ok)->setEnabled(true);
  // With the button enabled again one hover gives one sound, so the silence before came from the
  // disabled state.
  hover(ok);
  EXPECT_EQ(listener.sounds(), 1u);
}

}  // namespace
}  // namespace formstest
