// The offline tools: the alignment search over reference and take delays, the folder walks
// and the batch comparisons.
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

// Compares sung takes with references and turns each difference into a shown score, for one pair
// held in the engine or for whole folders of files. The folder tools pick file names by pattern,
// load both sides into feature records, compare them and gather one TrainRecord per comparison,
// written at the end in one go. The alignment search delays one side at a time by putting frames
// of 1.0, meaning no pitch, in front of its pitch tracks, and keeps the delay with the highest
// dFina. Engine state is shared: the start-time difference must be set before a take is extracted,
// and reference extraction overwrites the engine's own record. Each exported function turns an
// exception into a return of 0.
void delay(std::vector<float>& v, int frames) { v.insert(v.begin(), static_cast<size_t>(std::max(0, frames)), 1.0f); }

// Appends one result to both arrays at index count and advances it; the caller guarantees the
// room. The kind of the reference chooses the comparison.
void evaluateOnce(const SongOrigFeature& ref, const SongSingFeature& take, SongDiff& diffOut, ShowScore& showOut,
                  SongDiff* diffs, ShowScore* shows, int& count) {
  int ok = 1;
  if (ref.kind == 0)
    ok = compareWithAudioReference(ref, take, diffOut);
  else if (ref.kind == 1)
    ok = compareWithMidiReference(ref, take, diffOut);
  // diffToShowScore leaves its target untouched when it returns 0, so without this reset a failed
  // comparison could carry the scores of the delay before it.
  if (!ok) showOut = ShowScore();
  diffs[count] = diffOut;
  diffToShowScore(diffOut, showOut);
  shows[count] = showOut;
  ++count;
}

// A GBK text as one code per character: a double-byte character as lead * 256 + trail, a
// single byte folded to lower case.
std::vector<unsigned> gbkUnits(const std::string& s) {
  std::vector<unsigned> units;
  units.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (Os::gbkCharLength(s, i) == 2) {
      // The trail byte is taken here and skipped by the loop. It can lie in the range of ASCII
      // letters, so it must not be case-folded. Bytes D4 AD, for example, become 212 * 256 + 173 =
      // 54445, and a search over such units cannot match from the middle of a character.
      units.push_back(c * 256u + static_cast<unsigned char>(s[++i]));
    } else {
      units.push_back(static_cast<unsigned>(std::tolower(c)));
    }
  }
  return units;
}

}  // namespace

// Reads the digits between the first "_d" and the next underscore: "a_d250_b.wav" gives 250. The
// closing underscore is required, so "a_d250.wav" gives 0, as does any character between them that
// is not a digit, a minus sign included.
int startTimeDiffFromName(const std::string& path) {
  const size_t d = path.find("_d");
  if (d == std::string::npos) return 0;
  const size_t end = path.find('_', d + 2);
  if (end == std::string::npos) return 0;
  long long value = 0;
  for (size_t i = d + 2; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(path[i]))) return 0;
    // Clamping at every digit keeps the value within int, and the next step, at most ten times
    // that plus 9, within long long.
    value = std::min<long long>(value * 10 + (path[i] - '0'), 0x7FFFFFFF);
  }
  return static_cast<int>(value);
}

// The pieces are the fixed parts of a name, with any text allowed between neighbours: {"", ".mid"}
// accepts every name ending in ".mid", in either case. A single piece must equal the whole name,
// and an empty pattern accepts only an empty name.
bool matchesPattern(const std::string& nameGbk, const NamePattern& pattern) {
  if (pattern.empty()) return nameGbk.empty();
  const std::vector<unsigned> name = gbkUnits(nameGbk);
  std::vector<std::vector<unsigned>> pieces;
  for (const std::string& piece : pattern) pieces.push_back(gbkUnits(piece));
  if (pieces.size() == 1) return name == pieces[0];
  const std::vector<unsigned>& head = pieces.front();
  const std::vector<unsigned>& tail = pieces.back();
  // Head and tail may not share characters: {"ab", "ba"} refuses "aba". The check also keeps the
  // iterators below inside the name.
  if (name.size() < head.size() + tail.size()) return false;
  if (!std::equal(head.begin(), head.end(), name.begin())) return false;
  if (!std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()))) return false;
  // The middle pieces in order, each as early as it stands, between head and tail.
  auto at = name.begin() + static_cast<std::ptrdiff_t>(head.size());
  const auto limit = name.end() - static_cast<std::ptrdiff_t>(tail.size());
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    at = std::search(at, limit, pieces[i].begin(), pieces[i].end());
    // An empty piece is found at once wherever the search stands, even at the limit, so only a
    // piece with content counts as missing there. Taking the earliest place leaves the most room
    // for later pieces.
    if (at == limit && !pieces[i].empty()) return false;
    at += static_cast<std::ptrdiff_t>(pieces[i].size());
  }
  return true;
}

std::vector<std::string> filesMatching(const std::string& folderGbk, const NamePattern& pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code forms do not throw on file system errors: a folder that cannot be opened gives
  // an empty list, and an error on the way ends the walk with the names found so far.
  for (std::filesystem::directory_iterator it(fsPath(folderGbk), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    const std::string onDisk = it->path().filename().string();
    const std::string name = Os::utf8ToGbk(onDisk);
    // Callers reopen files by their GBK name, so a name that does not survive the round trip to
    // GBK and back is left out; it would lead to a different path.
    if (name.empty() || Os::gbkToUtf8(name) != onDisk) continue;
    if (matchesPattern(name, pattern)) names.push_back(name);
  }
  // Directory order is unspecified; sorting by bytes makes the order of the results repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string gbkPrefix(const std::string& gbk, size_t bytes) { return Os::cutGbk(gbk, bytes); }

// Makes refDelays + takeDelays + 1 evaluations when neither is negative, and both arrays must hold
// that many. With step 2 and delays 2 and 10, entries 0 and 1 have the reference 2 and 4 frames
// late, entry 2 has no delay, and entries 3 to 12 have the take 2 to 20 frames late.
int moveEvaluate(const SongOrigFeature& ref, const SongSingFeature& take, SongDiff& diffOut, ShowScore& showOut,
                 SongDiff* diffs, ShowScore* shows, int& count, int step, int refDelays, int takeDelays) {
  count = 0;
  if (!diffs || !shows) return 0;
  SongOrigFeature refCopy = ref;
  SongSingFeature takeCopy = take;
  for (int k = 1; k <= refDelays; ++k) {
    // The delay adds up from round to round, since the copy is not reset. Only the pitch tracks
    // move; the energy tracks stay in place.
    delay(refCopy.pitch, step);
    delay(refCopy.corePitch, step);
    evaluateOnce(refCopy, takeCopy, diffOut, showOut, diffs, shows, count);
  }
  refCopy = ref;
  takeCopy = take;
  // Evaluates before delaying, so the undelayed pair is covered here and the loop above can start
  // at one step.
  for (int k = 0; k <= takeDelays; ++k) {
    evaluateOnce(refCopy, takeCopy, diffOut, showOut, diffs, shows, count);
    delay(takeCopy.pitch, step);
    delay(takeCopy.pitchCopy, step);
  }
  int best = 0;
  double bestFina = 0.0;
  for (int i = 0; i < count; ++i) {
    // The strict comparison keeps the earliest entry on a tie; when no dFina is above 0, entry 0
    // is the result.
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

namespace tj {
namespace {

std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The file name without folder and extension.
std::string titleOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.resize(dot);
  return title;
}

// Opens the file for appending on each call, so a caller that wants a fresh listing must delete
// the old one first.
void appendListing(const std::string& listingGbk, const std::string& title) {
  std::ofstream out(fsPath(listingGbk), std::ios::app | std::ios::binary);
  char line[600];
  std::snprintf(line, sizeof line, "pitchs%02d %s\n", 1, title.c_str());
  out << line;
}

TrainRecord trainRecordOf(const SongDiff& diff, const ShowScore& show, const std::string& name) {
  TrainRecord r;
  r.dDiff = diff.dDiff;
  r.dVolDif = diff.dVolDif;
  r.dKeyDif = diff.dKeyDif;
  r.dPitDif = diff.dPitDif;
  r.dTempDif = diff.dTempDif;
  r.dTimbDif = diff.dTimbDif;
  r.nSampleShift = diff.nSampleShift;
  // Both inputs have a dDiff; the one from the shown score goes into dDiff2.
  r.dDiff2 = show.dDiff;
  r.dBril = show.dBril;
  r.dChar = show.dChar;
  r.dFina = show.dFina;
  r.strName = name;
  return r;
}

// A WAV file as mono floats; a file that breaks the RIFF layout throws.
std::vector<float> monoSamples(const std::string& pathGbk, int& rate) {
  SongWorkspace workspace;
  CWave wave;
  workspace.loadWaveFile(pathGbk, wave);
  std::vector<float> mono;
  // The track stays empty for a sound that is not 8 or 16 bits with one or two channels.
  workspace.waveToMono(wave, mono);
  rate = static_cast<int>(wave.getFormat().nSamplesPerSec);
  return mono;
}

// One run of a label tool. The engine's training records are emptied for the run and
// replaced only by what it gathers: a run that gathers none, fails or throws leaves the
// engine's records and the training-data file as they were.
class LabelRun {
 public:
  explicit LabelRun(const std::string& folder) : m_params(engine().params) {
    m_params.strLabelDataPath = folder + "LableData.dat";
    // Swapping with an empty vector sets the records aside without copying them.
    m_previous.swap(m_params.vTrainSet);
  }
  ~LabelRun() {
    // Runs on early returns and exceptions too, which is how an unfinished run gets the old
    // records back. The label path set by the constructor is not restored.
    if (!m_kept) m_params.vTrainSet.swap(m_previous);
  }
  LabelRun(const LabelRun&) = delete;
  LabelRun& operator=(const LabelRun&) = delete;

  // Writes the gathered records to the training-data file; 1.
  int finish() {
    if (m_params.vTrainSet.empty()) return 1;
    m_kept = true;
    writeTrainData(m_params.strTrainDataPath, m_params.vTrainSet);
    return 1;
  }

 private:
  EvalParams& m_params;
  std::vector<TrainRecord> m_previous;
  bool m_kept = false;
};

}  // namespace
}  // namespace tj

TUNEJUDGE_API int TJE_MoveEvaluate(SongDiff* diffOut, ShowScore* showOut, SongDiff* diffs, ShowScore* shows, int* count,
                                   int step, int refDelays, int takeDelays) {
  try {
    // These pointers become references in the call below, so they are checked here; moveEvaluate
    // itself checks the two arrays, after setting count to 0.
    if (!diffOut || !showOut || !count) return 0;
    return tj::moveEvaluate(tj::engine().orig, tj::engine().sing, *diffOut, *showOut, diffs, shows, *count, step,
                            refDelays, takeDelays);
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_BatchFTOExtraction(const std::string& folderGbk) {
  try {
    const std::string folder = tj::withSlash(folderGbk);
    for (const std::string& name : tj::filesMatching(folder, {"", ".mid"})) {
      SongOrigFeature record;
      if (tj::loadOrigFeatures(folder + name, record)) tj::writeFtoFile(folder + name, record);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_BatchProcessMid(const std::string& folderGbk) {
  try {
    const std::string folder = tj::withSlash(folderGbk);
    const std::string listing = folder + "filename.txt";
    std::error_code ec;
    std::filesystem::remove(tj::fsPath(listing), ec);
    std::vector<TrainRecord> results;
    for (const std::string& package : tj::filesMatching(folder, {"", ".dat"})) {
      SongOrigFeature ref;
      if (!tj::loadOrigFeatures(folder + package, ref)) continue;
      // evaluateOnce chooses by kind, so this sends every package through the MIDI comparison.
      ref.kind = 1;
      const std::string title = tj::titleOf(package);
      tj::appendListing(listing, title);
      // A take belongs to a song when its name contains the first 6 bytes of the title, at most
      // three double-byte characters, at any place. Songs that share this beginning share their
      // takes.
      for (const std::string& take : tj::filesMatching(folder, {"", tj::gbkPrefix(title, 6), ".wav"})) {
        // Recordings of the song's own singer are not compared.
        if (tj::matchesPattern(take, {"", "原唱", ""})) continue;
        const std::string path = folder + take;
        // Must come before the extraction, which shifts the samples by this value: 250 at 8000 Hz
        // gives (250 * 8000 + 500) / 1000 = 2000 samples. A name without a delay sets 0, which
        // clears the value of the previous take.
        TJE_SetglStartTimeDiff(tj::startTimeDiffFromName(path));
        int rate = 0;
        const std::vector<float> mono = tj::monoSamples(path, rate);
        SongSingFeature sung;
        tj::extractSongFeatures(mono.data(), static_cast<int>(mono.size()), rate, sung, 1, 1);
        tj::appendListing(listing, tj::titleOf(take));
        // Room for the search below: 2 reference delays, the undelayed pair and 10 take delays.
        SongDiff diffs[13];
        ShowScore shows[13];
        SongDiff diff;
        ShowScore show;
        int count = 0;
        tj::moveEvaluate(ref, sung, diff, show, diffs, shows, count, 2, 2, 10);
        results.push_back(tj::trainRecordOf(diff, show, tj::titleOf(take)));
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
    const std::string folder = tj::withSlash(folderGbk);
    if (labelMode) {
      // Lives to the end of this branch, so each return inside it passes through the destructor.
      tj::LabelRun run(folder);
      const std::vector<std::string> labelled = tj::filesMatching(folder, {"", "原唱", ".wav"});
      if (!labelled.empty()) {
        int rate = 0;
        tj::monoSamples(folder + labelled.front(), rate);
        // The label data that would give a recording its training record has no known layout.
        return 0;
      }
      return run.finish();
    }
    // Every recording is extracted once up front, because each serves in several pairs below.
    std::vector<SongOrigFeature> records;
    std::vector<std::string> names;
    for (const std::string& file : tj::filesMatching(folder, {"", ".wav"})) {
      int rate = 0;
      const std::vector<float> mono = tj::monoSamples(folder + file, rate);
      tj::extractOrigFeatures(mono.data(), static_cast<int>(mono.size()), rate, 1, 0);
      // The extraction fills the engine's reference record, so it is copied out before the next
      // file overwrites it.
      records.push_back(tj::engine().orig);
      names.push_back(tj::titleOf(file));
    }
    std::vector<TrainRecord> results;
    for (size_t i = 0; i < records.size(); ++i) {
      if (!tj::matchesPattern(names[i], {"", "原唱", ""})) continue;
      // The reference is also compared with itself; 5 recordings with 2 references among them give
      // 10 records.
      for (size_t j = 0; j < records.size(); ++j) {
        SongSingFeature take;
        take.energy = records[j].energy;
        take.pitch = records[j].pitch;
        take.energyCopy = records[j].energyCopy;
        take.pitchCopy = records[j].corePitch;
        SongDiff diff;
        // A single comparison without the delay search. A failed one still yields a record, with
        // its differences at 1000.0.
        tj::compareWithAudioReference(records[i], take, diff);
        ShowScore show;
        tj::diffToShowScore(diff, show);
        results.push_back(tj::trainRecordOf(diff, show, names[i] + " VS " + names[j]));
      }
    }
    tj::writeTrainData(folder + "BatchCompare.txt", results);
    return 1;
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_GetTrainData(const std::string& folderGbk) {
  try {
    const std::string folder = tj::withSlash(folderGbk);
    // Created before the folder is searched, so the records come back even when the search throws.
    tj::LabelRun run(folder);
    // As in label mode: the label data for a melody's training record has no known layout.
    if (!tj::filesMatching(folder, {"", "原唱", ".mid"}).empty()) return 0;
    return run.finish();
  } catch (...) {
    return 0;
  }
}
