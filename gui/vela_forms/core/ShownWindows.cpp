/*
 * Lists what is on screen by walking the visible CEGUI tree from the sheet down, and writes that
 * list as text lines. gather decides which windows count as top-level, add records the rectangle
 * of each, and gatherTexts collects the texts below it. The result is a snapshot of copied values,
 * with no window pointers kept.
 */
#include "vela_forms/core/ShownWindows.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <fstream>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/core/Root.h"

namespace Gui {
namespace Core {

namespace {

namespace Compat = Ci::CeguiCompat;

// A text line is cut here; list rows and notices can be long.
constexpr size_t kTextBytes = 200;

// Depth first, each window before its children; a hidden window leaves out its whole subtree. The
// starting window's own text is not included.
void gatherTexts(CEGUI::Window* window, std::vector<std::string>& texts) {
  for (size_t i = 0; i < window->getChildCount(); ++i) {
    CEGUI::Window* child = window->getChildAtIdx(i);
    if (!child->isVisible()) continue;
    std::string text = child->getText().c_str();
    if (text.size() > kTextBytes) text.resize(kTextBytes);
    // A tab separates name from text and a newline ends the record, so neither may occur inside
    // the text.
    for (char& c : text)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    texts.push_back(std::string(Compat::windowName(child).c_str()) + "\t" + text);
    gatherTexts(child, texts);
  }
}

void add(CEGUI::Window* window, std::vector<ShownWindow>& out) {
  ShownWindow shown;
  shown.name = Compat::windowName(window).c_str();
  // Unclipped, so the rectangle may reach beyond the screen or the parent.
  const CEGUI::Rectf r = window->getUnclippedOuterRect().get();
  shown.left = r.left();
  shown.top = r.top();
  shown.right = r.right();
  shown.bottom = r.bottom();
  gatherTexts(window, shown.texts);
  out.push_back(std::move(shown));
}

bool isFrame(CEGUI::Window* window) {
  Root* root = Root::getSingleton();
  for (const auto& entry : root->getFrames())
    if (entry.second && entry.second->getCeguiWindow() == window) return true;
  return false;
}

// The visible children of `parent`; a frame, the interface root or the modal root stands
// for its children, a frame's black backdrop for nothing.
void gather(CEGUI::Window* parent, std::vector<ShownWindow>& out) {
  for (size_t i = 0; i < parent->getChildCount(); ++i) {
    CEGUI::Window* child = parent->getChildAtIdx(i);
    if (!child->isVisible()) continue;
    const CEGUI::String name = Compat::windowName(child);
    // find returning 0 means the name starts with this prefix.
    if (child->getName().find("Backdrop") == 0) continue;
    if (isFrame(child) || name == Names::UIRoot || name == Names::UIModalRoot)
      gather(child, out);
    else
      add(child, out);
  }
}

}  // namespace

// The list is empty when CEGUI is not running or the interface root is missing or hidden, also
// through a hidden ancestor.
std::vector<ShownWindow> shownWindows() {
  std::vector<ShownWindow> out;
  if (!CEGUI::System::getSingletonPtr()) return out;
  CEGUI::Window* uiRoot = Root::getSingleton()->getCeguiWindow();
  if (!uiRoot || !uiRoot->isEffectiveVisible()) return out;
  // The sheet above holds the message tips beside the interface root.
  gather(uiRoot->getParent() ? uiRoot->getParent() : uiRoot, out);
  return out;
}

bool writeShownWindows(const std::string& file) {
  // The block closes the stream before the rename, so the buffered text is out by then. A write
  // error seen inside it returns early and leaves an earlier file as it was.
  const std::string part = file + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const ShownWindow& w : shownWindows()) {
      out << "W " << w.name << ' ' << w.left << ' ' << w.top << ' ' << w.right << ' ' << w.bottom << '\n';
      for (const std::string& text : w.texts) out << "T " << text << '\n';
    }
    if (!out) return false;
  }
  return std::rename(part.c_str(), file.c_str()) == 0;
}

}  // namespace Core
}  // namespace Gui
