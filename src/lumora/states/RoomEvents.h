/*
 * Holds the room-to-stage forwarding as one macro table, so that a room class can generate its
 * handlers instead of writing each by hand. A user passes its own macro as E, and that macro
 * decides what a row turns into, for instance a declaration or a body that raises the stage event.
 * Code expanded from the same table keeps the same names, parameters and order. The table itself
 * produces nothing until it is expanded.
 */
#pragma once
// The room events that both kinds of room hand straight to the stage machine, with the same
// arguments: result, room event, parameters, arguments and the stage machine's event.
//
//   E(result, name, (parameters), (arguments), stage event)
#include "lumora/states/GameEvents.h"

// Parameters and arguments stand in parentheses so that the commas inside them do not split a row:
// the OnGiveupMic row carries four parameters, yet E still receives five macro arguments. The
// second and last columns may differ, as in eventGuiStageOnClickBtnMute-style renamings, so E must
// not derive one from the other. No separator stands between rows, so E has to supply any
// semicolon or braces. Each line but the last needs its trailing backslash.
#define VELA_ROOM_STAGE_EVENTS(E)                                                                                     \
  E(void, eventTransSingerMicStateOnStart, (const Net::_tNetSingerMicInfo& mic), (mic), eventSingerMicStateOnStart)   \
  E(void, eventTransSingerMicStateOnPrepareGetMic, (const Net::_tNetSingerMicInfo& mic), (mic),                       \
    eventSingerMicStateOnPrepareGetMic)                                                                               \
  E(void, eventTransSingerMicStateOnGetMic, (const Net::_tNetSingerMicInfo& mic), (mic), eventSingerMicStateOnGetMic) \
  E(void, eventTransSingerMicStateOnGiveupMic,                                                                        \
    (const Net::_tNetSingerMicInfo& mic, int experience, int silver, const Net::_tNetSingScore& score),               \
    (mic, experience, silver, score), eventSingerMicStateOnGiveupMic)                                                 \
  E(void, eventSongDownloadFinished, (const std::string& file), (file), eventSongDownloadFinished)                    \
  E(void, eventGuiStageOnClickBtnOrigin, (), (), eventGuiOnClickBtnOrigin)                                            \
  E(void, eventGuiStageAction3, (), (), eventGuiStageAction3)                                                         \
  E(void, eventGuiStageOnClickBtnSingSetting, (), (), eventGuiOnClickBtnSingSetting)                                  \
  E(void, eventGuiVideoPlayerOnClickBtnMute, (), (), eventGuiOnClickBtnMute)                                          \
  E(void, eventGuiVideoPlayerOnClickBtnTakePic, (), (), eventGuiOnClickBtnTakePic)                                    \
  E(void, eventGuiVideoPlayerOnClickBtnVideo, (), (), eventGuiOnClickBtnVideo)                                        \
  E(void, eventGuiSetupOnApplySingSetting, (), (), eventApplySingSetting)                                             \
  E(void, eventNetPrepareGetMic, (), (), eventNetPrepareGetMic)                                                       \
  E(void, eventSceneOnSendAnim, (const char* data, int length), (data, length), eventSceneOnSendAnim)                 \
  E(void, eventSceneOnLoaded, (), (), eventSceneOnLoaded)                                                             \
  E(void, eventAvOnRecvData, (const char* data, int length), (data, length), eventAvOnRecvData)                       \
  E(void, eventAvOnSentenceGrade, (const Av::_tSentenceGrade* grade), (grade), eventAvOnSentenceGrade)                \
  E(void, eventAvOnTotalGrade, (const Net::_tNetSingScore* score), (score), eventAvOnTotalGrade)
