#pragma once
// The one table of the stage machine's events, in slot order after the framework's own
// operations: result, name, parameters and the top state's default body.
//
//   E(result, name, (parameters), body)
//
// A body of `;` is defined out of line by the top state (CStateStage.cpp); `{}` does nothing.
// The microphone records belong to the caller and live only during the call. Arguments:
// eventStart the ten services in the order of CStateStage::Box; the give-up events the
// experience and silver gained and the final score; eventNetOnKickMicOrder the result (0
// success), its text and the player; eventNetPlayerLeaveRoom the player and two values;
// eventNetOnGetMic and eventNetOnScore two values that are not read; eventNetGiveupMic the
// player (not read), experience, silver and score; eventNetOnRoomUserAction the player, the
// signal kind, a kind and a value; eventSceneOnSendAnim and eventAvOnRecvData the bytes and
// their length; eventAvOnRealTimeGrade the song time, the grade and whether it is fresh.
#include <string>

#include "av/IAv.h"
#include "net/NetRecords.h"

namespace Net {
class INet;
}
class IGuiMgr;
class ISceneBase;
class CGameInfo;
class CPlayerMgr;
class CSongStorage;
class CChat;
class CGiftEffect;
class CPermissionManagerEx;

#define VELA_STAGE_EVENTS(E)                                                                                          \
  E(void, eventStart,                                                                                                 \
    (Net::INet*, IGuiMgr*, ISceneBase*, CGameInfo*, CPlayerMgr*, CSongStorage*, Av::IAv*, CChat*, CGiftEffect*,       \
     CPermissionManagerEx*),                                                                                          \
    ;)                                                                                                                \
  E(void, eventRelease, (), ;)                                                                                        \
  E(void, eventFrameUpdate, (float), {})                                                                              \
  E(void, eventSingerMicStateOnStart, (const Net::_tNetSingerMicInfo&), ;)                                            \
  E(void, eventSingerMicStateOnPrepareGetMic, (const Net::_tNetSingerMicInfo&), {})                                   \
  E(void, eventSingerMicStateOnGetMic, (const Net::_tNetSingerMicInfo&), {})                                          \
  E(void, eventSingerMicStateOnScore, (const Net::_tNetSingerMicInfo&, const Net::_tNetSingScore&), {})               \
  E(void, eventSingerMicStateOnGiveupMic, (const Net::_tNetSingerMicInfo&, int, int, const Net::_tNetSingScore&), {}) \
  E(void, eventStageAction17, (const Net::_tNetSingerMicInfo&), {})                                                   \
  E(void, eventSongDownloadFinished, (const std::string&), {})                                                        \
  E(void, eventGuiOnClickBtnGetMic, (), {})                                                                           \
  E(void, eventGuiOnClickBtnGiveupMic, (), {})                                                                        \
  E(void, eventGuiOnClickBtnMute, (), {})                                                                             \
  E(void, eventGuiOnClickBtnVideo, (), {})                                                                            \
  E(void, eventGuiOnClickBtnTakePic, (), ;)                                                                           \
  E(void, eventGuiOnClickBtnOrigin, (), {})                                                                           \
  E(void, eventGuiStageAction3, (), {})                                                                               \
  E(void, eventGuiOnClickBtnSingSetting, (), {})                                                                      \
  E(void, eventApplySingSetting, (), ;)                                                                               \
  E(void, eventNetOnKickMicOrder, (int, const std::string&, int), {})                                                 \
  E(void, eventNetPlayerLeaveRoom, (int, const std::string&, const std::string&), {})                                 \
  E(void, eventNetPrepareGetMic, (), ;)                                                                               \
  E(void, eventNetOnGetMic, (int, const std::string&), ;)                                                             \
  E(void, eventNetOnScore, (int, const std::string&), ;)                                                              \
  E(void, eventNetGiveupMic, (int, int, int, const Net::_tNetSingScore&), ;)                                          \
  E(void, eventNetOnGetSingerMicState, (const Net::_tNetSingerMicInfo&), ;)                                           \
  E(void, eventNetOnRoomUserAction, (int, int, int, const std::string&), {})                                          \
  E(void, eventSceneOnSendAnim, (const char*, int), ;)                                                                \
  E(void, eventAvOnRecvData, (const char*, int), {})                                                                  \
  E(void, eventAvOnRealTimeGrade, (float, const Av::_tRealTimeGrade*, bool), {})                                      \
  E(void, eventAvOnSentenceGrade, (const Av::_tSentenceGrade*), {})                                                   \
  E(void, eventAvOnTotalGrade, (const Net::_tNetSingScore*), {})                                                      \
  E(void, eventSceneOnLoaded, (), {})                                                                                 \
  E(void, eventGuiMsgBoxLeaveMicOrderOnClickBtnOK, (), {})                                                            \
  E(void, eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel, (), {})

#define VELA_STAGE_EVENT_COUNT(result, name, params, body) +1
static_assert(0 VELA_STAGE_EVENTS(VELA_STAGE_EVENT_COUNT) == 35, "the stage machine has 35 events");
#undef VELA_STAGE_EVENT_COUNT
