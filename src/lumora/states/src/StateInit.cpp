// The start-up state: the window library's resources first, then the client's services
// in their fixed order, each stored in its field before the next one is made.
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
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/net/CNetMgr.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/ServiceMakers.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "lumora/transactions/RoomTransactions.h"
#include "oskit/Text.h"
#include "scene/ISceneBase.h"
#include "stagecore/CoreApp.h"

#include <filesystem>
#include <system_error>

namespace {

// A media-table entry as the GBK text the features take.
std::string gbk(const CFrameMedia& media, CFrameMedia::Entry entry) { return Os::wideToGbk(media.get(entry)); }

// The network plug-in writes into its folder (the machine summary into its texts) and
// keeps its server-data cache and its log beside it: the folder's parent holds
// "UserData/config" and "UserData/log", and without them it has no room groups and no log.
// So it gets a folder of its own under the user's configuration folder, laid out so; the
// texts start there as a copy of the shipped ones.
std::string netPluginFolder(const CFrameMedia& media) {
  // The root is put together as GBK text, then turned into UTF-8 wherever std::filesystem takes
  // it. With a user configuration folder of "cfg" the plug-in gets cfg/netplugin/bin, and its
  // cache and log folders become cfg/netplugin/UserData/config and cfg/netplugin/UserData/log.
  const std::string root = Frame::joinPath(gbk(media, CFrameMedia::DirUserConfig), "netplugin");
  const std::string folder = Frame::joinPath(root, "bin");
  // The overloads that take an error code do not throw for a file system failure. The code is not
  // read afterwards, so a folder or copy that fails does not stop the start-up.
  std::error_code error;
  for (const std::string& made :
       {folder, Frame::joinPath(root, "UserData/config"), Frame::joinPath(root, "UserData/log")})
    std::filesystem::create_directories(std::filesystem::path(Os::gbkToUtf8(made)), error);
  const std::filesystem::path own(Os::gbkToUtf8(Frame::joinPath(folder, "err_msg.ini")));
  const std::filesystem::path shipped(
      Os::gbkToUtf8(Frame::joinPath(gbk(media, CFrameMedia::DirConfig), "err_msg.ini")));
  // Copied only while the plug-in has no texts of its own: a copy on each start would overwrite
  // what it wrote there in an earlier run.
  if (!std::filesystem::exists(own, error) && std::filesystem::exists(shipped, error))
    std::filesystem::copy_file(shipped, own, error);
  // Returned as GBK text, the encoding it was joined in.
  return folder;
}

// Each maker is a lambda without captures: the menu passes the network, windows and ids at the
// time of the call, and gets back a newly allocated transaction.
CGameMenu::TransMakers menuMakers() {
  CGameMenu::TransMakers makers;
  makers.copyNickName = [](Net::INet* net, CGameMenu* menu, int id) { return new CTransCopyNickName(net, menu, id); };
  makers.selectPlayer = [](Net::INet* net, IGuiMgr* gui, CChat* chat, int id, bool chatTarget, bool giftTarget) {
    return new CTransSelectPlayer(net, gui, chat, id, chatTarget, giftTarget);
  };
  makers.sendMail = [](Net::INet* net, IGuiMgr* gui, int id) { return new CTransSendMail(net, gui, id); };
  return makers;
}

CRoomManager::TransMakers roomManagerMakers() {
  CRoomManager::TransMakers makers;
  makers.roomBlackAdd = [](Net::INet* net, IGuiMgr* gui, CGameInfo* info, int id, CPermissionManagerEx* rights) {
    // The constructor takes the game information before the window manager, the other way round
    // from the maker's own parameters; the two makers below keep the maker's order.
    return new CTransClickBtnRoomBlackAdd(net, info, gui, id, rights);
  };
  makers.memberItem = [](Net::INet* net, IGuiMgr* gui, CGameInfo* info, int id, int role,
                         CPermissionManagerEx* rights) {
    return new CTransClickMemberMgrItem(net, gui, info, id, role, rights);
  };
  makers.setPermission = [](Net::INet* net, IGuiMgr* gui, CGameInfo* info, int id, int role,
                            CPermissionManagerEx* rights) {
    return new CTransClickBtnSetPermission(net, gui, info, id, role, rights);
  };
  return makers;
}

CGiftEffect::TransMakers giftMakers() {
  CGiftEffect::TransMakers makers;
  makers.showFacebook = [](Net::INet* net, CGiftEffect* effects, const Net::_tNetGiftInfo& gift,
                           const std::string& name, const std::string& unit, const std::string& picture,
                           int type) { return new CTransShowFacebook(net, effects, gift, name, unit, picture, type); };
  return makers;
}

}  // namespace

// Only resets the steps. The load itself begins with the first eventFrameUpdate after this, which
// finds phase 0.
void CStateInit::entry() {
  Frame::stateLine("CStateInit - entry()");
  m_phase = 0;
  m_loader = nullptr;
}

// A loader still held (a close during the load) stops with the state.
void CStateInit::exit() {
  if (m_loader) {
    // The loader goes back to the makers that created it, and is not deleted here.
    ServiceMakers::current().destroyLoader(m_loader);
    m_loader = nullptr;
  }
  Frame::stateLine("CStateInit - exit()");
}

void CStateInit::init() { Frame::stateLine("CStateInit - init()"); }

void CStateInit::eventFrameUpdate(float seconds) {
  // Each test below reads m_phase again, so a step that finishes lets the next one run in the same
  // frame. A loader that is ready at its first poll takes the state from 0 through 1, 2 and 3 in
  // one update.
  CStateGameNew::eventFrameUpdate(seconds);
  if (m_phase == 0) _startLoader();
  if (m_phase == 1) _pollLoader(seconds);
  if (m_phase == 2) _createServices();
  if (m_phase == 3) _handOver();
}

void CStateInit::_startLoader() {
  IStateHost* app = StateHost::get();
  // Without a host the phase stays 0 and the next frame tries again.
  if (!app) return;
  const CFrameMedia& media = app->media();
  m_loaderPath = Frame::joinPath(gbk(media, CFrameMedia::DirUIConfig), gbk(media, CFrameMedia::FileCfgUILoader));
  m_loader = ServiceMakers::current().createLoader();
  // Set before the start is tried, because _failLoad replaces it with kFailed. Set afterwards, it
  // would send a failed start on to _pollLoader, which uses m_loader without a null test.
  m_phase = 1;
  if (!m_loader || !m_loader->start(m_loaderPath)) _failLoad();
}

void CStateInit::_pollLoader(float seconds) {
  // Phase 1 lasts only while a loader is held, so no null test is needed. The loader gets the
  // frame's time before its result is asked for; while it is neither loaded nor failed, the phase
  // stays 1.
  m_loader->reserved(seconds);
  if (m_loader->isLoaded()) {
    ServiceMakers::current().destroyLoader(m_loader);
    m_loader = nullptr;
    m_phase = 2;
  } else if (m_loader->isFailed()) {
    _failLoad();
  }
}

// Without the window resources no window can show: the program ends (the close asks no
// one while the close-without-asking flag is still set).
void CStateInit::_failLoad() {
  // Reached with no loader (none was created), with one that refused to start, or with one that
  // failed while loading.
  if (m_loader) ServiceMakers::current().destroyLoader(m_loader);
  m_loader = nullptr;
  m_phase = kFailed;
  // The path was kept in a field by _startLoader so that a failure some frames later can still
  // name it.
  Frame::gameLog().error("CStateInit - the window resources did not load: " + m_loaderPath);
  if (IStateHost* app = StateHost::get()) {
    // The exit code is set before the close is asked for, so that it is in place when the program
    // ends.
    app->setExitCode(kLoadFailedExit);
    app->close();
  }
}

void CStateInit::_createServices() {
  IStateHost* app = StateHost::get();
  Box* s = box();
  // Nothing has been made at this point, so leaving in phase 2 lets the next frame start over.
  // Past this line the function runs to its end and moves on to phase 3.
  if (!app || !s) return;
  const ServiceMakers& make = ServiceMakers::current();
  const CFrameMedia& media = app->media();
  Ci::CCoreApp* core = app->coreApp();
  Ci::CUiMgr* ui = core ? core->getUiMgr() : nullptr;
  const std::string config = gbk(media, CFrameMedia::DirConfig);
  const std::string userPartial = Frame::joinPath(gbk(media, CFrameMedia::DirUserConfig), "user_partial.xml");
  const std::string chatAni = Frame::joinPath(config, "chat_ani.cfg");

  // The services below receive the field values as they are at the time of the call, so each one
  // must come after those it is given. A maker that returns null leaves its field null, and the
  // steps that need that service are skipped.
  s->mPermissionMgr = make.permissions();
  if (s->mPermissionMgr) s->mPermissionMgr->load();
  s->mTransactionMgr = make.transactions();
  s->mMsgCenter = make.msgCenter();
  s->mStorageDb = make.storageDb();
  // Opened before the player manager, which is given the database, is made and initialised.
  if (s->mStorageDb) s->mStorageDb->open();
  s->mPlayerMgr = make.playerMgr(s->mStorageDb);
  if (s->mPlayerMgr) s->mPlayerMgr->init();

  s->mNetMgr = make.netMgr();
  if (s->mNetMgr) {
    // The plug-in takes its folders with "/" as this platform's separator.
    s->mNetMgr->loadPlugin(Frame::joinPath(gbk(media, CFrameMedia::DirProgram), "roomlink.dll"),
                           netPluginFolder(media));
    // Fetched only after loadPlugin. The chat, speaker, shop, menu, room manager and gift effects
    // are all given this pointer, so it must be set before any of them is made.
    s->mNet = s->mNetMgr->getPlugin();
  }
  Frame::stateLine("网络模块创建完成");

  s->mSceneListener = make.sceneListener();
  // The listener comes first because the scene takes it when it is created; the audio and video
  // facade below follows the same order.
  s->mScene = make.createScene(s->mSceneListener, core);
  s->mGui = make.createGui(ui);
  s->mGuiMgr = make.guiMgr(s->mScene, s->mGui);
  if (s->mGuiMgr) s->mGuiMgr->registerListeners(s->mGui);
  if (s->mGui)
    if (IGuiSystemMenu* menu = s->mGui->getSystemMenu()) menu->setMouseStateTarget(app->cursorIndex());

  s->mGameInfo = make.gameInfo();
  if (s->mGameInfo) {
    s->mGameInfo->init();
    // Without a network manager the game information is told so with a null.
    s->mGameInfo->setNetGameInfo(s->mNetMgr ? s->mNetMgr->getGameInfo() : nullptr);
  }
  s->mChat = make.chat(s->mGui, s->mNet, s->mGameInfo, s->mPlayerMgr);
  if (s->mChat) s->mChat->loadConfig(ui, config, Frame::joinPath(config, "gui_chat.xml"), chatAni, userPartial);
  if (s->mGui) s->mGui->loadExpTable(config.c_str());

  s->mAvListener = make.avListener(s->mGui, s->mChat, s->mGameInfo, ui);
  // The listener has its textures before the facade that reports to it exists.
  if (s->mAvListener) s->mAvListener->createRenderTextures();
  s->mAv = make.createAv(s->mAvListener);

  s->mFaces = make.faces(s->mGui);
  s->mPhrase = make.phrase(s->mGui);
  s->mChatSet = make.chatSet(s->mGui);
  // The same user_partial.xml serves the chat, the chat settings, the windows' file paths, the
  // speaker and the speaker settings.
  if (s->mChatSet) s->mChatSet->load(userPartial);
  if (s->mGui) s->mGui->setFilePaths(config, userPartial);
  s->mSpeaker = make.speaker(s->mGui, s->mNet, s->mPlayerMgr);
  if (s->mSpeaker)
    s->mSpeaker->loadConfig(ui, config, Frame::joinPath(config, "gui_speaker.xml"), chatAni, userPartial);
  s->mSpeakerSet = make.speakerSet(s->mGui);
  if (s->mSpeakerSet) s->mSpeakerSet->load(userPartial);
  s->mSpeakerSend = make.speakerSend(s->mGui);
  s->mFontColor = make.fontColor(s->mGui);
  if (s->mFontColor) s->mFontColor->setDataDir(config);
  s->mFriendList = make.friendList(s->mGui);
  if (s->mFriendList) s->mFriendList->registerListener();

  // Made after the chat and before the game menu and the gift effects, which are both given the
  // shop.
  s->mShop = make.shop(s->mGui, s->mNet, s->mChat, s->mPlayerMgr);
  if (s->mShop) {
    s->mShop->setPresentMaker(&CTransPresentGoods::make);
    // The shop reads its files through the file system's own paths.
    const std::string catalogues = media.path(CFrameMedia::DirConfig);
    s->mShop->setPictureDir(media.path(CFrameMedia::DirGoodsImage));
    s->mShop->loadCatalogs(Frame::joinPath(catalogues, "shop.xml"), Frame::joinPath(catalogues, "shop_gift.xml"),
                           Frame::joinPath(catalogues, "shop_gift_prop.xml"),
                           Frame::joinPath(catalogues, "stamp_items.xml"));
  }
  s->mGameMenu = make.gameMenu(s->mGui, s->mShop, s->mNet, s->mGameInfo, s->mChat, s->mPermissionMgr, s->mGuiMgr);
  if (s->mGameMenu) {
    // The makers are in place before the listener is registered, so a menu event that needs a
    // transaction finds its maker. The room manager below keeps this order too.
    s->mGameMenu->setTransMakers(menuMakers());
    s->mGameMenu->registerListener();
  }
  s->mRoomManager = make.roomManager(s->mGui, s->mNet, s->mGameInfo, s->mPermissionMgr, s->mChat, s->mGuiMgr);
  if (s->mRoomManager) {
    s->mRoomManager->setTransMakers(roomManagerMakers());
    s->mRoomManager->registerListener();
  }
  s->mGiftEffect = make.giftEffect(s->mNet, s->mGui, s->mScene, s->mGameInfo, s->mChat, s->mShop, s->mChatSet);
  if (s->mGiftEffect) s->mGiftEffect->setTransMakers(giftMakers());
  s->mGameSetting = make.gameSetting(s->mAv, s->mGui, s->mScene, s->mGameInfo);
  if (s->mGameSetting) s->mGameSetting->registerListener();
  // Set last, so that the hand-over in the same frame meets a finished record.
  m_phase = 3;
}

void CStateInit::_handOver() {
  IStateHost* app = StateHost::get();
  // Without a host the phase stays 3 and the hand-over is tried again in the next frame.
  if (!app) return;
  app->showMainWindow();
  // From now on a close asks the current state, and the engine goes with the frame.
  app->setCloseDirectly(false);
  app->setServicesCreated(true);
  Box* s = box();
  if (s && s->mGui)
    if (IGuiSystemMenu* menu = s->mGui->getSystemMenu()) menu->setDragDisabled(app->isFullScreen());
  // The login state is entered only once the window is shown and the host knows that the services
  // exist.
  setState<CStateLoginNew>();
  m_phase = kDone;
}
