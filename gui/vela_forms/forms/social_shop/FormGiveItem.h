#pragma once
// Stand-in of window 36 ("FormItemSendDialog"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormGiveItem : public Gui::Core::Form,
                                        public IGuiBase,
                                        public IGuiGiveItem,
                                        public Gui::CStandInLog {
 public:
  CGuiFormGiveItem();
  ~CGuiFormGiveItem() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGiveItem::IListener* listener() const { return m_listener; }

  void show(int itemId, int value, const CEGUI::String& name, const CEGUI::String& image, int value1, int value2,
            int value3) override;
  void hide() override;
  void addFriend(int id, const std::string& name) override;
  void reset(int ignored1, int ignored2) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiGiveItem::IListener* m_listener = nullptr;
};
