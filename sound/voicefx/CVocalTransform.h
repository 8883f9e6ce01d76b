#pragma once
// The vocal transform: a pitch shift through SoundTouch at the stream's tempo.
// Off, it passes the sound through. Its three start-up lengths are SoundTouch's
// sequence, seek-window and overlap lengths in ms; its value is the pitch factor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace voicefx {

class CVocalTransform {
 public:
  CVocalTransform(unsigned sampleRate, unsigned channels);
  ~CVocalTransform();

  void setSequenceMs(int ms);
  void setSeekWindowMs(int ms);
  void setOverlapMs(int ms);
  void enable(bool on);
  bool enabled() const { return m_on; }
  // The pitch factor (2.0: an octave up); false, unchanged, unless it is in 0.1..10.
  bool setValue(float factor);

  // Processes interleaved 16-bit frames in place. While on, the output trails the
  // input by the transform's delay (silence first).
  void process(int16_t* frames, size_t frameCount);
  void clear();

 private:
  std::unique_ptr<soundtouch::SoundTouch> m_touch;
  unsigned m_channels;
  bool m_on = false;
  bool m_primed = false;
  std::vector<float> m_in;
  std::vector<float> m_out;  // transformed frames waiting to be handed out
};

}  // namespace voicefx
