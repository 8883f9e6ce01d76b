/*
 * Turns a song's sentences into the pixel lists of the scrolling display and the pauses before
 * sentences. layoutLyrics empties the lists and runs three independent passes over the sentences,
 * which convert times with scrollX and pitches with waveY. Bad timing is logged and the song is
 * still laid out. The cursor and two-line helpers share pitchY, which also handles songs of one
 * pitch and values that do not fit an int.
 */
#include "SingLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "lumora/frame/ChannelLog.h"
#include "stagecore/CUtility.h"

namespace Stage {

namespace {

// Counts below zero and arrays that are not there count as empty.
int countOf(const void* array, int32_t count) { return array && count > 0 ? int(count) : 0; }

// The word's characters up to its length or its end, whichever comes first.
std::wstring textOf(const _tAvWord& word) {
  std::wstring text;
  if (!word.text) return text;
  for (int i = 0; i < word.length && word.text[i] != 0; ++i) text += word.text[i];
  return text;
}

int advanceOf(const std::wstring& text) {
  int advance = kWordGap;
  // The cast keeps a negative wchar_t, on platforms where that type is signed, from counting as
  // narrow.
  for (wchar_t c : text) advance += uint32_t(c) <= 255 ? kNarrowAdvance : kWideAdvance;
  return advance;
}

void layoutWords(const _tSongInfo& song, std::vector<Gui::_tGuiLyricInfo>& words) {
  // The end of the last word laid out, kept across sentences so that words do not overlap: a word
  // from 1010 ms (145) after "ab" at 144 moves to 144 + 25 = 169.
  int running = 0;
  for (int i = 0; i < countOf(song.sentences, song.sentenceCount); ++i) {
    const _tAvSentence& sentence = song.sentences[i];
    for (int j = 0; j < countOf(sentence.words, sentence.wordCount); ++j) {
      const std::wstring text = textOf(sentence.words[j]);
      if (text.empty()) continue;
      Gui::_tGuiLyricInfo word;
      word.text = Ci::CUtility::wc2CeguiString(text);
      word.x = std::max(scrollX(sentence.words[j].begin), running);
      running = word.x + advanceOf(text);
      words.push_back(word);
    }
  }
}

void layoutNotes(const _tSongInfo& song, std::vector<Gui::_tGuiWaveInfo>& notes, std::vector<int>& lineEnds) {
  for (int i = 0; i < countOf(song.sentences, song.sentenceCount); ++i) {
    const _tAvSentence& sentence = song.sentences[i];
    const int count = countOf(sentence.pitches, sentence.pitchCount);
    for (int j = 0; j < count; ++j) {
      const _tAvNote& note = sentence.pitches[j];
      Gui::_tGuiWaveInfo bar;
      bar.left = scrollX(note.begin);
      bar.right = scrollX(note.end);
      bar.centre = waveY(song.pitch_max, song.pitch_min, note.pitch);
      notes.push_back(bar);
    }
    const int end = scrollX(sentence.end);
    // One entry per sentence, with or without notes, so the index is the sentence's own.
    lineEnds.push_back(end);
    // Compared in pixels, so a few ms of difference can pass. The count keeps back() from an empty
    // list and from a note of an earlier sentence.
    if (count > 0 && notes.back().right != end)
      Frame::gameLog().error("sentence line position is error sentence index = [" + std::to_string(i) + "]");
  }
}

void layoutPauses(const _tSongInfo& song, std::vector<std::pair<int, int>>& pauses) {
  // Starting at 0 makes the lead-in before the first sentence count as a pause.
  long long previousEnd = 0;
  for (int i = 0; i < countOf(song.sentences, song.sentenceCount); ++i) {
    const _tAvSentence& sentence = song.sentences[i];
    const long long gap = (long long)sentence.begin - previousEnd;
    if (gap < 0) {
      Frame::gameLog().error("sentence time stamp is error,sentence index is " + std::to_string(i));
    } else if (gap >= kPauseStepMs) {
      // 4600 ms gives 4500 and is cut to 4000; 1499 ms gives 1000.
      pauses.emplace_back(i, int(std::min<long long>(gap / kPauseStepMs * kPauseStepMs, kPauseMaxMs)));
    }
    previousEnd = sentence.end;
  }
}

}  // namespace

// The product is formed in 64 bits; in 32 bits it would overflow after about 49 minutes of song
// time.
int scrollX(int ms) { return int((long long)ms * kScrollWidth / kScrollMs); }

int pitchY(float above, float highest, float lowest, int top, int height) {
  const int middle = top + height / 2;
  if (highest == lowest) return middle;
  const float y = above * float(height) / (highest - lowest) + float(top);
  if (!std::isfinite(y)) return middle;
  // Converting a float beyond the range of int is undefined, so such values are cut to the limits
  // first.
  if (y >= float(INT_MAX)) return INT_MAX;
  if (y <= float(INT_MIN)) return INT_MIN;
  return int(y);
}

// fabs folds a pitch above the highest back onto the wave: 75 in a song from 40 to 70 gives 5 * 61
// / 30 + 9 = 19.
int waveCursorY(float highest, float lowest, float pitch) {
  return pitchY(std::fabs(highest - pitch), highest, lowest, kWaveTop, kWaveHeight);
}

int lineY(float highest, float lowest, float pitch) {
  return pitchY(std::fabs(highest - pitch), highest, lowest, kLineWaveTop, kLineWaveHeight);
}

void layoutLyrics(const _tSongInfo& song, std::vector<Gui::_tGuiLyricInfo>& words,
                  std::vector<Gui::_tGuiWaveInfo>& notes, std::vector<int>& lineEnds,
                  std::vector<std::pair<int, int>>& pauses) {
  words.clear();
  notes.clear();
  lineEnds.clear();
  pauses.clear();
  layoutWords(song, words);
  layoutNotes(song, notes, lineEnds);
  layoutPauses(song, pauses);
}

}  // namespace Stage
