// The grading plug-in over the real evaluation engine, as the sound engine drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "oskit/Library.h"
#include "oskit/Path.h"
#include "scoring/IGrade.h"
#include "scoring/TuneJudge.h"

using namespace tjtest;

namespace {

// Drives the grading plug-in through its IGrade interface and checks what it does to the
// evaluation engine behind it. A fixture opens the plug-in library and creates the grade object;
// start() then loads the engine, initialises it from a small training file and opens that engine a
// second time, so tests can call TJE_ functions directly and look at the state the plug-in works
// on. The first tests cover loading, initialising and reference data, the middle ones single
// frames and sentence changes. The last ones synthesise a sung melody, feed it frame by frame and
// check reports, ranks and the final score.
constexpr int kRate = 11025;
// 50 ms at 11025 Hz are 551.25 samples, cut to the whole number 551.
constexpr int kFrame = 551;
constexpr int kFrameMs = 50;

// A sentence table of [start, end] seconds.
LyricSentenceTable sentenceTable(const std::vector<std::pair<float, float>>& spans) {
  // The struct is zeroed first, so rows after the end marker hold 0.
  LyricSentenceTable t;
  std::memset(&t, 0, sizeof t);
  size_t i = 0;
  for (; i < spans.size(); ++i) {
    t.fTime[i][0] = spans[i].first;
    t.fTime[i][1] = spans[i].second;
  }
  // The row after the last span starts at 2^31 seconds and marks the end, so the table needs one
  // row more than there are spans.
  t.fTime[i][0] = 2147483648.0f;
  return t;
}

class GradePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT stops SetUp at the first failure, which can leave m_grade null; TearDown therefore
    // tests it.
    ASSERT_TRUE(m_plugin.open(NOTEMETER_SO)) << m_plugin.lastError();
    auto create = m_plugin.function<CreateGradeObjectFn>("CreateGradeObject");
    ASSERT_NE(create, nullptr);
    m_grade = create();
    ASSERT_NE(m_grade, nullptr);
    ASSERT_FALSE(m_tmp.path().empty());
  }
  // The second engine handle is closed before the object is released. The object's code lives in
  // the plug-in library, and m_plugin is still open here because members are destroyed after
  // TearDown.
  void TearDown() override {
    m_engine.close();
    if (m_grade) m_grade->release();
  }

  // The engine the plug-in loaded, opened once more by the same name (same instance).
  bool openEngine() { return m_engine.open("tunejudge.dll"); }
  template <typename Fn>
  Fn engineFn(const char* name) {
    return m_engine.function<Fn>(name);
  }

  // Loaded and initialised with a training file in the temporary folder.
  void start() {
    // The file must be in place before InitDefault, which returns false for a folder without it.
    writeText(m_tmp.file("trainData.dat"),
              "diff 1 volDif 0 keyDif 0 pitDif 1 tempDif 0 timbDif 0 diff 1 bril 800 char 800 Fina 800 one");
    ASSERT_TRUE(m_grade->load());
    ASSERT_TRUE(m_grade->InitDefault((m_tmp.path() + "/").c_str()));
    // Opened after load(), so this handle joins the engine the plug-in already holds.
    ASSERT_TRUE(openEngine()) << m_engine.lastError();
  }

  Os::CLibrary m_plugin;
  Os::CLibrary m_engine;
  IGrade* m_grade = nullptr;
  TempDir m_tmp;
};

TEST_F(GradePlugin, LoadTwiceBindsOnce) {
  // The auto-tone switch serves as a marker of engine state. It is set to 0, which differs from
  // the 1 a fresh engine starts with, so reading 0 after the second load shows the same engine,
  // and reading 1 after unload shows a new one.
  EXPECT_TRUE(m_grade->load());
  EXPECT_EQ(m_grade->SetIfAutoTone(0), 0);
  EXPECT_TRUE(m_grade->load());
  EXPECT_EQ(m_grade->GetIfAutoTone(), 0) << "a second load keeps the engine it bound";
  m_grade->unload();
  EXPECT_TRUE(m_grade->load());
  EXPECT_EQ(m_grade->GetIfAutoTone(), 1) << "unload frees the engine and its state";
}

TEST_F(GradePlugin, InitDefaultNeedsAFolderWithTrainingData) {
  // The order of the steps matters: the refusal before load() comes first, then the null folder
  // while the engine's interval still reads 0, and then the folder without a file, which sets the
  // parameters although the call returns false.
  EXPECT_FALSE(m_grade->InitDefault(m_tmp.path().c_str())) << "not loaded yet";
  ASSERT_TRUE(m_grade->load());
  ASSERT_TRUE(openEngine());
  auto interval = engineFn<int (*)()>("TJE_GetnFrameTimeInterval");
  auto samples = engineFn<int (*)()>("TJE_GetnFrameSampleNumber");
  ASSERT_TRUE(interval && samples);

  EXPECT_FALSE(m_grade->InitDefault(nullptr));
  EXPECT_EQ(interval(), 0) << "a null folder leaves the engine untouched";

  EXPECT_FALSE(m_grade->InitDefault((m_tmp.path() + "/").c_str())) << "no trainData.dat there";
  EXPECT_EQ(interval(), 50) << "the parameters are taken all the same";
  EXPECT_EQ(samples(), 551);

  writeText(m_tmp.file("trainData.dat"),
            "diff 1 volDif 2 keyDif 3 pitDif 4 tempDif 5 timbDif 6 diff 7 bril 8 char 9 Fina 10 one");
  EXPECT_TRUE(m_grade->InitDefault((m_tmp.path() + "/").c_str()));
  // Initialising again on an engine that is already set up is accepted too.
  EXPECT_TRUE(m_grade->InitDefault(NOTEMETER_STAGED_DATA)) << "the training file staged beside the libraries";
}

TEST_F(GradePlugin, SentenceInfoAndReference) {
  start();
  // A null table is answered with -1, a valid one with 0.
  EXPECT_EQ(m_grade->setSentenceInfo(nullptr), -1);
  const LyricSentenceTable table = sentenceTable({{0.0f, 1.0f}});
  EXPECT_EQ(m_grade->setSentenceInfo(&table), 0);
  EXPECT_FALSE(m_grade->ReadSongOrigFeatureFromTXT(m_tmp.file("missing.fto").c_str()));
  EXPECT_FALSE(m_grade->ReadSongOrigFeatureFromTXT(nullptr));
  // The fifth line is the number of frames and the sixth holds that many pitches in Hz; the count
  // 3 is what the engine's pitch vector must show below.
  writeText(m_tmp.file("song.fto"), "0\n0\n0\n0\n3\n440 440 1\n0\n0\n");
  EXPECT_TRUE(m_grade->ReadSongOrigFeatureFromTXT(m_tmp.file("song.fto").c_str()));
  auto orig = engineFn<SongOrigFeature* (*)()>("TJE_GetSongOrigFeature");
  ASSERT_NE(orig, nullptr);
  EXPECT_EQ(orig()->pitch.size(), 3u);
}

// The frame ends at the time passed: the engine scores it at its start.
TEST_F(GradePlugin, FrameIsScoredAtItsStart) {
  start();
  auto save = engineFn<int (*)()>("TJE_RealTimeEvalSave");
  ASSERT_NE(save, nullptr);
  const std::string script = Os::programFolder() + "/result/RealTimeScoreFrMS.m";
  // A steady 220 Hz tone of exactly one frame, so each case differs by its time alone.
  const std::vector<float> samples = sine(220.0, 60.0, kFrame);
  struct Case {
    int timeMs;
    const char* list;
  } cases[] = {{30, "[0]"}, {50, "[0]"}, {130, "[80]"}, {1050, "[1000]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeMs);
    // Reset empties the engine's list of scored times; without it the second case would list two
    // entries.
    ASSERT_EQ(m_grade->reset(), 0);
    float pitch = 0, diff = 0, score = 0, sentenceScore = 0;
    int level = 0, sentence = 0;
    EXPECT_EQ(m_grade->evaluateFrame(samples.data(), kFrame, c.timeMs, kRate, &pitch, &diff, &score, &level,
                                     &sentenceScore, &sentence),
              0);
    // 20 * log10(220) is about 46.85. The tolerance of 0.3 allows a pitch error of roughly 3.5
    // percent, or about 7.7 Hz.
    EXPECT_NEAR(pitch, 20.0 * std::log10(220.0), 0.3) << "the pitch level of the frame";
    // The old script is removed first, so a save that writes nothing cannot pass on the text of
    // the case before.
    std::filesystem::remove(script);
    save();
    const std::string text = readText(script);
    // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
    EXPECT_EQ(text.rfind(std::string("vRealTimeScoreFrMS = ") + c.list + ";", 0), 0u) << text;
  }
}

// Sentences get distinct scores when frames are scored straight through the engine.
TEST_F(GradePlugin, EachSentenceIsReportedOnceWhenLeft) {
  start();
  auto orig = engineFn<SongOrigFeature* (*)()>("TJE_GetSongOrigFeature");
  auto eval = engineFn<int (*)(float, int, float*, float*, int*)>("TJE_RealTimePitchEval");
  auto accumulate = engineFn<float (*)(int*, int)>("TJE_RealTimeAccumulatedSentenceScore");
  auto sentenceScore = engineFn<float (*)(int)>("TJE_GetRealTimeSentenceScore");
  auto sentenceRank = engineFn<int (*)(int)>("TJE_GetRealTimeSentenceRank");
  ASSERT_TRUE(orig && eval && accumulate && sentenceScore && sentenceRank);

  struct Case {
    const char* name;
    std::vector<int> indices;
    // A sentence is reported when a higher index or -1 follows it. In the first case the step from
    // 0 to 1 reports 0, and the closing -1 reports 2. Lower indices are ignored: after 2, the
    // calls with 0 and 1 report nothing and -1 still reports 2.
    std::vector<int> reported;  // the sentence each call reports, -1 for none
  } cases[] = {
      {"through three sentences", {0, 0, 1, 1, 2, -1}, {-1, -1, 0, -1, 1, 2}},
      {"-1 right after reset keeps -1", {-1, 0, 1}, {-1, -1, 0}},
      {"the only sentence", {0, -1}, {-1, 0}},
      {"-1 twice", {0, 1, -1, -1}, {-1, 0, 1, -1}},
      {"lower indices", {2, 0, 1, -1}, {-1, -1, -1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_grade->reset(), 0);
    // The reference is written straight into the engine's record: 30 frames of 440 Hz, ten for
    // each half-second sentence.
    orig()->pitch.assign(30, 440.0f);
    const LyricSentenceTable table = sentenceTable({{0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.5f}});
    ASSERT_EQ(m_grade->setSentenceInfo(&table), 0);
    const float ref = static_cast<float>(20.0 * std::log10(440.0));
    for (int f = 0; f < 30; ++f) {
      int s = 0;
      // f / 10 is integer division, so the sung level is off by 0, 1 and 2 in the three sentences
      // and their scores fall in that order. The engine is called directly here, so the time is
      // the frame's start, not its end.
      eval(ref + static_cast<float>(f / 10), f * kFrameMs, nullptr, nullptr, nullptr);
      accumulate(&s, -1);
    }
    // The scores must differ, or a report of the wrong sentence could still match the expected
    // value below.
    ASSERT_GT(sentenceScore(0), sentenceScore(1));
    ASSERT_GT(sentenceScore(1), sentenceScore(2));
    for (size_t i = 0; i < c.indices.size(); ++i) {
      SCOPED_TRACE(i);
      // -5 is a marker that shows whether the call wrote to its outputs.
      float score = -5.0f, combo = -5.0f;
      int rank = -5;
      const int answer = m_grade->sentenceChanged(c.indices[i], &score, &combo, &rank);
      if (c.reported[i] < 0) {
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(score, -5.0f) << "nothing is written";
      } else {
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(score, sentenceScore(c.reported[i]));
        EXPECT_EQ(rank, sentenceRank(c.reported[i]));
        EXPECT_EQ(combo, 1.0f);
      }
    }
  }
}

// A melody of notes on the half-tone scale: three sentences of four notes, eight frames each.
struct Melody {
  static constexpr int kLeadIn = 10, kNoteFrames = 8, kNotes = 4, kGap = 8, kTail = 10;
  std::vector<std::vector<double>> sentences = {
      {220.0, 261.63, 293.66, 329.63}, {196.0, 220.0, 246.94, 261.63}, {329.63, 293.66, 261.63, 220.0}};

  // A sentence takes 32 frames plus a gap of 8, so the three start at frames 10, 50 and 90.
  int sentenceStart(int s) const { return kLeadIn + s * (kNotes * kNoteFrames + kGap); }
  // sentenceStart(3) is 130; without the last gap and with the tail that makes 132 frames. The
  // tail leaves frames after the last sentence in which it can be reported as left.
  int frames() const { return sentenceStart(3) - kGap + kTail; }

  // Hz per frame, 0 for rests.
  std::vector<double> track() const {
    std::vector<double> hz(static_cast<size_t>(frames()), 0.0);
    for (int s = 0; s < 3; ++s)
      for (int n = 0; n < kNotes; ++n)
        for (int k = 0; k < kNoteFrames; ++k) hz[sentenceStart(s) + n * kNoteFrames + k] = sentences[s][n];
    return hz;
  }

  std::string fto() const {
    std::string pitch;
    const std::vector<double> hz = track();
    // Rests are written as 1.0, whose logarithm is 0; the logarithm of 0 would not be finite.
    for (size_t i = 0; i < hz.size(); ++i) pitch += (i ? " " : "") + std::to_string(hz[i] > 0 ? hz[i] : 1.0);
    return "0\n0\n0\n0\n" + std::to_string(hz.size()) + "\n" + pitch + "\n0\n0\n";
  }

  // Frame numbers become seconds at 50 ms each: the first sentence, frames 10 to 42, runs from 0.5
  // to 2.1.
  LyricSentenceTable table() const {
    std::vector<std::pair<float, float>> spans;
    for (int s = 0; s < 3; ++s)
      spans.push_back(
          {sentenceStart(s) * kFrameMs / 1000.0f, (sentenceStart(s) + kNotes * kNoteFrames) * kFrameMs / 1000.0f});
    return sentenceTable(spans);
  }

  // Harmonic tones with continuous phase, amplitudes on the 8-bit scale.
  std::vector<float> sung(double factor) const {
    const std::vector<double> hz = track();
    std::vector<float> out(static_cast<size_t>(frames()) * kFrame);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
      // The frame comes from the sample's real time, since 551 samples are slightly less than 50
      // ms. The min keeps the index inside the track.
      const size_t frame = std::min(hz.size() - 1, static_cast<size_t>(i * 1000.0 / kRate / kFrameMs));
      const double f = hz[frame] * factor;
      if (f <= 0.0) continue;
      // The phase is summed up sample by sample, so a change of note causes no jump in the wave.
      // Rests leave it as it is and stay silent.
      phase += 2.0 * M_PI * f / kRate;
      // The three amplitudes add up to 87 at most, which stays inside the signed 8-bit range.
      out[i] = static_cast<float>(50.0 * std::sin(phase) + 25.0 * std::sin(2 * phase) + 12.0 * std::sin(3 * phase));
    }
    return out;
  }
};

struct SongResult {
  std::vector<int> reported;
  std::vector<int> ranks;
  float finalScore = -1.0f;
};

// Frame by frame, as the grading thread calls the plug-in.
SongResult singSong(IGrade* grade, const std::vector<float>& samples) {
  SongResult r;
  const int frames = static_cast<int>(samples.size() / kFrame);
  for (int k = 0; k < frames; ++k) {
    float pitch = 0, diff = 0, score = 0, sentenceScore = 0;
    int level = 0, sentence = 0;
    // The time passed is the end of the frame, hence k + 1: frame 0 is passed as 50 ms.
    grade->evaluateFrame(samples.data() + static_cast<size_t>(k) * kFrame, kFrame, (k + 1) * kFrameMs, kRate, &pitch,
                         &diff, &score, &level, &sentenceScore, &sentence);
    float done = 0, combo = 0;
    int rank = 0;
    // sentenceChanged hands back no index, so the number of reports so far is stored; {0, 1, 2}
    // means exactly three reports.
    const int before = static_cast<int>(r.reported.size());
    if (grade->sentenceChanged(sentence, &done, &combo, &rank)) {
      r.reported.push_back(before);
      r.ranks.push_back(rank);
    }
  }
  r.finalScore = grade->getFinalScore();
  return r;
}

TEST_F(GradePlugin, SungMelodyEndToEnd) {
  start();
  const Melody melody;
  writeText(m_tmp.file("song.fto"), melody.fto());
  const LyricSentenceTable table = melody.table();

  struct Case {
    const char* name;
    double factor;
    int autoTone;
    // Doubling the frequency raises the level by 20 * log10(2), about 6.02. With auto tone on this
    // still earns full ranks; with it off the same singing gets the lowest results.
    bool good;
  } cases[] = {{"in tune", 1.0, 1, true}, {"an octave up, auto tone", 2.0, 1, true}, {"an octave up", 2.0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m_grade->SetIfAutoTone(c.autoTone), c.autoTone);
    EXPECT_EQ(m_grade->GetIfAutoTone(), c.autoTone);
    // Each case starts from a reset engine and loads the reference and sentences again, so no
    // scores carry over.
    ASSERT_EQ(m_grade->reset(), 0);
    ASSERT_TRUE(m_grade->ReadSongOrigFeatureFromTXT(m_tmp.file("song.fto").c_str()));
    ASSERT_EQ(m_grade->setSentenceInfo(&table), 0);
    const SongResult r = singSong(m_grade, melody.sung(c.factor));
    EXPECT_EQ(r.reported, (std::vector<int>{0, 1, 2})) << "each sentence once";
    if (c.good) {
      EXPECT_EQ(r.ranks, (std::vector<int>{5, 5, 5}));
      EXPECT_GT(r.finalScore, 750.0f);
    } else {
      EXPECT_EQ(r.ranks, (std::vector<int>{1, 1, 1}));
      EXPECT_EQ(r.finalScore, 0.0f);
    }
  }
  // Puts back 1, the value a freshly loaded engine starts with.
  m_grade->SetIfAutoTone(1);
}

TEST_F(GradePlugin, FinalScoreNeedsFramesSinceReset) {
  start();
  ASSERT_EQ(m_grade->reset(), 0);
  // -1 means that nothing was sung, as opposed to the 0 that poor singing gets.
  EXPECT_EQ(m_grade->getFinalScore(), -1.0f);
}

}  // namespace
