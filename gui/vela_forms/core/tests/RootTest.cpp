// The root: interface roots, frames, registered windows, the "ui" command.
#include "FormsFixture.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/System.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;
using Gui::Core::Frame;
using Gui::Core::Root;
using Gui::Core::Window;

namespace {

// Exercises the interface root with real windows: building its window tree, loading and switching
// frames, showing forms inside a frame, and running the "ui" text command. Forms are Counting
// windows, which add up their update time and count how often a frame has shown them, so a test
// can see what reached them. registerForm() enters a form in the root under its name, and frames
// then ask for it by that name alone. create() comes before any form or frame, because it provides
// the UIRoot window they are placed under.
class Counting : public Window {
 public:
  // Done here while the object is still a Counting; from the base destructor virtual calls would
  // no longer reach the overrides below.
  ~Counting() override { detach(); }
  void update(float elapsed) override { total += elapsed; }
  void onShownInFrame() override { ++shown; }
  float total = 0;
  int shown = 0;
};

class RootFixture : public formstest::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    writeLayout("UIRoot", Win{"DefaultWindow", "UIRoot"});
    writeLayout("UIModalRoot", Win{"DefaultWindow", "UIModalRoot"});
    for (const char* name : {"FrameLogin", "FrameLobby", "FormA", "FormB", "FormC"})
      writeLayout(name, Win{"DefaultWindow", name});
    // Names a window type that does not exist, so loading this layout fails.
    writeLayout("FrameBroken", Win{"NoSuch/Type", "FrameBroken"});
    root = Root::getSingleton();
  }
  // Loads a form, registers it and puts it under the root window, as the manager does.
  Counting* registerForm(const char* name) {
    Counting* form = new Counting();
    form->loadLayout(name, "");
    // Hidden from the start, so a form that is visible later was made so by a frame.
    form->setVisible(false);
    root->addWindow(name, form);
    // The root has no window before create(); a form registered that early stays without a parent.
    if (root->getCeguiWindow()) root->getCeguiWindow()->addChild(form->getCeguiWindow());
    return form;
  }
  Root* root = nullptr;
};

TEST_F(RootFixture, CreateLoadsTheRootsWhenAbsent) {
  root->create();
  CEGUI::Window* uiRoot = Compat::getWindow("UIRoot");
  ASSERT_NE(uiRoot, nullptr);
  EXPECT_EQ(Compat::getGuiSheet(), uiRoot);
  EXPECT_EQ(root->getCeguiWindow(), uiRoot);
  CEGUI::Window* modal = Compat::getWindow("UIModalRoot");
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->getParent(), uiRoot);
  EXPECT_TRUE(modal->isAlwaysOnTop());
  // The modal root is loaded hidden, although it is already in place above the others.
  EXPECT_FALSE(modal->isVisible());
}

TEST_F(RootFixture, CreateTakesExistingWindows) {
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  CEGUI::Window* sheetRoot = wm.createWindow("DefaultWindow", "Root");
  CEGUI::Window* uiRoot = wm.createWindow("DefaultWindow", "UIRoot");
  sheetRoot->addChild(uiRoot);
  root->create();
  // The sheet is the top of the existing tree, Root, while the root object's own window is UIRoot
  // one level below. In the test above both were the same window.
  EXPECT_EQ(Compat::getGuiSheet(), sheetRoot);
  EXPECT_EQ(root->getCeguiWindow(), uiRoot);
  EXPECT_EQ(Compat::getWindow("UIModalRoot")->getParent(), uiRoot);
  // Only the existing UIRoot: no second one was loaded.
  int count = 0;
  // Goes through all the windows CEGUI knows, attached or not, so a second UIRoot without a parent
  // would be counted too.
  for (auto it = wm.getIterator(); !it.isAtEnd(); ++it) count += (*it)->getName() == "UIRoot";
  EXPECT_EQ(count, 1);
}

TEST_F(RootFixture, FramesKeepTheirWindowsAcrossSwitches) {
  root->create();
  Counting* a = registerForm("FormA");
  Counting* b = registerForm("FormB");
  Frame* login = root->loadFrame("FrameLogin");
  Frame* lobby = root->loadFrame("FrameLobby");
  // Loading a name again gives back the same frame.
  EXPECT_EQ(root->loadFrame("FrameLogin"), login);
  // A loaded frame has no parent until it is switched to, and loses it again when another frame
  // takes over.
  EXPECT_EQ(login->getCeguiWindow()->getParent(), nullptr);
  EXPECT_EQ(root->switchFrame("FrameLogin"), login);
  EXPECT_TRUE(login->addWindow("FormB"));
  EXPECT_TRUE(login->addWindow("FormA"));
  // FormZ was never registered with the root, so the frame refuses it.
  EXPECT_FALSE(login->addWindow("FormZ"));
  EXPECT_EQ(root->switchFrame("FrameLobby"), lobby);
  EXPECT_FALSE(login->getCeguiWindow()->isVisible());
  EXPECT_EQ(login->getCeguiWindow()->getParent(), nullptr);
  // The frame remembers its windows while it is off screen; switching back relies on this list.
  EXPECT_EQ(login->getShownWindows().size(), 2u);
  // The first showing has been counted already, so the counters go back to 0 to measure the second
  // switch alone.
  a->shown = b->shown = 0;
  EXPECT_EQ(root->switchFrame("FrameLogin"), login);
  EXPECT_EQ(a->shown, 1);
  EXPECT_EQ(b->shown, 1);
  CEGUI::Window* frame = login->getCeguiWindow();
  EXPECT_EQ(frame->getParent(), root->getCeguiWindow());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isAlwaysOnTop());
  // FormA was added last: it is in front.
  EXPECT_TRUE(a->getCeguiWindow()->isInFront(*b->getCeguiWindow()));
  EXPECT_TRUE(a->getCeguiWindow()->isVisible());
  // Updates reach the current frame's windows.
  root->updateAll(0.5f);
  EXPECT_FLOAT_EQ(a->total, 0.5f);
  // Removing a name the frame does not show changes nothing.
  const std::list<CEGUI::String> top = login->getTopChildren();
  login->removeWindow("FormC");
  EXPECT_EQ(login->getTopChildren(), top);
  EXPECT_EQ(login->getShownWindows().size(), 2u);
  login->removeWindow("FormA");
  EXPECT_FALSE(a->getCeguiWindow()->isVisible());
  // Removing a form hides it and takes it out of the order of top children as well.
  EXPECT_EQ(login->getTopChildren(), (std::list<CEGUI::String>{"FormB"}));
  // An unknown frame returns the previous one and changes nothing.
  EXPECT_EQ(root->switchFrame("FrameNone"), login);
  EXPECT_EQ(root->getCurrentFrameName(), "FrameLogin");
}

TEST_F(RootFixture, SwitchingToTheCurrentFrameClosesItsModalForms) {
  root->create();
  Counting* a = registerForm("FormA");
  Counting* c = registerForm("FormC");
  Frame* login = root->loadFrame("FrameLogin");
  root->switchFrame("FrameLogin");
  login->addWindow("FormA");
  auto& stack = Gui::Core::System::getSingleton().getModalStack();
  stack.push(c);
  stack.push(a);
  // Set by hand, so that the check below can see the switch taking this state away again.
  Compat::setModalState(a->getCeguiWindow(), true);
  root->switchFrame("FrameLogin");
  // FormA is shown in the frame and leaves the stack; FormC was never added to the frame and
  // stays, although it lies below FormA.
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack.top(), c);
  EXPECT_FALSE(Compat::getModalState(a->getCeguiWindow()));
  // The stack belongs to a singleton, so an entry left here could outlast the form it points to.
  Gui::Core::System::getSingleton().clearModalStack(true);
  EXPECT_TRUE(stack.empty());
}

TEST_F(RootFixture, ABrokenFrameIsRecordedAndInert) {
  root->create();
  // A failed layout still yields a frame, recorded under its name but without a window. Code that
  // uses a frame's window therefore has to expect null.
  Frame* broken = root->loadFrame("FrameBroken");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(root->getFrame("FrameBroken"), broken);
  EXPECT_EQ(broken->getCeguiWindow(), nullptr);
  EXPECT_TRUE(logged("FrameBroken.layout"));
  registerForm("FormA");
  // Answers true because FormA is registered, even though the frame has no window to put it in.
  EXPECT_TRUE(broken->addWindow("FormA"));
  EXPECT_EQ(root->switchFrame("FrameBroken"), broken);
}

TEST_F(RootFixture, DestroyWindowAndRegistries) {
  root->create();
  registerForm("FormA");
  ASSERT_NE(root->getWindow("FormA"), nullptr);
  root->destroyWindow("FormA");
  EXPECT_EQ(root->getWindow("FormA"), nullptr);
  EXPECT_FALSE(Compat::isWindowPresent("FormA"));
  // A name that is already gone is accepted without effect.
  root->destroyWindow("FormA");
  root->registerCeguiWindow("UIModalRoot");
  EXPECT_EQ(root->getRegisteredCeguiWindow("UIModalRoot"), Compat::getWindow("UIModalRoot"));
  root->registerCeguiWindow("StageRenderTarget");
  // No window of this name exists, so looking it up gives null and not an error.
  EXPECT_EQ(root->getRegisteredCeguiWindow("StageRenderTarget"), nullptr);
}

TEST_F(RootFixture, UiCommand) {
  root->create();
  root->loadFrame("FrameLogin");
  CEGUI::Window* target = Compat::getWindow("UIModalRoot");
  auto gbk = [](const char* text) { return Ci::CUtility::mbc2CeguiString(text); };
  const CEGUI::String help = gbk("ui命令的语法是:\nui [?|help|show|hide|settext|setpos|switchframe]");
  // args holds the whole command with "ui" itself first. Code 1 comes with the help text, -999
  // with an error message, and 0 with an empty text. An empty command and an unknown frame name
  // also answer 0.
  struct Case {
    std::vector<CEGUI::String> args;
    int code;
    CEGUI::String text;
  } cases[] = {
      {{}, 0, ""},
      {{"ui"}, 1, help},
      {{"ui", "help"}, 1, help},
      {{"ui", "?"}, 1, help},
      {{"ui", "switchframe"}, -999, gbk("switchframe 命令缺少参数")},
      {{"ui", "switchframe", "FrameNone"}, 0, ""},
      {{"ui", "show"}, -999, gbk("show 缺少参数")},
      {{"ui", "hide"}, -999, gbk("hide 缺少参数")},
      {{"ui", "show", "Nowhere"}, -999, gbk("Nowhere 窗口不存在")},
      {{"ui", "show", "UIModalRoot"}, 0, ""},
      {{"ui", "settext", "UIModalRoot"}, -999, gbk("settext 缺少参数")},
      {{"ui", "settext", "Nowhere", "x"}, -999, gbk("Nowhere 窗口不存在")},
      {{"ui", "settext", "UIModalRoot", "hello"}, 0, ""},
      {{"ui", "setpos", "UIModalRoot", "0.5", "3"}, -999, gbk("setpos 缺少参数")},
      {{"ui", "setpos", "UIModalRoot", "0.5", "3", "0.25"}, -999, gbk("setpos 缺少参数")},
      {{"ui", "setpos", "Nowhere", "0", "0", "0", "0"}, -999, gbk("Nowhere 窗口不存在")},
      {{"ui", "setpos", "UIModalRoot", "0.5", "3", "0.25", "-4"}, 0, ""},
      {{"ui", "Show", "UIModalRoot"}, 0, ""},
      {{"ui", "switchframe", "FrameLogin"}, 0, ""},
  };
  // The cases run in order on the same windows, so the checks after the loop see the sum of the
  // successful ones.
  for (auto& c : cases) {
    Gui::Core::CommandResult r = root->executeCommand(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.size();
    EXPECT_EQ(r.text, c.text) << c.args.size();
  }
  EXPECT_TRUE(target->isVisible());
  EXPECT_EQ(target->getText(), "hello");
  // The four values are x scale, x offset, y scale and y offset: "0.5 3 0.25 -4" puts the window
  // at half the width plus 3 pixels and a quarter of the height minus 4.
  EXPECT_EQ(target->getPosition(), CEGUI::UVector2(CEGUI::UDim(0.5f, 3), CEGUI::UDim(0.25f, -4)));
  EXPECT_EQ(root->getCurrentFrameName(), "FrameLogin");
  root->executeCommand({"ui", "hide", "UIModalRoot"});
  EXPECT_FALSE(target->isVisible());
}

}  // namespace
