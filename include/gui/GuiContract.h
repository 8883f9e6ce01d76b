#pragma once
// What every window interface of the window library shares: the window ids under
// which listeners are registered, the exported special members, the types the
// contract names but other libraries declare.
// Every window, the manager and all listener calls run on the main thread; nothing
// is locked. Texts are copied; the library never deletes a listener. A window pointer
// from an IGuiMgr accessor is valid until a frame switch destroys its window.
#include <cstdint>

#include "base/VelaExport.h"
#include "sound/AvDeviceList.h"

// Declares the exported special members of an interface, listener or record.
#define VELA_GUI_SPECIAL_MEMBERS(Class) \
  Class();                              \
  Class(const Class&);                  \
  Class& operator=(const Class&)

// An interface without data: the exported special members and the virtual destructor.
#define VELA_GUI_INTERFACE(Class)  \
 public:                           \
  VELA_GUI_SPECIAL_MEMBERS(Class); \
  virtual ~Class()

namespace Ci {
class CUiMgr;  // the engine core's CEGUI manager
}
class CGuiAffectorSet;  // the stage's sparkle effect set

// Device names handed to the setup window: narrow names and their count.
typedef _tAvDeviceList DeviceNameList;

// Names a window for listener registration.
typedef uint16_t GuiWindowId;

namespace GuiWnd {
constexpr GuiWindowId Login = 1;
constexpr GuiWindowId LobbyList = 2;
constexpr GuiWindowId FriendList = 3;
constexpr GuiWindowId MyInfo = 4;
constexpr GuiWindowId Chat = 5;
constexpr GuiWindowId LobbyChat = 6;
constexpr GuiWindowId ChatSet = 7;
constexpr GuiWindowId RoomList = 8;
constexpr GuiWindowId Speaker = 9;
constexpr GuiWindowId SpeakerSet = 10;
constexpr GuiWindowId SpeakerSend = 11;
constexpr GuiWindowId Menu = 12;
constexpr GuiWindowId Console = 13;
constexpr GuiWindowId Tip = 14;
constexpr GuiWindowId MsgBox = 15;
constexpr GuiWindowId MsgBoxConfirm = 16;
constexpr GuiWindowId MasterVideo = 17;
constexpr GuiWindowId Stage = 18;
constexpr GuiWindowId SystemMenu = 19;
constexpr GuiWindowId LobbyCtrl = 20;
constexpr GuiWindowId RoomControl = 21;
constexpr GuiWindowId RoomManager = 22;
constexpr GuiWindowId MsgTips = 23;
constexpr GuiWindowId Faces = 24;
constexpr GuiWindowId FontColor = 25;
constexpr GuiWindowId PlayerVideo = 26;
constexpr GuiWindowId SongSelect = 27;
constexpr GuiWindowId Song = 28;
constexpr GuiWindowId SetSound = 29;
constexpr GuiWindowId Gifts = 30;
constexpr GuiWindowId ToolTip = 31;
constexpr GuiWindowId Phrase = 32;
constexpr GuiWindowId EditAvatar = 33;
constexpr GuiWindowId Shop = 34;
constexpr GuiWindowId Pack = 35;
constexpr GuiWindowId GiveItem = 36;
constexpr GuiWindowId GiveGifts = 37;
constexpr GuiWindowId AddFriendMsg = 38;
constexpr GuiWindowId Email = 39;
constexpr GuiWindowId EmailShow = 40;
constexpr GuiWindowId ToolTipItems = 41;
constexpr GuiWindowId RoomPswConfirm = 42;
constexpr GuiWindowId AddPhrase = 43;
constexpr GuiWindowId ConfirmMsg = 44;
constexpr GuiWindowId MsgBoxLogin = 46;
constexpr GuiWindowId MsgBoxLogout = 47;
constexpr GuiWindowId MsgBoxReInviteToVJMic = 48;
constexpr GuiWindowId MsgBoxLoginElsewhere = 49;
constexpr GuiWindowId MsgBoxSpeakerPaid = 50;
constexpr GuiWindowId ShopCarMsg = 51;
constexpr GuiWindowId GreenRoomList = 52;
constexpr GuiWindowId CreateGreenRoom = 53;
constexpr GuiWindowId ConfirmDelMail = 54;
constexpr GuiWindowId Setup = 55;
constexpr GuiWindowId StampBox = 56;
constexpr GuiWindowId RankingList = 57;
constexpr GuiWindowId GiftStat = 58;
constexpr GuiWindowId MsgBoxGetBack = 59;
constexpr GuiWindowId MissionStart = 60;
constexpr GuiWindowId MissionGuide = 61;
constexpr GuiWindowId MsgBoxDeleteFriend = 63;
constexpr GuiWindowId MsgEmailWrite = 64;
constexpr GuiWindowId WndNotice = 65;
constexpr GuiWindowId FriendMenu = 66;
constexpr GuiWindowId MsgBoxReInviteToJoinRoom = 67;
}  // namespace GuiWnd
