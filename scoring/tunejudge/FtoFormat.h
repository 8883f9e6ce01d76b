#pragma once
// The layout of the pitch-track file ".fto", shared by every reader of it: the kind, the
// start-time difference, then five vectors, each a count and that many values. Header
// only, so a library reads the files without linking the engine.
#include <istream>
#include <locale>
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"

namespace tj {

// The path without its last four characters, plus ".fto".
inline std::string ftoName(const std::string& path) {
  return (path.size() < 4 ? std::string() : path.substr(0, path.size() - 4)) + ".fto";
}

namespace fto {

// Reads a count and that many values. The count is refused when the rest of the stream
// cannot hold it (each value takes at least two bytes), before anything is allocated.
inline bool readVector(std::istream& in, std::streamoff size, std::vector<float>& v) {
  unsigned long long count = 0;
  if (!(in >> count)) return false;
  const std::streamoff here = in.tellg();
  if (here < 0) return false;
  const unsigned long long left = static_cast<unsigned long long>(size - here);
  if (count > left / 2 + 1) return false;
  v.clear();
  for (unsigned long long i = 0; i < count; ++i) {
    float x = 0.0f;
    if (!(in >> x)) return false;
    v.push_back(x);
  }
  return true;
}

}  // namespace fto

// Reads the whole layout from a seekable stream in "C" number form into `out`, values as
// they stand (onset marks not resolved). False at the first failed read or at a count the
// rest of the stream cannot hold; `out` is then partly filled, so callers read into a
// fresh record.
inline bool parseFto(std::istream& in, SongOrigFeature& out) {
  in.imbue(std::locale::classic());
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || !in) return false;
  if (!(in >> out.kind >> out.startTimeDiff)) return false;
  for (std::vector<float>* v : {&out.onsetPitch, &out.energy, &out.pitch, &out.energyCopy, &out.corePitch})
    if (!fto::readVector(in, size, *v)) return false;
  return true;
}

}  // namespace tj
