#pragma once
// A view over the solid test pictures beside the test program.
#include "CGradeView.h"
#include "ViewFixture.h"

namespace meterpane_test {

constexpr int kW = 640, kH = 480;

// Colours of the layers the pixel checks look through.
const Rgb kBlack{0, 0, 0};
const Rgb kPanelOverBlack = over(kBlack, {54, 114, 199}, 48 / 255.0);

class ViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    view = new meterpane::CGradeView();
    ASSERT_TRUE(view->init());
  }
  void TearDown() override { view->release(); }

  int draw(const _tAvGradeRecord& g, Frame& in, Frame& out) { return view->draw(&g, &in.image, &out.image); }
  // Draws on black frames of the test size; the output stays until the next call.
  Frame& drawBlack(const _tAvGradeRecord& g) {
    EXPECT_EQ(0, draw(g, blackIn, blackOut));
    return blackOut;
  }

  Frame blackIn{kW, kH}, blackOut{kW, kH};

  meterpane::CGradeView* view = nullptr;
};

}  // namespace meterpane_test
