#pragma once
// The grade view ("meterpane.dll"): draws the singing overlay of a karaoke video
// frame (lyric line, notes with the singer's pitch trail, progress, scores, combo
// marks and sentence grades) over a scaled copy of the singer's frame.
// A caller calls InitGradeViewDll, creates views with CreateGradeViewObject, calls
// IGradeView::init once, setSongData per song, draw per video frame, release, and
// finally UnInitGradeViewDll. Everything runs on the caller's thread.
#include <cstdint>

#include "base/VelaExport.h"
#include "sound/AvSongInfo.h"
#include "sound/IAvSound.h"

// A frame of 24-bit pixels (blue, green, red), rows of exactly width * 3 bytes,
// bottom row first. Usable when data is set and size >= width * height * 3.
struct _tGradeViewImage {
  int32_t width;
  int32_t height;
  int32_t size;  // bytes available at data
  unsigned char* data;
};

class IGradeView {
 public:
  // Loads the pictures of "GradeViewRes" in the program's folder; false only when
  // a picture cannot be allocated. A picture that cannot be read draws nothing.
  virtual bool init() = 0;
  // Copies the song and starts its scores afresh; false for a null song or sentences.
  virtual bool setSongData(const _tSongInfo* song) = 0;
  // Paints one output frame from the input frame and the grade; 0, or -1 before init,
  // for a null pointer, an unusable frame or a picture buffer that cannot be made.
  virtual int32_t draw(const _tAvGradeRecord* grade, _tGradeViewImage* input, _tGradeViewImage* output) = 0;
  // Deletes the view.
  virtual void release() = 0;

 protected:
  ~IGradeView() = default;
};

extern "C" {
METERPANE_API void InitGradeViewDll();
METERPANE_API void UnInitGradeViewDll();
METERPANE_API IGradeView* CreateGradeViewObject();
typedef void (*InitGradeViewDllFn)();
typedef void (*UnInitGradeViewDllFn)();
typedef IGradeView* (*CreateGradeViewObjectFn)();
}
