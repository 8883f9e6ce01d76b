// The pitch-track and lyric reader's process-wide state and its exports.
#include "tracklens/TrackLens.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Lyric.h"
#include "basekit/CUtility.h"
#include "oskit/Text.h"
#include "tunejudge/FtoFormat.h"

namespace tracklens {
namespace {

// Keeps one process-wide State with the loaded pitch curve, the lyric words and the view settings,
// and draws frames from it. setFtoFile turns a reference track into curve values, and setLyricFile
// flattens the parsed sentences into a word list and fills the caller's table. curFrame maps a
// playback time to a window of 50 ms columns, fills the record and leaves the note columns and
// cursor that ftoType walks afterwards. A frame needs a loaded track, while lyrics are optional.
// The exports at the end wrap these functions, and those that may throw catch everything.
constexpr int kMaxWords = 128;
// One less than the 128 units of szText, to leave room for the NUL.
constexpr int kMaxTextUnits = 127;
constexpr int kMaxColumns = 1024;
constexpr int kMaxSentenceEnds = 10;
// 1024 pairs of two floats fill the 8192-byte table.
constexpr int kMaxSpans = 1024;

// The window has no message boxes: its reports go to standard error, in UTF-8.
void report(const char* utf8) { std::fprintf(stderr, "tracklens: %s\n", utf8); }

// Truncation toward zero as the x86 converter does it: a value no int holds gives INT_MIN.
int truncInt(double v) {
  // Written as a negated range test so that NaN, which fails every comparison, also lands here.
  // Casting such values would be undefined.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int>(v);
}

// Callers pass paths in GBK, while file access here uses UTF-8.
std::string fsPath(const char* gbk) {
  std::string utf8;
  Co::CUtility::mbc2utf(gbk, utf8);
  return utf8;
}

bool exists(const std::string& utf8) { return !utf8.empty() && ::access(utf8.c_str(), F_OK) == 0; }

}  // namespace

// Holds the reference record of the last pitch track read.
class CTJ_EvaluatingEngine {
 public:
  enum class Read { Ok, NotOpened, Malformed };

  // Reads the ".fto" named after `pathGbk` into a fresh record; the held one changes
  // only when the whole file reads.
  Read readFto(const std::string& pathGbk) {
    std::ifstream in(fsPath(tj::ftoName(pathGbk).c_str()), std::ios::in | std::ios::binary);
    if (!in.is_open()) return Read::NotOpened;
    SongOrigFeature fresh;
    if (!tj::parseFto(in, fresh)) return Read::Malformed;
    // Reached after a complete parse; until then the new data sits in a local record.
    m_songOrigFeature = std::move(fresh);
    return Read::Ok;
  }

  SongOrigFeature m_songOrigFeature;
};

namespace {

struct Word {
  std::string text;  // GBK
  float start = 0.0f;
  float end = 0.0f;
};

struct State {
  int pixelsPerUnit = 8;
  int screenWidth = 640;
  int startLinePos = 0;

  CTJ_EvaluatingEngine engine;
  SongOrigFeature loaded;
  std::vector<float> curve;
  float curveMax = 0.0f;
  // 2^32 is the starting value for the search of the minimum and remains if no curve value is
  // positive.
  float curveMinPositive = 4294967296.0f;
  bool isLoaded = false;

  std::vector<LyricSentence> sentences;
  std::vector<Word> words;
  std::vector<float> sentenceStarts;
  std::vector<float> sentenceEnds;

  // Columns where the visible words start, rebuilt by each curFrame. The cursor marks the next one
  // that ftoType compares with.
  int noteColumns[kMaxWords] = {};
  int noteCount = 0;
  int cursor = 0;

  void clearLyric() {
    sentences.clear();
    words.clear();
    sentenceStarts.clear();
    sentenceEnds.clear();
  }

  // Past the list's end the note columns read 0.
  int noteAt(int i) const { return i >= 0 && i < noteCount ? noteColumns[i] : 0; }
};

State& state() {
  // Built on first use, so it is ready even for a call made while other statics are being
  // initialised.
  static State s;
  return s;
}

int ftoType(int column, float value) {
  State& s = state();
  // Curve values are absolute, so the calls from curFrame end here and leave the cursor alone. A
  // negative value passed to GetFTOType walks the notes.
  if (value >= 0.0f || std::isnan(value)) return 1;
  const int n = s.noteAt(s.cursor);
  // A note column of 0 can be a real note at the left edge, so the list counts as used up when the
  // next entry reads 0 too.
  if (column < n || (n == 0 && s.noteAt(s.cursor + 1) == 0)) return 2;
  while (s.cursor + 1 < s.noteCount && s.noteAt(s.cursor + 1) < column) ++s.cursor;
  // A column within one of the note is its start, and the cursor then moves on so that the note
  // matches once. With notes at 5 and 12, columns 4, 5, 6 and 12 give 2, 0, 2 and 0. Columns must
  // therefore be asked in rising order. The long long difference cannot overflow.
  if (std::llabs(static_cast<long long>(column) - s.noteAt(s.cursor)) <= 1) {
    if (s.cursor < s.noteCount) ++s.cursor;
    return 0;
  }
  return 2;
}

// GBK text of the visible words as NUL-terminated UTF-16, cut at 127 units without
// splitting a surrogate pair.
void storeText(const std::string& gbk, char16_t* out) {
  std::wstring wide;
  Co::CUtility::mbc2wc(gbk.c_str(), wide);
  std::u16string u16 = Os::wideToUtf16(wide);
  size_t n = std::min<size_t>(u16.size(), kMaxTextUnits);
  // If the last unit kept is the first half of a surrogate pair, it is dropped as well.
  if (n < u16.size() && n > 0 && u16[n - 1] >= 0xD800 && u16[n - 1] <= 0xDBFF) --n;
  std::memcpy(out, u16.data(), n * sizeof(char16_t));
  out[n] = u'\0';
}

bool curFrame(int timeMs, PitchFrame* out) {
  State& s = state();
  if (!s.isLoaded || !out) return false;
  const int ppu = s.pixelsPerUnit;
  // The scale is a divisor below, and SetPixelPerUnit stores zero and negative values too.
  if (ppu <= 0) return false;

  std::memset(out->szText, 0, sizeof out->szText);
  std::memset(out->nWordX, 0, sizeof out->nWordX);
  std::memset(out->fPitch, 0, sizeof out->fPitch);
  std::memset(out->nSentenceEnd, 0, sizeof out->nSentenceEnd);
  std::memset(s.noteColumns, 0, sizeof s.noteColumns);
  s.noteCount = 0;

  const int t = truncInt(static_cast<double>(timeMs) - static_cast<double>(s.startLinePos) * 50.0 / ppu);
  // 525 / 50 + 0.5 gives frame 11. The remainder is 10.5 - 11 = -0.5, so nShift is -4 pixels.
  const int frame = truncInt(t / 50.0 + 0.5);
  const float frac = static_cast<float>(t / 50.0 - frame);
  out->nShift = truncInt(static_cast<float>(ppu) * frac);
  const float left = static_cast<float>(frame) * 50.0f / 1000.0f;
  // A second has 20 columns. With a width of 640 and 8 pixels per unit the window is 4 seconds
  // wide, here from 0.55 to 4.55.
  const float right = left + static_cast<float>(s.screenWidth) / (static_cast<float>(ppu) * 20.0f);

  int ends = 0;
  for (float end : s.sentenceEnds) {
    if (ends >= kMaxSentenceEnds) break;
    // Only ends strictly inside the window are stored, ten at most; the sentinel ends at 2^31
    // seconds lie far outside it.
    if (left < end && end < right) out->nSentenceEnd[ends++] = truncInt((end - left) * ppu * 20.0f);
  }

  std::string text;
  int visible = 0;
  for (const Word& w : s.words) {
    // Stopping here relies on the words being in order of their start times.
    if (w.start > right) break;
    if (w.end < left) continue;
    if (text.size() < 4 * kMaxTextUnits) text += w.text;
    if (visible < kMaxWords) {
      // A word at 1.55 with the left edge at 0.55 gives x = 160 and note column 20. A word that
      // began before the left edge gets a negative x.
      const int x = truncInt(static_cast<double>((w.start - left) * ppu * 1000.0f / 50.0f) + 0.5);
      out->nWordX[visible] = x;
      s.noteColumns[visible] = truncInt(static_cast<double>(x) / ppu + 0.5);
    }
    ++visible;
  }
  storeText(text, out->szText);
  // visible goes on counting past the arrays' size, so it is limited here.
  s.noteCount = std::min(visible, kMaxWords);

  // A first word that began left of the window is passed over, since its start is not on screen.
  // This must be set before the column loop, which calls ftoType.
  s.cursor = visible > 0 && s.noteColumns[0] < 0 ? 1 : 0;

  const float columns = static_cast<float>(s.screenWidth) / static_cast<float>(ppu);
  for (int col = 0; col < kMaxColumns && static_cast<float>(col) < columns; ++col) {
    // Computed as long long, because frame plus column could overflow an int at extreme times.
    // Columns before or after the track keep pitch 0.
    const long long index = static_cast<long long>(frame) + col;
    if (index < 0 || index >= static_cast<long long>(s.curve.size())) continue;
    const float value = s.curve[static_cast<size_t>(index)];
    out->fPitch[col] = value;
    out->nType[col] = ftoType(col, value);
  }
  return true;
}

int setFtoFile(const char* path, FtoSummary* out) {
  if (!path || !*path) {
    report(u8"文件路径为空");
    return 0;
  }
  // This tests the path as given, while readFto opens the ".fto" name made from it, so opening can
  // still fail below with the same answer 2.
  if (!exists(fsPath(path))) {
    report(u8"文件无法打开");
    return 2;
  }
  State& s = state();
  const CTJ_EvaluatingEngine::Read read = s.engine.readFto(path);
  if (read == CTJ_EvaluatingEngine::Read::NotOpened) {
    report(u8"文件无法打开");
    return 2;
  }
  if (read != CTJ_EvaluatingEngine::Read::Ok) {
    report(u8"设定fto文件出错");
    return 3;
  }
  const SongOrigFeature& f = s.engine.m_songOrigFeature;
  std::vector<float> curve;
  curve.reserve(f.pitch.size());
  float largest = 0.0f, smallest = 4294967296.0f;
  for (float v : f.pitch) {
    // 440 gives about 52.87 and 1 gives 0; 0.5 would give -6.02 and becomes 6.02. A pitch of 0
    // gives infinity.
    const float c = std::fabs(20.0f * std::log10(v));
    curve.push_back(c);
    if (c > largest) largest = c;
    if (c > 0.0f && c < smallest) smallest = c;
  }
  // Curve and copy are completed before the state is touched, so running out of memory here leaves
  // the drawn track as it was.
  SongOrigFeature copy = f;
  s.loaded = std::move(copy);
  s.curve = std::move(curve);
  s.curveMax = largest;
  s.curveMinPositive = smallest;
  if (out) {
    out->fMax = largest;
    out->fMinPos = smallest;
    out->fStartMs = f.startTimeDiff * 1000.0f;
    // A track that starts at 1500 ms and has 3 frames ends at 1650.
    out->fEndMs = out->fStartMs + static_cast<float>(f.pitch.size()) * 50.0f;
    out->fReserved = 0.0f;
  }
  s.isLoaded = true;
  return 1;
}

std::string readWhole(const std::string& utf8Path) {
  // A file that cannot be opened gives an empty string.
  std::ifstream in(utf8Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int setLyricFile(const char* path, LyricSentenceTable* out) {
  if (!path || !*path) return 0;
  const std::string file = fsPath(path);
  if (!exists(file)) return 2;
  State& s = state();
  // The old lyric goes before the new one is parsed, so a refused XML leaves none, unlike a
  // refused pitch track. The early returns above keep it.
  s.clearLyric();
  if (out) std::memset(out, 0, sizeof *out);

  std::vector<LyricSentence> sentences;
  if (!parseLyric(readWhole(file), scrambleKey(file), sentences)) {
    report("Cannot process the xml file.");
    return 1;
  }
  // Each sentinel has one time and no text, so it adds a row to the table but no word. Three
  // sentences fill rows 0 to 2, and rows 3 and 4 hold 2^31.
  for (int i = 0; i < 2; ++i) {
    LyricSentence sentinel;
    sentinel.starts.push_back(kSentinelTime);
    sentinel.ends.push_back(kSentinelTime);
    sentences.push_back(std::move(sentinel));
  }
  std::vector<Word> words;
  std::vector<float> starts, ends;
  for (const LyricSentence& sentence : sentences) {
    for (size_t k = 0; k < sentence.texts.size(); ++k)
      words.push_back(Word{sentence.texts[k], sentence.starts[k], sentence.ends[k]});
    // front() and back() need at least one time: parseLyric drops sentences without words, and the
    // sentinels carry one each.
    starts.push_back(sentence.starts.front());
    ends.push_back(sentence.ends.back());
  }
  // Sentences past the table's 1024 rows are left out of it but stay in the state.
  if (out)
    for (size_t i = 0; i < starts.size() && i < static_cast<size_t>(kMaxSpans); ++i) {
      out->fTime[i][0] = starts[i];
      out->fTime[i][1] = ends[i];
    }
  s.sentences = std::move(sentences);
  s.words = std::move(words);
  s.sentenceStarts = std::move(starts);
  s.sentenceEnds = std::move(ends);
  return 1;
}

}  // namespace
}  // namespace tracklens

using tracklens::state;

TRACKLENS_API int SetPixelPerUnit(int pixels) {
  // The value is stored all the same, and GetCurFrame returns false until a positive one is set.
  if (pixels <= 0) tracklens::report("pixels per unit not positive: no frame is drawn until it is");
  return state().pixelsPerUnit = pixels;
}

TRACKLENS_API int SetScreenWidth(int pixels) { return state().screenWidth = pixels; }

TRACKLENS_API int SetStartLinePosInPixels(int pixels) { return state().startLinePos = pixels; }

// Exceptions must not leave an extern "C" function, so a failure such as lack of memory is
// reported as a failed load.
TRACKLENS_API int SetFTOFile(const char* path, FtoSummary* out) {
  try {
    return tracklens::setFtoFile(path, out);
  } catch (...) {
    tracklens::report(u8"设定fto文件出错");
    return 3;
  }
}

TRACKLENS_API int SetLyricFile(const char* path, LyricSentenceTable* out) {
  try {
    return tracklens::setLyricFile(path, out);
  } catch (...) {
    // A failure halfway ends like unreadable XML: no lyric is held and the answer is 1.
    state().clearLyric();
    tracklens::report("Cannot process the xml file.");
    return 1;
  }
}

TRACKLENS_API bool GetCurFrame(int timeMs, PitchFrame* out) {
  try {
    return tracklens::curFrame(timeMs, out);
  } catch (...) {
    return false;
  }
}

TRACKLENS_API int GetFTOType(int column, float value) { return tracklens::ftoType(column, value); }

TRACKLENS_API bool GetFTOWavSet(SongOrigFeature* out) {
  try {
    // Without a loaded track the caller's record keeps what it held.
    if (out && state().isLoaded) *out = state().loaded;
  } catch (...) {
  }
  return true;
}

// GetCurFrame then returns false until a SetFTOFile call succeeds; a refused file does not set the
// flag again.
TRACKLENS_API void ClearFTOState() { state().isLoaded = false; }
