// The console over its staged layout: creation and renaming, history, completion and help,
// the command queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsFixture.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/GuiConsole.h"

namespace formstest {
namespace {

namespace Compat = Ci::CeguiCompat;

// Keeps the commands in the order they were handed over, in the encoding the console delivers.
struct CommandListener : IGuiConsole::IListener {
  std::vector<std::string> commands;
  void onCommand(const std::string& command) override { commands.push_back(command); }
};

class Console : public GuiFixture {
 protected:
  // A failed ASSERT in the base SetUp returns from that function alone, so the failure is checked
  // here before the window manager is used. The staged layout is copied into the case's folder
  // because the default resource group points there.
  void SetUp() override {
    GuiFixture::SetUp();
    if (HasFatalFailure()) return;
    writeFile("Console.layout", testsupport::readFile(std::string(VELA_FORMS_ENGINE_GUI) + "layouts/Console.layout"));
    root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Root");
    sheet()->addChild(root);
    ASSERT_TRUE(console.create("Console"));
  }
  // Finds a part by its suffix, with an empty suffix for the frame. Gives null for a missing
  // window, so a case can check for absence.
  CEGUI::Window* w(const std::string& suffix) const {
    return Compat::isWindowPresent("Console" + suffix) ? Compat::getWindow("Console" + suffix) : nullptr;
  }
  void type(const std::string& gbk) { w("/Input")->setText(Ci::CUtility::mbc2CeguiString(gbk)); }
  // Fires the accept event of the edit box directly, which stands for pressing Enter without
  // needing focus or the GUI context.
  void enter(const std::string& gbk) {
    type(gbk);
    CEGUI::WindowEventArgs args(w("/Input"));
    w("/Input")->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
  }
  // Returns whether a handler marked the key as handled. The cases expect that for Tab and not for
  // the Up arrow.
  bool key(CEGUI::Key::Scan scan) {
    CEGUI::KeyEventArgs args(w("/Input"));
    args.scancode = scan;
    w("/Input")->fireEvent(CEGUI::Window::EventKeyDown, args, CEGUI::Window::EventNamespace);
    return args.handled != 0;
  }
  std::string input() const { return Ci::CUtility::CeguiString2mbc(w("/Input")->getText()); }
  std::vector<std::string> items() const {
    std::vector<std::string> out;
    auto* list = static_cast<CEGUI::Listbox*>(w("/AutoComplete"));
    for (size_t i = 0; i < list->getItemCount(); ++i)
      out.push_back(list->getListboxItemFromIndex(i)->getText().c_str());
    return out;
  }

  CEGUI::Window* root = nullptr;
  // Google Test runs TearDown before it destroys the fixture, so this console outlives its
  // windows, and its destructor runs when they are already gone.
  CGuiConsole console;
};

// The layout's own names start with Templates, so creation has to rename the whole tree to the
// given name. The list and the help window start hidden.
TEST_F(Console, CreateNamesTheFrameAndItsPartsUnderRoot) {
  ASSERT_NE(w(""), nullptr);
  EXPECT_EQ(w("")->getParent(), root);
  for (const char* part : {"/Output", "/Input", "/AutoComplete", "/Helptips"}) EXPECT_NE(w(part), nullptr) << part;
  EXPECT_FALSE(Compat::isWindowPresent("Templates/Console/Output"));
  EXPECT_TRUE(w("")->isVisible());
  EXPECT_TRUE(w("")->isAlwaysOnTop());
  EXPECT_FALSE(w("/AutoComplete")->isVisible());
  EXPECT_FALSE(w("/Helptips")->isVisible());
  EXPECT_TRUE(static_cast<CEGUI::MultiLineEditbox*>(w("/Output"))->isReadOnly());
  console.hide();
  EXPECT_FALSE(console.isVisible());
  console.show();
  EXPECT_TRUE(console.isVisible());
  console.print(L"hello");
  console.print(L"world");
  // The multi-line edit box ends its text with a line break, so two prints give two lines with one
  // break after the last.
  EXPECT_EQ(w("/Output")->getText(), "hello\nworld\n");
}

// A failed create leaves the object without windows, so print and hide have nothing to act on.
// This holds for a working console as well: creating it again under its own name fails and makes
// it let go of the windows it had, which stay on screen unchanged.
TEST_F(Console, SecondCreateForAnExistingNameLeavesNoWindows) {
  CGuiConsole other;
  EXPECT_FALSE(other.create("Console"));
  other.print(L"x");
  other.hide();
  EXPECT_FALSE(other.isVisible());
  EXPECT_TRUE(w("")->isVisible());
  EXPECT_EQ(w("/Output")->getText(), "\n");
  // The first console too, when created again under its own name.
  EXPECT_FALSE(console.create("Console"));
  console.print(L"y");
  console.hide();
  EXPECT_TRUE(w("")->isVisible());
  EXPECT_EQ(w("/Output")->getText(), "\n");
}

// A repeated line moves to the end instead of appearing twice: a, b, a leaves b, a. Going up past
// the oldest entry gives an empty line and stays there, so one step down returns to a. The caret
// is put behind the recalled text.
TEST_F(Console, HistoryKeepsOneEntryPerLineAndWalksBothWays) {
  enter("a");
  enter("b");
  enter("a");
  EXPECT_EQ(console.history(), (std::vector<std::wstring>{L"b", L"a"}));
  console.clearHistory();
  for (const char* line : {"a", "b", "c"}) enter(line);
  std::vector<std::string> ups;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(key(CEGUI::Key::ArrowUp));
    ups.push_back(input());
  }
  EXPECT_EQ(ups, (std::vector<std::string>{"c", "b", "a", "", ""}));
  key(CEGUI::Key::ArrowDown);
  EXPECT_EQ(input(), "a");
  EXPECT_EQ(static_cast<CEGUI::Editbox*>(w("/Input"))->getCaretIndex(), 1u);
}

// An empty line is neither printed, queued nor remembered.
TEST_F(Console, EnteredLinesArePrintedQueuedAndHandedOnInGbk) {
  enter("");
  EXPECT_TRUE(console.queue().empty());
  EXPECT_TRUE(console.history().empty());
  EXPECT_EQ(w("/Output")->getText(), "\n");
  enter("set 1");
  enter("说 你好");
  EXPECT_EQ(input(), "");
  EXPECT_EQ(w("/Output")->getText(), Ci::CUtility::mbc2CeguiString(">>set 1\n>>说 你好\n"));
  CommandListener listener;
  console.setListener(&listener);
  console.processCommands(0.2f);
  EXPECT_EQ(listener.commands, (std::vector<std::string>{"set 1", "说 你好"}));
  EXPECT_TRUE(console.queue().empty());
  console.setListener(nullptr);
  // Without a listener the queue is still emptied. A listener set afterwards does not get the old
  // command, so the count stays at 2.
  enter("lost");
  console.processCommands(0.2f);
  console.setListener(&listener);
  console.processCommands(0.2f);
  EXPECT_EQ(listener.commands.size(), 2u);
}

// A key is listed when it begins with the typed text or the typed text begins with it. For se that
// gives both s and set [value], but not quit.
TEST_F(Console, CompletionListsMatchingKeysAndTabWalksThem) {
  console.setCommandHelp(L"s", L"short");
  console.setCommandHelp(L"set [value]", L"sets a value");
  console.setCommandHelp(L"quit", L"");
  type("se");
  EXPECT_EQ(items(), (std::vector<std::string>{"s", "set [value]"}));
  EXPECT_TRUE(w("/AutoComplete")->isVisible());
  // The widest item and 30 pixels.
  auto* list = static_cast<CEGUI::Listbox*>(w("/AutoComplete"));
  const float widest = std::max(list->getListboxItemFromIndex(0)->getPixelSize().d_width,
                                list->getListboxItemFromIndex(1)->getPixelSize().d_width);
  EXPECT_FLOAT_EQ(list->getWidth().d_offset, std::min(300.0f, widest + 30));
  EXPECT_FLOAT_EQ(list->getPosition().d_y.d_scale, 1.0f);
  EXPECT_TRUE(key(CEGUI::Key::Tab));
  EXPECT_EQ(input(), "s");
  // The walk uses the list made for se even though Tab changes the input. A key with a parameter
  // is entered up to its bracket, as "set ", and after the last item the walk starts again at the
  // first.
  EXPECT_TRUE(key(CEGUI::Key::Tab));
  EXPECT_EQ(input(), "set ");
  EXPECT_TRUE(key(CEGUI::Key::Tab));
  EXPECT_EQ(input(), "s");
  // Help only for an exact key.
  key(CEGUI::Key::A);
  // The key is the full text set [value], so set alone is no exact match. quit does match, but its
  // help is empty and the window stays hidden.
  type("set");
  EXPECT_FALSE(w("/Helptips")->isVisible());
  type("s");
  EXPECT_TRUE(w("/Helptips")->isVisible());
  EXPECT_EQ(w("/Helptips")->getText(), "short");
  type("quit");
  EXPECT_FALSE(w("/Helptips")->isVisible());
  // Nothing typed, nothing listed; Tab then does nothing.
  type("");
  EXPECT_TRUE(items().empty());
  EXPECT_FALSE(w("/AutoComplete")->isVisible());
  EXPECT_TRUE(key(CEGUI::Key::Tab));
  EXPECT_EQ(input(), "");
}

TEST_F(Console, SwitchedOffCompletionAndHelpShowNothing) {
  console.setCommandHelp(L"s", L"short");
  console.enableAutoComplete(false);
  console.enableHelpTips(false);
  type("s");
  EXPECT_TRUE(items().empty());
  EXPECT_FALSE(w("/Helptips")->isVisible());
  // Completion is switched on again after the keys were cleared, so the empty list now comes from
  // the missing keys and not from the switch.
  console.clearCommandHelp();
  console.enableAutoComplete(true);
  type("se");
  EXPECT_TRUE(items().empty());
}

// The item of 201 characters is wider than the limit, so the list stops at 300 pixels instead of
// growing with its text.
TEST_F(Console, LongItemsAreListedAtMostThreeHundredWide) {
  console.setCommandHelp(L"x" + std::wstring(200, L'W'), L"");
  type("x");
  EXPECT_FLOAT_EQ(static_cast<CEGUI::Listbox*>(w("/AutoComplete"))->getWidth().d_offset, 300.0f);
}

// Cleaning up drops the queue, the history and the hold on the windows, but does not destroy them.
// That is why hide no longer has an effect on the frame.
TEST_F(Console, CleanUpForgetsTheWindows) {
  enter("a");
  console.cleanUp();
  EXPECT_TRUE(console.queue().empty());
  EXPECT_TRUE(console.history().empty());
  console.hide();
  EXPECT_TRUE(w("")->isVisible());
  std::wstring command;
  EXPECT_FALSE(console.popCommand(command));
}

}  // namespace
}  // namespace formstest
