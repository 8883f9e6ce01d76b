// The room manager window over the staged "FormRoomManagerPanel": the page on view
// across shows and clears, the once-per-clear page requests, save and close, the share
// tab, visibility, and the shown and hidden reports.
#include <gtest/gtest.h>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"

namespace formstest {
namespace {

const std::string kForm = "FormRoomManagerPanel";
const char* const kPages[] = {"RoomSetCtrl",   "MemberManagerCtrl", "MemberCheckCtrl", "SetPubCtrl",
                              "RoomBlackCtrl", "RoomIconCtrl",      "RoomShareCtrl"};

std::string radio(int n) { return kForm + "/Radio" + std::to_string(n); }

struct RoomManagerListener : IGuiRoomManager::IListener, CallLog {
  void onSaveRoomSet(const Gui::_tGuiRoomSet&) override { add("onSaveRoomSet"); }
  void onSaveRoomTexts(const std::string&, const std::string&) override { add("onSaveRoomTexts"); }
  void onSendRoomNotice(const std::string&) override { add("onSendRoomNotice"); }
  void onAddBlack(int) override { add("onAddBlack"); }
  void onRemoveBlack(int) override { add("onRemoveBlack"); }
  void onRemoveMembership(int, const std::string&) override { add("onRemoveMembership"); }
  void onSetRoleMember(int, const std::string&) override { add("onSetRoleMember"); }
  void onSetRoleAssistant(int, const std::string&) override { add("onSetRoleAssistant"); }
  void onSetRoleHost(int, const std::string&) override { add("onSetRoleHost"); }
  void onSetRoleDeputy(int, const std::string&) override { add("onSetRoleDeputy"); }
  void onSelectMember(int, int) override { add("onSelectMember"); }
  void onAnswerApplies(const std::map<int, std::string>&, int) override { add("onAnswerApplies"); }
  void onChangeRoomIcon(const std::string&) override { add("onChangeRoomIcon"); }
  void onSearchMember(const std::string&) override { add("onSearchMember"); }
  void onSearchApply(const std::string&) override { add("onSearchApply"); }
  void onCollectShare() override { add("onCollectShare"); }
  void onRequestShareLog() override { add("onRequestShareLog"); }
  void onRequestPassword() override { add("onRequestPassword"); }
  void onRefreshApplies() override { add("onRefreshApplies"); }
  void onSelectPage(int page) override { add("onSelectPage " + std::to_string(page)); }
  void onShown() override { add("onShown"); }
  void onHidden() override { add("onHidden"); }
};

class RoomManager : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    context().setMouseButtonMultiClickTimeout(1e-7f);
    m_mgr->registerListener(22, &heard);
    form = dynamic_cast<CGuiFormRoomManager*>(m_mgr->getRoomManager());
    ASSERT_NE(form, nullptr);
    heard.calls.clear();
  }
  // The page windows shown, as their numbers from 0.
  static std::string shownPages() {
    std::string out;
    for (int page = 0; page < CGuiFormRoomManager::PageCount; ++page)
      if (visible(kPages[page])) out += std::to_string(page);
    return out;
  }

  RoomManagerListener heard;
  CGuiFormRoomManager* form = nullptr;
};

TEST_F(RoomManager, ShowKeepsThePageUntilAClear) {
  form->show();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(modalWindow(), cegui(kForm));
  EXPECT_EQ(shownPages(), "0");
  EXPECT_TRUE(selected(radio(1)));
  clickCentre(radio(4));
  EXPECT_EQ(shownPages(), "3");
  EXPECT_TRUE(form->onView(3));
  form->show();
  EXPECT_EQ(shownPages(), "3");
  form->clear();
  form->show();
  EXPECT_EQ(shownPages(), "0");
  EXPECT_TRUE(selected(radio(1)));
  EXPECT_TRUE(form->onView(0));
  EXPECT_FALSE(form->onView(3));
  form->hide();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(modalWindow(), nullptr);
}

TEST_F(RoomManager, PageRequestsOncePerClear) {
  form->setPageRequest(7, true);
  form->setPageRequest(-1, true);
  form->setPageRequest(1, true);
  form->show();
  EXPECT_TRUE(heard.calls.empty());
  clickCentre(radio(2));
  clickCentre(radio(3));
  clickCentre(radio(2));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSelectPage 1"}));
  EXPECT_EQ(shownPages(), "1");
  form->clear();
  clickCentre(radio(2));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSelectPage 1", "onSelectPage 1"}));
  // The settings page asks on the first show after a clear.
  form->setPageRequest(0, true);
  form->clear();
  form->show();
  form->show();
  EXPECT_EQ(heard.calls.back(), "onSelectPage 0");
  EXPECT_EQ(heard.count("onSelectPage 0"), 1u);
  // Every other request for the pages stays off.
  for (int page = 2; page < CGuiFormRoomManager::PageCount; ++page) {
    clickCentre(radio(page + 1));
    EXPECT_EQ(heard.count("onSelectPage " + std::to_string(page)), 0u) << page;
  }
}

TEST_F(RoomManager, SaveOnTheMemberPageOnlyCloses) {
  form->show();
  clickCentre(radio(2));
  clickCentre(kForm + "/Button1");
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(modalWindow(), nullptr);
  form->show();
  clickCentre(kForm + "/Button2");
  EXPECT_FALSE(form->isVisible());
  form->show();
  form->setSaveEnabled(false);
  EXPECT_FALSE(enabled(kForm + "/Button1"));
  form->setSaveEnabled(true);
  EXPECT_TRUE(enabled(kForm + "/Button1"));
}

TEST_F(RoomManager, SharePageAndReports) {
  form->show();
  clickCentre(radio(7));
  EXPECT_EQ(shownPages(), "6");
  form->showSharePage(false);
  EXPECT_FALSE(visible(radio(7)));
  EXPECT_EQ(shownPages(), "");
  EXPECT_FALSE(form->onView(6));
  form->showSharePage(true);
  EXPECT_TRUE(visible(radio(7)));
  EXPECT_TRUE(form->onView(6));
  form->notifyShown();
  form->notifyHidden();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onShown", "onHidden"}));
}

TEST_F(RoomManager, WithoutAListenerOrAWindow) {
  form->setListener(nullptr);
  form->setPageRequest(1, true);
  form->show();
  clickCentre(radio(2));
  form->notifyShown();
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(shownPages(), "1");
  CGuiFormRoomManager loose;
  EXPECT_FALSE(loose.isVisible());
  loose.show();
  loose.showSharePage(false);
  loose.setSaveEnabled(true);
  EXPECT_FALSE(loose.isVisible());
}

}  // namespace
}  // namespace formstest
