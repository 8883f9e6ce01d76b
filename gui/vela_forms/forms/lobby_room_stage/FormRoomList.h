#pragma once
// Stand-in of window 8 ("FormRoomlistPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormRoomList : public Gui::Core::Form,
                                        public IGuiBase,
                                        public IGuiRoomList,
                                        public Gui::CStandInLog {
 public:
  CGuiFormRoomList();
  ~CGuiFormRoomList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRoomList::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void addGroup(int id, const std::string& name, bool add, const std::vector<int>& roomIds) override;
  void updateGroup(int id, const std::string& name, bool add, const std::vector<int>& roomIds) override;
  void removeGroup(const std::string& name) override;
  void clearGroups() override;
  void show() override;
  void addRoom(const Gui::_tGuiRoomInfo& room) override;
  void showSearchResult(const int& result, const std::vector<std::string>& keys) override;
  void clearRooms() override;
  void removeRoom(int roomId) override;
  void setShowGenderColumns(bool show) override;
  void showWindow() override;
  void hide() override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void disableAll() override;
  void enableAll() override;
  void setItemEnabled(int index, bool enabled) override;
  void refresh() override;
  void notifyClose() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRoomList::IListener* m_listener = nullptr;
};
