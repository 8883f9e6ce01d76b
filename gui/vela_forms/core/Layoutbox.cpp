// The layout boxes windows make for their "LayoutAutoLoad" children.
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

namespace Compat = Ci::CeguiCompat;

Layoutbox::Layoutbox() = default;

Layoutbox::~Layoutbox() {
  detach();
  m_layoutNames.clear();
  m_loadedWindows.clear();
}

void Layoutbox::place(CEGUI::Window* window, CEGUI::Window* placeholder) {
  CEGUI::Window* parent = placeholder->getParent();
  // The area is relative to the parent, so the window must share the placeholder's parent for the
  // copied area to give the same rectangle.
  if (parent && window && window->getParent() != parent) parent->addChild(window);
  window->setArea(placeholder->getArea());
  window->moveToFront();
}

void Layoutbox::onAttached() {
  CEGUI::Window* placeholder = getCeguiWindow();
  if (!placeholder) return;
  placeholder->hide();
  m_layoutNames.clear();
  m_loadedWindows.clear();
  if (!placeholder->getText().empty()) m_layoutNames.push_back(placeholder->getText());
  for (const CEGUI::String& name : m_layoutNames) {
    // A window that already exists under this name is reused, which avoids loading its layout
    // twice.
    if (!findCeguiWindow(name)) {
      guiLog(0, "Load layout " + Ci::CUtility::CeguiString2mbc(name));
      Compat::loadWindowLayout(name + Names::LayoutSuffix, "", "");
    }
    // Looked up again by name because loading may not have produced it. The layout therefore has
    // to contain a window named like the layout itself.
    if (CEGUI::Window* window = findCeguiWindow(name)) {
      place(window, placeholder);
      m_loadedWindows.push_back(window);
    }
  }
}

void Layoutbox::onZOrderRefreshed() {
  CEGUI::Window* placeholder = getCeguiWindow();
  if (!placeholder) return;
  for (const CEGUI::String& name : m_layoutNames) {
    // Searching by name instead of using the stored pointers means a window destroyed in the
    // meantime is skipped.
    CEGUI::Window* window = findCeguiWindow(name);
    if (!window) continue;
    place(window, placeholder);
    window->setRiseOnClickEnabled(true);
    window->show();
  }
}

}  // namespace Core
}  // namespace Gui
