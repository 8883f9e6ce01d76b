#include "lumora/states/CStateGameNew.h"

#include "ICommonMgr.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/IStateHost.h"
#include "lumora/stores/CDownloadUtil.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CUploadHttp.h"
#include "lumora/transactions/RoomTransactions.h"

namespace {

// Log lines of the client frame.
void logInfo(const std::string& text) { Frame::gameLog().info(text, ICommonLog::LC_YELLOW); }

}  // namespace

void CStateGameNew::init() { logInfo("CStateGame - init() "); }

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
  IStateHost* app = StateHost::get();
  if (!app) return;
  logInfo("Exit confirmed.");
  app->setCloseDirectly(true);
  app->close();
}

void CStateInit::init() {
  m_frames = 0;
  logInfo("CStateInit - init() ");
}

void CStateInit::eventFrameUpdate(float) {
  if (++m_frames != kReadyFrame) return;
  IStateHost* app = StateHost::get();
  if (!app) return;
  Box* services = box();
  if (services && !services->mShop) {
    CShop* shop = new CShop(services->mGui, services->mNet, services->mChat, services->mPlayerMgr);
    services->mShop = shop;
    shop->setPresentMaker(&CTransPresentGoods::make);
    const CFrameMedia& media = app->media();
    shop->setPictureDir(media.path(CFrameMedia::DirGoodsImage));
    const std::string config = media.path(CFrameMedia::DirConfig) + "/";
    shop->loadCatalogs(config + "shop.xml", config + "shop_gift.xml", config + "shop_gift_prop.xml",
                       config + "stamp_items.xml");
  }
  app->showMainWindow();
  app->setCloseDirectly(false);
  app->setServicesCreated(true);
  logInfo("Client ready.");
}

void CStateReleaseNew::init() {
  if (Box* services = box()) {
    delete services->mShop;
    services->mShop = nullptr;
  }
  logInfo("CStateReleaseNew - init() : services released.");
}

void CStateLoginNew::init(const std::string&) { logInfo("CStateLogin - init()"); }

void CStateLobbyNew::init(int) { logInfo("CStateLobby - init()"); }

void CStateLobbyNew::init(const Net::_tNetPlayerInfo&, int) { logInfo("CStateLobby - init()"); }

void CStateLobbyNew::init(const Net::_tNetLobbyInfo&, const Net::_tNetPlayerInfo&, int) {
  logInfo("CStateLobby - init()");
}

void CStateCreateAvatarNew::init(const Net::_tNetPlayerInfo&) { logInfo("CStateCreateAvatar - init()"); }

void CStateRoomHundredNew::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&) {
  logInfo("CStateRoomHundred - init()");
}

void CStateRoomGreenNew::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&) {
  logInfo("CStateRoomGreen - init()");
}

void CStateLobbyGreenHandMission::init(bool, int) { logInfo("CStateLobbyGreenHandMission - init()"); }

void CStateRoomHundredGreenHandMission::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&, bool, int) {
  logInfo("CStateRoomHundredGreenHandMission - init()");
}

void CStateRoomGreenGreenHandMission::init(const Net::_tNetRoomInfo&, const Net::_tNetPlayerInfo&, bool, int) {
  logInfo("CStateRoomGreenGreenHandMission - init()");
}
