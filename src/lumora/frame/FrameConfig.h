#pragma once
// The frame's start-up settings, read from the configuration and network configuration
// files and written back selectively.
#include <cstdint>
#include <string>

// Default entry servers; any address of the deployment can serve.
#define FRAME_DEFAULT_AUTH_SERVER "127.0.0.1"
#define FRAME_DEFAULT_LOBBYLIST_SERVER "127.0.0.1"
// The pay site's login page (its "go" key names the pay page) and the goods site's list.
#define FRAME_DEFAULT_PAY_LOGIN_PAGE "http://127.0.0.1/login.aspx?go=http://127.0.0.1/Web/NetPay.aspx"
#define FRAME_DEFAULT_GOODS_LIST "http://127.0.0.1/goods.asmx/GetItems"

struct _tFrameConfig {
  std::string strAuthIp = FRAME_DEFAULT_AUTH_SERVER;
  uint16_t usAuthPort = 6102;
  std::string strLobbylistIp = FRAME_DEFAULT_LOBBYLIST_SERVER;
  uint16_t usLobbylistPort = 30000;
  std::string strAvDriver = "Ulvo";
  bool bFullScreen = false;
  bool bAutoLobby = false;
  // The key of the remembered password's older form (37 characters); none by default.
  std::string strOldPasswordKey;
  bool bCreateFulldumpFile = false;
  int32_t iFrameLimit = 30;        // current
  int32_t iConfigFrameLimit = 30;  // as configured
  std::string strLoginPay;
  std::string strLoginShop;
  std::string strGetRcvMsgList;
  std::string strGetSendMsgList;
  std::string strGetSysMsgList;
  std::string strGetMsg;
  std::string strSendMsg;
  std::string strDeleteMsg;
  std::string strGetMsgNum;
  std::string strGetUserInfo;
  std::string strModifyPwd;
  std::string strRoomLogoServer;
  std::string strRoomLogoObjectName;
  uint16_t usRoomLogoPort = 80;
  // The shop's web login: its re-login period and the pause before a failed login is
  // tried again, doubling up to its limit (seconds of frame time).
  int32_t iShopReloginSeconds = 900000;
  int32_t iShopLoginRetrySeconds = 5;
  int32_t iShopLoginRetryLimitSeconds = 300;
  std::string strPayLoginPage = FRAME_DEFAULT_PAY_LOGIN_PAGE;
  std::string strGoodsList = FRAME_DEFAULT_GOODS_LIST;
  std::string strPreventIndulge;
  std::string strPasswdReSet;
  std::string strRegister;
  bool bOpenDebug = false;
  std::string strDebugPath;
  bool bOpenSoundEffect = false;
  bool bInterpolation = true;
  bool bKtvMode = true;
  int32_t iGradeInterval = 1;
  uint8_t byShowParticle = 1;
  uint8_t byShowGift = 1;
  uint8_t byShowActor = 1;
  uint8_t byShowStage = 1;
  uint8_t byConfigurationChange = 0;
};

namespace Frame {

// Reads the configuration file (root "Config" with "App", "Av", "Scene"). False when the
// file cannot be loaded; the record then keeps its values.
bool loadConfig(const std::string& path, _tFrameConfig& config);
// Reads the network configuration file (root "Config" with "Net" and "Web"). Host names
// are resolved only when `network` is true.
bool loadNetConfig(const std::string& path, _tFrameConfig& config, bool network = true);
// Stores the values that change at run time into elements that already exist. Returns
// true when the file was saved (only when a value differed).
bool writeConfig(const std::string& path, const _tFrameConfig& config);
// Stores the server addresses in memory as "Ip" where they differ. True when saved.
bool writeNetConfig(const std::string& path, const _tFrameConfig& config);

}  // namespace Frame
