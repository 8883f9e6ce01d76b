// Rich-text markup: any GBK text typed, linked or shown writes itself as CEGUI markup
// that CEGUI lays out and draws, and reads back as chat text, without fault.
#include <cstdint>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "stagecore/CCiCoreUiExMultiEdit.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/UiAniMgr.h"

namespace {

// Members are constructed before the constructor body runs, so both factories and aniMgr exist
// before CEGUI starts. In the body, System::create must come first, because the manager singletons
// used after it exist only from then on.
struct Gui {
  Gui() {
    CEGUI::NullRenderer& renderer = CEGUI::NullRenderer::create();
    CEGUI::System::create(renderer, nullptr, nullptr, nullptr, nullptr, "", "/dev/null");
    // The cast holds because a null resource provider makes CEGUI create its default one.
    auto* rp = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    rp->setResourceGroupDirectory("dejavu", "/usr/share/fonts/truetype/dejavu/");
    CEGUI::FontManager::getSingleton().createFreeTypeFont("Dejavu", 12, true, "DejaVuSans.ttf", "dejavu");
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&editFactory);
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&showFactory);
    root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "FuzzRoot");
    root->setSize(CEGUI::USize(CEGUI::UDim(0, 400), CEGUI::UDim(0, 300)));
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(root);
  }
  Ci::CCiCoreUiExMultiEditFactory editFactory;
  Ci::CCiCoreUiExShowFactory showFactory;
  CEGUI::Window* root = nullptr;
  Ci::CUiAniMgr aniMgr;
};

Gui& gui() {
  static Gui* g = new Gui;  // kept to the end of the process, as CEGUI's singletons are
  return *g;
}

// The input as up to five texts separated by byte 1.
std::vector<std::string> texts(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i) {
    // The bytes 'a', 1, 'b' give "a" and "b". Once five texts exist, a further byte 1 is kept as
    // ordinary text in the last one.
    if (data[i] == 1 && out.size() < 5)
      out.emplace_back();
    else
      out.back() += static_cast<char>(data[i]);
  }
  // Pads with empty texts, so t[0] to t[4] exist even for empty input.
  out.resize(5);
  return out;
}

void draw() {
  // Without the mark, the context could reuse the geometry it already queued and not draw its
  // windows again.
  CEGUI::System::getSingleton().getDefaultGUIContext().markAsDirty();
  CEGUI::System::getSingleton().renderAllGUIContexts();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Gui& g = gui();
  const std::vector<std::string> t = texts(data, size);
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();

  auto* edit = static_cast<Ci::CCiCoreUiExMultiEdit*>(wm.createWindow(Ci::CCiCoreUiExMultiEdit::WidgetTypeName));
  edit->setSize(CEGUI::USize(CEGUI::UDim(0, 120), CEGUI::UDim(0, 60)));
  g.root->addChild(edit);
  edit->init(&g.aniMgr);
  edit->setFont("1", "Dejavu", "FFFFFFFF");
  edit->insertText(t[0]);
  edit->insertLink("", "FFFF0000", t[1], t[2]);
  edit->insertText(t[3]);
  draw();
  const std::string message = edit->getNetProtocolMsg();
  // An empty fifth text hands the window its own filter text back; otherwise the replacement is
  // unrelated text, whose length need not match.
  edit->replaceLawlessWord(t[4].empty() ? edit->getShowContentForFilter() : t[4]);
  draw();

  auto* show = static_cast<Ci::CCiCoreUiExShow*>(wm.createWindow(Ci::CCiCoreUiExShow::WidgetTypeName));
  show->setSize(CEGUI::USize(CEGUI::UDim(0, 150), CEGUI::UDim(0, 80)));
  g.root->addChild(show);
  show->init(&g.aniMgr);
  show->setMaxRow(3);
  // The middle row shows what the edit window produced as its message, so the output of one widget
  // becomes the input of the other. Three rows are inserted, as many as the limit set above.
  for (const std::string& row : {t[0], message, t[4]}) {
    show->insertBeginRow();
    show->insertText("Dejavu", "FFFFFFFF", row);
    show->insertLink("Dejavu", "FF00FF00", "", "", t[1], t[2]);
    show->insertEndRow();
  }
  draw();
  show->cleanFirst();
  draw();

  wm.destroyWindow(show);
  wm.destroyWindow(edit);
  // CEGUI's destroyWindow only moves a window to the dead pool. The GUI lives as long as the
  // process, so without this call dead windows would pile up from input to input.
  wm.cleanDeadPool();
  return 0;
}
