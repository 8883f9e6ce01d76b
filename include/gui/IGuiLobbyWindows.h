/*
 * Splits each lobby window into two abstract halves: the outer class takes calls from the main
 * program, and its nested IListener carries the user's actions back. Data goes in as Gui records,
 * ids and texts, and most choices come back as a bare id, so the listener looks up the rest
 * itself. IGuiMgr hands out the windows and takes their listeners. The virtual calls cross the
 * library's border, so a change in their order or parameters means rebuilding both sides.
 */
#pragma once
// Lobby windows: lobby choice, room lists, practice-room creation, the lobby control
// bar, the own-info card, the ranking list and the newbie-mission windows.
#include <map>
#include <string>
#include <vector>

#include "gui/IGuiBasePublic.h"

class VELA_FORMS_API IGuiLobbyList {
  VELA_GUI_INTERFACE(IGuiLobbyList);
  virtual void addLobby(const Gui::_tGuiLobbyInfo& lobby) = 0;
  virtual void updateLobby(const Gui::_tGuiLobbyInfo& lobby) = 0;
  virtual void removeLobby(int id) = 0;
  virtual void clearLobbies() = 0;
  virtual void setButtonsEnabled(bool enabled) = 0;
  virtual void setEnabled(bool enabled) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onEnterLobby(int lobbyId) = 0;
    virtual void onCancel() = 0;
  };
};

class VELA_FORMS_API IGuiRoomList {
  VELA_GUI_INTERFACE(IGuiRoomList);
  virtual void addGroup(int id, const std::string& name, bool add, const std::vector<int>& roomIds) = 0;
  virtual void updateGroup(int id, const std::string& name, bool add, const std::vector<int>& roomIds) = 0;
  // Goes by name alone, while addGroup and updateGroup take an id as well. The caller needs the
  // group's name at hand, and two groups of one name could not be told apart here.
  virtual void removeGroup(const std::string& name) = 0;
  virtual void clearGroups() = 0;
  virtual void show() = 0;
  virtual void addRoom(const Gui::_tGuiRoomInfo& room) = 0;
  virtual void showSearchResult(const int& result, const std::vector<std::string>& keys) = 0;
  virtual void clearRooms() = 0;
  virtual void removeRoom(int roomId) = 0;
  virtual void setShowGenderColumns(bool show) = 0;
  virtual void showWindow() = 0;
  virtual void hide() = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void disableAll() = 0;
  virtual void enableAll() = 0;
  virtual void setItemEnabled(int index, bool enabled) = 0;
  virtual void refresh() = 0;
  virtual void notifyClose() = 0;

  // The window's groups by id; passed empty with a search by room ids.
  typedef std::map<int, Gui::_tGuiGroupInfo> GroupMap;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onEnterRoom(int roomId) = 0;
    // The arguments are references, so a listener that answers later has to copy the kind, keys
    // and groups during the call.
    virtual void onSearch(const int& kind, const std::vector<std::string>& keys, const GroupMap& groups) = 0;
    virtual void onRefresh() = 0;
    virtual void onClose() = 0;
  };
};

// Not derived from IGuiRoomList although many calls match, so a change to a shared call has to be
// made in both classes. It has no groups, and its onSearch passes just the kind and the keys.
class VELA_FORMS_API IGuiGreenRoomList {
  VELA_GUI_INTERFACE(IGuiGreenRoomList);
  virtual void show() = 0;
  virtual void showWindow() = 0;
  virtual void hide() = 0;
  virtual void addRoom(const Gui::_tGuiRoomInfo& room) = 0;
  virtual void showSearchResult(const int& result, const std::vector<std::string>& keys) = 0;
  virtual void clearRooms() = 0;
  virtual void removeRoom(int roomId) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void disableAll() = 0;
  virtual void enableAll() = 0;
  virtual void setButtonEnabled(int n, bool enabled) = 0;
  virtual void refresh() = 0;
  virtual void notifyClose() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onEnterRoom(int roomId) = 0;
    virtual void onSearch(const int& kind, const std::vector<std::string>& keys) = 0;
    virtual void onClickedBtnCreateRoom() = 0;
    virtual void onRefresh() = 0;
    virtual void onClose() = 0;
  };
};

class VELA_FORMS_API IGuiCreateGreenRoom {
  VELA_GUI_INTERFACE(IGuiCreateGreenRoom);
  virtual void setRoomName(const std::string& name) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setModeEnabled(bool enabled) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void setCancelEnabled(bool enabled) = 0;

  // What the dialog reports when OK is pressed.
  struct VELA_FORMS_API _tCreateInfo {
    VELA_GUI_SPECIAL_MEMBERS(_tCreateInfo);
    ~_tCreateInfo();
    std::string roomName;
    std::string password;
    // Without these defaults the plain members could start with indeterminate values; a record
    // nobody has filled reads as both switches off and mode 0.
    bool switchA = false;
    bool switchB = false;
    int mode = 0;
  };

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // Passed by value: the listener owns its copy, password included, and may keep it after the
    // dialog is hidden.
    virtual void onCreateRoom(_tCreateInfo info) = 0;
    virtual void onCancel() = 0;
  };
};

class VELA_FORMS_API IGuiLobbyCtrl {
  VELA_GUI_INTERFACE(IGuiLobbyCtrl);
  virtual void enableButtons() = 0;
  virtual void reset(int page) = 0;
  virtual void setMissionButtonPlain(bool plain) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void setButtonEnabled(int n, bool enabled) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onClickedBtnShop() = 0;
    virtual void onClickedBtnGreenHandMission() = 0;
    virtual void onClickedBtnGreenRoomList() = 0;
  };
};

// The inherited updatePlayerInfo is not pure, so a form without its own version still compiles. An
// override whose parameters drift from the base would silently leave the base version in use; the
// override keyword turns that into a compile error.
class VELA_FORMS_API IGuiMyInfo : public IGuiBasePublic {
  VELA_GUI_INTERFACE(IGuiMyInfo);
  virtual void setMyInfo(const Gui::_tGuiMyInfo& info) = 0;
  // The two coin balances, shown as they are.
  virtual void setMoney(int gold, int silver) = 0;
  virtual void setCrownTooltip(const std::string& text) = 0;
  virtual void setOnlineTime(int minutes) = 0;

  // Scaling by time keeps the turning speed independent of the frame rate: 50 frames of 0.02 s
  // report 0.03 each, 1.5 in all, the same as 25 frames of 0.04 s.
  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // Called from the card's update while a turn button is held: amount = elapsed seconds x 1.5.
    virtual void onRotateAvatar(bool left, float angle) = 0;
  };
};

// Lines go in one per call and no call changes or removes a single one, so new data needs clear
// and a full refill.
class VELA_FORMS_API IGuiRankingList {
  VELA_GUI_INTERFACE(IGuiRankingList);
  virtual void show() = 0;
  virtual void addGiftRank(const Gui::_tGuiRankingListGiftItem& item) = 0;
  virtual void clear() = 0;
  virtual void showList() = 0;
  virtual void hide() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onRefresh() = 0;
  };
};

// Progress is a fraction: 3 of 4 steps is 0.75. Divided as ints, 3 / 4 gives 0, so convert before
// dividing.
class VELA_FORMS_API IGuiMissionStart {
  VELA_GUI_INTERFACE(IGuiMissionStart);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setTip(const std::string& tip) = 0;
  // progress 0..1 of "Progress1".
  virtual void setProgress(float progress, const std::string& caption) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onStart() = 0;
    virtual void onCancel() = 0;
  };
};

class VELA_FORMS_API IGuiMissionGuide {
  VELA_GUI_INTERFACE(IGuiMissionGuide);
  virtual void show(int value1, int value2) = 0;
  virtual void hide() = 0;
  virtual void setTexts(const std::string& title, const std::string& body) = 0;
  virtual void setTip(const std::string& tip) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onConfirm(int value1, int value2) = 0;
  };
};
