/*
 * Runs a turn while somebody sings, either to a song with lyrics and grades or freely against a
 * count-down. entry resets the turn's data, init sets up picture, sound, video and lyrics, and
 * exit closes what init opened. Song data that is missing or has the wrong size is downloaded and
 * loaded when it arrives, while the turn goes on. Frames and grades drive the displays, and the
 * singer's own client alone plays the music and sends its score. A score, giving up, a kick or
 * leaving ends the state.
 */
#include "lumora/states/stage/CStateStage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "SingLayout.h"
#include "StageTurn.h"
#include "av/IAv.h"
#include "basekit/CUtility.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/states/IStateHost.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/SongFiles.h"
#include "net/INet.h"
#include "oskit/Text.h"
#include "scene/ISceneBase.h"
#include "sound/IAvSound.h"

namespace {

void logError(const std::string& text) { Frame::gameLog().error(text); }

// The room permission option to take another player off the performance microphone.
const int kStopSingerOption = 13;
// The free-singing count-down in the user data of the voice: {size, code, ms}.
const int32_t kFreeMicDataCode = 1001;

std::string gbk(const std::wstring& text) {
  std::string out;
  Co::CUtility::wc2mbc(text.c_str(), out);
  return out;
}

// The GBK path of a file of the song folder; empty when the name is refused.
std::string songPath(const std::wstring& name) {
  // Without a host the result is empty as well, and loadSongData treats an empty path as nothing
  // to load.
  IStateHost* host = StateHost::get();
  if (!host) return std::string();
  const std::string path = songFilePath(host->media(), gbk(name));
  return path.empty() ? path : Os::utf8ToGbk(path);
}

IGuiStage* stageOf(IGuiMgr* gui) { return gui ? gui->getStage() : nullptr; }

}  // namespace

// Brings each value of the former turn back to its start. It must run before init, which already
// reads mKtvMode for the stage's mode and mPhase for the scene.
void CStateStageSing::entry() {
  mMicInfo = Net::_tNetSingerMicInfo();
  mIsSinger = false;
  mFreeMic = false;
  mInterpolate = false;
  mKtvMode = true;
  mModeChanged = false;
  mGrade = Av::_tRealTimeGrade();
  mFreshGrade = false;
  mTimeF = 0.0f;
  mAccumMs = 0;
  mAccumTime = 0.0f;
  mNoGradeMs = 0;
  mPhase = 0;
  mPhaseLimit = 0.0f;
  mCurSentence = Sentence();
  mNextSentence = Sentence();
  mCurLineNo = 0;
  mLine1Words.clear();
  mLine2Words.clear();
  mLineWidth1 = mLineWidth2 = 0.0f;
  mSweep = mLineProgress = mNoteScore = 0.0f;
  mAllWords.clear();
  mNotes.clear();
  mLineEnds.clear();
  mPauses.clear();
  mTempo = 0;
  mFreeRemainingMs = kFreeMicMs;
  mFreeElapsed = 0.0f;
  mExited = false;
  mDataPath.clear();
  // Zeroed here alone, so the download limit in askSongData counts for one turn.
  mDataDownloads = 0;
  mLoaded = false;
  mFreeScoreSent = false;
  // Without a host or a configuration the defaults above hold: no interpolation and the two-line
  // display.
  if (IStateHost* host = StateHost::get()) {
    if (const _tFrameConfig* config = host->config()) {
      mInterpolate = config->bInterpolation;
      mKtvMode = config->bKtvMode;
    }
  }
  Frame::stateLine("CStateStageSing - entry()");
}

void CStateStageSing::init(const Net::_tNetSingerMicInfo& mic) {
  Frame::stateLine("CStateStageSing - init()");
  Box& services = *box();
  CGameInfo* info = services.mGameInfo;
  IGuiStage* stage = stageOf(services.mGui);
  Av::IAv* av = services.mAv;
  const int singer = mic.player.idx;
  const int songId = mic.order.songIdx;

  // Both flags steer nearly everything that follows, in init and in the later events, so they are
  // set before the first use.
  mIsSinger = info && info->isSelf(singer);
  mFreeMic = Stage::isFreeMic(mic.order);
  if (stage) stage->setMode(mKtvMode, mFreeMic);
  mMicInfo = mic;

  // The singer video's buttons: get a place in the queue, stop the song.
  bool stopRight = false;
  // The player on the host's microphone may not queue to sing. Without game info the button stays
  // enabled.
  bool getRight = !(info && info->isSelf(info->getVjInfo()->idx));
  if (mIsSinger) {
    stopRight = true;
    getRight = false;
  } else if (info && services.mPermission && services.mPlayerMgr) {
    const int room = info->getRoomInfo()->roomId;
    const Net::_tNetPlayerInfo& self = services.mPlayerMgr->getSelfInfo();
    const Net::_tNetPlayerInfo& sings = mMicInfo.player;
    // The viewer's role and VIP standing are weighed against the singer's, so the right to stop a
    // song can differ from one singer to the next.
    stopRight = services.mPermission->checkPermission(info->getRoleInRoom(room, self), int(self.vipLevel),
                                                      int(self.isVip), info->getRoleInRoom(room, sings),
                                                      int(sings.vipLevel), int(sings.isVip), kStopSingerOption);
  }

  // Free singing has no song record and keeps tempo 2; a song brings its own value from mucspeed.
  int tempo = 2;
  std::string songName;
  std::string songSinger;
  tSongInfo record;
  if (!mFreeMic) {
    if (services.mSongStorage) {
      const Gui::_tUISongInfo song = services.mSongStorage->getSongInfo(songId);
      record = services.mSongStorage->getSongRecord(songId);
      songName = gbk(song.name);
      songSinger = gbk(song.text2);
    }
    tempo = record.mucspeed;
  }

  Gui::_tGuiInitStage card;
  card.singer = mMicInfo.player.nick;
  card.flag = mMicInfo.player.male != 0;
  card.level = int(mMicInfo.player.level);
  card.song = songName;
  card.timeText = "00:00";
  if (stage) stage->setPlayerCard(card);

  if (mIsSinger) {
    if (stage) stage->showSongInfoAnimation(songName, songSinger, "词作者", "曲作者");
    if (services.mGiftEffect) services.mGiftEffect->setSinger(singer);
  }

  // The first argument tells the scene whether the own player sings (0) or someone else (1).
  // mPhase is still 0 from entry.
  if (services.mScene) services.mScene->startSingAt(mIsSinger ? 0 : 1, tempo, mPhase);
  mTempo = tempo;

  std::string musicPath;
  if (!mFreeMic) {
    // Music and song data are separate files of the same record. mDataPath is kept because
    // eventSongDownloadFinished compares finished downloads with it.
    musicPath = songPath(record.WmaName);
    mDataPath = songPath(record.DatName);
  }

  // The former song's info has to go before the new load; if that load fails, the displays would
  // otherwise go on with the old lyrics.
  if (av) av->clearSongInfo();
  if (!mFreeMic) mLoaded = loadSongData(mDataPath, record.DatSize);

  // Other clients do not start the music here. A free turn gets the tone setting but has no song
  // to play.
  if (mIsSinger && av) {
    av->enableAutoTone(mMicInfo.order.mode == 1);
    if (!mFreeMic) av->singerPlaySong(musicPath, record.lrbc);
  }

  // Asked for only after the load from disk has failed. The rest of init does not wait for the
  // answer, and eventSongDownloadFinished adds the lyrics later.
  if (!mFreeMic && !mLoaded) askSongData();

  const Net::_tNetRoomInfo* room = info ? info->getRoomInfo() : nullptr;
  const unsigned roomKind = room ? room->roomKind : 0;
  if (av && room) {
    // What is opened depends on the kind of room and turn, and exit repeats the same choice to
    // close it. A change in one place needs the same change in the other.
    if (roomKind == 0) {
      if (mFreeMic) {
        av->setVideoOption(singer);
        av->openVj1(singer);
      } else {
        av->singerOpenVideo(singer);
      }
    } else if (roomKind == 2) {
      av->greenerOpenVideo(singer);
    }
  }

  mCurSentence = Sentence();
  mNextSentence = Sentence();
  mAllWords.clear();
  mNotes.clear();
  mLineEnds.clear();
  mPauses.clear();
  // Without loaded data the lists stay empty, and a later download fills them. A first sentence
  // that begins at 12500 ms gives a count-down of 12.5 seconds; a song without sentences gives 0.
  if (mLoaded) {
    buildLyricLayout();
    const _tSongInfo* song = av ? av->getSongInfo() : nullptr;
    const bool sentences = song && song->sentences && song->sentenceCount > 0;
    // The count-down runs in seconds, to the first sentence.
    if (stage) stage->startCountdown(sentences ? float(song->sentences[0].begin) / 1000.0f : 0.0f);
  }

  if (!room || !services.mGui) return;
  if (roomKind == 0) {
    if (IGuiPlayerVideo* video = services.mGui->getPlayerVideo()) {
      video->show();
      // The third flag is the right to queue, the fourth the right to stop the song. The singer
      // has only the second of these.
      video->setButtonsEnabled(true, true, getRight, stopRight, true, true);
      video->setPlayer2(mMicInfo.player.nick, singer);
    }
  } else if (roomKind == 2) {
    if (IGuiMasterVideo* video = services.mGui->getMasterVideo()) {
      video->setButtonsEnabled(!stopRight, true, true, stopRight, true, true);
      video->setSinger(mMicInfo.player.nick, singer);
    }
  }
}

void CStateStageSing::exit() {
  // Of two exit calls in a row only the first does the work; the second just lowers the flag.
  // entry lowers it too, so a new turn starts with a full exit ahead of it.
  if (mExited) {
    mExited = false;
    return;
  }
  mExited = true;
  Box& services = *box();
  if (services.mGiftEffect) services.mGiftEffect->clearSinger();
  const int singer = mMicInfo.player.idx;
  const Net::_tNetRoomInfo* room = services.mGameInfo ? services.mGameInfo->getRoomInfo() : nullptr;
  if (Av::IAv* av = services.mAv) {
    if (room && room->roomKind == 0) {
      // The mirror of the opening in init. It relies on mFreeMic and mMicInfo still describing the
      // turn that is ending.
      if (mFreeMic)
        av->closeVj(singer);
      else
        av->singerCloseVideo(singer);
    } else if (room && room->roomKind == 2) {
      av->greenerCloseVideo(singer);
    }
    // Only the singer's client started the music, so only that one stops it.
    if (mIsSinger) av->singerStopSong();
  }
  mPhaseLimit = 99999.0f;
  mPhase = 0;
  Frame::stateLine("CStateStageSing - exit()");
}

// ---- song data -----------------------------------------------------------------------

bool CStateStageSing::loadSongData(const std::string& path, double size) {
  Av::IAv* av = box()->mAv;
  // A path that songPath could not give ends here, before the disk is touched.
  if (!av || path.empty()) return false;
  std::error_code error;
  // The disk is asked with the UTF-8 form, while loadSong below gets the GBK path as it came. The
  // calls with an error code report a failure without throwing.
  const std::filesystem::path file(Os::gbkToUtf8(path));
  if (!std::filesystem::is_regular_file(file, error)) return false;
  const uintmax_t bytes = std::filesystem::file_size(file, error);
  // The size must equal the record's to the byte, so a half-written or outdated file counts as
  // missing and leads to a download instead of being parsed.
  if (error || bytes == 0 || double(bytes) != size) return false;
  return av->loadSong(path);
}

void CStateStageSing::askSongData() {
  const int songId = mMicInfo.order.songIdx;
  // A file that arrives and still does not load leads back here from eventSongDownloadFinished.
  // Without this limit, a record whose size never matches would cause downloads without end.
  if (mDataDownloads >= kMaxDataDownloads) {
    logError("song data of song " + std::to_string(songId) + " does not load after " +
             std::to_string(kMaxDataDownloads) + " downloads; the song goes on without lyrics");
    return;
  }
  ++mDataDownloads;
  Frame::stateLine("download song lyric " + std::to_string(songId));
  if (CSongStorage* songs = box()->mSongStorage) songs->fetchLyric(songId);
}

void CStateStageSing::eventSongDownloadFinished(const std::string& path) {
  // Only the turn's own song data: another song's download neither loads nor asks again.
  if (mFreeMic || mDataPath.empty() || path != mDataPath) return;
  CSongStorage* songs = box()->mSongStorage;
  // The record is read again for its size, since init keeps only the path.
  const tSongInfo record = songs ? songs->getSongRecord(mMicInfo.order.songIdx) : tSongInfo();
  // A downloaded file passes the same size check as one found at the start, and a failure uses up
  // one more of the allowed downloads.
  if (!loadSongData(path, record.DatSize)) {
    askSongData();
    return;
  }
  mLoaded = true;
  buildLyricLayout();
}

void CStateStageSing::buildLyricLayout() {
  // Emptied before the song is looked up, so a missing song leaves no lyrics rather than old ones.
  mAllWords.clear();
  mNotes.clear();
  mLineEnds.clear();
  mPauses.clear();
  Av::IAv* av = box()->mAv;
  const _tSongInfo* song = av ? av->getSongInfo() : nullptr;
  if (song) Stage::layoutLyrics(*song, mAllWords, mNotes, mLineEnds, mPauses);
}

// ---- frames --------------------------------------------------------------------------

void CStateStageSing::eventFrameUpdate(float seconds) {
  // Free singing has no grades; its whole frame is the count-down.
  if (mFreeMic) {
    freeMicFrame(seconds);
    mFreshGrade = false;
    return;
  }
  Av::IAv* av = box()->mAv;
  // With interpolation, a frame without a new grade runs the last one through the grade handler
  // again, marked as not fresh, so the song time moves on by the frame's length. The singer's
  // client does this each time, a listener's only while a grade is still queued; what the queued
  // grade contains is not used.
  if (mInterpolate && !mFreshGrade && av) {
    Av::_tRealTimeGrade queued;
    if (av->peekRealTimeGrade(&queued) || mIsSinger) {
      const Av::_tRealTimeGrade last = mGrade;
      eventAvOnRealTimeGrade(seconds, &last, false);
    }
  }
  // Without interpolation the time changes only with a fresh grade, so other frames have nothing
  // new to draw. The flag is lowered afterwards, so one grade counts for one frame.
  if (mKtvMode && (mInterpolate || mFreshGrade)) lineFrame();
  mFreshGrade = false;
}

void CStateStageSing::freeMicFrame(float seconds) {
  Box& services = *box();
  Av::IAv* av = services.mAv;
  if (!av) return;
  // A listener does not count by itself: it shows the remaining time that came with the singer's
  // voice, which the singer's client puts there below.
  if (!mIsSinger) {
    int remaining = 0;
    av->getUserDataValue(&remaining);
    showTime(remaining);
    return;
  }
  // At 60 frames a second a frame is about 16.67 ms but takes off 16. After two frames 32 are gone
  // instead of 33.33; the difference of 1.33 exceeds 1, so the value is set to the total less 34.
  mFreeRemainingMs -= int(seconds * 1000.0f);
  mFreeElapsed += seconds;
  // Whole ms a frame lose the fractions: the count-down follows the summed time again.
  const float due = float(kFreeMicMs) - mFreeElapsed * 1000.0f;
  if (float(mFreeRemainingMs) - due > 1.0f) mFreeRemainingMs = int(due);
  // The first number is the size of the block in bytes, 12 for three 32-bit values.
  const int32_t block[3] = {int32_t(sizeof(int32_t) * 3), kFreeMicDataCode, mFreeRemainingMs};
  if (IAvSound* sound = av->getSoundObject()) sound->setUserData(0, block, int(sizeof block));
  showTime(mFreeRemainingMs);
  // Run out: the turn ends without a score, asked for once.
  if (mFreeRemainingMs < 0 && !mFreeScoreSent) {
    // Frames keep coming until the state changes, and without the flag each of them would send the
    // empty score again.
    mFreeScoreSent = true;
    const Net::_tNetSingScore none;
    if (services.mNet) services.mNet->roomScore(&none);
  }
}

void CStateStageSing::showTime(int ms) {
  IGuiStage* stage = stageOf(box()->mGui);
  if (!stage) return;
  // Negative time shows as 00:00, as in the last frame of a count-down. 83500 ms become 83 seconds
  // and show as 01:23; minutes simply run on past 59.
  const int seconds = std::max(ms, 0) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  stage->setTimeText(text);
}

// ---- the turn's end ------------------------------------------------------------------

void CStateStageSing::eventSingerMicStateOnGiveupMic(const Net::_tNetSingerMicInfo& mic, int experience, int silver,
                                                     const Net::_tNetSingScore& score) {
  // The last lyrics and notes are wiped before idle puts up the result, since idle's init for a
  // result does not empty them itself.
  if (IGuiStage* stage = stageOf(box()->mGui)) {
    std::vector<Gui::_tGuiLyricInfo> none;
    stage->setFirstLyricLine(none, false);
    stage->setWaveInfo(std::vector<Gui::_tGuiWaveInfo>(), true);
  }
  // Whether the turn was free goes into the gift argument of idle's init.
  setState<CStateStageIdle>(mic, experience, silver, score, mFreeMic);
}

void CStateStageSing::eventSingerMicStateOnScore(const Net::_tNetSingerMicInfo& mic, const Net::_tNetSingScore& score) {
  mMicInfo = mic;
  // The state info is stored first and handed on from the member, so the exit and the score state
  // work with the same singer data.
  setState<CStateStageScore>(mMicInfo, score, mFreeMic);
}

void CStateStageSing::singerLeft(int playerId) {
  // A player who is not the singer can leave or be kicked without ending the turn.
  if (playerId != mMicInfo.player.idx) return;
  Av::IAv* av = box()->mAv;
  if (mFreeMic && av) av->closeVj(playerId);
  setState<CStateStageIdle>();
}

void CStateStageSing::eventNetPlayerLeaveRoom(int playerId, const std::string&, const std::string&) {
  singerLeft(playerId);
}

void CStateStageSing::eventNetOnKickMicOrder(int result, const std::string&, int playerId) {
  if (result == 0) singerLeft(playerId);
}

void CStateStageSing::eventStageAction17(const Net::_tNetSingerMicInfo& mic) {
  // The new info names the singer itself, so the test in singerLeft passes and the turn ends
  // whatever state the info holds.
  mMicInfo = mic;
  singerLeft(mMicInfo.player.idx);
}

// ---- buttons -------------------------------------------------------------------------

void CStateStageSing::prompt(const char* text) {
  // The text goes in as an argument of "%s", so a percent sign in it is printed and not read as a
  // format.
  if (CChat* chat = box()->mChat) chat->showSystemPrompt(2, "%s", text);
}

void CStateStageSing::eventGuiOnClickBtnGetMic() {
  CGameInfo* info = box()->mGameInfo;
  // The refusals are tried from the closest case outwards: already singing, already queued,
  // already hosting. Only a player to whom none applies raises the event that asks for a place.
  if (mIsSinger) {
    prompt("你已经在表演麦上，不能再次上麦！");
  } else if (info && info->isSelfInMicQueue()) {
    prompt("你已经在麦序中，请耐心等待。");
  } else if (info && info->isSelf(info->getVjInfo()->idx)) {
    prompt("你已经在主持麦上，不能上表演麦！");
  } else {
    GameEvents::raise<GameEvents::eventGuiStageOnClickBtnGetMic>();
  }
}

void CStateStageSing::eventGuiOnClickBtnGiveupMic() {
  Box& services = *box();
  // Taking another singer off happens at once. The singer is asked first, and the turn goes on
  // until eventGuiMsgBoxLeaveMicOrderOnClickBtnOK.
  if (!mIsSinger) {
    if (services.mNet) services.mNet->giveOffMic(mMicInfo.player.idx);
    return;
  }
  IGuiMsgBox* message = services.mGui ? services.mGui->getMsgBox() : nullptr;
  if (message) message->showWithTitle(1, "结束演唱", "是否结束当前演唱?", 10);
}

void CStateStageSing::eventGuiMsgBoxLeaveMicOrderOnClickBtnOK() {
  Net::INet* net = box()->mNet;
  if (!net) return;
  // A singer ends the turn by sending an empty score, the same way in which a free turn runs out;
  // anybody else asks for the singer to be taken off.
  const Net::_tNetSingScore none;
  if (mIsSinger)
    net->roomScore(&none);
  else
    net->giveOffMic(mMicInfo.player.idx);
}

void CStateStageSing::eventGuiOnClickBtnMute() {
  if (Av::IAv* av = box()->mAv) av->clickBtnSingerMute();
}

void CStateStageSing::eventGuiStageAction3() { eventGuiOnClickBtnMute(); }

void CStateStageSing::eventGuiOnClickBtnVideo() {
  if (Av::IAv* av = box()->mAv) av->clickBtnSingerVideo();
}

void CStateStageSing::eventGuiOnClickBtnOrigin() {
  Av::IAv* av = box()->mAv;
  // The button acts only for the singer, whose client is the one that plays the music.
  if (mIsSinger && av) av->clickBtnSingerOrigin();
}

void CStateStageSing::eventGuiOnClickBtnSingSetting() {
  // The host is told the new mode and the stage switches at once. mModeChanged makes lineDisplay
  // rebuild its rows, which would otherwise wait for the next sentence.
  mKtvMode = !mKtvMode;
  if (IStateHost* host = StateHost::get()) host->setKtvMode(mKtvMode);
  if (IGuiStage* stage = stageOf(box()->mGui)) stage->setMode(mKtvMode, mFreeMic);
  mModeChanged = true;
}

// ---- the room's data -----------------------------------------------------------------

void CStateStageSing::eventNetOnRoomUserAction(int playerId, int, int kind, const std::string& value) {
  IGuiMgr* gui = box()->mGui;
  if (!gui) return;
  // Kinds 1 to 3 are taken as signal levels; any other value becomes 0. The singer's video shows
  // the signal only for the singer, while the master video gets it for any player.
  const unsigned level = kind >= 1 && kind <= 3 ? unsigned(kind) : 0u;
  if (playerId == mMicInfo.player.idx)
    if (IGuiPlayerVideo* video = gui->getPlayerVideo()) video->setSignal(level, value);
  if (IGuiMasterVideo* video = gui->getMasterVideo()) video->setSignal(playerId, level, value);
}

void CStateStageSing::eventAvOnRecvData(const char* data, int length) {
  Av::IAv* av = box()->mAv;
  // The length is made unsigned for the call, so zero and negative values have to be refused
  // first.
  if (av && data && length > 0) av->onRecvUserData(data, unsigned(length));
}

void CStateStageSing::eventAvOnTotalGrade(const Net::_tNetSingScore* score) {
  Net::INet* net = box()->mNet;
  // Each client may get a total grade, but only the singer's reports it; otherwise a listener's
  // client would send a score for a turn that is not its own.
  if (mIsSinger && net && score) net->roomScore(score);
}

void CStateStageSing::eventSceneOnLoaded() {
  Box& services = *box();
  const int songId = mMicInfo.order.songIdx;
  // Without song storage an empty record is used, and the title animation still runs with empty
  // names.
  const Gui::_tUISongInfo song =
      services.mSongStorage ? services.mSongStorage->getSongInfo(songId) : Gui::_tUISongInfo();
  const std::string name = gbk(song.name);
  const std::string singer = gbk(song.text2);
  char line[512];
  // Long names are cut to the size of the buffer in the log line; the animation below gets them in
  // full.
  std::snprintf(line, sizeof line, "get song info song id = [%d] song name = [%s] singer name = [%s] ", songId,
                name.c_str(), singer.c_str());
  Frame::stateLine(line);
  if (IGuiStage* stage = stageOf(services.mGui)) stage->showSongInfoAnimation(name, singer, "词作者", "曲作者");
  if (services.mGiftEffect) services.mGiftEffect->setSinger(mMicInfo.player.idx);
}
