#pragma once
// The system object: the modal stack of forms and the window-message input.
#include <cstdint>
#include <deque>

#include "vela_forms/core/Object.h"

namespace Gui {
namespace Core {

class Window;
class Input;

// The modal stack: the form shown modally last is at the back (the top) and is the only
// one in CEGUI's modal state; a form stands on it at most once.
class VELA_FORMS_API MwQueue : public std::deque<Window*> {
 public:
  virtual ~MwQueue();
  void push(Window* form) { push_back(form); }
  Window* top() const { return empty() ? nullptr : back(); }
  // Removes the first occurrence; false when the form is not there.
  bool removeFirst(Window* form);
};

class VELA_FORMS_API System : public Object {
 public:
  static System& getSingleton();
  ~System() override;

  virtual bool injectWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  MwQueue& getModalStack() { return m_modalStack; }
  // Takes CEGUI's modal state from every form on the stack, hides their windows when
  // asked, and empties the stack.
  void clearModalStack(bool hide);
  // The form on top gets its window back in front and modal.
  void restoreModalTop();
  Input* getInput() const { return m_input; }

 private:
  System();
  Input* m_input = nullptr;
  MwQueue m_modalStack;
};

}  // namespace Core
}  // namespace Gui
