// Ctrl+C in an edit puts the text on the X CLIPBOARD selection, where another X client
// reads it as UTF-8.
#include "FormsFixture.h"
#include "oskit/Clipboard.h"
#include "oskit/MainWindow.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "support/Display.h"
#include "vela_forms/core/Form.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

class XClipboard : public formstest::GuiFixture {};

TEST_F(XClipboard, ACopiedChineseTextIsReadByAnotherClient) {
  if (!testsupport::useTestDisplay()) GTEST_SKIP() << "no display";
  Os::CMainWindow main;
  ASSERT_TRUE(main.create("clipboard")) << main.lastError();
  writeLayout("M", formstest::Win{"DefaultWindow", "M", {}, {{"Lumora/Editbox", "Edit1"}}});
  Gui::Core::Form form;
  ASSERT_TRUE(form.loadLayout("M", ""));
  auto* edit = static_cast<CEGUI::Editbox*>(Ci::CeguiCompat::getWindow("M/Edit1"));
  edit->setText(Ci::CUtility::mbc2CeguiString("你好，世界"));
  edit->setSelection(0, 2);
  CEGUI::KeyEventArgs args(edit);
  args.scancode = CEGUI::Key::C;
  args.sysKeys = CEGUI::Control;
  edit->fireEvent(CEGUI::Window::EventKeyDown, args, CEGUI::Window::EventNamespace);

  Display* other = testsupport::openDisplay();
  ASSERT_NE(other, nullptr);
  Window requester = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
  const Atom property = XInternAtom(other, "VELA_TEST_CLIP", False);
  XConvertSelection(other, clipboard, utf8, property, requester, CurrentTime);
  XFlush(other);
  std::string text;
  bool answered = false;
  for (int i = 0; i < 300 && !answered; ++i) {
    main.pumpWait(10);
    while (XPending(other)) {
      XEvent ev;
      XNextEvent(other, &ev);
      if (ev.type != SelectionNotify || ev.xselection.requestor != requester) continue;
      answered = true;
      if (ev.xselection.property == None) break;
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      XGetWindowProperty(other, requester, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                         &after, &data);
      if (data) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
      }
    }
  }
  XDestroyWindow(other, requester);
  XCloseDisplay(other);
  EXPECT_TRUE(answered);
  EXPECT_EQ(text, u8"你好");
  form.detach();
  main.destroy();
  Os::clearClipboard();
}

}  // namespace
