#pragma once
// The loaded song as the sound engine hands it out (IAvSound::loadLyricAndFto):
// sentences with their words and notes, times in milliseconds. The record owns
// everything it points to.
#include <cstdint>

struct _tAvNote {
  int32_t begin;
  int32_t end;
  float pitch;
};

struct _tAvWord {
  int32_t begin;
  int32_t end;
  wchar_t* text;   // zero-terminated, allocated with length + 1 characters
  int32_t length;  // characters
};

struct _tAvSentence {
  int32_t begin;
  int32_t end;
  _tAvWord* words;
  int32_t wordCount;
  _tAvNote* pitches;
  int32_t pitchCount;
};

struct _tSongInfo {
  float pitch_max;
  float pitch_min;
  int32_t begin_tm;  // time of the first pitch point
  int32_t end_tm;    // time of the last pitch point
  int32_t song_tm;   // song duration, -1 when no song was prepared
  _tAvSentence* sentences;
  int32_t sentenceCount;
};
