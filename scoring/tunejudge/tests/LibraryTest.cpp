// The engine as the grading plug-in meets it: a shared library opened by file name.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "oskit/Library.h"

using namespace tjtest;

namespace {

TEST(EngineLibrary, DefaultDataFolderIsTheFolderOfTheLibraryFile) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const std::string lib = tmp.file("libtunejudge.so");
  std::filesystem::copy_file(TUNEJUDGE_SO, lib);
  writeText(tmp.file("trainData.dat"),
            "diff 1 volDif 2 keyDif 3 pitDif 4 tempDif 5 timbDif 6 diff 7 bril 8 char 9 Fina 10 one");

  Os::CLibrary engine;
  ASSERT_TRUE(engine.open(lib)) << engine.lastError();
  // An exported name carries no types, so the signature given here has to match the library's by
  // hand; a wrong one would still compile and go wrong only when called.
  auto init = engine.function<int (*)(const EvalParams*)>("TJE_Init");
  auto getAutoTone = engine.function<int (*)()>("TJE_GetIfAutoTone");
  // A call through a null pointer would end the whole test program, hence the ASSERT.
  ASSERT_TRUE(init && getAutoTone);
  // Asked before init, since the check is about the value at load time.
  EXPECT_EQ(getAutoTone(), 1) << "auto tone is on when the library loads";

  EvalParams p = defaultParams("");
  EXPECT_EQ(init(&p), 1) << "reads trainData.dat beside the library";
  std::filesystem::remove(tmp.file("trainData.dat"));
  EXPECT_EQ(init(&p), 0);
  engine.close();
}

TEST(EngineLibrary, WaveFileToShownScore) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  writeText(tmp.file("trainData.dat"),
            "diff 1 volDif 0 keyDif 0 pitDif 4 tempDif 0.5 timbDif 0 diff 1 bril 300 char 400 Fina 500 one");
  writeText(tmp.file("take_d100_1.wav"), sineTake());

  Os::CLibrary engine;
  ASSERT_TRUE(engine.open(TUNEJUDGE_SO)) << engine.lastError();
  auto init = engine.function<int (*)(const EvalParams*)>("TJE_Init");
  // A std::string crosses the library boundary here, so test and library must be built with
  // compatible standard libraries.
  auto extract = engine.function<int (*)(const std::string&, int, int)>("TJE_fExtractSongSingFeature");
  auto startDiff = engine.function<int (*)()>("TJE_GetglStartTimeDiff");
  auto sung = engine.function<SongSingFeature* (*)()>("TJE_GetSongSingFeature");
  auto toShown = engine.function<int (*)(const SongDiff*, ShowScore*)>("TJE_Diff2ShowScore");
  ASSERT_TRUE(init && extract && startDiff && sung && toShown);

  EvalParams p = defaultParams(tmp.path() + "/");
  ASSERT_EQ(init(&p), 1);
  // The calls share state inside the library: init comes first, extract fills the feature, and
  // sung() then returns a pointer to it, which has to be read before close().
  ASSERT_EQ(extract(tmp.file("take_d100_1.wav"), 0, 1), 1);
  EXPECT_EQ(startDiff(), 100);
  EXPECT_EQ(sung()->shiftSamples, 1103);
  // Whole frames of 551 samples over the 5510 plus the 1103 shifted ones: 6613 / 551 = 12, and the
  // one sample left over makes no frame.
  EXPECT_EQ(sung()->pitch.size(), (5510u + 1103u) / 551u);

  SongDiff diff;
  ShowScore out;
  ASSERT_EQ(toShown(&diff, &out), 1);
  // A default SongDiff comes out as 500, the Fina number of the data line above.
  EXPECT_NEAR(out.dFina, 500.0, 1e-6);
  engine.close();
}

// Looks each function up by its bare name. One exported without C linkage would be listed under a
// mangled name and come back null. EXPECT rather than ASSERT lets a single run report every
// missing name.
TEST(EngineLibrary, ExportsArePlainNames) {
  Os::CLibrary engine;
  ASSERT_TRUE(engine.open(TUNEJUDGE_SO)) << engine.lastError();
  for (const char* name : {"TJE_Init",
                           "TJE_GetFrameSampleNumber",
                           "TJE_GetnFrameTimeInterval",
                           "TJE_SetnFrameTimeInterval",
                           "TJE_GetnFrameSampleNumber",
                           "TJE_SetnFrameSampleNumber",
                           "TJE_GetglStartTimeDiff",
                           "TJE_SetglStartTimeDiff",
                           "TJE_SetIfAutoTone",
                           "TJE_GetIfAutoTone",
                           "TJE_AddHalfTone",
                           "TJE_GetSongOrigFeature",
                           "TJE_GetSongSingFeature",
                           "TJE_bfDetectSingingVoice",
                           "TJE_frTrackPitch",
                           "TJE_frTrackPitchPostProcess",
                           "TJE_ReadSongOrigFeatureFromTXT",
                           "TJE_WriteSongOrigFeatureToTXT",
                           "TJE_RealTimePitchEval",
                           "TJE_RealTimeEvalReset",
                           "TJE_SetLyricSentenceInfo",
                           "TJE_RealTimeAccumulatedSentenceScore",
                           "TJE_GetRealTimeSentenceScore",
                           "TJE_GetRealTimeSentenceRank",
                           "TJE_GetRealTimeSentenceComboFactor",
                           "TJE_GetRealTimeFinalScore",
                           "TJE_CalSingLenRate",
                           "TJE_EvaluateSongSing",
                           "TJE_Diff2ShowScore",
                           "TJE_bfExtractSongOrigFeature",
                           "TJE_bfExtractSongSingFeature",
                           "TJE_wavExtractSongSingFeature",
                           "TJE_fExtractSongSingFeature",
                           "TJE_RealTimeEvalSave",
                           "TJE_ReturnResultPath",
                           "TJE_fSaveToMFile",
                           "TJE_fSaveToMFileInt",
                           "TJE_vSaveToMFileInt",
                           "TJE_SaveSongOrigFeatureToM",
                           "TJE_SaveSongSingFeatureToM",
                           "TJE_BatchF0ToM",
                           "TJE_Log",
                           "TJE_BatchFTOExtraction",
                           "TJE_BatchProcess",
                           "TJE_BatchProcessMid",
                           "TJE_GetTrainData",
                           "TJE_MoveEvaluate"})
    EXPECT_NE(engine.symbol(name), nullptr) << name;
  // This is the mangled form of tj::engine() without parameters. A rename or a new parameter
  // changes the string, and a stale string would be null for the wrong reason, so change the two
  // together.
  EXPECT_EQ(engine.symbol("_ZN2tj6engineEv"), nullptr) << "the engine's inner parts stay hidden";
}

}  // namespace
