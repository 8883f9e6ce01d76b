// Buttons: saved images, the pushed look, the registry and dynamic-image children.
#include "FormsFixture.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Button.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;
using Gui::Core::Button;

namespace {

class Buttons : public formstest::GuiFixture {
 protected:
  // Three has left, middle and right pieces, and Plain has none. Skin2/Dot4 stands just in
  // PushedImageM, so a middle piece filled from the wrong source shows up. Plain's dynamic images
  // are numbered 1 and 3, which leaves a gap at 2.
  void SetUp() override {
    GuiFixture::SetUp();
    Win w{"DefaultWindow",
          "W",
          {},
          {{"Lumora/Button3",
            "Three",
            {{"NormalImage", "Skin2/Dot"},
             {"HoverImage", "Skin2/Dot2"},
             {"PushedImage", "Skin2/Dot3"},
             {"NormalImageL", "Skin2/Dot"},
             {"NormalImageM", "Skin2/Dot"},
             {"NormalImageR", "Skin2/Dot"},
             {"HoverImageL", "Skin2/Dot2"},
             {"HoverImageM", "Skin2/Dot2"},
             {"HoverImageR", "Skin2/Dot2"},
             {"PushedImageL", "Skin2/Dot3"},
             {"PushedImageM", "Skin2/Dot4"},
             {"PushedImageR", "Skin2/Dot3"}},
            {{"Lumora/DynamicImage", "DynamicImage1"},
             {"Lumora/DynamicImage", "DynamicImage2"},
             {"TaharezLook/StaticText", "Caption"}}},
           {"Lumora/ImageButton",
            "Plain",
            {{"NormalImage", "Skin2/Dot"}, {"HoverImage", "Skin2/Dot2"}, {"PushedImage", "Skin2/Dot3"}},
            {{"Lumora/DynamicImage", "DynamicImage1"}, {"Lumora/DynamicImage", "DynamicImage3"}}}}};
    writeLayout("W", w);
    loadUnderSheet("W");
  }
  // Reads the live window by its full name, so a check sees what the wrapper wrote to the window
  // and not what it has saved.
  CEGUI::String prop(const char* window, const char* name) {
    return Compat::getWindow(CEGUI::String("W/") + window)->getProperty(name);
  }
};

// Pushing copies the pushed images over the normal and hover ones, piece by piece: HoverImageM
// goes from Dot2 to Dot4, the value of PushedImageM. The pushed properties keep their values.
TEST_F(Buttons, PushedLookAndBack) {
  Button button;
  ASSERT_TRUE(button.attachByName("W/Three"));
  button.setPushed(true);
  const char* swapped[][2] = {{"NormalImage", "Skin2/Dot3"},  {"HoverImage", "Skin2/Dot3"},
                              {"NormalImageL", "Skin2/Dot3"}, {"NormalImageM", "Skin2/Dot4"},
                              {"NormalImageR", "Skin2/Dot3"}, {"HoverImageL", "Skin2/Dot3"},
                              {"HoverImageM", "Skin2/Dot4"},  {"HoverImageR", "Skin2/Dot3"},
                              {"PushedImage", "Skin2/Dot3"},  {"PushedImageM", "Skin2/Dot4"}};
  for (auto& s : swapped) EXPECT_EQ(prop("Three", s[0]), s[1]) << s[0];
  button.setPushed(false);
  // Releasing brings back the saved images, so NormalImage and HoverImage differ again.
  // DisabledImage was not set in the layout and has to stay empty.
  const char* restored[][2] = {{"NormalImage", "Skin2/Dot"},  {"HoverImage", "Skin2/Dot2"},
                               {"NormalImageM", "Skin2/Dot"}, {"HoverImageR", "Skin2/Dot2"},
                               {"PushedImage", "Skin2/Dot3"}, {"DisabledImage", ""}};
  for (auto& s : restored) EXPECT_EQ(prop("Three", s[0]), s[1]) << s[0];
}

// When the second wrapper attaches, the window already shows Dot3 as its normal image. Saving what
// the window shows would make the pushed look permanent, so the saved images must be those from
// before the push.
TEST_F(Buttons, ASecondWrapperCopiesTheUnpushedImages) {
  {
    // The inner scope ends both wrappers before the last check. The first has detached by then, so
    // the second one's destructor must take the remaining registry entry away.
    Button first, second;
    ASSERT_TRUE(first.attachByName("W/Three"));
    first.setPushed(true);
    ASSERT_TRUE(second.attachByName("W/Three"));
    EXPECT_EQ(second.savedImage(0), "Skin2/Dot");
    EXPECT_EQ(second.savedImage(1), "Skin2/Dot2");
    EXPECT_EQ(Button::registry().count("W/Three"), 2u);
    // Unbinding a pushed button restores its look first.
    first.detach();
    EXPECT_EQ(prop("Three", "NormalImage"), "Skin2/Dot");
    EXPECT_EQ(Button::registry().count("W/Three"), 1u);
  }
  EXPECT_TRUE(Button::registry().empty());
}

// Properties the look does not define must be skipped, and pushing must not add them to the
// window.
TEST_F(Buttons, ALookWithoutPiecesChangesOnlyNormalAndHover) {
  Button button;
  ASSERT_TRUE(button.attachByName("W/Plain"));
  button.setPushed(true);
  EXPECT_EQ(prop("Plain", "NormalImage"), "Skin2/Dot3");
  EXPECT_EQ(prop("Plain", "HoverImage"), "Skin2/Dot3");
  EXPECT_EQ(prop("Plain", "DisabledImage"), "");
  EXPECT_FALSE(Compat::getWindow("W/Plain")->isPropertyPresent("NormalImageL"));
}

// Children are looked up by number from 1 until one is missing, so DynamicImage3 of Plain is not
// found and the count is 1.
TEST_F(Buttons, DynamicImagesEndAtTheFirstGapAndChildrenPassTheMouse) {
  Button three, plain;
  three.attachByName("W/Three");
  plain.attachByName("W/Plain");
  EXPECT_EQ(three.getDynamicImages().size(), 2u);
  EXPECT_EQ(plain.getDynamicImages().size(), 1u);
  // A caption that took the mouse would keep clicks from the button under it. The button itself
  // must still receive them.
  EXPECT_TRUE(Compat::getWindow("W/Three/Caption")->isMousePassThroughEnabled());
  EXPECT_FALSE(Compat::getWindow("W/Three")->isMousePassThroughEnabled());
  three.detach();
  EXPECT_TRUE(three.getDynamicImages().empty());
}

}  // namespace
