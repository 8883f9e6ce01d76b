// The song selection window over the staged "FormSongSelectPanel": what show selects in
// both tabs, the stage previews, OK from either tab, the tabs, a tab without its stage
// list, the waiting pictures and the close button.
#include <gtest/gtest.h>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormSongSelect.h"

namespace formstest {
namespace {

const std::string kForm = "FormSongSelectPanel";
const std::string kStandard = "SongSelectStandardCtrl", kFree = "SongSelectFreedomCtrl";

// The two reports tell the tabs apart: OK on the standard tab arrives as select, OK on the free
// tab as order, both with the stage id and then the option id.
struct SongSelectHeard : IGuiSongSelect::IListener, CallLog {
  void onSelectSong(int stage, int option) override {
    add("select " + std::to_string(stage) + " " + std::to_string(option));
  }
  void onOrderSong(int stage, int option) override {
    add("order " + std::to_string(stage) + " " + std::to_string(option));
  }
  void onDragStart() override { add("dragStart"); }
  void onDragEnd() override { add("dragEnd"); }
};

Gui::_tStageInfo stage(int id, const std::string& name, const std::string& image) {
  Gui::_tStageInfo info;
  info.stageId = id;
  info.name = name;
  info.image = image;
  return info;
}

const std::vector<Gui::_tStageInfo> kStages = {stage(11, "星光舞台", "stage0001"), stage(12, "海边", "stage0002"),
                                               stage(13, "城市", "stage0003")};
// A map sorts by key, so the written order 3, 1, 2 is offered as 1, 2, 3. The second option, which
// show selects, is therefore 2.
const std::map<int, std::wstring> kThree = {{3, L"三人"}, {1, L"独唱"}, {2, L"合唱"}};
const std::map<int, std::wstring> kOne = {{5, L"独唱"}};

class SongSelect : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    // The imagesets are loaded before the window is asked for, since the previews and the
    // selection brush are checked by image names from these two sets.
    for (const char* set : {"Skin_Button.imageset", "Skin_Stage.imageset"})
      ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset(set, "imagesets")) << set;
    m_mgr->registerListener(27, &heard);
    form = dynamic_cast<CGuiFormSongSelect*>(m_mgr->getSongSelect());
    ASSERT_NE(form, nullptr);
  }
  static CEGUI::Combobox* options(const std::string& tab) {
    return dynamic_cast<CEGUI::Combobox*>(cegui(tab + "/Combobox1"));
  }
  static CEGUI::Listbox* stages(const std::string& tab) {
    return dynamic_cast<CEGUI::Listbox*>(cegui(tab + "/Listbox1"));
  }
  static std::string preview(const std::string& tab) { return image(tab + "/DynamicImage1"); }
  // A click on the n-th row (from 0) of a tab's stage list.
  void clickStage(const std::string& tab, int n) {
    // The click goes to the middle of the row: with n = 2 it lands 2.5 row heights below the top
    // of the list area. It takes the first row's height for each row and expects a list that is
    // not empty and not scrolled.
    CEGUI::Listbox* list = stages(tab);
    const CEGUI::Rectf r = rect(tab + "/Listbox1");
    const CEGUI::Rectf area = list->getListRenderArea();
    const float height = list->getListboxItemFromIndex(0)->getPixelSize().d_height;
    click(r.left() + area.left() + 4, r.top() + area.top() + height * (n + 0.5f));
  }
  bool open() const { return visible(kForm) && modalWindow() == cegui(kForm); }

  SongSelectHeard heard;
  CGuiFormSongSelect* form = nullptr;
};

TEST_F(SongSelect, ShowSelectsTheSecondOptionAndTheFirstStageInBothTabs) {
  form->show(kStages, kThree);
  EXPECT_TRUE(open());
  EXPECT_TRUE(selected(kForm + "/Radio1"));
  EXPECT_TRUE(visible(kStandard));
  EXPECT_FALSE(visible(kFree));
  for (const std::string& tab : {kStandard, kFree}) {
    ASSERT_NE(options(tab), nullptr) << tab;
    EXPECT_EQ(options(tab)->getItemCount(), 3u) << tab;
    ASSERT_NE(options(tab)->getSelectedItem(), nullptr) << tab;
    // The ids on the items are the caller's own keys, not positions: the option's map key in the
    // combo box and the stage id in the list, so row 2 carries 13.
    EXPECT_EQ(options(tab)->getSelectedItem()->getID(), 2u) << tab;
    EXPECT_EQ(text(tab + "/Combobox1"), "合唱") << tab;
    ASSERT_EQ(stages(tab)->getItemCount(), 3u) << tab;
    EXPECT_EQ(stages(tab)->getFirstSelectedItem(), stages(tab)->getListboxItemFromIndex(0)) << tab;
    EXPECT_EQ(Ci::CUtility::CeguiString2mbc(stages(tab)->getListboxItemFromIndex(1)->getText()), "海边") << tab;
    EXPECT_EQ(stages(tab)->getListboxItemFromIndex(2)->getID(), 13u) << tab;
    const CEGUI::Image* brush = stages(tab)->getListboxItemFromIndex(0)->getSelectionBrushImage();
    ASSERT_NE(brush, nullptr) << tab;
    EXPECT_EQ(brush->getName(), "Skin_Button/FriendList-ButtonHover") << tab;
    EXPECT_EQ(preview(tab), "Skin_Stage/stage0001") << tab;
  }
  press(kForm + "/ButtonOK");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"select 11 2"}));
  EXPECT_FALSE(visible(kForm));
  EXPECT_EQ(modalWindow(), nullptr);
}

TEST_F(SongSelect, OneOptionSelectsNoneAndOkSendsThePreviousOption) {
  form->show(kStages, kOne);
  EXPECT_EQ(options(kStandard)->getSelectedItem(), nullptr);
  press(kForm + "/ButtonOK");
  form->show(kStages, kThree);
  press(kForm + "/ButtonOK");
  form->show(kStages, kOne);
  press(kForm + "/ButtonOK");
  // The option is remembered across shows. At first it is 0, the list of three sets it to 2, and
  // the last show with one option selects nothing and so sends 2 again, although that list offers
  // just 5.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"select 11 0", "select 11 2", "select 11 2"}));
}

TEST_F(SongSelect, EmptyStageListKeepsPreviewAndStageAndTabsKeepTheirStages) {
  form->show(kStages, kThree);
  clickStage(kStandard, 2);
  EXPECT_EQ(preview(kStandard), "Skin_Stage/stage0003");
  // An empty list clears the list box but leaves the preview, the known stages and the chosen
  // stage 13 alone, so OK still sends 13.
  form->show({}, kThree);
  EXPECT_EQ(stages(kStandard)->getItemCount(), 0u);
  EXPECT_EQ(preview(kStandard), "Skin_Stage/stage0003");
  EXPECT_EQ(form->standardTab()->stages().size(), 3u);
  press(kForm + "/ButtonOK");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"select 13 2"}));
  // A later list of other stages: the older ones stay known.
  form->show({stage(21, "山顶", "stage0004")}, kThree);
  // Known stages add up over the calls: three from the first show and one from the last make four.
  // The new first stage also replaces the preview.
  EXPECT_EQ(form->freeTab()->stages().size(), 4u);
  EXPECT_EQ(preview(kFree), "Skin_Stage/stage0004");
}

TEST_F(SongSelect, ClickedStageShowsItsPreviewAndTheFreeTabOrders) {
  form->show(kStages, kThree);
  clickStage(kStandard, 1);
  EXPECT_EQ(preview(kStandard), "Skin_Stage/stage0002");
  EXPECT_EQ(form->standardTab()->selectedStage(), 12);
  press(kForm + "/Radio2");
  EXPECT_EQ(form->currentTab(), 1);
  EXPECT_TRUE(visible(kFree));
  EXPECT_FALSE(visible(kStandard));
  // The free tab kept its own choice.
  EXPECT_EQ(preview(kFree), "Skin_Stage/stage0001");
  // Each tab holds a stage of its own: the click on 12 in the standard tab left the free tab on
  // 11, and this click sets 13 for the free tab, which is what OK then sends.
  clickStage(kFree, 2);
  EXPECT_EQ(preview(kFree), "Skin_Stage/stage0003");
  press(kForm + "/ButtonOK");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"order 13 2"}));
  EXPECT_FALSE(visible(kForm));
  // show returns to the standard tab.
  form->show(kStages, kThree);
  EXPECT_TRUE(selected(kForm + "/Radio1"));
  EXPECT_TRUE(visible(kStandard));
  press(kForm + "/Radio2");
  press(kForm + "/Radio1");
  EXPECT_EQ(form->currentTab(), 0);
  EXPECT_TRUE(visible(kStandard));
  EXPECT_FALSE(visible(kFree));
  press(kForm + "/ButtonClose");
  EXPECT_FALSE(visible(kForm));
  EXPECT_EQ(modalWindow(), nullptr);
  // The one call is the order from before; closing the window with its close button reports
  // nothing.
  EXPECT_EQ(heard.calls.size(), 1u);
}

TEST_F(SongSelect, TabWithoutItsStageListSendsItsPreviousStage) {
  // The list is removed before show, so the free tab takes in no stages and its stage remains the
  // starting 0. The combo box still works and supplies option 2.
  CEGUI::WindowManager::getSingleton().destroyWindow(cegui(kFree + "/Listbox1"));
  form->show(kStages, kThree);
  EXPECT_TRUE(form->freeTab()->stages().empty());
  press(kForm + "/Radio2");
  press(kForm + "/ButtonOK");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"order 0 2"}));
}

TEST_F(SongSelect, WaitingPicturesTitleAndClose) {
  auto shown = [] {
    int count = 0;
    for (int n = 1; n <= 8; ++n) {
      CEGUI::Window* image = cegui(kForm + "/ButtonOK/Image" + std::to_string(n));
      EXPECT_NE(image, nullptr) << n;
      // The marks' own Visible property is read, and show is not called in this test. A missing
      // mark fails the check above instead of passing as hidden.
      if (image && image->getProperty("Visible") == "true") ++count;
    }
    return count;
  };
  form->setBusy(true);
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i) {
    tick(1, 0.25f);
    counts.push_back(shown());
  }
  // Each quarter second flips all eight pictures, hidden first. The last flip leaves them shown,
  // so the check after setBusy(false) proves that it hides them, and the two ticks after it that
  // the blinking has ended.
  EXPECT_EQ(counts, (std::vector<int>{0, 8, 0, 8}));
  form->setBusy(false);
  EXPECT_EQ(shown(), 0);
  tick(2, 0.25f);
  EXPECT_EQ(shown(), 0);
  form->setCloseEnabled(false);
  EXPECT_TRUE(cegui(kForm + "/ButtonClose")->isDisabled());
  form->setCloseEnabled(true);
  EXPECT_FALSE(cegui(kForm + "/ButtonClose")->isDisabled());
  form->setTitle(0, L"选择模式");
  EXPECT_EQ(text(kForm + "/Text1"), "选择模式");
}

}  // namespace
}  // namespace formstest
