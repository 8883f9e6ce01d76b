// The reference record's loaders and the pitch-track file ".fto".
#include <cctype>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

namespace tj {
namespace {

bool endsWithNoCase(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

void writeVector(std::ostream& os, const std::vector<float>& v) {
  os << v.size() << "\n";
  if (v.empty()) return;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) os << " ";
    os << v[i];
  }
  os << "\n";
}

// Reads a count and that many values. The count is refused when the rest of the file
// cannot hold it (each value takes at least two bytes), before anything is allocated.
bool readVector(std::istream& in, std::streamoff fileSize, std::vector<float>& v) {
  unsigned long long count = 0;
  if (!(in >> count)) return false;
  const std::streamoff here = in.tellg();
  if (here < 0) return false;
  const unsigned long long left = static_cast<unsigned long long>(fileSize - here);
  if (count > left / 2 + 1) return false;
  v.clear();
  for (unsigned long long i = 0; i < count; ++i) {
    float x = 0.0f;
    if (!(in >> x)) return false;
    v.push_back(x);
  }
  return true;
}

}  // namespace

std::string ftoName(const std::string& path) {
  return (path.size() < 4 ? std::string() : path.substr(0, path.size() - 4)) + ".fto";
}

void resolveOnsetMarks(std::vector<float>& v) {
  for (float& x : v)
    if (x > 0.000001f && x < 0.999999f) x = 1.0f / x;
}

int readFtoFile(const std::string& path, SongOrigFeature& target) {
  std::ifstream in(fsPath(ftoName(path)), std::ios::in | std::ios::binary);
  if (!in.is_open()) return 0;
  in.imbue(std::locale::classic());
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) return 0;

  SongOrigFeature fresh;
  if (!(in >> fresh.kind >> fresh.startTimeDiff)) return 0;
  for (std::vector<float>* v : {&fresh.onsetPitch, &fresh.energy, &fresh.pitch, &fresh.energyCopy, &fresh.corePitch})
    if (!readVector(in, size, *v)) return 0;
  resolveOnsetMarks(fresh.pitch);
  const double diff = std::trunc(static_cast<double>(fresh.startTimeDiff));
  TJE_SetglStartTimeDiff(diff > -2147483648.0 && diff < 2147483647.0 ? static_cast<int>(diff) : 0);
  target = std::move(fresh);
  return 1;
}

int writeFtoFile(const std::string& path, const SongOrigFeature& record) {
  std::ofstream out(fsPath(ftoName(path)), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out.is_open()) return 0;
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << (endsWithNoCase(path, ".mid") ? 1 : 0) << "\n" << record.startTimeDiff << "\n";
  for (const std::vector<float>* v :
       {&record.onsetPitch, &record.energy, &record.pitch, &record.energyCopy, &record.corePitch})
    writeVector(os, *v);
  out << os.str();
  return 1;
}

int loadMidiOrPackage(const std::string&, SongOrigFeature&) { return 0; }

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
