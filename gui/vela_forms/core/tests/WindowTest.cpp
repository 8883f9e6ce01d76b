// The window wrapper: binding, layout boxes, numbered children, the static helpers.
#include "FormsFixture.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/System.h"
#include "vela_forms/core/Window.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;
using Gui::Core::Window;

namespace {

// Counts the virtual calls of binding.
class Probe : public Window {
 public:
  // The destructor detaches while the object is still a Probe, so the overridden onPreDetach and
  // onDetached can run; once the base destructor has begun, virtual calls no longer reach them.
  ~Probe() override { detach(); }
  // The comma operator counts the call first and then returns allowAttach, so a refused attach is
  // counted as well.
  bool onPreAttach() override { return ++preAttach, allowAttach; }
  bool onPreDetach() override { return ++preDetach, true; }
  void onAttached() override { ++attached; }
  void onDetached() override { ++detached; }
  void onMouseClick(CEGUI::MouseButton) override { ++clicks; }
  void onVertScroll(float position) override { scrolled = position; }
  int preAttach = 0, preDetach = 0, attached = 0, detached = 0, clicks = 0;
  // The start value differs from the position 3 the scrollbar test sets, so an event that never
  // arrives shows up.
  float scrolled = -1;
  bool allowAttach = true;
};

// SetUp only writes layout files; a test has to load "W" itself before it can reach its children.
// Child names count from 1 while the wrapper's methods take indexes from 0, so index 0 of a label
// means "Label1".
class WindowWrapper : public formstest::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // The gaps in the numbering are needed: there is no "Label2" and no "Button1", which gives the
    // tests missing children to address. The three layout boxes differ too: one without a Text,
    // one naming "Sub" with an area of its own, and one numbered 20.
    Win w{"DefaultWindow",
          "W",
          {{"Area", formstest::area(0, 0, 400, 300)}},
          {{"TaharezLook/StaticText", "Label1"},
           {"TaharezLook/StaticText", "Text3"},
           {"TaharezLook/Editbox", "Edit1"},
           {"TaharezLook/StaticText", "Number1"},
           {"TaharezLook/ProgressBar", "Progress1"},
           {"TaharezLook/Checkbox", "Check1"},
           {"TaharezLook/Button", "Button2"},
           {"Lumora/DynamicImage",
            "DynamicImage1",
            {{"Image1", "Skin2/Dot"}, {"Image2", "Skin2/Dot2"}, {"Image3", "Skin2/Dot3"}}},
           {"TaharezLook/StaticImage", "Image1"},
           {"Lumora/VerticalScrollbar", "VerticalScrollbar"},
           {"DefaultWindow", "LayoutAutoLoad"},
           {"DefaultWindow", "LayoutAutoLoad3", {{"Text", "Sub"}, {"Area", formstest::area(10, 20, 100, 50)}}},
           {"DefaultWindow", "LayoutAutoLoad20", {{"Text", "Sub20"}}}}};
    writeLayout("W", w);
    writeLayout("Sub", Win{"DefaultWindow", "Sub"});
    writeLayout("Sub20", Win{"DefaultWindow", "Sub20"});
    // No window factory carries this type, so the layout can be read but its window cannot be
    // created.
    writeLayout("Broken", Win{"NoSuchType/Anything", "Broken"});
  }
  // Looks up the full path, "Label1" becoming "W/Label1", so it works only while the root window
  // is loaded under the name "W".
  CEGUI::Window* child(const char* name) { return Compat::getWindow(CEGUI::String("W/") + name); }
};

// The window dies without the wrapper being told by its owner. From then on setters must do
// nothing, getters must give empty text and setProperty must report false, instead of touching the
// destroyed window.
TEST_F(WindowWrapper, TurnsInertWhenItsWindowIsDestroyedElsewhere) {
  CEGUI::Window* w = loadUnderSheet("W");
  Probe probe;
  ASSERT_TRUE(probe.attach(w));
  // Goes through the window manager and not through detach, so the wrapper has to notice the
  // destruction by itself.
  CEGUI::WindowManager::getSingleton().destroyWindow(w);
  EXPECT_EQ(probe.getCeguiWindow(), nullptr);
  probe.setLabelText(0, "x");
  probe.setButtonDisabled(0, true);
  probe.hide();
  EXPECT_EQ(probe.getProperty("Text"), "");
  EXPECT_FALSE(probe.setProperty("Text", "y"));
  EXPECT_EQ(probe.getEditText(0), "");
}

// getName outlives the binding, while getWindowName and the connections belong to it and go with
// it. Detaching a probe that was never bound must not run the hooks.
TEST_F(WindowWrapper, DetachKeepsTheNameAndAnUnboundDetachCallsNothing) {
  Probe probe;
  probe.detach();
  EXPECT_EQ(probe.preDetach + probe.detached, 0);
  // "W" exists only as a file at this point, and attachByName finds loaded windows only, so it
  // fails here and succeeds after the load.
  ASSERT_TRUE(probe.attachByName("W") == false);
  loadUnderSheet("W");
  ASSERT_TRUE(probe.attachByName("W"));
  EXPECT_EQ(probe.attached, 1);
  EXPECT_GT(probe.connectionCount(), 0u);
  probe.detach();
  EXPECT_EQ(probe.getName(), "W");
  EXPECT_EQ(probe.getWindowName(), "");
  EXPECT_EQ(probe.connectionCount(), 0u);
  EXPECT_EQ(probe.detached, 1);
  // A refused attach leaves the object unbound.
  probe.allowAttach = false;
  EXPECT_FALSE(probe.attachByName("W"));
  EXPECT_FALSE(probe.isAttached());
  // A null window is refused with false.
  EXPECT_FALSE(probe.attach(nullptr));
}

// Fires CEGUI events by hand and counts what reaches the virtual slots, once while bound and once
// after detach.
TEST_F(WindowWrapper, EventsReachTheSlotsUntilDetach) {
  CEGUI::Window* w = loadUnderSheet("W");
  Probe probe;
  probe.attach(w);
  CEGUI::MouseEventArgs args(w);
  args.button = CEGUI::LeftButton;
  w->fireEvent(CEGUI::Window::EventMouseClick, args, CEGUI::Window::EventNamespace);
  EXPECT_EQ(probe.clicks, 1);
  // The wrapper's slot leaves the event unhandled, so receiving a click does not consume it.
  EXPECT_FALSE(args.handled);
  auto* bar = static_cast<CEGUI::Scrollbar*>(child("VerticalScrollbar"));
  // The sizes must be set before the position, because CEGUI limits the position to document size
  // minus page size: 10 - 2 = 8 leaves room for 3.
  bar->setDocumentSize(10);
  bar->setPageSize(2);
  bar->setScrollPosition(3);
  EXPECT_FLOAT_EQ(probe.scrolled, 3);
  probe.detach();
  // The same event is fired again; the count staying at 1 shows that detach has cut the
  // connection.
  w->fireEvent(CEGUI::Window::EventMouseClick, args, CEGUI::Window::EventNamespace);
  EXPECT_EQ(probe.clicks, 1);
}

// Of the three boxes in "W", the plain "LayoutAutoLoad" and "LayoutAutoLoad3" are picked up, while
// number 20 lies beyond the candidates and its layout is not even loaded. A box is hidden on
// attach whether or not it names a layout.
TEST_F(WindowWrapper, LayoutBoxesComeFromTheTwentyCandidates) {
  CEGUI::Window* w = loadUnderSheet("W");
  Window wrapper;
  ASSERT_TRUE(wrapper.attach(w));
  ASSERT_EQ(wrapper.getLayoutboxes().size(), 2u);
  auto* empty = static_cast<Gui::Core::Layoutbox*>(wrapper.getLayoutboxes()[0]);
  auto* sub = static_cast<Gui::Core::Layoutbox*>(wrapper.getLayoutboxes()[1]);
  EXPECT_FALSE(child("LayoutAutoLoad")->isVisible());
  EXPECT_TRUE(empty->getLoadedWindows().empty());
  EXPECT_FALSE(child("LayoutAutoLoad3")->isVisible());
  EXPECT_TRUE(logged("Load layout Sub"));
  EXPECT_FALSE(logged("Sub20"));
  ASSERT_EQ(sub->getLoadedWindows().size(), 1u);
  CEGUI::Window* loaded = Compat::getWindow("Sub");
  // The loaded window becomes a sibling of its box, not a child, so hiding the box does not hide
  // it. It takes over the box's area, here 10, 20, 100, 50.
  EXPECT_EQ(loaded->getParent(), w);
  EXPECT_EQ(loaded->getArea(), child("LayoutAutoLoad3")->getArea());
  EXPECT_FALSE(Compat::isWindowPresent("Sub20"));
}

// Runs one table of setters against a single bound window. The cases run in order and their
// effects stay, so "absent label 1" relies on "label 0" having written "L" before it.
TEST_F(WindowWrapper, NumberedChildren) {
  CEGUI::Window* w = loadUnderSheet("W");
  Window wrapper;
  ASSERT_TRUE(wrapper.attach(w));
  // Each row names a call, the child it should affect and a check. Numbers are cut towards zero,
  // so -2.7 shows "-2" and not "-3". A missing button or progress bar makes the call fall on "W"
  // itself. Dynamic image value 1 picks "Image2"; -1 and 3, one past the last of three pictures,
  // both clear the image.
  struct Case {
    const char* what;
    std::function<void()> act;
    // An empty name stands for "W" itself.
    const char* child;
    std::function<bool(CEGUI::Window*)> check;
  } cases[] = {
      {"label 0", [&] { wrapper.setLabelText(0, "L"); }, "Label1",
       [](CEGUI::Window* c) { return c->getText() == "L"; }},
      {"text 2", [&] { wrapper.setText(2, "T"); }, "Text3", [](CEGUI::Window* c) { return c->getText() == "T"; }},
      {"absent label 1", [&] { wrapper.setLabelText(1, "no"); }, "Label1",
       [](CEGUI::Window* c) { return c->getText() == "L"; }},
      {"edit", [&] { wrapper.setEditText(0, "E", true); }, "Edit1",
       [](CEGUI::Window* c) { return c->getText() == "E" && c->isActive(); }},
      {"number -2.7", [&] { wrapper.setNumber(0, -2.7f); }, "Number1",
       [](CEGUI::Window* c) { return c->getText() == "-2"; }},
      {"number 2.7", [&] { wrapper.setNumber(0, 2.7f); }, "Number1",
       [](CEGUI::Window* c) { return c->getText() == "2"; }},
      {"progress", [&] { wrapper.setProgress(0, 0.25f); }, "Progress1",
       [](CEGUI::Window* c) { return static_cast<CEGUI::ProgressBar*>(c)->getProgress() == 0.25f; }},
      {"check", [&] { wrapper.setCheck(0, true); }, "Check1",
       [](CEGUI::Window* c) { return static_cast<CEGUI::ToggleButton*>(c)->isSelected(); }},
      {"button 1 disabled", [&] { wrapper.setButtonDisabled(1, true); }, "Button2",
       [](CEGUI::Window* c) { return c->isDisabled(); }},
      {"button 0 missing disables W", [&] { wrapper.setButtonDisabled(0, true); }, "",
       [](CEGUI::Window* c) { return c->isDisabled(); }},
      {"progress 5 missing hides W", [&] { wrapper.setProgressVisible(5, false); }, "",
       [](CEGUI::Window* c) { return !c->isVisible(); }},
      {"image", [&] { wrapper.setImage(0, "set:Skin2 image:Dot"); }, "Image1",
       [](CEGUI::Window* c) { return c->getProperty("Image") == "Skin2/Dot"; }},
      {"dynamic image 1", [&] { wrapper.setDynamicImage(0, 1); }, "DynamicImage1",
       [](CEGUI::Window* c) { return c->getProperty("Image") == "Skin2/Dot2"; }},
      {"dynamic image -1", [&] { wrapper.setDynamicImage(0, -1); }, "DynamicImage1",
       [](CEGUI::Window* c) { return c->getProperty("Image").empty(); }},
      {"dynamic image 2", [&] { wrapper.setDynamicImage(0, 2); }, "DynamicImage1",
       [](CEGUI::Window* c) { return c->getProperty("Image") == "Skin2/Dot3"; }},
      {"dynamic image count", [&] { wrapper.setDynamicImage(0, 3); }, "DynamicImage1",
       [](CEGUI::Window* c) { return c->getProperty("Image").empty(); }},
  };
  for (auto& c : cases) {
    c.act();
    CEGUI::Window* target = *c.child ? child(c.child) : w;
    // Ends the test here on a missing child, since the check would dereference the null pointer.
    ASSERT_NE(target, nullptr) << c.what;
    EXPECT_TRUE(c.check(target)) << c.what;
  }
  EXPECT_EQ(wrapper.getEditText(0), "E");
  // There is no "Edit5", so index 4 gives empty text.
  EXPECT_EQ(wrapper.getEditText(4), "");
  EXPECT_EQ(wrapper.getVertScrollbar(), child("VerticalScrollbar"));
  EXPECT_EQ(wrapper.getHorzScrollbar(), nullptr);
}

// Expected widths are built from the font's own measurements, so the test does not depend on the
// size of the default font.
TEST_F(WindowWrapper, Ellipsize) {
  CEGUI::Window* w = loadUnderSheet("W");
  const CEGUI::Font* font = w->getFont();
  ASSERT_NE(font, nullptr);
  const CEGUI::String text("abcdefghij");
  const float full = font->getTextExtent(text);
  const float dots = font->getTextExtent("...");
  auto widthOf = [&](float width) {
    // A scale of 0 makes the width plain pixels, the same unit as the text extents.
    w->setWidth(CEGUI::UDim(0, width));
    return Window::ellipsize(w, text);
  };
  EXPECT_EQ(widthOf(full + 5), text);
  // A width equal to the text's extent does not count as fitting; the window must be wider than
  // that.
  EXPECT_NE(widthOf(full), text);
  // Leaves room for four letters and the dots. The extra half pixel is needed because an exact fit
  // is not enough.
  const CEGUI::String cut = widthOf(font->getTextExtent("abcd") + dots + 0.5f);
  EXPECT_EQ(cut, "abcd...");
  // With room for the dots alone no letter is left in front of them.
  EXPECT_EQ(widthOf(dots), "...");
  // The context lets go of its default font before all fonts are destroyed, so it keeps no pointer
  // to a dead one. The local font pointer must not be used after this either.
  context().setDefaultFont(static_cast<CEGUI::Font*>(nullptr));
  CEGUI::FontManager::getSingleton().destroyAll();
  // Without a font nothing can be measured, and the result is the bare dots.
  EXPECT_EQ(Window::ellipsize(w, text), "...");
}

// An imageset is named after the file alone, without its folders, and that name ties together the
// image, its texture and the later destroy call.
TEST_F(WindowWrapper, ImagesetsFromPictureFiles) {
  writeFile("b.png", formstest::pngBytes(3, 3));
  std::string name;
  EXPECT_EQ(Window::createImagesetFromFile("skin/a/b.png", name), "b.png");
  EXPECT_EQ(name, "b.png");
  CEGUI::Window* image = Compat::getWindow("W/Image1");
  // Nothing has loaded "W" in this test yet, so the first lookup can come back null.
  if (!image) image = Compat::getWindow(loadUnderSheet("W")->getName() + "/Image1");
  // The "set:... image:..." form is translated to CEGUI's "set/image" name, with "full_image" as
  // the image of a picture file.
  Compat::setProperty(image, "Image", "set:b.png image:full_image");
  EXPECT_EQ(image->getProperty("Image"), "b.png/full_image");
  const size_t images = CEGUI::ImageManager::getSingleton().getImageCount();
  // A different folder with the same file name finds the existing imageset, so the image count
  // must not grow.
  EXPECT_EQ(Window::createImagesetFromFile("other/b.png", name), "b.png");
  EXPECT_EQ(CEGUI::ImageManager::getSingleton().getImageCount(), images);
  // The widget gives up the image before it is destroyed, so it is not left pointing at it.
  image->setProperty("Image", "");
  Window::destroyImageset("b.png");
  EXPECT_FALSE(Compat::isImagesetDefined("b.png"));
  EXPECT_FALSE(CEGUI::System::getSingleton().getRenderer()->isTextureDefined("b.png"));
  // Destroying a name that was never created must pass without effect.
  Window::destroyImageset("never.png");
  // A file that does not exist gives an empty result, the name is still the file's.
  EXPECT_EQ(Window::createImagesetFromFile("x\\missing.png", name), "");
  // A backslash counts as a folder separator too, so only the part behind it remains.
  EXPECT_EQ(name, "missing.png");
}

// Needs no bound window, since the list holds only names. A position past the end appends, a
// negative one means the front, and adding a name again moves it instead of listing it twice: "c"
// at 0 turns a, b, c into c, a, b.
TEST_F(WindowWrapper, TopChildren) {
  Window wrapper;
  wrapper.addTopChild("a", 0);
  wrapper.addTopChild("b", 1);
  wrapper.addTopChild("c", 5);
  EXPECT_EQ(wrapper.getTopChildren(), (std::list<CEGUI::String>{"a", "b", "c"}));
  wrapper.addTopChild("c", 0);
  EXPECT_EQ(wrapper.getTopChildren(), (std::list<CEGUI::String>{"c", "a", "b"}));
  wrapper.addTopChild("b", -3);
  EXPECT_EQ(wrapper.getTopChildren(), (std::list<CEGUI::String>{"b", "c", "a"}));
  wrapper.removeTopChild("c");
  EXPECT_EQ(wrapper.getTopChildren(), (std::list<CEGUI::String>{"b", "a"}));
}

// Both names are added at position 0, so the later one, "W/Text3", leads the list and must end up
// above "W/Label1", with the remaining children below both.
TEST_F(WindowWrapper, RefreshBringsTheFirstTopChildToTheFront) {
  CEGUI::Window* w = loadUnderSheet("W");
  Window wrapper;
  wrapper.attach(w);
  wrapper.addTopChild("W/Label1", 0);
  wrapper.addTopChild("W/Text3", 0);
  wrapper.refreshZOrder();
  CEGUI::Window* text = child("Text3");
  CEGUI::Window* label = child("Label1");
  EXPECT_TRUE(text->isInFront(*label));
  // Also covers "Sub", which attaching loaded as a further child of "W".
  for (size_t i = 0; i < w->getChildCount(); ++i) {
    CEGUI::Window* other = w->getChildAtIdx(i);
    if (other != text && other != label) {
      EXPECT_TRUE(label->isInFront(*other)) << other->getName();
    }
  }
}

// Commands arrive as a list of words, and the answer carries a code and a text.
TEST_F(WindowWrapper, CommandHook) {
  Window wrapper;
  wrapper.attach(loadUnderSheet("W"));
  Gui::Core::CommandResult help = wrapper.executeCommand({"?"});
  EXPECT_EQ(help.code, 0);
  // 29 is the length of the heading with both line breaks, and 33 below is the length of the
  // closing entry; changing either text means changing its number.
  EXPECT_EQ(help.text.compare(0, 29, "\nGui::Core::Window Commands:\n"), 0);
  EXPECT_EQ(help.text.substr(help.text.length() - 33), "setposition  set window position,");
  EXPECT_EQ(wrapper.executeCommand({"help"}).text, help.text);
  // A listed command without its arguments and an unknown word answer alike, with code 0 and no
  // text, so the code does not tell them apart.
  for (const char* word : {"setposition", "other"}) {
    Gui::Core::CommandResult r = wrapper.executeCommand({word});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.text.empty());
  }
  wrapper.executeCommand({"hide"});
  EXPECT_FALSE(wrapper.getCeguiWindow()->isVisible());
  wrapper.executeCommand({"show"});
  EXPECT_TRUE(wrapper.getCeguiWindow()->isVisible());
  EXPECT_TRUE(wrapper.executeCommand({}).text.empty());
}

TEST_F(WindowWrapper, ABrokenLayoutFailsWithAnErrorLine) {
  Probe probe;
  EXPECT_FALSE(probe.loadLayout("Broken", ""));
  EXPECT_FALSE(probe.isAttached());
  // The load fails before binding starts, so not even onPreAttach is called.
  EXPECT_EQ(probe.preAttach, 0);
  bool error = false;
  // One matching line of kind 1 is enough; the flag gathers over the whole log.
  for (const auto& line : lines()) error |= line.kind == 1 && line.text.find("Broken.layout") != std::string::npos;
  EXPECT_TRUE(error);
  EXPECT_FALSE(probe.loadLayout("Missing", ""));
  // A window that exists is taken instead of the file.
  EXPECT_TRUE(probe.loadLayout("W", ""));
}

// Only the window that holds the modal state pops the stack when hidden. The one below then
// becomes modal and always on top.
TEST_F(WindowWrapper, HideOfAModalWindowHandsTheStateDown) {
  writeLayout("A", Win{"DefaultWindow", "A"});
  writeLayout("B", Win{"DefaultWindow", "B"});
  Window a, b;
  a.attach(loadUnderSheet("A"));
  b.attach(loadUnderSheet("B"));
  auto& stack = Gui::Core::System::getSingleton().getModalStack();
  stack.push(&a);
  stack.push(&b);
  // Pushing does not set the modal state here; the test sets it on the top window by hand.
  Compat::setModalState(b.getCeguiWindow(), true);
  // Not modal: the stack stays.
  a.hide();
  EXPECT_EQ(stack.size(), 2u);
  b.hide();
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_FALSE(b.getCeguiWindow()->isVisible());
  EXPECT_TRUE(Compat::getModalState(a.getCeguiWindow()));
  EXPECT_TRUE(a.getCeguiWindow()->isAlwaysOnTop());
  // The stack belongs to the System singleton and holds pointers to the two locals, so it must be
  // emptied before they go out of scope.
  stack.clear();
}

}  // namespace
