// The mail window, its mail list and composer, the mail view and the deletion box, made by
// the window manager over the staged layouts and the staged "Skin2", with the real
// rich-text editor, the real tips window and player card: tabs and their requests, pages,
// colours and marks, deletion and its results, row events, the composer's checks and
// filters, the friend picker, send results, the view's reply and close, the box's buttons.
#include <gtest/gtest.h>

#include "stagecore/CCiCoreUiExMultiEdit.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"
#include "vela_forms/forms/social_shop/FormConfirmDelMail.h"
#include "vela_forms/forms/social_shop/FormEmail.h"
#include "vela_forms/forms/social_shop/FormEmailShow.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kPanel = "FormEmailPanel", kList = "EMailShowListCtrl", kWrite = "EMailWriteCtrl";
const std::string kView = "FormEmailShowPanel", kBox = "FormConfirmDelMail";
// CEGUI returns the text colour as one value for each corner. The comparison is on this exact
// text, so all four corners must match.
const std::string kRed = "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000";
const std::string kWhite = "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF";

// Gives "{2,5}" for two ids and "{}" for none.
std::string joined(const std::vector<int>& ids) {
  std::string out = "{";
  for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
  return out + "}";
}

// Puts each request into one line of text. "page 1 2 7" asks for page 2 of box 1 with seven rows
// to a page.
struct MailHeard : IGuiEmail::IListener, CallLog {
  void onRequestPage(int kind, int page, int size) override {
    add("page " + std::to_string(kind) + " " + std::to_string(page) + " " + std::to_string(size));
  }
  void onSendEmail(const Gui::_tEmailSend& mail) override {
    // The brackets make empty fields visible, as in "send 5 [] [hi] [body]", where the receiver
    // has an id but no name.
    add("send " + std::to_string(mail.receiverId) + " [" + mail.receiverName + "] [" + mail.subject + "] [" +
        mail.content + "]");
  }
  void onDeleteEmails(int kind, int page, int pageCount, const std::vector<int>& ids) override {
    add("delete " + std::to_string(kind) + " " + std::to_string(page) + " " + std::to_string(pageCount) + " " +
        joined(ids));
  }
  void onOpenEmail(int id) override { add("open " + std::to_string(id)); }
};

struct BoxHeard : IGuiConfirmDelMail::IListener, CallLog {
  void onConfirm(int kind, int page, int pageCount, const std::vector<int>& ids) override {
    add("confirm " + std::to_string(kind) + " " + std::to_string(page) + " " + std::to_string(pageCount) + " " +
        joined(ids));
  }
  void onCancel() override { add("cancel"); }
};

// Keeps the requests for a player; the two button reports are of no interest here and are dropped.
struct CardAsked : IGuiToolTip::IListener, CallLog {
  void onShowPlayer(int id) override { add("player " + std::to_string(id)); }
  void onClickedBtn1() override {}
  void onClickedBtn2() override {}
};

// Rows with ids first, first + 1, ...; the correspondent carries the id plus 100.
std::vector<Gui::_tEmailList> mails(int count, int first = 1, bool unread = false) {
  std::vector<Gui::_tEmailList> rows;
  for (int i = 0; i < count; ++i) {
    Gui::_tEmailList row;
    row.id = first + i;
    row.subject = "subject " + std::to_string(row.id);
    row.time = "2026-12-16";
    // The number in brackets is what the player card later reads: row 1 is "name(101)" and asks
    // for player 101.
    row.correspondent = "name(" + std::to_string(row.id + 100) + ")";
    row.unread = unread;
    rows.push_back(row);
  }
  return rows;
}

class Mail : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    create();
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    m_mgr->registerListener(GuiWnd::Email, &heard);
    m_mgr->registerListener(GuiWnd::ConfirmDelMail, &boxHeard);
    m_mgr->registerListener(GuiWnd::ToolTip, &card);
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    // The comma runs getEmail() for its effect, making the window, and then passes on the form
    // that madeWindow() returns for the cast.
    mail = (m_mgr->getEmail(), dynamic_cast<CGuiFormEmail*>(m_mgr->madeWindow(GuiWnd::Email)));
    ASSERT_TRUE(tips && mail);
  }
  // The window shown on its inbox, the first request forgotten.
  void open() {
    mail->show();
    heard.calls.clear();
  }
  static std::string row(int n, const std::string& child) {
    return text(kList + "/Item" + std::to_string(n) + "/" + child);
  }
  static std::string colour(int n, const std::string& child) {
    CEGUI::Window* w = cegui(kList + "/Item" + std::to_string(n) + "/" + child);
    return w ? w->getProperty("TextColours").c_str() : "<none>";
  }
  // False also for a row without a box, so it cannot tell "unmarked" from "absent".
  static bool checked(int n) {
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(cegui(kList + "/Item" + std::to_string(n) + "/Check1"));
    return box && box->isSelected();
  }
  // Rows count from 1 and the vector from 0: element 0 is row 1.
  static std::vector<bool> checks(int count) {
    std::vector<bool> out;
    for (int n = 1; n <= count; ++n) out.push_back(checked(n));
    return out;
  }
  static bool selected(const std::string& radio) {
    auto* button = dynamic_cast<CEGUI::RadioButton*>(cegui(radio));
    return button && button->isSelected();
  }
  static bool enabled(const std::string& name) {
    CEGUI::Window* w = cegui(name);
    // Looks at the window's own state and not at that of its parents, and gives false if there is
    // no such window.
    return w && !w->isDisabled();
  }
  static void type(const std::string& edit, const std::string& gbk) {
    // The change event runs the box's filter, so the text may be replaced before this returns. A
    // name that does not exist is passed over silently.
    if (CEGUI::Window* w = cegui(edit)) w->setText(Ci::CUtility::mbc2CeguiString(gbk));
  }
  // Text put into a box past its filter.
  static void force(const std::string& edit, const std::string& gbk) {
    CEGUI::Window* w = cegui(edit);
    ASSERT_NE(w, nullptr);
    // A muted window raises no events, so the filter does not see the change. That is how a
    // 51-byte subject gets into a box that would undo it when typed.
    w->setMutedState(true);
    w->setText(Ci::CUtility::mbc2CeguiString(gbk));
    w->setMutedState(false);
  }
  // Toggles the box, so a second call on the same row takes the mark off again.
  void mark(int n) { press(kList + "/Item" + std::to_string(n) + "/Check1"); }
  // A double click on a row, clear of its children.
  void doubleClick(int n) {
    const CEGUI::Rectf r = rect(kList + "/Item" + std::to_string(n));
    context().injectMousePosition(r.left() + 24, r.top() + 1);
    context().injectMouseButtonDoubleClick(CEGUI::LeftButton);
  }
  // The mouse onto a row, clear of its children.
  void hover(int n) {
    const CEGUI::Rectf r = rect(kList + "/Item" + std::to_string(n));
    // Moves the mouse away first. If it already stood on the row, going to the same point would
    // not count as entering it again.
    context().injectMousePosition(1, 1);
    context().injectMousePosition(r.left() + 24, r.top() + 1);
  }
  // Null when the composer could not get an editor, a state that the last test sets up.
  Ci::CCiCoreUiExEdit* editor() const { return mail->composer()->editor(); }
  void content(const std::string& gbk) {
    editor()->clean();
    editor()->insertText(gbk);
  }
  CEGUI::Listbox* picker() const { return dynamic_cast<CEGUI::Listbox*>(cegui(kWrite + "/Listbox1")); }
  // Windows of the editor's type under the content area.
  static int editorsInContentArea() {
    CEGUI::Window* holder = cegui(kWrite + "/Label4");
    int count = 0;
    // Without a holder the loop does not run and the count is 0. The comparison adds 1 for a child
    // of the editor's type and 0 for others.
    for (size_t i = 0; holder && i < holder->getChildCount(); ++i)
      count += dynamic_cast<Ci::CCiCoreUiExMultiEdit*>(holder->getChildAtIdx(i)) != nullptr;
    return count;
  }

  MailHeard heard;
  BoxHeard boxHeard;
  CardAsked card;
  CGuiFormMsgTips* tips = nullptr;
  CGuiFormEmail* mail = nullptr;
};

// ---- tabs ----------------------------------------------------------------------------------------

TEST_F(Mail, TheFirstShowAsksForTheInboxAndLaterShowsKeepTheTab) {
  mail->show();
  // Box 1, page 1, seven rows.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"page 1 1 7"}));
  EXPECT_TRUE(visible(kPanel));
  EXPECT_EQ(modalWindow(), cegui(kPanel));
  EXPECT_TRUE(selected(kPanel + "/Radio1"));
  EXPECT_EQ(text(kList + "/HeaderCtrl/Text3"), "发件人");
  EXPECT_TRUE(visible(kList));
  EXPECT_FALSE(visible(kWrite));
  press(kPanel + "/Radio2");
  EXPECT_EQ(heard.calls.back(), "page 2 1 7");
  EXPECT_EQ(text(kList + "/HeaderCtrl/Text3"), "收件人");
  EXPECT_EQ(mail->getBoxKind(), 2);
  heard.calls.clear();
  mail->hide();
  EXPECT_FALSE(visible(kPanel));
  mail->show();
  // Hiding and showing keeps the tab and sends no new request; the rows already there are used.
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(mail->getBoxKind(), 2);
  EXPECT_TRUE(selected(kPanel + "/Radio2"));
  // After a reset the next show starts on the inbox again.
  mail->reset();
  mail->show();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"page 1 1 7"}));
  EXPECT_TRUE(selected(kPanel + "/Radio1"));
}

TEST_F(Mail, TheSameBoxKeepsItsPageAnotherStartsAtPageOneTheComposerAsksNothing) {
  open();
  press(kPanel + "/Radio2");
  mail->setEmailPage(3, 1, mails(7), 2);
  // Moves on to page 2 by itself: no rows have arrived since, yet pressing the same tab again asks
  // for page 2.
  press(kList + "/Button2");
  EXPECT_EQ(heard.calls.back(), "page 2 2 7");
  press(kPanel + "/Radio2");
  EXPECT_EQ(heard.calls.back(), "page 2 2 7");
  press(kPanel + "/Radio3");
  EXPECT_EQ(heard.calls.back(), "page 3 1 7");
  EXPECT_EQ(text(kList + "/HeaderCtrl/Text3"), "发件人");
  heard.calls.clear();
  press(kPanel + "/Radio4");
  EXPECT_TRUE(heard.calls.empty());
  // Box kind 0 stands for the composer, which has no list and therefore no page to ask for.
  EXPECT_EQ(mail->getBoxKind(), 0);
  EXPECT_TRUE(visible(kWrite));
  EXPECT_FALSE(visible(kList));
  // The header stays as the last box left it; a box kind of 0 selects the inbox.
  EXPECT_EQ(text(kList + "/HeaderCtrl/Text3"), "发件人");
  mail->selectBox(0);
  EXPECT_EQ(heard.calls.back(), "page 1 1 7");
  EXPECT_TRUE(visible(kList));
  EXPECT_FALSE(visible(kWrite));
  // Kinds beyond the four tabs change nothing.
  heard.calls.clear();
  // One number too high and one negative; both leave the inbox selected.
  mail->selectBox(6);
  mail->selectBox(-3);
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(mail->getBoxKind(), 1);
}

// ---- pages ---------------------------------------------------------------------------------------

TEST_F(Mail, PagesTurnWithinTheirCount) {
  open();
  mail->setEmailPage(3, 2, mails(7), 1);
  EXPECT_EQ(text(kList + "/Text1"), "2/3");
  EXPECT_EQ(row(1, "Text1"), "subject 1");
  EXPECT_EQ(row(1, "Text2"), "name(101)");
  EXPECT_EQ(row(1, "Text3"), "2026-12-16");
  EXPECT_FALSE(visible(kList + "/Item8"));
  press(kList + "/Button2");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"page 1 3 7"}));
  mail->setEmailPage(3, 3, mails(2, 20), 1);
  EXPECT_EQ(text(kList + "/Text1"), "3/3");
  // On the last page the forward button sends nothing, so the count of calls stays at 1. The back
  // button on page 1 below behaves the same way.
  press(kList + "/Button2");
  EXPECT_EQ(heard.calls.size(), 1u);
  press(kList + "/Button1");
  EXPECT_EQ(heard.calls.back(), "page 1 2 7");
  mail->setEmailPage(3, 1, mails(7), 1);
  press(kList + "/Button1");
  EXPECT_EQ(heard.calls.size(), 2u);
  // One id twice is one row, the later one.
  std::vector<Gui::_tEmailList> twice = mails(2);
  // Both rows now have id 1. The second takes the place of the first, so the one row left reads
  // "subject 2".
  twice[1].id = 1;
  mail->setEmailPage(1, 1, twice, 1);
  EXPECT_EQ(mail->mailList()->getItemCount(), 1);
  EXPECT_EQ(row(1, "Text1"), "subject 2");
  // The refresh asks for the page shown.
  mail->refreshList();
  EXPECT_EQ(heard.calls.back(), "page 1 1 7");
}

// The inbox tab stays selected throughout, so it is the type passed with the page that decides the
// colour: unread is red for types 1 and 3 and white for 0 and 2.
TEST_F(Mail, UnreadMailsAreRedInTheInboxAndTheSystemBoxOfTypeThree) {
  open();
  const struct {
    int type;
    bool unread;
    const std::string& colour;
  } cases[] = {
      {1, true, kRed}, {1, false, kWhite}, {0, true, kWhite}, {0, false, kWhite}, {2, true, kWhite}, {3, true, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.unread ? " unread" : " read"));
    mail->setEmailPage(1, 1, mails(1, 1, c.unread), c.type);
    for (const char* child : {"Text1", "Text2", "Text3"}) EXPECT_EQ(colour(1, child), c.colour) << child;
  }
}

TEST_F(Mail, MarksComeBackWhenAPageIsShownAgain) {
  open();
  mail->setEmailPage(3, 1, mails(7), 1);
  mark(2);
  mark(5);
  EXPECT_EQ(checks(7), (std::vector<bool>{false, true, false, false, true, false, false}));
  press(kList + "/Button2");
  mail->setEmailPage(3, 2, mails(7, 11), 1);
  // Marks belong to a page and a row position, so rows 2 and 5 of page 1 do not show on page 2.
  EXPECT_EQ(checks(7), std::vector<bool>(7, false));
  mark(1);
  press(kList + "/Button1");
  EXPECT_EQ(heard.calls.back(), "page 1 1 7");
  // Filling the page again sets its boxes from the stored marks, which is why rows 2 and 5 are
  // checked once more.
  mail->setEmailPage(3, 1, mails(7), 1);
  EXPECT_EQ(checks(7), (std::vector<bool>{false, true, false, false, true, false, false}));
  mail->setEmailPage(3, 2, mails(7, 11), 1);
  EXPECT_TRUE(checked(1));
  // Unmarking is stored too.
  mark(1);
  mail->setEmailPage(3, 1, mails(7), 1);
  // Leaves the page and comes back, so that the stored mark is tested and not just the box on
  // screen.
  mail->setEmailPage(3, 2, mails(7, 11), 1);
  EXPECT_FALSE(checked(1));
}

TEST_F(Mail, MarksAreKeptForFiftyPagesOfSevenRowsAndClearedByTabsAndReset) {
  open();
  CGuiCtrlEmail* list = mail->mailList();
  const struct {
    // Pages 0 to 49 have room for marks, fifty in all; 50 and -1 lie just outside on either side
    // and must be ignored without harm.
    int page, rows;
    bool kept;
  } cases[] = {{0, 7, true}, {49, 7, true}, {50, 7, false}, {-1, 7, false}, {3, 8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    mail->setEmailPage(60, c.page, mails(c.rows), 1);
    press(kList + "/Button3");
    // The boxes were checked by the button; filling the same page again shows whether the marks
    // were really stored.
    mail->setEmailPage(60, c.page, mails(c.rows), 1);
    EXPECT_EQ(checked(1), c.kept);
    // isMarked() counts rows from 0, unlike the row windows, so index 0 is "/Item1" and index 7
    // the eighth row.
    EXPECT_EQ(list->isMarked(c.page, 0), c.kept);
    // An eighth row keeps no mark.
    EXPECT_FALSE(list->isMarked(c.page, 7));
    if (c.rows == 8) {
      EXPECT_FALSE(checked(8));
    }
  }
  // Choosing a tab clears every page's marks, and so does reset.
  press(kPanel + "/Radio1");
  EXPECT_FALSE(list->isMarked(49, 0));
  EXPECT_FALSE(checked(1));
  mail->setEmailPage(3, 1, mails(7), 1);
  mark(3);
  mail->reset();
  // Page 1, index 2 is the row 3 marked just above.
  EXPECT_FALSE(list->isMarked(1, 2));
  EXPECT_FALSE(checked(3));
}

// ---- marks and deletion ----------------------------------------------------------------------------

TEST_F(Mail, MarkingAndDeleting) {
  open();
  using Checks = std::vector<bool>;
  const Checks none(7, false), all(7, true);
  const struct {
    const char* name;
    int page;
    std::vector<int> clicked;  // rows whose box is clicked, before "/Button3"
    // Pressing it marks the rows still unmarked; with all seven marked it clears them. One mark
    // and one press therefore gives seven marks, and two presses from nothing give none.
    int markAll;               // presses of "/Button3"
    Checks shown;              // the boxes before the delete
    // The request lists box, page, page count and ids. Deleting all seven rows names the page
    // before: page 2 gives "delete 1 1 3", while rows 2 and 5 of it give "delete 1 2 3".
    std::string request;       // "" for the tip
  } cases[] = {
      {"nothing marked", 1, {}, 0, none, ""},
      {"mark all", 1, {}, 1, all, "delete 1 0 3 {1,2,3,4,5,6,7}"},
      {"mark all twice", 1, {}, 2, none, ""},
      {"one marked, then all", 1, {1}, 1, all, "delete 1 0 3 {1,2,3,4,5,6,7}"},
      {"a gap counts as not all", 1, {2}, 1, all, "delete 1 0 3 {1,2,3,4,5,6,7}"},
      {"all seven rows of page 2", 2, {}, 1, all, "delete 1 1 3 {1,2,3,4,5,6,7}"},
      {"two rows of page 2", 2, {2, 5}, 0, {false, true, false, false, true, false, false}, "delete 1 2 3 {2,5}"},
      {"a row marked and unmarked", 2, {3, 3}, 0, none, ""},
      {"six rows of page 3",
       3,
       {1, 2, 3, 4, 5, 6},
       0,
       {true, true, true, true, true, true, false},
       "delete 1 3 3 {1,2,3,4,5,6}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heard.calls.clear();
    tips->hide();
    // Earlier cases leave no marks behind, as a delete clears them and the tip cases end with
    // none, so a page number can be used again.
    mail->setEmailPage(3, c.page, mails(7), 1);
    for (int n : c.clicked) mark(n);
    for (int i = 0; i < c.markAll; ++i) press(kList + "/Button3");
    EXPECT_EQ(checks(7), c.shown);
    press(kList + "/Button4");
    if (c.request.empty()) {
      EXPECT_TRUE(heard.calls.empty());
      ASSERT_TRUE(tips->isShown());
      EXPECT_EQ(tips->tip().anchor, kList);
      EXPECT_EQ(tips->tip().text, "请选择要删除的邮件！");
      EXPECT_EQ(tips->tip().caption, "");
      EXPECT_FLOAT_EQ(tips->tip().seconds, 4.0f);
      EXPECT_EQ(tips->tip().flags, 256);
    } else {
      EXPECT_EQ(heard.calls, std::vector<std::string>{c.request});
      EXPECT_FALSE(tips->isShown());
      // The marks of the deleted rows are gone.
      EXPECT_EQ(checks(7), none);
    }
  }
}

// Asks for the page shown, but for no page beyond the count: page 2 of 3 asks for 2, and page 5 of
// 3 asks for 3. The number of deleted rows does not change the request in these cases.
TEST_F(Mail, ADeletionResultAsksForAPageOnlyForTheBoxAndPageShown) {
  open();
  const struct {
    const char* name;
    int pageCount, page, rows;
    bool failed;
    int kind, resultPage, count;
    std::string request;
  } cases[] = {
      {"another box", 3, 2, 7, false, 2, 2, 7, ""},
      {"a failure", 3, 2, 7, true, 1, 2, 7, ""},
      {"another page", 3, 2, 7, false, 1, 3, 7, ""},
      {"seven before the last page", 3, 2, 7, false, 1, 2, 7, "page 1 2 7"},
      {"seven on the last page", 3, 3, 7, false, 1, 3, 7, "page 1 3 7"},
      {"seven past the last page", 3, 5, 7, false, 1, 5, 7, "page 1 3 7"},
      {"the last page emptied", 3, 3, 2, false, 1, 3, 2, "page 1 3 7"},
      {"the only page emptied", 1, 1, 2, false, 1, 1, 2, "page 1 1 7"},
      {"some rows of a page", 3, 2, 7, false, 1, 2, 3, "page 1 2 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heard.calls.clear();
    mail->setEmailPage(c.pageCount, c.page, mails(c.rows), 1);
    // The result names the box and page it belongs to. If page 2 is shown and the result is for
    // page 3, nothing is asked for.
    mail->deleteResult(c.failed, c.kind, c.resultPage, 0, c.count);
    if (c.request.empty())
      EXPECT_TRUE(heard.calls.empty());
    else
      EXPECT_EQ(heard.calls, std::vector<std::string>{c.request});
  }
}

TEST_F(Mail, DeletingAWholeFirstPageAsksForPageOneAfterTheResult) {
  open();
  mail->setEmailPage(3, 1, mails(7), 1);
  press(kList + "/Button3");
  press(kList + "/Button4");
  EXPECT_EQ(heard.calls.back(), "delete 1 0 3 {1,2,3,4,5,6,7}");
  // Deleting all of page 1 was reported with page 0, and the result comes back with that same 0.
  // It must still count as the page shown and lead to page 1, never to a request for page 0.
  mail->deleteResult(false, 1, 0, 0, 7);
  EXPECT_EQ(heard.calls.back(), "page 1 1 7");
  EXPECT_EQ(mail->page(), 1);
}

// ---- row events ------------------------------------------------------------------------------------

TEST_F(Mail, RowsOpenTheirMailAndAskThePlayerCard) {
  open();
  mail->setEmailPage(1, 1, mails(3, 40), 1);
  // The rows have ids 40, 41 and 42, so row 2 opens mail 41. getSelected() counts from 0 and gives
  // 1.
  doubleClick(2);
  EXPECT_EQ(heard.calls.back(), "open 41");
  EXPECT_EQ(mail->mailList()->getSelected(), 1);
  press(kList + "/Item3/Button1");
  EXPECT_EQ(heard.calls.back(), "open 42");
  // A row window without a mail opens nothing.
  heard.calls.clear();
  CEGUI::MouseEventArgs args(cegui(kList + "/Item5"));
  args.button = CEGUI::LeftButton;
  // The event is fired at the window directly, since row 5 holds no mail and is not there for the
  // mouse to hit.
  cegui(kList + "/Item5")->fireEvent(CEGUI::Window::EventMouseDoubleClick, args, CEGUI::Window::EventNamespace);
  EXPECT_TRUE(heard.calls.empty());
  // The correspondent's Text2 is a target of the card.
  Gui::Core::Tooltip* tooltip = Gui::Core::Root::getSingleton()->getTooltip("TooltipPlayerinfoCard");
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(tooltip->targetTag(Ci::CUtility::mbc2CeguiString(kList + "/Item1/Text2")), 1);
  // CEGUI skips windows that let the mouse pass through, so the card could not be asked for from
  // this text if that were on.
  EXPECT_FALSE(cegui(kList + "/Item1/Text2")->isMousePassThroughEnabled());

  // The number in brackets counts, or the whole text if there are none: "42" gives 42 and "x( -7
  // )" gives -7. Text that is no number gives 0, as do nested or reversed brackets, and a number
  // too large stops at 2147483647.
  const struct {
    std::string correspondent;
    int player;
  } cases[] = {{"Tom(77)", 77}, {"Tom", 0},   {"42", 42},    {"a(b(9)c)", 0},
               {"x( -7 )", -7}, {"a)b(5", 0}, {"(12)x", 12}, {"Tom(99999999999)", 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.correspondent);
    std::vector<Gui::_tEmailList> rows = mails(1);
    rows[0].correspondent = c.correspondent;
    mail->setEmailPage(1, 1, rows, 1);
    // Filling the list or the hover before may have asked for a card, so the log is emptied right
    // before the mouse moves.
    card.calls.clear();
    hover(1);
    EXPECT_EQ(card.calls, std::vector<std::string>{"player " + std::to_string(c.player)});
  }
}

// ---- the mail view -----------------------------------------------------------------------------------

Gui::_tEmailMsg letter(const std::string& subject) {
  Gui::_tEmailMsg m;
  m.id = 5;
  m.senderId = 88;
  m.receiverId = 99;
  m.subject = subject;
  m.sender = "Ann(88)";
  m.receiver = "Bob(99)";
  m.content = "hello";
  return m;
}

TEST_F(Mail, TheViewReadsSenderOrReceiverAndRelabelsASentGift) {
  open();
  press(kPanel + "/Radio2");
  // The subject says that a gift was received. Read from the sender's side it is shown as "发送礼物",
  // a gift sent, while the mail itself names the receiver.
  mail->showEmail(letter("收到礼物"), false);
  auto* view = dynamic_cast<CGuiFormEmailShow*>(m_mgr->getEmailShow());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(visible(kView));
  EXPECT_EQ(modalWindow(), cegui(kView));
  EXPECT_EQ(text(kView + "/Text1"), "发送礼物");
  EXPECT_EQ(text(kView + "/Label2"), "收件人");
  EXPECT_EQ(text(kView + "/Text2"), "Bob(99)");
  EXPECT_EQ(text(kView + "/Text3"), "hello");
  EXPECT_FALSE(visible(kView + "/Button1"));
  view->hide();
  EXPECT_FALSE(visible(kView));
  // Once the view is closed the mail window below must be modal again, or it would be left without
  // its hold on the input.
  EXPECT_EQ(modalWindow(), cegui(kPanel));
  // A received mail keeps its subject, names its sender and can be answered.
  press(kPanel + "/Radio1");
  mail->showEmail(letter("收到礼物"), true);
  EXPECT_EQ(text(kView + "/Text1"), "收到礼物");
  EXPECT_EQ(text(kView + "/Label2"), "发件人");
  EXPECT_EQ(text(kView + "/Text2"), "Ann(88)");
  EXPECT_TRUE(visible(kView + "/Button1"));
}

TEST_F(Mail, ReplyFillsTheComposerAndCloseReturnsToTheMailWindow) {
  open();
  mail->showEmail(letter("hi"), true);
  press(kView + "/Button1");
  EXPECT_FALSE(visible(kView));
  // The reply puts "[re]" before the subject and takes the sender's id, 88, as the receiver; the
  // name does not appear in the box.
  EXPECT_EQ(text(kWrite + "/Edit1"), "[re]hi");
  EXPECT_EQ(text(kWrite + "/Edit2"), "88");
  EXPECT_TRUE(visible(kWrite));
  EXPECT_TRUE(selected(kPanel + "/Radio4"));
  EXPECT_EQ(mail->getBoxKind(), 0);
  // "/Button2" goes back to the box shown and asks for it.
  press(kPanel + "/Radio3");
  mail->showEmail(letter("hi"), true);
  // Cleared after the mail is shown, so that just the request made by the button is compared.
  heard.calls.clear();
  press(kView + "/Button2");
  EXPECT_EQ(heard.calls, std::vector<std::string>{"page 3 1 7"});
  EXPECT_FALSE(visible(kView));
  // Close gives the mail window back, which asks for its page again.
  mail->showEmail(letter("hi"), true);
  heard.calls.clear();
  press(kView + "/ButtonClose");
  EXPECT_FALSE(visible(kView));
  EXPECT_TRUE(visible(kPanel));
  EXPECT_EQ(modalWindow(), cegui(kPanel));
  EXPECT_EQ(heard.calls, std::vector<std::string>{"page 3 1 7"});
}

// ---- the deletion box --------------------------------------------------------------------------------

TEST_F(Mail, TheDeletionBoxHandsBackItsRequestOnOkAndForgetsIt) {
  auto* box = dynamic_cast<CGuiFormConfirmDelMail*>(m_mgr->getConfirmDelMail());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(text(kBox + "/Text1"), "是否确认删除邮件？");
  const struct {
    const char* button;
    std::vector<std::string> heard;
    bool forgotten;
  } cases[] = {
      {"/ButtonOK", {"confirm 2 3 4 {7,8}"}, true},
      {"/ButtonCancel", {"cancel"}, true},
      {"/ButtonClose", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    boxHeard.calls.clear();
    // The box holds one request at a time. The second show() replaces this first one, so a
    // confirmation must carry {7,8} and nothing of {1}.
    box->show(1, 1, 1, {1});
    box->show(2, 3, 4, {7, 8});
    EXPECT_TRUE(visible(kBox));
    EXPECT_EQ(modalWindow(), cegui(kBox));
    EXPECT_TRUE(cegui(kBox)->isAlwaysOnTop());
    press(kBox + c.button);
    EXPECT_FALSE(visible(kBox));
    EXPECT_EQ(boxHeard.calls, c.heard);
    // OK and cancel reset the stored request to zeros. Close hides the box without a report and
    // leaves the stored values as they were.
    EXPECT_EQ(box->boxKind(), c.forgotten ? 0 : 2);
    EXPECT_EQ(box->page(), c.forgotten ? 0 : 3);
    EXPECT_EQ(box->pageCount(), c.forgotten ? 0 : 4);
    EXPECT_EQ(box->ids().size(), c.forgotten ? 0u : 2u);
  }
}

// A listener that opens the box again while it hears the confirmation.
struct Reopener : IGuiConfirmDelMail::IListener {
  IGuiConfirmDelMail* box = nullptr;
  // Runs inside the box's own OK handling, which makes the order of the steps there matter.
  void onConfirm(int, int, int, const std::vector<int>&) override { box->show(1, 5, 6, {9}); }
  void onCancel() override {}
};

TEST_F(Mail, ARequestShownWhileTheConfirmationIsHeardStays) {
  Reopener reopener;
  // Takes the place of boxHeard for this window.
  m_mgr->registerListener(GuiWnd::ConfirmDelMail, &reopener);
  auto* box = dynamic_cast<CGuiFormConfirmDelMail*>(m_mgr->getConfirmDelMail());
  ASSERT_NE(box, nullptr);
  reopener.box = box;
  box->show(2, 3, 4, {7, 8});
  press(kBox + "/ButtonOK");
  // The new request survives only if the box lets go of the old one and hides before it calls the
  // listener. Doing either afterwards would wipe {9} or close the box that was just opened.
  EXPECT_EQ(box->boxKind(), 1);
  EXPECT_EQ(box->page(), 5);
  EXPECT_EQ(box->pageCount(), 6);
  EXPECT_EQ(box->ids(), std::vector<int>{9});
  EXPECT_TRUE(visible(kBox));
}

// ---- the composer ------------------------------------------------------------------------------------

TEST_F(Mail, TheComposerChecksTheMailBeforeSendingIt) {
  // Opens the composer, so that its boxes and the send button can be reached.
  mail->writeTo(5, "Ann");
  const std::string fifty(50, 's'), fiveHundred(500, 'c');
  // The checks run in the order subject, receiver, content. Each failing case has valid values in
  // the fields checked before it, so its tip can come from one rule alone.
  const struct {
    const char* name;
    std::string subject, receiver, content;
    std::string box, tip;
    // The tips at the two boxes use one style and those at the content area another; both are
    // compared as whole numbers.
    int style;
  } cases[] = {
      {"empty subject", "", "5", "text", "/Edit1", "请输入主题！", 2304},
      {"51-byte subject", fifty + "s", "5", "text", "/Edit1", "邮件主题长度不能超过50个字符！", 2304},
      {"receiver 0", "hi", "0", "text", "/Edit2", "用户id不合法，请重新输入~", 2304},
      {"no receiver", "hi", "", "text", "/Edit2", "用户id不合法，请重新输入~", 2304},
      {"receiver hint", "hi", "请输入用户号码", "text", "/Edit2", "用户id不合法，请重新输入~", 2304},
      {"empty content", "hi", "5", "", "/Label4", "请输入邮件内容！", 1280},
      {"501 bytes", "hi", "5", fiveHundred + "c", "/Label4", "邮件内容长度不能超过500个字符！", 1280},
      {"blanks and newlines", "hi", "5", "   \n", "/Label4", "邮件内容不能为空！", 1280},
      {"500 bytes", fifty, "5", fiveHundred, "", "", 0},
      {"double-byte text", "你好", "123456789", "内容", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heard.calls.clear();
    tips->hide();
    // Several of these texts would be undone by the box filters, so they are put in past them to
    // reach the checks made on sending.
    force(kWrite + "/Edit1", c.subject);
    force(kWrite + "/Edit2", c.receiver);
    content(c.content);
    press(kWrite + "/Button1");
    if (c.box.empty()) {
      EXPECT_FALSE(tips->isShown());
      // The name stays empty although writeTo() was given "Ann": the mail is addressed by the id
      // in the box.
      EXPECT_EQ(heard.calls,
                std::vector<std::string>{"send " + c.receiver + " [] [" + c.subject + "] [" + c.content + "]"});
      // The boxes keep their texts until the result.
      EXPECT_EQ(text(kWrite + "/Edit1"), c.subject);
      EXPECT_EQ(editor()->getShowContentForFilter(), c.content);
    } else {
      EXPECT_TRUE(heard.calls.empty());
      ASSERT_TRUE(tips->isShown());
      EXPECT_EQ(tips->tip().anchor, kWrite + c.box);
      EXPECT_EQ(tips->tip().text, c.tip);
      EXPECT_EQ(tips->tip().caption, "");
      EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
      EXPECT_EQ(tips->tip().flags, c.style);
    }
  }
}

TEST_F(Mail, WithoutAListenerSendDoesNothing) {
  // With nobody to take the mail the press has to end quietly, without even a tip about the boxes.
  mail->setListener(nullptr);
  mail->writeTo(5, "Ann");
  press(kWrite + "/Button1");
  EXPECT_FALSE(tips->isShown());
}

TEST_F(Mail, TheBoxesKeepTheLastTextThatPassedTheirRule) {
  mail->writeTo(5, "Ann");
  const std::string fifty(50, 's');
  // Chinese characters count two bytes in GBK: 48 letters and one of them make exactly 50 and
  // pass, two make 52 and are undone.
  const std::string fortyEight(48, 's');
  // Each box remembers its own last good text, so the lines for one box must be read in order. The
  // receiver takes up to nine digits, nothing at all, or the hint.
  const struct {
    const char* box;
    std::string typed, kept;
  } cases[] = {
      {"/Edit1", fifty, fifty},
      {"/Edit1", fifty + "t", fifty},
      {"/Edit1", "hi", "hi"},
      {"/Edit1", fortyEight + "一", fortyEight + "一"},
      {"/Edit1", fortyEight + "一二", fortyEight + "一"},
      {"/Edit2", "123456789", "123456789"},
      {"/Edit2", "1234567890", "123456789"},
      {"/Edit2", "", ""},
      {"/Edit2", "12", "12"},
      {"/Edit2", "12a", "12"},
      {"/Edit2", "-3", "12"},
      {"/Edit2", "请输入用户号码", "请输入用户号码"},
      {"/Edit3", "note", "note"},
      {"/Edit3", "   ", "note"},
      {"/Edit3", std::string(501, 'n'), "note"},
      {"/Edit3", "\n", "\n"},
      {"/Edit3", " \n", "note"},
      {"/Edit3", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    // In "/Edit3" a lone newline may stay in the box but is not remembered: the refused text after
    // it brings back "note" and not the newline.
    type(kWrite + c.box, c.typed);
    EXPECT_EQ(text(kWrite + c.box), c.kept);
  }
}

TEST_F(Mail, TheReceiverHintComesBackWhenTheEmptyBoxLosesTheFocusAndGoesOnAClick) {
  mail->writeTo(5, "Ann");
  type(kWrite + "/Edit2", "");
  cegui(kWrite + "/Edit2")->activate();
  // Activating another box takes the focus from the empty one, which is the moment the hint is put
  // back.
  cegui(kWrite + "/Edit1")->activate();
  EXPECT_EQ(text(kWrite + "/Edit2"), "请输入用户号码");
  // The hint is removed by the click, so the user can type without deleting it first.
  press(kWrite + "/Edit2");
  EXPECT_EQ(text(kWrite + "/Edit2"), "");
  // A box with a number keeps it.
  type(kWrite + "/Edit2", "7");
  cegui(kWrite + "/Edit1")->activate();
  EXPECT_EQ(text(kWrite + "/Edit2"), "7");
}

TEST_F(Mail, FriendsArePickedFromTheListOneItemPerPlayer) {
  mail->writeTo(5, "Ann");
  mail->addReceiver(7, "Ann");
  mail->addReceiver(9, "Bob");
  // The same player under a new name. The item changes in place, so 7 stays first and the list
  // still has two items.
  mail->addReceiver(7, "安妮");
  CEGUI::Listbox* list = picker();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getItemCount(), 2u);
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(list->getListboxItemFromIndex(0)->getText()), "安妮(7)");
  EXPECT_EQ(list->getListboxItemFromIndex(0)->getID(), 7u);
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(list->getListboxItemFromIndex(1)->getText()), "Bob(9)");
  EXPECT_EQ(list->getListboxItemFromIndex(1)->getSelectionBrushImage(),
            Ci::CeguiCompat::findImage("set:Skin2 image:ImageSelectionBrush"));
  EXPECT_FALSE(visible(kWrite + "/Listbox1"));
  press(kWrite + "/Button3");
  EXPECT_TRUE(visible(kWrite + "/Listbox1"));
  EXPECT_TRUE(list->isActive());
  // Bob's item chosen, then the click.
  list->setItemSelectState(1, true);
  CEGUI::MouseEventArgs args(list);
  args.button = CEGUI::LeftButton;
  list->fireEvent(CEGUI::Window::EventMouseClick, args, CEGUI::Window::EventNamespace);
  // The item reads "Bob(9)", but the box receives the bare id, since it accepts digits.
  EXPECT_EQ(text(kWrite + "/Edit2"), "9");
  EXPECT_FALSE(visible(kWrite + "/Listbox1"));
  // The list also hides when it loses the focus.
  press(kWrite + "/Button3");
  cegui(kWrite + "/Edit1")->activate();
  EXPECT_FALSE(visible(kWrite + "/Listbox1"));
}

TEST_F(Mail, SendResultsAndClear) {
  mail->writeTo(5, "Ann");
  EXPECT_TRUE(visible(kPanel));
  EXPECT_EQ(modalWindow(), cegui(kPanel));
  EXPECT_TRUE(visible(kWrite));
  EXPECT_EQ(text(kWrite + "/Edit2"), "5");
  EXPECT_TRUE(mail->shownOnce());
  // The first argument of sendResult() decides: true keeps the texts for another try, false
  // empties the boxes.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    type(kWrite + "/Edit1", "subject");
    type(kWrite + "/Edit2", "5");
    content("body");
    // Both buttons are switched off by hand, so that finding them enabled later proves that the
    // result switched them on, whichever way it turned out.
    cegui(kWrite + "/Button1")->disable();
    cegui(kWrite + "/Button2")->disable();
    heard.calls.clear();
    mail->sendResult(keep, 17);
    EXPECT_EQ(text(kWrite + "/Edit1"), keep ? "subject" : "");
    EXPECT_EQ(text(kWrite + "/Edit2"), keep ? "5" : "");
    EXPECT_EQ(editor()->isEmpty(), !keep);
    EXPECT_TRUE(enabled(kWrite + "/Button1"));
    EXPECT_TRUE(enabled(kWrite + "/Button2"));
    // The sent box is asked for while the composer stays.
    EXPECT_EQ(heard.calls, std::vector<std::string>{"page 2 1 7"});
    EXPECT_TRUE(visible(kWrite));
    EXPECT_FALSE(visible(kList));
  }
  // Clear empties subject and content and keeps the receiver.
  type(kWrite + "/Edit1", "subject");
  type(kWrite + "/Edit2", "5");
  content("body");
  press(kWrite + "/Button2");
  EXPECT_EQ(text(kWrite + "/Edit1"), "");
  EXPECT_EQ(text(kWrite + "/Edit2"), "5");
  EXPECT_TRUE(editor()->isEmpty());
}

// ---- the editor ---------------------------------------------------------------------------------------

TEST_F(Mail, TheComposerHasOneEditorInItsContentArea) {
  Ci::CCiCoreUiExEdit* made = editor();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getParent(), cegui(kWrite + "/Label4"));
  EXPECT_EQ(made->getName(), "email_editor");
  EXPECT_TRUE(made->isVisible());
  EXPECT_TRUE(made->isTextParsingEnabled());
  auto* multi = dynamic_cast<Ci::CCiCoreUiExMultiEdit*>(made);
  ASSERT_NE(multi, nullptr);
  // Fatal, because the next lines read the scrollbar.
  ASSERT_NE(multi->getScrollbar(), nullptr);
  EXPECT_EQ(multi->getScrollbar()->getName(), "emailwrite_multi_edit_vertical_scrollbar");
  EXPECT_FLOAT_EQ(multi->getScrollbarWidth(), 15.0f);
  // The caret picture was found; a failed lookup would have left a line with its name in the log.
  EXPECT_FALSE(logged("Skin2/ICursor2"));
  // Asking for an editor again must keep the one in place. A second one would lie in the same area
  // and leave the first without an owner.
  mail->createEditor(nullptr);
  EXPECT_EQ(editor(), made);
  EXPECT_EQ(editorsInContentArea(), 1);
}

TEST_F(Mail, AMissingCaretPictureIsALogLineNotAnException) {
  // Switching the frame removes the mail window, so the next getEmail() builds a new one and looks
  // for the picture again.
  m_mgr->switchFrame("FrameLobby");
  CEGUI::ImageManager::getSingleton().destroy("Skin2/ICursor2");
  // The old pointer went with the old window and has to be fetched anew.
  mail = (m_mgr->getEmail(), dynamic_cast<CGuiFormEmail*>(m_mgr->madeWindow(GuiWnd::Email)));
  ASSERT_NE(mail, nullptr);
  // The composer works without the picture: the failed lookup is logged and the editor is made all
  // the same.
  EXPECT_NE(editor(), nullptr);
  EXPECT_TRUE(logged("Skin2/ICursor2"));
}

TEST_F(Mail, AnEditorLeftByAnEarlierComposerIsTakenOver) {
  // The window goes with a frame switch; an editor of its name stays behind.
  m_mgr->switchFrame("FrameLobby");
  ASSERT_EQ(m_mgr->window(GuiWnd::Email), nullptr);
  // Has the name and type that the composer looks for, but its own scrollbar, font and text, like
  // an editor already in use.
  CEGUI::Window* left = CEGUI::WindowManager::getSingleton().createWindow("CiCoreUiExMultiEdit", "email_editor");
  auto* leftEdit = dynamic_cast<Ci::CCiCoreUiExMultiEdit*>(left);
  ASSERT_NE(leftEdit, nullptr);
  leftEdit->init(static_cast<Ci::CUiMgr*>(nullptr), "Lumora/VerticalScrollbar", "old_bar", 12.0f);
  leftEdit->setFont("1", "simhei10", "FFFFFFFF");
  leftEdit->insertText("old");
  // Placed under the root, away from the composer, so that its later parent shows that it was
  // really moved.
  cegui("Root")->addChild(left);
  mail = (m_mgr->getEmail(), dynamic_cast<CGuiFormEmail*>(m_mgr->madeWindow(GuiWnd::Email)));
  ASSERT_NE(mail, nullptr);
  // The same object, not a second editor of that name.
  EXPECT_EQ(editor(), left);
  EXPECT_EQ(left->getParent(), cegui(kWrite + "/Label4"));
  EXPECT_EQ(editorsInContentArea(), 1);
  // The text "old" must not turn up in a new mail.
  EXPECT_TRUE(leftEdit->isEmpty());
  // It sends like a new one.
  mail->writeTo(5, "Ann");
  type(kWrite + "/Edit1", "hi");
  content("body");
  press(kWrite + "/Button1");
  EXPECT_EQ(heard.calls.back(), "send 5 [] [hi] [body]");
}

TEST_F(Mail, AWindowOfTheEditorsNameThatIsNoEditorLeavesTheComposerWithout) {
  m_mgr->switchFrame("FrameLobby");
  // Takes the editor's name with a window of another type, so the name alone is not enough for the
  // composer to adopt it.
  CEGUI::Window* other = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "email_editor");
  cegui("Root")->addChild(other);
  mail = (m_mgr->getEmail(), dynamic_cast<CGuiFormEmail*>(m_mgr->madeWindow(GuiWnd::Email)));
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(editor(), nullptr);
  EXPECT_TRUE(logged("email_editor is no rich-text editor"));
  // Send stops before the content.
  mail->writeTo(5, "Ann");
  // Subject and receiver are valid here, so the send gets past those checks and reaches the point
  // where it needs the editor.
  type(kWrite + "/Edit1", "hi");
  press(kWrite + "/Button1");
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_FALSE(tips->isShown());
  // The timer must also run without an editor; reaching the end of the test is the check.
  mail->onTimer(0.2f);
}

}  // namespace
}  // namespace formstest
