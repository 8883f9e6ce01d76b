#pragma once
// The camera plug-in's contract: the sound engine loads "camtune.dll" by name and
// creates its object with CreateVideoSettingObject.
#include "sound/AvDeviceList.h"

// Receives each camera frame: 320x240 pixels, 3 bytes each in blue, green, red
// order, rows bottom-up (960 bytes a row, 230400 in all). Called on the capture
// thread; the callee copies what it needs before it returns.
class ICameraOutput {
 public:
  virtual void onFrame(const void* frame, int size) = 0;
  virtual ~ICameraOutput() {}
};

class IVideoSetting {
 public:
  // 0 with *list set to the object's camera names; -1 for a null out-pointer, or
  // with *list set to null when there is no camera.
  virtual int enumVideoDevice(_tAvDeviceList** list) = 0;
  // Opens camera number deviceIndex at 320x240 and 15 frames a second: 0 when it runs.
  virtual int openVideo(int deviceIndex, ICameraOutput* output) = 0;
  virtual void closeVideo() = 0;
  // closeVideo, then destroys the object.
  virtual void release() = 0;
  virtual ~IVideoSetting() {}
};

extern "C" {
typedef IVideoSetting* (*CreateVideoSettingObjectFn)();
}
