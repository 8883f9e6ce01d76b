#pragma once
// The pop-up menu: entries in a list, opened at the mouse cursor and turned away from the
// right and bottom edges of "Root".
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/shell/CtrlMenuList.h"

class VELA_FORMS_API CGuiFormMenu : public Gui::Core::Form,
                                    public IGuiBase,
                                    public IGuiMenu,
                                    private CGuiCtrlMenuList::IOwner {
 public:
  // The menu's width and the height of one entry, in pixels.
  static const int Width = 102;
  static const int RowHeight = 20;

  CGuiFormMenu();
  ~CGuiFormMenu() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMenu::IListener* listener() const override { return m_listener; }

  void show(const std::vector<_tMenuInfo>& entries) override;

  void onAttached() override;
  void onDetached() override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;

  // Ends the modal state, hides the menu and clears the selection.
  void closeMenu() override;
  CGuiCtrlMenuList* list() const { return m_list; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMenu::IListener* m_listener = nullptr;
  CGuiCtrlMenuList* m_list;
};
