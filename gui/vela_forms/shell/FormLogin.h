#pragma once
// The login window: account, masked password and network line, checked for empty texts
// and handed to the listener; the two remember boxes kept consistent; the remembered
// account restored on reset; the log-in button's sounds asked of the listener.
#include <vector>

#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormLogin : public Gui::Core::Form, public IGuiBase, public IGuiLogin {
 public:
  // Bytes of the password in GBK.
  static const int MaxPasswordBytes = 20;

  CGuiFormLogin();
  ~CGuiFormLogin() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiLogin::IListener* listener() const { return m_listener; }

  void reset(int unused) override;
  void setSoundMuted(bool muted) override;
  bool isSoundMuted() const { return m_soundMuted; }
  const std::vector<CEGUI::String>& tabOrder() const { return m_tabOrder; }

  void update(float elapsed) override;
  void onAttached() override;
  void onDetached() override;
  void onOK() override;
  void onCancel() override;
  void onButton(int index) override;
  void onCheck(int index, bool selected) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

 private:
  bool evKeyDown(const CEGUI::EventArgs& args);
  bool evHoverSound(const CEGUI::EventArgs& args);
  bool evPressSound(const CEGUI::EventArgs& args);
  bool playSound(const CEGUI::String& property, const char* kind);
  void tip(const CEGUI::String& edit, const char* text, const char* caption, int flags);
  void setEnabled(bool enabled);
  CEGUI::ToggleButton* check(const char* suffix) const;
  CEGUI::Combobox* lines() const;

  IGuiMgr* m_mgr = nullptr;
  IGuiLogin::IListener* m_listener = nullptr;
  std::vector<CEGUI::String> m_tabOrder;
  bool m_soundMuted = false;
};
