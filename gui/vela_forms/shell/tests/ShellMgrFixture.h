#pragma once
// The window manager over the staged layouts, for the shell windows it creates on request:
// the layouts can be replaced one by one, and the manager's tick is driven by hand.

#include <map>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiMgr.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/Window.h"

namespace formstest {

class ShellMgr : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    if (HasFatalFailure()) return;
    gTickElapsed = 0;
    // Presses follow each other faster than any double click: each one stays a press.
    context().setMouseButtonMultiClickTimeout(-1.0f);
  }
  void TearDown() override {
    destroyGui(m_mgr);
    m_mgr = nullptr;
    GuiFixture::TearDown();
  }

  // The staged layouts, those named replaced by the given ones, then createGui.
  void create(const std::map<std::string, Win>& replaced = {}) {
    ASSERT_NO_FATAL_FAILURE(writeLayoutsFrom(std::string(VELA_FORMS_ENGINE_GUI) + "layouts/"));
    for (const auto& layout : replaced) writeLayout(layout.first, layout.second);
    m_mgr = static_cast<CGuiFormMgr*>(createGui(&m_uiMgrToken));
    ASSERT_NE(m_mgr, nullptr);
  }

  // The staged "Skin2" in place of the fixture's own.
  void useStagedSkin() {
    Ci::CeguiCompat::destroyImageset("Skin2");
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin2.imageset", "imagesets"));
  }

  // One tick of the manager per call, of `seconds` each.
  void tick(int count = 1, float seconds = 0.2f) {
    for (int i = 0; i < count; ++i) m_mgr->update(seconds);
  }

  static CEGUI::Window* cegui(const std::string& name) { return Gui::Core::Window::findCeguiWindow(name); }
  // A window's text as GBK; "<none>" when the window is missing.
  static std::string text(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    return window ? Ci::CUtility::CeguiString2mbc(window->getText()) : "<none>";
  }
  static bool visible(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    return window && window->isEffectiveVisible();
  }
  static CEGUI::Rectf rect(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    return window ? window->getUnclippedOuterRect().get() : CEGUI::Rectf();
  }

  // A left press and release at a point of the screen.
  void click(float x, float y) {
    context().injectMousePosition(x, y);
    context().injectMouseButtonDown(CEGUI::LeftButton);
    context().injectMouseButtonUp(CEGUI::LeftButton);
  }
  void clickCentre(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    click((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
  }
  // A click that counts as a single click however soon it follows the last one: CEGUI
  // counts presses on one window as double and triple clicks until one lands elsewhere.
  void press(const std::string& name) {
    click(1, 1);
    clickCentre(name);
  }
  // A left-button drag of a form from a bare point near its bottom-left corner by (dx, dy):
  // the form ends moved by as much.
  void dragForm(const std::string& name, float dx, float dy) {
    const CEGUI::Rectf before = rect(name);
    const float x = before.left() + 5, y = before.bottom() - 5;
    context().injectMousePosition(x, y);
    ASSERT_EQ(context().getWindowContainingMouse(), cegui(name));
    context().injectMouseButtonDown(CEGUI::LeftButton);
    context().injectMousePosition(x + dx, y + dy);
    context().injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_FLOAT_EQ(rect(name).left(), before.left() + dx);
    EXPECT_FLOAT_EQ(rect(name).top(), before.top() + dy);
  }
  // A key pressed on an activated window.
  void key(const std::string& window, CEGUI::Key::Scan scan) {
    if (CEGUI::Window* w = cegui(window)) w->activate();
    context().injectKeyDown(scan);
    context().injectKeyUp(scan);
  }
  CEGUI::Window* modalWindow() const { return Ci::CeguiCompat::getModalWindow(); }

  CGuiFormMgr* m_mgr = nullptr;
  // An engine UI manager never created: the rich-text widgets find no animation manager.
  Ci::CUiMgr m_uiMgrToken{nullptr};
};

// Calls of a listener, one text each.
struct CallLog {
  std::vector<std::string> calls;
  void add(const std::string& call) { calls.push_back(call); }
  size_t count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

}  // namespace formstest
