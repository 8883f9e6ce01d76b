#pragma once
// Internal base through which the window manager wires every form.
class IGuiMgr;

class IGuiBase {
 public:
  virtual ~IGuiBase() = default;
  // The manager that created the form.
  virtual void setGuiMgr(IGuiMgr* mgr) = 0;
  // The main program's listener, untyped; the form casts it to its own listener.
  virtual void setListener(void* listener) = 0;
};
