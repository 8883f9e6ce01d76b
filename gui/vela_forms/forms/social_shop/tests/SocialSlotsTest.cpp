// The social and shop windows' operations, one table per interface: each case calls an
// operation by its name on the form the window manager made over the staged layouts and
// checks what it does (most of these forms are still stand-ins that record or ignore).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "stagecore/CCiCoreUiExEdit.h"
#include "stagecore/UiMgr.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/forms/social_shop/FormAddPhrase.h"
#include "vela_forms/forms/social_shop/FormChat.h"
#include "vela_forms/forms/social_shop/FormEmail.h"
#include "vela_forms/forms/social_shop/FormFriendList.h"
#include "vela_forms/forms/social_shop/FormGiftStat.h"
#include "vela_forms/forms/social_shop/FormGiveGifts.h"
#include "vela_forms/forms/social_shop/FormSpeaker.h"
#include "vela_forms/forms/social_shop/FormSpeakerSend.h"
#include "vela_forms/forms/social_shop/FormStampBox.h"
#include "vela_forms/forms/social_shop/FormToolTip.h"
#include "vela_forms/forms/social_shop/FormToolTipItems.h"

namespace formstest {
namespace {

using Calls = std::vector<std::string>;

// A new window manager is built for each test over layouts that SetUp stages, so a window made or
// changed in one test does not reach the next.
class SocialSlots : public GuiFixture {
 protected:
  // The layouts have to be on disk before createGui, since the manager makes its forms from them.
  // If staging fails, the macro returns from SetUp with m_mgr still null, and gtest skips the test
  // body.
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(writeLayoutsFrom(std::string(VELA_FORMS_ENGINE_GUI) + "layouts/"));
    // The static_cast is unchecked and relies on createGui returning the concrete manager; the
    // tests need that class for madeWindow as well as the interface accessors.
    m_mgr = static_cast<CGuiFormMgr*>(createGui(reinterpret_cast<Ci::CUiMgr*>(&m_uiMgrToken)));
  }
  // Teardown runs in the reverse order of SetUp: the manager goes while the base fixture is still
  // up. The token is a member, so it outlives the manager that was given its address.
  void TearDown() override {
    destroyGui(m_mgr);
    m_mgr = nullptr;
    GuiFixture::TearDown();
  }

  CGuiFormMgr* m_mgr = nullptr;
  // An engine UI manager never created: the rich-text widgets find no animation manager.
  Ci::CUiMgr m_uiMgrToken{nullptr};
};

// One operation and the check of what it did.
struct Case {
  // Only a label for the failure trace. It selects nothing, so renaming an operation does not
  // break the table; the interface name is put in front where a test covers several interfaces.
  const char* slot;
  // The lambdas capture the test's locals by reference, so a case must run before its test
  // returns. runAll does that within the call.
  std::function<void()> run;
};

// Cases run in table order on the same forms, so a later case sees what an earlier one left. An
// ASSERT inside a case leaves only that lambda; the trace names the case and the loop goes on to
// the next.
void runAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    c.run();
  }
}

// ---- chat, phrases and loudspeaker ------------------------------------------------------

struct ChatLinks : IGuiChat::IListener {
  // Of the callbacks, only the clicked link is kept; the rest are empty, and onSendChat answers
  // false.
  std::vector<std::string> links;
  bool onSendChat(const Gui::_tGuiChatInfo&) override { return false; }
  void onClickedBtnFaces() override {}
  void onClickedBtnPhrase() override {}
  void onSelectTarget(int) override {}
  void onClickedLink(std::string link) override { links.push_back(link); }
  void onClickedBtnSpeaker() override {}
};

// The dynamic_cast proves that the accessor returns the real form and gives access to font(),
// which is called on the form rather than on the interface.
TEST_F(SocialSlots, ChatOperations) {
  IGuiChat* chat = m_mgr->getChat();
  CGuiFormChat* form = dynamic_cast<CGuiFormChat*>(chat);
  ASSERT_NE(form, nullptr);
  runAll({
      {"getChannel", [&] { EXPECT_EQ(chat->getChannel(), 0); }},
      {"getFontColour",
       [&] {
         // The manager's default font, then a font of another colour.
         EXPECT_EQ(chat->getFontColour(), "FFFFFFFF");
         // The default colour has to be read before this font is set, because the form keeps the
         // new one to the end of the test, where font() is checked again.
         Gui::_tChatFont font;
         font.colour = "FF00FF00";
         chat->setFont(font);
         EXPECT_EQ(chat->getFontColour(), "FF00FF00");
       }},
      {"setTargetEnabled", [&] { EXPECT_FALSE(chat->setTargetEnabled(-2, true)); }},
      {"setEditText",
       [&] {
         // The text given here cannot be read back: getEditText still returns an empty string
         // afterwards.
         chat->setEditText("filtered");
         EXPECT_EQ(chat->getEditText(), "");
       }},
      {"IListener::onClickedLink",
       [&] {
         ChatLinks links;
         // Calling through the interface pointer exercises the virtual override itself. The form
         // takes no part in this case.
         IGuiChat::IListener* listener = &links;
         listener->onClickedLink("link:http://a");
         EXPECT_EQ(links.links, Calls{"link:http://a"});
       }},
  });
  // The font set above is the form's.
  EXPECT_EQ(form->font().colour, "FF00FF00");
}

TEST_F(SocialSlots, PhraseEditorOperations) {
  // The manager hands the new editor the settings file, which it reads.
  m_dir->write("user.xml", "<partial><ChatPhrase><Phrase idx=\"7\" value=\"hi\"/></ChatPhrase></partial>");
  // The paths must be set before the first getAddPhrase, since the editor reads the settings file
  // when the manager makes it.
  m_mgr->setFilePaths(m_dir->path(), m_dir->file("user.xml"));
  IGuiAddPhrase* editor = m_mgr->getAddPhrase();
  CGuiFormAddPhrase* form = dynamic_cast<CGuiFormAddPhrase*>(editor);
  ASSERT_NE(form, nullptr);
  // The file holds one Phrase element, so one record is expected. This is an ASSERT because the
  // next check indexes record 0.
  ASSERT_EQ(form->records().size(), 1u);
  EXPECT_EQ(form->records()[0].text, "hi");
  runAll({
      {"setUser",
       [&] {
         editor->setUser(7);
         EXPECT_EQ(form->currentUser(), 7);
       }},
      {"show",
       [&] {
         editor->show();
         EXPECT_TRUE(Gui::Core::Window::findCeguiWindow("FormAddPhrase")->isVisible());
       }},
  });
}

// Both windows are made here but the composer is never shown, so its two text getters are expected
// to be empty. The setEditText case has no expectation and passes if the call returns.
TEST_F(SocialSlots, LoudspeakerOperations) {
  IGuiSpeaker* banner = m_mgr->getSpeaker();
  IGuiSpeakerSend* composer = m_mgr->getSpeakerSend();
  CGuiFormSpeaker* bannerForm = dynamic_cast<CGuiFormSpeaker*>(banner);
  CGuiFormSpeakerSend* composerForm = dynamic_cast<CGuiFormSpeakerSend*>(composer);
  ASSERT_TRUE(bannerForm && composerForm);
  runAll({
      {"IGuiSpeaker::setSettingsDisabled",
       [&] {
         banner->setSettingsDisabled(true);
         EXPECT_TRUE(Gui::Core::Window::findCeguiWindow("FormSpeakerPanel/Button1")->isDisabled());
       }},
      {"IGuiSpeakerSend::getEditText", [&] { EXPECT_EQ(composer->getEditText(), ""); }},
      {"IGuiSpeakerSend::getEditPlainText", [&] { EXPECT_EQ(composer->getEditPlainText(), ""); }},
      {"IGuiSpeakerSend::setEditText", [&] { composer->setEditText("filtered"); }},
  });
  // The manager had the banner make its view and the composer its input.
  EXPECT_NE(bannerForm->view(), nullptr);
  EXPECT_NE(composerForm->edit(), nullptr);
}

// ---- friends and mail -----------------------------------------------------------------------

struct FriendReports : IGuiFriendList::IListener {
  // Three callbacks write to one list, so their order can be checked as well as their content.
  Calls reports;
  void onFriendMenu(int) override {}
  void onBlackMenu(int) override {}
  void onFriendRowButton(int, int) override {}
  void onBlackTextButton(int id) override { reports.push_back("onBlackTextButton " + std::to_string(id)); }
  void onSearch(std::string) override {}
  void onAddBlack(std::string) override {}
  void onChatTo(int) override {}
  void onShow() override { reports.push_back("onShow"); }
  void onHide() override { reports.push_back("onHide"); }
};

TEST_F(SocialSlots, FriendListOperations) {
  FriendReports reports;
  // Registration comes first because making the window already reports onShow; a listener added
  // after getFriendList would miss it.
  m_mgr->registerListener(GuiWnd::FriendList, &reports);
  // The manager reports the new window as shown.
  IGuiFriendList* list = m_mgr->getFriendList();
  CGuiFormFriendList* form = dynamic_cast<CGuiFormFriendList*>(list);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(reports.reports, Calls{"onShow"});
  // Dropping the report from the window's making leaves the final comparison with only what the
  // table causes.
  reports.reports.clear();
  runAll({
      {"deleteFriend",
       [&] {
         Gui::_tGuiFriendInfo info;
         info.id = 8;
         // Only the end state is checked: one friend added, the same id deleted, and a count of 0.
         // The black list case below also checks the state in between.
         list->addFriend(info);
         list->deleteFriend(8);
         EXPECT_EQ(form->friends()->getItemCount(), 0);
       }},
      {"deleteBlack",
       [&] {
         Gui::_tGuiBlackInfo info;
         info.id = 9;
         list->addBlack(info);
         EXPECT_TRUE(list->isBlack(9));
         list->deleteBlack(9);
         EXPECT_FALSE(list->isBlack(9));
       }},
      {"notifyShown",
       [&] {
         list->notifyShown();
         EXPECT_EQ(reports.reports.back(), "onShow");
       }},
      {"notifyHidden",
       [&] {
         list->notifyHidden();
         EXPECT_EQ(reports.reports.back(), "onHide");
       }},
      {"IListener::onBlackTextButton",
       [&] {
         static_cast<IGuiFriendList::IListener&>(reports).onBlackTextButton(5);
         EXPECT_EQ(reports.reports.back(), "onBlackTextButton 5");
       }},
  });
  // The exact list also shows that adding and deleting friends and black list entries reported
  // nothing. The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(reports.reports, (Calls{"onShow", "onHide", "onBlackTextButton 5"}));
}

TEST_F(SocialSlots, MailOperations) {
  // The mail window is made at its first show; made now, its accessor hands it out.
  m_mgr->getEmail();
  ASSERT_NE(m_mgr->madeWindow(GuiWnd::Email), nullptr);
  IGuiEmail* mail = m_mgr->getEmail();
  CGuiFormEmail* form = dynamic_cast<CGuiFormEmail*>(mail);
  ASSERT_NE(form, nullptr);
  // The manager resets the new window and has it make its editor, once.
  EXPECT_FALSE(form->shownOnce());
  // This pointer is kept so that the table can call createEditor a second time and then check that
  // the first editor is still in use.
  Ci::CCiCoreUiExEdit* editor = form->composer()->editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->getParent(), Gui::Core::Window::findCeguiWindow("EMailWriteCtrl/Label4"));
  runAll({
      {"createEditor", [&] { mail->createEditor(nullptr); }},
      {"editor kept", [&] { EXPECT_EQ(form->composer()->editor(), editor); }},
      {"getBoxKind", [&] { EXPECT_EQ(mail->getBoxKind(), 1); }},
  });
}

// ---- gifts, shop and bag ------------------------------------------------------------------

TEST_F(SocialSlots, GiftAndStampOperations) {
  IGuiGifts* gifts = m_mgr->getGifts();
  IGuiGiveGifts* give = m_mgr->getGiveGifts();
  IGuiGiftStat* stat = m_mgr->getGiftStat();
  IGuiStampBox* stamps = m_mgr->getStampBox();
  ASSERT_TRUE(gifts && give && stat && stamps);
  runAll({
      {"IGuiGifts::setBadgeTooltip", [&] { gifts->setBadgeTooltip("VIP"); }},
      // The panel starts on the gift sheet.
      {"IGuiGifts::isGiftSheetActive", [&] { EXPECT_TRUE(gifts->isGiftSheetActive()); }},
      {"IGuiGiveGifts::setPlayerId", [&] { give->setPlayerId(7); }},
      {"IGuiGiftStat::getStatItems",
       [&] {
         // The vector starts with two entries to show that getStatItems replaces the contents:
         // appending the one item would give a size of 3, not 1.
         std::vector<Gui::_GiftStatItemInfo> items(2);
         // The second argument comes back as key (5) and the third as amount (9).
         stat->addStatItem("a", 5, 9, "b", 1, "c");
         stat->getStatItems(items);
         ASSERT_EQ(items.size(), 1u);
         EXPECT_EQ(items[0].key, 5);
         EXPECT_EQ(items[0].amount, 9);
       }},
      {"IGuiStampBox::setItemImage", [&] { stamps->setItemImage(300001, "stamp.png"); }},
  });
}

// The casts check the concrete form types. The two requestInfo cases expect nothing beyond
// returning.
TEST_F(SocialSlots, CardOperations) {
  IGuiToolTip* player = m_mgr->getToolTip();
  IGuiToolTipItems* item = m_mgr->getToolTipItems();
  ASSERT_TRUE(dynamic_cast<CGuiFormToolTip*>(player) && dynamic_cast<CGuiFormToolTipItems*>(item));
  runAll({
      {"IGuiToolTip::requestInfo", [&] { player->requestInfo(7); }},
      {"IGuiToolTipItems::requestInfo", [&] { item->requestInfo(1001); }},
  });
}

struct AvatarReports : IGuiEditAvatar::IListener {
  std::vector<int> parts;
  void onConfirm(const std::string&) override {}
  void onCancel() override {}
  void onRotateAvatar(int, float) override {}
  void onSelectPart(int itemId) override { parts.push_back(itemId); }
};

TEST_F(SocialSlots, AvatarEditorReportsThePartPicked) {
  AvatarReports reports;
  m_mgr->registerListener(GuiWnd::EditAvatar, &reports);
  ASSERT_NE(m_mgr->getEditAvatar(), nullptr);
  // The test raises this callback itself through the interface, so it covers the listener's
  // override; the form is only required to exist.
  static_cast<IGuiEditAvatar::IListener&>(reports).onSelectPart(2001);
  // The braces make a list holding the single value 2001; parentheses would make 2001 zeros.
  EXPECT_EQ(reports.parts, std::vector<int>{2001});
}

}  // namespace
}  // namespace formstest
