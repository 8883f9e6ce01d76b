#pragma once
// Stand-in of window 58 ("FormGiftStatPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormGiftStat : public Gui::Core::Form,
                                        public IGuiBase,
                                        public IGuiGiftStat,
                                        public Gui::CStandInLog {
 public:
  CGuiFormGiftStat();
  ~CGuiFormGiftStat() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGiftStat::IListener* listener() const { return m_listener; }

  void show() override;
  void hide() override;
  void setSentStat(const std::vector<Gui::_GiftStatInfo>& stats) override;
  void setReceivedStat(const std::vector<Gui::_GiftStatInfo>& stats) override;
  void addStatItem(const std::string& text1, int key, int amount, const std::string& text2, int value,
                   const std::string& text3) override;
  void getStatItems(std::vector<Gui::_GiftStatItemInfo>& items) override;
  void clear() override;
  void clearStatItems() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiGiftStat::IListener* m_listener = nullptr;
};
