#pragma once
// How the start-up makes the client's services, and how the release gives the objects of
// the window, scene and audio/video libraries back: the real constructors and library
// functions unless a test puts its own in. Main thread.
#include <functional>

#include "av/IAv.h"
#include "gui/IGuiMgr.h"
#include "lumora/states/ServiceTypes.h"

class ISceneListener;
namespace Ci {
class CCoreApp;
class CUiMgr;
}  // namespace Ci

struct ServiceMakers {
  std::function<IGuiResourceLoader*()> createLoader;
  std::function<void(IGuiResourceLoader*)> destroyLoader;
  std::function<ISceneBase*(ISceneListener*, Ci::CCoreApp*)> createScene;
  std::function<void(ISceneBase*)> destroyScene;
  std::function<IGuiMgr*(Ci::CUiMgr*)> createGui;
  std::function<void(IGuiMgr*)> destroyGui;
  std::function<Av::IAv*(Av::IAvListener*)> createAv;
  std::function<void(Av::IAv*)> destroyAv;

  std::function<CPermissionManagerEx*()> permissions;
  std::function<CTransactionMgr*()> transactions;
  std::function<CMsgCenter*()> msgCenter;
  std::function<CStorageDb*()> storageDb;
  std::function<CPlayerMgr*(CStorageDb*)> playerMgr;
  std::function<Net::CNetMgr*()> netMgr;
  std::function<CSceneListener*()> sceneListener;
  std::function<CGuiMgr*(ISceneBase*, IGuiMgr*)> guiMgr;
  std::function<CGameInfo*()> gameInfo;
  std::function<CChat*(IGuiMgr*, Net::INet*, CGameInfo*, CPlayerMgr*)> chat;
  std::function<Av::CAvListener*(IGuiMgr*, CChat*, CGameInfo*, Ci::CUiMgr*)> avListener;
  std::function<CFaces*(IGuiMgr*)> faces;
  std::function<CPhrase*(IGuiMgr*)> phrase;
  std::function<CChatSet*(IGuiMgr*)> chatSet;
  std::function<CSpeaker*(IGuiMgr*, Net::INet*, CPlayerMgr*)> speaker;
  std::function<CSpeakerSet*(IGuiMgr*)> speakerSet;
  std::function<CSpeakerSend*(IGuiMgr*)> speakerSend;
  std::function<CFontColor*(IGuiMgr*)> fontColor;
  std::function<CFriendList*(IGuiMgr*)> friendList;
  std::function<CShop*(IGuiMgr*, Net::INet*, CChat*, CPlayerMgr*)> shop;
  std::function<CGameMenu*(IGuiMgr*, CShop*, Net::INet*, CGameInfo*, CChat*, CPermissionManagerEx*, CGuiMgr*)> gameMenu;
  std::function<CRoomManager*(IGuiMgr*, Net::INet*, CGameInfo*, CPermissionManagerEx*, CChat*, CGuiMgr*)> roomManager;
  std::function<CGiftEffect*(Net::INet*, IGuiMgr*, ISceneBase*, CGameInfo*, CChat*, CShop*, CChatSet*)> giftEffect;
  std::function<CGameSetting*(Av::IAv*, IGuiMgr*, ISceneBase*, CGameInfo*)> gameSetting;

  // The program's: every maker set.
  static ServiceMakers real();
  // The makers in use; the program's until a test changes them.
  static ServiceMakers& current();
};
