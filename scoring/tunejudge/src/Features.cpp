// The reference record's loaders and the pitch-track file ".fto".
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"
#include "tunejudge/MidiMelody.h"
#include "tunejudge/SongPackage.h"

namespace tj {
namespace {

// Only s is lowered, so the suffix must be given in lower case.
bool endsWithNoCase(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// The count has its own line and the values the next, as in "2" then "1 2.5". An empty track is
// just "0", with no value line.
void writeVector(std::ostream& os, const std::vector<float>& v) {
  os << v.size() << "\n";
  if (v.empty()) return;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) os << " ";
    os << v[i];
  }
  os << "\n";
}

}  // namespace

// A value between 0 and 1 is replaced by its reciprocal, so 0.005 becomes 200, while 0, 1 and
// larger values stay. The results lie above 1, so a second pass changes nothing.
void resolveOnsetMarks(std::vector<float>& v) {
  for (float& x : v)
    if (x > 0.000001f && x < 0.999999f) x = 1.0f / x;
}

int readFtoFile(const std::string& path, SongOrigFeature& target) {
  std::ifstream in(fsPath(ftoName(path)), std::ios::in | std::ios::binary);
  if (!in.is_open()) return 0;
  // Parsing into a separate record leaves target and the start-time difference untouched when the
  // file is malformed.
  SongOrigFeature fresh;
  if (!parseFto(in, fresh)) return 0;
  resolveOnsetMarks(fresh.pitch);
  const double diff = std::trunc(static_cast<double>(fresh.startTimeDiff));
  // The comparisons are also false for NaN, so it becomes 0 like values out of range, whose cast
  // to int would be undefined.
  TJE_SetglStartTimeDiff(diff > -2147483648.0 && diff < 2147483647.0 ? static_cast<int>(diff) : 0);
  target = std::move(fresh);
  return 1;
}

int writeFtoFile(const std::string& path, const SongOrigFeature& record) {
  std::ofstream out(fsPath(ftoName(path)), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out.is_open()) return 0;
  std::ostringstream os;
  os.imbue(std::locale::classic());
  // The first line is 1 only if the path given here ends in ".mid"; record.kind is not consulted.
  os << (endsWithNoCase(path, ".mid") ? 1 : 0) << "\n" << record.startTimeDiff << "\n";
  for (const std::vector<float>* v :
       {&record.onsetPitch, &record.energy, &record.pitch, &record.energyCopy, &record.corePitch})
    writeVector(os, *v);
  out << os.str();
  return 1;
}

int loadMidiOrPackage(const std::string& path, SongOrigFeature& record) {
  // The MIDI file beside the package, or the package's MIDI section in a temporary file.
  // The name carries the process and a load count, so that two loads of packages with
  // the same title (in this process or another) never share, and delete, one file.
  static std::atomic<unsigned> loads{0};
  // For "song.dat", process 41 and the first load, the name ends in "song.41-1.tmp".
  std::string name = tempFilePath(path, "." + std::to_string(::getpid()) + "-" + std::to_string(++loads) + ".tmp");
  {
    SongPackageReader reader;
    SongPackageHeader header{};
    reader.openSongPackage(path, name, &header, nullptr, nullptr);
  }
  {
    MidiMelodyExtractor extractor(name, "tNC");
    extractor.run();
    extractor.result(record);
  }
  // The copies are taken before resolveOnsetMarks, so onsetPitch keeps the marks below 1 while
  // pitch gets them resolved.
  record.onsetPitch = record.pitch;
  record.energyCopy = record.energy;
  // Only a temporary file may be deleted. If name now refers to the MIDI file beside the package,
  // it has another ending and stays.
  if (endsWithNoCase(name, ".tmp")) {
    std::error_code ec;
    std::filesystem::remove(fsPath(name), ec);
  }
  resolveOnsetMarks(record.pitch);
  return 1;
}

// The ending alone picks the loader; with any other ending the record is left as it was.
int loadOrigFeatures(const std::string& path, SongOrigFeature& record) {
  if (endsWithNoCase(path, ".dat") || endsWithNoCase(path, ".mid")) return loadMidiOrPackage(path, record);
  if (endsWithNoCase(path, ".fto")) return readFtoFile(path, record);
  return 0;
}

}  // namespace tj

TUNEJUDGE_API int TJE_ReadSongOrigFeatureFromTXT(const char* path) {
  try {
    return path ? tj::loadOrigFeatures(path, tj::engine().orig) : 0;
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_WriteSongOrigFeatureToTXT(const char* path) {
  try {
    return path ? tj::writeFtoFile(path, tj::engine().orig) : 0;
  } catch (...) {
    return 0;
  }
}
