/*
 * Checks the application object without an engine behind it: before create its getters give null
 * or zero and render and destroy do nothing, and a create that fails leaves no OGRE root.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "stagecore/CoreApp.h"

TEST(CCoreApp, NothingBeforeCreate) {
  Ci::CCoreApp app;
  EXPECT_EQ(app.getOgreRoot(), nullptr);
  EXPECT_EQ(app.getRenderWnd(), nullptr);
  EXPECT_EQ(app.getUiMgr(), nullptr);
  EXPECT_EQ(app.getMovieMgr(), nullptr);
  EXPECT_EQ(app.getWindowHandle(), 0u);
  app.render();   // no root: nothing
  app.destroy();  // not created: nothing
  // Starts at 7, so the 0 below must have been written by onWindowMsg.
  int result = 7;
  app.onWindowMsg(1, 2, 3, result);
  EXPECT_EQ(result, 0);
  EXPECT_THROW(app.genUniqueName(), std::logic_error);
}

TEST(CCoreApp, CreateWithoutDisplayFailsClearly) {
  unsetenv("DISPLAY");
  Ci::CCoreApp app;
  uintptr_t window = 12345;
  try {
    app.create(window, L"plugins.cfg", L"ogre.cfg", L"resources.cfg", L"ogre.log", L"gui.log", {}, 800, 600, true,
               false);
    FAIL() << "create succeeded without a display";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open the X display"), std::string::npos) << e.what();
  }
  EXPECT_EQ(app.getOgreRoot(), nullptr);
  // create takes the handle by reference; on failure the caller's value must be unchanged.
  EXPECT_EQ(window, 12345u);
  app.destroy();
}
