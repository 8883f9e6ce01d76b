#pragma once
// Grades and levels from the sound engine's and the transport's threads, queued and
// released to the client's listener once per frame on the main thread.
#include <deque>
#include <mutex>

#include "AvOwner.h"
#include "av/IAv.h"
#include "sound/IAvSound.h"
#include "sound/StreamHub.h"

namespace Av {

class CGradeListener : public IAvGradeListener {
 public:
  explicit CGradeListener(IAvOwner* owner) : mOwner(owner) {}
  void onRealTimeGrade(const _tAvGradeRecord* record) override;
  void onTotalGrade(const float* score) override;
  void onNetSingerLevel(int level) override;
  void onNetUserLevel(int user, int level) override;
  void onSingerLevel(int level) override;
  void onUserLevel(int user, int level) override;

  // The grade a remote singer's client put into an audio header, due `delayMs` later.
  void queueReceived(const _tAvAudioHeader& header, int delayMs);
  void queueUserSpectrum(const _tUserVolumeSpectrum& spectrum);
  // Releases what is due to the facade's listener (main thread).
  void update(float frameTime);
  // The oldest real-time grade, left queued; false (out untouched) when none.
  bool peek(_tRealTimeGrade* out);

  // Lateness of a record now: a signed difference, so the tick wrap does no harm.
  static int32_t lateness(uint32_t now, uint32_t tick, int32_t offset) {
    return static_cast<int32_t>(now - tick - static_cast<uint32_t>(offset));
  }

 private:
  void queue(const _tAvGradeRecord& grade, int offset);
  template <typename T>
  static bool takeNewest(std::mutex& lock, std::deque<T>& q, T& out) {
    std::lock_guard<std::mutex> g(lock);
    if (q.empty()) return false;
    out = q.back();
    q.clear();
    return true;
  }

  IAvOwner* mOwner;
  std::deque<_tRealTimeGrade> mRealTimeGradeDeque;
  std::mutex mRealTimeGradeLock;
  std::deque<_tSentenceGrade> mSentenceGradeDeque;
  std::mutex mSentenceGradeLock;
  std::deque<float> mTotalGradeDeque;
  std::mutex mTotalGradeLock;
  std::deque<int> mSingerLevelDeque;
  std::mutex mSingerLevelLock;
  std::deque<_tUserLevel> mUserLevelDeque;
  std::mutex mUserLevelLock;
  std::deque<_tVolumeSpectrum> mLocalSpectrumDeque;
  std::mutex mLocalSpectrumLock;
  std::deque<_tUserVolumeSpectrum> mUserSpectrumDeque;
  std::mutex mUserSpectrumLock;
};

}  // namespace Av
