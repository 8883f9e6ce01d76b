#pragma once
// CEGUI under the null renderer for the rich-text tests: fonts "Dejavu" (DejaVu Sans)
// and "simhei" (WenQuanYi Micro Hei), images RichSet/Face (20x18), RichSet/Wide
// (32x16) and RichSet/Caret (2x14) on a null texture, an edit window with a row layout.
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/GeometryBuffer.h>
#include <CEGUI/RendererModules/Null/Renderer.h>
#include <gtest/gtest.h>

#include "CaptureLog.h"
#include "oskit/Clipboard.h"
#include "stagecore/CCiCoreUiExEdit.h"
#include "stagecore/CUtility.h"
#include "stagecore/UiAniMgr.h"
#include "support/NullGui.h"

namespace richtest {

// The vertices a window's geometry holds under the null renderer.
struct VertexPeek : CEGUI::NullGeometryBuffer {
  static const std::vector<CEGUI::Vertex>& of(CEGUI::Window* w) {
    auto& buffer = static_cast<CEGUI::NullGeometryBuffer&>(w->getGeometryBuffer());
    return buffer.*(&VertexPeek::d_vertices);
  }
};

// An edit with the simplest layout: items in one row from the left, the caret after
// the item before it.
class RowEdit : public Ci::CCiCoreUiExEdit {
 public:
  static inline const CEGUI::String WidgetTypeName{"RichTestRowEdit"};
  RowEdit(const CEGUI::String& type, const CEGUI::String& name) : Ci::CCiCoreUiExEdit(type, name) {}
  void _updateShow() override {
    float x = 0;
    for (ItemObject* item : items) {
      item->left = x;
      item->top = 0;
      item->right = x + item->width;
      item->bottom = item->height;
      x = item->right;
    }
    caretX = caret > 0 ? items[caret - 1]->right : 0;
    caretY = 0;
    ++layouts;
  }
  void select(int from, int to) {
    selectStart = from;
    selectEnd = to;
  }
  bool hasSelection() const { return isSelect(); }
  int layouts = 0;
};

inline CaptureFactory& logs() {
  static CaptureFactory f;
  return f;
}

class CeguiEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    createCommonMgr(&logs());
    gui = std::make_unique<testsupport::NullGui>(logName());
    CEGUI::DefaultResourceProvider& rp = gui->resources();
    rp.setResourceGroupDirectory("dejavu", "/usr/share/fonts/truetype/dejavu/");
    rp.setResourceGroupDirectory("wqy", "/usr/share/fonts/truetype/wqy/");
    CEGUI::FontManager::getSingleton().createFreeTypeFont("Dejavu", 12, true, "DejaVuSans.ttf", "dejavu");
    CEGUI::FontManager::getSingleton().createFreeTypeFont("simhei", 12, true, "wqy-microhei.ttc", "wqy");
    CEGUI::Texture& tex = gui->renderer().createTexture("RichTex", CEGUI::Sizef(64, 64));
    testsupport::addImage("RichSet/Face", tex, 0, 0, 20, 18);
    testsupport::addImage("RichSet/Wide", tex, 20, 0, 52, 16);
    testsupport::addImage("RichSet/Caret", tex, 60, 0, 62, 14);
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&editFactory);
    CEGUI::WindowFactoryManager::addFactory<CEGUI::TplWindowFactory<RowEdit>>();
  }
  void TearDown() override {
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(Ci::CCiCoreUiExEdit::WidgetTypeName);
    gui.reset();
  }
  // CEGUI's log in the build tree, one per test program.
  static std::string logName() { return std::string(program_invocation_short_name) + "_cegui.log"; }
  std::unique_ptr<testsupport::NullGui> gui;
  Ci::CCiCoreUiExEditFactory editFactory;
};

// A root window, an animation manager and one active RowEdit with font "Dejavu".
class EditTest : public ::testing::Test {
 public:
  void SetUp() override {
    logs().mgr.log.lines.clear();
    Os::clearClipboard();
    aniMgr = new Ci::CUiAniMgr;
    root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "RichRoot");
    ctx().setRootWindow(root);
    edit = static_cast<RowEdit*>(CEGUI::WindowManager::getSingleton().createWindow(RowEdit::WidgetTypeName, "Edit"));
    root->addChild(edit);
    edit->init(aniMgr);
    edit->setFont("1", "Dejavu", "FFFFFFFF");
    edit->setInputCallBack([this](Ci::_tInputStat* s) { stats.push_back(*s); });
    edit->activate();
  }
  void TearDown() override {
    ctx().setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    delete aniMgr;
  }
  static CEGUI::GUIContext& ctx() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
  void press(CEGUI::Key::Scan key, bool ctrl = false) {
    if (ctrl) ctx().injectKeyDown(CEGUI::Key::LeftControl);
    ctx().injectKeyDown(key);
    ctx().injectKeyUp(key);
    if (ctrl) ctx().injectKeyUp(CEGUI::Key::LeftControl);
  }
  void type(const std::u32string& text) {
    for (char32_t c : text) ctx().injectChar(c);
  }
  // The content as the word filter sees it.
  std::string content() { return edit->getShowContentForFilter(); }
  // Names of the animations attached to the edit.
  std::vector<std::string> aniNames() {
    std::vector<std::string> out;
    auto& map = aniMgr->_getWndAniMap();
    auto it = map.find(edit);
    if (it != map.end())
      for (Ci::CUiAni* ani : it->second) out.push_back(ani->getName());
    return out;
  }

  Ci::CUiAniMgr* aniMgr = nullptr;
  CEGUI::Window* root = nullptr;
  RowEdit* edit = nullptr;
  std::vector<Ci::_tInputStat> stats;
};

inline std::string mbc(const CEGUI::String& s) { return Ci::CUtility::CeguiString2mbc(s); }
inline CEGUI::String cs(const char* gbk) { return Ci::CUtility::mbc2CeguiString(gbk); }

// One animation with one image frame; its name is the first attribute.
inline std::string starXml(const char* name = "Star") {
  return std::string("<Ani Name=\"") + name +
         "\" TotalTime=\"300\" InitPlay=\"True\"><Prop Name=\"Image\"><Key Time=\"0\" "
         "Imageset=\"set:RichSet image:Face\"/></Prop></Ani>";
}

}  // namespace richtest
