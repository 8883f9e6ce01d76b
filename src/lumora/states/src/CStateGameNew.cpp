#include "lumora/states/CStateGameNew.h"

#include "lumora/main/CFrameApp.h"
#include "lumora/stores/CDownloadUtil.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CUploadHttp.h"

void CStateGameNew::init() { CFrameApp::logInfo("CStateGame - init() "); }

void CStateGameNew::eventAppStart() { setState<CStateInit>(); }

// Each frame: the shop's finished requests first.
void CStateGameNew::eventFrameUpdate(float seconds) {
  Box* services = box();
  if (services && services->mShop) services->mShop->update(seconds);
  // Last, the finished upload and the finished downloads.
  if (CUploadHttp* upload = CUploadHttp::getSingletonPtr()) upload->update();
  if (CDownloadUtil* downloads = CDownloadUtil::getSingletonPtr()) downloads->update();
}

void CStateGameNew::eventAppRelease() { setState<CStateReleaseNew>(); }

void CStateGameNew::eventWindowClose() {
  // No confirmation box exists yet: the exit is confirmed at once.
  CFrameApp* app = CFrameApp::getSingletonPtr();
  if (!app) return;
  CFrameApp::logInfo("Exit confirmed.");
  app->setCloseDirectly(true);
  app->close();
}

void CStateInit::init() {
  m_frames = 0;
  CFrameApp::logInfo("CStateInit - init() ");
}

void CStateInit::eventFrameUpdate(float) {
  if (++m_frames != kReadyFrame) return;
  CFrameApp* app = CFrameApp::getSingletonPtr();
  if (!app) return;
  Box* services = box();
  if (services && !services->mShop) {
    CShop* shop = new CShop(services->mGui, services->mNet, services->mChat, services->mPlayerMgr);
    services->mShop = shop;
    const CFrameMedia& media = app->media();
    shop->setPictureDir(media.path(CFrameMedia::DirGoodsImage));
    const std::string config = media.path(CFrameMedia::DirConfig) + "/";
    shop->loadCatalogs(config + "shop.xml", config + "shop_gift.xml", config + "shop_gift_prop.xml",
                       config + "stamp_items.xml");
  }
  app->showMainWindow();
  app->setCloseDirectly(false);
  app->setServicesCreated(true);
  CFrameApp::logInfo("Client ready.");
}

void CStateReleaseNew::init() {
  if (Box* services = box()) {
    delete services->mShop;
    services->mShop = nullptr;
  }
  CFrameApp::logInfo("CStateReleaseNew - init() : services released.");
}

void CStateLoginNew::init(const std::string&) { CFrameApp::logInfo("CStateLogin - init()"); }

void CStateLobbyNew::init(int) { CFrameApp::logInfo("CStateLobby - init()"); }

void CStateLobbyNew::init(const Net::_tNetPlayerInfo&, int) { CFrameApp::logInfo("CStateLobby - init()"); }

void CStateLobbyNew::init(const Net::_tNetLobbyInfo&, const Net::_tNetPlayerInfo&, int) {
  CFrameApp::logInfo("CStateLobby - init()");
}

void CStateCreateAvatarNew::init(const Net::_tNetPlayerInfo&) { CFrameApp::logInfo("CStateCreateAvatar - init()"); }

void CStateRoomHundredNew::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&) {
  CFrameApp::logInfo("CStateRoomHundred - init()");
}

void CStateRoomGreenNew::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&) {
  CFrameApp::logInfo("CStateRoomGreen - init()");
}

void CStateLobbyGreenHandMission::init(bool, int) { CFrameApp::logInfo("CStateLobbyGreenHandMission - init()"); }

void CStateRoomHundredGreenHandMission::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&, bool, int) {
  CFrameApp::logInfo("CStateRoomHundredGreenHandMission - init()");
}

void CStateRoomGreenGreenHandMission::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&, bool, int) {
  CFrameApp::logInfo("CStateRoomGreenGreenHandMission - init()");
}
