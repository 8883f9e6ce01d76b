#pragma once
// Stand-in of window 7 ("FormMessageSetPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormChatSet : public Gui::Core::Form,
                                       public IGuiBase,
                                       public IGuiChatSet,
                                       public Gui::CStandInLog {
 public:
  CGuiFormChatSet();
  ~CGuiFormChatSet() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiChatSet::IListener* listener() const { return m_listener; }

  void setShowPublic(const char* flag) override;
  void setShowPrivate(const char* flag) override;
  void setShowInRoom(const char* flag) override;
  void setShowGift(const char* flag) override;
  void setAutoBack(const char* flag) override;
  void setAutoBackText(const std::string& text) override;
  bool isShowPublic() override;
  bool isShowPrivate() override;
  bool isShowInRoom() override;
  bool isShowGift() override;
  bool isAutoBack() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiChatSet::IListener* m_listener = nullptr;
  bool m_showPublic = false;
  bool m_showPrivate = false;
  bool m_showInRoom = false;
  bool m_showGift = false;
  bool m_autoBack = false;
};
