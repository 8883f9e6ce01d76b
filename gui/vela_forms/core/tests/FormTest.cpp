// Forms: the event proxy, the modal stack, dragging, the clipboard keys of edits.
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "FormsFixture.h"
#include "oskit/Clipboard.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/System.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;
using Gui::Core::Form;

namespace {

// Records the events a form raises, in order. The destructor detaches while this class is still
// whole, because inside the base destructor virtual calls would no longer reach these overrides.
class Recorder : public Form {
 public:
  ~Recorder() override { detach(); }
  // The base handler has to run too, as it hides the form and takes it off the modal stack.
  void onOK() override {
    events.push_back("ok");
    Form::onOK();
  }
  void onButton(int i) override { events.push_back("button" + std::to_string(i)); }
  void onCheck(int i, bool on) override { events.push_back("check" + std::to_string(i) + (on ? "+" : "-")); }
  void onEditChanged(int i, const CEGUI::String& t) override {
    events.push_back("changed" + std::to_string(i) + ":" + t.c_str());
  }
  void onEditKeyDown(int i, CEGUI::Key::Scan&) override { events.push_back("key" + std::to_string(i)); }
  std::vector<std::string> events;
};

class Forms : public formstest::GuiFixture {
 protected:
  // The numbering has holes on purpose of the checks: Button4 follows a missing Button3, Edit3 a
  // missing Edit2, and Edit2x does not count as Edit2. The clipboard outlives a case, so it is
  // emptied here.
  void SetUp() override {
    GuiFixture::SetUp();
    Win form{"DefaultWindow",
             "F",
             {{"Area", formstest::area(100, 100, 300, 200)}},
             {{"TaharezLook/Button", "ButtonOK"},
              {"TaharezLook/Button", "Button1"},
              {"TaharezLook/Button", "Button2"},
              {"TaharezLook/Button", "Button4"},
              {"TaharezLook/Checkbox", "Check1"},
              {"TaharezLook/Checkbox", "Check2"},
              {"Lumora/Editbox", "Edit1", {{"Area", formstest::area(0, 0, 200, 20)}}},
              {"Lumora/Editbox", "Edit3"},
              {"Lumora/MultiLineEditbox", "Edit2x"}}};
    writeLayout("F", form);
    for (const char* name : {"A", "B", "C"})
      writeLayout(name, Win{"DefaultWindow", name, {{"Area", formstest::area(0, 0, 50, 50)}}});
    writeLayout("M",
                Win{"DefaultWindow", "M", {}, {{"Lumora/Editbox", "Edit1"}, {"Lumora/MultiLineEditbox", "Edit2"}}});
    Os::clearClipboard();
  }
  // Fires the click event at the window itself, so neither position nor visibility matters. The
  // handled flag is kept because the arguments end with this call.
  void click(const char* child, CEGUI::MouseButton button) {
    CEGUI::Window* w = Compat::getWindow(CEGUI::String("F/") + child);
    CEGUI::MouseEventArgs args(w);
    args.button = button;
    w->fireEvent(CEGUI::Window::EventMouseClick, args, CEGUI::Window::EventNamespace);
    handled = args.handled != 0;
  }
  void key(CEGUI::Window* edit, CEGUI::Key::Scan scan, unsigned sysKeys) {
    CEGUI::KeyEventArgs args(edit);
    args.scancode = scan;
    args.sysKeys = sysKeys;
    edit->fireEvent(CEGUI::Window::EventKeyDown, args, CEGUI::Window::EventNamespace);
  }
  bool handled = false;
};

// Names count from 1 and the handlers' indexes from 0, so Button2 raises button1 and Edit1 raises
// changed0. Controls behind a gap are not bound: Button4 and Edit3 raise nothing. A right click on
// a bound button is marked as handled but raises no event.
TEST_F(Forms, EventProxyBindsGroupsAndDispatchesByName) {
  Recorder form;
  ASSERT_TRUE(form.loadLayout("F", ""));
  EXPECT_EQ(form.getButtons().size(), 2u);
  EXPECT_EQ(form.getEdits().size(), 1u);
  Compat::getWindow("F/Edit3")->setText("typed");
  EXPECT_TRUE(form.events.empty());
  Compat::getWindow("F/Edit1")->setText("code");
  click("Button2", CEGUI::LeftButton);
  EXPECT_FALSE(handled);
  click("Button4", CEGUI::LeftButton);
  // The click event is fired by hand and does not toggle the box, so its state is set first for
  // the handler to read.
  static_cast<CEGUI::ToggleButton*>(Compat::getWindow("F/Check2"))->setSelected(true);
  click("Check2", CEGUI::LeftButton);
  click("Button1", CEGUI::RightButton);
  EXPECT_TRUE(handled);
  EXPECT_EQ(form.events, (std::vector<std::string>{"changed0:code", "button1", "check1+"}));
  form.events.clear();
  form.showModal();
  click("ButtonOK", CEGUI::RightButton);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(form.events.empty());
  click("ButtonOK", CEGUI::LeftButton);
  EXPECT_FALSE(handled);
  EXPECT_EQ(form.events, (std::vector<std::string>{"ok"}));
  EXPECT_FALSE(form.getCeguiWindow()->isVisible());
  EXPECT_TRUE(Gui::Core::System::getSingleton().getModalStack().empty());
  EXPECT_FALSE(Compat::getModalState(form.getCeguiWindow()));
  // Unbound, nothing is raised.
  form.detach();
  click("Button1", CEGUI::LeftButton);
  EXPECT_EQ(form.events.size(), 1u);
}

// The top form of the stack holds the modal state. Written from bottom to top, the stack goes a b
// c, then a b, then a. Later a b c becomes a c b, because showing a form again moves it up instead
// of adding it twice.
TEST_F(Forms, ModalStack) {
  Form a, b, c;
  a.loadLayout("A", "");
  b.loadLayout("B", "");
  c.loadLayout("C", "");
  for (Form* f : {&a, &b, &c}) sheet()->addChild(f->getCeguiWindow());
  auto modal = [](Form& f) { return Compat::getModalState(f.getCeguiWindow()); };
  auto& stack = Gui::Core::System::getSingleton().getModalStack();
  a.showModal();
  b.showModal();
  c.showModal();
  EXPECT_TRUE(modal(c));
  EXPECT_FALSE(modal(b));
  c.endModal();
  EXPECT_TRUE(modal(b));
  b.endModal();
  EXPECT_TRUE(modal(a));
  // Ending a form that is not on the stack hands the state back to the top.
  b.endModal();
  EXPECT_TRUE(modal(a));
  b.showModal();
  c.showModal();
  b.showModal();
  EXPECT_EQ(stack.size(), 3u);
  EXPECT_EQ(stack.top(), &b);
  // Hiding the modal one hands the state down; hiding another leaves the stack.
  b.hide();
  // Hiding b leaves a c with c modal. Hiding a, which is not on top, keeps its entry, so a gets
  // the modal state once c has gone, even though it is hidden.
  EXPECT_TRUE(modal(c));
  a.hide();
  EXPECT_EQ(stack.size(), 2u);
  // A form that goes leaves the stack.
  c.detach();
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_TRUE(modal(a));
  Gui::Core::System::getSingleton().clearModalStack(true);
  EXPECT_TRUE(stack.empty());
  EXPECT_FALSE(modal(a));
  EXPECT_FALSE(a.getCeguiWindow()->isVisible());
}

class Dragging : public Forms {
 protected:
  // The window is 50 by 50 pixels and starts at (100, 100), the base of the numbers in the drag
  // case.
  void SetUp() override {
    Forms::SetUp();
    form.loadLayout("A", "");
    sheet()->addChild(form.getCeguiWindow());
    form.getCeguiWindow()->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 100), CEGUI::UDim(0, 100)));
    form.setDraggable(true);
  }
  // The form lets go of its window before the base destroys the windows. The member itself is
  // destroyed after TearDown.
  void TearDown() override {
    form.detach();
    Forms::TearDown();
  }
  // Presses at (x, y), moves by (dx, dy), releases; returns the new position.
  CEGUI::Vector2f drag(float x, float y, float dx, float dy) {
    CEGUI::GUIContext& gui = context();
    gui.injectMousePosition(x, y);
    gui.injectMouseButtonDown(CEGUI::LeftButton);
    gui.injectMousePosition(x + dx, y + dy);
    gui.injectMouseButtonUp(CEGUI::LeftButton);
    return form.getCeguiWindow()->getUnclippedOuterRect().get().getPosition();
  }
  Form form;
};

// By default the whole window can be grabbed. Each drag starts where the one before ended, so a
// changed step shifts the later numbers too.
TEST_F(Dragging, RectangleRoundingAndEdges) {
  EXPECT_EQ(drag(140, 140, 10, 5), CEGUI::Vector2f(110, 105));
  // The rectangle covers x from 10 to 30 and y from 0 to 24 inside the window, edges included. A
  // press at offset (10, 24) or (30, 0) drags; one at 5 or 31 across does not.
  form.setDragRect(10, 0, 20, 24);
  EXPECT_EQ(drag(110 + 5, 105 + 5, 10, 0), CEGUI::Vector2f(110, 105));
  EXPECT_EQ(drag(110 + 10, 105 + 24, 10, 0), CEGUI::Vector2f(120, 105));
  EXPECT_EQ(drag(120 + 30, 105 + 0, 10, 0), CEGUI::Vector2f(130, 105));
  EXPECT_EQ(drag(130 + 31, 105 + 0, 10, 0), CEGUI::Vector2f(130, 105));
  // A width of zero means no limit to a rectangle, so offset (45, 45) drags again. Half pixels in
  // the movement round away from zero: 130 + 2.5 gives 133 and 105 - 2.5 gives 102.
  form.setDragRect(0, 0, 0, 24);
  EXPECT_EQ(drag(130 + 45, 105 + 45, 2.5f, -2.5f), CEGUI::Vector2f(133, 102));
  // The window is kept whole on the display: its left edge stops at 1024 - 50 = 974, and at 0 on
  // the other side.
  EXPECT_EQ(drag(133 + 1, 102 + 1, 2000, 0), CEGUI::Vector2f(1024 - 50, 102));
  EXPECT_EQ(drag(1024 - 49, 103, -5000, -5000), CEGUI::Vector2f(0, 0));
  // The display size is taken at each drag start.
  m_gui->renderer().setDisplaySize(CEGUI::Sizef(640, 480));
  EXPECT_EQ(drag(1, 1, 5000, 0), CEGUI::Vector2f(640 - 50, 0));
  form.setDraggable(false);
  EXPECT_EQ(drag(640 - 25, 25, -100, 0), CEGUI::Vector2f(640 - 50, 0));
}

// Copying or cutting a masked edit would reveal its text, so both leave the clipboard and the text
// alone.
TEST_F(Forms, ClipboardKeys) {
  Form form;
  ASSERT_TRUE(form.loadLayout("M", ""));
  auto* edit = static_cast<CEGUI::Editbox*>(Compat::getWindow("M/Edit1"));
  auto* multi = static_cast<CEGUI::MultiLineEditbox*>(Compat::getWindow("M/Edit2"));
  // Copy of a masked edit leaves the clipboard; paste into it still works.
  edit->setText("secret");
  edit->setProperty("MaskText", "True");
  edit->setSelection(0, 6);
  key(edit, CEGUI::Key::C, CEGUI::Control);
  EXPECT_EQ(Os::clipboardText(), "");
  key(edit, CEGUI::Key::X, CEGUI::Control);
  EXPECT_EQ(edit->getText(), "secret");
  Os::setClipboardText("ab");
  // Pasting replaces the selection: secret without its characters 1 and 2, with ab in their place,
  // gives sabret, and the caret lands at 3 behind the new text. With Shift held as well, the key
  // does nothing.
  edit->setSelection(1, 3);
  key(edit, CEGUI::Key::V, CEGUI::Control);
  EXPECT_EQ(edit->getText(), "sabret");
  EXPECT_EQ(edit->getCaretIndex(), 3u);
  key(edit, CEGUI::Key::V, CEGUI::Control | CEGUI::Shift);
  EXPECT_EQ(edit->getText(), "sabret");
  // Copy and cut of the multi-line edit, Chinese text through GBK.
  multi->setText(Ci::CUtility::mbc2CeguiString("你好世界"));
  multi->setSelection(2, 4);
  key(multi, CEGUI::Key::C, CEGUI::Control);
  EXPECT_EQ(Os::clipboardText(), "世界");
  multi->setSelection(0, 2);
  // The line break at the end belongs to the edit box, so the text left after the cut is the two
  // remaining characters and that break.
  key(multi, CEGUI::Key::X, CEGUI::Control);
  EXPECT_EQ(Os::clipboardText(), "你好");
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(multi->getText()), "世界\n");
  // Nothing selected: nothing copied, nothing cut.
  multi->setSelection(0, 0);
  key(multi, CEGUI::Key::X, CEGUI::Control);
  EXPECT_EQ(Os::clipboardText(), "你好");
  // Pasting into the multi-line edit after its caret.
  multi->setSelection(0, 0);
  // The caret is set explicitly, since it decides where the text goes in. It must then stand
  // behind the two pasted characters.
  multi->setCaretIndex(0);
  key(multi, CEGUI::Key::V, CEGUI::Control);
  EXPECT_EQ(Ci::CUtility::CeguiString2mbc(multi->getText()), "你好世界\n");
  EXPECT_EQ(multi->getCaretIndex(), 2u);
  Os::clearClipboard();
}

}  // namespace
