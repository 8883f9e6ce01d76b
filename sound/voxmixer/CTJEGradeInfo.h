#pragma once
// The song between datreader and the song record: words in wide text, pitch groups in
// pitch levels (20 log10 of the value) and the sentence end times.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/AvSongInfo.h"
#include "sound/DatReader.h"

namespace voxmixer {

struct _tAvPitchPoint {
  int32_t time;
  float pitch;
};
using _tAvPitchGroup = std::vector<_tAvPitchPoint>;

struct _tAvLyricWord {
  int32_t time;
  std::wstring text;
};

class CTJEGradeInfo {
 public:
  explicit CTJEGradeInfo(int32_t songDuration) : m_nSongDuration(songDuration) {}

  void SetAvSongLyric(const _tDatLyricWord* words, int count);
  void SetAvSongPitch(const _tDatPitchGroup* groups, int count);
  void SetAvSongSentenceLine(const int32_t* ends, int count);

  float pitch_max = 0.0f;
  float pitch_min = 0.0f;
  int32_t begin_tm = 0;
  int32_t end_tm = 0;
  int32_t song_tm = 0;
  std::vector<_tAvPitchGroup> m_pitchGroups;
  std::vector<_tAvLyricWord> m_lyricWords;
  std::vector<int32_t> m_sentenceLines;
  float m_fMaxPitch = 0.0f;
  float m_fMinPitch = 4294967296.0f;
  int32_t m_nSongDuration;
};

// Fills `target` (freeing what it held) with the sentences of `source`; false when an
// allocation failed.
bool AvFtoInfo2SongInfo(_tSongInfo& target, const CTJEGradeInfo& source);
// Frees the sentences, words, texts and notes; the record is empty afterwards.
void freeSongInfo(_tSongInfo& info);

}  // namespace voxmixer
