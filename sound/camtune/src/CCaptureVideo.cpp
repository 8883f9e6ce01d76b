/*
 * Runs a camera on its own thread and passes paced frames to the caller's output. openVideo picks
 * a format, opens the stream, prepares the grabber and starts captureLoop, which converts frames
 * and feeds them to BufferCB. The stream and the grabber have no lock, so the opening thread
 * touches them only before the capture thread starts or after closeVideo has joined it.
 */
#include "CCaptureVideo.h"

#include <cstring>

#include "oskit/Clock.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace camtune {

void CSampleGrabberCB::setUp(ICameraOutput* output, int framesPerSecond) {
  m_output = output;
  m_frame.assign(kFrameBytes, 0);
  m_periodMs = static_cast<uint32_t>(1000 / framesPerSecond);
  m_nextFrame = 0;
}

int32_t CSampleGrabberCB::BufferCB(double, const uint8_t* buffer, long length) {
  if (!buffer || length <= 0) return kEPointer;
  // Only whole frames are kept; nothing is copied past the frame buffer.
  if (length != static_cast<long>(m_frame.size())) return 0;
  std::memcpy(m_frame.data(), buffer, m_frame.size());

  const uint64_t tick = Os::tickCount();
  // The first whole frame only sets the schedule, in units of the period. With 66 ms and a start
  // at tick 100056 the slot is 1516, due at 100056, so the next sample goes out at once and the
  // one after waits for 1517 * 66 = 100122. The slot grows by one per delivery, so late samples
  // don't shift the schedule.
  if (m_nextFrame == 0) {
    m_nextFrame = tick / m_periodMs;
    return 0;
  }
  if (tick < m_nextFrame * m_periodMs) return 0;
  ++m_nextFrame;
  if (m_output) m_output->onFrame(m_frame.data(), static_cast<int>(length));
  return 0;
}

CCaptureVideo::~CCaptureVideo() {
  closeVideo();
  freeNames();
}

void CCaptureVideo::freeNames() {
  for (int i = 0; i < m_names.count; ++i) delete[] m_names.names[i];
  delete[] m_names.names;
  m_names = _tAvDeviceList{};
}

int CCaptureVideo::enumVideoDevice(_tAvDeviceList** list) {
  if (!list) return -1;
  const auto cameras = Os::listCameras();
  if (cameras.empty()) {
    *list = nullptr;
    return -1;
  }
  // The old names go only once a camera is found. The list handed out belongs to this object and
  // lasts until the next successful listing or destruction.
  freeNames();
  m_names.names = new char*[cameras.size()];
  for (const auto& camera : cameras) {
    const std::string gbk = Os::utf8ToGbk(camera.name);
    char* name = new char[gbk.size() + 1];
    std::memcpy(name, gbk.c_str(), gbk.size() + 1);
    m_names.names[m_names.count++] = name;
  }
  *list = &m_names;
  return 0;
}

bool CCaptureVideo::chooseFormat(const std::vector<Os::CameraFormat>& formats, Os::CameraFormat& chosen) {
  for (const auto& f : formats) {
    if (f.pixelFormat == Os::kPixRgb24 && f.width == kFrameWidth && f.height == kFrameHeight) {
      chosen = f;
      return true;
    }
  }
  for (const auto& f : formats) {
    if (f.width == kFrameWidth && f.height == kFrameHeight) {
      chosen = f;
      return true;
    }
  }
  return false;
}

int CCaptureVideo::openVideo(int deviceIndex, ICameraOutput* output) {
  if (deviceIndex < 0 || !output) return -1;
  // A running capture must be joined first, because assigning to a joinable std::thread ends the
  // process.
  closeVideo();

  const auto cameras = Os::listCameras();
  if (static_cast<size_t>(deviceIndex) >= cameras.size()) {
    Os::trace("Failed to BindFilter(nDeviceID, &m_pBF);\n");
    return -1;
  }
  Os::trace("BindToObject OK.\n");
  if (!chooseFormat(cameras[deviceIndex].formats, m_chosen)) {
    Os::trace("Fail to set media type!\n");
    return -1;
  }
  m_stream = Os::CCameraStream::open(static_cast<size_t>(deviceIndex), m_chosen, kFramesPerSecond);
  if (!m_stream) {
    Os::trace("Can't build the graph\n");
    return -1;
  }
  Os::trace("majortype = MEDIASUBTYPE_RGB24\n");
  m_grabber.setUp(output, kFramesPerSecond);
  m_built = true;

  m_stop = false;
  m_capture = std::thread([this] { captureLoop(); });
  return 0;
}

// The capture thread: each frame the camera gives is turned into the grabber's
// format (blue, green, red, rows bottom-up) and handed to the frame callback.
void CCaptureVideo::captureLoop() {
  std::vector<uint8_t> rgb;
  std::vector<uint8_t> sample(kFrameBytes);
  const size_t row = kFrameWidth * 3;
  while (!m_stop.load()) {
    const int n = m_stream->readFrame(rgb, 50);
    if (n < 0) {
      Os::trace("CCaptureVideo: the camera stopped delivering\n");
      break;
    }
    if (n != kFrameBytes) continue;
    for (int y = 0; y < kFrameHeight; ++y) {
      const uint8_t* src = &rgb[y * row];
      // Flips the rows: image row 0 lands at row 239, byte 229440.
      uint8_t* dst = &sample[(kFrameHeight - 1 - y) * row];
      for (int x = 0; x < kFrameWidth; ++x) {
        dst[x * 3 + 0] = src[x * 3 + 2];
        dst[x * 3 + 1] = src[x * 3 + 1];
        dst[x * 3 + 2] = src[x * 3 + 0];
      }
    }
    m_grabber.BufferCB(0.0, sample.data(), kFrameBytes);
  }
}

void CCaptureVideo::closeVideo() {
  m_stop = true;
  // The join comes before the reset because captureLoop still reads from m_stream. Call this from
  // another thread than the capture thread, which cannot join itself.
  if (m_capture.joinable()) m_capture.join();
  m_stream.reset();
  m_built = false;
}

void CCaptureVideo::release() { delete this; }

}  // namespace camtune
