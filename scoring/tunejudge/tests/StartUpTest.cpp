// What loading the engine library does. This program is the only one in its folder and
// has one case, so nothing else loads the library beside the same result folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "oskit/Library.h"
#include "oskit/Path.h"
#include "scoring/TuneJudge.h"

using namespace tjtest;
namespace fs = std::filesystem;

namespace {

TEST(EngineStartUp, LoadingDeletesTheSentenceScoreLogAndMakesTheResultFolder) {
  const std::string folder = Os::programFolder() + "/result";
  const std::string log = folder + "/TJLOG_TUNEJUDGE_SentenceScore.txt";
  fs::create_directories(folder);
  writeText(log, "an old log");
  writeText(folder + "/other.txt", "kept");
  Os::CLibrary engine;
  ASSERT_TRUE(engine.open(TUNEJUDGE_SO)) << engine.lastError();
  EXPECT_FALSE(fs::exists(log));
  EXPECT_TRUE(fs::exists(folder + "/other.txt"));
  auto autoTone = engine.function<int (*)()>("TJE_GetIfAutoTone");
  ASSERT_NE(autoTone, nullptr);
  EXPECT_EQ(autoTone(), 1);
  engine.close();

  fs::remove_all(folder);
  ASSERT_TRUE(engine.open(TUNEJUDGE_SO)) << engine.lastError();
  EXPECT_TRUE(fs::is_directory(folder)) << "the log's path creates the result folder";
  engine.close();
}

}  // namespace
