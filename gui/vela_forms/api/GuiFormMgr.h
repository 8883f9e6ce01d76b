#pragma once
// The window manager: builds the interface root, the frames, the cards, the notice and
// frame statistics windows at creation, every other window on its first request, drives
// the windows' timed updates and destroys on each frame switch what the new frame does
// not keep. A room window asked for outside the room, which the switch to the room would
// destroy before it showed, is not made: a placeholder without a layout takes the calls.
// The song library, the room manager, the mail window, the bag, the practice-room tab and
// the gift statistics are made at their first show: until then a stand-in keeps what they
// are given (DeferredPopUps.h).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/IGuiMgr.h"
#include "vela_forms/api/DeferredWindow.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/shell/TickElapsed.h"

namespace Gui {
namespace Core {
class Root;
class Window;
}  // namespace Core
class CGuiWndNotice;
}  // namespace Gui
class CGuiInputSystem;
class CGuiFormFPS;
class CGuiConsole;

class VELA_FORMS_API CGuiFormMgr : public IGuiMgr {
 public:
  // How a window of the table comes to be.
  enum class Creation {
    Standard,  // its accessor: from the root's registry or new, attached, put into its frame
    MsgTips,   // its accessor: a prefixed copy of "FormMsgTipsPanel" under "Root"
    Console,   // its accessor: the console window
    Made,      // made by create
  };
  typedef void (CGuiFormMgr::*ExtraSetUp)(Gui::Core::Window* window);
  // One row of the window table.
  struct Row {
    GuiWindowId id;
    const char* layout;  // the layout and registry name, or the name prefix of a message tip
    Creation creation;
    const char* frame;  // where it lives: a frame, AllFrames, or null for the root or the sheet
    Gui::Core::Window* (*make)();
    // The window taken as the row's class, or null.
    Gui::Core::Window* (*cast)(Gui::Core::Window* window);
    ExtraSetUp extra;
  };
  static const char* const AllFrames;
  static const std::vector<Row>& table();
  static const Row* row(GuiWindowId id);

  CGuiFormMgr();
  ~CGuiFormMgr() override;

  void create(Ci::CUiMgr* uiMgr);
  void destroy();

  void setListener(unsigned short windowId, void* listener) override;
  int switchFrame(const std::string& frameName) override;
  void update(float elapsed) override;
  void setVisible(bool show) override;
  bool isVisible() override;
  int executeCommand(const std::vector<std::string>& args, std::string* result) override;
  void closeModalForms(bool hide) override;
  int getModalCount() override;
  std::string getRoleName(int role) override;
  void registerListener(unsigned short windowId, void* listener) override;
  IGuiInputSystem* getInputSystem() override;

  IGuiLogin* getLogin() override;
  IGuiLobbyList* getLobbyList() override;
  IGuiFriendList* getFriendList() override;
  IGuiMyInfo* getMyInfo() override;
  IGuiChat* getChat() override;
  IGuiLobbyChat* getLobbyChat() override;
  IGuiSpeaker* getSpeaker() override;
  IGuiSpeakerSet* getSpeakerSet() override;
  IGuiSpeakerSend* getSpeakerSend() override;
  IGuiRoomList* getRoomList() override;
  IGuiMenu* getMenu() override;
  IGuiConsole* getConsole() override;
  IGuiTip* getTip() override;
  IGuiMsgBox* getMsgBox() override;
  IGuiMsgBoxConfirm* getMsgBoxConfirm() override;
  IGuiMasterVideo* getMasterVideo() override;
  IGuiStage* getStage() override;
  IGuiSystemMenu* getSystemMenu() override;
  IGuiLobbyCtrl* getLobbyCtrl() override;
  IGuiRoomControl* getRoomControl() override;
  IGuiFaces* getFaces() override;
  IGuiFontColor* getFontColor() override;
  IGuiPlayerVideo* getPlayerVideo() override;
  IGuiSetSound* getSetSound() override;
  IGuiGifts* getGifts() override;
  IGuiSongSelect* getSongSelect() override;
  IGuiSong* getSong() override;
  IGuiToolTip* getToolTip() override;
  IGuiPhrase* getPhrase() override;
  IGuiChatSet* getChatSet() override;
  IGuiFPS* getFPS() override;
  IGuiMsgTips* getMsgTips() override;
  IGuiEditAvatar* getEditAvatar() override;
  IGuiRoomManager* getRoomManager() override;
  IGuiShop* getShop() override;
  IGuiPack* getPack() override;
  IGuiGiveItem* getGiveItem() override;
  IGuiGiveGifts* getGiveGifts() override;
  IGuiAddFriendMsg* getAddFriendMsg() override;
  IGuiEmail* getEmail() override;
  IGuiEmailShow* getEmailShow() override;
  IGuiToolTipItems* getToolTipItems() override;
  IGuiRoomPswConfirm* getRoomPswConfirm() override;
  IGuiAddPhrase* getAddPhrase() override;
  IGuiConfirmMsg* getConfirmMsg() override;
  IGuiMsgTips* getMsgBoxLogin() override;
  IGuiMsgTips* getMsgBoxLogout() override;
  IGuiMsgTips* getMsgBoxReInviteToVJMic() override;
  IGuiMsgTips* getMsgBoxLoginElsewhere() override;
  IGuiMsgTips* getMsgBoxSpeakerPaid() override;
  IGuiShopCarMsg* getShopCarMsg() override;
  IGuiGreenRoomList* getGreenRoomList() override;
  IGuiCreateGreenRoom* getCreateGreenRoom() override;
  IGuiConfirmDelMail* getConfirmDelMail() override;
  IGuiRankingList* getRankingList() override;
  IGuiSetup* getSetup() override;
  IGuiStampBox* getStampBox() override;
  IGuiGiftStat* getGiftStat() override;
  IGuiMsgTips* getMsgBoxGetBack() override;
  IGuiMissionStart* getMissionStart() override;
  IGuiMissionGuide* getMissionGuide() override;
  IGuiMsgTips* getMsgBoxDeleteFriend() override;
  IGuiMsgTips* getMsgEmailWrite() override;
  IGuiMsgTips* getMsgBoxReInviteToJoinRoom() override;
  IGuiWndNotice* getWndNotice() override;

  void loadExpTable(const char* dir) override;
  void setFilePaths(std::string dataDir, std::string userFile) override;
  void setMoney(int gold, int silver) override;

  // What the manager holds: the window of an id (null when absent), the window map.
  Gui::Core::Window* window(GuiWindowId id) const;
  const std::map<GuiWindowId, IGuiBase*>& windows() const { return m_windows; }
  CGuiFormFPS* fps() const { return m_fps; }
  Gui::CGuiWndNotice* notice() const { return m_notice; }
  // The phases of the last create with their seconds.
  const std::vector<std::pair<std::string, float>>& phases() const { return m_phases; }
  // The stand-in of a pop-up made at its first show, or null when there is none.
  const Gui::CDeferredBase* deferredStandIn(GuiWindowId id) const;
  // The window of an id, made now when a stand-in holds its place.
  Gui::Core::Window* madeWindow(GuiWindowId id);

 private:
  Gui::Core::Window* obtain(GuiWindowId id);
  bool goesBeforeShown(GuiWindowId id) const;
  Gui::Core::Window* placeholder(const Row& row);
  void dropPlaceholders();
  // The window's stand-in while it is not made, else the window.
  template <class I, class Deferred>
  I* deferred(GuiWindowId id);
  void dropDeferred(GuiWindowId id);
  template <class C>
  C* fetch(GuiWindowId id) {
    return dynamic_cast<C*>(obtain(id));
  }
  template <class C>
  C* existing(GuiWindowId id) const {
    return dynamic_cast<C*>(window(id));
  }
  Gui::Core::Window*& slot(GuiWindowId id);
  void createStandard(const Row& row);
  void createMsgTips(const Row& row);
  void createConsole();
  void wire(GuiWindowId id, Gui::Core::Window* window);
  void attachForm(const CEGUI::String& layout, Gui::Core::Window* window);
  void putIntoFrame(const char* frame, const CEGUI::String& layout);
  void putUnderSheet(Gui::Core::Window* window);
  void destroyWindow(GuiWindowId id);
  void destroyWindows(const std::vector<GuiWindowId>& ids);
  // Hides the dialogs, pop-ups and tips held, which live in no frame.
  void hideRootWindows();
  void setUpFriendMenu();
  template <class C>
  Gui::Core::Window* createTooltip(const CEGUI::String& name);
  void phase(const char* name);

  // Extra set-up of the table.
  void openFriendList(Gui::Core::Window* window);
  void buildChat(Gui::Core::Window* window);
  void buildLobbyChat(Gui::Core::Window* window);
  void buildSpeaker(Gui::Core::Window* window);
  void buildSpeakerSend(Gui::Core::Window* window);
  void refreshRoomList(Gui::Core::Window* window);
  void openRoomControl(Gui::Core::Window* window);
  void loadFaces(Gui::Core::Window* window);
  void hideInFrame(Gui::Core::Window* window);
  void loadPhrases(Gui::Core::Window* window);
  void loadChatSettings(Gui::Core::Window* window);
  void openRoomManager(Gui::Core::Window* window);
  void showShopMoney(Gui::Core::Window* window);
  void showPackMoney(Gui::Core::Window* window);
  void buildEmail(Gui::Core::Window* window);
  void loadOwnPhrases(Gui::Core::Window* window);
  void refreshGreenRoomList(Gui::Core::Window* window);
  void showRankingList(Gui::Core::Window* window);

  std::map<GuiWindowId, IGuiBase*> m_windows;
  CGuiInputSystem* m_inputSystem = nullptr;
  // One window per row of the table, in the table's order.
  std::vector<Gui::Core::Window*> m_slots;
  CGuiConsole* m_console = nullptr;
  CGuiFormFPS* m_fps = nullptr;
  Gui::CGuiWndNotice* m_notice = nullptr;
  Gui::Core::Root* m_root = nullptr;
  std::map<GuiWindowId, void*> m_listeners;
  Ci::CUiMgr* m_uiMgr = nullptr;
  std::string m_dataDir;
  std::string m_userFile;
  int32_t m_gold = 0;
  int32_t m_silver = 0;
  std::vector<std::pair<std::string, float>> m_phases;
  uint32_t m_phaseTick = 0;
  // Windows the manager made that no registry owns; freed with the manager.
  std::vector<Gui::Core::Window*> m_unowned;
  // Layout-less windows handed out for room windows asked for outside the room.
  std::map<GuiWindowId, Gui::Core::Window*> m_placeholders;
  // Stand-ins of the pop-ups made at their first show.
  std::map<GuiWindowId, std::unique_ptr<Gui::CDeferredBase>> m_deferred;
};
