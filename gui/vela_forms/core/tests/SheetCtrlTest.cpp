// Tab sheets: buttons, pages in the container, selection.
#include "FormsFixture.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/SheetCtrl.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;
using Gui::Core::SheetCtrl;

namespace {

// The control is attached to layout "S" before each test and works on real windows. Buttons are
// numbered from 1 as in their names, while sheet indexes start at 0, so button(1) belongs to sheet
// 0.
class Sheets : public formstest::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // The container starts 30 down and is 270 high, which is where the expected page size of 400
    // by 270 comes from.
    writeLayout("S", Win{"DefaultWindow",
                         "S",
                         {{"Area", formstest::area(0, 0, 400, 300)}},
                         {{"TaharezLook/RadioButton", "SheetButton1"},
                          {"TaharezLook/RadioButton", "SheetButton2"},
                          {"TaharezLook/RadioButton", "SheetButton3"},
                          {"DefaultWindow", "Container", {{"Area", formstest::area(0, 30, 400, 270)}}}}});
    // Both pages carry AbsoluteName and are later looked up by bare name, whereas the buttons need
    // the "S/" prefix.
    writeLayout("Pages", Win{"DefaultWindow",
                             "Pages",
                             {},
                             {{"DefaultWindow", "MicOrder", {{"Text", "mic"}}, {}, {{"AbsoluteName", "1"}}},
                              {"DefaultWindow", "Players", {{"Text", "players"}}, {}, {{"AbsoluteName", "1"}}}}});
    loadUnderSheet("S");
    loadUnderSheet("Pages");
    ASSERT_TRUE(sheets.attachByName("S"));
  }
  void TearDown() override {
    // Detaching comes first, so the control lets go of its windows while the GUI is still up.
    sheets.detach();
    GuiFixture::TearDown();
  }
  CEGUI::Window* button(int n) { return Compat::getWindow("S/SheetButton" + CEGUI::PropertyHelper<int>::toString(n)); }
  // The cast is unchecked and relies on the layout making every SheetButton a radio button.
  bool selected(int n) { return static_cast<CEGUI::ToggleButton*>(button(n))->isSelected(); }
  // Fires the event straight at the button, so neither cursor position nor hit testing plays a
  // part.
  void press(int n, CEGUI::MouseButton which) {
    CEGUI::MouseEventArgs args(button(n));
    args.button = which;
    button(n)->fireEvent(CEGUI::Window::EventMouseButtonDown, args, CEGUI::Window::EventNamespace);
  }
  SheetCtrl sheets;
};

TEST_F(Sheets, TwoSheetsOnThreeButtons) {
  EXPECT_EQ(sheets.getSheetButtons().size(), 3u);
  sheets.clearSheets();
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(button(n)->isVisible());
  EXPECT_EQ(sheets.getSelected(), 0);
  EXPECT_EQ(sheets.addSheet("MicOrder"), 0);
  EXPECT_EQ(sheets.addSheet("Players"), 1);
  EXPECT_TRUE(button(1)->isVisible());
  EXPECT_TRUE(button(2)->isVisible());
  EXPECT_FALSE(button(3)->isVisible());
  EXPECT_EQ(button(1)->getText(), "mic");
  CEGUI::Window* mic = Compat::getWindow("MicOrder");
  CEGUI::Window* players = Compat::getWindow("Players");
  EXPECT_EQ(mic->getParent(), Compat::getWindow("S/Container"));
  EXPECT_EQ(players->getPixelSize(), CEGUI::Sizef(400, 270));
  // With two sheets, an index past the end selects the last one, so 5 becomes 1.
  sheets.selectSheet(5);
  EXPECT_EQ(sheets.getSelected(), 1);
  EXPECT_TRUE(selected(2));
  EXPECT_FALSE(selected(1));
  EXPECT_TRUE(players->isVisible());
  EXPECT_FALSE(mic->isVisible());
  press(1, CEGUI::RightButton);
  EXPECT_EQ(sheets.getSelected(), 1);
  press(1, CEGUI::LeftButton);
  EXPECT_EQ(sheets.getSelected(), 0);
  EXPECT_TRUE(mic->isVisible());
  EXPECT_FALSE(players->isVisible());
  sheets.selectSheet(-3);
  EXPECT_EQ(sheets.getSelected(), 0);
}

TEST_F(Sheets, AMissingPageLabelsItsButtonWithTheName) {
  sheets.clearSheets();
  // A name without a window still takes up a sheet: its button is labelled and it can be selected.
  sheets.addSheet("NoSuchPage");
  EXPECT_EQ(button(1)->getText(), "NoSuchPage");
  sheets.selectSheet(0);
  EXPECT_EQ(sheets.getSelected(), 0);
  EXPECT_TRUE(selected(1));
  sheets.clearSheets();
  EXPECT_FALSE(button(1)->isVisible());
  EXPECT_EQ(sheets.getSelected(), 0);
}

}  // namespace
