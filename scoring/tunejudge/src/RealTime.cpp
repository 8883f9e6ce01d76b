// Real-time evaluation: frame scores, sentence accumulation, ranks, combos, final score.
#include <algorithm>
#include <cmath>

#include "tunejudge/Engine.h"

namespace tj {

// Scores singing while it goes on: the distance of a sung level from the reference becomes a frame
// score from 0 to 1000, frame scores build up the score of the current sentence, and the sentence
// scores are averaged into the final one. The state lives in the shared engine, so order matters:
// reset, then set the sentence table with the reference and the frame interval already in place,
// then for each frame evaluate the pitch and ask for the accumulated score.
float scoreCurve(double x) {
  if (x < 0.0 || x >= 2.716678) return 0.0f;
  if (x < 0.000544) return 1000.0f;
  if (x < 0.800544) return static_cast<float>(1000.0 - 125.0 * x);
  if (x < 1.016678) return static_cast<float>(1270.4 - 462.7 * x);
  if (x < 1.816678) return static_cast<float>(1562.5 - 750.0 * x);
  return static_cast<float>(603.7 - 222.2 * x);
}

namespace {

int clampToInt(double v) {
  // The negated comparison also catches a value that is not a number, which becomes INT32_MIN.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int>(v);
}

// Reference frames with a pitch from index(fromMs) to index(toMs), both included.
int voicedBetween(double fromMs, double toMs) {
  const CTuneEngine& e = engine();
  // The range is clipped to the reference, so times outside it add nothing, and an empty reference
  // gives b = -1 and a count of 0.
  const int a = std::max(0, frameIndex(fromMs, e.params.nFrameTimeInterval));
  const int b = std::min(static_cast<int>(e.orig.pitch.size()) - 1, frameIndex(toMs, e.params.nFrameTimeInterval));
  int count = 0;
  for (int k = a; k <= b; ++k)
    if (refHasPitch(e.orig, k)) ++count;
  return count;
}

bool frameHasRefPitch(int f) {
  const CTuneEngine& e = engine();
  return refHasPitch(e.orig, frameIndex(e.vRealTimeScoreFrMS[f], e.params.nFrameTimeInterval));
}

int sentenceRank(float score) {
  // The -1 of a sentence without a score ends up here as rank 0. The limits below are exclusive:
  // exactly 750 is rank 4.
  if (score < 0.0f || score > 1000.0f) return 0;
  if (score > 750.0f) return 5;
  if (score > 600.0f) return 4;
  if (score > 500.0f) return 3;
  if (score > 400.0f) return 2;
  return 1;
}

float comboFactor(int s) {
  const CTuneEngine& e = engine();
  if (s < 2) return 1.0f;
  // A rank outside the list counts as 0 and so breaks the run. Ranks 4, 5, 5 give 1.1, and only
  // three fives give 1.3.
  auto rank = [&e](int i) {
    return i >= 0 && static_cast<size_t>(i) < e.vRealTimeSentenceRank.size() ? e.vRealTimeSentenceRank[i] : 0;
  };
  const int r0 = rank(s - 2), r1 = rank(s - 1), r2 = rank(s);
  if (r0 == 5 && r1 == 5 && r2 == 5) return 1.3f;
  if (r0 >= 4 && r1 >= 4 && r2 >= 4) return 1.1f;
  return 1.0f;
}

// First sentence from s on that ends at or after frame f; -1 when none.
int sentenceSearch(int f, int s) {
  const CTuneEngine& e = engine();
  if (f < 0 || static_cast<size_t>(f) >= e.vRealTimeScoreFrMS.size()) return -1;
  // The sentence found may start later than the frame; the caller has to check that.
  for (size_t k = std::max(0, s); k < e.sentences.size(); ++k)
    if (e.sentences[k].endMs >= e.vRealTimeScoreFrMS[f]) return static_cast<int>(k);
  return -1;
}

// Adds frames lastAccumulatedFrame + 1 .. b to the current sentence.
void accumulationStep(int b) {
  CTuneEngine& e = engine();
  // lastAccumulatedFrame stays put here, so the next frame with a reference pitch also covers the
  // ones skipped.
  if (!frameHasRefPitch(b)) {
    e.vRealTimeWeight.push_back(-1.0f);
    return;
  }
  if (e.accumulatedScore < 0.0f) e.accumulatedScore = 0.0f;
  const SentenceSpan& s = e.sentences[e.currentSentence];
  const std::vector<float>& time = e.vRealTimeScoreFrMS;
  const int i0 = e.lastAccumulatedFrame + 1;
  // The span starts after the last accumulated frame, but not before the sentence; a frame
  // exactly at the sentence start was accumulated already and is not counted again.
  double a = s.startMs;
  // With an interval of 20, a last frame at 1040 and a new one at 1100, the span runs from 1060 to
  // 1100, which is reference frames 53 to 55.
  if (i0 >= 1 && !(s.startMs > time[i0 - 1])) a = time[i0 - 1] + e.params.nFrameTimeInterval;
  double sum = 0.0;
  int n = 0;
  for (int f = i0; f <= b; ++f) {
    if (frameHasRefPitch(f)) {
      sum += e.vRealTimeScore[f];
      ++n;
    }
  }
  const int cnt = voicedBetween(a, time[b]);
  // The step adds the mean of its new scores times its share of the sentence's voiced frames.
  // Scores 800 and 900 over 4 of 40 reference frames give a weight of 4 / (2 * 40) = 0.05 and add
  // 0.05 * 1700 = 85.
  const double weight = n > 0 && s.voicedFrames > 0 ? cnt * (1.0 / n) / s.voicedFrames : 0.0;
  e.accumulatedScore = static_cast<float>(e.accumulatedScore + weight * sum);
  e.lastAccumulatedFrame = b;
  e.vRealTimeWeight.push_back(static_cast<float>(weight));
}

// The frame lies outside the current sentence: find its sentence and go on there.
void moveOn(int b, int from, int* sentenceOut) {
  CTuneEngine& e = engine();
  e.accumulatedScore = -1.0f;
  e.currentSentence = sentenceSearch(b, from);
  *sentenceOut = e.currentSentence;
  // After the last sentence the caller gets -1, while the stored index goes back to the last
  // sentence so that it remains usable.
  if (e.currentSentence == -1) {
    e.lastAccumulatedFrame = -1;
    e.currentSentence = static_cast<int>(e.sentences.size()) - 1;
  } else if (e.sentences[e.currentSentence].startMs > e.vRealTimeScoreFrMS[b]) {
    // The frame lies in a gap before the sentence; marking it as done keeps it out of that
    // sentence's sum.
    e.lastAccumulatedFrame = b;
  } else {
    accumulationStep(b);
  }
}

}  // namespace
}  // namespace tj

using tj::engine;

TUNEJUDGE_API int TJE_RealTimePitchEval(float level, int timeMs, float* diffOut, float* scoreOut, int* levelOut) {
  try {
    tj::CTuneEngine& e = engine();
    const float diff = tj::pitchDifference(level, timeMs, true);
    // Without a pitch on either side the difference is 1000, which scores 0. A difference of 0.5,
    // about a half tone, gives 1000 - 62.5 = 937.5.
    float score = tj::scoreCurve(diff);
    score = std::min(1000.0f, std::max(0.0f, score));
    int frameLevel = 1;
    if (score < 0.0f || score > 1000.0f)
      frameLevel = 0;
    else if (score > 800.0f)
      frameLevel = 3;
    else if (score > 600.0f)
      frameLevel = 2;
    if (diffOut) *diffOut = diff;
    if (scoreOut) *scoreOut = score;
    if (levelOut) *levelOut = frameLevel;
    // These lists grow together, one entry a frame, and are read with a common index; an entry
    // added to one alone would shift scores against times.
    e.vRealTimeDiff.push_back(diff);
    e.vRealTimeScore.push_back(score);
    e.vRealTimeScoreFrMS.push_back(static_cast<float>(timeMs));
    e.vRealTimeRank.push_back(frameLevel);
  } catch (...) {
  }
  return 0;
}

TUNEJUDGE_API int TJE_RealTimeEvalReset() {
  try {
    tj::CTuneEngine& e = engine();
    // The reference pitches are left as they are, so the next half-tone shift counts from their
    // present values.
    e.halfToneOffset = 0.0f;
    e.vSongSingRealTimePitch.clear();
    e.vSongSingRealTimePitchPostProcessed.clear();
    e.vSongOrigRealTimePitch.clear();
    e.vRealTimeDiff.clear();
    e.vRealTimeScore.clear();
    e.vRealTimeScoreFrMS.clear();
    e.vRealTimeRank.clear();
    e.sentences.clear();
    int scratch = 0;
    // The frame scores are empty by now, so this call takes its reset branch in spite of the -1
    // and clears the sentence state too.
    TJE_RealTimeAccumulatedSentenceScore(&scratch, -1);
  } catch (...) {
  }
  return 0;
}

TUNEJUDGE_API int TJE_SetLyricSentenceInfo(LyricSentenceTable table) {
  try {
    tj::CTuneEngine& e = engine();
    e.sentences.clear();
    e.vRealTimeSentenceScore.clear();
    e.vRealTimeSentenceRank.clear();
    e.vRealTimeSentenceComboFactor.clear();
    const int interval = e.params.nFrameTimeInterval;
    for (int i = 0; i < 1024; ++i) {
      const double start = table.fTime[i][0];
      const double end = table.fTime[i][1];
      // A start of 2^31 seconds marks the end of the table; rows that do not end after they start
      // are skipped.
      if (std::fabs(start - 2147483648.0) < 1e-6) break;
      if (!(end > start)) continue;
      tj::SentenceSpan s;
      s.startMs = tj::clampToInt(std::trunc(start * 1000.0 + 0.5));
      // The end is moved back one frame because voicedBetween includes both ends. At an interval
      // of 20, a sentence from 1 s to 2 s becomes 1000 to 1980, which is 50 frames and not 51.
      s.endMs = std::max(tj::clampToInt(std::trunc(end * 1000.0 - interval + 0.5)), s.startMs);
      s.lengthMs = static_cast<int>(static_cast<int64_t>(s.endMs) - s.startMs);
      s.voicedFrames = tj::voicedBetween(s.startMs, s.endMs);
      e.sentences.push_back(s);
      // These lists run parallel to the sentences: -1 is no score yet, rank 0 is none, and factor
      // 1 changes nothing.
      e.vRealTimeSentenceScore.push_back(-1.0f);
      e.vRealTimeSentenceRank.push_back(0);
      e.vRealTimeSentenceComboFactor.push_back(1.0f);
    }
  } catch (...) {
  }
  return 0;
}

TUNEJUDGE_API float TJE_RealTimeAccumulatedSentenceScore(int* sentenceOut, int resetRequest) {
  try {
    tj::CTuneEngine& e = engine();
    int scratch = 0;
    if (!sentenceOut) sentenceOut = &scratch;
    *sentenceOut = e.currentSentence;
    // A call before the first frame score also lands here and empties the per-sentence lists;
    // until the table is set again, no sentence score is stored.
    if (e.vRealTimeScore.empty() || e.sentences.empty() || resetRequest >= 0) {
      e.currentSentence = 0;
      e.lastAccumulatedFrame = -1;
      e.accumulatedScore = -1.0f;
      e.vRealTimeAccumulatedSentenceScore.clear();
      e.vRealTimeSentenceScore.clear();
      e.vRealTimeSentenceRank.clear();
      e.vRealTimeWeight.clear();
      e.vRealTimeSentenceComboFactor.clear();
      *sentenceOut = -1;
      return -1.0f;
    }
    const int b = static_cast<int>(e.vRealTimeScore.size()) - 1;
    const float x = e.vRealTimeScoreFrMS[b];
    if (e.currentSentence < 0 || static_cast<size_t>(e.currentSentence) >= e.sentences.size())
      e.currentSentence = static_cast<int>(e.sentences.size()) - 1;
    // With no new frame since the last call neither branch runs, and the same score is returned
    // again.
    if (b > e.lastAccumulatedFrame) {
      const tj::SentenceSpan& s = e.sentences[e.currentSentence];
      if (s.startMs > x) {
        e.lastAccumulatedFrame = b;
        e.accumulatedScore = -1.0f;
      } else if (x <= s.endMs) {
        tj::accumulationStep(b);
      } else {
        tj::moveOn(b, e.currentSentence, sentenceOut);
      }
    } else if (b < e.lastAccumulatedFrame) {
      // There are fewer frames than were already accumulated, so the search starts over at the
      // first sentence.
      tj::moveOn(b, 0, sentenceOut);
    }
    e.vRealTimeAccumulatedSentenceScore.push_back(e.accumulatedScore);
    const int c = e.currentSentence;
    // An accumulated score of -1 means none, and must not overwrite what a sentence already
    // earned.
    if (std::fabs(e.accumulatedScore + 1.0f) > 1e-6 && c >= 0 && static_cast<size_t>(c) < e.sentences.size() &&
        static_cast<size_t>(c) < e.vRealTimeSentenceScore.size()) {
      e.vRealTimeSentenceScore[c] = e.accumulatedScore;
      e.vRealTimeSentenceRank[c] = tj::sentenceRank(e.accumulatedScore);
      // The rank has to be stored first, because comboFactor reads it back for this sentence.
      e.vRealTimeSentenceComboFactor[c] = tj::comboFactor(c);
    }
    return e.accumulatedScore;
  } catch (...) {
    return -1.0f;
  }
}

TUNEJUDGE_API float TJE_GetRealTimeSentenceScore(int i) {
  const auto& v = engine().vRealTimeSentenceScore;
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[i] : -1.0f;
}

TUNEJUDGE_API int TJE_GetRealTimeSentenceRank(int i) {
  const auto& v = engine().vRealTimeSentenceRank;
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[i] : 0;
}

TUNEJUDGE_API float TJE_GetRealTimeSentenceComboFactor(int i) {
  const auto& v = engine().vRealTimeSentenceComboFactor;
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[i] : 1.0f;
}

TUNEJUDGE_API float TJE_GetRealTimeFinalScore() {
  const tj::CTuneEngine& e = engine();
  if (e.vRealTimeSentenceScore.empty() || e.vRealTimeScore.empty()) return -1.0f;
  double sum = 0.0;
  for (size_t i = 0; i < e.vRealTimeSentenceScore.size(); ++i) {
    const float s = e.vRealTimeSentenceScore[i];
    // Sentences without a score add nothing but still count in the divisor: 800, -1 and 700 with
    // factor 1 give 1500 / 3 = 500. Combo factors can lift the result above 1000.
    if (s >= 0.0f) sum += s * (i < e.vRealTimeSentenceComboFactor.size() ? e.vRealTimeSentenceComboFactor[i] : 1.0f);
  }
  return static_cast<float>(sum / e.vRealTimeSentenceScore.size());
}

TUNEJUDGE_API float TJE_CalSingLenRate(float singLengthMs) {
  const tj::CTuneEngine& e = engine();
  const std::vector<float>& ref = e.orig.pitch;
  if (ref.empty()) return -1.0f;
  size_t m = ref.size() - 1;
  while (m > 0 && !(ref[m] > 1.1f)) --m;
  // The length runs from time 0 to the last frame with a pitch, leading silence included. If that
  // is frame 499 at an interval of 20, it is 10000 ms, and 8000 ms sung gives 80.
  const double refLength = static_cast<double>(m + 1) * e.params.nFrameTimeInterval;
  // An interval of 0 or less ends here, before the division.
  if (refLength < 0.5) return -2.0f;
  return static_cast<float>(singLengthMs / refLength * 100.0);
}
