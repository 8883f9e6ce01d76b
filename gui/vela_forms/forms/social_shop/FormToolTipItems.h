#pragma once
// Item card of window 41 ("TooltipItemsInfoCard"): name, price, period and the further
// values of the item the client answers with; shown and hidden at once.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Tooltip.h"

class VELA_FORMS_API CGuiFormToolTipItems : public Gui::Core::Tooltip, public IGuiBase, public IGuiToolTipItems {
 public:
  CGuiFormToolTipItems();
  ~CGuiFormToolTipItems() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiToolTipItems::IListener* listener() const { return m_listener; }

  void requestInfo(int itemId) override;
  void setItemInfo(const Gui::_tItemInfo& info) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiToolTipItems::IListener* m_listener = nullptr;
};
