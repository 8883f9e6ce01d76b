/*
 * Gives the main program one object through which it reaches the library's windows, feeds them
 * time and window messages, and attaches its listeners. createGui comes first and destroyGui last;
 * in between, update runs once per frame and the accessors build windows on demand. Values such as
 * the coin balances are held here for windows that do not exist yet.
 */
#pragma once
// The window manager: the main program's way to every window of the library.
// Called on the main thread; update takes the frame's seconds, once per rendered frame.
#include <string>
#include <vector>

#include "gui/IGuiInputSystem.h"
#include "gui/IGuiLobbyWindows.h"
#include "gui/IGuiResourceLoader.h"
#include "gui/IGuiRoomWindows.h"
#include "gui/IGuiShellWindows.h"
#include "gui/IGuiSocialWindows.h"
#include "gui/IGuiStageWindows.h"

// Virtual calls go by slot, and slots follow the declaration order. Inserting or moving a line
// shifts those after it, so a program built with the older header would reach the wrong window;
// rebuild program and library together.
class VELA_FORMS_API IGuiMgr {
  VELA_GUI_INTERFACE(IGuiMgr);
  // The listener of the window of that id; not owned, kept until replaced.
  virtual void setListener(unsigned short windowId, void* listener) = 0;
  virtual int switchFrame(const std::string& frameName) = 0;
  // The unit matters to timed work: the own-info card reports elapsed x 1.5, so a 0.02 s frame
  // gives 0.03, while 20 milliseconds passed as 20 would give 30.
  virtual void update(float elapsed) = 0;
  virtual void setVisible(bool show) = 0;
  virtual bool isVisible() = 0;
  // The "ui" console command.
  virtual int executeCommand(const std::vector<std::string>& args, std::string* result) = 0;
  virtual void closeModalForms(bool hide) = 0;
  virtual int getModalCount() = 0;
  virtual std::string getRoleName(int role) = 0;
  // As in setListener, void* drops the type, so the compiler cannot check that the listener fits
  // the window. Convert an object with several bases to that window's IListener first; a direct
  // conversion to void* may point at another base.
  virtual void registerListener(unsigned short windowId, void* listener) = 0;
  virtual IGuiInputSystem* getInputSystem() = 0;

  // Each accessor creates its window on the first request.
  virtual IGuiLogin* getLogin() = 0;
  virtual IGuiLobbyList* getLobbyList() = 0;
  virtual IGuiFriendList* getFriendList() = 0;
  virtual IGuiMyInfo* getMyInfo() = 0;
  virtual IGuiChat* getChat() = 0;
  virtual IGuiLobbyChat* getLobbyChat() = 0;
  virtual IGuiSpeaker* getSpeaker() = 0;
  virtual IGuiSpeakerSet* getSpeakerSet() = 0;
  virtual IGuiSpeakerSend* getSpeakerSend() = 0;
  virtual IGuiRoomList* getRoomList() = 0;
  virtual IGuiMenu* getMenu() = 0;
  virtual IGuiConsole* getConsole() = 0;
  virtual IGuiTip* getTip() = 0;
  virtual IGuiMsgBox* getMsgBox() = 0;
  virtual IGuiMsgBoxConfirm* getMsgBoxConfirm() = 0;
  virtual IGuiMasterVideo* getMasterVideo() = 0;
  virtual IGuiStage* getStage() = 0;
  virtual IGuiSystemMenu* getSystemMenu() = 0;
  virtual IGuiLobbyCtrl* getLobbyCtrl() = 0;
  virtual IGuiRoomControl* getRoomControl() = 0;
  virtual IGuiFaces* getFaces() = 0;
  virtual IGuiFontColor* getFontColor() = 0;
  virtual IGuiPlayerVideo* getPlayerVideo() = 0;
  virtual IGuiSetSound* getSetSound() = 0;
  virtual IGuiGifts* getGifts() = 0;
  virtual IGuiSongSelect* getSongSelect() = 0;
  virtual IGuiSong* getSong() = 0;
  virtual IGuiToolTip* getToolTip() = 0;
  virtual IGuiPhrase* getPhrase() = 0;
  virtual IGuiChatSet* getChatSet() = 0;
  virtual IGuiFPS* getFPS() = 0;
  virtual IGuiMsgTips* getMsgTips() = 0;
  virtual IGuiEditAvatar* getEditAvatar() = 0;
  virtual IGuiRoomManager* getRoomManager() = 0;
  // After setMoney(500, 20) the first request creates the shop with 500 gold and 20 silver, so set
  // the balances before asking for it.
  virtual IGuiShop* getShop() = 0;
  virtual IGuiPack* getPack() = 0;
  virtual IGuiGiveItem* getGiveItem() = 0;
  virtual IGuiGiveGifts* getGiveGifts() = 0;
  virtual IGuiAddFriendMsg* getAddFriendMsg() = 0;
  virtual IGuiEmail* getEmail() = 0;
  virtual IGuiEmailShow* getEmailShow() = 0;
  virtual IGuiToolTipItems* getToolTipItems() = 0;
  virtual IGuiRoomPswConfirm* getRoomPswConfirm() = 0;
  virtual IGuiAddPhrase* getAddPhrase() = 0;
  // The bag item's confirmation; the exit prompt is getMsgBoxConfirm.
  virtual IGuiConfirmMsg* getConfirmMsg() = 0;
  // Several accessors share the type IGuiMsgTips, and its reports name the button but not the box.
  // Give each box its own listener object where the answers must be told apart.
  virtual IGuiMsgTips* getMsgBoxLogin() = 0;
  virtual IGuiMsgTips* getMsgBoxLogout() = 0;
  virtual IGuiMsgTips* getMsgBoxReInviteToVJMic() = 0;
  virtual IGuiMsgTips* getMsgBoxLoginElsewhere() = 0;
  virtual IGuiMsgTips* getMsgBoxSpeakerPaid() = 0;
  virtual IGuiShopCarMsg* getShopCarMsg() = 0;
  virtual IGuiGreenRoomList* getGreenRoomList() = 0;
  virtual IGuiCreateGreenRoom* getCreateGreenRoom() = 0;
  virtual IGuiConfirmDelMail* getConfirmDelMail() = 0;
  virtual IGuiRankingList* getRankingList() = 0;
  virtual IGuiSetup* getSetup() = 0;
  virtual IGuiStampBox* getStampBox() = 0;
  virtual IGuiGiftStat* getGiftStat() = 0;
  virtual IGuiMsgTips* getMsgBoxGetBack() = 0;
  virtual IGuiMissionStart* getMissionStart() = 0;
  virtual IGuiMissionGuide* getMissionGuide() = 0;
  virtual IGuiMsgTips* getMsgBoxDeleteFriend() = 0;
  virtual IGuiMsgTips* getMsgEmailWrite() = 0;
  virtual IGuiMsgTips* getMsgBoxReInviteToJoinRoom() = 0;
  virtual IGuiWndNotice* getWndNotice() = 0;

  // Reads "exp_level.ini" from the folder.
  virtual void loadExpTable(const char* dir) = 0;
  // Both are strings, so swapped arguments compile: the folder comes first, then the file.
  virtual void setFilePaths(std::string dataDir, std::string userFile) = 0;
  // Handed to the shop and bag windows when they are created.
  virtual void setMoney(int gold, int silver) = 0;
};

VELA_FORMS_API IGuiMgr* createGui(Ci::CUiMgr* uiMgr);
// Use this and not delete, so that the object is freed by the library that allocated it.
VELA_FORMS_API void destroyGui(IGuiMgr* mgr);
