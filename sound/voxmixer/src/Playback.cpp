// Song playback control: prepare, play, pause, stop and the natural end; voice sending,
// the microphone test, the guide vocal and the short sounds.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CSoundProcess.h"
#include "oskit/AudioOut.h"
#include "oskit/Clock.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace voxmixer {
namespace {

// The error code overload reports a failed lookup as false instead of throwing. Null, an empty
// name and a folder give false too.
bool fileExists(const char* gbk) {
  std::error_code ec;
  return gbk && *gbk && std::filesystem::is_regular_file(Os::gbkToUtf8(gbk), ec);
}

void tickTrace(const char* text) { Os::trace("vox:%s, GetTickCount=%d\n", text, static_cast<int>(Os::tickCount())); }

// The recordings in the order a song opens and closes them.
constexpr Recording kSongOrder[] = {kRecMusic, kRecMix, kRecMic, kRecMicEffect, kRecDebug};

// A 16-bit PCM WAV file: its format and samples; false for anything else.
bool readWav(const std::string& path, unsigned& rate, unsigned& channels, std::vector<int16_t>& samples) {
  // A file that cannot be opened leaves b empty, and the size check below turns it down.
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // WAV numbers are little-endian, so the bytes are taken from the last to the first: 80 BB 00 00
  // gives 48000. Neither reader checks bounds; the loop makes sure of the 8 header bytes and the
  // size checks of the rest.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
  };
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = u32(at + 4);
    const size_t body = at + 8;
    // Compared with the bytes that are left, not as body + size, so a huge size cannot wrap round.
    // The loop condition keeps body within the file.
    if (size > b.size() - body) return false;
    if (b.compare(at, 4, "fmt ") == 0 && size >= 16) {
      if (u16(body) != 1 || u16(body + 14) != 16) return false;
      channels = u16(body + 2);
      rate = u32(body + 4);
      // Zero channels must not get through, because sndPlaySound divides by the channel count.
      haveFormat = channels > 0 && rate > 0;
    } else if (b.compare(at, 4, "data") == 0 && haveFormat) {
      // An odd last byte is dropped, since it makes no whole sample.
      samples.resize(size / 2);
      if (!samples.empty()) std::memcpy(samples.data(), b.data() + body, samples.size() * 2);
      return true;
    }
    // Chunks are padded to an even length, so one of 5 bytes is followed by the next header 6
    // bytes on.
    at = body + size + (size & 1u);
  }
  return false;
}

}  // namespace

// Numbers the names between semicolons from 0 and notes which hold the language words: if the
// second name holds 英语, english becomes 1. A language not found leaves its argument as it was, a
// later match replaces an earlier one, and an empty name ends the search.
void findVoiceTracks(const std::string& names, int32_t& english, int32_t& chinese) {
  size_t from = 0;
  for (int32_t index = 0; from <= names.size(); ++index) {
    // With no further semicolon, find gives npos and the minimum turns it into the end of the
    // text. from then lands one past the size, which ends the loop.
    const size_t end = std::min(names.find(';', from), names.size());
    const std::string token = names.substr(from, end - from);
    if (token.empty()) break;
    if (token.find("英语") != std::string::npos)
      english = index;
    else if (token.find("中文") != std::string::npos)
      chinese = index;
    from = end + 1;
  }
}

// Holds both ring locks while the rings and their counters are cleared, so code using either lock
// never sees one ring emptied and the counters still old. Code that needs both locks must take
// them in this order, or two threads can block each other.
void CSoundProcess::resetMicState() {
  std::lock_guard<std::recursive_mutex> lock(m_micRing.lock());
  std::lock_guard<std::recursive_mutex> effectLock(m_micEffectRing.lock());
  m_micRing.clear();
  m_micEffectRing.clear();
  m_nMixBaseTime = m_nFirstMicTime = m_nFirstMicDataOffsetByte = m_nGradeReadIndex = 0;
  m_nMixBlockCount = m_nGradeBlockCount = 0;
}

void CSoundProcess::resetMusicState() {
  std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
  m_musicRing.clear();
}

// Loads a song without starting it; playSong refuses until this has succeeded. A song still
// running or paused is finished first.
int CSoundProcess::preparePlaySong(const char* file, int mode, bool flag, float start, float length) {
  slotTrace("preparePlaySong in\n");
  IPlayer* player = m_pIPlayer;
  if (!m_bInit || !fileExists(file) || !player) {
    logged("PreparePlaySong Param error\n");
    return -1;
  }
  // Has to come before m_bSongPrepared is set, because stopSong ends in finishSong, which clears
  // that flag.
  if (songRunning()) stopSong();
  resetMusicState();
  if (!player->SetFileName(Os::gbkToWide(file).c_str(), start, length)) {
    logged("m_pIPlayer->SetFileName error\n");
    return -1;
  }
  player->Open();
  m_nVoiceTrackMode = mode;
  m_nEnglishTrack = 0;
  m_nChineseTrack = 0;
  // In these two modes the voice tracks are separate streams, found by their names. A language
  // that is not named falls back to stream 0.
  if (mode == 2 || mode == 3) {
    std::vector<wchar_t> names(kStreamNamesLength, L'\0');
    player->GetStreamNames(names.data());
    int32_t english = 0, chinese = 0;
    findVoiceTracks(Os::wideToGbk(names.data()).substr(0, 1023), english, chinese);
    m_nEnglishTrack = english;
    m_nChineseTrack = chinese;
  }
  // Carries the listener's last setting over to the new song. It reads the mode and both track
  // numbers, so it must follow them.
  enableVoiceTrack(m_bVoiceTrackEnable);
  m_bSongPrepared = true;
  player->SetPlayFlag(flag);
  slotTrace("preparePlaySong out\n");
  return 0;
}

// Starts a prepared song or continues a paused one. m_bSingerStop is true in both cases, and a
// song already playing is refused by it.
int CSoundProcess::playSong() {
  slotTrace("playSong in\n");
  IPlayer* player = m_pIPlayer;
  IMicEffect* graph = m_pIMicEffect;
  if (!m_bSingerStop || !m_bSongPrepared || !player || !graph) {
    logged("playSong Param error\n");
    return -1;
  }
  // Voice sending runs on the same capture graph, so it has to end before the song takes the graph
  // over.
  if (!m_bVoiceStop) stopSendVoice();
  // A paused song goes on: its recordings keep what was sung and its grading its score.
  const bool resumed = m_bSongPaused;
  if (!resumed) {
    for (Recording r : kSongOrder)
      if (!m_recordingPath[r].empty()) m_recordings[r].open(m_recordingPath[r], m_waveFormat, CWavWriter::kModeWrite);
    IGrade* grade = m_pIGrade;
    // Grading is optional: without loaded song data or a ready grading module the song plays
    // ungraded. A feature file that cannot be read does stop the start, before the song is marked
    // active.
    if (m_bLoadDat && m_bGradeModuleInit && grade) {
      grade->reset();
      if (!grade->ReadSongOrigFeatureFromTXT(m_szDatPath.c_str())) {
        logged("m_pIGrade->ReadSongOrigFeatureFromTXT error\n");
        return -1;
      }
      grade->setSentenceInfo(m_lyricStruct);
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_csUserData);
    std::memset(m_userData, 0, sizeof m_userData);
  }
  postToRemixThread(WM_SOUND_SET_SEQUENCE, 0);
  // Set before the player starts. finishSong does nothing while this is false, so an end reported
  // right after Start would otherwise be lost.
  m_bSongActive = true;
  m_bSongPaused = false;
  m_bSingerStop = false;
  resetMicState();
  tickTrace("PlaySong before m_pIMicEffect->Start()");
  graph->Start();
  tickTrace("PlaySong before m_pIPlayer->Start();");
  player->Start();
  tickTrace("PlaySong after m_pIPlayer->Start();");
  m_nCaptureMode = 0;
  slotTrace("playSong out\n");
  return 0;
}

// Leaves m_bSongActive and m_bSongPrepared set and the recordings open. That lets playSong
// continue the song, and stopSong can still finish it with a score.
int CSoundProcess::pauseSong() {
  slotTrace("pauseSong in\n");
  IPlayer* player = m_pIPlayer;
  IMicEffect* graph = m_pIMicEffect;
  if (m_bSongPrepared && !m_bSingerStop && player && graph) {
    m_bSingerStop = true;
    m_bSongPaused = true;
    graph->Stop();
    player->Pause();
    return 0;
  }
  logged("pauseSong error\n");
  slotTrace("pauseSong out\n");
  return -1;
}

// Stops the player and then does the same closing work as the natural end. With no song running it
// returns -1 and changes nothing.
int CSoundProcess::stopSong() {
  slotTrace("stopSong in\n");
  IPlayer* player = m_pIPlayer;
  IMicEffect* graph = m_pIMicEffect;
  // A paused song counts as running: it is finished here too.
  if (songRunning() && m_bInit && player && graph) {
    player->Stop();
    finishSong();
    slotTrace("stopSong out\n");
    return 0;
  }
  logged("stopSong m_bSingerStop || !m_bInit || m_pIPlayer == NULL || m_pIMicEffect==NULL\n");
  return -1;
}

void CSoundProcess::playEnd() {
  slotTrace("PlayEnd\n");
  finishSong();
}

// Shared by stopSong and playEnd. The exchange reads and clears the flag in one step, so if both
// arrive together just one of them reports the score and closes the files.
void CSoundProcess::finishSong() {
  // The natural end and a stop may meet: the song is finished once.
  if (!m_bSongActive.exchange(false)) return;
  // Capture is stopped before the score is taken and the recordings are closed.
  if (IMicEffect* graph = m_pIMicEffect) graph->Stop();
  m_bSingerStop = true;
  m_bSongPaused = false;
  IGrade* grade = m_pIGrade;
  if (m_bGradeModuleInit && grade) {
    const float score = grade->getFinalScore();
    // The listener gets the address of a local variable, so it must copy the score during the
    // call.
    if (IAvGradeListener* listener = m_pGradeListener) listener->onTotalGrade(&score);
  }
  // The song data serves one song. Data loaded while the previous song still runs is dropped here
  // too, so loadLyricAndFto has to follow the end of that song.
  m_bLoadDat = false;
  m_bSongPrepared = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_csGradeList);
    m_gradeList.clear();
  }
  for (Recording r : kSongOrder)
    if (!m_recordingPath[r].empty()) m_recordings[r].close();
}

// Starts capture without a song. It is refused while m_bVoiceStop is false, which is the case
// during a microphone test as well.
int CSoundProcess::startSendVoice() {
  slotTrace("startSendVoice in\n");
  IMicEffect* graph = m_pIMicEffect;
  if (!m_bInit || !m_bVoiceStop || !m_bAvModuleInit || !graph) {
    Os::trace(
        "vox:voxmixer.dll CSoundProcess::startSendVoice out !m_bInit || !m_bVoiceStop || !m_bAvModuleInit || "
        "m_pIMicEffect == NULL\n");
    return -1;
  }
  // A running or paused song is finished for good, not paused, because both need the same graph.
  if (songRunning()) stopSong();
  {
    std::lock_guard<std::mutex> lock(m_csUserData);
    std::memset(m_userData, 0, sizeof m_userData);
  }
  postToRemixThread(WM_SOUND_SET_SEQUENCE, 0);
  // The mode tells what the capture is for: 0 a song, 1 voice sending, 2 the microphone test.
  m_nCaptureMode = 1;
  m_bVoiceStop = false;
  resetMicState();
  graph->Start();
  return 0;
}

int CSoundProcess::stopSendVoice() {
  slotTrace("stopSendVoice in\n");
  IMicEffect* graph = m_pIMicEffect;
  if (m_bInit && !m_bVoiceStop && graph) {
    graph->Stop();
    m_bVoiceStop = true;
    slotTrace("stopSendVoice out\n");
    return 0;
  }
  logged("stopSendVoice !m_bInit || m_bVoiceStop || m_pIMicEffect == NULL\n");
  return -1;
}

// Shares m_bVoiceStop with voice sending, so playSong ends a running test through stopSendVoice.
void CSoundProcess::micTestStart() {
  if (IMicEffect* graph = m_pIMicEffect) {
    m_nCaptureMode = 2;
    m_bVoiceStop = false;
    graph->Start();
  }
}

void CSoundProcess::micTestStop() {
  if (IMicEffect* graph = m_pIMicEffect) {
    m_bVoiceStop = true;
    graph->Stop();
  }
}

// Chooses between the two voice tracks as the song's mode lays them out. Modes 0 and 1 use sides A
// and B with opposite meanings, and modes 2 and 3 do the same with the two language streams: on
// picks the Chinese stream in mode 2 and the English one in mode 3.
int CSoundProcess::enableVoiceTrack(bool on) {
  slotTrace("enableVoiceTrack in\n");
  IPlayer* player = m_pIPlayer;
  if (!m_bInit || !player) return -1;
  switch (m_nVoiceTrackMode) {
    case 0: on ? player->UseTrackB() : player->UseTrackA(); break;
    case 1: on ? player->UseTrackA() : player->UseTrackB(); break;
    case 2: player->SelectStream(on ? m_nChineseTrack : m_nEnglishTrack); break;
    case 3: player->SelectStream(on ? m_nEnglishTrack : m_nChineseTrack); break;
    // An unknown mode switches nothing, yet the setting is kept for the next song and the call
    // succeeds.
    default: break;
  }
  m_bVoiceTrackEnable = on;
  slotTrace("EnableVoiceTrack out\n");
  return 0;
}

// A thread that has played to its end is still joinable until it is joined. This must therefore
// run before m_sndThread is assigned again, as assigning to a joinable std::thread ends the
// program.
void CSoundProcess::stopShortSound() {
  if (!m_sndThread.joinable()) return;
  m_sndStop = true;
  m_sndThread.join();
}

void CSoundProcess::sndPlaySound(const char* path) {
  if (!fileExists(path)) return;
  unsigned rate = 0, channels = 0;
  std::vector<int16_t> samples;
  if (!readWav(Os::gbkToUtf8(path), rate, channels, samples)) {
    Os::trace("vox:voxmixer.dll sndPlaySound %s is no 16-bit PCM WAV file\n", path);
    return;
  }
  // A new sound replaces one still playing.
  stopShortSound();
  // Reset only after the old thread has been joined; any earlier, that thread could miss the stop
  // and play on.
  m_sndStop = false;
  m_sndDone = false;
  // The samples move into the thread, so they live as long as it plays. It also uses this object's
  // flags, so the object must outlive it.
  m_sndThread = std::thread([this, rate, channels, samples = std::move(samples)] {
    auto out = Os::CAudioOutput::open(Os::kDefaultOutputName, rate, channels);
    const size_t frames = samples.size() / channels;
    constexpr size_t kPiece = 1024;
    // Written in pieces so that a stop is noticed between them: 2500 frames go out as 1024, 1024
    // and 452. A frame holds one sample per channel, hence the offset times channels.
    for (size_t at = 0; out && at < frames && !m_sndStop; at += kPiece)
      if (!out->write(samples.data() + at * channels, std::min(kPiece, frames - at))) break;
    if (out) out->drain(&m_sndStop);
    m_sndDone = true;
  });
}

// Uses a player of its own, created at the first call and kept for later ones, so the song's
// player is not touched. Each call stops the previous background sound before setting the new
// file.
int CSoundProcess::playSoundBG(const char* file, bool fade, bool flag, float start, float length) {
  if (!m_bInit || !fileExists(file)) return -1;
  if (!m_pIBGPlayer) {
    m_pIBGPlayer = CreatePlayer();
    if (!m_pIBGPlayer) {
      logged("m_pIBGPlayer = CreatePlayer() error\n");
      return -1;
    }
    m_pIBGPlayer->Initialize(nullptr, nullptr, nullptr, 0);
  }
  IPlayer* bg = m_pIBGPlayer;
  bg->Stop();
  bg->SetFadeIO(fade, 3.0f);
  if (!bg->SetFileName(Os::gbkToWide(file).c_str(), start, length)) {
    logged("m_pIBGPlayer->SetFileName error\n");
    Os::trace("vox:%s\n", file);
    writeLog(file, kLogFile);
    return -1;
  }
  if (!bg->Open()) return -1;
  bg->SetPlayFlag(flag);
  bg->Start();
  return 0;
}

// False also when no background sound was ever started, as there is no player yet.
bool CSoundProcess::stopSoundBG() { return m_pIBGPlayer ? m_pIBGPlayer->Stop() : false; }

}  // namespace voxmixer
