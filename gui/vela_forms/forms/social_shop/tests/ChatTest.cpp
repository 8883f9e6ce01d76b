// The room chat window made by the window manager over the staged layouts, with the real
// rich-text input and views: sending and its tips, the chat partners, the views, the
// buttons and their pop-ups, the new-message blink and the mail count.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CCiCoreUiExSingleEdit.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/forms/social_shop/FormChat.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kChat = "FormMessagePanel";
const std::string kList = kChat + "/Listbox1";
using Texts = std::vector<std::string>;

// Turns each report into one line of text, so a test can compare the full list of calls, their
// order and their arguments in one step. A report that came twice fails the comparison just as an
// absent one does.
struct ChatHeard : IGuiChat::IListener, CallLog {
  // Handed back to the window by onSendChat(). In the send cases true leaves the text in the input
  // and false empties it.
  bool keep = false;
  bool onSendChat(const Gui::_tGuiChatInfo& chat) override {
    // The order is type, partner id, partner name, channel: "send 1 7 Tom 3" is type 1 to partner
    // 7, Tom, on channel 3.
    add("send " + std::to_string(chat.type) + " " + std::to_string(chat.targetId) + " " + chat.target + " " +
        std::to_string(chat.channel));
    return keep;
  }
  void onClickedBtnFaces() override { add("faces"); }
  void onClickedBtnPhrase() override { add("phrase"); }
  void onSelectTarget(int id) override { add("target " + std::to_string(id)); }
  void onClickedLink(std::string link) override { add("link " + link); }
  void onClickedBtnSpeaker() override { add("speaker"); }
};

// Each test starts with the chat panel shown in "FrameRoom", the listener connected and the clock
// in the test's hands.
class ChatWindow : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal assertion inside the base SetUp() leaves just that function, so the failure has to
    // be asked for here before the context and the manager are used.
    if (HasFatalFailure()) return;
    // With so short a timeout two quick presses on the same spot stay two single clicks. Otherwise
    // CEGUI could join them into a double click and the second press would not count as a click.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    // The manager's chat font.
    CEGUI::FontManager::getSingleton().createFreeTypeFont("simhei_chat", 12, true, "wqy-microhei.ttc", "fontfiles");
    create();
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    m_mgr->registerListener(GuiWnd::Chat, &heard);
    m_mgr->switchFrame("FrameRoom");
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    chat = dynamic_cast<CGuiFormChat*>(m_mgr->getChat());
    // The order matters: edit() is called on the window after the cast is known to have worked.
    ASSERT_TRUE(tips && chat && chat->edit());
    // The lambda reads the member at the time of the call, so a test that sets clock decides the
    // stamp of whatever it does next.
    chat->setClock([this] { return clock; });
    chat->getCeguiWindow()->show();
    ASSERT_TRUE(visible(kChat));
  }
  // Null if the window is absent or of another type. The helpers below use the result unchecked,
  // so the layout must hold a list box of that name.
  CEGUI::Listbox* list() const { return dynamic_cast<CEGUI::Listbox*>(cegui(kList)); }
  // The list's rows: id and text, top first.
  Texts rows() const {
    Texts out;
    for (size_t i = 0; i < list()->getItemCount(); ++i) {
      const CEGUI::ListboxItem* row = list()->getListboxItemFromIndex(i);
      // CEGUI keeps item ids unsigned. The cast brings negative ids back, so the row for everyone
      // reads "-2 ..." and can be told from partners by its minus sign.
      out.push_back(std::to_string(static_cast<int>(row->getID())) + " " +
                    Ci::CUtility::CeguiString2mbc(row->getText()));
    }
    return out;
  }
  // A click on the row of that id in the shown list.
  void choose(int id) {
    // Opens the list first, since a closed list cannot be hit by the mouse.
    chat->onButton(0);
    ASSERT_TRUE(visible(kList));
    const CEGUI::Rectf r = rect(kList);
    // Walks down the list in steps of two pixels, 20 pixels in from the left edge, and clicks at
    // the first point whose row has the id. The choice thus takes the real mouse path instead of
    // setting the selection directly.
    for (float y = r.top(); y < r.bottom(); y += 2) {
      CEGUI::ListboxItem* row = list()->getItemAtPoint(CEGUI::Vector2f(r.left() + 20, y));
      if (row && static_cast<int>(row->getID()) == id) return click(r.left() + 20, y);
    }
    // Like the assertion above, this leaves only choose() itself, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    FAIL() << "no row " << id;
  }
  // As the send cases show, sheet 1 is public, 2 private and 3 club chat. Their sends are reported
  // with channels 3, 1 and 2, so the sheet number is not the channel number.
  void pressSheet(int n) { press(kChat + "/SheetCtrl/SheetButton" + std::to_string(n)); }
  // Replaces the input rather than adding to it; text left by the case before would otherwise run
  // into this one.
  void typed(const std::string& text) {
    chat->cleanEdit();
    chat->edit()->insertText(text);
  }
  // The input loses activation to another window of the panel.
  void elsewhere() { cegui(kChat + "/Button8")->activate(); }
  // No tip since.
  void clearTip() {
    // The tips window remembers its last tip even when hidden. An empty one is put over it, so
    // that an empty text afterwards means that no new tip came.
    tips->addTip("Root", "", "", 0.0f, 0);
    tips->hide();
  }
  std::string image(const std::string& name) const { return cegui(name)->getProperty("Image").c_str(); }

  ChatHeard heard;
  CGuiFormMsgTips* tips = nullptr;
  CGuiFormChat* chat = nullptr;
  // Time in seconds as the window sees it; it moves when a test assigns it.
  int64_t clock = 1000;
};

// ---- sending --------------------------------------------------------------------------------

TEST_F(ChatWindow, SendRulesTipsAndKeys) {
  // The ways to start a send. Return arrives as a typed character, keypad Enter and the other keys
  // go straight to onEditKey(), and a phrase goes through insertEditText().
  enum Trigger { SendButton, ReturnTyped, KeypadEnter, OtherKey, PhraseIntoEmpty };
  const struct {
    const char* name;
    int sheet;  // sheet button clicked first
    // -1 stands for no partner: the one selected at that point is removed.
    int target;
    const char* text;
    Trigger how;
    bool keep;
    // Null when no report is expected; a null tip likewise means that none may appear.
    const char* heard;
    const char* tip;
    const char* anchor;
    const char* left;  // the input afterwards
  } cases[] = {
      {"no partner", 1, -1, "hi", SendButton, false, nullptr, "请首先选择聊天对象！", "/Button1", "hi"},
      {"empty input", 1, 7, "", SendButton, false, nullptr, "您输入的消息内容不能为空！", "/Background3", ""},
      {"public, sent", 1, 7, "hi", SendButton, false, "send 1 7 Tom 3", nullptr, nullptr, ""},
      {"private, refused", 2, 7, "hi", SendButton, true, "send 1 7 Tom 1", nullptr, nullptr, "hi"},
      {"club, sent", 3, 7, "hi", SendButton, false, "send 1 7 Tom 2", nullptr, nullptr, ""},
      {"Return", 1, 7, "hi", ReturnTyped, false, "send 1 7 Tom 3", nullptr, nullptr, ""},
      {"keypad Enter", 1, 7, "hi", KeypadEnter, false, "send 1 7 Tom 3", nullptr, nullptr, ""},
      {"another key", 1, 7, "hi", OtherKey, false, nullptr, nullptr, nullptr, "hi"},
      {"a phrase into an empty input", 1, 7, "", PhraseIntoEmpty, true, "send 1 7 Tom 3", nullptr, nullptr, "好"},
      {"a phrase after text", 1, 7, "a", PhraseIntoEmpty, true, nullptr, nullptr, nullptr, "a好"},
  };
  // Sets the ground for the "Return" case: the font has no glyph for character 13, so the input
  // has to act on it even though it could not draw it.
  ASSERT_FALSE(CEGUI::FontManager::getSingleton().get("simhei_chat").isCodepointAvailable(13));
  // The cases share one window, so each sets its sheet, partner and text anew before it acts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pressSheet(c.sheet);
    if (c.target == -1)
      chat->removeTarget(chat->selectedTarget());
    else
      chat->addAndSelectTarget(c.target, "Tom");
    typed(c.text);
    // Takes the activation away on purpose. When a tip case later finds the input active, the
    // window must have given it back.
    elsewhere();
    clearTip();
    // Cleared after the set-up, so that just the trigger below can fill the log.
    heard.calls.clear();
    heard.keep = c.keep;
    switch (c.how) {
      case SendButton: press(kChat + "/Button8"); break;
      case ReturnTyped:
        // CEGUI hands injected characters to the active window, so the input must be active again
        // before Return is typed.
        chat->edit()->activate();
        context().injectChar(13);
        break;
      case KeypadEnter: chat->onEditKey(CEGUI::Key::NumpadEnter); break;
      case OtherKey:
        for (CEGUI::Key::Scan key : {CEGUI::Key::A, CEGUI::Key::Space, CEGUI::Key::Tab, CEGUI::Key::Escape})
          chat->onEditKey(key);
        break;
      // A phrase put into an empty input is sent at once; behind existing text it is just added.
      // With "a" in the input the result is "a好" and no report.
      case PhraseIntoEmpty: chat->insertEditText("好"); break;
    }
    EXPECT_EQ(heard.calls, c.heard ? Texts{c.heard} : Texts{});
    EXPECT_EQ(chat->getEditPlainText(), c.left);
    if (c.tip) {
      EXPECT_EQ(tips->tip().text, c.tip);
      EXPECT_EQ(tips->tip().anchor, kChat + c.anchor);
      EXPECT_EQ(tips->tip().caption, "");
      EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
      // The flags are compared as one whole number, so a change to a single bit of the tip's style
      // fails here.
      EXPECT_EQ(tips->tip().flags, 1312);
      // The input is ready for typing again after a refused send, although elsewhere() had
      // activated another window.
      EXPECT_TRUE(chat->edit()->isEditActive());
    } else {
      EXPECT_EQ(tips->tip().text, "");
    }
  }
}

// A line of ASCII then Chinese typed character by character goes into the markup whole,
// through the filter's round trip, and a view shows it whole.
TEST_F(ChatWindow, ALineOfAsciiThenChineseIsSentAndShownWhole) {
  const std::string line = "and hello from one 欢迎";
  chat->cleanEdit();
  chat->edit()->activate();
  // Typed one code point at a time, as a keyboard or input method delivers it. The literal must
  // spell the same text as line, which is what the next check compares with.
  for (char32_t c : std::u32string(U"and hello from one 欢迎")) context().injectChar(static_cast<CEGUI::utf32>(c));
  ASSERT_EQ(chat->getEditPlainText(), line);
  // Reads the plain text and writes it back, so the line passes through parsing and markup once
  // more before it is examined.
  chat->setEditText(chat->getEditPlainText());
  const std::string markup = chat->getEditText();
  // Spaces are written as &#32; in the markup, and the whole line has to sit in a single txt
  // element instead of being split where ASCII meets Chinese.
  EXPECT_NE(markup.find("<txt type=\"txt\">and&#32;hello&#32;from&#32;one&#32;欢迎</txt>"), std::string::npos)
      << markup;
  // The view must start empty, because the loop below collects the text of whatever rows it finds.
  chat->clean(2);
  chat->insertBeginRow(2);
  chat->insertText(2, line, "simhei_chat", "FFFFFFFF");
  chat->insertEndRow(2);
  CEGUI::String shown;
  // A line may be laid out as several items or wrapped over several rows. Joining the text items
  // in order gives the line back whichever way it was broken; the type test makes the static_cast
  // valid.
  for (const auto& row : chat->view(2)->getRows())
    for (const auto* item : row.second.items)
      if (item->type == Ci::CCiCoreUiExShow::ItemObject::Text)
        shown += static_cast<const Ci::CCiCoreUiExShow::ItemText*>(item)->text;
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(shown), line);
}

// Kinds 0 to 3 have a tip each, and kind 4 stands for a number outside that range.
TEST_F(ChatWindow, SendErrorKindsShowTheirTipsAndOthersNothing) {
  const struct {
    unsigned kind;
    const char* text;
    const char* anchor;
  } cases[] = {{0, "您输入的消息内容不能为空！", "/Background3"},
               {1, "30秒内不允许发送相同消息！", "/Background3"},
               {2, "请首先选择聊天对象！", "/Button1"},
               {3, "大厅中无法公聊！", "/Button1"},
               {4, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    clearTip();
    chat->showSendError(c.kind);
    EXPECT_EQ(tips->tip().text, c.text);
    // Kind 4 skips the anchor check, as the anchor still is the "Root" that clearTip() wrote.
    if (*c.anchor) {
      EXPECT_EQ(tips->tip().anchor, kChat + c.anchor);
    }
  }
}

// ---- chat partners --------------------------------------------------------------------------

TEST_F(ChatWindow, TheOldestPartnerMakesRoomAndTheListGrowsUpwards) {
  // Measured before the list has partners; growth may move the top edge but not this one.
  const float bottom = rect(kList).bottom();
  // Ten partners; 3 and 5 were written to longest ago, at the same second.
  for (int id = 1; id <= 10; ++id) {
    // Partner 1 gets stamp 101, partner 10 gets 110, while 3 and 5 share 50. The tie lets the
    // first case show that the smaller id goes first.
    clock = (id == 3 || id == 5) ? 50 : 100 + id;
    chat->addTarget(id, "p" + std::to_string(id));
    const float rowHeight = list()->getListboxItemFromIndex(0)->getPixelSize().d_height;
    EXPECT_FLOAT_EQ(rect(kList).bottom(), bottom);
    // Pixel-aligned.
    EXPECT_NEAR(rect(kList).getHeight(), id * rowHeight + 12, 1.0f);
  }
  EXPECT_EQ(rows().front(), "10 p10");
  const struct {
    const char* name;
    std::function<void()> act;
    // Rows that must be absent, in the "id name" form that rows() builds.
    Texts gone;
    const char* top;
  } cases[] = {
      {"an eleventh partner: the smaller of the two oldest goes",
       [&] { chat->addTarget(11, "p11"); },
       {"3 p3"},
       "11 p11"},
      // 5 is chosen, 6 written to, 7 renamed by addTarget: the next oldest then is 8.
      {"chosen, written to and added again keep their places",
       [&] {
         // 200 is later than the stamps given in the loop. With 3 already gone, partner 1 at 101
         // is the oldest when 12 arrives, as 5, 6 and 7 have been moved up to 200.
         clock = 200;
         ASSERT_NO_FATAL_FAILURE(choose(5));
         chat->addAndSelectTarget(6, "p6");
         typed("x");
         press(kChat + "/Button8");
         chat->addTarget(7, "seven");
         chat->addTarget(12, "p12");
       },
       {"3 p3", "1 p1"},
       "12 p12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases build on each other: the second relies on the ten partners that the first one
    // left.
    c.act();
    const Texts now = rows();
    EXPECT_EQ(now.size(), 10u);
    EXPECT_EQ(now.front(), c.top);
    for (const std::string& gone : c.gone) EXPECT_EQ(std::count(now.begin(), now.end(), gone), 0) << gone;
    EXPECT_FLOAT_EQ(rect(kList).bottom(), bottom);
  }
  // Choosing a row, selecting and writing, and adding the same id again each renew the stamp from
  // the clock.
  EXPECT_EQ(chat->targets().at(5).stamp, 200);
  EXPECT_EQ(chat->targets().at(6).stamp, 200);
  EXPECT_EQ(chat->targets().at(7).stamp, 200);
  // Adding a known id takes over the new name and keeps a single row for it.
  EXPECT_EQ(chat->targets().at(7).name, "seven");
  const Texts last = rows();
  EXPECT_EQ(std::count(last.begin(), last.end(), "7 seven"), 1);
  EXPECT_EQ(chat->targets().count(1), 0u);
}

// One window passes through the cases in order, so each line of the table describes the state
// after all steps up to it. Id -2 is everyone and -1 means that nobody is selected.
TEST_F(ChatWindow, EveryoneRowAndSelection) {
  const struct {
    const char* name;
    std::function<void()> act;
    int selected;
    // What the panel shows as the partner. It stays blank in the second case: naming the row for
    // everyone does not rewrite the text of a selection already made.
    const char* shown;  // "/Text1"
    bool everyoneRow;
    const char* tip;
  } cases[] = {
      {"reset with a blank everyone", [&] { chat->resetTarget(true); }, -2, "", true, nullptr},
      {"the next addTarget names it", [&] { chat->addTarget(-2, "ignored"); }, -2, "", true, nullptr},
      {"a partner chosen",
       [&] {
         chat->addTarget(7, "Tom");
         ASSERT_NO_FATAL_FAILURE(choose(7));
       },
       7, "Tom", true, nullptr},
      {"everyone while public chat is not allowed", [&] { ASSERT_NO_FATAL_FAILURE(choose(-2)); }, 7, "Tom", true,
       "大厅中无法公聊！"},
      {"the public sheet allows it",
       [&] {
         // Choosing everyone is refused until the public sheet has been pressed; the same choice
         // in the case before leaves Tom selected and gives a tip.
         pressSheet(1);
         ASSERT_NO_FATAL_FAILURE(choose(-2));
       },
       -2, "所有人", true, nullptr},
      {"private sheet: no everyone row, a selected everyone cleared", [&] { pressSheet(2); }, -1, "", false, nullptr},
      {"public sheet: everyone back and selected", [&] { pressSheet(1); }, -2, "所有人", true, nullptr},
      // Disabling a partner leaves public chat as it was.
      {"everyone after a partner was disabled",
       [&] {
         ASSERT_NO_FATAL_FAILURE(choose(7));
         chat->addTarget(8, "Ann");
         EXPECT_TRUE(chat->setTargetEnabled(8, false));
         ASSERT_NO_FATAL_FAILURE(choose(-2));
       },
       -2, "所有人", true, nullptr},
      {"a disabled selected partner is cleared",
       [&] {
         chat->addAndSelectTarget(9, "Bo");
         EXPECT_TRUE(chat->setTargetEnabled(9, false));
       },
       -1, "", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearTip();
    c.act();
    EXPECT_EQ(chat->selectedTarget(), c.selected);
    EXPECT_EQ(text(kChat + "/Text1"), c.shown);
    const Texts now = rows();
    // A row begins with its id, and the sole negative id in use here is -2, so a leading minus
    // sign finds the row for everyone.
    const bool hasEveryone = std::any_of(now.begin(), now.end(), [](const std::string& r) { return r[0] == '-'; });
    EXPECT_EQ(hasEveryone, c.everyoneRow);
    // The list closes after a refused choice as well as after an accepted one.
    EXPECT_FALSE(visible(kList));
    EXPECT_EQ(tips->tip().text, c.tip ? c.tip : "");
    if (c.tip) {
      EXPECT_EQ(tips->tip().anchor, kChat + "/Button1");
    }
  }
  EXPECT_TRUE(chat->isPublicChatAllowed());
  // Disabling keeps the partner's row in the list, greyed, even though it can no longer stay
  // selected.
  EXPECT_TRUE(list()->getListboxItemFromIndex(0)->isDisabled());  // 9, on top
  // The everyone row reads "所有人" after the reset's blank.
  chat->resetTarget(true);
  // The reset drops the partners and leaves one row whose text is empty, hence the blank after the
  // id.
  EXPECT_EQ(rows(), Texts{"-2 "});
  EXPECT_TRUE(chat->targets().count(-2));
  // The name passed for id -2 is not used: an empty one gives "所有人" all the same.
  chat->addTarget(-2, "");
  EXPECT_EQ(rows(), Texts{"-2 所有人"});
}

// ---- views ----------------------------------------------------------------------------------

TEST_F(ChatWindow, ViewNumbersRowLimitAndLinks) {
  const struct {
    int channel;
    const char* window;
  } views[] = {{0, "chat_private_chat"}, {1, "chat_club_chat"}, {2, "chat_public_chat"}};
  // 3, -1 and 5 have no view. Inserting there must neither fail nor end up in one of the three
  // real views, which therefore hold one row each.
  for (int channel : {0, 1, 2, 3, -1, 5}) {
    chat->insertBeginRow(channel);
    chat->insertText(channel, "line " + std::to_string(channel), "simhei10", "FFFFFFFF");
    chat->insertEndRow(channel);
  }
  for (const auto& v : views) {
    SCOPED_TRACE(v.window);
    auto* shown = dynamic_cast<Ci::CCiCoreUiExShow*>(cegui(v.window));
    ASSERT_NE(shown, nullptr);
    // The window found by name and the one view() returns are the same object, which ties each
    // channel number to its layout window.
    EXPECT_EQ(shown, chat->view(v.channel));
    // Fatal on purpose, because the next line reads the first row.
    ASSERT_EQ(shown->getRows().size(), 1u);
    const auto* item = shown->getRows().begin()->second.items.front();
    EXPECT_EQ(static_cast<const Ci::CCiCoreUiExShow::ItemText*>(item)->fontName, "simhei10");
    EXPECT_EQ(shown->getMaxRow(), 300);
    EXPECT_EQ(shown->getScrollbarWidth(), 15.0f);
    EXPECT_EQ(shown->getScrollbar()->getType(), "Lumora/VerticalScrollbar");
  }
  // No view holds more than 300 rows.
  for (int n = 0; n < 310; ++n) {
    // Club chat already holds one row from above, so 310 more would make 311; the view stops at
    // 300.
    chat->insertBeginRow(1);
    chat->insertText(1, "row", "simhei10", "FFFFFFFF");
    chat->insertEndRow(1);
  }
  EXPECT_EQ(chat->view(1)->getRows().size(), 300u);
  // A link of the public view reports its text.
  chat->clean(2);
  chat->insertBeginRow(2);
  // The view displays "Tom", while the last argument is what a click reports.
  chat->insertLink(2, "simhei10", "FF00FF00", "", "", "Tom", "user:(12)Tom");
  chat->insertEndRow(2);
  Ci::CCiCoreUiExShow* shown = chat->view(2);
  ASSERT_TRUE(visible("chat_public_chat"));
  const auto* link = shown->getRows().begin()->second.items.front();
  const CEGUI::Rectf r = rect("chat_public_chat");
  // Item edges are relative to the view, so its screen position is added and the click lands in
  // the middle of the link.
  click(r.left() + (link->left + link->right) / 2, r.top() + (link->top + link->bottom) / 2);
  EXPECT_EQ(heard.calls, Texts{"link user:(12)Tom"});
}

// ---- buttons ----------------------------------------------------------------------------------

TEST_F(ChatWindow, ButtonsOpenTheirPopupsAboveTheirAnchors) {
  const struct {
    int button;
    const char* popup;  // shown modal, or null
    // The pop-up does not always stand on the button that opened it: button 2 opens above button
    // 3, and button 6 above button 5.
    int anchor;         // button it stands on
    const char* heard;  // listener report, or null
  } cases[] = {
      {2, "FormMessageFaces", 3, "faces"},
      {4, "FormPhraseListPanel", 4, "phrase"},
      {6, "FormMessageSetPanel", 5, nullptr},
      {3, nullptr, 0, "speaker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    heard.calls.clear();
    press(kChat + "/Button" + std::to_string(c.button));
    EXPECT_EQ(heard.calls, c.heard ? Texts{c.heard} : Texts{});
    if (!c.popup) continue;
    EXPECT_EQ(modalWindow(), cegui(c.popup));
    EXPECT_TRUE(visible(c.popup));
    const CEGUI::Rectf popup = rect(c.popup), anchor = rect(kChat + "/Button" + std::to_string(c.anchor));
    // Left edges line up and the pop-up's bottom rests on the top of the button, so it opens
    // upwards.
    EXPECT_FLOAT_EQ(popup.left(), anchor.left());
    EXPECT_FLOAT_EQ(popup.bottom(), anchor.top());
    auto* form = dynamic_cast<Gui::Core::Form*>(Gui::Core::Root::getSingleton()->getWindow(c.popup));
    ASSERT_NE(form, nullptr);
    // A modal window takes the mouse input, so it has to give that up before the next button can
    // be pressed.
    form->endModal();
    form->hide();
  }
  // "/Button5" empties the view of the current sheet only.
  for (int channel : {0, 2}) {
    chat->insertBeginRow(channel);
    chat->insertText(channel, "line", "simhei10", "FFFFFFFF");
    chat->insertEndRow(channel);
  }
  // No sheet was pressed in this test, so the public one is current: view 2 is emptied and view 0
  // keeps its row.
  press(kChat + "/Button5");
  EXPECT_TRUE(chat->view(2)->getRows().empty());
  EXPECT_EQ(chat->view(0)->getRows().size(), 1u);
  // The mail window and the gift statistics are made when their buttons are pressed.
  EXPECT_EQ(m_mgr->window(GuiWnd::Email), nullptr);
  EXPECT_EQ(m_mgr->window(GuiWnd::GiftStat), nullptr);
  press(kChat + "/Button7");
  ASSERT_NE(m_mgr->window(GuiWnd::Email), nullptr);
  // The mail window is modal: closed again, so that the next press reaches the chat.
  m_mgr->getEmail()->hide();
  press(kChat + "/Button9");
  EXPECT_NE(m_mgr->window(GuiWnd::GiftStat), nullptr);
}

// ---- blink and mail ---------------------------------------------------------------------------

TEST_F(ChatWindow, NewMessageBlinkAndMailCount) {
  const std::string picture = kChat + "/Image1";
  chat->setNewMessageFlag(true);
  // The picture stays blank for the first 0.2 seconds. The next tick brings Message2, and the two
  // pictures then take turns with each further 0.25 seconds.
  tick(1, 0.2f);
  EXPECT_EQ(image(picture), "");
  tick(1, 0.25f);
  EXPECT_EQ(image(picture), "Skin2/Message2");
  tick(1, 0.25f);
  EXPECT_EQ(image(picture), "Skin2/Message1");
  tick(1, 0.25f);
  EXPECT_EQ(image(picture), "Skin2/Message2");
  // Clearing the flag blanks the picture at once, without waiting for a tick, and the ticks that
  // follow must not start it again.
  chat->setNewMessageFlag(false);
  EXPECT_EQ(image(picture), "");
  tick(3, 0.25f);
  EXPECT_EQ(image(picture), "");

  // The mail state picture: value 1 without mail, 0 with.
  const std::string mail = kChat + "/DynamicImage1";
  // The window stores plain pointers to the property definitions. This vector owns them, so they
  // have to be taken off the window before it goes out of scope.
  std::vector<std::unique_ptr<CEGUI::PropertyDefinition<CEGUI::String>>> pictures;
  for (int n = 1; n <= 2; ++n) {
    pictures.push_back(std::make_unique<CEGUI::PropertyDefinition<CEGUI::String>>(
        "Image" + std::to_string(n), "Skin2/Message" + std::to_string(n), "", "Chat", false, false, "", ""));
    cegui(mail)->addProperty(pictures.back().get());
    // Gives the window the default value, so that Image1 reads Skin2/Message1 and Image2 reads
    // Skin2/Message2 from the start.
    pictures.back()->initialisePropertyReceiver(cegui(mail));
  }
  const struct {
    int count;
    const char* caption;
    const char* picture;
  } counts[] = {{0, "0", "Skin2/Message2"}, {3, "3", "Skin2/Message1"}, {-1, "-1", "Skin2/Message2"}};
  // State 0 shows Image1 and state 1 shows Image2. A count of -1 is treated as no mail, although
  // the button still prints "-1".
  for (const auto& c : counts) {
    SCOPED_TRACE(c.count);
    chat->setMailCount(c.count, 0);
    EXPECT_EQ(text(kChat + "/Button7"), c.caption);
    EXPECT_EQ(image(mail), c.picture);
  }
  // Must stay the last step: the window lives on after the definitions are destroyed at the end of
  // the test.
  for (auto& p : pictures) cegui(mail)->removeProperty(p->getName());
}

TEST_F(ChatWindow, FontColourAndEnabled) {
  EXPECT_EQ(chat->getFontColour(), "FFFFFFFF");
  EXPECT_EQ(chat->font().font, "simhei_chat");
  EXPECT_EQ(chat->font().sizeName, "默认字号");
  chat->setFontColour("FF00FF00");
  EXPECT_EQ(chat->getFontColour(), "FF00FF00");
  // The colour applies to text put in after it was set, so a character is inserted before the
  // markup is searched for it.
  chat->edit()->insertText("a");
  EXPECT_NE(chat->getEditText().find("FF00FF00"), std::string::npos) << chat->getEditText();
  chat->setEnabled(false);
  EXPECT_TRUE(cegui(kChat)->isDisabled());
  chat->setEnabled(true);
  EXPECT_FALSE(cegui(kChat)->isDisabled());
  EXPECT_EQ(chat->getChannel(), 0);
  // getChannel() gives 0 for the sheet shown at first and 2 for sheet 3. It is not the number in a
  // send report, where public chat is channel 3.
  pressSheet(3);
  EXPECT_EQ(chat->getChannel(), 2);
}

}  // namespace
}  // namespace formstest
