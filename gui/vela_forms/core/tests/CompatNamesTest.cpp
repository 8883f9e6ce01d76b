// Global window names, prefixed layouts and imagesets of the engine core's mapping module.
#include "FormsFixture.h"
#include "stagecore/CeguiCompat.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;

namespace {

class CompatNames : public formstest::GuiFixture {
 protected:
  // The layout is written but not loaded here, so a case can choose its prefix. Target carries the
  // AbsoluteName user string, which registers it under its bare name without prefix or parent
  // path.
  void SetUp() override {
    GuiFixture::SetUp();
    Win tips{"DefaultWindow",
             "Tips",
             {},
             {{"DefaultWindow", "Panel", {}, {{"DefaultWindow", "Button1"}}},
              {"DefaultWindow", "Target", {}, {}, {{"AbsoluteName", "1"}}}}};
    writeLayout("Tips", tips);
  }
};

// The registry holds the full path, such as MsgTips_Tips/Panel/Button1, while getName of a child
// gives just Button1. The path is fixed at load time and does not follow later parents.
TEST_F(CompatNames, FullNamesFollowTheLayoutAndStayAfterMoves) {
  CEGUI::Window* root = loadUnderSheet("Tips", "MsgTips_");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "MsgTips_Tips");
  CEGUI::Window* button = Compat::getWindow("MsgTips_Tips/Panel/Button1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getName(), "Button1");
  EXPECT_TRUE(Compat::isWindowPresent("Target"));
  EXPECT_FALSE(Compat::isWindowPresent("MsgTips_Tips/Target"));
  // Re-parenting keeps the name.
  sheet()->addChild(button);
  EXPECT_EQ(Compat::getWindow("MsgTips_Tips/Panel/Button1"), button);
  EXPECT_EQ(Compat::windowName(button), "MsgTips_Tips/Panel/Button1");
  // Destroyed windows leave the registry.
  CEGUI::WindowManager::getSingleton().destroyWindow(button);
  EXPECT_FALSE(Compat::isWindowPresent("MsgTips_Tips/Panel/Button1"));
}

// The prefix is what keeps two copies of one layout apart. With the same prefix the root's name is
// already taken, so the load returns null, logs the name, and the window count must be back at its
// earlier value.
TEST_F(CompatNames, TwoPrefixesGiveTwoTreesAndASecondCopyIsRefused) {
  writeLayout("Plain", Win{"DefaultWindow", "Plain", {}, {{"DefaultWindow", "Label1"}}});
  CEGUI::Window* a = loadUnderSheet("Plain", "MsgTips_");
  CEGUI::Window* b = loadUnderSheet("Plain", "MsgBoxLogin_");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(Compat::getWindow("MsgTips_Plain/Label1"), Compat::getWindow("MsgBoxLogin_Plain/Label1"));
  const size_t before = formstest::windowCount();
  EXPECT_EQ(Compat::loadWindowLayout("Plain.layout", "MsgTips_"), nullptr);
  EXPECT_TRUE(logged("MsgTips_Plain"));
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  EXPECT_EQ(formstest::windowCount(), before);
  EXPECT_EQ(Compat::getWindow("MsgTips_Plain"), a);
}

// A window made in code is registered under the name it was created with, and adding it to Tips
// does not turn that into Tips/chat_view. When a second window asks for the name, the first keeps
// it.
TEST_F(CompatNames, CodeWindowsKeepTheirNamesAndDuplicatesAreRefused) {
  CEGUI::Window* view = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "chat_view");
  CEGUI::Window* tips = loadUnderSheet("Tips");
  tips->addChild(view);
  EXPECT_EQ(Compat::getWindow("chat_view"), view);
  CEGUI::Window* twin = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "chat_view");
  EXPECT_EQ(Compat::getWindow("chat_view"), view);
  EXPECT_TRUE(logged("chat_view"));
  // findWindow falls back to a window's own name.
  EXPECT_EQ(Compat::findWindow("Panel"), Compat::getWindow("Tips/Panel"));
  CEGUI::WindowManager::getSingleton().destroyWindow(twin);
}

// A rename replaces one part of the path for the window and its descendants: Tips/Panel/Button1
// becomes Tips/Box/Button1, then Console/Box/Button1. Old paths stop resolving. Target has no path
// in its name, so renaming its parent does not touch it.
TEST_F(CompatNames, RenameMovesTheSubtree) {
  CEGUI::Window* tips = loadUnderSheet("Tips");
  CEGUI::Window* panel = Compat::getWindow("Tips/Panel");
  ASSERT_TRUE(Compat::renameWindow(panel, "Box"));
  EXPECT_EQ(Compat::getWindow("Tips/Box"), panel);
  EXPECT_NE(Compat::getWindow("Tips/Box/Button1"), nullptr);
  EXPECT_FALSE(Compat::isWindowPresent("Tips/Panel/Button1"));
  ASSERT_TRUE(Compat::renameWindow(tips, "Console"));
  EXPECT_EQ(Compat::getWindow("Console/Box/Button1")->getName(), "Button1");
  EXPECT_TRUE(Compat::isWindowPresent("Target"));
}

// The file becomes a texture and one image named full_image that covers it, here 4 by 2 pixels.
// Destroying the imageset must remove the texture too and leave Skin2 alone.
TEST_F(CompatNames, ImagesetFromFileIsTextureAndFullImage) {
  writeFile("pic.png", formstest::pngBytes(4, 2));
  EXPECT_FALSE(Compat::isImagesetDefined("pic.png"));
  Compat::createImagesetFromImageFile("pic.png", "pic.png");
  ASSERT_TRUE(Compat::isImagesetDefined("pic.png"));
  const CEGUI::Image* image = Compat::findImage("set:pic.png image:full_image");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Compat::imageAreaSize(*image), CEGUI::Sizef(4, 2));
  EXPECT_TRUE(Compat::isImagesetDefined("Skin2"));
  Compat::destroyImageset("pic.png");
  EXPECT_FALSE(Compat::isImagesetDefined("pic.png"));
  EXPECT_FALSE(CEGUI::System::getSingleton().getRenderer()->isTextureDefined("pic.png"));
  EXPECT_TRUE(Compat::isImagesetDefined("Skin2"));
}

}  // namespace
