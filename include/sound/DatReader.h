#pragma once
// The song data reader the sound engine links ("datreader"): the lyric words, pitch
// groups, sentence end times and the sentence table of a song package (".dat").
// The arrays belong to the reader and stay valid until ClearDatInfo or the next InitDATInfo.
// One song at a time, process-wide and unlocked: the sound engine calls it from one thread.
#include <cstdint>

#include "base/VelaExport.h"

struct _tDatLyricWord {
  int32_t time;      // ms
  const char* text;  // GBK, not zero-terminated
  int32_t length;    // bytes
};

struct _tDatPitchPoint {
  int32_t time;  // ms
  float value;   // positive
};

// A group's points come in pairs: a note's start and end point with one value.
struct _tDatPitchGroup {
  const _tDatPitchPoint* points;
  int32_t count;
};

extern "C" {
// Reads the package at `path` (GBK): 0, or -1 with nothing held when the file cannot be
// read or its lyric and pitch sections are not consistent.
// The second argument is not read.
DATREADER_API int InitDATInfo(const char* path, int ignored);
DATREADER_API bool GetSongLyric(const _tDatLyricWord** words, int* count);
DATREADER_API bool GetSongPitch(const _tDatPitchGroup** groups, int* count);
DATREADER_API bool GetSongSentenceLine(const int32_t** ends, int* count);
// Fills the 8192-byte sentence table (start and end of each sentence in seconds, ended
// by a start of 2^31); 0, or -1 without a song.
DATREADER_API int GetLyricStruct(void* table);
DATREADER_API void ClearDatInfo();
}
