/*
 * Buffers grades, levels and volume spectra as they arrive and hands them to the client's listener
 * from update(). Each kind has its own deque and mutex: the queueing methods append under the
 * lock, and update() takes entries out under the same lock but calls the listener after releasing
 * it. Real-time and sentence grades carry a tick stamp and an offset, and wait until lateness()
 * says they are due. The local spectrum is not delivered from outside but read from the sound
 * object inside update(), so update() has to be called regularly for anything to move.
 */
#include "CGradeListener.h"

#include <cstring>

#include "oskit/Clock.h"
#include "oskit/Trace.h"

namespace Av {

namespace {

constexpr float kLowFrameRate = 15.0f;
// Both limits are compared with lateness(), where larger means later: 71 is kept and 72 may be
// dropped, while a real-time grade may go out from -16 on, slightly ahead of its time.
constexpr int32_t kDropLateMs = 72;
constexpr int32_t kEarlyMs = -16;

}  // namespace

void CGradeListener::queue(const _tAvGradeRecord& grade, int offset) {
  _tRealTimeGrade g;
  g.time = grade.gradedTime;
  g.pitch = grade.pitch;
  g.sentence_index = grade.sentenceIndex;
  g.realtime_score = grade.realTimeScore;
  g.accumulated_score = grade.sentenceAccScore;
  g.offset_time = offset;
  g.tick_count = Os::tickCount();
  {
    std::lock_guard<std::mutex> lock(mRealTimeGradeLock);
    mRealTimeGradeDeque.push_back(g);
  }
  // The negated test also turns away NaN, which a plain "<= -1" would let through. A score of -1
  // queues only the real-time grade; a score of 0 queues a sentence grade as well.
  if (!(grade.sentenceScore > -1.0f)) return;
  _tSentenceGrade s;
  s.sentence_index = grade.sentencePartIndex;
  s.sentence_score = grade.sentenceScore;
  s.sentence_level = grade.sentenceRank;
  s.combo_value = grade.comboFactor;
  s.offset_time = offset;
  s.tick_count = Os::tickCount();
  std::lock_guard<std::mutex> lock(mSentenceGradeLock);
  mSentenceGradeDeque.push_back(s);
}

void CGradeListener::onRealTimeGrade(const _tAvGradeRecord* record) {
  if (!record) return;
  queue(*record, 0);
}

void CGradeListener::queueReceived(const _tAvAudioHeader& header, int delayMs) { queue(getGrade(header), delayMs); }

void CGradeListener::onTotalGrade(const float* score) {
  if (!score) return;
  std::lock_guard<std::mutex> lock(mTotalGradeLock);
  mTotalGradeDeque.push_back(*score);
}

void CGradeListener::onNetSingerLevel(int level) { onSingerLevel(level); }
void CGradeListener::onNetUserLevel(int user, int level) { onUserLevel(user, level); }

void CGradeListener::onSingerLevel(int level) {
  std::lock_guard<std::mutex> lock(mSingerLevelLock);
  mSingerLevelDeque.push_back(level);
}

void CGradeListener::onUserLevel(int user, int level) {
  std::lock_guard<std::mutex> lock(mUserLevelLock);
  mUserLevelDeque.push_back({user, level});
}

void CGradeListener::queueUserSpectrum(const _tUserVolumeSpectrum& spectrum) {
  std::lock_guard<std::mutex> lock(mUserSpectrumLock);
  mUserSpectrumDeque.push_back(spectrum);
}

// Copies the front grade without removing it, so a later update() still delivers it. On false,
// *out is left untouched.
bool CGradeListener::peek(_tRealTimeGrade* out) {
  std::lock_guard<std::mutex> lock(mRealTimeGradeLock);
  if (!out || mRealTimeGradeDeque.empty()) return false;
  *out = mRealTimeGradeDeque.front();
  return true;
}

void CGradeListener::update(float frameTime) {
  IAvListener* listener = mOwner->listener();
  {
    _tRealTimeGrade g;
    bool taken = false;
    {
      std::lock_guard<std::mutex> lock(mRealTimeGradeLock);
      // Taken once under the lock, so every entry is measured against the same moment. At 10
      // frames per second, grades late by 150, 90 and 30 lose the first two, and the third goes
      // out in this call.
      const uint32_t now = Os::tickCount();
      // At a low frame rate late grades are dropped; the last one always stays.
      if (mOwner->frameRate() < kLowFrameRate)
        while (mRealTimeGradeDeque.size() >= 2 && lateness(now, mRealTimeGradeDeque.front().tick_count,
                                                           mRealTimeGradeDeque.front().offset_time) >= kDropLateMs)
          mRealTimeGradeDeque.pop_front();
      if (!mRealTimeGradeDeque.empty() &&
          lateness(now, mRealTimeGradeDeque.front().tick_count, mRealTimeGradeDeque.front().offset_time) >= kEarlyMs) {
        g = mRealTimeGradeDeque.front();
        mRealTimeGradeDeque.pop_front();
        // One real-time grade at most leaves per call; others that are due wait for the next one.
        taken = true;
      }
    }
    if (taken && listener) listener->onRealTimeGrade(frameTime, &g);
  }
  {
    _tSentenceGrade s;
    bool taken = false;
    {
      std::lock_guard<std::mutex> lock(mSentenceGradeLock);
      const uint32_t now = Os::tickCount();
      if (!mSentenceGradeDeque.empty()) {
        const int32_t late =
            lateness(now, mSentenceGradeDeque.front().tick_count, mSentenceGradeDeque.front().offset_time);
        // Unlike real-time grades, a sentence grade gets no early allowance and is not dropped for
        // being late.
        if (late >= 0) {
          s = mSentenceGradeDeque.front();
          mSentenceGradeDeque.pop_front();
          taken = true;
          Os::trace(
              "CGradeListener::update mSentenceGradeDeque.size=%d cur_tick=%d grade.tick_count=%lld "
              "grade.offset_time = %lld duration=%lld sentence_index=%d sentence_level=%d sentence_score=%f "
              "combo_value=%f\n",
              static_cast<int>(mSentenceGradeDeque.size()), static_cast<int>(now), static_cast<long long>(s.tick_count),
              static_cast<long long>(s.offset_time), static_cast<long long>(late), s.sentence_index, s.sentence_level,
              s.sentence_score, s.combo_value);
        }
      }
    }
    if (taken && listener) listener->onSentenceGrade(&s);
  }
  float total;
  // takeNewest() stands before the listener test in each of these conditions, so the queue is
  // served even with no listener set.
  if (takeNewest(mTotalGradeLock, mTotalGradeDeque, total) && listener) listener->onTotalGrade(&total);
  int level;
  if (takeNewest(mSingerLevelLock, mSingerLevelDeque, level) && listener) listener->onSingerLevel(level);
  _tUserLevel user;
  if (takeNewest(mUserLevelLock, mUserLevelDeque, user) && listener) listener->onUserLevel(&user);
  const int local = mOwner->localUserId();
  if (local == mOwner->vjUserId() || local == mOwner->singerUserId()) {
    // Without a sound object an error is logged on each such update; a null spectrum is passed
    // over silently.
    if (IAvSound* sound = mOwner->sound()) {
      if (const unsigned char* levels = sound->getVolumeSpectrum()) {
        _tVolumeSpectrum v;
        std::memcpy(v.level, levels, sizeof v.level);
        // The lock ends with this block, before the same mutex is handed to takeNewest() below.
        std::lock_guard<std::mutex> lock(mLocalSpectrumLock);
        mLocalSpectrumDeque.push_back(v);
      }
    } else {
      mOwner->logError("get volume spectrum error 1.");
    }
  }
  _tVolumeSpectrum spectrum;
  if (takeNewest(mLocalSpectrumLock, mLocalSpectrumDeque, spectrum) && listener) listener->onLocalAvInfo(&spectrum);
  _tUserVolumeSpectrum userSpectrum;
  if (takeNewest(mUserSpectrumLock, mUserSpectrumDeque, userSpectrum) && listener)
    listener->onUserAvInfo(&userSpectrum);
}

}  // namespace Av
