// The room manager window over the staged "FormRoomManagerPanel": the page on view
// across shows and clears, the once-per-clear page requests, save and close, the share
// tab, visibility, the shown and hidden reports, the settings, notice and icon pages.
#include <gtest/gtest.h>

#include <optional>

#include "RoomManagerFixture.h"
#include "oskit/Text.h"
#include "support/TempDir.h"

namespace formstest {
namespace {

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
  // The member page disables save as it draws its buttons.
  clickCentre(radio(2));
  EXPECT_FALSE(enabled(kForm + "/Button1"));
  form->setSaveEnabled(true);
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

const std::string kIcon = "RoomIconCtrl";

// The icon page with a temporary client root and a chooser that answers with a path.
class RoomIcon : public RoomManager {
 protected:
  void SetUp() override {
    RoomManager::SetUp();
    if (HasFatalFailure()) return;
    root.write(std::string(CGuiCtrlRoomIconSet::IconFolder) + "/.keep", "");
    icons = root.file(CGuiCtrlRoomIconSet::IconFolder);
    // Pictures are found by their bare names in the default group.
    auto* rp = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    rp->setResourceGroupDirectory("icons", icons + "/");
    rp->setDefaultResourceGroup("icons");
    form->iconSet()->setClientRoot(root.path());
    form->iconSet()->setChooser([this] { return answer; });
    form->show();
    clickCentre(radio(6));
    heard.calls.clear();
  }
  static std::string image() { return Ci::CUtility::CeguiString2mbc(cegui(kIcon + "/Image1")->getProperty("Image")); }

  testsupport::TempDir root{"roomicon"};
  testsupport::TempDir pictures{"pictures"};
  std::string icons;
  std::optional<std::string> answer;
};

TEST_F(RoomIcon, ChosenPictureIsCopiedShownAndUploaded) {
  EXPECT_EQ(shownPages(), "5");
  EXPECT_FALSE(enabled(kIcon + "/Button2"));
  const std::string bytes = pngBytes(2, 2);
  answer = pictures.write("my.photo.png", bytes);
  clickCentre(kIcon + "/Button1");
  const std::string copy = icons + "/bXk=.photo.png";
  EXPECT_EQ(testsupport::readFile(copy), bytes);
  EXPECT_EQ(image(), "bXk=.photo.png/full_image");
  EXPECT_TRUE(enabled(kIcon + "/Button2"));
  clickCentre(kIcon + "/Button2");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onChangeRoomIcon " + copy}));
  // A cancelled chooser changes nothing.
  answer.reset();
  clickCentre(kIcon + "/Button1");
  EXPECT_EQ(image(), "bXk=.photo.png/full_image");
  EXPECT_EQ(form->iconSet()->chosenIcon(), copy);
  EXPECT_TRUE(enabled(kIcon + "/Button2"));
  // A second choice of that name overwrites the copy.
  answer = pictures.write("sub/my.photo.png", pngBytes(3, 3));
  clickCentre(kIcon + "/Button1");
  EXPECT_EQ(testsupport::readFile(copy), pngBytes(3, 3));
}

TEST_F(RoomIcon, ANameWhoseBase64HoldsASlashStaysInTheFolder) {
  // "初" is B3 F5 in GBK, "s/U=" in Base64; the path comes from the chooser in UTF-8.
  answer = pictures.write(Os::gbkToUtf8("初.png"), pngBytes(2, 2));
  clickCentre(kIcon + "/Button1");
  EXPECT_EQ(testsupport::readFile(icons + "/s_U=.png"), pngBytes(2, 2));
  EXPECT_EQ(image(), "s_U=.png/full_image");
  struct Case {
    std::string name, file;
  };
  const Case cases[] = {
      {"my.photo.png", "bXk=.photo.png"}, {"\xfb\xff.tga", "+_8=.tga"}, {"abc", "YWJj"}, {".png", ".png"}};
  for (const Case& c : cases) EXPECT_EQ(CGuiCtrlRoomIconSet::iconFileName(c.name), c.file) << c.name;
}

TEST_F(RoomIcon, AFailedCopyKeepsThePreviousPicture) {
  // A file of the copy's name left by an earlier choice is not taken for the new one.
  root.write(std::string(CGuiCtrlRoomIconSet::IconFolder) + "/bXk=.png", pngBytes(2, 2));
  answer = pictures.file("my.png");
  clickCentre(kIcon + "/Button1");
  EXPECT_EQ(image(), "");
  EXPECT_FALSE(enabled(kIcon + "/Button2"));
  EXPECT_EQ(form->iconSet()->chosenIcon(), "");
  EXPECT_TRUE(logged("CGuiCtrlRoomIconSet: cannot copy"));
  // After a good choice a failed one keeps that picture, its path and the upload button.
  answer = pictures.write("ok.png", pngBytes(2, 2));
  clickCentre(kIcon + "/Button1");
  const std::string good = form->iconSet()->chosenIcon();
  EXPECT_EQ(good, icons + "/b2s=.png");
  answer = pictures.file("gone.png");
  clickCentre(kIcon + "/Button1");
  EXPECT_EQ(form->iconSet()->chosenIcon(), good);
  EXPECT_EQ(image(), "b2s=.png/full_image");
  EXPECT_TRUE(enabled(kIcon + "/Button2"));
  // A name that would leave the folder is not copied.
  answer = "/tmp/..";
  clickCentre(kIcon + "/Button1");
  EXPECT_EQ(form->iconSet()->chosenIcon(), good);
}

TEST_F(RoomIcon, PageEntryAndClientCalls) {
  form->setSaveEnabled(true);
  clickCentre(radio(1));
  clickCentre(radio(6));
  EXPECT_FALSE(enabled(kForm + "/Button1"));
  EXPECT_TRUE(enabled(kIcon + "/Button1"));
  form->setIconButtonEnabled(true);
  EXPECT_TRUE(enabled(kIcon + "/Button2"));
  form->setIconButtonEnabled(false);
  EXPECT_FALSE(enabled(kIcon + "/Button2"));
  // The client's picture, and one that does not exist.
  answer = pictures.write("mine.png", pngBytes(2, 2));
  clickCentre(kIcon + "/Button1");
  form->setRoomIcon("");
  EXPECT_EQ(image(), "");
  form->setRoomIcon("set:bWluZQ==.png image:full_image");
  EXPECT_EQ(image(), "bWluZQ==.png/full_image");
  form->setRoomIcon("set:nothing.png image:full_image");
  EXPECT_EQ(image(), "");
  // Without a listener the upload reports nothing.
  form->setListener(nullptr);
  heard.calls.clear();
  form->setIconButtonEnabled(true);
  clickCentre(kIcon + "/Button2");
  EXPECT_TRUE(heard.calls.empty());
}

}  // namespace
}  // namespace formstest
