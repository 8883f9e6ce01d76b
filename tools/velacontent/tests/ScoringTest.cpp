// Each generated song sung by generated takes and scored the way the grading plug-in
// scores a live take: frame by frame against the song's package, on its sentences.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ContentFixture.h"
#include "DatReader.h"
#include "TestSupport.h"
#include "TuneJudge.h"
#include "oskit/Text.h"
#include "velacontent/Synth.h"

using contenttest::Generated;

namespace {

constexpr int kRate = 11025;
constexpr int kFrame = 551;      // 50 ms
constexpr double kVoice = 60.0;  // on the signed 8-bit scale the plug-in hands over

// The final score of a take, as the singing window shows it at the song's end.
float score(const std::string& datGbk, const std::vector<float>& take) {
  // The shown score's training data plays no part in the live score.
  EvalParams p = tjtest::defaultParams("/nonexistent-velacontent-folder/");
  TJE_Init(&p);
  if (InitDATInfo(datGbk.c_str(), 0) != 0) return -1.0f;
  LyricSentenceTable table{};
  GetLyricStruct(&table);
  ClearDatInfo();
  if (TJE_ReadSongOrigFeatureFromTXT(datGbk.c_str()) != 1) return -1.0f;
  TJE_RealTimeEvalReset();
  TJE_SetLyricSentenceInfo(table);
  for (size_t k = 0; (k + 1) * kFrame <= take.size(); ++k) {
    const float* frame = take.data() + k * kFrame;
    const int t = static_cast<int>(k) * 50;
    const int voiced = TJE_bfDetectSingingVoice(frame, kFrame, kRate);
    const float hz = TJE_frTrackPitch(frame, kFrame, kRate, voiced ? 2 : 0);
    const float level = TJE_frTrackPitchPostProcess(hz, t);
    float diff = 0, frameScore = 0;
    int frameLevel = 0, sentence = 0;
    TJE_RealTimePitchEval(level, t, &diff, &frameScore, &frameLevel);
    TJE_RealTimeAccumulatedSentenceScore(&sentence, -1);
  }
  return TJE_GetRealTimeFinalScore();
}

}  // namespace

TEST(SungTakes, RankAsAListenerWould) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  // Every note moved by its own interval: the contour is lost, no single key fits it.
  const std::vector<int> wrongIntervals = {0, 3, -2, 4, -3, 2, -4};
  for (const velacontent::Song& s : velacontent::defaultSongs()) {
    SCOPED_TRACE(s.id);
    const velacontent::Timeline t = velacontent::timeline(s);
    const std::string dat = Os::utf8ToGbk(g.song(velacontent::songFileName(s, ".dat")));
    const int n = t.lengthMs * kRate / 1000;
    const float onPitch =
        score(dat, velacontent::renderTones(velacontent::melodyTones(t), t.lengthMs, kRate, kVoice, 6));
    const float wrong =
        score(dat, velacontent::renderTones(velacontent::melodyTones(t, wrongIntervals), t.lengthMs, kRate, kVoice, 6));
    const float noise = score(dat, tjtest::noise(kVoice, n, static_cast<unsigned>(s.id)));
    const float silence = score(dat, std::vector<float>(static_cast<size_t>(n), 0.0f));
    std::printf("song %d: on pitch %.1f, wrong intervals %.1f, noise %.1f, silence %.1f\n", s.id, onPitch, wrong, noise,
                silence);
    EXPECT_GT(onPitch, 1000.0f);
    EXPECT_GT(onPitch, 1.6f * wrong);
    EXPECT_GT(wrong, noise + 50.0f);
    EXPECT_GT(noise, silence);
    EXPECT_EQ(silence, 0.0f);
  }
}
