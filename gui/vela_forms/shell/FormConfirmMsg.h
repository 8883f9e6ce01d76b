#pragma once
// The confirmation of a bag item: modal, centred on the mouse cursor; it answers to the
// bag window rather than to a listener of its own.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormConfirmMsg : public Gui::Core::Form, public IGuiBase, public IGuiConfirmMsg {
 public:
  CGuiFormConfirmMsg();
  ~CGuiFormConfirmMsg() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiConfirmMsg::IListener* listener() const { return m_listener; }

  void hide() override;
  void show(int kind) override;

  void onButton(int index) override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;

  int kind() const { return m_kind; }

 private:
  // Hides the box and shows the bag again.
  void backToBag();

  IGuiMgr* m_mgr = nullptr;
  IGuiConfirmMsg::IListener* m_listener = nullptr;
  int32_t m_kind = 0;
};
