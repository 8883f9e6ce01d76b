#pragma once
// Stand-in of window 52 ("FormGreenRoomlistPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormGreenRoomList : public Gui::Core::Form,
                                             public IGuiBase,
                                             public IGuiGreenRoomList,
                                             public Gui::CStandInLog {
 public:
  CGuiFormGreenRoomList();
  ~CGuiFormGreenRoomList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGreenRoomList::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void show() override;
  void showWindow() override;
  void hide() override;
  void addRoom(const Gui::_tGuiRoomInfo& room) override;
  void showSearchResult(const int& result, const std::vector<std::string>& keys) override;
  void clearRooms() override;
  void removeRoom(int roomId) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void disableAll() override;
  void enableAll() override;
  void setButtonEnabled(int n, bool enabled) override;
  void refresh() override;
  void notifyClose() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiGreenRoomList::IListener* m_listener = nullptr;
};
