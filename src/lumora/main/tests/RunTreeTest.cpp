// What the program and its libraries load or start by name is in the runnable tree of
// the program's own build (the tree scripts/run runs), not only in the test build's
// tree of every target.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "oskit/Library.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kTree = LUMORA_RUN_TREE;
const std::string kBin = kTree + "/bin/release/";

// The file of the program folder a library name stands for ("x.dll" is "libx.so").
std::string libraryFile(const std::string& name) {
  const std::string path = Os::libraryPath(name);
  return path.substr(path.rfind('/') + 1);
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The names of one line of code: "x.dll" literals (libraries loaded by name) and the
// programs started from the program folder.
void namesInLine(const std::string& line, std::set<std::string>& files) {
  for (size_t at = line.find(".dll\""); at != std::string::npos; at = line.find(".dll\"", at + 1)) {
    size_t from = at;
    while (from > 0 && isNameChar(line[from - 1])) --from;
    if (from > 0 && from < at && line[from - 1] == '"') files.insert(libraryFile(line.substr(from, at + 4 - from)));
  }
  for (const char* call : {"programPath(\"", "joinPath(programFolder, \""}) {
    for (size_t at = line.find(call); at != std::string::npos; at = line.find(call, at + 1)) {
      const size_t from = at + std::strlen(call), to = line.find('"', from);
      std::string name = line.substr(from, to == std::string::npos ? 0 : to - from);
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
      if (!name.empty()) files.insert(name);
    }
  }
}

// The names loaded or started in the sources of the program and the libraries it loads;
// tests, fuzz targets and build tools are not the program, comments do not count.
std::set<std::string> namesInSources() {
  std::set<std::string> files;
  for (const char* root :
       {"src", "sound", "scoring", "media", "netplugin", "engine", "gui", "scene", "base", "platform", "downloader"}) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(LUMORA_SOURCE_ROOT) / root)) {
      const std::string path = e.path().string();
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      if (path.find("/tests/") != std::string::npos || path.find("/fuzz/") != std::string::npos ||
          path.find("/tools/") != std::string::npos)
        continue;
      std::istringstream in(testsupport::readFile(path));
      for (std::string line; std::getline(in, line);) namesInLine(line.substr(0, line.find("//")), files);
    }
  }
  return files;
}

TEST(RunTree, HoldsEveryLibraryAndProgramTheSourcesLoadByName) {
  const std::set<std::string> files = namesInSources();
  // The sound engine's grading, transport, camera and effect plug-ins, the evaluation
  // engine, the network plug-in and the two helper programs at least.
  for (const char* known : {"libnotemeter.so", "libtunejudge.so", "libStreamHub.so", "libcamtune.so", "libvoicefx.so",
                            "libroomlink.so", "faultpost", "reportpost"})
    EXPECT_EQ(files.count(known), 1u) << known << " is no longer found in the sources";
  for (const std::string& file : files) EXPECT_TRUE(fs::exists(kBin + file)) << kBin + file;
}

TEST(RunTree, HoldsTheLibrariesOfTheRegistrationList) {
  const std::string list = testsupport::readFile(kTree + "/media/Sonara/config/reg.xml");
  ASSERT_FALSE(list.empty());
  const std::regex file(R"re(<file name="([^"]+)")re");
  int count = 0;
  for (std::sregex_iterator it(list.begin(), list.end(), file), end; it != end; ++it, ++count) {
    const std::string name = (*it)[1].str();
    const std::string folder = name.substr(0, name.find_last_of("/\\") + 1);
    EXPECT_TRUE(fs::exists(kTree + "/" + folder + libraryFile(name))) << name;
  }
  EXPECT_GT(count, 0);
}

TEST(RunTree, HoldsTheEnginePluginsOfTheProgramFolder) {
  const std::string list = testsupport::readFile(kTree + "/media/engine/plugins.cfg");
  ASSERT_FALSE(list.empty());
  const std::regex plugin(R"re((?:^|\n)ProgramPlugin=([^\r\n]+))re");
  int count = 0;
  for (std::sregex_iterator it(list.begin(), list.end(), plugin), end; it != end; ++it, ++count)
    EXPECT_TRUE(fs::exists(kBin + (*it)[1].str() + ".so")) << (*it)[1].str();
  EXPECT_GT(count, 0);
}

}  // namespace
