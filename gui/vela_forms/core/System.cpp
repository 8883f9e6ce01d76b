/*
 * Holds the modal stack and passes window messages to the input object. On construction it gives
 * Window a function that takes a form off the stack and makes the next one modal.
 */
#include "vela_forms/core/System.h"

#include <algorithm>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Input.h"
#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

MwQueue::~MwQueue() = default;

bool MwQueue::removeFirst(Window* form) {
  auto it = std::find(begin(), end(), form);
  if (it == end()) return false;
  erase(it);
  return true;
}

System& System::getSingleton() {
  static System instance;
  return instance;
}

namespace {
// Removal comes first, so that the form now on top is the one made modal.
void leaveModalStack(Window* form) {
  System& system = System::getSingleton();
  system.getModalStack().removeFirst(form);
  system.restoreModalTop();
}
}  // namespace

System::System() : m_input(new Input()) { Window::setModalLeave(&leaveModalStack); }

System::~System() {
  // The hook is withdrawn first, so no window calls into this object once it is gone.
  Window::setModalLeave(nullptr);
  delete m_input;
  m_input = nullptr;
}

bool System::injectWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!m_input) return false;
  return m_input->handleMessage(window, message, wParam, lParam);
}

void System::clearModalStack(bool hide) {
  for (Window* form : m_modalStack) {
    CEGUI::Window* window = form ? form->getCeguiWindow() : nullptr;
    if (!window) continue;
    Ci::CeguiCompat::setModalState(window, false);
    if (hide) window->hide();
  }
  m_modalStack.clear();
}

void System::restoreModalTop() {
  Window* top = m_modalStack.top();
  CEGUI::Window* window = top ? top->getCeguiWindow() : nullptr;
  if (!window) return;
  // Z ordering must be on before the move, since a window without it keeps its place.
  window->setZOrderingEnabled(true);
  window->setAlwaysOnTop(true);
  window->moveToFront();
  Ci::CeguiCompat::setModalState(window, true);
}

}  // namespace Core
}  // namespace Gui
