/*
 * Makes deep copies of a song's sentences, notes, words and texts, frees such copies, and checks a
 * song's time ranges. copySongInfo() fills a zeroed target step by step, so freeSongInfo() can
 * clean up at whatever point an allocation fails. checkSongInfo() only reads and reports.
 */
#include "SongCopy.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Av {

namespace {

// Hands out zeroed arrays against a budget: a negative budget never runs out, 0 fails at once, and
// 2 allows two arrays before the third request returns null. The zeroing matters, since cleanup
// relies on null pointers and zero counts in parts not yet filled.
class Allocator {
 public:
  explicit Allocator(int allowed) : mLeft(allowed) {}
  template <typename T>
  T* array(int32_t count) {
    if (mLeft == 0) return nullptr;
    if (mLeft > 0) --mLeft;
    return new (std::nothrow) T[static_cast<size_t>(count)]();
  }

 private:
  int mLeft;
};

}  // namespace

void freeSongInfo(_tSongInfo& info) {
  for (int32_t i = 0; info.sentences && i < info.sentenceCount; ++i) {
    _tAvSentence& s = info.sentences[i];
    for (int32_t j = 0; s.words && j < s.wordCount; ++j) delete[] s.words[j].text;
    delete[] s.words;
    delete[] s.pitches;
  }
  delete[] info.sentences;
  // Clearing the struct makes a second call harmless, as no pointer or count is left. The arrays
  // must have come from new[], as those of copySongInfo() do.
  std::memset(&info, 0, sizeof info);
}

SongCopy copySongInfo(const _tSongInfo& from, _tSongInfo& to, const SongLog& error, int allocations) {
  // The old content of "to" is wiped, not freed, so an earlier copy has to be released first, and
  // "to" must not be the source itself.
  std::memset(&to, 0, sizeof to);
  if (!from.sentences || from.sentenceCount <= 0) {
    error("song info copy error");
    return SongCopy::kRefused;
  }
  Allocator alloc(allocations);
  auto fail = [&](int what) {
    error("song info copy error: " + std::to_string(what));
    freeSongInfo(to);
    return SongCopy::kNoMemory;
  };
  to.pitch_max = from.pitch_max;
  to.pitch_min = from.pitch_min;
  to.begin_tm = from.begin_tm;
  to.end_tm = from.end_tm;
  to.song_tm = from.song_tm;
  to.sentences = alloc.array<_tAvSentence>(from.sentenceCount);
  if (!to.sentences) return fail(0);
  to.sentenceCount = from.sentenceCount;
  for (int32_t i = 0; i < from.sentenceCount; ++i) {
    const _tAvSentence& s = from.sentences[i];
    _tAvSentence& d = to.sentences[i];
    d.begin = s.begin;
    d.end = s.end;
    if (s.pitches && s.pitchCount > 0) {
      d.pitches = alloc.array<_tAvNote>(s.pitchCount);
      if (!d.pitches) return fail(1);
      std::memcpy(d.pitches, s.pitches, sizeof(_tAvNote) * static_cast<size_t>(s.pitchCount));
      d.pitchCount = s.pitchCount;
    }
    if (s.words && s.wordCount > 0) {
      d.words = alloc.array<_tAvWord>(s.wordCount);
      if (!d.words) return fail(2);
      // Set before the texts are copied, so that a failure on a later word still frees the texts
      // already made.
      d.wordCount = s.wordCount;
      for (int32_t j = 0; j < s.wordCount; ++j) {
        const _tAvWord& w = s.words[j];
        _tAvWord& c = d.words[j];
        c.begin = w.begin;
        c.end = w.end;
        c.length = w.length > 0 ? w.length : 0;
        if (!w.text) continue;
        // The extra element stays zero and ends the text: length 5 allocates 6 and copies 5.
        c.text = alloc.array<wchar_t>(c.length + 1);
        if (!c.text) return fail(3);
        std::memcpy(c.text, w.text, sizeof(wchar_t) * static_cast<size_t>(c.length));
      }
    }
  }
  return SongCopy::kCopied;
}

// Returns the number of lines reported, 0 when nothing was found, and goes on after each finding.
int checkSongInfo(const _tSongInfo& info, const SongLog& error) {
  int lines = 0;
  auto write = [&](const std::string& text) {
    error(text);
    ++lines;
  };
  // Times compare as unsigned, so a begin of -1 becomes 4294967295 and lies after an end of 100.
  // Equal times pass.
  auto after = [](int32_t begin, int32_t end) { return static_cast<uint32_t>(begin) > static_cast<uint32_t>(end); };
  if (info.sentenceCount == 0) write("loadSong check error.sentence count is zero.");
  if (info.pitch_max < info.pitch_min) write("loadSong check error.");
  for (int32_t i = 0; info.sentences && i < info.sentenceCount; ++i) {
    const _tAvSentence& s = info.sentences[i];
    const std::string sentence = "loadSong check error, sentence_index=" + std::to_string(i);
    if (after(s.begin, s.end)) write(sentence);
    for (int32_t j = 0; s.words && j < s.wordCount; ++j)
      if (after(s.words[j].begin, s.words[j].end)) write(sentence + ",word_index=" + std::to_string(j));
    for (int32_t k = 0; s.pitches && k < s.pitchCount; ++k)
      if (after(s.pitches[k].begin, s.pitches[k].end)) write(sentence + ",pitch_index=" + std::to_string(k));
  }
  return lines;
}

}  // namespace Av
