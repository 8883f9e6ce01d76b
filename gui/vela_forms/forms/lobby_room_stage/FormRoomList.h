#pragma once
// The room list window (window 8, "FormRoomlistPanel"): a tab per room group and a search
// tab over the hundred-room list "HundredRoomlistCtrl". The client fills the groups and
// the rows; the window reports room entries, group listings and keyword searches.
#include <map>
#include <string>
#include <vector>

#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/CtrlRoomList.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class VELA_FORMS_API CGuiFormRoomList : public Gui::Core::Form,
                                        public IGuiBase,
                                        public IGuiRoomList,
                                        private CGuiCtrlRoomList::IOwner {
 public:
  static const int TabCount = 6;

  CGuiFormRoomList();
  ~CGuiFormRoomList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiRoomList::IListener* listener() const { return m_listener; }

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

  // A keyword search, or with an empty text the current group's rooms.
  void search(std::string text) override;
  // The manager's timed update: the waiting marks.
  virtual void onTick(float elapsed);

  void onAttached() override;
  void onDetached() override;
  void onRadio(int index) override;

  CGuiCtrlRoomList* list() const { return m_list; }
  const std::map<int, Gui::_tGuiGroupInfo>& groups() const { return m_groups; }
  const std::vector<std::string>& searchWords() const { return m_searchWords; }
  int selectedTab() const { return m_selectedTab; }

 private:
  void enterRoom(int roomId) override;
  void rebuildGroupTabs();
  void showSheet(int mode);
  void setAllEnabled(bool enabled);
  CEGUI::Window* tab(int number) const;

  IGuiMgr* m_mgr = nullptr;
  IGuiRoomList::IListener* m_listener = nullptr;
  CGuiCtrlRoomList* m_list;
  int m_listKind = 2;
  std::vector<std::string> m_searchWords;
  Gui::CWaitMarks m_wait;
  std::map<int, Gui::_tGuiGroupInfo> m_groups;
  Gui::_tGuiGroupInfo m_currentGroup;
  int m_selectedTab = 1;
};
