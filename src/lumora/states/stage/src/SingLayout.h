#pragma once
// The lyric layout of the scrolling display: every word, note and sentence end of a song
// in pixels (5000 ms to 720 pixels), and the pauses before sentences with their
// count-downs.
#include <utility>
#include <vector>

#include "gui/GuiRecords.h"
#include "sound/AvSongInfo.h"

namespace Stage {

const int kScrollMs = 5000;
const int kScrollWidth = 720;
// Pixels a word's character advances: a code up to 255, any other; then the gap.
const int kNarrowAdvance = 12;
const int kWideAdvance = 21;
const int kWordGap = 1;
// The pitch wave of the scrolling display: its top and its height in pixels.
const int kWaveTop = 9;
const int kWaveHeight = 61;
// A pause counts from 500 ms, in steps of 500 ms, its count-down at most 4000 ms.
const int kPauseStepMs = 500;
const int kPauseMaxMs = 4000;

// The two-line display: one sentence over 460 pixels, the wave's top and height.
const int kLineWidth = 460;
const int kLineWaveTop = 11;
const int kLineWaveHeight = 70;

// ms of song time as an x position of the scrolling display.
int scrollX(int ms);
// A pixel of a distance `above` the highest pitch on a wave of `height` from `top`; the
// middle of the wave when the song has one pitch only (or the value is no number).
int pitchY(float above, float highest, float lowest, int top, int height);
// The note's y on the scrolling display's wave.
inline int waveY(float highest, float lowest, float pitch) {
  return pitchY(highest - pitch, highest, lowest, kWaveTop, kWaveHeight);
}
// The sung pitch's cursor on the scrolling display's wave.
int waveCursorY(float highest, float lowest, float pitch);
// A note's or the cursor's y on the two-line display's wave.
int lineY(float highest, float lowest, float pitch);

// The layout of the song; the lists are emptied first. Sentences out of order and notes
// that end elsewhere than their sentence are logged.
void layoutLyrics(const _tSongInfo& song, std::vector<Gui::_tGuiLyricInfo>& words,
                  std::vector<Gui::_tGuiWaveInfo>& notes, std::vector<int>& lineEnds,
                  std::vector<std::pair<int, int>>& pauses);

}  // namespace Stage
