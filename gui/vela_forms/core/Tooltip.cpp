/*
 * Shows a card beside a target window while the cursor is over it, fading it in and out.
 * Subscribed target events call showForTarget, which works out a position, and beginShow, which
 * keeps it on screen and starts the fade; leaving or pressing a target starts the opposite fade.
 * Nothing advances until update is called with the elapsed time. The target's tag picks the side.
 */
#include "vela_forms/core/Tooltip.h"

#include <algorithm>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Names.h"

namespace Gui {
namespace Core {

Tooltip::Tooltip() = default;

Tooltip::~Tooltip() {
  // The subscriptions hold a pointer to this object, so they must be cut before it goes.
  removeAllTargets();
  Window::detach();
}

int Tooltip::targetTag(const CEGUI::String& name) const {
  auto it = m_targets.find(name);
  return it == m_targets.end() ? 0 : it->second.tag;
}

// The window must exist already, or false is returned. A name added before returns true and keeps
// its first tag.
bool Tooltip::addTarget(const CEGUI::String& name, int tag) {
  if (m_targets.count(name)) return true;
  CEGUI::Window* window = findCeguiWindow(name);
  if (!window) return false;
  Target target;
  target.tag = tag;
  target.enters = window->subscribeEvent(CEGUI::Window::EventMouseEntersSurface,
                                         CEGUI::Event::Subscriber(&Tooltip::evTargetEnters, this));
  target.leaves = window->subscribeEvent(CEGUI::Window::EventMouseLeavesSurface,
                                         CEGUI::Event::Subscriber(&Tooltip::evTargetLeaves, this));
  // A press on the target hides the card just as leaving does.
  target.down = window->subscribeEvent(CEGUI::Window::EventMouseButtonDown,
                                       CEGUI::Event::Subscriber(&Tooltip::evTargetLeaves, this));
  m_targets[name] = target;
  return true;
}

void Tooltip::removeTarget(const CEGUI::String& name) {
  auto it = m_targets.find(name);
  if (it == m_targets.end()) return;
  for (CEGUI::Event::Connection* c : {&it->second.enters, &it->second.leaves, &it->second.down})
    if (c->isValid()) (*c)->disconnect();
  m_targets.erase(it);
}

// The name passed refers to the map key being erased, so removeTarget must not use it after its
// erase.
void Tooltip::removeAllTargets() {
  while (!m_targets.empty()) removeTarget(m_targets.begin()->first);
}

bool Tooltip::cursorInside() const {
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !CEGUI::System::getSingletonPtr()) return false;
  const CEGUI::Vector2f cursor = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().getPosition();
  return window->getUnclippedOuterRect().get().isPointInRect(cursor);
}

void Tooltip::onMouseLeaves() {
  // The card stays while the cursor is within its rectangle, as when it moves onto a child window.
  if (!cursorInside()) beginHide();
}

void Tooltip::showForTarget(const CEGUI::String& name) {
  CEGUI::Window* window = getCeguiWindow();
  // The card's present place is the fallback for an unknown target or a tag naming neither side.
  if (window) m_position = window->getUnclippedOuterRect().get().getPosition();
  auto it = m_targets.find(name);
  CEGUI::Window* target = findCeguiWindow(name);
  if (it != m_targets.end() && target && window) {
    const CEGUI::Rectf rect = target->getUnclippedOuterRect().get();
    CEGUI::Window* root = findCeguiWindow(Names::Root);
    const CEGUI::Sizef size = window->getPixelSize();
    if (it->second.tag == PlaceRight) {
      // Right of the target, or left of it where the right side has no room.
      const bool fits = !root || rect.right() + size.d_width <= root->getUnclippedOuterRect().get().right();
      // With a target from 1000 to 1040, a card 300 wide and a screen ending at 1280, 1040 + 300
      // does not fit, so the card starts at 1000 - 300 = 700.
      m_position = CEGUI::Vector2f(fits ? rect.right() : rect.left() - size.d_width, rect.top());
    } else if (it->second.tag == PlaceLeft) {
      const float cursorY = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().getPosition().d_y;
      const float screen = root ? root->getUnclippedOuterRect().get().getHeight() : 0.0f;
      m_position.d_x = rect.left() - size.d_width;
      // The card is raised by one target height when it would reach the bottom if it hung from the
      // cursor: on a 720 high screen, a 200 high card with the cursor at 600 gives 800.
      m_position.d_y = screen <= size.d_height + cursorY ? rect.top() - rect.getHeight() : rect.top();
    }
    m_target = rect;
  }
  beginShow(m_fadeIn);
}

bool Tooltip::onTargetLeave(const CEGUI::String&) {
  beginHide();
  return cursorInside();
}

void Tooltip::onShowBegin() {}
void Tooltip::onHidden() {}

// The card stays inside the main window, whatever its target's place.
void Tooltip::keepInsideScreen() {
  CEGUI::Window* window = getCeguiWindow();
  CEGUI::Window* root = findCeguiWindow(Names::Root);
  if (!window || !root) return;
  const CEGUI::Rectf screen = root->getUnclippedOuterRect().get();
  const CEGUI::Sizef size = window->getPixelSize();
  CEGUI::Vector2f inside = m_position;
  // On a screen from 0 to 1280 a card 300 wide wanted at 1100 moves to 980. The outer max makes
  // the left edge win when the card is wider than the screen.
  inside.d_x = std::max(screen.left(), std::min(inside.d_x, screen.right() - size.d_width));
  inside.d_y = std::max(screen.top(), std::min(inside.d_y, screen.bottom() - size.d_height));
  // Never over its own target, whose clicks and leaving it would take.
  const CEGUI::Rectf card(inside, size);
  // Strict comparisons, so a card that merely touches the target's edge does not overlap it.
  const bool overTarget = card.left() < m_target.right() && m_target.left() < card.right() &&
                          card.top() < m_target.bottom() && m_target.top() < card.bottom();
  // Only the horizontal shift is undone; the vertical one stays.
  if (overTarget) inside.d_x = m_position.d_x;
  m_position = inside;
}

void Tooltip::beginShow(float duration) {
  m_state = FadingIn;
  m_remaining = duration;
  m_elapsed = 0;
  // Must run before setPosition below, which uses the corrected position.
  keepInsideScreen();
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, m_position.d_x), CEGUI::UDim(0, m_position.d_y)));
    window->show();
    window->setAlpha(0);
  }
  onShowBegin();
}

void Tooltip::beginHide() {
  m_state = FadingOut;
  m_remaining = m_fadeOut;
  m_elapsed = 0;
}

void Tooltip::update(float elapsed) {
  // Idle covers both a hidden card and one fully shown.
  if (m_state == Idle) return;
  CEGUI::Window* window = getCeguiWindow();
  if (m_remaining > 0) {
    m_remaining -= elapsed;
    m_elapsed += elapsed;
    // The sum stays at the full fade time. With 200 in all and 50 gone the share is 0.25, giving
    // alpha 0.25 fading in and 0.75 fading out.
    const float total = m_elapsed + m_remaining;
    float share = total > 0 ? m_elapsed / total : 1.0f;
    share = std::max(0.0f, std::min(1.0f, share));
    if (window) window->setAlpha(m_state == FadingIn ? share : std::max(0.0f, std::min(1.0f, 1 - share)));
  }
  if (m_remaining <= 0) {
    m_remaining = 0;
    if (m_state == FadingIn) {
      m_state = Idle;
      if (window) {
        window->setAlpha(1);
        window->show();
      }
    } else {
      // Set before onHidden, so that an override may start a new show without losing its state.
      m_state = Idle;
      hide();
      onHidden();
    }
  }
}

bool Tooltip::evTargetEnters(const CEGUI::EventArgs& args) {
  showForTarget(Ci::CeguiCompat::windowName(static_cast<const CEGUI::WindowEventArgs&>(args).window));
  return false;
}

bool Tooltip::evTargetLeaves(const CEGUI::EventArgs& args) {
  onTargetLeave(Ci::CeguiCompat::windowName(static_cast<const CEGUI::WindowEventArgs&>(args).window));
  return false;
}

}  // namespace Core
}  // namespace Gui
