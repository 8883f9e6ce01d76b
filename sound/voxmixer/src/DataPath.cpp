// The data path: music from the player's fill callback, the two microphone rings
// from the capture graph, the mixing thread that sends each block with its header,
// and the grading thread.
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include "CPcmProcessor.h"
#include "CSoundProcess.h"
#include "oskit/Clock.h"
#include "oskit/Trace.h"
#include "sound/StreamHub.h"

namespace voxmixer {

namespace {

constexpr int kBlockSamples = kBlockBytes / 2;
constexpr int kGradeFrames = 800;  // the last 50 ms of a block
// A frame is 4 bytes, two 16-bit channels, so this skips to the last 800 frames of a block.
constexpr int kGradeSkipBytes = kBlockBytes - kGradeFrames * 4;
constexpr int kGradeRate = 11025;
constexpr float kMixStep = 0.0625f;
constexpr uint32_t kLateMusicMs = 200;
// Microphone data before the music has played this long is dropped.
constexpr float kFirstMicSeconds = 0.072f;

// The result is ignored on purpose: a writer that is not open refuses the data, so callers can
// append without asking whether a recording is running.
void appendTo(CWavWriter& wav, const void* data, int n) {
  uint32_t written = 0;
  wav.write(static_cast<uint32_t>(n), data, &written);
}

}  // namespace

// Play position in seconds. A set m_playClock takes precedence over the player, and with neither
// the position is 0, which saveMicData treats as music that has not started.
double CSoundProcess::playerPosition() {
  if (m_playClock) return m_playClock();
  IPlayer* player = m_pIPlayer;
  double s = 0.0;
  if (player) player->GetCurrentPosition(&s);
  return s;
}

void CSoundProcess::playerFill(double sampleTime, const unsigned char* data, const uint32_t* bytes) {
  const int n = bytes ? static_cast<int>(*bytes) : 0;
  int writeIndex;
  {
    std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
    // Read before the write, so the trace shows where this data will begin in the ring.
    writeIndex = m_musicRing.writeIndex();
  }
  Os::trace("vox:播放器填充数据回调函数m_nMusicBufferWriteIndex=%d, dbSampleTime=%f, lBufferSize=%d, tickcount=%d\n",
            writeIndex, sampleTime, n, static_cast<int>(Os::tickCount()));
  if (!data || n <= 0) return;
  {
    std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
    m_musicRing.write(data, n);
  }
  appendTo(m_recordings[kRecMusic], data, n);
}

// Takes every eighth sample of the first 128 as a level from 0 to 100: 16384 gives 50 and -32768
// gives 100. A shorter block leaves the remaining levels as they were. The lock is recursive
// because putSpectrum already holds it when calling.
void CSoundProcess::updateVolumeSpectrum(const int16_t* samples, int sampleCount) {
  std::lock_guard<std::recursive_mutex> lock(m_csSpectrum);
  for (int i = 0; i < 16 && 8 * i < sampleCount; ++i) {
    const int s = samples[8 * i];
    m_byVolumeSpectrum[i] =
        static_cast<unsigned char>(s < 0 ? static_cast<int>(s / -32767.0 * 100) : static_cast<int>(s / 32768.0 * 100));
  }
}

// Handles plain microphone data by capture mode. Mode 0 lines the microphone up with the music and
// triggers grading, mode 1 only buffers and records, and mode 2 reports a level without storing
// anything.
void CSoundProcess::saveMicData(const char* data, int length) {
  IPlayer* player = m_pIPlayer;
  switch (m_nCaptureMode) {
    case 0: {
      const double p = player ? playerPosition() : 0.0;
      if (p < kFirstMicSeconds) {
        Os::trace("vox:m_pIPlayer->GetCurrentPosition(dbTime) dbTime = %f， 忽略垃圾数据\n", p);
        return;
      }
      int blocks;
      {
        std::lock_guard<std::recursive_mutex> lock(m_micRing.lock());
        blocks = m_micRing.blocks();
      }
      // Until the first block is counted, each call sets the start time and music offset again, so
      // the values that remain are those of the call that completed the first block.
      if (blocks == 0) {
        m_nFirstMicTime = static_cast<int32_t>(p * 1000);
        const int offset = static_cast<int>(m_waveFormat.nAvgBytesPerSec * (p - 0.072));
        const int align = m_waveFormat.nBlockAlign ? m_waveFormat.nBlockAlign : 4;
        // Rounds to a whole frame, so that the music is not read from the middle of a sample. With
        // an alignment of 4, an offset of 1790 gives 1792, and 1792 itself moves on to 1796.
        m_nFirstMicDataOffsetByte = (offset + align) / align * align;
        {
          // A resumed song starts far into the music: the offset wraps into the ring,
          // and the music consumed before the pause no longer counts.
          std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
          m_musicRing.readFrom(m_nFirstMicDataOffsetByte % kMusicRingBytes);
        }
        Os::trace("vox:m_nFirstMicDataOffsetByte offset = %d\n", m_nFirstMicDataOffsetByte);
      }
      if (data && length > 0 && player) {
        m_micRing.write(data, length);
        if (m_micRing.fillBlock(length)) {
          if (m_bLoadDat && m_bGradeModuleInit && m_pIGrade.load()) {
            // The queue outlives a stopped grading thread, so a late post is harmless.
            if (m_gradedQueue)
              m_gradedQueue->post(WM_SOUND_GRADE_BLOCK, static_cast<uintptr_t>(static_cast<uint32_t>(p * 1000)),
                                  static_cast<intptr_t>(Os::tickCount()));
          } else if (m_bGradeModuleInit && !m_bLoadDat) {
            Os::trace("vox:m_bLoadDat is false, 不触发评分\n");
          }
          std::lock_guard<std::recursive_mutex> lock(m_micRing.lock());
          m_micRing.countBlock();
        }
      }
      if (data && length > 0) appendTo(m_recordings[kRecMic], data, length);
      break;
    }
    case 1:
      if (data && length > 0 && player) {
        m_micRing.write(data, length);
        if (m_micRing.fillBlock(length)) {
          std::lock_guard<std::recursive_mutex> lock(m_micRing.lock());
          m_micRing.countBlock();
        }
      }
      if (data && length > 0) appendTo(m_recordings[kRecMic], data, length);
      break;
    case 2:
      if (m_pMicValueListener.load() && data && length > 0) {
        const auto* s = reinterpret_cast<const int16_t*>(data);
        int peak = 0;
        for (int i = 0; i < length / 2; ++i) {
          int16_t v;
          // Copied bytewise because the char buffer need not be aligned for 16-bit values.
          std::memcpy(&v, s + i, sizeof v);
          if (v > peak) peak = v;
        }
        // The peak is scaled to 0 to 99, so 16384 gives 50. Posting it means the listener is
        // called on the mixing thread and not in the capture callback.
        postToRemixThread(WM_SOUND_CALLBACK, static_cast<uintptr_t>(static_cast<int>(peak / 32768.0 * 100)), 0);
      }
      break;
    default: break;
  }
}

// Handles the processed microphone data, and it is the arrival of this data that drives sending: a
// full block here posts the message that makes the mixing thread send one.
void CSoundProcess::saveMicEffectData(const char* data, int length) {
  IPlayer* player = m_pIPlayer;
  switch (m_nCaptureMode) {
    case 0:
      // The effect ring may start only once the plain ring has counted a block, since that block
      // fixes the start time and music offset posted below. Data before that is neither buffered
      // nor recorded.
      if (m_micEffectRing.blocks() == 0) {
        std::lock_guard<std::recursive_mutex> lock(m_micRing.lock());
        if (m_micRing.blocks() <= 0) return;
      }
      if (data && length > 0 && player) {
        m_micEffectRing.write(data, length);
        if (m_micEffectRing.fillBlock(length)) {
          // Mixing runs six blocks behind the capture.
          if (m_micEffectRing.blocks() > 5)
            postToRemixThread(WM_SOUND_MIX_SEND, static_cast<uintptr_t>(m_nFirstMicDataOffsetByte), m_nFirstMicTime);
          std::lock_guard<std::recursive_mutex> lock(m_micEffectRing.lock());
          m_micEffectRing.countBlock();
        }
      }
      if (data && length > 0) appendTo(m_recordings[kRecMicEffect], data, length);
      break;
    case 1:
      if (data && length > 0 && player) {
        m_micEffectRing.write(data, length);
        if (m_micEffectRing.fillBlock(length)) {
          // Without music there is nothing to line up, so the block is announced at once.
          postToRemixThread(WM_SOUND_SEND_INPUT, 0, 0);
          std::lock_guard<std::recursive_mutex> lock(m_micEffectRing.lock());
          m_micEffectRing.countBlock();
        }
      }
      if (data && length > 0) appendTo(m_recordings[kRecMicEffect], data, length);
      break;
    default: break;
  }
}

void CSoundProcess::readMicBlock(int16_t* block) {
  // Either ring is read at the one read index, the plain ring's.
  const MicRing& ring = isMicEffectEnable() ? m_micEffectRing : m_micRing;
  int index = m_micRing.readIndex();
  if (!ring.copyOut(index, block, kBlockBytes)) std::memset(block, 0, kBlockBytes);
  // The index goes back to the plain ring whichever ring was read, so switching the effect on or
  // off between two blocks continues at the same place.
  m_micRing.setReadIndex(index);
}

void CSoundProcess::sendBlock(const int16_t* block, _tAvAudioHeader& header) {
  // The transport is not released while a block is handed to it.
  std::lock_guard<std::recursive_mutex> lock(m_csHub);
  IStreamHub* hub = m_pIStreamHub;
  if (!hub) return;
  // The transport decides the size, capped at the block so that nothing past its end is read. A
  // size of 0 or less drops the block, although its sequence number is already used.
  const int n = hub->GetInputAudioSampleSize();
  if (n > 0)
    hub->sendAudio(block, n < kBlockBytes ? n : kBlockBytes, &header, sizeof header);
  else
    Os::trace("vox:error m_pIStreamHub->GetInputAudioSampleSize() <=0 \n");
}

// Clears the whole header first, so fields that a caller does not set go out as zero. The user
// data is copied under its own lock, so a change from another thread cannot be sent half done.
void CSoundProcess::startHeader(_tAvAudioHeader& header) {
  std::memset(&header, 0, sizeof header);
  header.sequence = m_nNextSequence++;
  header.minusOne = -1.0f;
  std::lock_guard<std::mutex> lock(m_csUserData);
  std::memcpy(header.userData, m_userData, sizeof header.userData);
}

void CSoundProcess::putSpectrum(const int16_t* block, _tAvAudioHeader& header) {
  // Held over both steps so that the header gets the levels of this very block.
  std::lock_guard<std::recursive_mutex> lock(m_csSpectrum);
  updateVolumeSpectrum(block, kBlockSamples);
  std::memcpy(header.spectrum, m_byVolumeSpectrum, sizeof header.spectrum);
}

// Sends one microphone block, mixed with music if software mixing is on. wParam is the music
// offset of the first microphone data in bytes, and lParam is the play time of that data in
// milliseconds.
void CSoundProcess::mixAndSend(CPcmProcessor& pcm, uintptr_t wParam, intptr_t lParam) {
  if (!m_pIPlayer.load()) return;
  const double p = playerPosition();
  // The base is the delay between capture and mixing, measured at the first block. If the
  // microphone began at 100 ms and mixing starts at 700 ms, the base is 600, and a block mixed at
  // 1500 ms gets play time 900. It is set even if the block is not sent, so later play times hold.
  if (m_nMixBlockCount == 0) m_nMixBaseTime = static_cast<int32_t>(p * 1000 - static_cast<double>(lParam));
  ++m_nMixBlockCount;
  const int32_t now = static_cast<int32_t>(p * 1000);
  const int32_t t = now - m_nMixBaseTime;
  if (m_bSingerStop || !m_bAvModuleInit || !m_bInRoom || !m_pIStreamHub.load()) return;

  alignas(8) int16_t mic[kBlockSamples];
  alignas(8) int16_t music[kBlockSamples];
  readMicBlock(mic);
  const int16_t* block = mic;
  int musicIndex;
  if (m_bSoftwareMix) {
    bool late;
    {
      std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
      // True if the player has not yet delivered all the music that this block needs, counted from
      // the start offset.
      late = m_musicRing.bytesRead() + int64_t(wParam) + kBlockBytes > m_musicRing.bytesWritten();
    }
    if (late) {
      Os::trace("vox:混音同步处理，Sleep(200)\n");
      // The ring lock is released during the wait, or playerFill could not add the missing music.
      // The wait happens once; if the music is still missing, silence is used.
      std::this_thread::sleep_for(std::chrono::milliseconds(kLateMusicMs));
    }
    {
      std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
      if (!m_musicRing.read(music, kBlockBytes)) std::memset(music, 0, sizeof music);
      // Counted even when silence was used, so the music position keeps pace with the microphone
      // blocks.
      m_musicRing.consumed(kBlockBytes);
      musicIndex = m_musicRing.readIndex();
    }
    // Recorded before mixing, because the mix is written over the music buffer.
    appendTo(m_recordings[kRecDebug], music, kBlockBytes);
    const float f = m_fMicMixFactor;
    // The weights add up to 1: a factor of 0.25 takes 0.75 of the music and 0.25 of the
    // microphone.
    pcm.mixWeighted(music, 1.0f - f, mic, f, kBlockSamples, kMixStep);
    block = music;
  } else {
    std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
    // The music is not mixed here, but it still counts as used, so the read position stays right
    // for the trace and for a later switch to software mixing.
    m_musicRing.consumed(kBlockBytes);
    musicIndex = m_musicRing.readIndex();
  }

  _tAvAudioHeader header;
  startHeader(header);
  {
    std::lock_guard<std::recursive_mutex> lock(m_csGradeList);
    if (!m_gradeList.empty()) {
      // At most one record goes with each block, oldest first. The original is kept beside the
      // changed copy so that the trace can show the time it was graded at.
      const _tAvGradeRecord r = m_gradeList.front();
      m_gradeList.pop_front();
      _tAvGradeRecord sent = r;
      sent.gradedTime = t;  // the block's play time, as the header's
      putGrade(header, sent);
      Os::trace(
          "vox:混合传输 m_nMusicBufferReadIndex=%d。当前播放器时间%d，通过计算得出的时间%d，差值%d\n"
          "实时评分时间%d,sentence_index:%d,realtime_score:%f，句评分sentence_index:%d,sentence_score:%f\n",
          musicIndex, now, t, now - t, r.gradedTime, r.sentenceIndex, r.realTimeScore, r.sentencePartIndex,
          r.sentenceScore);
    } else {
      Os::trace("vox:混合传输 m_nMusicBufferReadIndex=%d。当前播放器时间%d，通过计算得出的时间%d，差值%d\n无评分数据\n",
                musicIndex, now, t, now - t);
    }
  }
  header.playTime = t;
  putSpectrum(block, header);
  sendBlock(block, header);
  appendTo(m_recordings[kRecMix], block, kBlockBytes);
}

// Sends a microphone block without music. Play time and grade fields stay zero from startHeader.
void CSoundProcess::sendInput() {
  if (!m_bAvModuleInit || !m_bInRoom || !m_pIStreamHub.load()) {
    Os::trace("vox:call GetInputAudioSampleSize() pThis->m_bInRoom == false ||　pThis->m_pIStreamHub == NULL\n");
    return;
  }
  alignas(8) int16_t mic[kBlockSamples];
  readMicBlock(mic);
  _tAvAudioHeader header;
  startHeader(header);
  putSpectrum(mic, header);
  sendBlock(mic, header);
}

void CSoundProcess::remixDataThread() {
  Os::trace("vox:voxmixer.dll CSoundProcess::RemixDataThread in\n");
  // Reset before the first message is taken, so a sequence number already waiting in the queue is
  // not overwritten. Blocks start at -1 if none is posted.
  m_nNextSequence = -1;
  CPcmProcessor pcm;
  workerStarted();
  Os::Msg msg{};
  while (m_remixQueue->get(msg)) {
    if (msg.message == WM_SOUND_QUIT) break;
    switch (msg.message) {
      case WM_SOUND_SET_SEQUENCE: m_nNextSequence = static_cast<int32_t>(msg.wParam); break;
      case WM_SOUND_MIX_SEND: mixAndSend(pcm, msg.wParam, msg.lParam); break;
      case WM_SOUND_SEND_INPUT: sendInput(); break;
      case WM_SOUND_CALLBACK:
        if (IMicValueListener* l = m_pMicValueListener) l->onMicValue(static_cast<int>(msg.wParam));
        break;
      // Stored in its turn, so once the mark shows up, the messages taken before it have been
      // dealt with.
      case WM_SOUND_MARK: m_nRemixMark = msg.wParam; break;
      default: break;
    }
    ++m_nRemixHandled;
  }
  Os::trace("vox:voxmixer.dll CSoundProcess::RemixDataThread out\n");
}

// Grades one block and queues the record for mixAndSend. Returning true means carry on, also when
// the block was passed over; false ends the grading thread.
bool CSoundProcess::gradeStep(CPcmProcessor& pcm, _tAvGradeRecord& rec, int32_t t, int32_t tick) {
  rec.tickCount = tick;
  IGrade* grade = m_pIGrade;
  if (m_bSingerStop || !m_bLoadDat || !m_bGradeModuleInit || !grade) return true;
  alignas(8) int16_t frames[kGradeFrames * 2];
  // Copied before the block count is read below, so that the check for overwritten data also
  // covers the time spent copying.
  std::memcpy(frames, m_micRing.bytes() + m_nGradeReadIndex + kGradeSkipBytes, sizeof frames);
  m_nGradeReadIndex = (m_nGradeReadIndex + kBlockBytes) % kMicRingBytes;
  const unsigned c = static_cast<unsigned>(m_nGradeBlockCount++);
  int written;
  {
    std::lock_guard<std::recursive_mutex> lock(m_micRing.lock());
    written = m_micRing.blocks();
  }
  // The ring holds 50 blocks: once 49 later ones are complete the capture may be
  // writing over this one, so it is not graded.
  const bool lost = written - static_cast<int>(c) >= kMicRingBytes / kBlockBytes;
  // An interval of 0 is taken as 1 to avoid dividing by zero. With an interval of 4, blocks 0, 4
  // and 8 are graded.
  const unsigned interval = m_nGradeInterval ? m_nGradeInterval.load() : 1u;
  if (lost || c % interval != 0) {
    // A skipped block still yields a record, with -1 for no score, so the list keeps moving in
    // step with the blocks. Its other fields keep their values from the previous call, as the
    // thread reuses one record.
    rec.gradedTime = t;
    rec.realTimeScore = -1.0f;
    rec.sentenceScore = -1.0f;
  } else {
    // Clears only the fields in front of tickCount, which was already set above.
    std::memset(&rec, 0, offsetof(_tAvGradeRecord, tickCount));
    rec.gradedTime = t;
    rec.realTimeScore = -1.0f;
    rec.sentenceScore = -1.0f;
    int outFrames = 0;
    // 800 frames at 16000 Hz become about 551 at 11025 Hz, so the result fits in the values array.
    const int16_t* low = pcm.resample(frames, 16000, kGradeRate, kGradeFrames, &outFrames);
    float values[kGradeFrames];
    if (!low || Trans16BitTo8BitStereoToMonoSub128LastByte(low, outFrames, values, outFrames) == -1) {
      Os::trace("vox:Trans16BitTo8BitStereoToMonoSub128LastByte return -1\n");
      writeLog("Trans16BitTo8BitStereoToMonoSub128LastByte return -1\n", kLogFile);
      return false;  // ends the thread
    }
    float unusedDiff = 0.0f;
    int unusedLevel = 0;
    grade->evaluateFrame(values, outFrames, t, kGradeRate, &rec.pitch, &unusedDiff, &rec.realTimeScore, &unusedLevel,
                         &rec.sentenceAccScore, &rec.sentenceIndex);
    rec.sentencePartIndex = rec.sentenceIndex;
    int rank = 0;
    // A sentence score is given only when the grader reports a change of sentence; other blocks
    // get -1.
    if (grade->sentenceChanged(rec.sentencePartIndex, &rec.sentenceScore, &rec.comboFactor, &rank))
      rec.sentenceRank = rank;
    else
      rec.sentenceScore = -1.0f;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_csGradeList);
    m_gradeList.push_back(rec);
  }
  if (IAvGradeListener* listener = m_pGradeListener) {
    Os::trace(
        "vox:实时评分 graded_time:%d,sentence_index:%d,realtime_score:%f, 句评分sentence_index:%d,sentence_score:%f\n",
        t, rec.sentenceIndex, rec.realTimeScore, rec.sentencePartIndex, rec.sentenceScore);
    // Called after the list lock is released, on the grading thread. The record is overwritten by
    // the next block, so a listener that needs it longer must copy it.
    listener->onRealTimeGrade(&rec);
  }
  return true;
}

void CSoundProcess::gradedThread() {
  Os::trace("vox:voxmixer.dll CSoundProcess::GradedThread in\n");
  workerStarted();
  // Kept outside the loop because gradeStep relies on values left from the block before.
  _tAvGradeRecord rec{};
  CPcmProcessor pcm;
  Os::Msg msg{};
  while (m_gradedQueue->get(msg)) {
    if (msg.message == WM_SOUND_QUIT) break;
    if (msg.message != WM_SOUND_GRADE_BLOCK) continue;
    if (!gradeStep(pcm, rec, static_cast<int32_t>(static_cast<uint32_t>(msg.wParam)), static_cast<int32_t>(msg.lParam)))
      return;
  }
  Os::trace("vox:voxmixer.dll CSoundProcess::GradedThread out\n");
}

}  // namespace voxmixer
