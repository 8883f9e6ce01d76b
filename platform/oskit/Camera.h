#pragma once
// Camera sources in place of the capture devices of the system: V4L2 cameras
// through libv4l2, and a test-pattern camera that a setting switches on.
// Frames are handed out as RGB24, red first, the top row first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

// V4L2 four-character codes of the formats the sources name.
constexpr uint32_t fourcc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kPixRgb24 = fourcc('R', 'G', 'B', '3');
constexpr uint32_t kPixYuyv = fourcc('Y', 'U', 'Y', 'V');

struct CameraFormat {
  uint32_t pixelFormat = 0;
  int width = 0;
  int height = 0;
};

struct CameraInfo {
  std::string name;                   // the driver's card name, UTF-8
  std::vector<CameraFormat> formats;  // in the order the device offers them
};

// The pattern camera: listed after the real cameras while it is set.
struct PatternCamera {
  std::string name = "Test Pattern Camera";
  std::vector<CameraFormat> formats;
  int framesPerSecond = 30;
};

// nullptr switches the pattern camera off (the default).
OSKIT_API void setPatternCamera(const PatternCamera* pattern);

// The pattern's colour at (x, y) of frame n of a width x height image: eight
// vertical colour bars that move one bar per frame, the top row pure red and
// the bottom row pure blue.
OSKIT_API void patternPixel(int x, int y, uint32_t frame, int width, int height, uint8_t rgb[3]);

// Every camera: the V4L2 capture devices in "/dev/video*" order, then the pattern.
OSKIT_API std::vector<CameraInfo> listCameras();

// One open camera. readFrame blocks up to timeoutMs for the next frame and writes
// width * height * 3 bytes of RGB24; it answers the byte count, 0 on time-out, -1 on error.
class OSKIT_API CCameraStream {
 public:
  virtual ~CCameraStream() = default;
  virtual int readFrame(std::vector<uint8_t>& rgb, int timeoutMs) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Opens camera number `index` of listCameras() in `format` at about `framesPerSecond`;
  // nullptr when the camera is missing or refuses the format.
  static std::unique_ptr<CCameraStream> open(size_t index, const CameraFormat& format, int framesPerSecond);
};

}  // namespace Os
