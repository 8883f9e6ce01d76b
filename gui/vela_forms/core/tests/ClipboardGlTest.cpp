// Ctrl+C in an edit puts the text on the X CLIPBOARD selection, where another X client
// reads it as UTF-8.
#include "FormsFixture.h"
#include "oskit/Clipboard.h"
#include "oskit/MainWindow.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "support/Display.h"
#include "vela_forms/core/Form.h"

namespace {

class XClipboard : public formstest::GuiFixture {};

// The whole path is covered: key event, form handler, X selection, and a second connection that
// asks for the text. The expected value is a u8 literal because the answer arrives as UTF-8.
TEST_F(XClipboard, ACopiedChineseTextIsReadByAnotherClient) {
  if (!testsupport::useTestDisplay()) GTEST_SKIP() << "no display";
  Os::CMainWindow main;
  ASSERT_TRUE(main.create("clipboard")) << main.lastError();
  writeLayout("M", formstest::Win{"DefaultWindow", "M", {}, {{"Lumora/Editbox", "Edit1"}}});
  Gui::Core::Form form;
  ASSERT_TRUE(form.loadLayout("M", ""));
  auto* edit = static_cast<CEGUI::Editbox*>(Ci::CeguiCompat::getWindow("M/Edit1"));
  edit->setText(Ci::CUtility::mbc2CeguiString("你好，世界"));
  // Selects the first two of five characters, so the answer also shows that the selection is
  // copied and not the whole text.
  edit->setSelection(0, 2);
  CEGUI::KeyEventArgs args(edit);
  args.scancode = CEGUI::Key::C;
  args.sysKeys = CEGUI::Control;
  edit->fireEvent(CEGUI::Window::EventKeyDown, args, CEGUI::Window::EventNamespace);

  Os::Testing::CTestDisplay other;
  ASSERT_TRUE(other.isOpen());
  std::string text;
  // An X selection is handed over by its owner on request. The main window therefore has to handle
  // its events while the other client waits, which the callback does.
  const bool answered = other.requestClipboardText(
      text, [&main] { main.pumpWait(10); }, 300);
  EXPECT_TRUE(answered);
  EXPECT_EQ(text, u8"你好");
  form.detach();
  main.destroy();
  Os::clearClipboard();
}

}  // namespace
