#pragma once
// The camera plug-in's object: lists the cameras, opens one at 320x240 and
// 15 frames a second, and hands each frame to an ICameraOutput.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oskit/Camera.h"
#include "sound/IVideoSetting.h"

namespace camtune {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kFramesPerSecond = 15;
constexpr int kFrameBytes = kFrameWidth * kFrameHeight * 3;  // 230400
constexpr int32_t kEPointer = static_cast<int32_t>(0x80004003u);

// The frame callback: keeps the last frame and paces delivery by the tick count.
class CSampleGrabberCB {
 public:
  void setUp(ICameraOutput* output, int framesPerSecond);
  // A null buffer or a non-positive length answers kEPointer; everything else 0.
  int32_t BufferCB(double sampleTime, const uint8_t* buffer, long length);
  int32_t SampleCB(double, void*) { return 0; }

 private:
  ICameraOutput* m_output = nullptr;
  std::vector<uint8_t> m_frame;
  uint32_t m_periodMs = 1000 / kFramesPerSecond;
  uint64_t m_nextFrame = 0;  // 0: not started
};

class CCaptureVideo : public IVideoSetting {
 public:
  CCaptureVideo() = default;
  ~CCaptureVideo() override;

  int enumVideoDevice(_tAvDeviceList** list) override;
  int openVideo(int deviceIndex, ICameraOutput* output) override;
  void closeVideo() override;
  void release() override;

  // The capture format for `formats`: RGB24 at exactly 320x240 first, then any
  // format at 320x240. False when none fits.
  static bool chooseFormat(const std::vector<Os::CameraFormat>& formats, Os::CameraFormat& chosen);

 private:
  void freeNames();
  void captureLoop();

  _tAvDeviceList m_names;
  std::unique_ptr<Os::CCameraStream> m_stream;
  CSampleGrabberCB m_grabber;
  Os::CameraFormat m_chosen;
  bool m_built = false;
  std::atomic<bool> m_stop{false};
  std::thread m_capture;
};

}  // namespace camtune
