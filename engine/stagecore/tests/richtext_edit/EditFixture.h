/*
 * Builds the setting for tests of the concrete edits. The environment adds the scrollbar scheme
 * and two window factories once per program; the fixture template makes a fresh root window,
 * animation manager and edit of 200x200 pixels for each test. Input goes through the GUI context,
 * and results are read from the items, their key frames or the rendered vertices. A derived
 * fixture calls init on the edit and activates it after this SetUp.
 */
#pragma once
// The rich-text fixture plus the TaharezLook scheme (for its vertical scrollbar) and
// the factories of the concrete edits; a fixture that places one edit at (10, 20).
#include <algorithm>
#include <string>
#include <vector>

#include "richtext/RichFixture.h"
#include "stagecore/CCiCoreUiExMultiEdit.h"
#include "stagecore/CCiCoreUiExSingleEdit.h"
#include "stagecore/UiAni.h"

namespace editest {

using richtest::VertexPeek;
using Item = Ci::CCiCoreUiExEdit::ItemObject;

constexpr float kLeft = 10, kTop = 20;  // where the edit sits on the screen
// The size of RichSet/Caret, which SetUp makes the cursor image. Expected caret positions are
// worked out from it, so the two must agree.
constexpr float kCaretW = 2, kCaretH = 14;
const char* const kScrollbarType = "TaharezLook/VerticalScrollbar";

class EditEnv : public richtest::CeguiEnv {
 public:
  void SetUp() override {
    // Must come first: it creates gui, which the next lines use.
    richtest::CeguiEnv::SetUp();
    gui->useDebianData();
    gui->loadScheme("TaharezLook.scheme");
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&multiFactory);
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&singleFactory);
  }
  void TearDown() override {
    // CEGUI holds plain pointers to these member factories, so they are taken out before the base
    // TearDown resets gui.
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(Ci::CCiCoreUiExMultiEdit::WidgetTypeName);
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(Ci::CCiCoreUiExSingleEdit::WidgetTypeName);
    richtest::CeguiEnv::TearDown();
  }
  Ci::CCiCoreUiExMultiEditFactory multiFactory;
  Ci::CCiCoreUiExSingleEditFactory singleFactory;
};

template <class Edit>
class EditWindowTest : public ::testing::Test {
 public:
  void SetUp() override {
    aniMgr = new Ci::CUiAniMgr;
    // Every press is a press: no double clicks out of quick test presses.
    ctx().setMouseButtonMultiClickTolerance(CEGUI::Sizef(0, 0));
    CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
    root = wm.createWindow("DefaultWindow", "EditRoot");
    ctx().setRootWindow(root);
    edit = static_cast<Edit*>(wm.createWindow(Edit::WidgetTypeName, "Edit"));
    edit->setPosition(CEGUI::UVector2(CEGUI::UDim(0, kLeft), CEGUI::UDim(0, kTop)));
    root->addChild(edit);
    resize(200, 200);
    edit->setFont("1", "Dejavu", "FFFFFFFF");
    edit->setCursorImage("RichSet", "Caret");
    edit->setClickCallBack([this](CEGUI::MouseEventArgs& e) { clicks.push_back(e.button); });
  }
  void TearDown() override {
    // The context is shared by all tests, and one that stops in the middle of a drag would leave
    // the button down for the next.
    ctx().injectMouseButtonUp(CEGUI::LeftButton);
    ctx().setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    // destroyWindow just moves windows to the dead pool; this deletes them. It comes before the
    // manager goes, because items in the edit may still have animations there.
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    delete aniMgr;
    ctx().setMouseButtonMultiClickTolerance(CEGUI::GUIContext::DefaultMouseButtonMultiClickTolerance);
  }
  static CEGUI::GUIContext& ctx() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
  void resize(float w, float h) { edit->setSize(CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h))); }
  void faces(int n, const char* image = "Face") {
    // A failed ASSERT leaves this helper, not the test that called it.
    for (int i = 0; i < n; ++i) ASSERT_EQ(edit->insertImage("RichSet", image, ""), 0);
  }
  void key(CEGUI::Key::Scan k, int times = 1) {
    for (int i = 0; i < times; ++i) {
      ctx().injectKeyDown(k);
      ctx().injectKeyUp(k);
    }
  }
  // Mouse at a point of the edit (window coordinates).
  void moveTo(float x, float y) { ctx().injectMousePosition(kLeft + x, kTop + y); }
  void click(float x, float y, CEGUI::MouseButton b = CEGUI::LeftButton) {
    moveTo(x, y);
    ctx().injectMouseButtonDown(b);
    ctx().injectMouseButtonUp(b);
  }
  void render() {
    // Forces the geometry to be built again, so the vertices show the present state.
    edit->invalidate();
    CEGUI::System::getSingleton().renderAllGUIContexts();
  }
  const std::vector<Item*>& items() { return edit->getItems(); }
  // The Position key frames of the animated image at the index.
  std::vector<std::string> positionFrames(int index) {
    std::vector<std::string> out;
    // The cast is unchecked: the index must be that of an animated image.
    auto* ani = static_cast<Ci::CCiCoreUiExEdit::ItemImageAni*>(items()[index])->ani;
    if (!ani) return out;
    auto* prop = dynamic_cast<Ci::CUiAniProp<std::string>*>(ani->getProp("Position"));
    if (!prop) return out;
    for (const auto& f : prop->getKeyFrames()) out.push_back(std::to_string(f.time) + " " + f.value);
    return out;
  }
  // Smallest x and y of the quad with the index among the window's vertices.
  CEGUI::Vector2f quadMin(size_t quad) {
    const auto& v = VertexPeek::of(edit);
    CEGUI::Vector2f m(1e9f, 1e9f);
    // A quad is two triangles, six vertices: quad 3 covers vertices 18 to 23. An index past the
    // end leaves 1e9 in both fields.
    for (size_t i = quad * 6; i < quad * 6 + 6 && i < v.size(); ++i) {
      m.d_x = std::min(m.d_x, v[i].position.d_x);
      m.d_y = std::min(m.d_y, v[i].position.d_y);
    }
    return m;
  }

  Ci::CUiAniMgr* aniMgr = nullptr;
  CEGUI::Window* root = nullptr;
  Edit* edit = nullptr;
  std::vector<CEGUI::MouseButton> clicks;
};

inline const CEGUI::Colour kBlue(0, 0, 1, 1);
inline const CEGUI::Colour kWhite(1, 1, 1, 1);

}  // namespace editest
