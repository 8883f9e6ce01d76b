/*
 * Keeps the events as two macro lists that are expanded again wherever a different view of them is
 * needed. The code that expands a list passes in a macro with five parameters, and the list
 * applies it once to each row. Here that yields the Slot enumerators and two arrays of slot
 * numbers, and compile-time checks then compare the arrays and some enumerators with the slot
 * limits. GameEventPort.h expands the first list once more to give each slot its argument and
 * result types. A changed row therefore reaches the numbers, the checks and the typed raise
 * together.
 */
#pragma once
// The one table of the client's game events: slot, result, name, parameters and the
// default body. Slots 1 to 8 are the framework's own operations; slot 9 is the first
// event. CStateGameNew declares slots 9 to 385 in this order, CStateLobbyNew 386 to 390.
//
//   E(slot, result, name, (parameters), body)
//
// A body of `;` is defined out of line by the top state.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <OIS/OISMouse.h>

#include "av/IAv.h"
#include "gui/IGuiMgr.h"
#include "net/NetRecords.h"

#define VELA_TOP_EVENTS(E)                                                                                            \
  /* Application, input and frame */                                                                                  \
  E(9, void, eventAppStart, (), ;)                                                                                    \
  E(10, void, eventAppRelease, (), ;)                                                                                 \
  E(11, void, eventKeyInput, (uint16_t), ;)                                                                           \
  E(12, void, eventMouseInput, (const OIS::MouseEvent&), ;)                                                           \
  E(13, void, eventFrameUpdate, (float), ;)                                                                           \
  E(14, void, eventFrameEnded, (), ;)                                                                                 \
  E(15, bool, eventWindowMessage, (uintptr_t, uint32_t, uintptr_t, intptr_t), ;)                                      \
  E(16, void, eventLinkCommand, (const std::vector<std::string>&), ;)                                                 \
  /* Client notifications */                                                                                          \
  E(17, void, eventTransUpdateVjWndBtnState, (const Net::_tNetPlayerInfo&), {})                                       \
  E(18, void, eventChatTargetChanged, (int, const std::string&), {})                                                  \
  E(19, void, eventUpdateMyInfo, (const Net::_tNetPlayerInfo&), {})                                                   \
  E(20, void, eventShopOnItemsNeedUse, (const std::vector<int>&), {})                                                 \
  E(21, void, eventShopOnVipInfo, (const std::string&), {})                                                           \
  E(22, void, eventTransSingerMicStateOnStart, (const Net::_tNetSingerMicInfo&), {})                                  \
  E(23, void, eventTransSingerMicStateOnPrepareGetMic, (const Net::_tNetSingerMicInfo&), {})                          \
  E(24, void, eventTransSingerMicStateOnGetMic, (const Net::_tNetSingerMicInfo&), {})                                 \
  E(25, void, eventTransSingerMicStateOnScore, (const Net::_tNetSingerMicInfo&), {})                                  \
  E(26, void, eventTransSingerMicStateOnGiveupMic,                                                                    \
    (const Net::_tNetSingerMicInfo&, int, int, const Net::_tNetSingScore&), {})                                       \
  E(27, void, eventSongDownloadFinished, (const std::string&), {})                                                    \
  E(28, void, eventPlayBackgroundMusic, (bool), ;)                                                                    \
  E(29, void, eventPlaySound, (const std::string&, const std::string&, int, int), ;)                                  \
  E(30, void, eventWindowClose, (), ;)                                                                                \
  E(31, void, eventGuiConsoleOnCommand, (const std::string&), ;)                                                      \
  /* Login window */                                                                                                  \
  E(32, void, eventGuiLoginOnClickBtnLogin, (const std::string&, const std::string&, int&), {})                       \
  E(33, void, eventGuiLoginOnCancel, (), {})                                                                          \
  E(34, void, eventGuiLoginOnClickedBtn3, (), {})                                                                     \
  E(35, void, eventGuiLoginOnClickedBtn4, (), {})                                                                     \
  E(36, void, eventGuiLoginOnClickBtnRegister, (), {})                                                                \
  E(37, void, eventGuiLoginOnClickBtnResetPassword, (), {})                                                           \
  E(38, void, eventGuiLoginOnSaveAccount, (const std::string&, const std::string&, int&, int&), {})                   \
  E(39, void, eventGuiLoginGetAccount, (std::string&, std::string&, int&, int&), {})                                  \
  E(40, void, eventGuiLoginOnPlaySound, (const std::string&, const std::string&), ;)                                  \
  /* Avatar editor */                                                                                                 \
  E(41, void, eventGuiCreateAvatarOnConfirm, (const std::string&), {})                                                \
  E(42, void, eventGuiCreateAvatarOnReset, (), {})                                                                    \
  E(43, void, eventGuiCreateAvatarOnRotateAvatar, (int, float), {})                                                   \
  E(44, void, eventGuiCreateAvatarOnSelectPart, (int), {})                                                            \
  /* Lobby list */                                                                                                    \
  E(45, void, eventGuiLobbyListOnEnterLobby, (int), {})                                                               \
  E(46, void, eventGuiLobbyListOnCancel, (), {})                                                                      \
  /* System menu */                                                                                                   \
  E(47, void, eventGuiOpenShop, (), {})                                                                               \
  E(48, void, eventGuiSystemMenuOnClickedBtnShop2, (), {})                                                            \
  E(49, void, eventGuiSystemMenuAction3, (), {})                                                                      \
  E(50, void, eventGuiSystemMenuAction4, (), {})                                                                      \
  E(51, void, eventGuiSystemMenuAction5, (), {})                                                                      \
  E(52, void, eventGuiSystemMenuOnClickedBtnSong, (), {})                                                             \
  E(53, void, eventGuiSystemMenuOnClickedBtnSetup, (), {})                                                            \
  E(54, void, eventGuiSystemMenuOnClickBtnBack, (), {})                                                               \
  E(55, void, eventGuiSystemMenuOnClickBtnExit, (), ;)                                                                \
  /* Player card, ranking list */                                                                                     \
  E(56, void, eventGuiPlayerCardOnShowPlayer, (int), {})                                                              \
  E(57, void, eventTransShowPlayerCard, (const Net::_tNetPlayerInfo*), {})                                            \
  E(58, void, eventGuiRankingListOnRefresh, (), ;)                                                                    \
  /* Setup window */                                                                                                  \
  E(59, void, eventGuiSetupOnShow, (), ;)                                                                             \
  E(60, void, eventGuiSetupOnEnumVideoDevice, (), ;)                                                                  \
  E(61, void, eventGuiSetupOnEnumAudioDevice, (), ;)                                                                  \
  E(62, void, eventGuiSetupOnClose, (), ;)                                                                            \
  E(63, void, eventGuiSetupOnApplyVideoSet, (), ;)                                                                    \
  E(64, void, eventGuiSetupOnReload, (), ;)                                                                           \
  E(65, void, eventGuiSetupOnCloseSetupVideo, (int), ;)                                                               \
  /* Finished transfers */                                                                                            \
  E(66, void, eventUploadFinished, (int, const std::string&), {})                                                     \
  E(67, void, eventDownloadFinished, (unsigned char, unsigned char, const std::string&, const std::string&), {})      \
  /* Setup window, continued */                                                                                       \
  E(68, void, eventGuiSetupOnSetAudioDevice, (const std::string&, const std::string&), ;)                             \
  E(69, void, eventGuiSetupOnReverbMixChanged, (int), ;)                                                              \
  E(70, void, eventGuiSetupOnEnableMicEffect, (bool), ;)                                                              \
  E(71, void, eventGuiSetupOnEnableAutoTone, (bool), ;)                                                               \
  E(72, void, eventGuiSetupOnEnableSoftwareMix, (bool), ;)                                                            \
  E(73, void, eventGuiSetupOnEnableMicMonitor, (bool), ;)                                                             \
  E(74, void, eventGuiSetupOnMicTestStart, (), ;)                                                                     \
  E(75, void, eventGuiSetupOnMicTestStop, (), ;)                                                                      \
  E(76, void, eventGuiSetupOnApplyAudioSetting, (Gui::_tGuiSoundInfo*), ;)                                            \
  E(77, void, eventGuiSetupOnSaveNickname, (const std::string&), {})                                                  \
  /* Room manager */                                                                                                  \
  E(78, void, eventGuiRoomManagerAction17, (), ;)                                                                     \
  E(79, void, eventGuiRoomManagerAction16, (), ;)                                                                     \
  /* Room lists */                                                                                                    \
  E(80, void, eventGuiRoomListOnEnterRoom, (int), {})                                                                 \
  E(81, void, eventGuiRoomListOnSearch, (const int&, const std::vector<std::string>&, const IGuiRoomList::GroupMap&), \
    {})                                                                                                               \
  E(82, void, eventGuiGreenRoomListOnSearch, (const int&, const std::vector<std::string>&), {})                       \
  /* Confirmation box, gift statistics, mail deletion */                                                              \
  E(83, void, eventGuiMsgBoxConfirmOnClickBtnOK, (), ;)                                                               \
  E(84, void, eventGuiMsgBoxConfirmOnClickBtnCancel, (), ;)                                                           \
  E(85, void, eventGuiGiftStatOnShowReceived, (), {})                                                                 \
  E(86, void, eventGuiGiftStatOnShowSent, (), {})                                                                     \
  E(87, void, eventGuiConfirmDelMailOnConfirm, (int, int, int, const std::vector<int>&), {})                          \
  E(88, void, eventGuiConfirmDelMailOnCancel, (), {})                                                                 \
  /* Message box by kind */                                                                                           \
  E(89, void, eventGuiMsgBoxAddBlackOnClickBtnOK, (), {})                                                             \
  E(90, void, eventGuiMsgBoxAddBlackOnClickBtnCancel, (), {})                                                         \
  E(91, void, eventGuiMsgBoxLeaveMicOrderOnClickBtnOK, (), {})                                                        \
  E(92, void, eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel, (), {})                                                    \
  E(93, void, eventGuiMsgBoxSetPermissionOnClickBtnOK, (), {})                                                        \
  E(94, void, eventGuiMsgBoxSetPermissionOnClickBtnCancel, (), {})                                                    \
  /* Stage window */                                                                                                  \
  E(95, void, eventGuiStageOnClickBtnGetMic, (), {})                                                                  \
  E(96, void, eventGuiStageOnClickBtnOrigin, (), {})                                                                  \
  E(97, void, eventGuiStageAction3, (), {})                                                                           \
  E(98, void, eventGuiStageOnClickBtnSingSetting, (), {})                                                             \
  E(99, void, eventGuiStageOnClickBtnSetup, (), {})                                                                   \
  E(100, void, eventGuiStageOnClickBtnLeaveMicOrder, (), {})                                                          \
  E(101, void, eventGuiStageOnClickBtnQuitRoom, (), {})                                                               \
  /* Room control */                                                                                                  \
  E(102, void, eventGuiRoomControlOnClickedBtnJoinMic, (), {})                                                        \
  E(103, void, eventGuiRoomControlOnSearchUser, (const std::string&), {})                                             \
  E(104, void, eventGuiRoomControlOnClickBtnManage, (), {})                                                           \
  E(105, void, eventGuiRoomControlOnUserMenu, (int), {})                                                              \
  E(106, void, eventGuiRoomControlOnMicOrderMenu, (int), {})                                                          \
  E(107, void, eventGuiRoomControlOnManagerMenu, (int), {})                                                           \
  E(108, void, eventGuiRoomControlOnLeaveMicOrder, (), {})                                                            \
  E(109, void, eventGuiRoomControlOnSelectPlayer, (int), {})                                                          \
  /* Song selection */                                                                                                \
  E(110, void, eventGuiSongSelectOnDownloadSong, (int, int), {})                                                      \
  E(111, void, eventGuiSongSelectOnOrderSong, (int, int), {})                                                         \
  /* Chat, emoticons, phrases, chat settings, loudspeakers, font colours */                                           \
  E(112, bool, eventGuiChatOnSendChat, (const Gui::_tGuiChatInfo&), { return false; })                                \
  E(113, void, eventGuiChatOnClickedBtnFaces, (), {})                                                                 \
  E(114, void, eventGuiChatOnSelectTarget, (int), {})                                                                 \
  E(115, void, eventGuiChatOnClickedLink, (std::string), {})                                                          \
  E(116, void, eventGuiChatOnClickedBtnPhrase, (), {})                                                                \
  E(117, void, eventGuiFacesOnSelectFace, (const std::string&, const std::string&, const std::string&), {})           \
  E(118, void, eventGuiPhraseOnSelectPhrase, (const std::string&, int&), {})                                          \
  E(119, void, eventGuiChatSetOnApply, (bool, bool, bool, bool, bool, const std::string&), {})                        \
  E(120, void, eventGuiSpeakerSetOnApply, (int), {})                                                                  \
  E(121, void, eventGuiSpeakerSetOnSoundChanged, (bool), {})                                                          \
  E(122, bool, eventGuiSpeakerSendOnSend, (const Gui::_tGuiChatInfo&), { return false; })                             \
  E(123, void, eventGuiSpeakerOnSelectLink, (const std::string&), {})                                                 \
  E(124, void, eventGuiSpeakerSendOnClickedBtnFaces, (), {})                                                          \
  E(125, void, eventGuiSpeakerSendOnClickedBtnPhrase, (), {})                                                         \
  E(126, void, eventGuiFontColorOnSelectColor, (const std::string&), {})                                              \
  E(127, void, eventGuiChatOnShowFriendRequest, (), {})                                                               \
  /* Host video panel */                                                                                              \
  E(128, void, eventGuiVideoVjOnClickBtnGetVjMic, (), {})                                                             \
  E(129, void, eventGuiVideoVjOnClickBtnGiveupVjMic, (), {})                                                          \
  E(130, void, eventGuiVideoVjOnClickedBtn3, (), {})                                                                  \
  E(131, void, eventGuiVideoVjOnClickedBtnMute, (), {})                                                               \
  E(132, void, eventGuiVideoVjOnClickedBtn7, (), {})                                                                  \
  /* Singer video panel */                                                                                            \
  E(133, void, eventGuiVideoPlayerOnClickBtnGetMic, (), {})                                                           \
  E(134, void, eventGuiVideoPlayerOnClickBtnGiveupMic, (), {})                                                        \
  E(135, void, eventGuiVideoPlayerOnClickBtnMute, (), {})                                                             \
  E(136, void, eventGuiVideoPlayerOnClickBtnTakePic, (), {})                                                          \
  E(137, void, eventGuiVideoPlayerOnClickBtnVideo, (), {})                                                            \
  /* My-info panel */                                                                                                 \
  E(138, void, eventGuiMyInfoOnRotateAvatar, (bool, float), {})                                                       \
  /* Friend list */                                                                                                   \
  E(139, void, eventGuiFriendListOnFriendMenu, (int), {})                                                             \
  E(140, void, eventGuiFriendListOnBlackMenu, (int), {})                                                              \
  E(141, void, eventGuiFriendListAction3, (int, int), {})                                                             \
  E(142, void, eventGuiFriendListAction4, (int), {})                                                                  \
  E(143, void, eventGuiFriendListOnSearch, (std::string), {})                                                         \
  E(144, void, eventGuiFriendListOnAddBlack, (std::string), {})                                                       \
  E(145, void, eventGuiFriendListOnChatTo, (int), {})                                                                 \
  /* Shop */                                                                                                          \
  E(146, void, eventGuiShopOnQueryGoods, (int, int, int, int, int, std::string, int), {})                             \
  E(147, void, eventGuiShopOnTryOn, (int, int, int, int), {})                                                         \
  E(148, void, eventGuiShopOnGiveGoods, (int, int, const std::string&, int, int, int, int, const std::string&), {})   \
  E(149, void, eventGuiShopOnAddToCart, (int, const std::string&, int, int, int, int, const std::string&), {})        \
  E(150, void, eventGuiShopOnQueryItemType, (int), {})                                                                \
  E(151, void, eventGuiShopOnClose, (), {})                                                                           \
  E(152, void, eventGuiShopOnBuyCart, (const std::vector<Gui::_tItemBuyInfo>*), {})                                   \
  E(153, void, eventGuiShopOnRotateAvatar, (bool, float), {})                                                         \
  E(154, void, eventGuiShopOnResetAvatar, (), {})                                                                     \
  E(155, void, eventGuiShopOnShow, (), {})                                                                            \
  E(156, void, eventGuiShopOnChangeGender, (bool), {})                                                                \
  /* Item card */                                                                                                     \
  E(157, void, eventGuiItemsCardOnShowItem, (int), {})                                                                \
  /* Bag */                                                                                                           \
  E(158, void, eventGuiPackOnQueryBag, (int, int, int, int, int, std::string, int), {})                               \
  E(159, void, eventGuiPackOnWearItem, (int, int, int), {})                                                           \
  E(160, void, eventGuiPackOnQueryItem, (int), {})                                                                    \
  E(161, void, eventGuiPackOnRotateAvatar, (bool, float), {})                                                         \
  E(162, void, eventGuiPackOnSaveLook, (), {})                                                                        \
  E(163, void, eventGuiPackOnResetAvatar, (), {})                                                                     \
  E(164, void, eventGuiPackOnClickedBtn3, (), {})                                                                     \
  E(165, void, eventGuiPackOnShow, (), {})                                                                            \
  /* Friend request, mail, password, pay page */                                                                      \
  E(166, void, eventGuiAddFriendMsgOnAnswer, (int, int), {})                                                          \
  E(167, void, eventGuiEmailOnRequestPage, (int, int, int), {})                                                       \
  E(168, bool, eventGuiEmailOnSendEmail, (const Gui::_tEmailSend*), { return true; })                                 \
  E(169, void, eventTransGetUserInfo, (const Net::_tNetPlayerInfo*, const Gui::_tEmailSend&), {})                     \
  E(170, void, eventGuiEmailOnDeleteEmails, (int, int, int, const std::vector<int>&), {})                             \
  E(171, void, eventGuiSetupOnChangePassword, (const std::string&, const std::string&), {})                           \
  E(172, void, eventShopOnLoginPay, (int, const std::string&), {})                                                    \
  E(173, void, eventLoginPay, (const std::string&), {})                                                               \
  E(174, void, eventReserved174, (), {})                                                                              \
  E(175, void, eventGuiEmailOnOpenEmail, (int), {})                                                                   \
  /* Room manager, room password */                                                                                   \
  E(176, void, eventGuiRoomManagerOnAction1, (const Gui::_tGuiRoomSet&), {})                                          \
  E(177, void, eventGuiRoomManagerOnAction2, (const std::string&, const std::string&), {})                            \
  E(178, void, eventGuiRoomManagerOnAction3, (const std::string&), {})                                                \
  E(179, void, eventGuiRoomManagerOnAction4, (int), {})                                                               \
  E(180, void, eventGuiRoomManagerOnAction5, (int), {})                                                               \
  E(181, void, eventGuiRoomManagerOnSelectMember, (int, int), {})                                                     \
  E(182, void, eventGuiRoomManagerOnSetPermission, (int, const std::string&, int), {})                                \
  E(183, void, eventGuiRoomManagerOnAction12, (const std::map<int, std::string>&, int), {})                           \
  E(184, void, eventGuiRoomPswConfirmOnConfirm, (const std::string&, unsigned short, int, const std::string&), {})    \
  /* Gifts, stamps and recharge */                                                                                    \
  E(185, void, eventGuiGiftsOnGiveGift, (int, int, int, int, int, int), {})                                           \
  E(186, void, eventGuiStampOnUseStamp, (int, int), {})                                                               \
  E(187, void, eventGuiGiftsOnShowRoomGifts, (), {})                                                                  \
  E(188, void, eventGuiOpenRechargePage, (), {})                                                                      \
  E(189, void, eventGuiGiftsOnShowMyItems, (), {})                                                                    \
  /* Message tips */                                                                                                  \
  E(190, void, eventGuiMsgBoxLogoutOnClickBtnOK, (), {})                                                              \
  E(191, void, eventGuiMsgBoxReInviteToVJMicOnClickBtnOK, (int, int), {})                                             \
  E(192, void, eventGuiMsgBoxLoginElsewhereOnClickBtnOK, (), ;)                                                       \
  E(193, void, eventGuiMsgBoxLoginElsewhereAction, (), {})                                                            \
  E(194, void, eventGuiMsgBoxSpeakerPaidOnClickBtnOK, (), ;)                                                          \
  E(195, void, eventGuiRoomManagerOnChangeRoomIcon, (const std::string&), {})                                         \
  /* Practice-room creation, video panels */                                                                          \
  E(196, void, eventGuiCreateGreenRoomOnCreateRoom, (IGuiCreateGreenRoom::_tCreateInfo), {})                          \
  E(197, void, eventGuiGreenRoomListOnClickedBtnCreateRoom, (), {})                                                   \
  E(198, void, eventGuiVideoOnGiveGiftTo, (int), {})                                                                  \
  E(199, void, eventGuiVideoOnShowPlayerInfo, (int), {})                                                              \
  E(200, void, eventGuiRoomManagerOnAction14, (const std::string&), {})                                               \
  E(201, void, eventGuiRoomManagerOnAction15, (const std::string&), {})                                               \
  E(202, void, eventGuiMsgBoxGetBackOnClickBtnOK, (), {})                                                             \
  /* Lobby control and missions */                                                                                    \
  E(203, void, eventGuiLobbyCtrlOnClickedBtnGreenHandMission, (), {})                                                 \
  E(204, void, eventGuiMissionStartOnStart, (), {})                                                                   \
  E(205, void, eventGuiMissionStartOnCancel, (), {})                                                                  \
  E(206, void, eventGuiMissionGuideOnConfirm, (int, int), {})                                                         \
  E(207, void, eventGuiLobbyCtrlOnClickedBtnCreateRoom, (), {})                                                       \
  /* Song library */                                                                                                  \
  E(208, void, eventSongStorageOnMicPrecondition, (int, int, int, int, int), {})                                      \
  E(209, void, eventSongStorageAction7, (int), {})                                                                    \
  E(210, void, eventGuiRoomControlOnClickedUserList, (), {})                                                          \
  /* Message tips and message box kind 3 */                                                                           \
  E(211, void, eventGuiMsgBoxDeleteFriendOnClickBtnOK, (int), {})                                                     \
  E(212, void, eventGuiMsgBoxQuitMemberOnClickBtnOK, (), {})                                                          \
  E(213, void, eventGuiMsgBoxQuitMemberOnClickBtnCancel, (), {})                                                      \
  E(214, void, eventGuiRoomManagerAction19, (), {})                                                                   \
  E(215, void, eventGuiRoomManagerOnShowMemberMgr, (), {})                                                            \
  E(216, void, eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK, (int, int), {})                                          \
  /* Show and hide of lists */                                                                                        \
  E(217, void, eventGuiFriendListOnHide, (), {})                                                                      \
  E(218, void, eventGuiFriendListOnShow, (), {})                                                                      \
  E(219, void, eventGuiRoomListOnRefresh, (), {})                                                                     \
  E(220, void, eventGuiRoomListOnClose, (), {})                                                                       \
  E(221, void, eventGuiGreenRoomListOnRefresh, (), {})                                                                \
  E(222, void, eventGuiGreenRoomListOnClose, (), {})                                                                  \
  E(223, void, eventGuiRoomControlOnShow, (), {})                                                                     \
  E(224, void, eventGuiRoomControlOnHide, (), {})                                                                     \
  E(225, void, eventGuiRoomManagerOnShow, (), {})                                                                     \
  E(226, void, eventGuiRoomManagerOnHide, (), {})                                                                     \
  E(227, void, eventGuiSetupOnApplySingSetting, (), {})                                                               \
  /* Network events: records and lists belong to the network bridge for the call */                                   \
  E(228, void, eventNetOnLogin, (int, const std::string&), {})                                                        \
  E(229, void, eventNetAddLobbyListItem, (const Net::_tNetLobbyInfo&), {})                                            \
  E(230, void, eventNetUpdateLobbyListItem, (const Net::_tNetLobbyInfo&), {})                                         \
  E(231, void, eventNetDeleteLobbyListItem, (int), {})                                                                \
  E(232, void, eventNetOnLoginLobby,                                                                                  \
    (int, const std::string&, const Net::_tNetLobbyInfo&, const Net::_tNetPlayerInfo&), {})                           \
  E(233, void, eventNetAddRoomGroup, (int, const std::string&, bool, const std::vector<int>&), {})                    \
  E(234, void, eventNetUpdataRoomGroup, (int, const std::string&, bool, const std::vector<int>&), {})                 \
  E(235, void, eventNetDeleteRoomGroup, (int), {})                                                                    \
  E(236, void, eventNetUpdateOnlineTime, (int, int), {})                                                              \
  E(237, void, eventNetOnLogoutLobby, (int, const std::string&), {})                                                  \
  E(238, void, eventNetOnCreateAvatar,                                                                                \
    (int, const std::string&, const std::string&, const std::string&, const std::vector<Net::_tNetAvatarPart>&), {})  \
  E(239, void, eventNetSystemAnnouncement, (int, const std::string&), {})                                             \
  E(240, void, eventNetAddRoomListItem, (const Net::_tNetRoomInfo&), {})                                              \
  E(241, void, eventNetUpdateRoomListItem, (const Net::_tNetRoomInfo&), {})                                           \
  E(242, void, eventNetDeleteRoomListItem, (int), {})                                                                 \
  E(243, void, eventNetAddFriendListItem, (const Net::_tNetFriendInfo&), {})                                          \
  E(244, void, eventNetUpdateFriendListItem, (const Net::_tNetFriendInfo&, int, int), {})                             \
  E(245, void, eventNetDeleteFriendListItem, (int), {})                                                               \
  E(246, void, eventNetAddBlackListItem, (const Net::_tNetBlackItem&), {})                                            \
  E(247, void, eventNetUpdateBlackListItem, (const Net::_tNetBlackItem&), {})                                         \
  E(248, void, eventNetDeleteBlackListItem, (int), {})                                                                \
  E(249, void, eventNetOnResponseAddFriend, (int, const std::string&, const Net::_tNetFriendInfo&, int), {})          \
  E(250, void, eventNetForwardAddFriend, (const Net::_tNetFriendInfo&, const std::string&), {})                       \
  E(251, void, eventNetOnReplyAddFriend, (int, const std::string&, const Net::_tNetFriendInfo&, int), {})             \
  E(252, void, eventNetOnAddBlack, (int, const std::string&, const Net::_tNetBlackItem&), {})                         \
  E(253, void, eventNetOnDeleteFriend, (int, const std::string&, int), {})                                            \
  E(254, void, eventNetOnDeleteBlack, (int, const std::string&, int), {})                                             \
  E(255, void, eventNetOnLoginRoom,                                                                                   \
    (int, int, const std::string&, const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&), {})                       \
  E(256, void, eventNetOnLogoutRoom, (int, const std::string&), {})                                                   \
  E(257, void, eventNetInsertRoomMicOrderListItem, (int, const Net::_tNetMicOrderItem&), {})                          \
  E(258, void, eventNetUpdateRoomMicOrderListItem, (const Net::_tNetMicOrderItem&), {})                               \
  E(259, void, eventNetDeleteRoomMicOrderListItem, (int), {})                                                         \
  E(260, void, eventNetAddRoomUserListItem, (const Net::_tNetRoomUserItem&), {})                                      \
  E(261, void, eventNetUpdateRoomUserListItem, (const Net::_tNetRoomUserItem&), {})                                   \
  E(262, void, eventNetDeleteRoomUserListItem, (int), {})                                                             \
  E(263, void, eventNetAddRoomManageListItem, (const Net::_tNetRoomUserItem&), {})                                    \
  E(264, void, eventNetUpdateRoomManageListItem, (const Net::_tNetRoomUserItem&), {})                                 \
  E(265, void, eventNetDeleteRoomManageListItem, (int), {})                                                           \
  E(266, void, eventNetOnGetMicOrder, (int, const std::string&), {})                                                  \
  E(267, void, eventNetOnGiveupMicOrder, (int, const std::string&), {})                                               \
  E(268, void, eventNetOnChangeMicOrder, (int, const std::string&, int, int), {})                                     \
  E(269, void, eventNetOnKickMicOrder, (int, const std::string&, int), {})                                            \
  E(270, void, eventNetPrepareGetMic, (), {})                                                                         \
  E(271, void, eventNetOnChat2User, (int, const std::string&, const std::string&), {})                                \
  E(272, void, eventNetOnChat2Club, (int, const std::string&, const std::string&), {})                                \
  E(273, void, eventNetOnChat2Room, (int, const std::string&, int, const std::string&, const std::string&), {})       \
  E(274, void, eventNetOnChat2All, (int, const std::string&, int, int), {})                                           \
  E(275, void, eventNetOnChat2Lobby, (int, const std::string&, int, int), {})                                         \
  E(276, void, eventNetSpeak2All, (int, const std::string&, const std::string&), {})                                  \
  E(277, void, eventNetSpeak2Lobby, (int, const std::string&, int, const std::string&), {})                           \
  E(278, void, eventTransSpeaker, (int, const std::string&, int, const std::string&), {})                             \
  E(279, void, eventNetSystemSpeak, (const std::string&), {})                                                         \
  E(280, void, eventNetOnGetMic, (int, const std::string&), {})                                                       \
  E(281, void, eventNetOnScore, (int, const std::string&), {})                                                        \
  E(282, void, eventNetGiveupMic, (int, int, int, const Net::_tNetSingScore&), {})                                    \
  E(283, void, eventNetOnGetPlayerInfo, (int, const std::string&, int, const Net::_tNetPlayerInfo&), {})              \
  E(284, void, eventNetOnGetPlayerInfo2, (const Net::_tNetPlayerInfo&), {})                                           \
  E(285, void, eventNetOnGetRoomInfo, (int, const std::string&, int, const Net::_tNetRoomInfo&), {})                  \
  E(286, void, eventNetOnGetVjMic, (int, const std::string&, int, const std::string&), {})                            \
  E(287, void, eventNetOnGiveupVjMic, (int, const std::string&, int), {})                                             \
  E(288, void, eventNetOnKickVjMic, (int, const std::string&, int), {})                                               \
  E(289, void, eventNetOnSetRoomInfo, (int, const std::string&, const Net::_tNetRoomInfo&), {})                       \
  E(290, void, eventNetOnStatisticsRoomMember, (int, int, int, int), {})                                              \
  E(291, void, eventNetOnGetRoomMemberList, (int, const std::string&), {})                                            \
  E(292, void, eventNetAddRoomMemberListItem, (const Net::_tNetRoomMemberItem&), {})                                  \
  E(293, void, eventNetUpdateRoomMemberListItem, (const Net::_tNetRoomMemberItem&), {})                               \
  E(294, void, eventNetDeleteRoomMemberListItem, (int), {})                                                           \
  E(295, void, eventNetOnSetRoomPlayerPermissions, (int, const std::string&, const std::string&, int, int, int), {})  \
  E(296, void, eventNetOnSetRoomPlayerPermissions1, (int, const std::string&, int), {})                               \
  E(297, void, eventNetOnGetRoomMemberApplyList, (int, const std::string&), {})                                       \
  E(298, void, eventNetAddRoomMemberApplyListItem, (const Net::_tNetMemberApplyInfo&), {})                            \
  E(299, void, eventNetUpdateRoomMemberApplyListItem, (const Net::_tNetMemberApplyInfo&), {})                         \
  E(300, void, eventNetDeleteRoomMemberApplyListItem, (int), {})                                                      \
  E(301, void, eventNetOnApplyRoomMember, (int, const std::string&), {})                                              \
  E(302, void, eventNetOnApplyRoomMemberResult, (int, const std::string&, int, int, int, const std::string&), {})     \
  E(303, void, eventNetOnGetRoomBlackList, (int, const std::string&), {})                                             \
  E(304, void, eventNetAddRoomBlackListItem, (const Net::_tNetRoomBlackItem&), {})                                    \
  E(305, void, eventNetUpdateRoomBlackListItem, (const Net::_tNetRoomBlackItem&), {})                                 \
  E(306, void, eventNetDeleteRoomBlackListItem, (int), {})                                                            \
  E(307, void, eventNetOnAddRoomBlackListItem, (int, const std::string&), {})                                         \
  E(308, void, eventNetOnDeleteRoomBlackListItem, (int, const std::string&), {})                                      \
  E(309, void, eventNetOnSetRoomMsg, (int, const std::string&, const Net::_tNetRoomInfo&), {})                        \
  E(310, void, eventNetOnRoomTmpMsg, (int, const std::string&, const std::string&), {})                               \
  E(311, void, eventNetOnUploadRoomPic, (int, const std::string&), {})                                                \
  E(312, void, eventNetPlayerEnterRoom, (const Net::_tNetPlayerInfo&), {})                                            \
  E(313, void, eventNetPlayerLeaveRoom, (int, const std::string&, const std::string&), {})                            \
  E(314, void, eventNetKickoutLobby, (const std::string&), {})                                                        \
  E(315, void, eventNetOnKickoutRoom, (int, const std::string&, int, const std::string&), {})                         \
  E(316, void, eventNetOnForbidRoomChat, (int, const std::string&, int, const std::string&), {})                      \
  E(317, void, eventNetBroadcastForbidRoomChat, (int, const std::string&), {})                                        \
  E(318, void, eventNetOnRenewShop, (const std::string&), {})                                                         \
  E(319, void, eventNetOnUseGift, (int, const std::string&, int, int, int, const std::string&, int, int), {})         \
  E(320, void, eventNetBroadcastGift2, (int, int, int, int, int), {})                                                 \
  E(321, void, eventNetBroadcastGift, (const std::vector<Net::_tNetGiftInfo>&), {})                                   \
  E(322, void, eventNetBroadcastRemoveStamp, (int), {})                                                               \
  E(323, void, eventNetGetStampPlayerList, (int, int), {})                                                            \
  E(324, void, eventNetBroadcastRaffleWinners, (int, const std::string&, int, int), {})                               \
  E(325, void, eventNetChangeCoin, (int, int), {})                                                                    \
  E(326, void, eventNetOnChangeAvatar,                                                                                \
    (int, const std::string&, int, const std::string&, const std::vector<Net::_tNetAvatarPart>&), {})                 \
  E(327, void, eventNetOnRespondInviteToVJMic, (int, const std::string&, int, const std::string&), {})                \
  E(328, void, eventNetOnFeedbackInviteToVJMic, (int, const std::string&, int, const std::string&, int), {})          \
  E(329, void, eventNetOnLoginElsewhere, (int, const std::string&), ;)                                                \
  E(330, void, eventNetOnGetSingerMicState, (const Net::_tNetSingerMicInfo&), {})                                     \
  E(331, void, eventNetOnFeedbackCreateRoom, (const Net::_tNetRoomInfo&, int, const std::string&), {})                \
  E(332, void, eventNetOnReceiveRankingListGiftInfo,                                                                  \
    (int, int, const std::string&, const std::vector<Net::_tNetGiftStatItem>&), {})                                   \
  E(333, void, eventNetOnFeedbackChangeNickname, (int, const std::string&, const std::string&), {})                   \
  E(334, void, eventNetOnReceiveRoomShareLog,                                                                         \
    (int, const std::string&, const std::vector<Net::_tNetRoomIncomeItem>&, int), {})                                 \
  E(335, void, eventNetOnFeedbackGetRoomShare, (int, const std::string&), {})                                         \
  E(336, void, eventNetOnFeedbackGetRoomPassword, (const std::string&), {})                                           \
  E(337, void, eventNetOnUpdateAVIpAndPort, (const std::string&, const unsigned short&), ;)                           \
  E(338, void, eventNetOnReceiveSystemNotice, (const std::string&, const int&), ;)                                    \
  E(339, void, eventNetOnBuyGoods2, (const std::vector<Net::_tNetBoughtItem>&), {})                                   \
  E(340, void, eventNetOnBuyGoods, (int, const std::string&, int, int), {})                                           \
  E(341, void, eventNetOnPresentGoods2, (int, const std::vector<Net::_tNetBoughtItem>&), {})                          \
  E(342, void, eventNetOnPresentGoods, (int, const std::string&, int, int), {})                                       \
  E(343, void, eventNetAddBagInfo, (int, int, const std::vector<Net::_tNetBagItem>&), {})                             \
  E(344, void, eventNetUpdateBagInfo, (int, int, const std::vector<Net::_tNetBagItem>&), {})                          \
  E(345, void, eventNetExpiredBagItem, (const std::vector<int>&), {})                                                 \
  E(346, void, eventNetDeleteBagInfo, (int, int, const std::vector<int>&), {})                                        \
  E(347, void, eventNetOnDeleteBagItem, (int, const std::string&, int), {})                                           \
  E(348, void, eventNetClearBag, (), {})                                                                              \
  E(349, void, eventNetOnUseBagItem, (int, const std::string&, int), {})                                              \
  E(350, void, eventNetOnMissionStepComplete, (int, int, const std::string&, int, int), {})                           \
  E(351, void, eventNetOnMissionStepStart, (int), {})                                                                 \
  E(352, void, eventNetChangePower, (), {})                                                                           \
  E(353, void, eventNetChangeGift, (), {})                                                                            \
  E(354, void, eventNetChangeGoods, (), {})                                                                           \
  E(355, void, eventSongStorageOnGetMicGuide, (int), {})                                                              \
  E(356, void, eventNetUploadLog, (const std::string&, const unsigned short&), ;)                                     \
  E(357, void, eventNetSetCheckAvNet, (), {})                                                                         \
  E(358, void, eventNetOnRoomUserAction, (int, int, int, const std::string&), {})                                     \
  E(359, void, eventNetOnFeedbackInviteRoomMember, (int, const std::string&, int, const std::string&), {})            \
  E(360, void, eventNetOnInviteRoomMember, (int, const std::string&), {})                                             \
  E(361, void, eventNetOnWebToken, (const std::string&), ;)                                                           \
  E(362, void, eventNetOnGiftStatList1, (const std::vector<Net::_tNetGiftStatItem>&), ;)                              \
  E(363, void, eventNetOnGiftStatList2, (const std::vector<Net::_tNetGiftStatItem>&), ;)                              \
  /* Scene and audio/video */                                                                                         \
  E(364, void, eventSceneOnSendAnim, (const char*, int), {})                                                          \
  E(365, void, eventSceneOnLoaded, (), {})                                                                            \
  E(366, void, eventAvOnRecvData, (const char*, int), {})                                                             \
  E(367, void, eventAvOnRealTimeGrade, (float, const Av::_tRealTimeGrade*), {})                                       \
  E(368, void, eventAvOnSentenceGrade, (const Av::_tSentenceGrade*), {})                                              \
  E(369, void, eventAvOnTotalGrade, (const Net::_tNetSingScore*), {})                                                 \
  /* Coins and shop results */                                                                                        \
  E(370, void, eventUpdateCoins, (int, int), {})                                                                      \
  E(371, void, eventShopOnNotify10, (const std::vector<Gui::_tGuiRoomGift>&), {})                                     \
  E(372, void, eventShopOnNotify11, (const std::vector<Gui::_tGuiRoomGift>&), {})                                     \
  E(373, void, eventShopOnQueryGoods, (int, int, const std::vector<Gui::_tShopItem>&), {})                            \
  E(374, void, eventShopOnQueryItem, (const Gui::_tItemInfo&), {})                                                    \
  E(375, void, eventShopOnNotify34, (const std::vector<Gui::_tStampItem>&), {})                                       \
  E(376, void, eventShopOnModifyPassword, (int, const std::string&), {})                                              \
  E(377, void, eventReserved377, (), {})                                                                              \
  E(378, void, eventShopOnQueryBag, (int, int, const std::vector<Gui::_tPackItem>&), {})                              \
  E(379, void, eventShopOnMailListInbox, (int, int, const std::vector<Gui::_tEmailList>&), {})                        \
  E(380, void, eventShopOnMailListSent, (int, int, const std::vector<Gui::_tEmailList>&), {})                         \
  E(381, void, eventShopOnMailListSystem, (int, int, const std::vector<Gui::_tEmailList>&), {})                       \
  E(382, void, eventShopOnReadMail, (const Gui::_tEmailMsg&), {})                                                     \
  E(383, void, eventShopOnDeleteMail, (bool, int, int, int, int), {})                                                 \
  E(384, void, eventShopOnSendMail, (const std::string&, int, const std::string&), {})                                \
  E(385, void, eventShopOnMailCount, (int, int), {})

// Declared by the lobby state after the top state's events.
#define VELA_LOBBY_EVENTS(E)                                                      \
  E(386, void, eventLobbySyncBag, (const std::vector<Net::_tNetBoughtItem>&), {}) \
  E(387, void, eventLobbyQueryItemsNeedUse, (), {})                               \
  E(388, void, eventLobbyPlayTimeNotice, (int, bool), {})                         \
  E(389, void, eventLobbyQueryVipInfo, (), {})                                    \
  E(390, void, eventLobbyReserved390, (), {})

namespace GameEvents {

// Each event's slot by its name: GameEvents::eventWindowClose is 30.
enum Slot : int {
// Only the name and number are used, so the types in a row play no part here. The value is written
// out and not counted by the compiler: if row 30 were removed, eventGuiConsoleOnCommand would stay
// 31 and leave a gap. Two rows with the same number would also be accepted by the enum, as C++
// allows equal enumerators; the array checks below reject both cases. A repeated name fails right
// here. Being unscoped, the enumerators convert to int and can be used directly as the template
// argument of raise.
#define VELA_EVENT_SLOT(slot, result, name, params, body) name = slot,
  // Each row ends with its own comma, so the two lists join without a separator, and the comma
  // after the last row is allowed in an enum. All names share one scope, which means a lobby event
  // cannot reuse the name of a top-state event. The values run from eventAppStart = 9 to
  // eventShopOnMailCount = 385 and go on with eventLobbySyncBag = 386. GameEventPort.h expands
  // just the first list, so a lobby slot has a name here but gets no Event type there, and raise
  // does not compile for it with that header alone.
  VELA_TOP_EVENTS(VELA_EVENT_SLOT) VELA_LOBBY_EVENTS(VELA_EVENT_SLOT)
#undef VELA_EVENT_SLOT
};

// The distance between a slot and its place in kTopSlots: index i holds slot 9 + i, so slot 30 is
// at index 21. The order check and the event count both start from this value, so it has to equal
// the number in the first row of VELA_TOP_EVENTS.
constexpr int kFirstSlot = 9;
// Written by hand and not taken from the list, so that the checks have something independent to
// compare the list with. Three of them use it: the number of top-state events, the first lobby
// slot and the number of lobby events. Adding an event at the end of the top state means giving it
// slot 386, raising this to 386, moving each lobby row up by one and raising kLastLobbySlot to
// 391. The check on the reserved lobby event names 390 directly and has to be dealt with as well.
constexpr int kLastTopSlot = 385;
// The number in the last row of VELA_LOBBY_EVENTS, also written by hand. A sixth lobby event would
// take slot 391 and raise this to 391; the top state's rows and limits would stay as they are,
// because the lobby's slots come after them.
constexpr int kLastLobbySlot = 390;

// Reduces a row to its number and a comma, so a list turns into the text "9, 10, 11," and so on,
// ready to be an array initialiser. The enum above cannot serve for the order check, since it
// gives each name a value but offers no way to walk through the rows. The macro is removed again
// after the two arrays, so it does not reach the files that include this header.
#define VELA_EVENT_SLOT_VALUE(slot, result, name, params, body) slot,
// The size is left to the compiler and equals the number of rows, now 377, with slot 9 at index 0
// and slot 385 at index 376. Writing a size here would hide a missing row, because the remaining
// elements would be filled with zeros and the count would still be right. The elements keep the
// order of the rows, which is what the check needs. It must be constexpr so that a static_assert
// can read it, and that also gives it internal linkage, so several source files can include the
// header without clashing definitions.
constexpr int kTopSlots[] = {VELA_TOP_EVENTS(VELA_EVENT_SLOT_VALUE)};
// Five elements, with slot 386 at index 0 and slot 390 at index 4. The lobby rows have an array of
// their own because their numbering is checked from a different start, and so a failed check names
// the list that is wrong.
constexpr int kLobbySlots[] = {VELA_LOBBY_EVENTS(VELA_EVENT_SLOT_VALUE)};
#undef VELA_EVENT_SLOT_VALUE

// True when the slots count up by one from `first`.
template <size_t N>
constexpr bool consecutive(const int (&slots)[N], int first) {
  // N is deduced from the array, so the loop covers exactly the rows present. The cast keeps the
  // sum and the comparison in int; without it the sum would be unsigned. For the top state, index
  // 0 must hold 9 and index 21 must hold 30. If two rows carried slot 31, at indexes 22 and 23,
  // the second would be compared with 32 and fail. If row 31 were missing, index 22 would hold 32
  // where 31 is expected. Two rows in swapped order fail at the first of them.
  for (size_t i = 0; i < N; ++i)
    if (slots[i] != first + static_cast<int>(i)) return false;
  // Getting here shows that the rows present run on from `first` without a gap, a repeat or a
  // swap, but says nothing about where they end. A top list that stopped at slot 384 would have
  // 376 rows and still give true, which is why each list has a second check on its number of rows.
  return true;
}

// Stops the build when a row is out of place. Each number is compared with the row's position, so
// a row put in the middle needs all later rows renumbered: a new row 31 placed after
// eventWindowClose makes the old row 31 fail, since it now stands where 32 is expected. The
// numbers matter beyond this header, because the event port hands them to the connected port as
// the only sign of which event was raised, and the Event types are chosen by them.
static_assert(consecutive(kTopSlots, kFirstSlot), "top-state events must fill slots 9 to 385 in order");
// Dividing the bytes of the array by the size of an int gives the number of rows, which works as
// long as the elements are ints. Both end slots count, hence the + 1: 385 - 9 + 1 = 377. Together
// with the order check this fixes the last row: 377 rows that start at 9 and have no gap must end
// at 9 + 376 = 385. The number in the message is plain text and has to be changed by hand when
// events are added.
static_assert(sizeof(kTopSlots) / sizeof(int) == kLastTopSlot - kFirstSlot + 1, "the top state has 377 events");
// The expected start is worked out from the top state's limit, 385 + 1 = 386, so the two lists can
// neither overlap nor leave a gap between them. If the top state grew to 386 and the lobby rows
// were left alone, the first lobby row would still say 386 where 387 is expected, and the build
// would stop.
static_assert(consecutive(kLobbySlots, kLastTopSlot + 1), "lobby events must follow the top state's");
// There is no + 1 here, unlike the top state's count, because slot 385 belongs to the other list:
// 390 - 385 = 5. If the last lobby row were deleted, the remaining four would still be in order
// and pass the check above; this one would fail with 4 against 5.
static_assert(sizeof(kLobbySlots) / sizeof(int) == kLastLobbySlot - kLastTopSlot, "the lobby state adds five events");
// The checks on the arrays see numbers only, so two rows that had exchanged their names but kept
// their numbers would pass them. This one ties two names to their slots, the first event of the
// table and eventWindowClose further down. Most rows have no such tie, so when a row is moved its
// name, parameters and body have to move together and only the number is given anew.
static_assert(eventAppStart == 9 && eventWindowClose == 30, "frame events out of place");
// The reserved rows take no parameters and do nothing, but they fill their slots so that the rows
// after them keep their numbers. Without row 174, slot 175 would stand at index 165, where 174 is
// expected. Their names contain the slot number, so if events were inserted before them and the
// rows renumbered, name and value would disagree; this check then stops the build until the name
// is settled as well.
static_assert(eventReserved174 == 174 && eventReserved377 == 377, "reserved events out of place");
// Does for the last lobby row what the check above does for the top state's reserved rows. The 390
// is written out and not taken from kLastLobbySlot, so a new event added after this row, with the
// limit raised to 391, leaves the check true. An event added to the top state moves the lobby rows
// up by one and makes this row 391, and then the check fails until the reserved row is renamed and
// this line adapted.
static_assert(eventLobbyReserved390 == 390, "lobby reserved event out of place");

}  // namespace GameEvents
