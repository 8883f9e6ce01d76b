// Property pruning of new forms and hover-card tooltips.
#include "FormsFixture.h"

#include <CEGUI/falagard/PropertyDefinition.h>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Prune.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;
using Gui::Core::Tooltip;

namespace {

// Checks against real CEGUI windows that pruning strips the listed properties from a whole window
// tree, and that a hover card fades, takes its place and follows its targets. The pruning test
// loads a form, plants a look's own property on one child and prunes from the form down. The
// tooltip tests share a fixture with one card and five target rows. They send mouse events to the
// rows by hand and pass the elapsed time to the fades, so no real clock is involved.
class Pruning : public formstest::GuiFixture {};

TEST_F(Pruning, ListedPropertiesGoLookDefinitionsStay) {
  std::set<std::string> names;
  Gui::Core::makePropertyPruneList(names);
  // Pins the size of the list, so adding or dropping a name has to change this number too.
  EXPECT_EQ(names.size(), 98u);
  EXPECT_FALSE(names.count("Text") || names.count("Visible") || names.count("UnifiedAreaRect") || names.count("Image"));
  writeLayout("P", Win{"DefaultWindow",
                       "P",
                       {{"Area", formstest::area(10, 10, 300, 200)}},
                       {{"TaharezLook/Button", "Button1", {{"Text", "go"}}},
                        {"DefaultWindow", "Box", {}, {{"Lumora/Editbox", "Edit1"}}}}});
  CEGUI::Window* form = loadUnderSheet("P");
  CEGUI::Window* box = Compat::getWindow("P/Box");
  // A look property named like a listed one.
  box->removeProperty("Font");
  CEGUI::PropertyDefinition<CEGUI::String> lookFont("Font", "", "", "Lumora", false, false, "", "");
  // addProperty throws when the name is already taken, which is why the built-in Font went first.
  // The window keeps only a pointer to this local definition, so it must be taken off again before
  // the test returns.
  box->addProperty(&lookFont);
  Gui::Core::pruneWindowProperties(names, form);
  // Form, child and grandchild: the walk has to pass through Box to reach Edit1, although Box
  // itself keeps its planted Font.
  for (CEGUI::Window* w : {form, Compat::getWindow("P/Button1"), Compat::getWindow("P/Box/Edit1")}) {
    EXPECT_FALSE(w->isPropertyPresent("Alpha")) << w->getName();
    EXPECT_FALSE(w->isPropertyPresent("Font")) << w->getName();
    EXPECT_TRUE(w->isPropertyPresent("Text")) << w->getName();
    EXPECT_TRUE(w->isPropertyPresent("Visible")) << w->getName();
  }
  // An edit box's own property, so the list reaches beyond what plain windows have.
  EXPECT_FALSE(Compat::getWindow("P/Box/Edit1")->isPropertyPresent("MaxTextLength"));
  EXPECT_TRUE(box->isPropertyPresent("Font"));
  EXPECT_FALSE(box->isPropertyPresent("Alpha"));
  // Still lays out and renders.
  form->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0.5f, 0), CEGUI::UDim(0.5f, 0)));
  // Half of the 1024 by 768 parent on each axis.
  EXPECT_EQ(form->getPixelSize(), CEGUI::Sizef(512, 384));
  EXPECT_EQ(Compat::getWindow("P/Button1")->getText(), "go");
  CEGUI::System::getSingleton().renderAllGUIContexts();
  // lookFont dies at the end of this scope, so the window must not keep pointing to it.
  box->removeProperty("Font");
  // A null window is accepted and nothing happens.
  Gui::Core::pruneWindowProperties(names, nullptr);
}

class Tooltips : public formstest::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    screen = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Root");
    // Plain pixel sizes with no relative part, so the positions expected below can be worked out
    // directly from the layouts.
    screen->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 1024), CEGUI::UDim(0, 768)));
    sheet()->addChild(screen);
    // The card is 100 wide and 50 high; every expected position below rests on this size.
    writeLayout("Tip", Win{"DefaultWindow", "Tip", {{"Area", formstest::area(0, 0, 100, 50)}}});
    writeLayout("T", Win{"DefaultWindow",
                         "T",
                         {{"Area", formstest::area(0, 0, 1024, 768)}},
                         {{"DefaultWindow", "Row1", {{"Area", formstest::area(300, 100, 200, 30)}}},
                          {"DefaultWindow", "Row2", {{"Area", formstest::area(300, 700, 200, 30)}}},
                          {"DefaultWindow", "Edge", {{"Area", formstest::area(800, 100, 200, 30)}}},
                          {"DefaultWindow", "Corner", {{"Area", formstest::area(950, 750, 74, 18)}}},
                          {"DefaultWindow", "Left", {{"Area", formstest::area(40, 100, 200, 30)}}}}});
    loadUnderSheet("T");
    tip.loadLayout("Tip", "");
    sheet()->addChild(tip.getCeguiWindow());
  }
  // tip is a member and is destroyed only after this call returns, so it gives up its targets and
  // detaches before the base class tears down.
  void TearDown() override {
    tip.removeAllTargets();
    tip.detach();
    GuiFixture::TearDown();
  }
  // Fires the event straight at the named window, which must exist. The cursor does not move, so a
  // test that cares about its position injects that separately.
  void fire(const char* target, const CEGUI::String& event) {
    CEGUI::Window* w = Compat::getWindow(target);
    CEGUI::MouseEventArgs args(w);
    w->fireEvent(event, args, CEGUI::Window::EventNamespace);
  }
  CEGUI::Window* screen = nullptr;
  Tooltip tip;
};

TEST_F(Tooltips, TargetsAndFades) {
  EXPECT_TRUE(tip.addTarget("T/Row1", Tooltip::PlaceRight));
  EXPECT_TRUE(tip.addTarget("T/Row1", Tooltip::PlaceLeft));
  // The second add answered true but changed nothing: the first tag stays.
  EXPECT_EQ(tip.targetTag("T/Row1"), Tooltip::PlaceRight);
  // No such window in the layout, so the name is refused and not remembered.
  EXPECT_FALSE(tip.addTarget("T/Row9", 1));
  EXPECT_FALSE(tip.hasTarget("T/Row9"));
  fire("T/Row1", CEGUI::Window::EventMouseEntersSurface);
  EXPECT_EQ(tip.getState(), Tooltip::FadingIn);
  CEGUI::Window* window = tip.getCeguiWindow();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->getAlpha(), 0.0f);
  // Row1 covers x from 300 to 500, so a card on its right starts at 500, level with the row's top
  // at 100.
  EXPECT_EQ(window->getUnclippedOuterRect().get().getPosition(), CEGUI::Vector2f(500, 100));
  // The whole default fade-in is 0.2 seconds, which is why 0.1 seconds further down gives an alpha
  // of 0.5.
  tip.update(0.2f);
  EXPECT_EQ(tip.getState(), Tooltip::Idle);
  EXPECT_EQ(window->getAlpha(), 1.0f);
  // A press on the target starts the fade-out.
  fire("T/Row1", CEGUI::Window::EventMouseButtonDown);
  EXPECT_EQ(tip.getState(), Tooltip::FadingOut);
  // Fading out takes 0.3 seconds by default, so this is exactly half way.
  tip.update(0.15f);
  EXPECT_NEAR(window->getAlpha(), 0.5f, 1e-5);
  tip.update(0.15f);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(tip.getState(), Tooltip::Idle);
  // The Root's update drives registered tooltips.
  Gui::Core::Root::getSingleton()->addTooltip("Tip", &tip);
  fire("T/Row1", CEGUI::Window::EventMouseEntersSurface);
  Gui::Core::Root::getSingleton()->updateAll(0.1f);
  EXPECT_NEAR(window->getAlpha(), 0.5f, 1e-5);
  Gui::Core::Root::getSingleton()->removeTooltip("Tip");
  tip.removeTarget("T/Row1");
  fire("T/Row1", CEGUI::Window::EventMouseButtonDown);
  // The press no longer reaches the card once its target is removed, so the half-done fade-in from
  // above is still the state.
  EXPECT_EQ(tip.getState(), Tooltip::FadingIn);
}

TEST_F(Tooltips, LeftPlacementMovesUpNearTheBottom) {
  tip.addTarget("T/Row1", Tooltip::PlaceLeft);
  tip.addTarget("T/Row2", Tooltip::PlaceLeft);
  context().injectMousePosition(350, 110);
  fire("T/Row1", CEGUI::Window::EventMouseEntersSurface);
  EXPECT_EQ(tip.getShowPosition(), CEGUI::Vector2f(200, 100));
  context().injectMousePosition(350, 720);
  fire("T/Row2", CEGUI::Window::EventMouseEntersSurface);
  // The left edge is 300 - 100 = 200 as for Row1, but the card sits 30 above Row2's top at 700,
  // even though 700 + 50 = 750 would still fit into 768.
  EXPECT_EQ(tip.getShowPosition(), CEGUI::Vector2f(200, 670));
  // A fade-in of 0 ends at the first update.
  tip.setFadeTimes(0, 0);
  fire("T/Row2", CEGUI::Window::EventMouseEntersSurface);
  EXPECT_EQ(tip.getCeguiWindow()->getAlpha(), 0.0f);
  tip.update(0.01f);
  EXPECT_EQ(tip.getCeguiWindow()->getAlpha(), 1.0f);
}

// A card stays inside the main window: it goes left of a target at the right edge and is
// moved in where it would stick out, but never over its own target (whose clicks it would
// take): left of a target at the left edge it keeps its place.
TEST_F(Tooltips, CardsStayInsideTheMainWindow) {
  // Row1 has room on its right: 500 + 100 = 600. Edge ends at 1000 and the card would reach 1100,
  // past 1024, so it goes left to 800 - 100 = 700. Corner goes left to 950 - 100 = 850, and 750 +
  // 50 = 800 is too low, so its top becomes 768 - 50 = 718. Left gives 40 - 100 = -60 and stays
  // there, because a card moved to 0 would cover the target from 40 on.
  const struct {
    const char* target;
    int tag;
    CEGUI::Vector2f at;
  } cases[] = {
      {"T/Row1", Tooltip::PlaceRight, {500, 100}},
      {"T/Edge", Tooltip::PlaceRight, {700, 100}},
      {"T/Corner", Tooltip::PlaceRight, {850, 718}},
      {"T/Left", Tooltip::PlaceLeft, {-60, 100}},
  };
  for (const auto& c : cases) {
    tip.removeAllTargets();
    tip.addTarget(c.target, c.tag);
    // The same cursor position for each case, so the results differ only through target and tag.
    context().injectMousePosition(10, 110);
    fire(c.target, CEGUI::Window::EventMouseEntersSurface);
    const CEGUI::Rectf shown = tip.getCeguiWindow()->getUnclippedOuterRect().get();
    EXPECT_EQ(shown.getPosition(), c.at) << c.target;
    // Only the right and bottom edges are bounded, since the Left case sticks out on the left on
    // purpose.
    EXPECT_LE(shown.right(), 1024.0f) << c.target;
    EXPECT_LE(shown.bottom(), 768.0f) << c.target;
  }
}

}  // namespace
