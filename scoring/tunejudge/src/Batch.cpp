// The offline tools: the alignment search over reference and take delays.
#include "tunejudge/Batch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "oskit/Text.h"
#include "tunejudge/Compare.h"
#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

namespace tj {
namespace {

void delay(std::vector<float>& v, int frames) { v.insert(v.begin(), static_cast<size_t>(std::max(0, frames)), 1.0f); }

void evaluateOnce(const SongOrigFeature& ref, const SongSingFeature& take, SongDiff& diffOut, ShowScore& showOut,
                  SongDiff* diffs, ShowScore* shows, int& count) {
  int ok = 1;
  if (ref.kind == 0)
    ok = compareWithAudioReference(ref, take, diffOut);
  else if (ref.kind == 1)
    ok = compareWithMidiReference(ref, take, diffOut);
  if (!ok) showOut = ShowScore();
  diffs[count] = diffOut;
  diffToShowScore(diffOut, showOut);
  shows[count] = showOut;
  ++count;
}

}  // namespace

int startTimeDiffFromName(const std::string& path) {
  const size_t d = path.find("_d");
  if (d == std::string::npos) return 0;
  const size_t end = path.find('_', d + 2);
  if (end == std::string::npos) return 0;
  long long value = 0;
  for (size_t i = d + 2; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(path[i]))) return 0;
    value = std::min<long long>(value * 10 + (path[i] - '0'), 0x7FFFFFFF);
  }
  return static_cast<int>(value);
}

std::vector<std::string> filesEndingIn(const std::string& folderGbk, const std::string& ending) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(fsPath(folderGbk), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    const std::string name = Os::utf8ToGbk(it->path().filename().string());
    if (name.size() < ending.size()) continue;
    bool match = true;
    for (size_t i = 0; i < ending.size(); ++i)
      match = match && std::tolower(static_cast<unsigned char>(name[name.size() - ending.size() + i])) ==
                           std::tolower(static_cast<unsigned char>(ending[i]));
    if (match) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int moveEvaluate(const SongOrigFeature& ref, const SongSingFeature& take, SongDiff& diffOut, ShowScore& showOut,
                 SongDiff* diffs, ShowScore* shows, int& count, int step, int refDelays, int takeDelays) {
  count = 0;
  if (!diffs || !shows) return 0;
  SongOrigFeature refCopy = ref;
  SongSingFeature takeCopy = take;
  for (int k = 1; k <= refDelays; ++k) {
    delay(refCopy.pitch, step);
    delay(refCopy.corePitch, step);
    evaluateOnce(refCopy, takeCopy, diffOut, showOut, diffs, shows, count);
  }
  refCopy = ref;
  takeCopy = take;
  for (int k = 0; k <= takeDelays; ++k) {
    evaluateOnce(refCopy, takeCopy, diffOut, showOut, diffs, shows, count);
    delay(takeCopy.pitch, step);
    delay(takeCopy.pitchCopy, step);
  }
  int best = 0;
  double bestFina = 0.0;
  for (int i = 0; i < count; ++i) {
    if (shows[i].dFina > bestFina) {
      bestFina = shows[i].dFina;
      best = i;
    }
  }
  if (count > 0) {
    diffOut = diffs[best];
    showOut = shows[best];
  }
  return 1;
}

}  // namespace tj

TUNEJUDGE_API int TJE_MoveEvaluate(SongDiff* diffOut, ShowScore* showOut, SongDiff* diffs, ShowScore* shows, int* count,
                                   int step, int refDelays, int takeDelays) {
  try {
    if (!diffOut || !showOut || !count) return 0;
    return tj::moveEvaluate(tj::engine().orig, tj::engine().sing, *diffOut, *showOut, diffs, shows, *count, step,
                            refDelays, takeDelays);
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_BatchFTOExtraction(const std::string& folderGbk) {
  try {
    std::string folder = folderGbk;
    if (folder.empty() || folder.back() != '/') folder += '/';
    for (const std::string& name : tj::filesEndingIn(folder, ".mid")) {
      SongOrigFeature record;
      if (tj::loadOrigFeatures(folder + name, record)) tj::writeFtoFile(folder + name, record);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

namespace tj {
namespace {

// The file name without folder and extension.
std::string titleOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.resize(dot);
  return title;
}

void appendListing(const std::string& listingGbk, const std::string& title) {
  std::ofstream out(fsPath(listingGbk), std::ios::app | std::ios::binary);
  char line[600];
  std::snprintf(line, sizeof line, "pitchs%02d %s\n", 1, title.c_str());
  out << line;
}

}  // namespace
}  // namespace tj

TUNEJUDGE_API int TJE_BatchProcessMid(const std::string& folderGbk) {
  try {
    std::string folder = folderGbk;
    if (folder.empty() || folder.back() != '/') folder += '/';
    const std::string listing = folder + "filename.txt";
    std::error_code ec;
    std::filesystem::remove(tj::fsPath(listing), ec);
    std::vector<TrainRecord> results;
    const std::vector<std::string> waves = tj::filesEndingIn(folder, ".wav");
    for (const std::string& package : tj::filesEndingIn(folder, ".dat")) {
      SongOrigFeature ref;
      if (!tj::loadOrigFeatures(folder + package, ref)) continue;
      ref.kind = 1;
      const std::string title = tj::titleOf(package);
      tj::appendListing(listing, title);
      const std::string prefix = title.substr(0, std::min<size_t>(6, title.size()));
      for (const std::string& take : waves) {
        // Recordings of the song's own singer are not compared.
        if (take.find("原唱") != std::string::npos) continue;
        if (take.substr(0, take.size() - 4).find(prefix) == std::string::npos) continue;
        const std::string path = folder + take;
        TJE_SetglStartTimeDiff(tj::startTimeDiffFromName(path));
        SongWorkspace workspace;
        CWave wave;
        workspace.loadWaveFile(path, wave);
        std::vector<float> mono;
        workspace.waveToMono(wave, mono);
        SongSingFeature sung;
        tj::extractSongFeatures(mono.data(), static_cast<int>(mono.size()),
                                static_cast<int>(wave.getFormat().nSamplesPerSec), sung, 1, 1);
        tj::appendListing(listing, tj::titleOf(take));
        SongDiff diffs[13];
        ShowScore shows[13];
        SongDiff diff;
        ShowScore show;
        int count = 0;
        tj::moveEvaluate(ref, sung, diff, show, diffs, shows, count, 2, 2, 10);
        TrainRecord r;
        r.dDiff = diff.dDiff;
        r.dVolDif = diff.dVolDif;
        r.dKeyDif = diff.dKeyDif;
        r.dPitDif = diff.dPitDif;
        r.dTempDif = diff.dTempDif;
        r.dTimbDif = diff.dTimbDif;
        r.nSampleShift = diff.nSampleShift;
        r.dDiff2 = show.dDiff;
        r.dBril = show.dBril;
        r.dChar = show.dChar;
        r.dFina = show.dFina;
        r.strName = tj::titleOf(take);
        results.push_back(r);
      }
    }
    tj::writeTrainData(folder + "BatchCompare.txt", results);
    return 1;
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_BatchProcess(const std::string& folderGbk, int labelMode) {
  try {
    std::string folder = folderGbk;
    if (folder.empty() || folder.back() != '/') folder += '/';
    // The label data these modes would read has no known layout; nothing is changed.
    if (labelMode) return 0;
    std::vector<SongOrigFeature> records;
    std::vector<std::string> names;
    for (const std::string& file : tj::filesEndingIn(folder, ".wav")) {
      SongWorkspace workspace;
      CWave wave;
      workspace.loadWaveFile(folder + file, wave);
      std::vector<float> mono;
      workspace.waveToMono(wave, mono);
      tj::extractOrigFeatures(mono.data(), static_cast<int>(mono.size()),
                              static_cast<int>(wave.getFormat().nSamplesPerSec), 1, 0);
      records.push_back(tj::engine().orig);
      names.push_back(tj::titleOf(file));
    }
    std::vector<TrainRecord> results;
    for (size_t i = 0; i < records.size(); ++i) {
      if (names[i].find("原唱") == std::string::npos) continue;
      for (size_t j = 0; j < records.size(); ++j) {
        SongSingFeature take;
        take.energy = records[j].energy;
        take.pitch = records[j].pitch;
        take.energyCopy = records[j].energyCopy;
        take.pitchCopy = records[j].corePitch;
        SongDiff diff;
        tj::compareWithAudioReference(records[i], take, diff);
        ShowScore show;
        tj::diffToShowScore(diff, show);
        TrainRecord r;
        r.dDiff = diff.dDiff;
        r.dVolDif = diff.dVolDif;
        r.dKeyDif = diff.dKeyDif;
        r.dPitDif = diff.dPitDif;
        r.dTempDif = diff.dTempDif;
        r.dTimbDif = diff.dTimbDif;
        r.nSampleShift = diff.nSampleShift;
        r.dDiff2 = show.dDiff;
        r.dBril = show.dBril;
        r.dChar = show.dChar;
        r.dFina = show.dFina;
        r.strName = names[i] + " VS " + names[j];
        results.push_back(r);
      }
    }
    tj::writeTrainData(folder + "BatchCompare.txt", results);
    return 1;
  } catch (...) {
    return 0;
  }
}
