#pragma once
// Audio capture in place of the wave-in and capture devices: ALSA PCM capture, and
// a null capture device (listed as the only one while the null device is in use,
// see AudioOut.h) that delivers silence or the frames of a WAV file at the real rate.
// Frames are interleaved signed 16-bit samples.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

OSKIT_API extern const char* const kNullInputName;  // "Null Audio Capture Device"

struct AudioInputDevice {
  std::string name;  // as listed to the system, UTF-8
  std::string pcm;   // the ALSA PCM name; empty for the null device
};

// The default capture device first, then every other ALSA capture device by its
// description (each name once). The null device alone while it is in use; nothing
// on a machine without a card when the null device is off.
OSKIT_API std::vector<AudioInputDevice> listAudioInputs();

// The WAV file the null capture plays from its start, then silence (empty: silence
// only). Also set by VELA_NULL_CAPTURE_WAV. Taken when a capture opens. 8- or 16-bit
// PCM of any rate and channel count; it is converted to the format asked for.
OSKIT_API void setNullCaptureWav(const std::string& path);
// While on, the null capture fails like a device that was pulled out; for tests.
OSKIT_API void setNullCaptureFault(bool on);

// One open capture, read block by block from one thread.
class OSKIT_API CAudioInput {
 public:
  virtual ~CAudioInput() = default;
  // Blocks until `frameCount` frames are read; false when the device failed or
  // the input is interrupted.
  virtual bool read(int16_t* frames, size_t frameCount) = 0;
  // Holds the device (frames arriving meanwhile are dropped) or resumes it.
  virtual void pause(bool on) = 0;
  // While on, a blocked read and every later one answer false at once; safe from
  // any thread.
  virtual void setInterrupted(bool on) = 0;
  // False while the device cannot deliver (failed, or pulled out).
  virtual bool good() const = 0;

  unsigned rate() const { return m_rate; }
  unsigned channels() const { return m_channels; }

  // Opens the device listed under `name` (see listAudioInputs) in the format asked
  // for, with a device buffer of `blockCount` blocks of `blockFrames`; nullptr when
  // the name is unknown or the device refuses the format.
  static std::unique_ptr<CAudioInput> open(const std::string& name, unsigned rate, unsigned channels,
                                           size_t blockFrames = 1024, unsigned blockCount = 4);

 protected:
  unsigned m_rate = 0;
  unsigned m_channels = 0;
};

// A capture thread over one input: reads blocks of a fixed size and hands each to
// the callback on that thread. start() starts or resumes, pause() holds the device,
// stop() ends the thread; each may be called from one controlling thread.
class OSKIT_API CAudioCapture {
 public:
  using BlockFn = std::function<void(const int16_t* frames, size_t frameCount)>;

  CAudioCapture(std::unique_ptr<CAudioInput> input, size_t blockFrames, BlockFn onBlock);
  ~CAudioCapture();
  CAudioCapture(const CAudioCapture&) = delete;
  CAudioCapture& operator=(const CAudioCapture&) = delete;

  // False when the thread cannot start or the input is not good; after a device
  // failure a start tries again.
  bool start();
  void pause();
  // Ends the thread; returns once the callback runs no more. A later start() begins
  // a new thread on the same input.
  void stop();
  bool running() const { return m_thread.joinable() && !m_paused; }
  // A thread exists (running or paused).
  bool alive() const { return m_thread.joinable(); }

 private:
  void loop();

  std::unique_ptr<CAudioInput> m_input;
  size_t m_blockFrames;
  BlockFn m_onBlock;
  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_paused = false;
  bool m_stop = false;
  std::atomic<bool> m_failed{false};
};

}  // namespace Os
