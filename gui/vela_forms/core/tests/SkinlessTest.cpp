// The pitch wave window over a skin without the trail pieces and the head marker.
#include <gtest/gtest.h>

#include "SingFixture.h"
#include "vela_forms/core/GuiWndWave.h"

namespace formstest {
namespace {

class SkinlessWave : public SingFixture {
 protected:
  // The base SetUp calls this virtual while writing the imageset, so the reduced skin is in place
  // before the window is created.
  std::vector<SkinImage> skin() const override { return skinWithoutTrail(); }
  void SetUp() override {
    SingFixture::SetUp();
    if (HasFatalFailure()) return;
    wave = create<Gui::CGuiWndWave>("GuiWndWave", "CGuiWndWave", 400, 100);
    ASSERT_NE(wave, nullptr);
  }
  Gui::CGuiWndWave* wave = nullptr;
};

Gui::_tGuiLyricCursorInfo at(int x, int y) {
  return Gui::_tGuiLyricCursorInfo(x, y, false, Gui::_tGuiLyricCursorInfo::RANK_GREEN);
}

TEST_F(SkinlessWave, CursorPointsKeepTheirHeightWithoutTheSnappingImage) {
  Gui::_tGuiWaveInfo n;
  n.left = 100;
  n.right = 200;
  n.centre = 50;
  wave->setWaveInfo({n}, false);
  wave->setCursorRect(at(10, 23));
  wave->setCursorRect(at(20, 23));
  ASSERT_EQ(wave->trail().size(), 2u);
  // With the full skin, the 8 high ImageWaveLeft3 would snap 23 down to 16; without it the height
  // stays as given.
  EXPECT_EQ(wave->trail()[1].y, 23);
  // No tolerance: only the note's own y is a hit.
  wave->setCursorRect(at(120, 51));
  EXPECT_FALSE(wave->trail().back().hit);
  wave->setCursorRect(at(130, 50));
  EXPECT_TRUE(wave->trail().back().hit);
}

TEST_F(SkinlessWave, NotesAreDrawnButNoTrailHeadOrSparkles) {
  Gui::_tGuiWaveInfo n;
  n.left = 10;
  n.right = 300;
  n.centre = 50;
  wave->setWaveInfo({n}, false);
  wave->setCursorRect(at(20, 50));
  // Both points lie on the note, so with the full skin this run would draw hit pieces and a head.
  wave->setCursorRect(at(80, 50));
  wave->addHitEffect(0, 0);
  // The burst is stored all the same; only the draw list leaves it out, holding just the three
  // pieces of the note.
  ASSERT_EQ(wave->hitEffects().size(), 1u);
  EXPECT_EQ(names(wave->buildDrawList()),
            (std::vector<std::string>{"ImageWaveMiddle0", "ImageWaveLeft0", "ImageWaveRight0"}));
  EXPECT_FALSE(wave->headShown());
}

}  // namespace
}  // namespace formstest
