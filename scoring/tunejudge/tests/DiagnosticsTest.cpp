// Plot-script dumps, the result folder and the temporary-file path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "oskit/Path.h"
#include "tunejudge/Engine.h"

using namespace tjtest;
namespace fs = std::filesystem;

namespace {

// Compares the plot scripts written by the engine's save calls with expected text: byte for byte
// where the test supplies the values, and by opening text where the engine computes them. It also
// covers how a result path or a temporary path is built from a file name. The tests work on
// process-wide state: the engine's song records, the program's own result folder and the TMPDIR
// variable. So each test sets up, clears or restores the part it depends on before it checks
// anything.
std::string plotScript(const std::string& variable, const std::string& list, const std::string& path) {
  return variable + " = [" + list +
         "];\r\nscrsz = get(0,'ScreenSize');figure('Position',[5 scrsz(4)-441 1024 400]);plot(" + variable +
         ",'-b.','MarkerEdgeColor','r','MarkerFaceColor','r');title('" + path + "');grid on;\n";
}

std::string resultFolder() { return Os::programFolder() + "/result/"; }

TEST(PlotScript, FloatLists) {
  TempDir tmp;
  // Values appear with six significant digits, so 1/3 becomes 0.333333 and 1234567 becomes
  // 1.23457e+06. A script therefore does not hold the exact floats.
  struct Case {
    std::vector<float> values;
    const char* list;
  } cases[] = {
      {{1.5f, 2.0f}, "1.5, 2"},
      {{0.25f}, "0.25"},
      {{1.0f / 3.0f, 1234567.0f, -0.5f}, "0.333333, 1.23457e+06, -0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // Each pass writes to the same path, so the full comparison also shows that a save replaces
    // the earlier text instead of adding to it.
    const std::string path = tmp.file("x.m");
    EXPECT_EQ(TJE_fSaveToMFile(path.c_str(), "x", c.values.data(), static_cast<int>(c.values.size())), 1);
    EXPECT_EQ(readText(path), plotScript("x", c.list, path));
  }
}

TEST(PlotScript, EmptyLists) {
  TempDir tmp;
  const float one = 1.0f;
  // The pointer is valid here, so the zero count alone leads to the 0 result.
  EXPECT_EQ(TJE_fSaveToMFile(tmp.file("f.m").c_str(), "f", &one, 0), 0);
  EXPECT_FALSE(fs::exists(tmp.file("f.m"))) << "no values, no file";

  // The integer variant differs from the float one: with no values it still writes a script with
  // an empty list and answers 1, even for a null pointer.
  EXPECT_EQ(TJE_fSaveToMFileInt(tmp.file("i.m"), "i", nullptr, 0), 1);
  EXPECT_EQ(readText(tmp.file("i.m")), plotScript("i", "", tmp.file("i.m")));

  const std::vector<int> ranks = {3, -1, 0};
  // The vector holds three values while the last argument says 99. The three listed numbers show
  // that the length comes from the vector.
  EXPECT_EQ(TJE_vSaveToMFileInt(tmp.file("v.m"), "v", ranks, 99), 1);
  EXPECT_EQ(readText(tmp.file("v.m")), plotScript("v", "3, -1, 0", tmp.file("v.m")));
}

TEST(PlotScript, FileThatCannotBeCreatedStillAnswersOne) {
  const float v = 1.0f;
  // A result of 1 is therefore no proof that a file exists; compare the 0 for an empty float list.
  EXPECT_EQ(TJE_fSaveToMFile("/nonexistent-tunejudge-folder/x.m", "x", &v, 1), 1);
}

TEST(PlotScript, ResultPaths) {
  TempDir tmp;
  fs::create_directory(tmp.file("songs"));
  // The ending is cut as four characters, whatever they are: "song.mid" leaves "song", while "abc"
  // and "ab" are too short and leave an empty base name before the new extension. A name without a
  // folder goes to the program's result folder, other names to "result" beside the file.
  struct Case {
    std::string name, extension, path, folder;
  } cases[] = {
      {tmp.file("songs/a.wav"), ".m", tmp.file("songs/result/a.m"), tmp.file("songs/result")},
      {"RealTimeScore.tmp", ".m", resultFolder() + "RealTimeScore.m", resultFolder()},
      {"abc", ".m", resultFolder() + ".m", resultFolder()},
      {tmp.file("ab"), ".txt", tmp.file("result/.txt"), tmp.file("result")},
      {tmp.file("songs/song.mid"), "", tmp.file("songs/result/song"), tmp.file("songs/result")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TJE_ReturnResultPath(c.name, c.extension), c.path);
    // The test creates only "songs", so the result folders inside the temporary folder must come
    // from the call itself.
    EXPECT_TRUE(fs::is_directory(c.folder));
  }
}

TEST(PlotScript, ReferenceAndSungTracks) {
  TempDir tmp;
  // The two savers take only a path and read these shared records, so the values have to be stored
  // first. Both scripts use the variable name "pitchs".
  TJE_GetSongOrigFeature()->pitch = {440.0f, 1.0f};
  TJE_GetSongSingFeature()->pitch = {220.5f};
  EXPECT_EQ(TJE_SaveSongOrigFeatureToM(tmp.file("o.m")), 1);
  EXPECT_EQ(TJE_SaveSongSingFeatureToM(tmp.file("s.m")), 1);
  EXPECT_EQ(readText(tmp.file("o.m")), plotScript("pitchs", "440, 1", tmp.file("o.m")));
  EXPECT_EQ(readText(tmp.file("s.m")), plotScript("pitchs", "220.5", tmp.file("s.m")));
  EXPECT_EQ(TJE_Log("a", "b"), 1);
}

// The only case that writes the real-time dumps into the program's result folder.
TEST(PlotScript, RealTimeDumps) {
  // The integers flag selects the expected outcome for an empty vector: a script with an empty
  // list for integer rows, no file for float rows.
  struct Row {
    const char* file;
    const char* variable;
    bool integers;
  } rows[] = {
      {"OrigAllm0_TJE_RealTimeEvalSave.m", "vSongOrigFeature", false},
      {"SongSingRealTimePitch.m", "vSongSingRealTimePitch", false},
      {"SongSingRealTimePitchPostProcessed.m", "vSongSingRealTimePitchPostProcessed", false},
      {"SongOrigRealTimePitch.m", "vSongOrigRealTimePitch", false},
      {"RealTimeDiff.m", "vRealTimeDiff", false},
      {"RealTimeScore.m", "vRealTimeScore", false},
      {"RealTimeScoreFrMS.m", "vRealTimeScoreFrMS", false},
      {"RealTimeRank.m", "vRealTimeRank", true},
      {"RealTimeWeight.m", "vRealTimeWeight", false},
      {"RealTimeAccumulatedSentenceScore.m", "vRealTimeAccumulatedSentenceScore", false},
      {"RealTimeSentenceScore.m", "vRealTimeSentenceScore", false},
      {"RealTimeSentenceRank.m", "vRealTimeSentenceRank", true},
      {"RealTimeSentenceComboFactor.m", "vRealTimeSentenceComboFactor", false},
  };
  // Dumps left by an earlier run would break the check for absent files, or let the later text
  // check pass without a new write.
  auto removeAll = [&rows] {
    for (const Row& r : rows) fs::remove(resultFolder() + r.file);
  };

  initEngine();
  TJE_RealTimeEvalReset();
  // Emptied separately, so that a reference pitch stored by another test cannot end up in a dump
  // that is expected to be absent.
  TJE_GetSongOrigFeature()->pitch.clear();
  removeAll();
  // The answer is 0 here and also after the filled run below, so it does not tell whether dumps
  // were written.
  EXPECT_EQ(TJE_RealTimeEvalSave(), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string path = resultFolder() + r.file;
    if (r.integers)
      EXPECT_EQ(readText(path), plotScript(r.variable, "", path)) << "integer rows are written empty";
    else
      EXPECT_FALSE(fs::exists(path)) << "an empty float vector writes no file";
  }

  setReferenceLevels(std::vector<float>(20, 50.0f));
  LyricSentenceTable table{};
  table.fTime[0][0] = 0.0f;
  table.fTime[0][1] = 1.0f;
  table.fTime[1][0] = 2147483648.0f;
  TJE_SetLyricSentenceInfo(table);
  // 551 samples at 11025 Hz last about 50 ms, which matches the step of t in the loop.
  const std::vector<float> frame = sine(316.0, 60.0, 551);
  // Six passes, t = 0 to 250. Each frame is tracked, then post-processed, then evaluated, because
  // each step takes the result of the one before; the sentence score follows the evaluation.
  for (int t = 0; t < 300; t += 50) {
    const float level = TJE_frTrackPitchPostProcess(TJE_frTrackPitch(frame.data(), 551, 11025, 2), t);
    TJE_RealTimePitchEval(level, t, nullptr, nullptr, nullptr);
    int sentence = 0;
    TJE_RealTimeAccumulatedSentenceScore(&sentence, -1);
  }
  removeAll();
  EXPECT_EQ(TJE_RealTimeEvalSave(), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string text = readText(resultFolder() + r.file);
    // rfind with position 0 can match only at the start, so this is a "starts with" test. An empty
    // vector would print as "[]", so the next check proves that each dump holds values.
    EXPECT_EQ(text.rfind(std::string(r.variable) + " = [", 0), 0u) << text;
    EXPECT_EQ(text.find("[]"), std::string::npos) << text;
  }
  // The one list with predictable content: the six times passed as t, in call order.
  EXPECT_EQ(
      readText(resultFolder() + "RealTimeScoreFrMS.m").rfind("vRealTimeScoreFrMS = [0, 50, 100, 150, 200, 250];", 0),
      0u);
  // These files lie outside any TempDir, so nothing else here would remove them.
  removeAll();
}

TEST(PlotScript, PitchTracksOfAFolderOfWaves) {
  TempDir tmp;
  writeText(tmp.file("take.wav"), sineTake());
  // The upper-case ending must be accepted as well, and the script must keep the case of the base
  // name.
  writeText(tmp.file("LOUD.WAV"), sineTake());
  writeText(tmp.file("notes.txt"), "not a wave");
  // A directory whose name ends like a wave file; it must not produce a script.
  fs::create_directory(tmp.file("folder.wav"));
  initEngine();
  // The start difference is shared by the whole engine, so a value left by another test would
  // shift the samples.
  TJE_SetglStartTimeDiff(0);

  EXPECT_EQ(TJE_BatchF0ToM(tmp.path()), 1) << "the folder without its trailing '/'";
  for (const char* name : {"take.m", "LOUD.m"}) {
    SCOPED_TRACE(name);
    const std::string text = readText(tmp.file(name));
    EXPECT_EQ(text.rfind("pitchs = [", 0), 0u) << text;
    EXPECT_EQ(text.find("[]"), std::string::npos) << "the sung pitch track the extraction filled";
    // The title repeats the path that was opened, so it shows that exactly one '/' was put between
    // folder and name.
    EXPECT_NE(text.find("title('" + tmp.path() + "/" + name + "')"), std::string::npos) << text;
  }
  EXPECT_FALSE(fs::exists(tmp.file("notes.m")));
  EXPECT_FALSE(fs::exists(tmp.file("folder.m")));
  // A missing folder also answers 1, so the result does not count or confirm conversions.
  EXPECT_EQ(TJE_BatchF0ToM(tmp.file("missing")), 1);
}

// Saves TMPDIR before each test and puts it back afterwards, since the tests change it for the
// whole process. m_had keeps "unset" apart from "set but empty", which m_old alone could not do.
class TempPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    m_had = old != nullptr;
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    if (old) m_old = old;
  }
  void TearDown() override {
    if (m_had)
      setenv("TMPDIR", m_old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  bool m_had = false;
  std::string m_old;
};

TEST_F(TempPath, BaseNameInTheTemporaryFolder) {
  // Only the last ending of the base name is replaced, so "a.b.dat" gives "a.b.tmp", and the dot
  // in the folder "/x.y" does not count. A trailing '/' in TMPDIR is not doubled. An empty TMPDIR
  // acts like an unset one and falls back to /tmp.
  struct Case {
    const char* tmpdir;  // null: unset
    std::string path, extension, expected;
  } cases[] = {
      {"/var/tmpx", "/x/song.mid", ".tmp", "/var/tmpx/song.tmp"},
      {"/var/tmpx/", "/x/song.mid", ".tmp", "/var/tmpx/song.tmp"},
      {"/var/tmpx", "", ".tmp", "/var/tmpx/.tmp"},
      {"/var/tmpx", "a.b.dat", ".tmp", "/var/tmpx/a.b.tmp"},
      {"/var/tmpx", "/x.y/noext", ".tmp", "/var/tmpx/noext.tmp"},
      {nullptr, "/x/song.mid", ".tmp", "/tmp/song.tmp"},
      {"", "/x/song.mid", ".tmp", "/tmp/song.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(tj::tempFilePath(c.path, c.extension), c.expected);
  }
}

TEST_F(TempPath, OverlongTemporaryFolderGivesEmptyText) {
  // With the slash this folder has 1025 characters and is refused with empty text. The one below
  // has 1023 and works, although the full path then reaches 1032, so the limit applies to the
  // folder and not to the result.
  setenv("TMPDIR", ("/" + std::string(1024, 'a')).c_str(), 1);
  EXPECT_EQ(tj::tempFilePath("/x/song.mid", ".tmp"), "");
  setenv("TMPDIR", ("/" + std::string(1022, 'a')).c_str(), 1);
  EXPECT_EQ(tj::tempFilePath("/x/song.mid", ".tmp"), "/" + std::string(1022, 'a') + "/song.tmp");
}

}  // namespace
