/*
 * Turns window wiring into data: nothing here runs or declares a type until another place passes
 * its own macros for A, R or F, N and S. The adapter name is the key that joins the three kinds of
 * list, so an adapter needs a row in the creation list, a row in the registration list and a slot
 * list whose macro name ends in exactly that name. Control then goes from a window's report
 * through the adapter to the event in the row's last column. Different windows may share one
 * event, as the shop buttons of CGuiLobbyCtrl, CGuiSystemMenu and CGuiGifts do with
 * eventGuiOpenShop.
 */
#pragma once
// The window adapters as one table. Each adapter listens to one window and forwards each
// of the window's reports to one event of the current game state.
//
// VELA_GUI_ADAPTERS(A): A(adapter, window interface, kind) in the order the adapter
// manager creates them; kind PLAIN adapters are declared from their rows alone, OWN ones
// keep data of their own and are declared by hand (GuiAdapters.h).
// VELA_GUI_REGISTRATIONS(R): R(window id, adapter, IGuiMgr operation) in the order the
// manager registers them.
// VELA_GUI_SLOTS_<adapter>(F, N, S): the listener's reports in slot order:
//   F(result, report, (parameters), (arguments), event)  raises the event with the arguments;
//   N(result, report, (parameter types))                  does nothing and returns 0;
//   S(result, report, (parameters))                      does more, defined by hand.
// A report returns the event's result when both have the same type, else 0.
#include "gui/IGuiMgr.h"

// The adapter name must be unique, but the interface may repeat: nine adapters listen through
// IGuiMsgTips, and only their window ids in the registration list tell them apart, such as 47 for
// CGuiMsgBoxLogout and 46 for CGuiMsgBoxLogin. PLAIN does not mean free of handwritten code:
// CGuiMsgBox is PLAIN, yet both its reports are S rows that need bodies. OWN does not imply S rows
// either, as CGuiMyInfo shows. The closing comment row lets each row above it end in a backslash,
// so rows can be added or moved without breaking the macro.
#define VELA_GUI_ADAPTERS(A)                         \
  A(CGuiConsole, IGuiConsole, PLAIN)                 \
  A(CGuiCreateAvatar, IGuiEditAvatar, PLAIN)         \
  A(CGuiLogin, IGuiLogin, PLAIN)                     \
  A(CGuiLobbyList, IGuiLobbyList, PLAIN)             \
  A(CGuiLobbyCtrl, IGuiLobbyCtrl, PLAIN)             \
  A(CGuiSystemMenu, IGuiSystemMenu, OWN)             \
  A(CGuiPlayerCard, IGuiToolTip, PLAIN)              \
  A(CGuiRoomList, IGuiRoomList, PLAIN)               \
  A(CGuiMsgBox, IGuiMsgBox, PLAIN)                   \
  A(CGuiMsgBoxConfirm, IGuiMsgBoxConfirm, PLAIN)     \
  A(CGuiStage, IGuiStage, PLAIN)                     \
  A(CGuiRoomControl, IGuiRoomControl, OWN)           \
  A(CGuiSongSelect, IGuiSongSelect, OWN)             \
  A(CGuiChat, IGuiChat, PLAIN)                       \
  A(CGuiFaces, IGuiFaces, PLAIN)                     \
  A(CGuiPhrase, IGuiPhrase, PLAIN)                   \
  A(CGuiChatSet, IGuiChatSet, PLAIN)                 \
  A(CGuiSpeaker, IGuiSpeaker, OWN)                   \
  A(CGuiSpeakerSet, IGuiSpeakerSet, PLAIN)           \
  A(CGuiSpeakerSend, IGuiSpeakerSend, PLAIN)         \
  A(CGuiFontColor, IGuiFontColor, PLAIN)             \
  A(CGuiVideoVj, IGuiMasterVideo, PLAIN)             \
  A(CGuiVideoPlayer, IGuiPlayerVideo, PLAIN)         \
  A(CGuiMyInfo, IGuiMyInfo, OWN)                     \
  A(CGuiShop, IGuiShop, PLAIN)                       \
  A(CGuiPack, IGuiPack, OWN)                         \
  A(CGuiGiveGifts, IGuiGiveGifts, OWN)               \
  A(CGuiAddFriendMsg, IGuiAddFriendMsg, PLAIN)       \
  A(CGuiEmail, IGuiEmail, PLAIN)                     \
  A(CGuiItemsCard, IGuiToolTipItems, PLAIN)          \
  A(CGuiRoomPswConfirm, IGuiRoomPswConfirm, PLAIN)   \
  A(CGuiGifts, IGuiGifts, OWN)                       \
  A(CGuiMsgBoxLogout, IGuiMsgTips, PLAIN)            \
  A(CGuiMsgBoxReInviteToVJMic, IGuiMsgTips, OWN)     \
  A(CGuiMsgBoxLogin, IGuiMsgTips, PLAIN)             \
  A(CGuiMsgBoxLoginElsewhere, IGuiMsgTips, PLAIN)    \
  A(CGuiMsgBoxSpeakerPaid, IGuiMsgTips, PLAIN)       \
  A(CGuiGreenRoomList, IGuiGreenRoomList, PLAIN)     \
  A(CGuiCreateGreenRoom, IGuiCreateGreenRoom, PLAIN) \
  A(CGuiConfirmDelMail, IGuiConfirmDelMail, PLAIN)   \
  A(CGuiRankingList, IGuiRankingList, PLAIN)         \
  A(CGuiSetup, IGuiSetup, PLAIN)                     \
  A(CGuiStamp, IGuiStampBox, PLAIN)                  \
  A(CGuiMsgBoxGetBack, IGuiMsgTips, PLAIN)           \
  A(CGuiMissionStart, IGuiMissionStart, PLAIN)       \
  A(CGuiMissionGuide, IGuiMissionGuide, PLAIN)       \
  A(CGuiMsgBoxDeleteFriend, IGuiMsgTips, OWN)        \
  A(CGuiMsgBoxReInviteToJoinRoom, IGuiMsgTips, OWN)  \
  A(CGuiMsgEmailWrite, IGuiMsgTips, PLAIN)           \
  A(CGuiGiftStat, IGuiGiftStat, PLAIN)               \
  /* end */

#define VELA_GUI_REGISTRATIONS(R)                       \
  R(13, CGuiConsole, registerListener)                  \
  R(33, CGuiCreateAvatar, registerListener)             \
  R(1, CGuiLogin, registerListener)                     \
  R(2, CGuiLobbyList, registerListener)                 \
  R(19, CGuiSystemMenu, registerListener)               \
  R(20, CGuiLobbyCtrl, registerListener)                \
  R(31, CGuiPlayerCard, registerListener)               \
  R(8, CGuiRoomList, registerListener)                  \
  R(15, CGuiMsgBox, registerListener)                   \
  R(16, CGuiMsgBoxConfirm, registerListener)            \
  R(18, CGuiStage, registerListener)                    \
  R(21, CGuiRoomControl, registerListener)              \
  R(27, CGuiSongSelect, registerListener)               \
  R(5, CGuiChat, registerListener)                      \
  R(24, CGuiFaces, registerListener)                    \
  R(32, CGuiPhrase, registerListener)                   \
  R(7, CGuiChatSet, registerListener)                   \
  R(9, CGuiSpeaker, registerListener)                   \
  R(10, CGuiSpeakerSet, registerListener)               \
  R(11, CGuiSpeakerSend, registerListener)              \
  R(25, CGuiFontColor, registerListener)                \
  R(17, CGuiVideoVj, registerListener)                  \
  R(26, CGuiVideoPlayer, registerListener)              \
  R(4, CGuiMyInfo, registerListener)                    \
  R(34, CGuiShop, registerListener)                     \
  R(35, CGuiPack, registerListener)                     \
  R(37, CGuiGiveGifts, registerListener)                \
  R(38, CGuiAddFriendMsg, registerListener)             \
  R(39, CGuiEmail, registerListener)                    \
  R(41, CGuiItemsCard, setListener)                     \
  R(42, CGuiRoomPswConfirm, registerListener)           \
  R(30, CGuiGifts, registerListener)                    \
  R(46, CGuiMsgBoxLogin, registerListener)              \
  R(47, CGuiMsgBoxLogout, registerListener)             \
  R(48, CGuiMsgBoxReInviteToVJMic, registerListener)    \
  R(49, CGuiMsgBoxLoginElsewhere, registerListener)     \
  R(50, CGuiMsgBoxSpeakerPaid, registerListener)        \
  R(52, CGuiGreenRoomList, registerListener)            \
  R(53, CGuiCreateGreenRoom, registerListener)          \
  R(54, CGuiConfirmDelMail, registerListener)           \
  R(57, CGuiRankingList, registerListener)              \
  R(55, CGuiSetup, registerListener)                    \
  R(56, CGuiStamp, registerListener)                    \
  R(59, CGuiMsgBoxGetBack, registerListener)            \
  R(60, CGuiMissionStart, registerListener)             \
  R(61, CGuiMissionGuide, registerListener)             \
  R(63, CGuiMsgBoxDeleteFriend, registerListener)       \
  R(67, CGuiMsgBoxReInviteToJoinRoom, registerListener) \
  R(64, CGuiMsgEmailWrite, registerListener)            \
  R(58, CGuiGiftStat, registerListener)                 \
  /* end */

#define VELA_GUI_SLOTS_CGuiConsole(F, N, S)                                   \
  F(void, onCommand, (const std::string& a0), (a0), eventGuiConsoleOnCommand) \
  /* end */

#define VELA_GUI_SLOTS_CGuiCreateAvatar(F, N, S)                                            \
  F(void, onConfirm, (const std::string& a0), (a0), eventGuiCreateAvatarOnConfirm)          \
  F(void, onCancel, (), (), eventGuiCreateAvatarOnReset)                                    \
  F(void, onRotateAvatar, (int a0, float a1), (a0, a1), eventGuiCreateAvatarOnRotateAvatar) \
  F(void, onSelectPart, (int a0), (a0), eventGuiCreateAvatarOnSelectPart)                   \
  /* end */

#define VELA_GUI_SLOTS_CGuiLogin(F, N, S)                                                                   \
  F(int, onClickedBtnLogin, (const std::string& a0, const std::string& a1, int& a2), (a0, a1, a2),          \
    eventGuiLoginOnClickBtnLogin)                                                                           \
  F(int, onCancel, (), (), eventGuiLoginOnCancel)                                                           \
  F(int, onClickedBtn3, (), (), eventGuiLoginOnClickedBtn3)                                                 \
  F(int, onClickedBtn4, (), (), eventGuiLoginOnClickedBtn4)                                                 \
  F(int, onClickedBtnRegister, (), (), eventGuiLoginOnClickBtnRegister)                                     \
  F(int, onClickedBtnResetPassword, (), (), eventGuiLoginOnClickBtnResetPassword)                           \
  F(int, onSaveAccount, (const std::string& a0, const std::string& a1, int& a2, int& a3), (a0, a1, a2, a3), \
    eventGuiLoginOnSaveAccount)                                                                             \
  F(int, getAccount, (std::string & a0, std::string & a1, int& a2, int& a3), (a0, a1, a2, a3),              \
    eventGuiLoginGetAccount)                                                                                \
  F(int, onPlaySound, (const std::string& a0, const std::string& a1), (a0, a1), eventGuiLoginOnPlaySound)   \
  /* end */

#define VELA_GUI_SLOTS_CGuiLobbyList(F, N, S)                          \
  F(void, onEnterLobby, (int a0), (a0), eventGuiLobbyListOnEnterLobby) \
  F(void, onCancel, (), (), eventGuiLobbyListOnCancel)                 \
  /* end */

#define VELA_GUI_SLOTS_CGuiLobbyCtrl(F, N, S)                                                  \
  F(void, onClickedBtnShop, (), (), eventGuiOpenShop)                                          \
  F(void, onClickedBtnGreenHandMission, (), (), eventGuiLobbyCtrlOnClickedBtnGreenHandMission) \
  F(void, onClickedBtnGreenRoomList, (), (), eventGuiLobbyCtrlOnClickedBtnCreateRoom)          \
  /* end */

#define VELA_GUI_SLOTS_CGuiSystemMenu(F, N, S)                           \
  F(int, onClickedBtnShop, (), (), eventGuiOpenShop)                     \
  F(int, onClickedBtnShop2, (), (), eventGuiSystemMenuOnClickedBtnShop2) \
  F(int, onClickedBtn3, (), (), eventGuiSystemMenuAction3)               \
  F(int, onClickedBtn4, (), (), eventGuiSystemMenuAction4)               \
  F(int, onClickedBtn5, (), (), eventGuiSystemMenuAction5)               \
  F(int, onClickedBtnSong, (), (), eventGuiSystemMenuOnClickedBtnSong)   \
  F(int, onClickedBtnSetup, (), (), eventGuiSystemMenuOnClickedBtnSetup) \
  F(int, onClickedBtnBack, (), (), eventGuiSystemMenuOnClickBtnBack)     \
  S(int, onClickedBtnExit, ())                                           \
  S(int, onDragStart, ())                                                \
  S(int, onDragEnd, ())                                                  \
  S(int, onClickedBtnMinimize, ())                                       \
  /* end */

#define VELA_GUI_SLOTS_CGuiPlayerCard(F, N, S)                          \
  F(void, onShowPlayer, (int a0), (a0), eventGuiPlayerCardOnShowPlayer) \
  N(void, onClickedBtn1, ())                                            \
  N(void, onClickedBtn2, ())                                            \
  /* end */

#define VELA_GUI_SLOTS_CGuiRoomList(F, N, S)                                                               \
  F(void, onEnterRoom, (int a0), (a0), eventGuiRoomListOnEnterRoom)                                        \
  F(void, onSearch, (const int& a0, const std::vector<std::string>& a1, const IGuiRoomList::GroupMap& a2), \
    (a0, a1, a2), eventGuiRoomListOnSearch)                                                                \
  F(void, onRefresh, (), (), eventGuiRoomListOnRefresh)                                                    \
  F(void, onClose, (), (), eventGuiRoomListOnClose)                                                        \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBox(F, N, S) \
  S(void, onOK, (int a0))                  \
  S(void, onCancel, (int a0))              \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxConfirm(F, N, S)                  \
  F(void, onOK, (), (), eventGuiMsgBoxConfirmOnClickBtnOK)         \
  F(void, onCancel, (), (), eventGuiMsgBoxConfirmOnClickBtnCancel) \
  /* end */

#define VELA_GUI_SLOTS_CGuiStage(F, N, S)                                  \
  F(void, onClickedBtn1, (), (), eventGuiStageOnClickBtnGetMic)            \
  F(void, onClickedBtn2, (), (), eventGuiStageOnClickBtnOrigin)            \
  F(void, onClickedBtn3, (), (), eventGuiStageAction3)                     \
  F(void, onClickedBtn4, (), (), eventGuiStageOnClickBtnSingSetting)       \
  F(void, onClickedBtn5, (), (), eventGuiStageOnClickBtnSetup)             \
  F(void, onClickedBtn1Alt, (), (), eventGuiStageOnClickBtnLeaveMicOrder)  \
  F(void, onClickedBtnQuitMember, (), (), eventGuiStageOnClickBtnQuitRoom) \
  /* end */

#define VELA_GUI_SLOTS_CGuiRoomControl(F, N, S)                                         \
  F(void, onClickedBtnJoinMic, (), (), eventGuiRoomControlOnClickedBtnJoinMic)          \
  F(void, onSearchUser, (const std::string& a0), (a0), eventGuiRoomControlOnSearchUser) \
  F(void, onClickedBtnManage, (), (), eventGuiRoomControlOnClickBtnManage)              \
  F(void, onMicOrderMenu, (int a0), (a0), eventGuiRoomControlOnUserMenu)                \
  F(void, onUserMenu, (int a0), (a0), eventGuiRoomControlOnMicOrderMenu)                \
  F(void, onManagerMenu, (int a0), (a0), eventGuiRoomControlOnManagerMenu)              \
  N(void, onRoomEvent7, (int))                                                          \
  F(void, onSelectPlayer, (int a0), (a0), eventGuiRoomControlOnSelectPlayer)            \
  F(void, onLeaveMicOrder, (), (), eventGuiRoomControlOnLeaveMicOrder)                  \
  F(void, onClickedUserList, (), (), eventGuiRoomControlOnClickedUserList)              \
  F(void, onOpen, (), (), eventGuiRoomControlOnShow)                                    \
  F(void, onClose, (), (), eventGuiRoomControlOnHide)                                   \
  /* end */

#define VELA_GUI_SLOTS_CGuiSongSelect(F, N, S)                                        \
  F(void, onSelectSong, (int a0, int a1), (a0, a1), eventGuiSongSelectOnDownloadSong) \
  F(void, onOrderSong, (int a0, int a1), (a0, a1), eventGuiSongSelectOnOrderSong)     \
  S(void, onDragStart, ())                                                            \
  S(void, onDragEnd, ())                                                              \
  /* end */

#define VELA_GUI_SLOTS_CGuiChat(F, N, S)                                            \
  F(bool, onSendChat, (const Gui::_tGuiChatInfo& a0), (a0), eventGuiChatOnSendChat) \
  F(void, onClickedBtnFaces, (), (), eventGuiChatOnClickedBtnFaces)                 \
  F(void, onClickedBtnPhrase, (), (), eventGuiChatOnClickedBtnPhrase)               \
  F(void, onSelectTarget, (int a0), (a0), eventGuiChatOnSelectTarget)               \
  F(void, onClickedLink, (std::string a0), (a0), eventGuiChatOnClickedLink)         \
  F(void, onClickedBtnSpeaker, (), (), eventGuiChatOnShowFriendRequest)             \
  /* end */

#define VELA_GUI_SLOTS_CGuiFaces(F, N, S)                                                                    \
  F(void, onSelectFace, (const std::string& a0, const std::string& a1, const std::string& a2), (a0, a1, a2), \
    eventGuiFacesOnSelectFace)                                                                               \
  /* end */

#define VELA_GUI_SLOTS_CGuiPhrase(F, N, S)                                                          \
  F(void, onSelectPhrase, (const std::string& a0, int& a1), (a0, a1), eventGuiPhraseOnSelectPhrase) \
  /* end */

#define VELA_GUI_SLOTS_CGuiChatSet(F, N, S)                                                                        \
  F(void, onApply, (bool a0, bool a1, bool a2, bool a3, bool a4, const std::string& a5), (a0, a1, a2, a3, a4, a5), \
    eventGuiChatSetOnApply)                                                                                        \
  /* end */

#define VELA_GUI_SLOTS_CGuiSpeaker(F, N, S)                                         \
  F(void, onSelectLink, (const std::string& a0), (a0), eventGuiSpeakerOnSelectLink) \
  /* end */

#define VELA_GUI_SLOTS_CGuiSpeakerSet(F, N, S)                               \
  F(void, onApply, (int a0), (a0), eventGuiSpeakerSetOnApply)                \
  F(void, onSoundChanged, (bool a0), (a0), eventGuiSpeakerSetOnSoundChanged) \
  /* end */

#define VELA_GUI_SLOTS_CGuiSpeakerSend(F, N, S)                                    \
  F(bool, onSend, (const Gui::_tGuiChatInfo& a0), (a0), eventGuiSpeakerSendOnSend) \
  F(void, onClickedBtnFaces, (), (), eventGuiSpeakerSendOnClickedBtnFaces)         \
  F(void, onClickedBtnPhrase, (), (), eventGuiSpeakerSendOnClickedBtnPhrase)       \
  /* end */

#define VELA_GUI_SLOTS_CGuiFontColor(F, N, S)                                           \
  F(void, onSelectColor, (const std::string& a0), (a0), eventGuiFontColorOnSelectColor) \
  /* end */

#define VELA_GUI_SLOTS_CGuiVideoVj(F, N, S)                                      \
  F(void, onClickedBtnGetVjMic, (), (), eventGuiVideoVjOnClickBtnGetVjMic)       \
  F(void, onClickedBtnGiveupVjMic, (), (), eventGuiVideoVjOnClickBtnGiveupVjMic) \
  F(void, onClickedBtnMute, (), (), eventGuiVideoVjOnClickedBtn3)                \
  F(void, onClickedBtnTakePic, (), (), eventGuiVideoVjOnClickedBtnMute)          \
  F(void, onClickedBtnVideo, (), (), eventGuiVideoVjOnClickedBtn7)               \
  F(void, onSelectPlayer, (int a0), (a0), eventGuiVideoOnGiveGiftTo)             \
  F(void, onPlayerMenu, (int a0), (a0), eventGuiVideoOnShowPlayerInfo)           \
  /* end */

#define VELA_GUI_SLOTS_CGuiVideoPlayer(F, N, S)                                  \
  F(void, onClickedBtnGetMic, (), (), eventGuiVideoPlayerOnClickBtnGetMic)       \
  F(void, onClickedBtnGiveupMic, (), (), eventGuiVideoPlayerOnClickBtnGiveupMic) \
  F(void, onClickedBtnMute, (), (), eventGuiVideoPlayerOnClickBtnMute)           \
  F(void, onClickedBtnTakePic, (), (), eventGuiVideoPlayerOnClickBtnTakePic)     \
  F(void, onClickedBtnVideo, (), (), eventGuiVideoPlayerOnClickBtnVideo)         \
  F(void, onSelectPlayer, (int a0), (a0), eventGuiVideoOnGiveGiftTo)             \
  F(void, onPlayerMenu, (int a0), (a0), eventGuiVideoOnShowPlayerInfo)           \
  /* end */

#define VELA_GUI_SLOTS_CGuiMyInfo(F, N, S)                                             \
  F(void, onRotateAvatar, (bool a0, float a1), (a0, a1), eventGuiMyInfoOnRotateAvatar) \
  /* end */

#define VELA_GUI_SLOTS_CGuiShop(F, N, S)                                                                             \
  F(void, onQueryGoods, (int a0, int a1, int a2, int a3, int a4, std::string a5, int a6),                            \
    (a0, a1, a2, a3, a4, a5, a6), eventGuiShopOnQueryGoods)                                                          \
  F(void, onTryOn, (int a0, int a1, int a2, int a3), (a0, a1, a2, a3), eventGuiShopOnTryOn)                          \
  F(void, onBuyItem, (int a0, int a1, const std::string& a2, int a3, int a4, int a5, int a6, const std::string& a7), \
    (a0, a1, a2, a3, a4, a5, a6, a7), eventGuiShopOnGiveGoods)                                                       \
  F(void, onAddToCart, (int a0, const std::string& a1, int a2, int a3, int a4, int a5, const std::string& a6),       \
    (a0, a1, a2, a3, a4, a5, a6), eventGuiShopOnAddToCart)                                                           \
  F(void, onRemoveFromCart, (int a0), (a0), eventGuiShopOnQueryItemType)                                             \
  F(void, onCartCleared, (), (), eventGuiShopOnClose)                                                                \
  F(void, onBuyCart, (const std::vector<Gui::_tItemBuyInfo>* a0), (a0), eventGuiShopOnBuyCart)                       \
  F(void, onRotateAvatar, (bool a0, float a1), (a0, a1), eventGuiShopOnRotateAvatar)                                 \
  F(void, onResetAvatar, (), (), eventGuiShopOnResetAvatar)                                                          \
  F(void, onOpenPack, (), (), eventGuiShopOnShow)                                                                    \
  F(void, onChangeModel, (bool a0), (a0), eventGuiShopOnChangeGender)                                                \
  F(void, onClickedBtnRecharge, (), (), eventGuiOpenRechargePage)                                                    \
  /* end */

#define VELA_GUI_SLOTS_CGuiPack(F, N, S)                                                                              \
  F(void, onQueryBag, (int a0, int a1, int a2, int a3, int a4, std::string a5, int a6), (a0, a1, a2, a3, a4, a5, a6), \
    eventGuiPackOnQueryBag)                                                                                           \
  F(void, onWearItem, (int a0, int a1, int a2), (a0, a1, a2), eventGuiPackOnWearItem)                                 \
  S(void, onQueryItem, (int a0))                                                                                      \
  F(void, onRotateAvatar, (bool a0, float a1), (a0, a1), eventGuiPackOnRotateAvatar)                                  \
  F(void, onUseItem, (), (), eventGuiPackOnSaveLook)                                                                  \
  F(void, onSaveAvatar, (), (), eventGuiPackOnResetAvatar)                                                            \
  F(void, onClickedBtnRecharge, (), (), eventGuiPackOnClickedBtn3)                                                    \
  F(void, onOpenShop, (), (), eventGuiPackOnShow)                                                                     \
  /* end */

#define VELA_GUI_SLOTS_CGuiGiveGifts(F, N, S)   \
  S(void, onGiveGift, (int a0, int a1, int a2)) \
  /* end */

#define VELA_GUI_SLOTS_CGuiAddFriendMsg(F, N, S)                              \
  F(void, onAnswer, (int a0, int a1), (a0, a1), eventGuiAddFriendMsgOnAnswer) \
  /* end */

#define VELA_GUI_SLOTS_CGuiEmail(F, N, S)                                                         \
  F(void, onRequestPage, (int a0, int a1, int a2), (a0, a1, a2), eventGuiEmailOnRequestPage)      \
  S(void, onSendEmail, (const Gui::_tEmailSend& a0))                                              \
  F(void, onDeleteEmails, (int a0, int a1, int a2, const std::vector<int>& a3), (a0, a1, a2, a3), \
    eventGuiEmailOnDeleteEmails)                                                                  \
  F(void, onOpenEmail, (int a0), (a0), eventGuiEmailOnOpenEmail)                                  \
  /* end */

#define VELA_GUI_SLOTS_CGuiItemsCard(F, N, S)                      \
  F(void, onShowItem, (int a0), (a0), eventGuiItemsCardOnShowItem) \
  /* end */

#define VELA_GUI_SLOTS_CGuiRoomPswConfirm(F, N, S)                                                                \
  F(void, onConfirm, (const std::string& a0, unsigned short a1, int a2, const std::string& a3), (a0, a1, a2, a3), \
    eventGuiRoomPswConfirmOnConfirm)                                                                              \
  N(void, onCancel, ())                                                                                           \
  /* end */

#define VELA_GUI_SLOTS_CGuiGifts(F, N, S)                                                         \
  F(void, onGiveGift, (int a0, int a1, int a2, int a3, int a4, int a5), (a0, a1, a2, a3, a4, a5), \
    eventGuiGiftsOnGiveGift)                                                                      \
  F(void, onClickedBtnRecharge, (), (), eventGuiOpenRechargePage)                                 \
  F(void, onClickedBtnShop, (), (), eventGuiOpenShop)                                             \
  F(void, onShowRoomGifts, (), (), eventGuiGiftsOnShowRoomGifts)                                  \
  F(void, onShowMyItems, (), (), eventGuiGiftsOnShowMyItems)                                      \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxLogout(F, N, S)               \
  S(void, onClickBtn, (int a0))                                \
  F(void, onTimeout, (), (), eventGuiMsgBoxLogoutOnClickBtnOK) \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxReInviteToVJMic(F, N, S) \
  S(void, onClickBtn, (int a0))                           \
  S(void, onTimeout, ())                                  \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxLogin(F, N, S) \
  N(void, onClickBtn, (int))                    \
  N(void, onTimeout, ())                        \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxLoginElsewhere(F, N, S)               \
  S(void, onClickBtn, (int a0))                                        \
  F(void, onTimeout, (), (), eventGuiMsgBoxLoginElsewhereOnClickBtnOK) \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxSpeakerPaid(F, N, S)               \
  S(void, onClickBtn, (int a0))                                     \
  F(void, onTimeout, (), (), eventGuiMsgBoxSpeakerPaidOnClickBtnOK) \
  /* end */

#define VELA_GUI_SLOTS_CGuiGreenRoomList(F, N, S)                                                                 \
  F(void, onEnterRoom, (int a0), (a0), eventGuiRoomListOnEnterRoom)                                               \
  F(void, onSearch, (const int& a0, const std::vector<std::string>& a1), (a0, a1), eventGuiGreenRoomListOnSearch) \
  F(void, onClickedBtnCreateRoom, (), (), eventGuiGreenRoomListOnClickedBtnCreateRoom)                            \
  F(void, onRefresh, (), (), eventGuiGreenRoomListOnRefresh)                                                      \
  F(void, onClose, (), (), eventGuiGreenRoomListOnClose)                                                          \
  /* end */

#define VELA_GUI_SLOTS_CGuiCreateGreenRoom(F, N, S)                                                        \
  F(void, onCreateRoom, (IGuiCreateGreenRoom::_tCreateInfo a0), (a0), eventGuiCreateGreenRoomOnCreateRoom) \
  N(void, onCancel, ())                                                                                    \
  /* end */

#define VELA_GUI_SLOTS_CGuiConfirmDelMail(F, N, S)                                           \
  F(void, onConfirm, (int a0, int a1, int a2, const std::vector<int>& a3), (a0, a1, a2, a3), \
    eventGuiConfirmDelMailOnConfirm)                                                         \
  F(void, onCancel, (), (), eventGuiConfirmDelMailOnCancel)                                  \
  /* end */

#define VELA_GUI_SLOTS_CGuiRankingList(F, N, S)            \
  F(void, onRefresh, (), (), eventGuiRankingListOnRefresh) \
  /* end */

#define VELA_GUI_SLOTS_CGuiSetup(F, N, S)                                                                            \
  F(void, onShow, (), (), eventGuiSetupOnShow)                                                                       \
  F(void, onEnumVideoDevice, (), (), eventGuiSetupOnEnumVideoDevice)                                                 \
  F(void, onEnumAudioDevice, (), (), eventGuiSetupOnEnumAudioDevice)                                                 \
  F(void, onCloseVideo, (), (), eventGuiSetupOnClose)                                                                \
  F(void, onApply, (), (), eventGuiSetupOnApplyVideoSet)                                                             \
  F(void, onLoadSettings, (), (), eventGuiSetupOnReload)                                                             \
  F(void, onSelectVideoDevice, (int a0), (a0), eventGuiSetupOnCloseSetupVideo)                                       \
  F(void, onSelectAudioDevice, (const std::string& a0, const std::string& a1), (a0, a1),                             \
    eventGuiSetupOnSetAudioDevice)                                                                                   \
  F(void, onReverbMixChanged, (int a0), (a0), eventGuiSetupOnReverbMixChanged)                                       \
  F(void, onEnableMicEffect, (bool a0), (a0), eventGuiSetupOnEnableMicEffect)                                        \
  F(void, onEnableMicMonitor, (bool a0), (a0), eventGuiSetupOnEnableMicMonitor)                                      \
  F(void, onEnableAutoTone, (bool a0), (a0), eventGuiSetupOnEnableAutoTone)                                          \
  F(void, onEnableSoftwareMix, (bool a0), (a0), eventGuiSetupOnEnableSoftwareMix)                                    \
  F(void, onMicTestStart, (), (), eventGuiSetupOnMicTestStart)                                                       \
  F(void, onMicTestStop, (), (), eventGuiSetupOnMicTestStop)                                                         \
  F(void, onLevelsChanged, (Gui::_tGuiSoundInfo * a0), (a0), eventGuiSetupOnApplyAudioSetting)                       \
  F(void, onChangePassword, (const std::string& a0, const std::string& a1), (a0, a1), eventGuiSetupOnChangePassword) \
  F(void, onSaveNickname, (const std::string& a0), (a0), eventGuiSetupOnSaveNickname)                                \
  F(void, onShowActorChanged, (), (), eventGuiSetupOnApplySingSetting)                                               \
  /* end */

#define VELA_GUI_SLOTS_CGuiStamp(F, N, S)                                  \
  F(void, onUseStamp, (int a0, int a1), (a0, a1), eventGuiStampOnUseStamp) \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxGetBack(F, N, S)               \
  S(void, onClickBtn, (int a0))                                 \
  F(void, onTimeout, (), (), eventGuiMsgBoxGetBackOnClickBtnOK) \
  /* end */

#define VELA_GUI_SLOTS_CGuiMissionStart(F, N, S)          \
  F(void, onStart, (), (), eventGuiMissionStartOnStart)   \
  F(void, onCancel, (), (), eventGuiMissionStartOnCancel) \
  /* end */

#define VELA_GUI_SLOTS_CGuiMissionGuide(F, N, S)                                \
  F(void, onConfirm, (int a0, int a1), (a0, a1), eventGuiMissionGuideOnConfirm) \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxDeleteFriend(F, N, S) \
  S(void, onClickBtn, (int a0))                        \
  N(void, onTimeout, ())                               \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgBoxReInviteToJoinRoom(F, N, S) \
  S(void, onClickBtn, (int a0))                              \
  S(void, onTimeout, ())                                     \
  /* end */

#define VELA_GUI_SLOTS_CGuiMsgEmailWrite(F, N, S) \
  N(void, onClickBtn, (int))                      \
  N(void, onTimeout, ())                          \
  /* end */

#define VELA_GUI_SLOTS_CGuiGiftStat(F, N, S)                      \
  F(void, onShowSent, (), (), eventGuiGiftStatOnShowSent)         \
  F(void, onShowReceived, (), (), eventGuiGiftStatOnShowReceived) \
  /* end */
