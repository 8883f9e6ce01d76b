#pragma once
// The green-room list window (window 52, "FormGreenRoomlistPanel"): an all-rooms tab and
// a search tab over the green-room list "GreenRoomlistCtrl" with its create-room button.
#include <string>
#include <vector>

#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/CtrlGreenRoomList.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class VELA_FORMS_API CGuiFormGreenRoomList : public Gui::Core::Form,
                                             public IGuiBase,
                                             public IGuiGreenRoomList,
                                             private CGuiCtrlGreenRoomList::IGreenOwner {
 public:
  CGuiFormGreenRoomList();
  ~CGuiFormGreenRoomList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiGreenRoomList::IListener* listener() const { return m_listener; }

  void show() override;
  void showWindow() override;
  void hide() override;
  void addRoom(const Gui::_tGuiRoomInfo& room) override;
  // The first text is the keyword; none reads as the empty keyword.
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

  // A keyword search, or with an empty text the request for all rooms.
  void search(std::string text) override;
  // The manager's timed update: the waiting marks.
  virtual void onTick(float elapsed);

  void onAttached() override;
  void onDetached() override;
  void onRadio(int index) override;

  CGuiCtrlGreenRoomList* list() const { return m_list; }
  const std::string& searchText() const { return m_searchText; }

 private:
  void enterRoom(int roomId) override;
  void createRoom() override;
  void showSheet(int mode);
  void sendSearch(int kind, const std::string& text);
  void setAllEnabled(bool enabled);
  CEGUI::Window* child(const CEGUI::String& suffix) const;
  CEGUI::Window* listChild(const CEGUI::String& suffix) const;

  IGuiMgr* m_mgr = nullptr;
  IGuiGreenRoomList::IListener* m_listener = nullptr;
  CGuiCtrlGreenRoomList* m_list;
  int m_listKind = 4;
  std::string m_searchText;
  Gui::CWaitMarks m_wait;
};
