// Set-up, parameters, training data and the half-tone transposition.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tunejudge/Engine.h"

using namespace tjtest;

namespace {

// Checks how the engine takes a parameter block, where it looks for trainData.dat, and how
// training records come through writing and reading. The tests hand a block to TJE_Init, then read
// the outcome from tj::engine() or the TJE_ getters. That engine is shared by the whole test
// program, so a value set in one test is still there in the next. The two records below serve the
// folder and file-ending tests; their text stops right after the last name, so the ending cases
// can append to it.
const char* kTwoRecords =
    "diff 1.000000 volDif 2.000000 keyDif 3.000000 pitDif 4.000000 tempDif 5.000000 timbDif 6.000000 "
    "diff 7.000000 bril 8.000000 char 9.000000 Fina 10.000000 first\n"
    "diff 0.500000 volDif 0.250000 keyDif 0.125000 pitDif 1.500000 tempDif 2.500000 timbDif 3.500000 "
    "diff 0.500000 bril 600.000000 char 700.000000 Fina 800.000000 second";

TEST(EngineSetup, DataFolderIsUsedAsGiven) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  std::filesystem::create_directory(tmp.file("d"));
  writeText(tmp.file("d/trainData.dat"), kTwoRecords);
  writeText(tmp.file("dtrainData.dat"),
            "diff 1 volDif 1 keyDif 1 pitDif 1 tempDif 1 timbDif 1 diff 1 bril 1 char 1 Fina 1 only");

  struct Case {
    std::string folder;
    std::string trainPath;
    size_t records;
  } cases[] = {
      {tmp.file("d/"), tmp.file("d/trainData.dat"), 2},
      {tmp.file("d"), tmp.file("dtrainData.dat"), 1},
  };
  for (const Case& c : cases) {
    EvalParams p = defaultParams(c.folder);
    EXPECT_EQ(TJE_Init(&p), 1) << c.folder;
    EXPECT_EQ(tj::engine().params.strTrainDataPath, c.trainPath);
    EXPECT_EQ(tj::engine().params.strDataDir, c.folder);
    EXPECT_EQ(tj::engine().params.vTrainSet.size(), c.records) << c.folder;
  }
}

TEST(EngineSetup, EmptyFolderMeansTheFolderOfTheEngineFile) {
  EvalParams p = defaultParams("");
  TJE_Init(&p);
  // Linked into this test, the engine's own file is the test program.
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  // Adding 1 to the slash's position keeps the slash, which the plain joining of folder and file
  // name needs.
  const std::string folder = exe.substr(0, exe.rfind('/') + 1);
  EXPECT_EQ(tj::engine().params.strDataDir, folder);
  EXPECT_EQ(tj::engine().params.strTrainDataPath, folder + "trainData.dat");
}

TEST(EngineSetup, ParametersAreTakenWithoutTrainingData) {
  EvalParams p = defaultParams("/nonexistent-tunejudge-folder/");
  p.nFrameTimeInterval = 40;
  // This value is overruled: the engine works the count out from the interval, 40 ms * 11025 /
  // 1000 = 441.
  p.nFrameSampleNumber = 12345;
  p.nLowFreq = 70;
  p.fVoiceThreshold = 3.5f;
  p.dFeatureWeight[3] = 7.0;
  p.glStartTimeDiff = 999;
  TJE_SetglStartTimeDiff(-5);
  // The 0 reports that no training data could be read, yet the checks below find the other
  // parameters already in place.
  EXPECT_EQ(TJE_Init(&p), 0);
  const EvalParams& e = tj::engine().params;
  EXPECT_EQ(e.nFrameTimeInterval, 40);
  EXPECT_EQ(e.nFrameSampleNumber, 441);
  EXPECT_EQ(TJE_GetnFrameSampleNumber(), 441);
  EXPECT_EQ(e.nLowFreq, 70);
  EXPECT_FLOAT_EQ(e.fVoiceThreshold, 3.5f);
  EXPECT_EQ(e.dFeatureWeight[3], 7.0);
  EXPECT_EQ(e.nNeighbourCount, 4);
  EXPECT_EQ(TJE_GetglStartTimeDiff(), -5) << "the start difference is not taken from the block";
  EXPECT_TRUE(e.vTrainSet.empty());
  EXPECT_EQ(TJE_Init(nullptr), 0);
}

TEST(EngineSetup, TrainingFileEndings) {
  TempDir tmp;
  struct Case {
    const char* name;
    std::string text;
    size_t records;
  } cases[] = {
      {"empty file", "", 0},
      {"ends right after the name", kTwoRecords, 2},
      {"trailing blank line", std::string(kTwoRecords) + "\n\n", 2},
      {"trailing spaces", std::string(kTwoRecords) + "   ", 2},
      {"record cut short", std::string(kTwoRecords) + "\ndiff 1 volDif 2 keyDif", 2},
      {"word where a value belongs",
       std::string(kTwoRecords) + "\ndiff x volDif 2 keyDif 3 pitDif 4 tempDif 5 "
                                  "timbDif 6 diff 7 bril 8 char 9 Fina 10 third",
       2},
  };
  // The cases overwrite one file, and the count stays at 2 instead of growing, so TJE_Init
  // replaces the earlier training set.
  for (const Case& c : cases) {
    writeText(tmp.file("trainData.dat"), c.text);
    EvalParams p = defaultParams(tmp.path() + "/");
    // Even the empty file answers 1, so the result does not tell whether records were found.
    EXPECT_EQ(TJE_Init(&p), 1) << c.name;
    EXPECT_EQ(tj::engine().params.vTrainSet.size(), c.records) << c.name;
  }
  // Reads the set left by the last case, whose third record fails at "x" and is dropped without
  // touching the two before it.
  const TrainRecord& second = tj::engine().params.vTrainSet.at(1);
  EXPECT_DOUBLE_EQ(second.dDiff, 0.5);
  EXPECT_DOUBLE_EQ(second.dVolDif, 0.25);
  EXPECT_DOUBLE_EQ(second.dKeyDif, 0.125);
  EXPECT_DOUBLE_EQ(second.dPitDif, 1.5);
  EXPECT_DOUBLE_EQ(second.dTempDif, 2.5);
  EXPECT_DOUBLE_EQ(second.dTimbDif, 3.5);
  EXPECT_DOUBLE_EQ(second.dDiff2, 0.5);
  EXPECT_DOUBLE_EQ(second.dBril, 600.0);
  EXPECT_DOUBLE_EQ(second.dChar, 700.0);
  EXPECT_DOUBLE_EQ(second.dFina, 800.0);
  EXPECT_EQ(second.strName, "second");
}

TEST(EngineSetup, WrittenTrainingDataReadsBackEqual) {
  TempDir tmp;
  std::vector<TrainRecord> records(2);
  // The seventh value, 0, fills a member that has no label in the file and is left out of the
  // comparison below.
  records[0] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0, 0.7, 100.25, 200.5, 300.75, "take_one"};
  records[1] = {-1.5, 0.0, 6.02, 0.003, 0.125, 0.0, 0, -1.5, 1000.0, 0.0, 512.0, "take_two"};
  const std::string path = tmp.file("trainData.dat");
  ASSERT_EQ(tj::writeTrainData(path, records), 1);
  const std::string text = readText(path);
  // These 30 characters cover two labels with their values, printed with six decimals, which is
  // why the values read back are compared to within 1e-6.
  EXPECT_EQ(text.substr(0, 30), "diff 0.100000 volDif 0.200000 ");
  EXPECT_NE(text.find("Fina 300.750000 take_one\ndiff -1.500000 "), std::string::npos);
  EXPECT_EQ(text.back(), 'o') << "no line break after the last record";

  std::vector<TrainRecord> back;
  ASSERT_EQ(tj::readTrainData(path, back), 1);
  ASSERT_EQ(back.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const TrainRecord& a = records[i];
    const TrainRecord& b = back[i];
    const double pairs[][2] = {{a.dDiff, b.dDiff},     {a.dVolDif, b.dVolDif},   {a.dKeyDif, b.dKeyDif},
                               {a.dPitDif, b.dPitDif}, {a.dTempDif, b.dTempDif}, {a.dTimbDif, b.dTimbDif},
                               {a.dDiff2, b.dDiff2},   {a.dBril, b.dBril},       {a.dChar, b.dChar},
                               {a.dFina, b.dFina}};
    for (const auto& pr : pairs) EXPECT_NEAR(pr[0], pr[1], 1e-6);
    EXPECT_EQ(a.strName, b.strName);
  }
  EXPECT_EQ(tj::writeTrainData(tmp.file("missing/trainData.dat"), records), 0);
}

// Fractions are cut off: 50 * 11025 / 1000 = 551.25 gives 551. A zero rate or interval gives 0
// samples and still answers 1.
TEST(EngineSetup, FrameSampleNumber) {
  struct Case {
    int ms, rate, expected;
  } cases[] = {{50, 11025, 551}, {50, 16000, 800}, {40, 11025, 441}, {50, 0, 0}, {0, 11025, 0}};
  for (const Case& c : cases) {
    // No case expects -7, so a result of 0 must have been stored by the call.
    int out = -7;
    EXPECT_EQ(TJE_GetFrameSampleNumber(c.ms, c.rate, &out), 1);
    EXPECT_EQ(out, c.expected) << c.ms << " ms at " << c.rate;
  }
}

TEST(EngineSetup, GettersAndSetters) {
  EXPECT_EQ(TJE_SetnFrameTimeInterval(60), 1);
  EXPECT_EQ(TJE_GetnFrameTimeInterval(), 60);
  EXPECT_EQ(TJE_SetnFrameSampleNumber(700), 1);
  EXPECT_EQ(TJE_GetnFrameSampleNumber(), 700);
  EXPECT_EQ(TJE_SetglStartTimeDiff(-250), 1);
  EXPECT_EQ(TJE_GetglStartTimeDiff(), -250);
  EXPECT_EQ(TJE_GetIfAutoTone(), 1) << "auto tone is on from the start";
  // Unlike the setters above, this one answers the value just stored, so 0 is no failure here.
  EXPECT_EQ(TJE_SetIfAutoTone(0), 0);
  EXPECT_EQ(TJE_GetIfAutoTone(), 0);
  EXPECT_EQ(TJE_SetIfAutoTone(3), 3);
  EXPECT_EQ(TJE_GetIfAutoTone(), 3);
  EXPECT_EQ(TJE_GetSongOrigFeature(), TJE_GetSongOrigFeature());
  EXPECT_EQ(TJE_GetSongSingFeature(), TJE_GetSongSingFeature());
}

// A frame value of 1.0 means no pitch and must stay 1.0. Shifts count from the original track, not
// from the last result: 0 brings the start values back, and 2 followed by 3 gives 220 * 2^(3/12) =
// 261.6 Hz, where a running total of 5 would give 293.7 Hz.
TEST(EngineSetup, HalfTonesTransposeThePitchedReferenceFrames) {
  SongOrigFeature* ref = TJE_GetSongOrigFeature();
  const std::vector<float> start = {220.0f, 1.0f, 440.0f, 1.0f, 110.5f};
  ref->pitch = start;
  ASSERT_EQ(TJE_AddHalfTone(12), 1);
  // An octave is a factor of exactly 2, so the floats can be compared exactly; the 3-step shift
  // below needs a tolerance.
  EXPECT_EQ(ref->pitch, (std::vector<float>{440.0f, 1.0f, 880.0f, 1.0f, 221.0f}));
  TJE_AddHalfTone(0);
  EXPECT_EQ(ref->pitch, start);

  TJE_AddHalfTone(2);
  TJE_AddHalfTone(3);
  const double up3 = std::pow(2.0, 3.0 / 12.0);
  for (size_t i = 0; i < start.size(); ++i) {
    if (start[i] == 1.0f)
      EXPECT_EQ(ref->pitch[i], 1.0f);
    else
      EXPECT_NEAR(ref->pitch[i], start[i] * up3, start[i] * 1e-5) << i;
  }
  TJE_AddHalfTone(-12);
  EXPECT_NEAR(ref->pitch[0], 110.0f, 1e-3);
  EXPECT_EQ(ref->pitch[1], 1.0f);
}

}  // namespace
