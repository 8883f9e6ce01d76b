// Each generated song sung by generated takes and scored the way the grading plug-in
// scores a live take: frame by frame against the song's package, on its sentences.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "ContentFixture.h"
#include "TestSupport.h"
#include "oskit/Text.h"
#include "scoring/TuneJudge.h"
#include "sound/DatReader.h"
#include "tunejudge/Engine.h"
#include "velacontent/Synth.h"
#include "velacontent/Takes.h"
#include "velacontent/TrainData.h"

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

// Every note moved by its own interval: the contour is lost, no single key fits it.
const std::vector<int> kWrongIntervals = {0, 3, -2, 4, -3, 2, -4};

// The shown scores the engine's batch tool gives takes of every song, with the generated
// training data: song id -> take name -> score.
std::map<int, std::map<std::string, double>> shownScores(const Generated& g) {
  testsupport::TempDir folder("velacontent-shown");
  for (const velacontent::Song& s : velacontent::defaultSongs()) {
    const std::string id = std::to_string(s.id);
    std::filesystem::copy_file(g.song(id + ".dat"), folder.file(id + ".dat"));
    const velacontent::Timeline t = velacontent::timeline(s);
    auto put = [&](const char* name, const std::vector<float>& take) {
      velacontent::writeWave(folder.file(id + "_" + name + ".wav"), velacontent::pcm16(take), velacontent::kTakeRate);
    };
    // Seeds of their own: none of these takes is among the training takes.
    const unsigned seed = 7000u + static_cast<unsigned>(s.id);
    for (const velacontent::TakeKindInfo& k : velacontent::takeKinds())
      put(k.name, velacontent::sungTake(t, k.kind, seed, velacontent::kTakeRate));
    put("wrong", velacontent::renderTones(velacontent::melodyTones(t, kWrongIntervals), t.lengthMs,
                                          velacontent::kTakeRate, velacontent::kTakeVoice, 6));
  }
  EvalParams p = gradingEvalParams(g.programFolder() + "/");
  EXPECT_EQ(TJE_Init(&p), 1) << "the training data is read";
  EXPECT_EQ(tj::engine().params.vTrainSet.size(), velacontent::defaultSongs().size() * velacontent::takeKinds().size());
  std::map<int, std::map<std::string, double>> scores;
  std::vector<TrainRecord> records;
  EXPECT_TRUE(velacontent::batchCompare(folder.path(), records));
  for (const TrainRecord& r : records) {
    const size_t cut = r.strName.find('_');
    scores[std::stoi(r.strName.substr(0, cut))][r.strName.substr(cut + 1)] = r.dFina;
  }
  return scores;
}

}  // namespace

// The shown score at a song's end, from the generated training data: on pitch above one
// and two semitones off and wrong intervals; two semitones off above speech, noise and
// silence, wrong intervals above noise and silence.
TEST(SungTakes, ShownScoreRanksAsAListenerWould) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const auto scores = shownScores(g);
  ASSERT_EQ(scores.size(), velacontent::defaultSongs().size());
  for (const auto& [id, song] : scores) {
    SCOPED_TRACE(id);
    ASSERT_EQ(song.size(), velacontent::takeKinds().size() + 1);
    std::printf("song %d shown:", id);
    for (const auto& [name, score] : song) std::printf(" %s %.0f", name.c_str(), score);
    std::printf("\n");
    const double onPitch = song.at("onpitch");
    EXPECT_GT(onPitch, 800.0);
    EXPECT_GT(onPitch, song.at("semitone") + 100.0);
    EXPECT_GT(song.at("semitone"), song.at("tone") + 50.0);
    EXPECT_GT(onPitch, song.at("wrong") + 150.0);
    for (const char* poor : {"speech", "noise", "silence"}) EXPECT_GT(song.at("tone"), song.at(poor) + 100.0) << poor;
    for (const char* poor : {"noise", "silence"}) EXPECT_GT(song.at("wrong"), song.at(poor) + 100.0) << poor;
    EXPECT_LE(song.at("noise"), onPitch / 5.0);
    EXPECT_LE(song.at("silence"), onPitch / 5.0);
  }
}

// The live score the singing window counts up, sentence by sentence.
TEST(SungTakes, LiveScoreRanksAsAListenerWould) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  for (const velacontent::Song& s : velacontent::defaultSongs()) {
    SCOPED_TRACE(s.id);
    const velacontent::Timeline t = velacontent::timeline(s);
    const std::string dat = Os::utf8ToGbk(g.song(velacontent::songFileName(s, ".dat")));
    const int n = t.lengthMs * kRate / 1000;
    const float onPitch =
        score(dat, velacontent::renderTones(velacontent::melodyTones(t), t.lengthMs, kRate, kVoice, 6));
    const float wrong = score(
        dat, velacontent::renderTones(velacontent::melodyTones(t, kWrongIntervals), t.lengthMs, kRate, kVoice, 6));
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
