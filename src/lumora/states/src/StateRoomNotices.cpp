// The play-time notices a room shows after the own turn to a player without anti-addiction
// certification, by the online minutes of the services record.
#include <cstdio>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/IStoreHost.h"

namespace {

// The three texts for the certification address, each formatted once.
struct Notices {
  std::string address;
  std::string certify, halved, none;
};

std::string withAddress(const char* format, const std::string& address) {
  char text[1024];
  std::snprintf(text, sizeof text, format, address.c_str());
  return text;
}

void build(Notices& made, const std::string& address) {
  made.address = address;
  made.certify = withAddress("请登录%s 进行防沉迷认证！", address);
  made.halved = withAddress(
      "您已经进入疲劳游戏时间，您的游戏经验将和银币降为正常值的50%%，请登录%s 进行防沉迷认证，获得正常的游戏经验！",
      address);
  made.none = withAddress(
      "您已经进入疲劳游戏时间，您已经无法获得经验和银币，请登录%s 进行防沉迷认证，获得正常的游戏经验！", address);
}

}  // namespace

template <class Self>
void CStateRoom<Self>::showAntiAddictionNotice() {
  CStateGameNew::Box* s = this->box();
  if (!s || !s->mChat) return;
  if (s->mGameInfo && s->mGameInfo->getSelfInfo()->userFlag) return;
  // Made once for the kind; again only when the configured address changes.
  static Notices made;
  static bool ready = false;
  const _tFrameConfig* config = StoreHost::config();
  const std::string address = config ? config->strPreventIndulge : std::string();
  if (!ready || made.address != address) {
    build(made, address);
    ready = true;
  }
  const int hours = s->mOnlineMinutes / 60;
  const int minutes = s->mOnlineMinutes % 60;
  std::string text;
  if (hours == 1 || hours == 2) {
    char head[256];
    if (minutes == 0)
      std::snprintf(head, sizeof head, "您的正常游戏时间剩余%d小时%d分，届时您的经验和银币将被减半，", 3 - hours, 0);
    else
      std::snprintf(head, sizeof head, "您的正常游戏时间剩余%d小时%d分，届时您的经验和银币将被减半，", 2 - hours,
                    60 - minutes);
    text = head + made.certify;
  } else if (hours >= 3 && hours <= 5) {
    text = made.halved;
  } else if (hours > 5) {
    text = made.none;
  } else {
    return;
  }
  // The text is finished: it goes in only as the argument of "%s".
  s->mChat->showSystemPromptLink(2, "%s", text.c_str());
}

template void CStateRoom<CStateRoomGreenNew>::showAntiAddictionNotice();
template void CStateRoom<CStateRoomHundredNew>::showAntiAddictionNotice();
