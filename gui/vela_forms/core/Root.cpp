/*
 * Keeps the interface tree: a root wrapper that owns registered windows and frames by name, and
 * frames that each show some of those windows. create must run first, since it builds or finds the
 * root window that switchFrame hangs frames under. A frame is loaded by name, filled from the
 * root's registry through Frame::addWindow, and put on screen by switchFrame, which takes the
 * previous one out of the tree. Deactivating a frame also clears its forms from the modal stack
 * shared through System.
 */
#include "vela_forms/core/Root.h"

#include <cstdlib>

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/core/System.h"
#include "vela_forms/core/Tooltip.h"

namespace Gui {
namespace Core {

namespace Compat = Ci::CeguiCompat;

namespace {

// Adds `child` under `parent` unless it already hangs there.
void adopt(CEGUI::Window* parent, CEGUI::Window* child) {
  if (parent && child && child->getParent() != parent) parent->addChild(child);
}

void disown(CEGUI::Window* parent, CEGUI::Window* child) {
  if (parent && child && child->getParent() == parent) parent->removeChild(child);
}

// A window that already exists wins, so running create again does not load its layout a second
// time.
CEGUI::Window* existingOrLoaded(const CEGUI::String& name) {
  if (CEGUI::Window* window = Window::findCeguiWindow(name)) return window;
  return Compat::loadWindowLayout(name + Names::LayoutSuffix, "", "");
}

}  // namespace

// ---- root -------------------------------------------------------------------------------

Root* Root::getSingleton() {
  // Allocated once and not deleted here, so program exit does not run the destructor; clear is
  // what releases windows and frames earlier.
  static Root* instance = new Root();
  return instance;
}

Root::Root() = default;

Root::~Root() { clear(); }

// Without a main sheet the interface root itself becomes the sheet; with one, a parentless
// interface root is hung into it. The modal root goes under the interface root, in front of its
// siblings, and stays hidden until something needs it.
void Root::create() {
  clear();
  CEGUI::Window* base = existingOrLoaded(Names::UIRoot);
  CEGUI::Window* sheet = findCeguiWindow(Names::Root);
  if (!sheet)
    sheet = base;
  else if (base && !base->getParent() && base != sheet)
    sheet->addChild(base);
  if (sheet) Compat::setGuiSheet(sheet);
  if (CEGUI::Window* uiRoot = findCeguiWindow(Names::UIRoot)) attach(uiRoot);
  CEGUI::Window* modal = existingOrLoaded(Names::UIModalRoot);
  if (base && modal) {
    adopt(base, modal);
    modal->setAlwaysOnTop(true);
    modal->moveToFront();
    modal->hide();
  }
}

// Deletes what the root owns, detaching each wrapper first. Tooltips are not owned, so their
// entries are left alone.
void Root::clear() {
  for (auto& entry : m_windows) {
    entry.second->detach();
    delete entry.second;
  }
  m_windows.clear();
  for (auto& entry : m_frames) {
    entry.second->detach();
    delete entry.second;
  }
  m_frames.clear();
  m_currentFrame = CEGUI::String();
}

Frame* Root::loadFrame(const CEGUI::String& name) {
  if (Frame* frame = getFrame(name)) return frame;
  Frame* frame = new Frame();
  frame->loadLayout(name, "");
  m_frames[name] = frame;
  // A loaded frame stays out of the tree until switchFrame adopts it, so it is taken out if
  // loading put it under the root.
  disown(getCeguiWindow(), frame->getCeguiWindow());
  return frame;
}

Frame* Root::getFrame(const CEGUI::String& name) const {
  auto it = m_frames.find(name);
  return it == m_frames.end() ? nullptr : it->second;
}

// Returns the frame that is current afterwards: with an unknown name or no root window nothing
// changes and the previous frame comes back, possibly null. Switching to the current frame runs a
// full deactivate and activate. The name is recorded even when the frame's onPreFrameActivate
// refuses.
Frame* Root::switchFrame(const CEGUI::String& name) {
  Frame* previous = getFrame(m_currentFrame);
  Frame* next = getFrame(name);
  CEGUI::Window* root = getCeguiWindow();
  if (!next || !root) return previous;
  if (previous) {
    previous->deactivate();
    disown(root, previous->getCeguiWindow());
  }
  adopt(root, next->getCeguiWindow());
  next->activate();
  m_currentFrame = name;
  return next;
}

Window* Root::getWindow(const CEGUI::String& name) const {
  auto it = m_windows.find(name);
  return it == m_windows.end() ? nullptr : it->second;
}

void Root::destroyWindow(const CEGUI::String& name) {
  auto it = m_windows.find(name);
  if (it == m_windows.end()) return;
  Window* window = it->second;
  m_windows.erase(it);
  window->detach();
  delete window;
}

void Root::addWindow(const CEGUI::String& name, Window* window) {
  if (!window) return;
  auto it = m_windows.find(name);
  // Registering the same pointer again must not delete it, hence the comparison.
  if (it != m_windows.end() && it->second != window) {
    it->second->detach();
    delete it->second;
  }
  m_windows[name] = window;
}

Tooltip* Root::getTooltip(const CEGUI::String& name) const {
  auto it = m_tooltips.find(name);
  return it == m_tooltips.end() ? nullptr : it->second;
}

void Root::addTooltip(const CEGUI::String& name, Tooltip* tooltip) {
  if (tooltip) m_tooltips[name] = tooltip;
}

void Root::removeTooltip(const CEGUI::String& name) { m_tooltips.erase(name); }

void Root::registerCeguiWindow(const CEGUI::String& name) {
  // Erasing first means a name whose window no longer exists loses its old pointer instead of
  // keeping it.
  m_ceguiWindows.erase(name);
  if (CEGUI::Window* window = findCeguiWindow(name)) m_ceguiWindows[name] = window;
}

CEGUI::Window* Root::getRegisteredCeguiWindow(const CEGUI::String& name) const {
  auto it = m_ceguiWindows.find(name);
  return it == m_ceguiWindows.end() ? nullptr : it->second;
}

// Only the current frame is stepped, while every registered tooltip is, so fades go on across a
// frame switch.
void Root::updateAll(float elapsed) {
  if (Frame* frame = getFrame(m_currentFrame)) frame->updateAll(elapsed);
  for (auto& entry : m_tooltips) entry.second->update(elapsed);
  if (CEGUI::System::getSingletonPtr()) {
    if (CEGUI::Tooltip* tooltip = CEGUI::System::getSingleton().getDefaultGUIContext().getDefaultTooltipObject())
      tooltip->positionSelf();
  }
}

CommandResult Root::executeCommand(const std::vector<CEGUI::String>& args) {
  using Ci::CUtility;
  CommandResult result;
  const size_t n = args.size();
  if (n == 0) return result;
  auto fail = [&result](const CEGUI::String& text) {
    result.code = -999;
    result.text = text;
    return result;
  };
  const CEGUI::String missing = CUtility::mbc2CeguiString(" 缺少参数");
  const CEGUI::String absent = CUtility::mbc2CeguiString(" 窗口不存在");
  // The size test comes first because args[1] exists only from two arguments on; args[0] is the
  // command's own name.
  if (n < 2 || args[1] == "help" || args[1] == "?") {
    result.code = 1;
    result.text = CUtility::mbc2CeguiString("ui命令的语法是:\nui [?|help|show|hide|settext|setpos|switchframe]");
    return result;
  }
  const CEGUI::String& word = args[1];
  if (word == "switchframe") {
    if (n < 3) return fail(CUtility::mbc2CeguiString("switchframe 命令缺少参数"));
    switchFrame(args[2]);
    return result;
  }
  if (word == "show" || word == "hide") {
    if (n < 3) return fail(word + missing);
    CEGUI::Window* window = findCeguiWindow(args[2]);
    if (!window) return fail(args[2] + absent);
    window->setVisible(word == "show");
    return result;
  }
  if (word == "settext") {
    if (n <= 3) return fail(word + missing);
    CEGUI::Window* window = findCeguiWindow(args[2]);
    if (!window) return fail(args[2] + absent);
    window->setText(args[3]);
    return result;
  }
  if (word == "setpos") {
    // Seven arguments are needed, the last four being x scale, x offset, y scale and y offset. "ui
    // setpos Bag 0.5 -100 0 20" puts the left edge at half the parent's width less 100 pixels and
    // the top at 20 pixels. Text that is no number counts as 0.
    if (n <= 6) return fail(word + missing);
    CEGUI::Window* window = findCeguiWindow(args[2]);
    if (!window) return fail(args[2] + absent);
    auto number = [](const CEGUI::String& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); };
    window->setPosition(
        CEGUI::UVector2(CEGUI::UDim(number(args[3]), number(args[4])), CEGUI::UDim(number(args[5]), number(args[6]))));
    return result;
  }
  return result;
}

// ---- frame ------------------------------------------------------------------------------

Frame::Frame() = default;
Frame::~Frame() { detach(); }

void Frame::onAttached() {
  // A frame's window stays hidden until activate shows it.
  if (CEGUI::Window* window = getCeguiWindow()) window->hide();
}

void Frame::updateAll(float elapsed) {
  update(elapsed);
  for (auto& entry : m_shownWindows) entry.second->update(elapsed);
}

bool Frame::onPreFrameActivate() { return true; }
bool Frame::onPreFrameDeactivate() { return true; }
void Frame::onFrameActivated() {}
void Frame::onFrameDeactivated() {}

// Fails only when the root has no window of that name. Removing it first makes a repeated add
// start afresh. Without a CEGUI window on either side the entry is still recorded, and activate
// hangs it in later.
bool Frame::addWindow(const CEGUI::String& name) {
  removeWindow(name);
  Window* window = Root::getSingleton()->getWindow(name);
  if (!window) return false;
  CEGUI::Window* frame = getCeguiWindow();
  CEGUI::Window* own = window->getCeguiWindow();
  if (frame && own) {
    adopt(frame, own);
    window->refreshZOrder();
    refreshZOrder();
    own->show();
  }
  m_shownWindows[name] = window;
  addTopChild(name, 0);
  return true;
}

void Frame::removeWindow(const CEGUI::String& name) {
  auto it = m_shownWindows.find(name);
  if (it == m_shownWindows.end()) return;
  // Looked up in the registry rather than taken from the entry, so a window the root has already
  // destroyed is dropped here without being touched.
  Window* window = Root::getSingleton()->getWindow(name);
  CEGUI::Window* frame = getCeguiWindow();
  CEGUI::Window* own = window ? window->getCeguiWindow() : nullptr;
  if (frame && own) {
    disown(frame, own);
    own->hide();
  }
  m_shownWindows.erase(it);
  removeTopChild(name);
}

// The children are hung in and ordered before the frame itself is raised and shown. A refusal by
// onPreFrameActivate ends in deactivate, so the frame does not stay half shown.
void Frame::activate() {
  CEGUI::Window* frame = getCeguiWindow();
  if (!frame || !onPreFrameActivate()) {
    deactivate();
    return;
  }
  for (auto& entry : m_shownWindows) {
    CEGUI::Window* own = entry.second->getCeguiWindow();
    if (!own) continue;
    adopt(frame, own);
    entry.second->refreshZOrder();
    entry.second->onShownInFrame();
    own->show();
  }
  refreshZOrder();
  frame->setAlwaysOnTop(true);
  frame->moveToFront();
  frame->show();
  frame->activate();
  onFrameActivated();
}

void Frame::deactivate() {
  CEGUI::Window* frame = getCeguiWindow();
  if (frame && onPreFrameDeactivate()) {
    frame->hide();
    frame->moveToBack();
    frame->setAlwaysOnTop(false);
    onFrameDeactivated();
  }
  // This part runs even when onPreFrameDeactivate refused or the frame has no window. It drops
  // null entries, the frame itself and forms whose window name is among the shown windows; forms
  // of other frames keep their place and order.
  MwQueue& stack = System::getSingleton().getModalStack();
  for (auto it = stack.begin(); it != stack.end();) {
    CEGUI::Window* own = *it ? (*it)->getCeguiWindow() : nullptr;
    const bool mine = !*it || (own && (m_shownWindows.count(Compat::windowName(own)) || own == frame));
    if (!mine) {
      ++it;
      continue;
    }
    if (own) {
      Compat::setModalState(own, false);
      own->hide();
    }
    it = stack.erase(it);
  }
}

}  // namespace Core
}  // namespace Gui
