#pragma once
// The client's top state: one virtual operation per game event (GameEvents.h), the
// services record every state shares, and the defaults every state inherits: the frame
// pump, keys and window messages, the exit question, the console, sounds, the setup
// window's audio and video page, the common network notices and the log uploader.
#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "lumora/features/SearchRows.h"
#include "lumora/frame/StateMachine.h"
#include "lumora/states/GameEvents.h"
#include "lumora/states/RoomEvents.h"
#include "lumora/states/ServiceTypes.h"

class CStateGameNew : public StateMachine::TopBase<CStateGameNew> {
 public:
  // The services record: created with every field null on the machine's first entry,
  // deleted with the machine. The release state deletes what the fields point to.
  struct Box {
    Net::CNetMgr* mNetMgr = nullptr;
    Net::INet* mNet = nullptr;
    CGuiMgr* mGuiMgr = nullptr;
    IGuiMgr* mGui = nullptr;
    ISceneBase* mScene = nullptr;
    CSceneListener* mSceneListener = nullptr;
    Av::IAv* mAv = nullptr;
    Av::CAvListener* mAvListener = nullptr;
    CGameInfo* mGameInfo = nullptr;
    CPlayerMgr* mPlayerMgr = nullptr;
    CSongStorage* mSongStorage = nullptr;
    CChat* mChat = nullptr;
    CFaces* mFaces = nullptr;
    CPhrase* mPhrase = nullptr;
    CChatSet* mChatSet = nullptr;
    CSpeaker* mSpeaker = nullptr;
    CSpeakerSet* mSpeakerSet = nullptr;
    CSpeakerSend* mSpeakerSend = nullptr;
    CFontColor* mFontColor = nullptr;
    CFriendList* mFriendList = nullptr;
    CShop* mShop = nullptr;
    CGameMenu* mGameMenu = nullptr;
    CGameSetting* mGameSetting = nullptr;
    CRoomManager* mRoomManager = nullptr;
    CGiftEffect* mGiftEffect = nullptr;
    CTransactionMgr* mTransactionMgr = nullptr;
    CMsgCenter* mMsgCenter = nullptr;
    CStorageDb* mStorageDb = nullptr;
    CPermissionManagerEx* mPermissionMgr = nullptr;
    CUpdate* mUpdate = nullptr;
    CFriendSearch* mFriendSearch = nullptr;
    CRoomPlayerSearch* mRoomPlayerSearch = nullptr;
    CRoomManageSearch* mRoomManageSearch = nullptr;
    CRoomSearch* mRoomSearch = nullptr;
    CGreenRoomSearch* mGreenRoomSearch = nullptr;
    CMemberManageSearch* mMemberManageSearch = nullptr;
    CMemberCheckSearch* mMemberCheckSearch = nullptr;
    int32_t mServerClock = 0;
    int32_t mOnlineMinutes = 0;
  };

#define VELA_DECLARE_EVENT(slot, result, name, params, body) virtual result name params body
  VELA_TOP_EVENTS(VELA_DECLARE_EVENT)

 protected:
  void entry() override;
  void exit() override;
  void init() override;
};

// The first state after the top state: waits for the window library's resource loader
// while the loading window shows, then makes the client's services in one frame, shows
// the main window and enters the login state.
class CStateInit : public StateMachine::Link<CStateInit, CStateGameNew> {
 public:
  // The top state's frame pump, then one pass of the phases.
  void eventFrameUpdate(float seconds) override;

  // 0 start the loader, 1 wait for it, 2 make the services, 3 hand over; then done, or
  // failed when the resources did not load.
  int phase() const { return m_phase; }
  static constexpr int kDone = 4;
  static constexpr int kFailed = 5;
  // The program's exit status after a failed load.
  static constexpr int kLoadFailedExit = 3;

 protected:
  void entry() override;
  void exit() override;
  void init() override;

 private:
  void _startLoader();
  void _pollLoader(float seconds);
  void _failLoad();
  void _createServices();
  void _handOver();

  int m_phase = 0;
  IGuiResourceLoader* m_loader = nullptr;
  std::string m_loaderPath;
};

// The account login: the login frame, the remembered account, the registration and
// password pages; with "AutoLobby" straight on into lobby 1.
class CStateLoginNew : public StateMachine::Link<CStateLoginNew, CStateGameNew> {
 public:
  ~CStateLoginNew() override;
  void eventGuiLoginOnClickBtnLogin(const std::string& account, const std::string& password, int& line) override;
  void eventGuiLoginOnCancel() override;
  void eventGuiLoginOnClickBtnRegister() override;
  void eventGuiLoginOnClickBtnResetPassword() override;
  void eventGuiLoginOnSaveAccount(const std::string& account, const std::string& password, int& kind,
                                  int& line) override;
  void eventGuiLoginGetAccount(std::string& account, std::string& password, int& kind, int& line) override;
  void eventNetOnLogin(int result, const std::string& message) override;
  void eventNetAddLobbyListItem(const Net::_tNetLobbyInfo& lobby) override;
  void eventNetUpdateLobbyListItem(const Net::_tNetLobbyInfo& lobby) override;
  void eventNetDeleteLobbyListItem(int lobbyId) override;
  void eventNetOnLoginLobby(int result, const std::string& message, const Net::_tNetLobbyInfo& lobby,
                            const Net::_tNetPlayerInfo& self) override;

  // The plain init, then the message in the message box over every modal form closed.
  void init(const std::string& message);

 protected:
  void exit() override;
  void entry() override;
  void init() override;
};

// The choice of a lobby after the account login. The lobby table outlives the state's
// visits: only the lobby-list events change it.
class CStateLobbyListNew : public StateMachine::Link<CStateLobbyListNew, CStateGameNew> {
 public:
  ~CStateLobbyListNew() override;
  void eventGuiLobbyListOnEnterLobby(int lobbyId) override;
  void eventGuiLobbyListOnCancel() override;
  void eventGuiSystemMenuOnClickBtnBack() override;
  void eventNetAddLobbyListItem(const Net::_tNetLobbyInfo& lobby) override;
  void eventNetUpdateLobbyListItem(const Net::_tNetLobbyInfo& lobby) override;
  void eventNetDeleteLobbyListItem(int lobbyId) override;
  void eventNetOnLoginLobby(int result, const std::string& message, const Net::_tNetLobbyInfo& lobby,
                            const Net::_tNetPlayerInfo& self) override;

  const std::map<int32_t, Net::_tNetLobbyInfo>& lobbies() const { return m_lobbies; }

 protected:
  void exit() override;
  void entry() override;
  void init() override;

 private:
  std::map<int32_t, Net::_tNetLobbyInfo> m_lobbies;
};

// The last state: its init stops the background music and releases every service of the
// record in a fixed order, each field cleared after its step.
class CStateReleaseNew : public StateMachine::Link<CStateReleaseNew, CStateGameNew> {
 protected:
  void entry() override;
  void exit() override;
  void init() override;
};

// The lobby: after a lobby login and between rooms. Its handlers serve the rooms, the
// guides and avatar creation too, where they do not override them.
class CStateLobbyNew : public StateMachine::Link<CStateLobbyNew, CStateGameNew> {
 public:
#define VELA_DECLARE_LOBBY_EVENT(slot, result, name, params, body) virtual result name params;
  VELA_LOBBY_EVENTS(VELA_DECLARE_LOBBY_EVENT)
#undef VELA_DECLARE_LOBBY_EVENT

  // Chat, loudspeakers, friends and mail
  bool eventGuiChatOnSendChat(const Gui::_tGuiChatInfo& chat) override;
  void eventGuiChatOnSelectTarget(int targetId) override;
  void eventGuiChatOnClickedLink(std::string link) override;
  void eventGuiChatOnClickedBtnPhrase() override;
  void eventGuiChatOnClickedBtnFaces() override;
  void eventGuiChatOnShowFriendRequest() override;
  void eventGuiFacesOnSelectFace(const std::string& imageset, const std::string& image,
                                 const std::string& file) override;
  void eventGuiPhraseOnSelectPhrase(const std::string& phrase, int& kind) override;
  void eventGuiChatSetOnApply(bool showPublic, bool showPrivate, bool showInRoom, bool showGift, bool autoBack,
                              const std::string& autoBackText) override;
  bool eventGuiSpeakerSendOnSend(const Gui::_tGuiChatInfo& speaker) override;
  void eventGuiSpeakerOnSelectLink(const std::string& link) override;
  void eventGuiSpeakerSendOnClickedBtnPhrase() override;
  void eventGuiSpeakerSendOnClickedBtnFaces() override;
  void eventGuiFontColorOnSelectColor(const std::string& colour) override;
  void eventGuiSpeakerSetOnSoundChanged(bool on) override;
  void eventNetOnChat2User(int senderId, const std::string& sender, const std::string& markup) override;
  void eventNetOnChat2Club(int senderId, const std::string& sender, const std::string& markup) override;
  void eventNetOnChat2Room(int error, const std::string& text, int senderId, const std::string& sender,
                           const std::string& markup) override;
  void eventNetOnChat2All(int error, const std::string& text, int gold, int silver) override;
  void eventNetOnChat2Lobby(int error, const std::string& text, int gold, int silver) override;
  void eventNetSpeak2All(int senderId, const std::string& sender, const std::string& markup) override;
  void eventNetSpeak2Lobby(int senderId, const std::string& sender, int lobbyId, const std::string& markup) override;
  void eventTransSpeaker(int senderId, const std::string& sender, int lobbyId, const std::string& markup) override;
  void eventNetSystemSpeak(const std::string& text) override;
  void eventGuiFriendListOnShow() override;
  void eventGuiFriendListOnHide() override;
  void eventGuiFriendListOnSearch(std::string text) override;
  void eventGuiFriendListOnFriendMenu(int playerId) override;
  void eventGuiFriendListOnBlackMenu(int playerId) override;
  void eventGuiFriendListOnAddBlack(std::string idText) override;
  void eventGuiFriendListOnChatTo(int playerId) override;
  void eventGuiMsgBoxAddBlackOnClickBtnOK() override;
  void eventGuiMsgBoxDeleteFriendOnClickBtnOK(int friendId) override;
  void eventGuiAddFriendMsgOnAnswer(int answer, int requesterId) override;
  void eventNetAddFriendListItem(const Net::_tNetFriendInfo& info) override;
  void eventNetUpdateFriendListItem(const Net::_tNetFriendInfo& info, int change, int reason) override;
  void eventNetDeleteFriendListItem(int playerId) override;
  void eventNetOnDeleteFriend(int error, const std::string& text, int playerId) override;
  void eventNetForwardAddFriend(const Net::_tNetFriendInfo& requester, const std::string& text) override;
  void eventNetOnResponseAddFriend(int error, const std::string& text, const Net::_tNetFriendInfo& player,
                                   int result) override;
  void eventNetOnReplyAddFriend(int error, const std::string& text, const Net::_tNetFriendInfo& player,
                                int answer) override;
  void eventNetAddBlackListItem(const Net::_tNetBlackItem& item) override;
  void eventNetUpdateBlackListItem(const Net::_tNetBlackItem& item) override;
  void eventNetDeleteBlackListItem(int playerId) override;
  void eventNetOnAddBlack(int error, const std::string& text, const Net::_tNetBlackItem& item) override;
  void eventNetOnDeleteBlack(int error, const std::string& text, int playerId) override;
  void eventGuiEmailOnRequestPage(int kind, int page, int pageSize) override;
  bool eventGuiEmailOnSendEmail(const Gui::_tEmailSend* mail) override;
  void eventTransGetUserInfo(const Net::_tNetPlayerInfo* receiver, const Gui::_tEmailSend& mail) override;
  void eventGuiEmailOnDeleteEmails(int kind, int page, int pageCount, const std::vector<int>& ids) override;
  void eventGuiConfirmDelMailOnConfirm(int kind, int page, int pageCount, const std::vector<int>& ids) override;
  void eventGuiEmailOnOpenEmail(int mailId) override;
  void eventShopOnMailListInbox(int pageCount, int page, const std::vector<Gui::_tEmailList>& mails) override;
  void eventShopOnMailListSent(int pageCount, int page, const std::vector<Gui::_tEmailList>& mails) override;
  void eventShopOnMailListSystem(int pageCount, int page, const std::vector<Gui::_tEmailList>& mails) override;
  void eventShopOnReadMail(const Gui::_tEmailMsg& mail) override;
  void eventShopOnDeleteMail(bool failed, int kind, int page, int unused, int count) override;
  void eventShopOnSendMail(const std::string& receiver, int result, const std::string& text) override;
  void eventShopOnMailCount(int unread, int value) override;
  // The friend rows of the services record; made without a view (and handed to the player
  // menu) when the friend panel was never shown. Null without a services record.
  static CFriendSearch* friendRows(Box* services);
  // The friend notices shown since the last one of the other kind; process-wide.
  static int s_friendOnlineNotices;
  static int s_friendOfflineNotices;

  void eventFrameUpdate(float seconds) override;
  void eventChatTargetChanged(int playerId, const std::string& name) override;
  void eventUpdateMyInfo(const Net::_tNetPlayerInfo& player) override;
  void eventGuiSystemMenuOnClickedBtnSong() override;
  void eventGuiSystemMenuOnClickedBtnSetup() override;
  void eventGuiSystemMenuOnClickBtnBack() override;
  void eventGuiMsgBoxGetBackOnClickBtnOK() override;
  void eventGuiMsgBoxConfirmOnClickBtnOK() override;
  void eventNetOnLogoutLobby(int result, const std::string& message) override;
  void eventNetKickoutLobby(const std::string& reason) override;
  void eventGuiPlayerCardOnShowPlayer(int playerId) override;
  void eventNetOnGetPlayerInfo(int result, const std::string& message, int tag,
                               const Net::_tNetPlayerInfo& player) override;
  void eventNetOnGetPlayerInfo2(const Net::_tNetPlayerInfo& player) override;
  void eventNetSystemAnnouncement(int kind, const std::string& text) override;
  void eventNetUpdateOnlineTime(int seconds, int serverClock) override;
  void eventGuiLobbyCtrlOnClickedBtnGreenHandMission() override;
  void eventNetOnMissionStepStart(int step) override;
  void eventGuiMyInfoOnRotateAvatar(bool right, float angle) override;

  // Shop, bag, coins and avatar events
  void eventGuiOpenShop() override;
  void eventGuiSystemMenuOnClickedBtnShop2() override;
  void eventGuiShopOnQueryGoods(int page, int firstMenu, int secondMenu, int sex, int order, std::string text,
                                int extra) override;
  void eventGuiShopOnTryOn(int itemId, int unused1, int unused2, int male) override;
  void eventGuiShopOnGiveGoods(int itemId, int receiverId, const std::string& receiverText, int count, int days,
                               int gold, int silver, const std::string& text) override;
  void eventGuiShopOnAddToCart(int itemId, const std::string& name, int gold, int silver, int days, int count,
                               const std::string& validity) override;
  void eventGuiShopOnQueryItemType(int itemId) override;
  void eventGuiShopOnClose() override;
  void eventGuiShopOnBuyCart(const std::vector<Gui::_tItemBuyInfo>* cart) override;
  void eventGuiShopOnRotateAvatar(bool right, float angle) override;
  void eventGuiShopOnResetAvatar() override;
  void eventGuiShopOnShow() override;
  void eventGuiShopOnChangeGender(bool male) override;
  void eventGuiItemsCardOnShowItem(int itemId) override;
  void eventGuiOpenRechargePage() override;
  void eventGuiPackOnQueryBag(int page, int firstMenu, int secondMenu, int sex, int order, std::string text,
                              int extra) override;
  void eventGuiPackOnWearItem(int itemId, int sexCode, int unused) override;
  void eventGuiPackOnQueryItem(int itemId) override;
  void eventGuiPackOnRotateAvatar(bool right, float angle) override;
  void eventGuiPackOnSaveLook() override;
  void eventGuiPackOnResetAvatar() override;
  void eventGuiPackOnShow() override;
  void eventGuiSetupOnSaveNickname(const std::string& nickname) override;
  void eventGuiSetupOnChangePassword(const std::string& oldPassword, const std::string& newPassword) override;
  void eventLoginPay(const std::string& password) override;
  void eventShopOnQueryGoods(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) override;
  void eventShopOnQueryItem(const Gui::_tItemInfo& item) override;
  void eventShopOnQueryBag(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) override;
  void eventShopOnNotify10(const std::vector<Gui::_tGuiRoomGift>& gifts) override;
  void eventShopOnNotify11(const std::vector<Gui::_tGuiRoomGift>& gifts) override;
  void eventShopOnNotify34(const std::vector<Gui::_tStampItem>& stamps) override;
  void eventShopOnItemsNeedUse(const std::vector<int>& objectIds) override;
  void eventShopOnVipInfo(const std::string& text) override;
  void eventShopOnLoginPay(int error, const std::string& reason) override;
  void eventShopOnModifyPassword(int error, const std::string& reason) override;
  void eventNetChangeCoin(int gold, int silver) override;
  void eventUpdateCoins(int gold, int silver) override;
  void eventNetOnBuyGoods(int result, const std::string& message, int gold, int silver) override;
  void eventNetOnBuyGoods2(const std::vector<Net::_tNetBoughtItem>& items) override;
  void eventNetOnPresentGoods(int result, const std::string& message, int gold, int silver) override;
  void eventNetOnPresentGoods2(int unused, const std::vector<Net::_tNetBoughtItem>& items) override;
  void eventNetAddBagInfo(int part, int lastPart, const std::vector<Net::_tNetBagItem>& items) override;
  void eventNetUpdateBagInfo(int unused1, int unused2, const std::vector<Net::_tNetBagItem>& items) override;
  void eventNetDeleteBagInfo(int unused1, int unused2, const std::vector<int>& objectIds) override;
  void eventNetOnDeleteBagItem(int result, const std::string& message, int objectId) override;
  void eventNetClearBag() override;
  void eventNetExpiredBagItem(const std::vector<int>& objectIds) override;
  void eventNetOnUseBagItem(int result, const std::string& message, int objectId) override;
  void eventNetOnChangeAvatar(int error, const std::string& message, int mode, const std::string& unused,
                              const std::vector<Net::_tNetAvatarPart>& parts) override;
  void eventNetOnFeedbackChangeNickname(int error, const std::string& message, const std::string& nickname) override;
  void eventNetChangePower() override;
  void eventNetChangeGift() override;
  void eventNetChangeGoods() override;
  void eventNetOnRenewShop(const std::string& notice) override;
  void eventNetOnReceiveRankingListGiftInfo(int unused1, int unused2, const std::string& date,
                                            const std::vector<Net::_tNetGiftStatItem>& entries) override;
  void eventNetBroadcastGift2(int type, int senderId, int receiverId, int goodsId, int count) override;
  void eventNetBroadcastGift(const std::vector<Net::_tNetGiftInfo>& gifts) override;
  void eventNetBroadcastRaffleWinners(int playerId, const std::string& nickname, int giftId, int multiple) override;
  void eventNetBroadcastRemoveStamp(int playerId) override;

  // Room lists, groups and entering rooms
  void eventNetAddRoomListItem(const Net::_tNetRoomInfo& room) override;
  void eventNetUpdateRoomListItem(const Net::_tNetRoomInfo& room) override;
  void eventNetDeleteRoomListItem(int roomId) override;
  void eventNetAddRoomGroup(int groupId, const std::string& name, bool disabled,
                            const std::vector<int>& roomIds) override;
  void eventNetUpdataRoomGroup(int groupId, const std::string& name, bool disabled,
                               const std::vector<int>& roomIds) override;
  void eventNetDeleteRoomGroup(int groupId) override;
  void eventGuiRoomListOnRefresh() override;
  void eventGuiGreenRoomListOnRefresh() override;
  void eventGuiRoomListOnClose() override;
  void eventGuiGreenRoomListOnClose() override;
  void eventGuiRoomListOnSearch(const int& kind, const std::vector<std::string>& keys,
                                const IGuiRoomList::GroupMap& groups) override;
  void eventGuiGreenRoomListOnSearch(const int& kind, const std::vector<std::string>& keys) override;
  void eventGuiRoomControlOnShow() override;
  void eventGuiRoomControlOnHide() override;
  void eventGuiRoomManagerOnShow() override;
  void eventGuiRoomManagerOnHide() override;
  void eventDownloadFinished(unsigned char state, unsigned char flag, const std::string& path,
                             const std::string& text) override;
  void eventGuiRoomListOnEnterRoom(int roomId) override;
  void eventGuiRoomPswConfirmOnConfirm(const std::string& address, unsigned short port, int roomId,
                                       const std::string& password) override;
  void eventNetOnLoginRoom(int result, int reason, const std::string& message, const Net::_tNetRoomInfo& room,
                           const Net::_tNetPlayerInfo& player) override;
  void eventGuiGreenRoomListOnClickedBtnCreateRoom() override;
  void eventGuiCreateGreenRoomOnCreateRoom(IGuiCreateGreenRoom::_tCreateInfo info) override;
  void eventNetOnFeedbackCreateRoom(const Net::_tNetRoomInfo& room, int result, const std::string& message) override;
  void eventNetOnGetRoomInfo(int result, const std::string& message, int tag, const Net::_tNetRoomInfo& room) override;
  void eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo& mic) override;
  // The room id of the last enter request.
  int enterRoomId() const { return mEnterRoomId; }

 protected:
  // The waiting tip, the receive statistics reset, the stamp, then the plug-in's login.
  void loginRoom(const std::string& address, unsigned short port, int roomId, const std::string& password);
  // The password dialog for the room.
  void askRoomPassword(const Net::_tNetRoomInfo& room);
  // The room's row in the store of its kind (0 or 2) and the room map; `update` names the
  // event in the error line.
  void keepRoomListItem(const Net::_tNetRoomInfo& room, bool update);

 public:
  using Link::init;
  // The int of every init is the lobby page to open: 0 room list, 1 practice rooms.
  void init(int page);
  void init(const Net::_tNetPlayerInfo& self, int page);
  void init(const Net::_tNetLobbyInfo& lobby, const Net::_tNetPlayerInfo& self, int page);

  // Process-wide flags of the lobby and the rooms; main thread only.
  static bool s_lobbyBackToLogin;      // the coming lobby logout returns to the login state
  static bool s_lobbyExitAfterLogout;  // the coming lobby logout ends the program
  static bool s_inPracticeRoom;        // the open room is a practice room
  static bool s_lobbyKeepFrame;        // the next init(int) keeps the current frame

  // The local time of a clock value (seconds since 1970); false when it cannot be read.
  typedef bool (*LocalTime)(int64_t clock, std::tm& local);
  // Null restores the system's (localtime_r).
  static void setLocalTime(LocalTime convert);

 protected:
  void entry() override;
  void exit() override;
  void init() override;

  // The lobby-wide services the start-up left out; `switchFrame` false keeps the frame.
  void createLobbyServices(bool switchFrame);
  // The own avatar on the lobby card.
  void showOwnAvatar(const std::string& avatar);
  // The own record's phrases, shop model and avatar card, the chat and member stores reset.
  Net::_tNetPlayerInfo refreshOwnViews();

  int mEnterRoomId = 0;       // room id of the last enter request
  float mMinuteTimer = 0.0f;  // seconds since the last full minute
  // The 25-second network pulse, shared by every lobby-derived state.
  static float s_pulseTimer;
};

// Avatar creation: model, nickname and first outfit of a player who has none.
class CStateCreateAvatarNew : public StateMachine::Link<CStateCreateAvatarNew, CStateLobbyNew> {
 public:
  ~CStateCreateAvatarNew() override;
  void eventGuiCreateAvatarOnConfirm(const std::string& nickname) override;
  void eventGuiCreateAvatarOnReset() override;
  void eventGuiCreateAvatarOnRotateAvatar(int right, float angle) override;
  void eventGuiCreateAvatarOnSelectPart(int itemId) override;
  void eventGuiSystemMenuOnClickBtnBack() override;
  void eventNetOnCreateAvatar(int result, const std::string& message, const std::string& nickname,
                              const std::string& model, const std::vector<Net::_tNetAvatarPart>& parts) override;

  using Link::init;
  void init(const Net::_tNetPlayerInfo& self);

  // The outfit the creation request sends.
  const std::vector<Net::_tNetAvatarPart>& outfit() const { return mOutfit; }
  const std::string& modelName() const { return mModelName; }
  int avatarKind() const { return mAvatarKind; }

 protected:
  void entry() override;
  void exit() override;
  void init() override;

 private:
  // The default outfit of the kind and the default preview.
  void resetOutfit();

  std::string mRenderTarget;
  std::string mModelName;
  int mAvatarKind = 0;
  std::vector<Gui::_tGuiAvatarPartInfo> mChoices[4];
  std::vector<Net::_tNetAvatarPart> mOutfit;
};

class CStateStage;
class CStateVj;

// What both kinds of room do alike: the stage and host microphone machines and the events
// forwarded to them, the frame, the Enter key, the setup and song buttons, the network
// report, the common steps of the init, entry and exit, and the ways back to the lobby.
// Self is the room's state; each kind has its own set of the flags.
template <class Self>
class CStateRoom : public StateMachine::Link<Self, CStateLobbyNew> {
 public:
  typedef StateMachine::Machine<CStateStage> StageMachine;
  typedef StateMachine::Machine<CStateVj> VjMachine;

  ~CStateRoom() override;

#define VELA_DECLARE_ROOM_EVENT(result, name, params, args, to) result name params override;
  VELA_ROOM_STAGE_EVENTS(VELA_DECLARE_ROOM_EVENT)
#undef VELA_DECLARE_ROOM_EVENT
  void eventAvOnRealTimeGrade(float seconds, const Av::_tRealTimeGrade* grade) override;
  void eventTransUpdateVjWndBtnState(const Net::_tNetPlayerInfo& host) override;
  void eventNetOnGetVjMic(int result, const std::string& text, int playerId, const std::string& name) override;
  void eventNetOnGiveupVjMic(int result, const std::string& text, int playerId) override;
  void eventNetOnKickVjMic(int result, const std::string& text, int playerId) override;
  void eventNetOnFeedbackInviteToVJMic(int result, const std::string& text, int playerId, const std::string& name,
                                       int second) override;

  void eventFrameUpdate(float seconds) override;
  void eventKeyInput(uint16_t key) override;
  void eventGuiSystemMenuOnClickBtnBack() override;
  void eventGuiMsgBoxGetBackOnClickBtnOK() override;
  void eventGuiMsgBoxConfirmOnClickBtnOK() override;
  void eventGuiMsgBoxConfirmOnClickBtnCancel() override;
  void eventNetKickoutLobby(const std::string& reason) override;
  void eventGuiStageOnClickBtnGetMic() override;
  void eventGuiStageOnClickBtnLeaveMicOrder() override;
  void eventGuiStageOnClickBtnSetup() override;
  void eventGuiSongSelectOnDownloadSong(int selection, int stage) override;
  void eventNetSetCheckAvNet() override;
  // The song queue and the performance microphone
  void eventGuiRoomControlOnClickedBtnJoinMic() override;
  void eventGuiSongSelectOnOrderSong(int selection, int option) override;
  void eventSongStorageOnMicPrecondition(int pk, int value, int songId, int selection, int option) override;
  void eventGuiRoomControlOnLeaveMicOrder() override;
  void eventGuiMsgBoxLeaveMicOrderOnClickBtnOK() override;
  void eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel() override;
  void eventNetInsertRoomMicOrderListItem(int position, const Net::_tNetMicOrderItem& entry) override;
  void eventNetUpdateRoomMicOrderListItem(const Net::_tNetMicOrderItem& entry) override;
  void eventNetDeleteRoomMicOrderListItem(int playerId) override;
  void eventNetOnGetMicOrder(int result, const std::string& text) override;
  void eventNetOnGiveupMicOrder(int result, const std::string& text) override;
  void eventNetOnChangeMicOrder(int result, const std::string& text, int playerId, int direction) override;
  void eventNetOnKickMicOrder(int result, const std::string& text, int playerId) override;
  void eventNetOnGetMic(int value, const std::string& text) override;
  void eventNetOnScore(int value, const std::string& text) override;
  void eventNetGiveupMic(int playerId, int experience, int silver, const Net::_tNetSingScore& score) override;
  void eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo& mic) override;
  void eventNetOnRoomUserAction(int playerId, int type, int kind, const std::string& value) override;
  void eventGuiVideoPlayerOnClickBtnGetMic() override;
  void eventGuiVideoPlayerOnClickBtnGiveupMic() override;

  // The notices of the play time after the own turn, for a player without certification.
  void showAntiAddictionNotice();
  // The own in-queue flag with the room control's queue flag and the stage's microphone
  // button images.
  void setOwnMicQueueState(bool queued);
  // A text as a system prompt on chat channel 2; the text is never the format.
  void showPrompt(const std::string& text);

  StageMachine* stageMachine() const { return mStageMachine; }
  VjMachine* vjMachine() const { return mVjMachine; }

  // Process-wide flags of the kind; main thread only.
  static bool exitAfterRoomLogout;   // the room logout is followed by the lobby logout
  static bool logoutAfterGiveupMic;  // the room logout waits for the own microphone to be given up
  static float roomTickSeconds;      // towards the 25-second room tick

  // Players, user lists, gifts and management
  void eventChatTargetChanged(int playerId, const std::string& name) override;
  void eventGuiRoomControlOnSearchUser(const std::string& text) override;
  void eventGuiRoomControlOnSelectPlayer(int playerId) override;
  void eventGuiVideoOnGiveGiftTo(int playerId) override;
  void eventGuiRoomControlOnManagerMenu(int playerId) override;
  void eventGuiVideoOnShowPlayerInfo(int playerId) override;
  void eventNetOnStatisticsRoomMember(int viceOwners, int hosts, int assistants, int fourth) override;
  void eventNetPlayerEnterRoom(const Net::_tNetPlayerInfo& player) override;
  void eventNetPlayerLeaveRoom(int playerId, const std::string& reason, const std::string& text) override;
  void eventNetAddRoomUserListItem(const Net::_tNetRoomUserItem& item) override;
  void eventNetUpdateRoomUserListItem(const Net::_tNetRoomUserItem& item) override;
  void eventNetDeleteRoomUserListItem(int playerId) override;
  void eventNetOnSetRoomInfo(int result, const std::string& text, const Net::_tNetRoomInfo& room) override;
  void eventNetOnSetRoomMsg(int result, const std::string& text, const Net::_tNetRoomInfo& room) override;
  void eventNetOnRoomTmpMsg(int playerId, const std::string& nickname, const std::string& text) override;
  void eventNetOnGetRoomMemberList(int result, const std::string& text) override;
  void eventNetOnGetRoomMemberApplyList(int result, const std::string& text) override;
  void eventNetOnGetRoomBlackList(int result, const std::string& text) override;
  void eventNetOnApplyRoomMember(int result, const std::string& text) override;
  void eventNetAddRoomBlackListItem(const Net::_tNetRoomBlackItem& entry) override;
  void eventNetUpdateRoomBlackListItem(const Net::_tNetRoomBlackItem& entry) override;
  void eventNetDeleteRoomBlackListItem(int playerId) override;
  void eventNetOnAddRoomBlackListItem(int result, const std::string& text) override;
  void eventNetOnDeleteRoomBlackListItem(int result, const std::string& text) override;
  void eventNetOnKickoutRoom(int result, const std::string& text, int playerId, const std::string& unused) override;
  void eventNetOnForbidRoomChat(int result, const std::string& text, int playerId, const std::string& unused) override;
  void eventNetBroadcastForbidRoomChat(int playerId, const std::string& nickname) override;
  void eventGuiGiftsOnGiveGift(int targetId, int giftId, int unused1, int unused2, int unused3, int count) override;
  void eventGuiStampOnUseStamp(int targetId, int stampId) override;
  void eventGuiGiftsOnShowRoomGifts() override;
  void eventGuiGiftsOnShowMyItems() override;
  void eventNetOnUseGift(int result, const std::string& text, int unused1, int unused2, int unused3,
                         const std::string& unused4, int gold, int silver) override;
  void eventNetBroadcastGift(const std::vector<Net::_tNetGiftInfo>& gifts) override;
  void eventNetGetStampPlayerList(int playerId, int stampId) override;
  void eventGuiRoomManagerOnAction1(const Gui::_tGuiRoomSet& settings) override;
  void eventGuiRoomManagerOnAction2(const std::string& notice, const std::string& welcome) override;
  void eventGuiRoomManagerOnAction3(const std::string& notice) override;
  void eventGuiRoomManagerOnAction4(int playerId) override;
  void eventGuiRoomManagerOnAction5(int playerId) override;
  void eventGuiRoomManagerOnAction12(const std::map<int, std::string>& applies, int decision) override;
  void eventGuiRoomManagerOnSelectMember(int playerId, int role) override;
  void eventGuiRoomControlOnClickBtnManage() override;

 protected:
  void entry() override;
  void exit() override;

  // The init of the room record and the host-microphone player; the kind's own steps
  // (the title, the host and member controls, the gift panel) are the three hooks.
  void initRoom(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host);
  virtual void showRoomTitle(const Net::_tNetRoomInfo& room) { (void)room; }
  virtual void setRoomControls(const Net::_tNetPlayerInfo& host) { (void)host; }
  virtual void showGiftPanel() {}

  VjMachine* mVjMachine = nullptr;
  StageMachine* mStageMachine = nullptr;
};

// The multi-user room: owner, vice owners, hosts and members, and the host microphone.
class CStateRoomHundredNew : public CStateRoom<CStateRoomHundredNew> {
 public:
  void eventNetAddRoomManageListItem(const Net::_tNetRoomUserItem& item) override;
  void eventNetUpdateRoomManageListItem(const Net::_tNetRoomUserItem& item) override;
  void eventNetDeleteRoomManageListItem(int playerId) override;
  void eventGuiVideoVjOnClickBtnGetVjMic() override;
  void eventGuiVideoVjOnClickBtnGiveupVjMic() override;
  void eventGuiVideoVjOnClickedBtn3() override;
  void eventGuiVideoVjOnClickedBtnMute() override;
  void eventGuiVideoVjOnClickedBtn7() override;
  void eventGuiRoomControlOnUserMenu(int playerId) override;
  void eventGuiRoomControlOnMicOrderMenu(int playerId) override;
  void eventGuiMsgBoxLogoutOnClickBtnOK() override;
  void eventNetOnLogoutRoom(int result, const std::string& message) override;
  void eventNetUpdateRoomListItem(const Net::_tNetRoomInfo& room) override;
  void eventGuiStageOnClickBtnQuitRoom() override;
  void eventGuiMsgBoxQuitMemberOnClickBtnOK() override;
  void eventGuiMsgBoxQuitMemberOnClickBtnCancel() override;
  void eventGuiRoomManagerOnSelectMember(int playerId, int role) override;
  void eventGuiRoomManagerOnSetPermission(int playerId, const std::string& nickname, int role) override;
  void eventGuiMsgBoxSetPermissionOnClickBtnOK() override;
  void eventGuiMsgBoxSetPermissionOnClickBtnCancel() override;
  void eventNetOnSetRoomPlayerPermissions(int result, const std::string& failure, const std::string& success,
                                          int ignored, int playerId, int role) override;
  void eventNetOnSetRoomPlayerPermissions1(int result, const std::string& text, int value) override;
  void eventNetAddRoomMemberListItem(const Net::_tNetRoomMemberItem& member) override;
  void eventNetUpdateRoomMemberListItem(const Net::_tNetRoomMemberItem& member) override;
  void eventNetDeleteRoomMemberListItem(int playerId) override;
  void eventNetAddRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) override;
  void eventNetUpdateRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) override;
  void eventNetDeleteRoomMemberApplyListItem(int playerId) override;
  void eventGuiRoomManagerAction19() override;
  void eventGuiRoomManagerOnAction14(const std::string& keyword) override;
  void eventGuiRoomManagerOnAction15(const std::string& keyword) override;
  void eventNetOnApplyRoomMemberResult(int result, const std::string& text, int decision, int managerId,
                                       int applicantId, const std::string& applicant) override;
  void eventNetOnFeedbackInviteRoomMember(int result, const std::string& reason, int playerId,
                                          const std::string& nickname) override;
  void eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK(int inviterId, int answer) override;
  void eventGuiRoomManagerOnShowMemberMgr() override;
  void eventNetOnFeedbackGetRoomPassword(const std::string& password) override;
  void eventNetOnReceiveRoomShareLog(int result, const std::string& reason,
                                     const std::vector<Net::_tNetRoomIncomeItem>& lines, int selection) override;
  void eventNetOnFeedbackGetRoomShare(int result, const std::string& reason) override;
  void eventGuiRoomManagerOnChangeRoomIcon(const std::string& path) override;
  void eventUploadFinished(int result, const std::string& text) override;
  void eventNetOnRespondInviteToVJMic(int result, const std::string& text, int inviterId,
                                      const std::string& nickname) override;
  void eventGuiMsgBoxReInviteToVJMicOnClickBtnOK(int inviterId, int answer) override;
  void eventNetOnInviteRoomMember(int inviterId, const std::string& nickname) override;

  using Link::init;
  void init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host);

  int pendingPermissionPlayer() const { return mPendingPermissionPlayer; }
  int pendingPermissionRole() const { return mPendingPermissionRole; }

 protected:
  void showRoomTitle(const Net::_tNetRoomInfo& room) override;
  void setRoomControls(const Net::_tNetPlayerInfo& host) override;
  void showGiftPanel() override;

 private:
  int mPendingPermissionPlayer = 0;  // the role change waiting for its confirmation; 0 none
  int mPendingPermissionRole = 0;
  int mLastMemberRole = 0;    // the role of the last member selection
  int mQuitMemberRoomId = 0;  // the room whose membership waits to be given up; 0 none
};

// The practice room: no host and no membership; the host video window shows the singer.
class CStateRoomGreenNew : public CStateRoom<CStateRoomGreenNew> {
 public:
  void eventNetAddRoomManageListItem(const Net::_tNetRoomUserItem& item) override;
  void eventNetUpdateRoomManageListItem(const Net::_tNetRoomUserItem& item) override;
  void eventNetDeleteRoomManageListItem(int playerId) override;
  void eventGuiStageOnClickBtnQuitRoom() override;
  void eventGuiRoomControlOnUserMenu(int playerId) override;
  void eventGuiRoomControlOnMicOrderMenu(int playerId) override;
  void eventGuiVideoVjOnClickBtnGiveupVjMic() override;
  void eventGuiVideoVjOnClickedBtn3() override;
  void eventGuiVideoVjOnClickedBtnMute() override;
  void eventGuiVideoVjOnClickedBtn7() override;
  void eventGuiRoomManagerOnSetPermission(int playerId, const std::string& nickname, int role) override;
  void eventGuiMsgBoxLogoutOnClickBtnOK() override;
  void eventNetOnLogoutRoom(int result, const std::string& message) override;
  void eventNetUpdateRoomListItem(const Net::_tNetRoomInfo& room) override;
  void eventNetAddRoomMemberListItem(const Net::_tNetRoomMemberItem& member) override;
  void eventNetUpdateRoomMemberListItem(const Net::_tNetRoomMemberItem& member) override;
  void eventNetDeleteRoomMemberListItem(int playerId) override;
  void eventNetAddRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) override;
  void eventNetUpdateRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) override;
  void eventNetDeleteRoomMemberApplyListItem(int playerId) override;
  void eventNetOnApplyRoomMemberResult(int result, const std::string& text, int decision, int managerId,
                                       int applicantId, const std::string& applicant) override;
  void eventNetOnSetRoomPlayerPermissions(int result, const std::string& failure, const std::string& success,
                                          int ignored, int playerId, int role) override;

  using Link::init;
  void init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host);

 protected:
  void showRoomTitle(const Net::_tNetRoomInfo& room) override;
  void setRoomControls(const Net::_tNetPlayerInfo& host) override;
  void showGiftPanel() override;
};

// The newbie guide in the lobby: locks the lobby, shows the mission progress and leads the
// user into a practice room and later into a multi-user room.
class CStateLobbyGreenHandMission : public StateMachine::Link<CStateLobbyGreenHandMission, CStateLobbyNew> {
 public:
  void eventNetOnMissionStepStart(int step) override;
  void eventNetOnMissionStepComplete(int step, int error, const std::string& text, int gold, int silver) override;
  void eventGuiMissionStartOnStart() override;
  void eventGuiMissionStartOnCancel() override;
  void eventGuiMissionGuideOnConfirm(int step, int code) override;
  void eventGuiLobbyCtrlOnClickedBtnGreenHandMission() override;
  void eventGuiLobbyCtrlOnClickedBtnCreateRoom() override;
  void eventGuiGreenRoomListOnClickedBtnCreateRoom() override;
  void eventNetOnFeedbackCreateRoom(const Net::_tNetRoomInfo& room, int result, const std::string& message) override;
  void eventNetOnLoginRoom(int result, int reason, const std::string& message, const Net::_tNetRoomInfo& room,
                           const Net::_tNetPlayerInfo& player) override;

  using Link::init;
  // Back from the practice-room guide.
  void init(bool rewardsLeft, int step);

  int step() const { return mStep; }
  int guideCode() const { return mGuideCode; }
  bool started() const { return mStarted; }
  bool rewardsLeft() const { return mRewardsLeft; }

 protected:
  void entry() override;
  void exit() override;
  void init() override;

 private:
  // The stores, chat, menus and own avatar both inits renew.
  void renewLobby();
  // Stops the waiting animation of every window the guide makes glow.
  void stopGlows();
  // Locks (false) or unlocks (true) the lobby's windows.
  void setLobbyEnabled(bool enabled);
  void showGuide(const std::string& heading, const std::string& name, const std::string& tip, int step, int code);
  void showStartWindow(const std::string& tip, int done);

  int mStep = 0;
  int mGuideCode = 0;
  bool mStarted = false;
  bool mRewardsLeft = true;
};

class CStateRoomHundredGreenHandMission
    : public StateMachine::Link<CStateRoomHundredGreenHandMission, CStateRoomHundredNew> {
 public:
  using Link::init;
  void init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& self, bool rewardsLeft, int step);
};

class CStateRoomGreenGreenHandMission : public StateMachine::Link<CStateRoomGreenGreenHandMission, CStateRoomGreenNew> {
 public:
  using Link::init;
  void init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& self, bool rewardsLeft, int step);
};

#undef VELA_DECLARE_EVENT
