// The lobby's frame: the online minutes on the server clock, the midnight reset, the
// network pulse and the play-time notices of players without anti-addiction certification.
#include <cstdio>
#include <ctime>

#include "lumora/features/CChat.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/IStoreHost.h"
#include "net/INet.h"

// Shared by the whole class, so the pulse count carries over from one lobby state object to the
// next instead of starting again.
float CStateLobbyNew::s_pulseTimer = 0.0f;

namespace {

bool systemLocalTime(int64_t clock, std::tm& local) {
  const std::time_t value = static_cast<std::time_t>(clock);
  return localtime_r(&value, &local) != nullptr;
}

// The converter used by the midnight check. setLocalTime can replace it, and passing null there
// restores the system one.
CStateLobbyNew::LocalTime g_localTime = &systemLocalTime;

const float kMinute = 60.0f;
const float kPulse = 25.0f;

// The three notice texts, made once for the certification address.
struct Notices {
  std::string address;
  std::string t1, t2, t3;
};

std::string formatted(const char* format, const std::string& address) {
  // Longer results are cut to 1023 bytes plus the terminator. The "%%" of a format becomes a
  // single "%" here, so the result must not be used as a format again.
  char text[1024];
  std::snprintf(text, sizeof text, format, address.c_str());
  return text;
}

const Notices& notices() {
  static Notices made;
  static bool ready = false;
  const _tFrameConfig* config = StoreHost::config();
  const std::string address = config ? config->strPreventIndulge : std::string();
  // The texts are rebuilt only when the configured address changes; ready forces the first build
  // even if the address is empty.
  if (!ready || made.address != address) {
    made.address = address;
    made.t1 = formatted("请登录%s 进行防沉迷认证！", address);
    made.t2 = formatted(
        "您已经进入疲劳游戏时间，您的游戏经验将和银币降为正常值的50%%，请登录%s 进行防沉迷认证，获得正常的游戏经验！",
        address);
    made.t3 = formatted(
        "您已经进入疲劳游戏时间，您已经无法获得经验和银币，请登录%s 进行防沉迷认证，获得正常的游戏经验！", address);
    ready = true;
  }
  return made;
}

}  // namespace

void CStateLobbyNew::setLocalTime(LocalTime convert) { g_localTime = convert ? convert : &systemLocalTime; }

void CStateLobbyNew::eventFrameUpdate(float seconds) {
  CStateGameNew::eventFrameUpdate(seconds);
  Box* s = box();
  mMinuteTimer += seconds;
  // One minute at most is counted per frame and the remainder is dropped: 59.99 + 0.03 gives
  // 60.02, then 0. eventNetUpdateOnlineTime replaces both counters with the server's values.
  // Without a box the timer keeps its sum until one exists.
  if (mMinuteTimer > kMinute && s) {
    mMinuteTimer = 0.0f;
    s->mOnlineMinutes += 1;
    s->mServerClock += 60;
    // The clock moves in steps of 60 seconds, so it lands in the 00:00 minute once per midnight
    // and the reset does not repeat. A failed conversion skips the reset.
    std::tm local{};
    // The online time starts again at local midnight.
    if (g_localTime(static_cast<int64_t>(s->mServerClock), local) && local.tm_hour == 0 && local.tm_min == 0)
      s->mOnlineMinutes = 0;
    eventLobbyPlayTimeNotice(s->mOnlineMinutes, false);
  }
  s_pulseTimer += seconds;
  if (s_pulseTimer > kPulse) {
    s_pulseTimer = 0.0f;
    // The plug-in's lobby pulse.
    if (s && s->mNet) s->mNet->reserved5();
  }
}

void CStateLobbyNew::eventNetUpdateOnlineTime(int seconds, int serverClock) {
  Box* s = box();
  if (!s) return;
  s->mServerClock = serverClock;
  // Whole minutes only: 3599 seconds give 59.
  s->mOnlineMinutes = seconds / 60;
  eventLobbyPlayTimeNotice(s->mOnlineMinutes, true);
}

void CStateLobbyNew::eventLobbyPlayTimeNotice(int minutes, bool) {
  Box* s = box();
  if (!s) return;
  if (IGuiMgr* gui = s->mGui) {
    if (IGuiMyInfo* card = gui->getMyInfo()) card->setOnlineTime(minutes);
    if (IGuiGifts* gifts = gui->getGifts()) gifts->setOnlineTime(minutes);
  }
  // Checked after the windows got their time, so players with userFlag still see it and miss only
  // the notices.
  if (s->mPlayerMgr && s->mPlayerMgr->getSelfInfo().userFlag) return;
  // Minutes 60 and 120 announce 2 and 1 hours left; 90 and 150 are dropped by the full-hour test
  // below. From 180 to 330 the second text comes every 30 minutes, from 360 on the third. Minutes
  // 0 and 30 fall into the last branch and stay silent.
  if (minutes % 30 != 0) return;
  const int hours = minutes / 60;
  std::string text;
  if (hours == 1 || hours == 2) {
    if (minutes % 60 != 0) return;
    char head[256];
    std::snprintf(head, sizeof head, "您的正常游戏时间剩余%d小时，届时您的经验和银币将被减半，", 3 - hours);
    text = std::string(head) + notices().t1;
  } else if (hours >= 3 && hours <= 5) {
    text = notices().t2;
  } else if (hours > 5) {
    text = notices().t3;
  } else {
    return;
  }
  // The text is finished: it goes in only as the argument of "%s".
  if (s->mChat) {
    s->mChat->showLobbySystemPromptLink("%s", text.c_str());
    s->mChat->showSystemPromptLink(2, "%s", text.c_str());
  }
}
