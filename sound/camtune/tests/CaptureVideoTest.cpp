/*
 * Tests the capture object, its frame callback and the loadable plug-in against a generated
 * pattern camera, so no real camera is needed. The capture tests run the real thread and wait on
 * RecordingOutput, which collects frames under a lock. The SampleGrabber tests call BufferCB
 * directly and move the tick count by hand, which makes the pacing exact. The helper classes
 * install a global camera or clock and remove it in their destructors, so their scope has to
 * enclose the capture that uses them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "CCaptureVideo.h"
#include "oskit/Camera.h"
#include "oskit/Clock.h"
#include "oskit/Library.h"
#include "oskit/Trace.h"

namespace {

using camtune::CCaptureVideo;
using camtune::CSampleGrabberCB;
using camtune::kFrameBytes;

// Keeps the frames the capture delivers.
class RecordingOutput : public ICameraOutput {
 public:
  // Called on the capture thread while the test thread waits or reads, hence the lock. The bytes
  // are copied because the grabber overwrites its frame buffer with the next sample.
  void onFrame(const void* frame, int size) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_sizes.push_back(size);
    m_last.assign(static_cast<const uint8_t*>(frame), static_cast<const uint8_t*>(frame) + size);
    m_changed.notify_all();
  }
  // Counts frames since construction, not since the call, so frames that came earlier satisfy it
  // at once. Gives false after ten seconds, so a dead capture fails the test and doesn't hang it.
  bool waitFrames(size_t n) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_sizes.size() >= n; });
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sizes.size();
  }
  std::vector<uint8_t> last() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_last;
  }
  std::vector<int> sizes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sizes;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<int> m_sizes;
  std::vector<uint8_t> m_last;
};

// The pattern camera for one test; a machine without cameras lists only it.
class PatternCamera {
 public:
  explicit PatternCamera(std::vector<Os::CameraFormat> formats, int fps = 30) {
    Os::PatternCamera p;
    p.formats = std::move(formats);
    p.framesPerSecond = fps;
    Os::setPatternCamera(&p);
    // Takes the pattern camera to be the last one listed, so real cameras on the machine only
    // shift the index: with two of them it is 2.
    m_index = static_cast<int>(Os::listCameras().size()) - 1;
  }
  ~PatternCamera() { Os::setPatternCamera(nullptr); }
  int index() const { return m_index; }

 private:
  int m_index;
};

std::atomic<uint32_t> g_tick{0};
uint32_t handTick() { return g_tick.load(); }

// The start tick is stored before the source is installed, so the first reading through handTick
// already gives it.
struct HandClock {
  explicit HandClock(uint32_t start) {
    g_tick = start;
    Os::setTickSource(&handTick);
  }
  ~HandClock() { Os::setTickSource(nullptr); }
};

// Runs the body with tracing on and returns what it wrote to stderr, then puts the earlier trace
// setting back. This lets a test tell which step of openVideo refused when they all answer -1.
std::string traced(const std::function<void()>& body) {
  const bool before = Os::traceEnabled();
  Os::setTraceEnabled(true);
  testing::internal::CaptureStderr();
  body();
  std::string text = testing::internal::GetCapturedStderr();
  Os::setTraceEnabled(before);
  return text;
}

// Compares a delivered pixel in blue, green, red order with an expected one in red, green, blue
// order, so indexes 0 and 2 cross over.
bool samePixel(const uint8_t* bgr, const uint8_t rgb[3], int tolerance) {
  return std::abs(bgr[0] - rgb[2]) <= tolerance && std::abs(bgr[1] - rgb[1]) <= tolerance &&
         std::abs(bgr[2] - rgb[0]) <= tolerance;
}

TEST(CaptureVideo, OpenRefusesBadArgumentsAndBuildsNothing) {
  RecordingOutput out;
  CCaptureVideo video;
  EXPECT_EQ(video.openVideo(-1, &out), -1);
  EXPECT_EQ(video.openVideo(0, nullptr), -1);
  // The camera count is the first index past the end, so it passes the argument check and is
  // refused by the lookup, which leaves the trace text.
  const int cameras = static_cast<int>(Os::listCameras().size());
  std::string log = traced([&] { EXPECT_EQ(video.openVideo(cameras, &out), -1); });
  EXPECT_NE(log.find("Failed to BindFilter"), std::string::npos);
  video.closeVideo();
  EXPECT_EQ(out.count(), 0u);
}

TEST(CaptureVideo, EnumWithoutCameraAndWithThePattern) {
  CCaptureVideo video;
  EXPECT_EQ(video.enumVideoDevice(nullptr), -1);
  if (Os::listCameras().empty()) {
    // Starts from a pointer that is not null, so the check below shows that a failed listing
    // really clears it.
    _tAvDeviceList* list = reinterpret_cast<_tAvDeviceList*>(&video);
    EXPECT_EQ(video.enumVideoDevice(&list), -1);
    EXPECT_EQ(list, nullptr);
  }
  PatternCamera pattern({{Os::kPixRgb24, 320, 240}});
  _tAvDeviceList* list = nullptr;
  ASSERT_EQ(video.enumVideoDevice(&list), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, pattern.index() + 1);
  EXPECT_STREQ(list->names[pattern.index()], "Test Pattern Camera");
  // A second listing rebuilds the list in place.
  ASSERT_EQ(video.enumVideoDevice(&list), 0);
  EXPECT_EQ(list->count, pattern.index() + 1);
}

// In the second row YUYV is offered first and RGB24 still wins, which needs the two passes of
// chooseFormat. In the fourth a height of -240 doesn't count as 240, so YUYV is taken.
TEST(CaptureVideo, FormatChoiceTakesExactRgb24FirstThenAnyAt320x240) {
  using F = Os::CameraFormat;
  struct Row {
    std::vector<F> offered;
    bool found;
    F expected;
  } rows[] = {
      {{{Os::kPixRgb24, 640, 480}, {Os::kPixRgb24, 320, 240}}, true, {Os::kPixRgb24, 320, 240}},
      {{{Os::kPixYuyv, 320, 240}, {Os::kPixRgb24, 320, 240}}, true, {Os::kPixRgb24, 320, 240}},
      {{{Os::kPixYuyv, 320, 240}}, true, {Os::kPixYuyv, 320, 240}},
      {{{Os::kPixRgb24, 320, -240}, {Os::kPixYuyv, 320, 240}}, true, {Os::kPixYuyv, 320, 240}},
      {{{Os::kPixRgb24, 640, 480}, {Os::kPixYuyv, 160, 120}}, false, {}},
      {{}, false, {}},
  };
  for (const auto& row : rows) {
    F chosen;
    ASSERT_EQ(CCaptureVideo::chooseFormat(row.offered, chosen), row.found);
    if (row.found) {
      EXPECT_EQ(chosen.pixelFormat, row.expected.pixelFormat);
      EXPECT_EQ(chosen.width, row.expected.width);
      EXPECT_EQ(chosen.height, row.expected.height);
    }
  }
}

// The camera exists, so the lookup succeeds and the refusal comes from the format step, as the
// trace text confirms.
TEST(CaptureVideo, CameraWithout320x240IsRefused) {
  PatternCamera pattern({{Os::kPixRgb24, 640, 480}, {Os::kPixYuyv, 160, 120}});
  RecordingOutput out;
  CCaptureVideo video;
  std::string log = traced([&] { EXPECT_EQ(video.openVideo(pattern.index(), &out), -1); });
  EXPECT_NE(log.find("Fail to set media type!"), std::string::npos);
}

// Frames arrive as 230400 bytes of blue, green, red with the top image row last,
// whether the camera gives RGB24 or only YUYV (converted on the way).
TEST(CaptureVideo, PatternFramesArriveAsBottomUpBgr) {
  struct Row {
    uint32_t format;
    int tolerance;
  } rows[] = {{Os::kPixRgb24, 0}, {Os::kPixYuyv, 4}};
  for (const auto& row : rows) {
    // Declared before the video object, so it is destroyed after it and the camera outlasts the
    // capture thread.
    PatternCamera pattern({{row.format, 320, 240}});
    RecordingOutput out;
    CCaptureVideo video;
    ASSERT_EQ(video.openVideo(pattern.index(), &out), 0);
    ASSERT_TRUE(out.waitFrames(2));
    video.closeVideo();
    for (int size : out.sizes()) EXPECT_EQ(size, kFrameBytes);
    const auto frame = out.last();
    ASSERT_EQ(frame.size(), size_t(kFrameBytes));
    // A row is 320 * 3 = 960 bytes. The frame is bottom-up, so the top image row starts at 239 *
    // 960 = 229440 and the bottom one at 0.
    const int row0 = 0, rowTop = 239 * 960;
    uint8_t red[3], blue[3];
    Os::patternPixel(0, 0, 0, 320, 240, red);
    Os::patternPixel(0, 239, 0, 320, 240, blue);
    for (int x = 0; x < 320; x += 37) {
      EXPECT_TRUE(samePixel(&frame[rowTop + x * 3], red, row.tolerance)) << "top row at x " << x;
      EXPECT_TRUE(samePixel(&frame[row0 + x * 3], blue, row.tolerance)) << "bottom row at x " << x;
    }
    // A bar row: the colours of some frame of the pattern, in order.
    const uint8_t* mid = &frame[120 * 960];
    bool matched = false;
    // Pacing drops some camera frames, so the number of the last one is unknown and eight
    // candidates are tried. Buffer row 120 is image row 239 - 120 = 119, and eight columns, 40
    // pixels apart, must all match the same candidate.
    for (uint32_t n = 0; n < 8 && !matched; ++n) {
      matched = true;
      for (int x = 4; x < 320; x += 40) {
        uint8_t rgb[3];
        Os::patternPixel(x, 119, n, 320, 240, rgb);
        matched = matched && samePixel(mid + x * 3, rgb, row.tolerance);
      }
    }
    EXPECT_TRUE(matched);
  }
}

TEST(CaptureVideo, CloseEndsTheCaptureAndAReopenWorks) {
  PatternCamera pattern({{Os::kPixRgb24, 320, 240}});
  RecordingOutput out;
  CCaptureVideo video;
  ASSERT_EQ(video.openVideo(pattern.index(), &out), 0);
  ASSERT_TRUE(out.waitFrames(1));
  video.closeVideo();
  const size_t after = out.count();
  // Covers more than two 66 ms periods, time enough for a capture that was still running to
  // deliver again.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(out.count(), after);
  ASSERT_EQ(video.openVideo(pattern.index(), &out), 0);
  // The output keeps its old frames, so only a count above the earlier one proves that the second
  // opening delivers.
  EXPECT_TRUE(out.waitFrames(after + 1));
}

// The frame callback on a hand-moved clock: a camera at 30 frames a second
// reaches the output once per 66 ms of tick count; the first sample never does.
TEST(SampleGrabber, PacesToFifteenFramesASecond) {
  HandClock clock(100056);
  RecordingOutput out;
  CSampleGrabberCB grabber;
  grabber.setUp(&out, 15);
  std::vector<uint8_t> sample(kFrameBytes, 7);
  std::vector<uint32_t> deliveredAt;
  for (int i = 0; i < 60; ++i) {  // two seconds at 30 frames a second
    // Integer division gives offsets 0, 33, 66, 100, 133, so samples lie 33 or 34 ms apart.
    g_tick = 100056 + static_cast<uint32_t>(i * 1000 / 30);
    const size_t before = out.count();
    EXPECT_EQ(grabber.BufferCB(i, sample.data(), kFrameBytes), 0);
    if (out.count() > before) deliveredAt.push_back(g_tick);
    if (i == 0) {
      EXPECT_EQ(out.count(), 0u);
    }
  }
  // The last sample is at offset 1966 and slot 29 is due at 29 * 66 = 1914, so slots 0 to 29 give
  // 30 deliveries; the bounds leave one either way.
  EXPECT_GE(deliveredAt.size(), 29u);
  EXPECT_LE(deliveredAt.size(), 31u);
  // Delivery k comes with the first sample at or after tick (start / 66 + k) * 66 (the start on a 66 ms boundary).
  const uint32_t first = 100056 / 66;
  for (size_t k = 0; k < deliveredAt.size(); ++k) {
    const uint32_t due = (first + static_cast<uint32_t>(k)) * 66;
    EXPECT_GE(deliveredAt[k], due) << "delivery " << k;
    // A slot waits at most 33 ms for its sample. The first is the longest such case: due at offset
    // 0, but that sample only starts the pacing, so it goes out at 33.
    EXPECT_LT(deliveredAt[k] - due, 34u) << "delivery " << k;
  }
}

TEST(SampleGrabber, RefusesNullAndDeliversOnlyWholeFrames) {
  HandClock clock(5000);
  RecordingOutput out;
  CSampleGrabberCB grabber;
  grabber.setUp(&out, 15);
  std::vector<uint8_t> big(kFrameBytes + 100, 1);
  EXPECT_EQ(grabber.BufferCB(0, nullptr, kFrameBytes), camtune::kEPointer);
  EXPECT_EQ(grabber.BufferCB(0, big.data(), 0), camtune::kEPointer);
  EXPECT_EQ(grabber.BufferCB(0, big.data(), -5), camtune::kEPointer);
  EXPECT_EQ(grabber.BufferCB(0, big.data(), kFrameBytes), 0);  // starts the pacing
  // The pacing started at tick 5000, slot 75, due at 4950. A whole frame would therefore be
  // delivered from the first pass on, and the silence can only come from the wrong lengths, one
  // too long and one too short.
  for (uint32_t t = 5100; t < 7000; t += 100) {
    g_tick = t;
    EXPECT_EQ(grabber.BufferCB(0, big.data(), static_cast<long>(big.size())), 0);
    EXPECT_EQ(grabber.BufferCB(0, big.data(), 1000), 0);
  }
  EXPECT_EQ(out.count(), 0u);
}

TEST(CameraPlugin, LoadsByNameAndReleases) {
  // Declared first so that the library stays open until the object created from it has been
  // released.
  Os::CLibrary lib;
  ASSERT_TRUE(lib.open(CAMTUNE_MODULE)) << lib.lastError();
  auto create = lib.function<CreateVideoSettingObjectFn>("CreateVideoSettingObject");
  ASSERT_NE(create, nullptr);
  PatternCamera pattern({{Os::kPixRgb24, 320, 240}});
  IVideoSetting* video = create();
  ASSERT_NE(video, nullptr);
  RecordingOutput out;
  ASSERT_EQ(video->openVideo(pattern.index(), &out), 0);
  ASSERT_TRUE(out.waitFrames(1));
  video->release();  // closes and joins the capture thread
  const size_t after = out.count();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(out.count(), after);
}

}  // namespace
