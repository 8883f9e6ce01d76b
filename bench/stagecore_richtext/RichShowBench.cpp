// Cost of one message row (40 characters and an image) added to the display window and
// drawn: on a window holding its 500-row limit next to an empty one.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "MedianRatio.h"
#include "stagecore/CCiCoreUiExShow.h"

namespace {

using Show = Ci::CCiCoreUiExShow;

// Times one message row being added to a Show widget and drawn through CEGUI's null renderer. One
// process-wide Gui brings CEGUI up on first use; every benchmark makes its own widget through it,
// feeds it with addRow, renders all GUI contexts and drops the widget again. The exit code depends
// on a single ratio, the window limited to 500 rows against the one limited to 40. The
// empty-window run is reported but takes no part in that check.
const char* const kText = "The quick brown fox jumps over a lazy dog";  // 40 characters and a dot

class Gui {
 public:
  Gui() {
    CEGUI::NullRenderer& renderer = CEGUI::NullRenderer::create();
    renderer.setDisplaySize(CEGUI::Sizef(800, 600));
    // A null resource provider makes CEGUI create its DefaultResourceProvider, which the cast on
    // the next line relies on.
    CEGUI::System::create(renderer, nullptr, nullptr, nullptr, nullptr, "", "/tmp/stagecore_richtext_bench.log");
    auto* rp = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    // The group directories and the default groups must be set before the scheme and font load,
    // since those are found by bare file name.
    rp->setResourceGroupDirectory("schemes", CEGUI_DATA_DIR "schemes/");
    rp->setResourceGroupDirectory("imagesets", CEGUI_DATA_DIR "imagesets/");
    rp->setResourceGroupDirectory("fonts", CEGUI_DATA_DIR "fonts/");
    rp->setResourceGroupDirectory("looknfeels", CEGUI_DATA_DIR "looknfeel/");
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("imagesets");
    CEGUI::Font::setDefaultResourceGroup("fonts");
    CEGUI::Scheme::setDefaultResourceGroup("schemes");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("looknfeels");
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    CEGUI::FontManager::getSingleton().createFreeTypeFont("Dejavu", 12, true, "DejaVuSans.ttf", "fonts");
    CEGUI::Texture& tex = renderer.createTexture("BenchTex", CEGUI::Sizef(64, 64));
    // addRow passes this name in its two halves, "Bench" and "Face".
    auto& image =
        static_cast<CEGUI::BasicImage&>(CEGUI::ImageManager::getSingleton().create("BasicImage", "Bench/Face"));
    image.setTexture(&tex);
    image.setArea(CEGUI::Rectf(0, 0, 20, 18));
    // CEGUI keeps this pointer, so the factory is a member and is unregistered in the destructor
    // before it goes away.
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&factory);
    root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "BenchRoot");
    ctx().setRootWindow(root);
  }
  // Tears down in reverse. destroyWindow only queues a window, so the dead pool is emptied while
  // the widget factory is still registered. The renderer pointer is fetched first because
  // System::destroy leaves the renderer alive but takes away the way to reach it.
  ~Gui() {
    ctx().setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(Show::WidgetTypeName);
    CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
    CEGUI::System::destroy();
    CEGUI::NullRenderer::destroy(*static_cast<CEGUI::NullRenderer*>(renderer));
  }
  static CEGUI::GUIContext& ctx() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
  Show* makeShow() {
    // Sibling names must be unique in CEGUI, so a widget has to go through dropShow before the
    // next one is made.
    auto* show = static_cast<Show*>(CEGUI::WindowManager::getSingleton().createWindow(Show::WidgetTypeName, "Show"));
    root->addChild(show);
    show->init(static_cast<Ci::CUiAniMgr*>(nullptr), "TaharezLook/VerticalScrollbar", "Bar", 20, nullptr);
    return show;
  }
  void dropShow(Show* show) {
    CEGUI::WindowManager::getSingleton().destroyWindow(show);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
  }

  Ci::CCiCoreUiExShowFactory factory;
  CEGUI::Window* root = nullptr;
};

Gui& gui() {
  static Gui g;
  return g;
}

void addRow(Show* show) {
  show->insertBeginRow();
  // Copies exactly the first 40 characters, so the row ends in "do".
  show->insertText("Dejavu", "FFFFFFFF", std::string(kText, 40));
  show->insertImage("Bench", "Face");
  show->insertEndRow();
}

// A window at its row limit (the argument; 500 is the default limit). About 30 rows
// fill the view, so 40 rows show the drawing of a full view without a long history.
void BM_RowOnFullWindow(benchmark::State& state) {
  Show* show = gui().makeShow();
  show->setMaxRow(static_cast<int>(state.range(0)));
  // Fills up to the limit before timing starts, so every timed row arrives at a window already
  // given that many.
  for (int i = 0; i < show->getMaxRow(); ++i) addRow(show);
  for (auto _ : state) {
    addRow(show);
    CEGUI::System::getSingleton().renderAllGUIContexts();
  }
  state.counters["rows"] = static_cast<double>(show->getRows().size());
  gui().dropShow(show);
}
BENCHMARK(BM_RowOnFullWindow)->Arg(500)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_RowOnEmptyWindow(benchmark::State& state) {
  Show* show = gui().makeShow();
  for (auto _ : state) {
    // Emptying the window is kept off the clock; only the row and the drawing count.
    state.PauseTiming();
    show->clean();
    state.ResumeTiming();
    addRow(show);
    CEGUI::System::getSingleton().renderAllGUIContexts();
  }
  state.counters["rows"] = static_cast<double>(show->getRows().size());
  gui().dropShow(show);
}
BENCHMARK(BM_RowOnEmptyWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

// The cost of a row must not grow with the history.
int main(int argc, char** argv) {
  // With a median of 10 us at 40 rows, 500 rows may take up to 14 us.
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_RowOnFullWindow/500_median", "BM_RowOnFullWindow/40_median", 1.4}});
}
