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

const std::string kSet = "RoomSetCtrl";

std::string radio(int n) { return kForm + "/Radio" + std::to_string(n); }

struct RoomManagerListener : IGuiRoomManager::IListener, CallLog {
  void onSaveRoomSet(const Gui::_tGuiRoomSet& s) override {
    add("onSaveRoomSet " + s.name + " [" + s.password + "] " + std::to_string(s.passwordOn) +
        std::to_string(s.switch1) + std::to_string(s.switch2) + std::to_string(s.switch3) + std::to_string(s.switch4) +
        std::to_string(s.switch5));
  }
  void onSaveRoomTexts(const std::string& board, const std::string& welcome) override {
    add("onSaveRoomTexts [" + board + "] [" + welcome + "]");
  }
  void onSendRoomNotice(const std::string& text) override { add("onSendRoomNotice [" + text + "]"); }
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
  // The settings page asks for the room's password.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onRequestPassword"}));
  heard.calls.clear();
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
  EXPECT_EQ(heard.count("onSelectPage 0"), 1u);
  // Every other request for the pages stays off.
  for (int page = 2; page < CGuiFormRoomManager::PageCount; ++page) {
    clickCentre(radio(page + 1));
    EXPECT_EQ(heard.count("onSelectPage " + std::to_string(page)), 0u) << page;
  }
}

TEST_F(RoomManager, SaveOnTheMemberPageOnlyCloses) {
  form->show();
  form->setRoomPassword("");
  // A change on the settings page enables save.
  type(kSet + "/Edit1", "新名字");
  EXPECT_TRUE(enabled(kForm + "/Button1"));
  clickCentre(radio(2));
  heard.calls.clear();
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
  heard.calls.clear();
  form->notifyShown();
  form->notifyHidden();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onShown", "onHidden"}));
}

TEST_F(RoomManager, SettingsNameAndPasswordRules) {
  Gui::_tGuiRoomSet set;
  set.name = "老房间";
  set.passwordOn = true;
  form->setRoomSet(set);
  form->show();
  form->setRoomPassword("abc123");
  EXPECT_EQ(text(kSet + "/Edit2"), "abc123\n");
  struct Case {
    const char* edit;
    std::string typed;
    bool kept;
  };
  const Case cases[] = {
      {"Edit1", std::string(18, 'n'), true},
      {"Edit1", std::string(19, 'n'), false},
      {"Edit1", "有 空格", false},
      {"Edit1", "九个汉字九个汉字九", true},
      {"Edit2", "ab_cd", false},
      {"Edit2", std::string(25, 'p'), false},
      {"Edit2", std::string(24, 'p'), true},
      {"Edit2", "Ab12", true},
      {"Edit2", "******", true},
  };
  for (const Case& c : cases) {
    const std::string name = kSet + "/" + c.edit;
    const std::string before = text(name);
    type(name, c.typed);
    const std::string shown = text(name);
    const std::string typedShown = std::string(c.edit) == "Edit2" ? c.typed + "\n" : c.typed;
    EXPECT_EQ(shown, c.kept ? typedShown : before) << c.edit << " " << c.typed;
  }
  // "******" goes out unchanged, "Check2" inverted.
  clickCentre(kForm + "/Button1");
  EXPECT_EQ(heard.calls.back(), "onSaveRoomSet 九个汉字九个汉字九 [******] 100000");
}

TEST_F(RoomManager, SettingsFillsAndSaveEnabling) {
  Gui::_tGuiRoomSet set;
  set.name = "房";
  set.switch2 = true;
  set.switch5 = true;
  form->show();
  form->setRoomPassword("");
  form->setRoomSet(set);
  // The first fill keeps what its changes did; later fills end disabled.
  EXPECT_TRUE(enabled(kForm + "/Button1"));
  set.name = "房二";
  form->setRoomSet(set);
  EXPECT_FALSE(enabled(kForm + "/Button1"));
  EXPECT_EQ(text(kSet + "/Edit1"), "房二");
  auto readOnly = [] {
    auto* box = dynamic_cast<CEGUI::MultiLineEditbox*>(cegui(kSet + "/Edit2"));
    return box && box->isReadOnly();
  };
  auto ticked = [](int n) {
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(cegui(kSet + "/Check" + std::to_string(n)));
    return box && box->isSelected();
  };
  EXPECT_FALSE(ticked(1));
  EXPECT_FALSE(ticked(2));
  EXPECT_TRUE(ticked(4));
  // Ticking the password box opens the password, unticking makes it read-only and empty.
  clickCentre(kSet + "/Check1");
  EXPECT_FALSE(readOnly());
  type(kSet + "/Edit2", "pw1");
  clickCentre(kSet + "/Check1");
  EXPECT_TRUE(readOnly());
  EXPECT_EQ(text(kSet + "/Edit2"), "\n");
  heard.calls.clear();
  clickCentre(kForm + "/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSaveRoomSet 房二 [] 001001"}));
}

TEST_F(RoomManager, NoSaveWhileThePasswordIsFetched) {
  Gui::_tGuiRoomSet set;
  set.passwordOn = true;
  form->setRoomSet(set);
  form->show();
  EXPECT_EQ(text(kSet + "/Edit2"), std::string(CGuiCtrlRoomSet::FetchingPassword) + "\n");
  type(kSet + "/Edit1", "名字");
  EXPECT_FALSE(enabled(kForm + "/Button1"));
  heard.calls.clear();
  form->roomSet()->save();
  EXPECT_TRUE(heard.calls.empty());
  // The server's empty answer shows the hidden password and saving is back.
  form->setRoomPassword("");
  EXPECT_EQ(text(kSet + "/Edit2"), "******\n");
  EXPECT_FALSE(enabled(kSet + "/Edit1"));
  form->roomSet()->save();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSaveRoomSet 名字 [******] 100000"}));
}

TEST_F(RoomManager, NoticeLimits) {
  const std::string kPub = "SetPubCtrl";
  form->show();
  clickCentre(radio(4));
  struct Case {
    const char* edit;
    size_t bytes;
    bool kept;
  };
  const Case cases[] = {{"Edit1", 151, true},  {"Edit1", 152, false}, {"Edit2", 100, true},
                        {"Edit2", 101, false}, {"Edit3", 151, true},  {"Edit3", 152, false}};
  for (const Case& c : cases) {
    const std::string name = kPub + "/" + c.edit;
    type(name, "x");
    const std::string before = text(name);
    type(name, std::string(c.bytes, 'a'));
    const std::string trail = std::string(c.edit) == "Edit2" ? "" : "\n";
    EXPECT_EQ(text(name), c.kept ? std::string(c.bytes, 'a') + trail : before) << c.edit << " " << c.bytes;
  }
  // A notice of blanks is not kept and does not enable sending.
  form->setNoticeButtonEnabled(false);
  type(kPub + "/Edit3", "   ");
  EXPECT_FALSE(enabled(kPub + "/Button4"));
  type(kPub + "/Edit3", "开会了");
  EXPECT_TRUE(enabled(kPub + "/Button4"));
  heard.calls.clear();
  clickCentre(kPub + "/Button4");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSendRoomNotice [开会了]"}));
}

TEST_F(RoomManager, NoticeEditButtonsAndSave) {
  const std::string kPub = "SetPubCtrl";
  form->setRoomTexts("公告", "欢迎");
  form->show();
  clickCentre(radio(4));
  heard.calls.clear();
  clickCentre(kPub + "/Button1");
  EXPECT_EQ(text(kPub + "/Button1"), "确定");
  EXPECT_TRUE(heard.calls.empty());
  clickCentre(kPub + "/Button1");
  EXPECT_EQ(text(kPub + "/Button1"), "编辑");
  clickCentre(kPub + "/Button2");
  clickCentre(kPub + "/Button2");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSaveRoomTexts [公告] [欢迎]", "onSaveRoomTexts [公告] [欢迎]"}));
  // The form's save button on the notice page.
  heard.calls.clear();
  form->setSaveEnabled(true);
  clickCentre(kForm + "/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSaveRoomTexts [公告] [欢迎]"}));
  EXPECT_FALSE(form->isVisible());
  form->clear();
  EXPECT_EQ(text(kPub + "/Edit2"), "");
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
