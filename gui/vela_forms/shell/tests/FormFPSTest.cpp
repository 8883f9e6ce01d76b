// The frame statistics window over its panel layout.
#include <gtest/gtest.h>

#include "FormsFixture.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/shell/FormFPS.h"

namespace formstest {
namespace {

class FormFPS : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // A fatal failure in the base's SetUp returns only from that function, so the derived one has
    // to stop itself before it uses the sheet.
    if (HasFatalFailure()) return;
    Win panel{"DefaultWindow", "FormFPSPanel", {{"Area", area(0, 0, 200, 120)}}};
    for (int i = 1; i <= 6; ++i) panel.children.push_back({"DefaultWindow", "Text" + std::to_string(i)});
    writeLayout("FormFPSPanel", panel);
    ASSERT_TRUE(form.loadLayout("FormFPSPanel", ""));
    sheet()->addChild(form.getCeguiWindow());
    form.hide();
  }
  void TearDown() override {
    // The form is a member and outlives TearDown, so it lets go of its window while the GUI is
    // still up.
    form.detach();
    GuiFixture::TearDown();
  }
  std::string text(int n) const {
    return Ci::CeguiCompat::getWindow("FormFPSPanel/Text" + std::to_string(n))->getText().c_str();
  }
  CGuiFormFPS form;
};

Gui::_tGuiFrameStats stats() {
  Gui::_tGuiFrameStats s;
  s.lastFPS = 58.5f;
  // Chosen to show rounding to two decimals: 59.996 becomes 60.00 and 12.344 becomes 12.34.
  s.avgFPS = 59.996f;
  s.bestFPS = 61.0f;
  s.worstFPS = 12.344f;
  s.triangleCount = 123456;
  s.batchCount = 78;
  return s;
}

TEST_F(FormFPS, HiddenItChangesNothingShownItFillsSixTexts) {
  form.setFrameStats(stats());
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(text(i), "") << i;
  form.show();
  EXPECT_TRUE(form.getCeguiWindow()->isVisible());
  form.setFrameStats(stats());
  EXPECT_EQ(text(1), "58.50");
  EXPECT_EQ(text(2), "60.00");
  EXPECT_EQ(text(3), "61.00");
  EXPECT_EQ(text(4), "12.34");
  EXPECT_EQ(text(5), "123456");
  EXPECT_EQ(text(6), "78");
  form.hide();
  Gui::_tGuiFrameStats other = stats();
  // The count differs from the one shown, so Text6 would turn to 5 if the hidden form still took
  // figures.
  other.batchCount = 5;
  form.setFrameStats(other);
  EXPECT_EQ(text(6), "78");
}

TEST(FormFPSUnattached, DoesNothing) {
  // No layout is loaded, so each call has to cope without a window.
  CGuiFormFPS form;
  form.show();
  form.hide();
  form.setFrameStats(stats());
  EXPECT_FALSE(form.isAttached());
}

}  // namespace
}  // namespace formstest
