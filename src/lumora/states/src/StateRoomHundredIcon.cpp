// The multi-user room's icon: the owner's chosen picture goes to the upload endpoint with
// the room and the web token; the result comes back as the upload's finished event.
#include <filesystem>
#include <string>
#include <system_error>

#include "lumora/features/CGameInfo.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/LobbyLogin.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CUploadHttp.h"
#include "lumora/stores/CWebApiClient.h"
#include "oskit/Path.h"
#include "oskit/Text.h"

namespace {

const int kOwner = 1000;

void showNotice(CStateGameNew::Box* s, const char* text) {
  if (IGuiMsgBox* box = s && s->mGui ? s->mGui->getMsgBox() : nullptr) box->showWithTitle(0, "系统提示", text, 0);
}

// The path is narrow GBK text; an unreadable place counts as missing.
bool fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(Os::gbkToUtf8(Os::toSlashes(path)), error) && !error;
}

}  // namespace

void CStateRoomHundredNew::eventGuiRoomManagerOnChangeRoomIcon(const std::string& path) {
  Box* s = box();
  if (path.empty() || !fileExists(path)) return showNotice(s, "未选择图片或图片不存在！");
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  const int roomId = info ? info->getRoomInfo()->roomId : 0;
  if (!info || info->getRoleInRoom(roomId, *info->getSelfInfo()) != kOwner)
    return showNotice(s, "只有室主可以改变房间图标，你权限不够！");
  const _tFrameConfig& config = LobbyLogin::frameConfig();
  // The token is encoded so that it stays one value of the query.
  const std::string token = s->mShop ? CWebApiClient::percentEncode(s->mShop->webToken()) : std::string();
  const std::string form = config.strRoomLogoObjectName + "roomid=" + std::to_string(roomId) + "&token=" + token;
  CUploadHttp* upload = CUploadHttp::getSingletonPtr();
  if (!upload || !upload->upload(path, config.strRoomLogoServer, form))
    Frame::stateLine("room icon upload not started: another upload runs");
}
