// Notice texts from the server, any bytes (GBK with lone lead bytes): the notice box's
// line layout and the pieces it converts, and the ticker's passes over them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "stagecore/CUtility.h"
#include "vela_forms/core/GuiWndNotice.h"

namespace {

// Built once for the whole run, because CEGUI's singletons last across inputs. The factory is a
// member so that the pointer handed to the factory manager stays valid.
struct Harness {
  Harness() {
    CEGUI::NullRenderer& renderer = CEGUI::NullRenderer::create();
    CEGUI::System::create(renderer, nullptr, nullptr, nullptr, nullptr, "", "/dev/null");
    // Must come before the ticker's createWindow, which finds its window type through this
    // registration.
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&factory);
    CEGUI::Window* sheet = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Sheet");
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(sheet);
    ticker = static_cast<::Gui::CGuiWndStageNotice*>(
        CEGUI::WindowManager::getSingleton().createWindow("GuiWndStageNotic", "CGuiWndStageNotice"));
    ticker->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 500), CEGUI::UDim(0, 30)));
    sheet->addChild(ticker);
  }
  ::Gui::CGuiWndStageNoticeFactory factory;
  ::Gui::CGuiWndStageNotice* ticker = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness gui;
  const std::string text(reinterpret_cast<const char*>(data), size);

  size_t covered = 0;
  for (const ::Gui::NoticeLine& line : ::Gui::noticeLines(text, 12, 30)) {
    // Gaps between lines are allowed, but an empty line, an overlap or a reach past the text
    // aborts.
    if (line.length == 0 || line.start < covered || line.start + line.length > text.size()) std::abort();
    // `covered` is 0 only for the first line, which may hold 12 bytes; later ones may hold 30.
    if (line.length > (covered == 0 ? 12u : 30u)) std::abort();
    Ci::CUtility::mbc2CeguiString(text.substr(line.start, line.length));
    covered = line.start + line.length;
  }

  gui.ticker->showNotice(text, size % 2 ? 60 : 0);
  // Forty steps of 0.5 add up to 20 on the ticker's clock.
  for (int i = 0; i < 40; ++i) {
    gui.ticker->updateNotice(0.5f);
    gui.ticker->buildDrawList();
  }
  // The ticker is shared, so its text must not reach the next input.
  gui.ticker->clear();
  return 0;
}
