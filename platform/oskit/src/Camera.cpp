/*
 * Lists cameras and reads RGB frames from them, either from V4L2 devices under /dev or from a
 * generated test pattern. Cameras are addressed by position: the V4L2 devices come first, ordered
 * by node number, and the pattern camera, if one is set, follows the last of them. Opening by
 * index repeats that listing and returns a stream whose readFrame() gives the byte count of a
 * frame, or 0 when none came in time. The pattern settings are shared state behind a lock and are
 * copied out, so an open stream is not affected by later changes.
 */
#include "oskit/Camera.h"

#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "oskit/Clock.h"
#include "oskit/Trace.h"

namespace Os {
namespace {

std::mutex g_patternLock;
std::unique_ptr<PatternCamera> g_pattern;

// Returns a copy, so the caller can use it after the lock is released, even if setPatternCamera()
// replaces the original meanwhile.
std::unique_ptr<PatternCamera> currentPattern() {
  std::lock_guard<std::mutex> lock(g_patternLock);
  return g_pattern ? std::make_unique<PatternCamera>(*g_pattern) : nullptr;
}

uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// BT.601 studio range, as cameras deliver YUYV.
void rgbToYuv(const uint8_t* rgb, int& y, int& u, int& v) {
  const int r = rgb[0], g = rgb[1], b = rgb[2];
  // White gives 56228 >> 8 = 219, plus 16 is 235; black gives 16. The 128 added before the shift
  // rounds to nearest.
  y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
  u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
  v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

void yuvToRgb(int y, int u, int v, uint8_t* rgb) {
  const int c = y - 16, d = u - 128, e = v - 128;
  // The clamp is needed because rounding can overshoot: pure red becomes Y 82, U 90, V 240, and
  // converting that back gives 256 for red, cut to 255, with green at 1 and blue at 0.
  rgb[0] = clampByte((298 * c + 409 * e + 128) >> 8);
  rgb[1] = clampByte((298 * c - 100 * d - 208 * e + 128) >> 8);
  rgb[2] = clampByte((298 * c + 516 * d + 128) >> 8);
}

// The pattern camera: frames due every 1000 / fps ms of tick count since the open.
class CPatternStream : public CCameraStream {
 public:
  CPatternStream(const CameraFormat& format, int framesPerSecond)
      : m_format(format), m_fps(std::max(1, framesPerSecond)), m_start(tickCount()) {}

  // Waits until a frame that was not yet delivered is due. The due check comes before the deadline
  // check, so a timeout of 0 still returns a frame that is ready, and the first call after the
  // open gets frame 0 at once.
  int readFrame(std::vector<uint8_t>& rgb, int timeoutMs) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // The 32-bit unsigned difference stays right when the tick count wraps between the open and
      // now.
      const uint64_t elapsed = static_cast<uint32_t>(tickCount() - m_start);
      const uint64_t due = elapsed * static_cast<uint64_t>(m_fps) / 1000u;
      // At 10 frames per second, a reader that took frame 2 and returns at 550 ms finds frame 5
      // due; frames 3 and 4 are skipped and the next one comes at 600 ms.
      if (due >= m_next) {
        render(static_cast<uint32_t>(due), rgb);
        m_next = due + 1;  // a late reader gets the newest frame, as from a real camera
        return static_cast<int>(rgb.size());
      }
      // The timeout runs on the steady clock, not on tickCount(), so it still expires when a
      // replaced tick source stands still.
      if (std::chrono::steady_clock::now() >= deadline) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int width() const override { return m_format.width; }
  int height() const override { return m_format.height; }

 private:
  void render(uint32_t frame, std::vector<uint8_t>& rgb) {
    const int w = m_format.width, h = m_format.height;
    rgb.resize(static_cast<size_t>(w) * h * 3);
    // Other formats get the exact pattern colours, without the losses of the YUV round trip.
    if (m_format.pixelFormat != kPixYuyv) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) patternPixel(x, y, frame, w, h, &rgb[(size_t(y) * w + x) * 3]);
      return;
    }
    // The camera's own format first, then the conversion a capture graph would insert.
    m_raw.resize(static_cast<size_t>(w) * h * 2);
    for (int y = 0; y < h; ++y) {
      // YUYV packs two pixels into four bytes, Y0 U Y1 V, so pixels are taken in pairs. The two
      // share the mean of their U and V, which blends colours where a bar edge falls inside a
      // pair.
      for (int x = 0; x + 1 < w; x += 2) {
        uint8_t a[3], b[3];
        patternPixel(x, y, frame, w, h, a);
        patternPixel(x + 1, y, frame, w, h, b);
        int y0, u0, v0, y1, u1, v1;
        rgbToYuv(a, y0, u0, v0);
        rgbToYuv(b, y1, u1, v1);
        uint8_t* p = &m_raw[(size_t(y) * w + x) * 2];
        p[0] = clampByte(y0);
        p[1] = clampByte((u0 + u1) / 2);
        p[2] = clampByte(y1);
        p[3] = clampByte((v0 + v1) / 2);
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x + 1 < w; x += 2) {
        const uint8_t* p = &m_raw[(size_t(y) * w + x) * 2];
        uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
        yuvToRgb(p[0], p[1], p[3], out);
        yuvToRgb(p[2], p[1], p[3], out + 3);
      }
    }
  }

  CameraFormat m_format;
  int m_fps;
  uint32_t m_start;
  // The lowest frame number not yet delivered or skipped.
  uint64_t m_next = 0;
  // Kept between frames so that its memory is reused.
  std::vector<uint8_t> m_raw;
};

// A V4L2 camera read through libv4l2, which converts the device's format to RGB24.
class CV4l2Stream : public CCameraStream {
 public:
  ~CV4l2Stream() override {
    if (m_fd >= 0) v4l2_close(m_fd);
  }

  bool open(const std::string& device, const CameraFormat& format, int fps) {
    // Non-blocking, so that the wait happens in poll() with its timeout and a read without data
    // returns EAGAIN.
    m_fd = v4l2_open(device.c_str(), O_RDWR | O_NONBLOCK);
    if (m_fd < 0) return false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<uint32_t>(format.width);
    fmt.fmt.pix.height = static_cast<uint32_t>(format.height);
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // A driver may adjust the format and still report success, so the values it wrote back are
    // compared with the request. The pixelFormat of the request is not used here, as RGB24 is
    // always asked for.
    if (v4l2_ioctl(m_fd, VIDIOC_S_FMT, &fmt) < 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
        int(fmt.fmt.pix.width) != format.width || int(fmt.fmt.pix.height) != format.height) {
      trace("camera: %s refuses RGB24 at %dx%d\n", device.c_str(), format.width, format.height);
      return false;
    }
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator = static_cast<uint32_t>(std::max(1, fps));
    v4l2_ioctl(m_fd, VIDIOC_S_PARM, &parm);  // a camera that keeps its own rate still works
    m_width = format.width;
    m_height = format.height;
    return true;
  }

  int readFrame(std::vector<uint8_t>& rgb, int timeoutMs) override {
    pollfd pfd{m_fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, timeoutMs);
    if (ready == 0) return 0;
    // An interrupted wait counts as no frame, like a timeout; -1 is kept for real errors.
    if (ready < 0) return errno == EINTR ? 0 : -1;
    rgb.resize(static_cast<size_t>(m_width) * m_height * 3);
    const ssize_t n = v4l2_read(m_fd, rgb.data(), rgb.size());
    if (n < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    if (static_cast<size_t>(n) != rgb.size()) return 0;  // a short frame is dropped
    return static_cast<int>(n);
  }

  int width() const override { return m_width; }
  int height() const override { return m_height; }

 private:
  int m_fd = -1;
  int m_width = 0;
  int m_height = 0;
};

// Appends the sizes a device offers for one pixel format; the enumeration ends when the ioctl
// fails.
void addFrameSizes(int fd, uint32_t pixelFormat, std::vector<CameraFormat>& out) {
  v4l2_frmsizeenum size{};
  size.pixel_format = pixelFormat;
  for (size.index = 0; ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
    if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
      out.push_back({pixelFormat, int(size.discrete.width), int(size.discrete.height)});
      continue;
    }
    // Step-wise and continuous ranges: the sizes the system asks for, when inside the range.
    const auto& s = size.stepwise;
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{320, 240}, {s.max_width, s.max_height}}) {
      const bool inside = w >= s.min_width && w <= s.max_width && h >= s.min_height && h <= s.max_height;
      // Sizes count in steps from the minimum: with a minimum width of 160 and a step of 16, 320
      // fits because 160 % 16 is 0. A step of 0 would make the remainder undefined, so it is taken
      // as no restriction.
      const bool onStep = (s.step_width == 0 || (w - s.min_width) % s.step_width == 0) &&
                          (s.step_height == 0 || (h - s.min_height) % s.step_height == 0);
      if (inside && onStep) out.push_back({pixelFormat, int(w), int(h)});
    }
    // A range is reported as a single entry, so there is no further index to ask for.
    break;
  }
}

struct V4l2Device {
  std::string path;
  CameraInfo info;
};

std::vector<V4l2Device> listV4l2() {
  std::vector<std::pair<int, std::string>> nodes;
  if (DIR* dir = opendir("/dev")) {
    while (dirent* e = readdir(dir)) {
      const char* name = e->d_name;
      if (std::strncmp(name, "video", 5) != 0) continue;
      char* end = nullptr;
      const long n = std::strtol(name + 5, &end, 10);
      // Requires digits and nothing else after "video", so "video" and "video0x" are passed over.
      if (end == name + 5 || *end != '\0') continue;
      nodes.emplace_back(static_cast<int>(n), std::string("/dev/") + name);
    }
    closedir(dir);
  }
  // readdir() gives no fixed order. Sorting by number puts video2 before video10, where sorting by
  // name would not, and keeps camera positions repeatable.
  std::sort(nodes.begin(), nodes.end());
  std::vector<V4l2Device> devices;
  for (const auto& node : nodes) {
    const int fd = ::open(node.second.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability cap{};
    if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
      // capabilities covers the whole physical device, device_caps just this node. Using the
      // latter when present leaves out nodes that capture no video, such as metadata nodes of the
      // same camera.
      const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
      if (caps & V4L2_CAP_VIDEO_CAPTURE) {
        V4l2Device dev;
        dev.path = node.second;
        // The card name is a fixed-size array, so the length is bounded in case no terminator is
        // found.
        dev.info.name.assign(reinterpret_cast<const char*>(cap.card),
                             strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
        v4l2_fmtdesc desc{};
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (desc.index = 0; ioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index)
          addFrameSizes(fd, desc.pixelformat, dev.info.formats);
        devices.push_back(std::move(dev));
      }
    }
    ::close(fd);
  }
  return devices;
}

}  // namespace

// Takes a copy, so the caller keeps its object; null removes the pattern camera.
void setPatternCamera(const PatternCamera* pattern) {
  std::lock_guard<std::mutex> lock(g_patternLock);
  g_pattern = pattern ? std::make_unique<PatternCamera>(*pattern) : nullptr;
}

void patternPixel(int x, int y, uint32_t frame, int width, int height, uint8_t rgb[3]) {
  static const uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                      {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
  const uint8_t* c;
  static const uint8_t kRed[3] = {255, 0, 0}, kBlue[3] = {0, 0, 255};
  if (y == 0) {
    c = kRed;
  } else if (y == height - 1) {
    c = kBlue;
  } else {
    // At a width of 320 a bar is 40 pixels wide; x = 85 lies in bar 2 and in frame 3 shows colour
    // 5, red. So the bars move one place left per frame. The minimum of 1 avoids dividing by zero
    // below 8 pixels.
    const int barWidth = std::max(1, width / 8);
    c = kBars[(static_cast<uint32_t>(x / barWidth) + frame) % 8];
  }
  std::memcpy(rgb, c, 3);
}

std::vector<CameraInfo> listCameras() {
  std::vector<CameraInfo> cameras;
  for (auto& dev : listV4l2()) cameras.push_back(std::move(dev.info));
  if (auto pattern = currentPattern()) cameras.push_back({pattern->name, pattern->formats});
  return cameras;
}

// The index refers to the order of listCameras(). Devices are listed anew here, so it holds as
// long as no camera was added or removed in between.
std::unique_ptr<CCameraStream> CCameraStream::open(size_t index, const CameraFormat& format, int framesPerSecond) {
  if (format.width <= 0 || format.height <= 0) return nullptr;
  auto devices = listV4l2();
  if (index < devices.size()) {
    auto stream = std::make_unique<CV4l2Stream>();
    if (!stream->open(devices[index].path, format, framesPerSecond)) return nullptr;
    return stream;
  }
  auto pattern = currentPattern();
  if (!pattern || index != devices.size()) return nullptr;
  // The pattern camera accepts exactly the formats it lists; a V4L2 device is asked directly in
  // its open().
  const bool offered = std::any_of(pattern->formats.begin(), pattern->formats.end(), [&](const CameraFormat& f) {
    return f.pixelFormat == format.pixelFormat && f.width == format.width && f.height == format.height;
  });
  if (!offered) return nullptr;
  // The pattern runs at its own rate, as a camera would.
  return std::make_unique<CPatternStream>(format, pattern->framesPerSecond);
}

}  // namespace Os
