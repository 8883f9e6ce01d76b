#pragma once
// The pitch-track and lyric reader for a scrolling pitch view (library tracklens).
// It loads a song's reference pitch track (".fto") and its lyric XML and fills, for any
// playback time, one frame record a view draws directly. All state is process-wide and
// unsynchronised: callers use the library from one thread. Every export is extern "C".
#include <cstddef>
#include <cstdint>

#include "scoring/TuneJudge.h"

#define TRACKLENS_API extern "C" __attribute__((visibility("default")))

// One drawn frame, little-endian, 9004 bytes.
struct PitchFrame {
  char16_t szText[128];      // text of the visible words, NUL-terminated
  int32_t nWordX[128];       // x of each visible word start, pixels from the left edge
  float fPitch[1024];        // pitch curve value per column, column 0 at the left edge
  int32_t nType[1024];       // type per column (GetFTOType)
  int32_t nShift;            // sub-frame offset of the left edge, pixels
  int32_t nSentenceEnd[10];  // x of the sentence ends inside the window
};
static_assert(sizeof(PitchFrame) == 9004, "PitchFrame is 9004 bytes");
static_assert(offsetof(PitchFrame, nWordX) == 256 && offsetof(PitchFrame, fPitch) == 768 &&
                  offsetof(PitchFrame, nType) == 4864 && offsetof(PitchFrame, nShift) == 8960 &&
                  offsetof(PitchFrame, nSentenceEnd) == 8964,
              "PitchFrame field offsets");

// What SetFTOFile reports of a loaded track, 20 bytes.
struct FtoSummary {
  float fMax;       // largest curve value
  float fMinPos;    // smallest positive curve value
  float fStartMs;   // start-time difference x 1000
  float fEndMs;     // start + frames x 50
  float fReserved;  // 0
};
static_assert(sizeof(FtoSummary) == 20, "FtoSummary is 20 bytes");

// View settings; each returns its argument.
TRACKLENS_API int SetPixelPerUnit(int pixels);
TRACKLENS_API int SetScreenWidth(int pixels);
TRACKLENS_API int SetStartLinePosInPixels(int pixels);

// Loads the pitch track named like `path` with ".fto" in place of its last four
// characters. 1 loaded, 0 empty path, 2 file not accessible, 3 load failed.
TRACKLENS_API int SetFTOFile(const char* path, FtoSummary* out);

// Loads the lyric XML and writes (start, end) in seconds per sentence, two sentinel
// sentences included, into the 8192-byte table. 1 done (also for unreadable XML, with
// no pair written), 0 empty path, 2 file not accessible.
TRACKLENS_API int SetLyricFile(const char* path, LyricSentenceTable* out);

// Fills the frame for playback time `timeMs`; false when no pitch track is loaded.
TRACKLENS_API bool GetCurFrame(int timeMs, PitchFrame* out);

// Classifies a column against the note columns of the last GetCurFrame: 0, 1 or 2.
TRACKLENS_API int GetFTOType(int column, float value);

// Assigns the loaded reference record to `out` when a track is loaded; always true.
TRACKLENS_API bool GetFTOWavSet(SongOrigFeature* out);

// Clears the loaded flag; nothing else changes.
TRACKLENS_API void ClearFTOState();
