// Plot-script dumps of the engine's tracks, the result and temporary folders, and what
// the library does when it is loaded.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>

#include "oskit/Path.h"
#include "oskit/Text.h"
#include "tunejudge/Engine.h"

namespace tj {
namespace {

// Paths are GBK; '/' never occurs inside a GBK character, '\' may, so only '/' separates.
size_t lastSlash(const std::string& path) { return path.rfind('/'); }

// The whole script is built in memory before the file is opened, so text comes first and disk
// access last. With variable "v" and values 1 and 2.5 the first line reads "v = [1, 2.5];", and a
// count of 0 gives "v = [];" without touching values. The result is 1 whether or not the file
// could be opened.
template <typename T>
int writePlotScript(const std::string& path, const std::string& variable, const T* values, size_t count) {
  std::ostringstream os;
  // The classic locale keeps the decimal sign a point and adds no digit grouping. Under a global
  // locale with decimal commas, the numbers would run into the commas between the elements.
  os.imbue(std::locale::classic());
  os << variable << " = [";
  for (size_t i = 0; i < count; ++i) {
    if (i) os << ", ";
    os << values[i];
  }
  // scrsz(4) is the screen height, so on a screen 1080 high the 1024 by 400 window starts 639
  // above the bottom edge.
  os << "];\r\nscrsz = get(0,'ScreenSize');figure('Position',[5 scrsz(4)-441 1024 400]);plot(" << variable
     << ",'-b.','MarkerEdgeColor','r','MarkerFaceColor','r');";
  os << "title('" << path << "');grid on;\n";
  // A file that cannot be created is not reported.
  std::ofstream out(fsPath(path), std::ios::out | std::ios::trunc | std::ios::binary);
  if (out.is_open()) out << os.str();
  return 1;
}

// Going through the exported function means that an empty track has count 0 and is refused there:
// no file is written, and one from an earlier run stays as it was.
int saveFloats(const std::string& path, const char* variable, const std::vector<float>& v) {
  return TJE_fSaveToMFile(path.c_str(), variable, v.data(), static_cast<int>(v.size()));
}

bool isWaveName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  // The cast to unsigned char matters for GBK bytes above 0x7F, which are negative as plain char
  // and outside what std::tolower accepts.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".wav";
}

// Library start-up: auto tone on, the sentence-score log of the result folder removed.
struct StartUp {
  // This runs during static initialisation, where an escaping exception would end the process,
  // hence the catch for everything. The order against globals in other source files is not fixed,
  // so nothing called here may rely on them.
  StartUp() {
    try {
      engine().autoTone = 1;
      // The last four characters are cut and ".txt" is put back, so the name comes out unchanged.
      // The call also creates the result folder as a side effect.
      const std::string log = TJE_ReturnResultPath("TJLOG_TUNEJUDGE_SentenceScore.txt", ".txt");
      std::error_code ec;
      // An empty path means that building it failed. With the error code, a log that does not
      // exist is no error.
      if (!log.empty()) std::filesystem::remove(fsPath(log), ec);
    } catch (...) {
    }
  }
};
const StartUp startUp;

}  // namespace

// Only the name is made here; no file is created. With TMPDIR unset, "/songs/a.b.dat" and
// ".7-1.tmp" give "/tmp/a.b.7-1.tmp". A folder longer than 1024 bytes gives an empty string, so
// callers must expect one.
std::string tempFilePath(const std::string& path, const std::string& extension) {
  const char* env = std::getenv("TMPDIR");
  std::string folder = env && *env ? env : "/tmp";
  if (folder.size() > 1024) return std::string();
  if (folder.back() != '/') folder += '/';
  const size_t slash = lastSlash(path);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The folder is already cut off, so a dot in a folder name cannot shorten the result. Only the
  // last dot counts.
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return Os::utf8ToGbk(folder) + base + extension;
}

}  // namespace tj

using tj::engine;

// "/a/b/x.tmp" with ".m" gives "/a/b/result/x.m", and a name without '/' goes to the result folder
// beside the program. An empty string means that an exception was caught.
TUNEJUDGE_API std::string TJE_ReturnResultPath(const std::string& name, const std::string& extension) {
  try {
    std::string folder;
    const size_t slash = tj::lastSlash(name);
    if (slash != std::string::npos) {
      folder = name.substr(0, slash + 1);
    } else {
      folder = Os::utf8ToGbk(Os::programFolder());
      if (folder.empty() || folder.back() != '/') folder += '/';
    }
    folder += "result/";
    std::error_code ec;
    // Only the last level is created, so the parent must exist. A failure stays in ec and the path
    // is returned all the same.
    std::filesystem::create_directory(tj::fsPath(folder), ec);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    // Exactly four characters are dropped, whatever they are, so names should carry a dot and
    // three letters. A name shorter than four leaves just the extension.
    return folder + (file.size() < 4 ? std::string() : file.substr(0, file.size() - 4)) + extension;
  } catch (...) {
    return std::string();
  }
}

TUNEJUDGE_API int TJE_fSaveToMFile(const char* path, const char* variable, const float* values, int count) {
  try {
    if (count <= 0 || !path || !variable || !values) return 0;
    return tj::writePlotScript(path, variable, values, static_cast<size_t>(count));
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_fSaveToMFileInt(const std::string& path, const std::string& variable, const int* values,
                                      int count) {
  try {
    // Unlike the float version, bad input is turned into an empty array, so the file is still
    // written and an older one replaced.
    if (count < 0 || (count > 0 && !values)) count = 0;
    return tj::writePlotScript(path, variable, values, static_cast<size_t>(count));
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_vSaveToMFileInt(const std::string& path, const std::string& variable,
                                      const std::vector<int>& values, int) {
  try {
    return TJE_fSaveToMFileInt(path, variable, values.data(), static_cast<int>(values.size()));
  } catch (...) {
    return 0;
  }
}

// Each name ends in ".tmp" only to give TJE_ReturnResultPath four characters to replace:
// "RealTimeDiff.tmp" becomes "RealTimeDiff.m" in the result folder. An empty integer track is
// written as "[]", while an empty float track leaves its old file. The result is 0 in every case.
TUNEJUDGE_API int TJE_RealTimeEvalSave() {
  try {
    const tj::CTuneEngine& e = engine();
    auto at = [](const char* name) { return TJE_ReturnResultPath(name, ".m"); };
    tj::saveFloats(at("OrigAllm0_TJE_RealTimeEvalSave.tmp"), "vSongOrigFeature", e.orig.pitch);
    tj::saveFloats(at("SongSingRealTimePitch.tmp"), "vSongSingRealTimePitch", e.vSongSingRealTimePitch);
    tj::saveFloats(at("SongSingRealTimePitchPostProcessed.tmp"), "vSongSingRealTimePitchPostProcessed",
                   e.vSongSingRealTimePitchPostProcessed);
    tj::saveFloats(at("SongOrigRealTimePitch.tmp"), "vSongOrigRealTimePitch", e.vSongOrigRealTimePitch);
    tj::saveFloats(at("RealTimeDiff.tmp"), "vRealTimeDiff", e.vRealTimeDiff);
    tj::saveFloats(at("RealTimeScore.tmp"), "vRealTimeScore", e.vRealTimeScore);
    tj::saveFloats(at("RealTimeScoreFrMS.tmp"), "vRealTimeScoreFrMS", e.vRealTimeScoreFrMS);
    TJE_vSaveToMFileInt(at("RealTimeRank.tmp"), "vRealTimeRank", e.vRealTimeRank, 0);
    tj::saveFloats(at("RealTimeWeight.tmp"), "vRealTimeWeight", e.vRealTimeWeight);
    tj::saveFloats(at("RealTimeAccumulatedSentenceScore.tmp"), "vRealTimeAccumulatedSentenceScore",
                   e.vRealTimeAccumulatedSentenceScore);
    tj::saveFloats(at("RealTimeSentenceScore.tmp"), "vRealTimeSentenceScore", e.vRealTimeSentenceScore);
    TJE_vSaveToMFileInt(at("RealTimeSentenceRank.tmp"), "vRealTimeSentenceRank", e.vRealTimeSentenceRank, 0);
    tj::saveFloats(at("RealTimeSentenceComboFactor.tmp"), "vRealTimeSentenceComboFactor",
                   e.vRealTimeSentenceComboFactor);
  } catch (...) {
  }
  return 0;
}

// The path is used as given, without the result folder. The result is 1 even when the track is
// empty and nothing is written.
TUNEJUDGE_API int TJE_SaveSongOrigFeatureToM(const std::string& path) {
  try {
    tj::saveFloats(path, "pitchs", engine().orig.pitch);
    return 1;
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_SaveSongSingFeatureToM(const std::string& path) {
  try {
    tj::saveFloats(path, "pitchs", engine().sing.pitch);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Works on one folder without descending into others. Afterwards the engine's sung record and
// start-time difference are those left by the extractions, not the caller's.
TUNEJUDGE_API int TJE_BatchF0ToM(const std::string& folderGbk) {
  try {
    std::string folder = folderGbk;
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::error_code ec;
    // All names are gathered before any work starts, because the loop below writes ".m" files into
    // the same folder, and whether a running directory iteration sees new entries is unspecified.
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(tj::fsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_directory(typeError)) continue;
      const std::string name = Os::utf8ToGbk(it->path().filename().string());
      if (tj::isWaveName(name)) names.push_back(name);
    }
    for (const std::string& name : names) {
      const std::string path = folder + name;
      // The extraction fills the engine's sung record; its pitch track is what is written.
      TJE_fExtractSongSingFeature(path, 0, 1);
      // "take.wav" becomes "take.m" beside it. Cutting four characters is sound because isWaveName
      // has matched the ending.
      tj::saveFloats(path.substr(0, path.size() - 4) + ".m", "pitchs", engine().sing.pitch);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

// Both arguments are ignored and success is reported.
TUNEJUDGE_API int TJE_Log(const std::string&, const std::string&) { return 1; }
