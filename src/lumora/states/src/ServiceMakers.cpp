/*
 * Gathers the construction of the program's services in one table of callables, so that code which
 * needs a service asks the table instead of naming the concrete class. real fills the table with
 * the production classes, and current holds the one shared copy. The parameters of each maker show
 * what must exist before it is called: a storage before the player manager, a chat before the
 * shop, a shop before the game menu.
 */
#include "lumora/states/ServiceMakers.h"

#include "av/IAv.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CFaces.h"
#include "lumora/features/CFontColor.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CGameSetting.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CPhrase.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/features/CSceneListener.h"
#include "lumora/features/CSpeaker.h"
#include "lumora/features/CSpeakerSend.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/net/CNetMgr.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "scene/ISceneBase.h"

// The lambdas capture nothing, so a maker depends on its arguments alone and the table can be
// copied freely. A new service needs its entry here as well as its member.
ServiceMakers ServiceMakers::real() {
  ServiceMakers m;
  // Objects from these first four makers must go back through the matching destroy entry, not
  // through delete.
  m.createLoader = [] { return createGuiResourceLoader(); };
  m.destroyLoader = [](IGuiResourceLoader* loader) { destroyGuiResourceLoader(loader); };
  // The leading :: is needed: inside this member function a plain createScene would find the
  // table's own member of that name before the global function. The same holds for the other
  // makers written this way.
  m.createScene = [](ISceneListener* listener, Ci::CCoreApp* app) { return ::createScene(listener, app); };
  m.destroyScene = [](ISceneBase* scene) { ::destroyScene(scene); };
  m.createGui = [](Ci::CUiMgr* ui) { return ::createGui(ui); };
  m.destroyGui = [](IGuiMgr* gui) { ::destroyGui(gui); };
  m.createAv = [](Av::IAvListener* listener) { return Av::createAv(listener); };
  m.destroyAv = [](Av::IAv* av) { Av::destroyAv(av); };

  // From here on each maker returns a raw pointer from new, and the table keeps no record of it;
  // releasing it is up to the code that called the maker.
  m.permissions = [] { return new CPermissionManagerEx(); };
  m.transactions = [] { return new CTransactionMgr(); };
  m.msgCenter = [] { return new CMsgCenter(); };
  m.storageDb = [] { return new CStorageDb(); };
  m.playerMgr = [](CStorageDb* store) { return new CPlayerMgr(store); };
  m.netMgr = [] { return new Net::CNetMgr(); };
  m.sceneListener = [] { return new CSceneListener(); };
  m.guiMgr = [](ISceneBase* scene, IGuiMgr* gui) { return new CGuiMgr(scene, gui); };
  m.gameInfo = [] { return new CGameInfo(); };
  m.chat = [](IGuiMgr* gui, Net::INet* net, CGameInfo* info, CPlayerMgr* players) {
    return new CChat(gui, net, info, players);
  };
  // The listener needs the chat, and createAv in turn takes a listener, so the chat has to be made
  // before the audio and video service.
  m.avListener = [](IGuiMgr* gui, CChat* chat, CGameInfo* info, Ci::CUiMgr* ui) {
    return new Av::CAvListener(gui, chat, info, ui);
  };
  m.faces = [](IGuiMgr* gui) { return new CFaces(gui); };
  m.phrase = [](IGuiMgr* gui) { return new CPhrase(gui); };
  m.chatSet = [](IGuiMgr* gui) { return new CChatSet(gui); };
  m.speaker = [](IGuiMgr* gui, Net::INet* net, CPlayerMgr* players) { return new CSpeaker(gui, net, players); };
  m.speakerSet = [](IGuiMgr* gui) { return new CSpeakerSet(gui); };
  m.speakerSend = [](IGuiMgr* gui) { return new CSpeakerSend(gui); };
  m.fontColor = [](IGuiMgr* gui) { return new CFontColor(gui); };
  m.friendList = [](IGuiMgr* gui) { return new CFriendList(gui); };
  m.shop = [](IGuiMgr* gui, Net::INet* net, CChat* chat, CPlayerMgr* players) {
    return new CShop(gui, net, chat, players);
  };
  m.gameMenu = [](IGuiMgr* gui, CShop* shop, Net::INet* net, CGameInfo* info, CChat* chat,
                  CPermissionManagerEx* permissions,
                  CGuiMgr* adapters) { return new CGameMenu(gui, shop, net, info, chat, permissions, adapters); };
  // The argument order is not uniform: permissions come before the chat here but after it in
  // gameMenu, and giftEffect takes the net before the GUI.
  m.roomManager = [](IGuiMgr* gui, Net::INet* net, CGameInfo* info, CPermissionManagerEx* permissions, CChat* chat,
                     CGuiMgr* adapters) { return new CRoomManager(gui, net, info, permissions, chat, adapters); };
  m.giftEffect = [](Net::INet* net, IGuiMgr* gui, ISceneBase* scene, CGameInfo* info, CChat* chat, CShop* shop,
                    CChatSet* chatSet) { return new CGiftEffect(net, gui, scene, info, chat, shop, chatSet); };
  m.gameSetting = [](Av::IAv* av, IGuiMgr* gui, ISceneBase* scene, CGameInfo* info) {
    return new CGameSetting(av, gui, scene, info);
  };
  return m;
}

// The table is built on the first call and returned by mutable reference. Replacing a member
// therefore changes what later callers create, until it is set back; objects already made are not
// affected.
ServiceMakers& ServiceMakers::current() {
  static ServiceMakers makers = real();
  return makers;
}
