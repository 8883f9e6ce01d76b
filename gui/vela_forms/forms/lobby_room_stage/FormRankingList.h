#pragma once
// Stand-in of window 57 ("FormRankinglistPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormRankingList : public Gui::Core::Form,
                                           public IGuiBase,
                                           public IGuiRankingList,
                                           public Gui::CStandInLog {
 public:
  CGuiFormRankingList();
  ~CGuiFormRankingList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRankingList::IListener* listener() const { return m_listener; }

  void show() override;
  void addGiftRank(const Gui::_tGuiRankingListGiftItem& item) override;
  void clear() override;
  void showList() override;
  void hide() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRankingList::IListener* m_listener = nullptr;
};
