#pragma once
// The services the game states share, by name only.

namespace Net {
class CNetMgr;
class INet;
}  // namespace Net
namespace Av {
class CAvListener;
}
class CGuiMgr;
class ISceneBase;
class CSceneListener;
class CGameInfo;
class CPlayerMgr;
class CSongStorage;
class CChat;
class CFaces;
class CPhrase;
class CChatSet;
class CSpeaker;
class CSpeakerSet;
class CSpeakerSend;
class CFontColor;
class CFriendList;
class CShop;
class CGameMenu;
class CGameSetting;
class CRoomManager;
class CGiftEffect;
class CTransactionMgr;
class CMsgCenter;
class CStorageDb;
class CPermissionManagerEx;
class CUpdate;
