/*
 * Builds a live microphone path and runs it on two threads. CreateGraph binds an input and an
 * output device, picks a mixer control for the microphone level, and creates the transform and the
 * reverb; Init must have succeeded first. Once Start runs, each captured block goes through
 * onBlock, which feeds the raw tap, processes a copy, feeds the effected tap and queues the result
 * for monitorLoop to play. m_dspLock guards the transform and reverb objects, and m_monitorLock
 * guards the queue and its stop flag. Neither mutex is recursive, so no method may call another
 * that takes the lock it already holds.
 */
#include "CMicEffectDshow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace voicefx {
namespace {

// One line on the trace sink.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats nothing while tracing is off. A line longer than 1023 characters is cut, and the
// finished text is passed as an argument, so a percent sign in a device name prints as it stands.
void say(const char* fmt, ...) {
  if (!Os::traceEnabled()) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  Os::trace("%s\n", buf);
}

size_t charLength(const std::string& s, size_t at) { return Os::gbkCharLength(s, at); }

bool sameChar(const std::string& a, size_t i, const std::string& b, size_t j, size_t len) {
  // The second byte of a GBK character can have the value of an ASCII letter. Folding its case
  // would make two different characters equal, so both bytes must match exactly.
  if (len == 2) return a[i] == b[j] && a[i + 1] == b[j + 1];
  return std::tolower(static_cast<unsigned char>(a[i])) == std::tolower(static_cast<unsigned char>(b[j]));
}

// Walks both strings one character at a time from a boundary in the text. Text that ends first is
// a mismatch, while an empty part matches at once.
bool matchesAt(const std::string& text, size_t at, const std::string& part) {
  size_t i = at, j = 0;
  while (j < part.size()) {
    if (i >= text.size()) return false;
    const size_t len = charLength(text, i);
    if (len != charLength(part, j) || !sameChar(text, i, part, j, len)) return false;
    i += len;
    j += len;
  }
  return true;
}

}  // namespace

// Maps linearly between the ends: 0.25 over 100..2100 gives 100 + 0.25 * 2000 = 600. NaN fails
// both comparisons and would come out as NaN, so the reverb setters reject it beforehand.
float valueToParam(float v, float low, float high) {
  if (v < 0) return low;
  if (v > 1) return high;
  return low + v * (high - low);
}

float paramToValue(float p, float low, float high) {
  if (p < low) return 0.0f;
  if (p > high) return 1.0f;
  return (p - low) / (high - low);
}

// Equal sizes make a match at 0 cover the whole of both strings rather than just a prefix.
bool gbkEqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && matchesAt(a, 0, b); }

bool gbkContainsNoCase(const std::string& text, const std::string& part) {
  // Steps by whole characters, so the second byte of a double-byte character is never taken for
  // the start of a match.
  for (size_t at = 0; at < text.size(); at += charLength(text, at))
    if (matchesAt(text, at, part)) return true;
  // Reached with an empty part only when the text is empty too; otherwise the first pass of the
  // loop has already matched.
  return part.empty();
}

int32_t CSampleGrabberCB::BufferCB(double, const char* buffer, int length) {
  if (!m_sink || !buffer || length <= 0) return 0;
  if (m_raw)
    m_sink->saveMicData(buffer, length);
  else
    m_sink->saveMicEffectData(buffer, length);
  return 0;
}

CMicEffectDshow::CMicEffectDshow() = default;

CMicEffectDshow::~CMicEffectDshow() {
  destroyGraph();
  freeList(m_inputList);
  freeList(m_outputList);
}

// Checks and stores the stream format that a later CreateGraph uses. A rejected call returns -1
// before any field is written, so an earlier format stays in force.
int CMicEffectDshow::Init(int bufferCount, int bufferMs, int channels, int sampleRate, int bits,
                          IMicEffectSaveData* sink) {
  if (!sink) {
    say("MicEffectDll Init Error");
    return -1;
  }
  // The pipeline works on 16-bit mono or stereo frames, whole frames a buffer.
  const int64_t product = int64_t(channels) * sampleRate * bits * bufferMs;
  // Bits times milliseconds divided by 8000 gives bytes. At 44100 Hz, mono, 16 bits and 10 ms the
  // product is 7056000, so a block is 882 bytes or 441 frames. At 11025 Hz it would be 220.5
  // bytes, which is refused. The upper bound limits a block to 64 MiB.
  const bool usable = bufferCount > 0 && bufferMs > 0 && sampleRate > 0 && (channels == 1 || channels == 2) &&
                      bits == 16 && product <= int64_t(8000) * (64 << 20);
  // The test of usable must come first: it rules out a zero frame size before the remainder is
  // taken.
  if (!usable || product % 8000 != 0 || (product / 8000) % (channels * bits / 8) != 0) {
    say("MicEffectDll Init Param Error, BufferLen is not a int");
    return -1;
  }
  m_bufferCount = bufferCount;
  m_bufferMs = bufferMs;
  m_channels = channels;
  m_sampleRate = sampleRate;
  m_bits = bits;
  m_blockFrames = static_cast<size_t>(product / 8000 / (channels * bits / 8));
  m_sink = sink;
  m_rawGrabber.setUp(sink, true);
  m_effectGrabber.setUp(sink, false);
  return 0;
}

void CMicEffectDshow::freeList(_tAvDeviceList& list) {
  for (int i = 0; i < list.count; ++i) delete[] list.names[i];
  delete[] list.names;
  list.names = nullptr;
  list.count = 0;
}

// Replaces the list's contents. The earlier names are freed first, so pointers a caller kept from
// the previous enumeration are dead after the next one.
int CMicEffectDshow::fillList(_tAvDeviceList& list, const std::vector<Device>& devices) {
  freeList(list);
  if (devices.empty()) return 0;
  list.names = new char*[devices.size()];
  for (const auto& d : devices) {
    char* name = new char[d.gbk.size() + 1];
    std::memcpy(name, d.gbk.c_str(), d.gbk.size() + 1);
    // The count grows only once a name is stored, so freeList deletes exactly the entries that
    // were filled in.
    list.names[list.count++] = name;
  }
  return 0;
}

std::vector<CMicEffectDshow::Device> CMicEffectDshow::inputDevices() {
  std::vector<Device> devices;
  for (const auto& d : Os::listAudioInputs()) devices.push_back({Os::utf8ToGbk(d.name), d.name});
  return devices;
}

std::vector<CMicEffectDshow::Device> CMicEffectDshow::outputDevices() {
  std::vector<Device> devices;
  for (const auto& d : Os::listAudioOutputs()) devices.push_back({Os::utf8ToGbk(d.name), d.name});
  return devices;
}

int CMicEffectDshow::enumInputDevice(_tAvDeviceList** list) {
  if (!list) return -1;
  fillList(m_inputList, inputDevices());
  *list = &m_inputList;
  return 0;
}

// Lists just the outputs whose name starts with the 12-byte prefix. CreateGraph searches the
// unfiltered list, so an output left out here can still be chosen by name or as the default.
int CMicEffectDshow::enumOutputDevice(_tAvDeviceList** list) {
  if (!list) return -1;
  std::vector<Device> kept;
  for (auto& d : outputDevices())
    if (d.gbk.compare(0, 12, "DirectSound:") == 0) kept.push_back(std::move(d));
  fillList(m_outputList, kept);
  *list = &m_outputList;
  return 0;
}

// Binds the device whose name matches, or the first one when no name is given. An unknown name
// also falls back to the first device, but a matching device that fails to bind is an error with
// no fallback.
int32_t CMicEffectDshow::chooseDevice(const std::vector<Device>& devices, const char* wanted, Binder bind) {
  const bool any = !wanted || !*wanted;
  for (const auto& d : devices) {
    say("EnumFilters:%s", d.gbk.c_str());
    if (any || gbkEqualNoCase(d.gbk, wanted)) {
      if (!(this->*bind)(d.utf8)) return kEFail;
      say("Choose Filter:%s", d.gbk.c_str());
      return kSOk;
    }
  }
  // An empty list is the only way to get here without a wanted name, since the loop returns on its
  // first device in that case. Past this check the name is therefore not null and can be printed.
  if (devices.empty()) return kEFail;
  const Device& first = devices.front();
  const bool bound = (this->*bind)(first.utf8);
  say("没有找到指定的Filter:%s,做容错处理。设置为默认Filter:%s%s", wanted, first.gbk.c_str(),
      bound ? ",成功" : ",失败");
  return bound ? kSOk : kEFail;
}

bool CMicEffectDshow::bindInput(const std::string& utf8) {
  auto input = Os::CAudioInput::open(utf8, static_cast<unsigned>(m_sampleRate), static_cast<unsigned>(m_channels),
                                     m_blockFrames, static_cast<unsigned>(m_bufferCount));
  if (!input) return false;
  // The callback holds a bare pointer to this object, so the capture has to be stopped before the
  // object or the graph parts used by onBlock go away.
  m_capture = std::make_unique<Os::CAudioCapture>(std::move(input), m_blockFrames,
                                                  [this](const int16_t* frames, size_t n) { onBlock(frames, n); });
  m_inputName = utf8;
  return true;
}

bool CMicEffectDshow::bindOutput(const std::string& utf8) {
  m_renderer = Os::CAudioOutput::open(utf8, static_cast<unsigned>(m_sampleRate), static_cast<unsigned>(m_channels));
  return m_renderer != nullptr;
}

// Picks the control behind GetMicVolume and SetMicVolume, and changes its level while doing so. It
// needs the bound capture and m_inputName, so it runs after the input is chosen.
void CMicEffectDshow::setUpInputMixer() {
  if (!m_capture) {
    say("m_pInputDevice == NULL");
    return;
  }
  // The card's "Capture" element stands for the capture filter's own mixer.
  m_mixer = Os::CMixerElement::open(m_inputName, "Capture", Os::MixerSide::Capture);
  if (!m_mixer) {
    say("m_pInputDevice QueryInterface IID_IAMAudioInputMixer error");
  } else {
    float level = 0;
    if (!m_mixer->getLevel(level)) {
      say("m_pInputDevice=>m_pAudioMixer get_MixLevel error");
      // An element whose level can't be read is dropped, which lets the loop below adopt a
      // microphone element on easier terms. A failed write alone keeps it.
      m_mixer.reset();
    } else if (m_mixer->setLevel(0.8f)) {
      say("m_pAudioMixer 使用的是 m_pInputDevice, get_MixLevel put_MixLevel ok");
    } else {
      say("m_pInputDevice=>m_pAudioMixer put_MixLevel error");
    }
  }
  // The other elements stand for the input pins: a microphone line wins.
  for (const auto& element : Os::listMixerElements(m_inputName)) {
    const std::string name = Os::utf8ToGbk(element.name);
    say("Find pPin:%s", name.c_str());
    if (!element.capture || !(gbkContainsNoCase(name, "mic") || gbkContainsNoCase(name, "麦"))) continue;
    auto pin = Os::CMixerElement::open(m_inputName, element.name, Os::MixerSide::Capture);
    if (!pin) {
      say("%s pPin QueryInterface IID_IAMAudioInputMixer error", name.c_str());
      continue;
    }
    float level = 0;
    // With a control in hand, a microphone element replaces it only if its level can be both read
    // and set, so the last such element wins. With none, the element is taken even if those calls
    // fail.
    if (m_mixer) {
      if (pin->getLevel(level) && pin->setLevel(0.5f)) {
        m_mixer = std::move(pin);
        say("m_pAudioMixer = pPin %s 替换原有m_pAudioMixer。get_MixLevel put_MixLevel ok", name.c_str());
      }
    } else {
      m_mixer = std::move(pin);
      say("m_pAudioMixer = pPin %s 加入侯选。", name.c_str());
      if (!m_mixer->getLevel(level))
        say("get_MixLevel error");
      else if (m_mixer->setLevel(0.5f))
        say("get_MixLevel put_MixLevel ok");
      else
        say("put_MixLevel error");
    }
  }
}

// Binds the devices before creating the effects. A failure of either device tears down whatever
// was built and returns the negative code, leaving no partial graph.
int32_t CMicEffectDshow::CreateGraph(const char* inputName, const char* outputName) {
  destroyGraph();  // the caller should have; a second graph must not leak the first one's threads
  if (!m_sink || m_blockFrames == 0) {
    say("MicEffectDll Init Error");
    return kEFail;
  }
  m_built = true;
  int32_t hr = chooseDevice(inputDevices(), inputName, &CMicEffectDshow::bindInput);
  if (hr < 0) {
    say("CreateSourceFilter error");
    destroyGraph();
    return hr;
  }
  setUpInputMixer();
  hr = chooseDevice(outputDevices(), outputName, &CMicEffectDshow::bindOutput);
  if (hr < 0) {
    say("CreateRenderFilter error");
    destroyGraph();
    return hr;
  }
  {
    // The lock must be released at the end of this block, because enableMicEffect below takes it
    // again and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_reverb = std::make_unique<CReverb>(static_cast<unsigned>(m_sampleRate), static_cast<unsigned>(m_channels));
    say("GUID_DSFX_WAVES_REVERB init OK! ");
    say("IID_IDirectSoundFXI3DL2Reverb8 OK! ");
    m_reverbParams = m_reverb->getAllParameters();
    m_transform =
        std::make_unique<CVocalTransform>(static_cast<unsigned>(m_sampleRate), static_cast<unsigned>(m_channels));
    m_transform->setSequenceMs(40);
    m_transform->setSeekWindowMs(15);
    m_transform->setOverlapMs(8);
  }
  m_work.reserve(m_blockFrames * static_cast<size_t>(m_channels));
  // Both switches are reapplied here because they do nothing until the renderer and the reverb
  // exist. This also carries their earlier settings over to the new graph.
  enableMicMonitor(m_monitorOn);
  enableMicEffect(m_effectOn);
  return kSOk;
}

// Stops the capture first, as the source of new blocks, then wakes and joins the monitor. It is
// harmless when no thread exists.
void CMicEffectDshow::endThreads() {
  if (m_capture) m_capture->stop();
  if (m_monitor.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_monitorLock);
      // Set under the lock so the monitor can't miss the wake-up between testing its condition and
      // going to sleep. The lock is released before the join, since the monitor needs it to wake
      // and return.
      m_monitorStop = true;
      m_monitorWake.notify_all();
    }
    m_monitor.join();
  }
  std::lock_guard<std::mutex> lock(m_monitorLock);
  // Old blocks must not be played by the next run, and a stop flag left set would end the next
  // monitor thread at once.
  m_monitorQueue.clear();
  m_monitorStop = false;
}

void CMicEffectDshow::destroyGraph() {
  Stop();
  // A paused graph still has its threads: they end before anything is freed.
  endThreads();
  m_running = false;
  m_built = false;
  m_capture.reset();
  m_inputName.clear();
  m_mixer.reset();
  m_renderer.reset();
  std::lock_guard<std::mutex> lock(m_dspLock);
  m_reverb.reset();
  m_transform.reset();
}

bool CMicEffectDshow::run() {
  if (!m_capture || !m_renderer) return false;
  // After a pause the monitor thread still exists and is reused; assigning over a joinable
  // std::thread would terminate the program.
  if (!m_monitor.joinable()) {
    try {
      m_monitor = std::thread(&CMicEffectDshow::monitorLoop, this);
    } catch (const std::system_error&) {
      return false;
    }
  }
  if (!m_capture->start()) {
    endThreads();
    return false;
  }
  return true;
}

int CMicEffectDshow::Start() {
  if (m_running || !m_built) return -1;
  if (!run()) {
    // A graph that did not run stays not running, so a later Start may try again.
    say("m_pMC->Run Error!");
    return -1;
  }
  m_running = true;
  return 0;
}

// Pauses only the capture. Both threads are kept, so a later Start goes through run again and
// resumes with the same monitor.
void CMicEffectDshow::Pause() {
  if (!m_running || !m_built) return;
  if (m_capture) m_capture->pause();
  m_running = false;
}

void CMicEffectDshow::Stop() {
  if (!m_running || !m_built) return;
  // The threads end before the effects are cleared, so no late block can refill the delay lines,
  // and the next Start begins without the old reverb tail.
  endThreads();
  {
    std::lock_guard<std::mutex> lock(m_dspLock);
    if (m_transform) m_transform->clear();
    if (m_reverb) m_reverb->clear();
  }
  m_running = false;
}

float CMicEffectDshow::GetMicVolume() {
  if (!m_mixer) return 0.0f;
  float level = 0.0f;
  if (m_mixer->getLevel(level))
    say("GetMicVolume get_MixLevel ok, vol=%f", level);
  else
    say("GetMicVolume get_MixLevel error, vol=%f", level);
  return level;
}

void CMicEffectDshow::SetMicVolume(float level) {
  if (!m_mixer) return;
  if (m_mixer->setLevel(level))
    say("SetMicVolume put_MixLevel ok, vol=%f", level);
  else
    say("SetMicVolume put_MixLevel error, vol=%f", level);
}

void CMicEffectDshow::enableMicMonitor(bool on) {
  if (!m_renderer) return;
  // Atomic because the monitor thread reads it without a lock; a change takes effect with the next
  // block that thread handles.
  m_monitorVolume = on ? kMonitorOn : kMonitorOff;
  m_monitorOn = on;
}

// Sends a copy of the whole set, with the mix forced to -96 dB while the effect is off. A stored
// mix of -24 dB thus survives switching off and returns on switching on. Without a graph it
// returns false.
bool CMicEffectDshow::applyReverb(const ReverbParams& params) {
  std::lock_guard<std::mutex> lock(m_dspLock);
  if (!m_reverb) return false;
  // While the reverb is switched off the applied set stays silent; the stored one changes.
  ReverbParams applied = params;
  if (!m_effectOn) applied.fReverbMix = kMixOff;
  return m_reverb->setAllParameters(applied);
}

ReverbParams CMicEffectDshow::appliedReverbParams() {
  std::lock_guard<std::mutex> lock(m_dspLock);
  return m_reverb ? m_reverb->getAllParameters() : m_reverbParams;
}

void CMicEffectDshow::enableMicEffect(bool on) {
  {
    std::lock_guard<std::mutex> lock(m_dspLock);
    if (!m_reverb) return;
  }
  // The flag must change before applyReverb, which reads it to choose between the stored mix and
  // silence.
  m_effectOn = on;
  applyReverb(m_reverbParams);
}

float CMicEffectDshow::getReverbMixValue() { return paramToValue(m_reverbParams.fReverbMix, kMixLow, kMixHigh); }

bool CMicEffectDshow::setReverbMixValue(float value) {
  if (std::isnan(value)) {
    say("setReverbMixValue: not a number");
    return false;
  }
  // The stored value changes even when applyReverb then returns false for want of a graph. An
  // input of 0.5 stores -24 dB, and 1.5 stops at 0 dB.
  m_reverbParams.fReverbMix = valueToParam(value, kMixLow, kMixHigh);
  return applyReverb(m_reverbParams);
}

float CMicEffectDshow::getReverbTimeValue() { return paramToValue(m_reverbParams.fReverbTime, kTimeLow, kTimeHigh); }

bool CMicEffectDshow::setReverbTimeValue(float value) {
  if (std::isnan(value)) {
    say("setReverbTimeValue: not a number");
    return false;
  }
  m_reverbParams.fReverbTime = valueToParam(value, kTimeLow, kTimeHigh);
  return applyReverb(m_reverbParams);
}

void CMicEffectDshow::enableVoiceTransform(bool on) {
  std::lock_guard<std::mutex> lock(m_dspLock);
  if (!m_transform) return;
  m_transform->enable(on);
  m_transformOn = on;
}

bool CMicEffectDshow::setVoiceTransformValue(float value) {
  std::lock_guard<std::mutex> lock(m_dspLock);
  if (!m_transform) return false;
  if (!m_transform->setValue(value)) {
    say("setVoiceTransformValue: %f is no pitch factor", value);
    return false;
  }
  // Stored only after the transform accepts the factor, so the getter doesn't report a refused
  // value.
  m_transformValue = value;
  return true;
}

// The object must have been created with new and must not be used after this call.
void CMicEffectDshow::release() { delete this; }

// The capture thread: both taps call the sink without a lock of ours.
void CMicEffectDshow::onBlock(const int16_t* frames, size_t frameCount) {
  const size_t samples = frameCount * static_cast<size_t>(m_channels);
  const int bytes = static_cast<int>(samples * sizeof(int16_t));
  m_rawGrabber.BufferCB(0.0, reinterpret_cast<const char*>(frames), bytes);
  // The captured frames are const and have already gone to the raw tap, so the effects work on a
  // copy.
  m_work.assign(frames, frames + samples);
  {
    std::lock_guard<std::mutex> lock(m_dspLock);
    // The transform runs before the reverb, so the reverb's tail is not itself shifted in pitch.
    if (m_transform) m_transform->process(m_work.data(), frameCount);
    if (m_reverb) m_reverb->process(m_work.data(), frameCount);
  }
  m_effectGrabber.BufferCB(0.0, reinterpret_cast<const char*>(m_work.data()), bytes);
  std::lock_guard<std::mutex> lock(m_monitorLock);
  // Bounds the backlog at eight blocks, which is 80 ms with 10 ms blocks, so a slow output loses
  // sound instead of adding ever more delay.
  if (m_monitorQueue.size() >= 8) m_monitorQueue.pop_front();  // a late device drops the oldest
  m_monitorQueue.push_back(m_work);
  m_monitorWake.notify_one();
}

void CMicEffectDshow::monitorLoop() {
  std::vector<int16_t> block;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_monitorLock);
      m_monitorWake.wait(lock, [&] { return m_monitorStop || !m_monitorQueue.empty(); });
      // Tested before the queue is read, so blocks still waiting at a stop are dropped rather than
      // played.
      if (m_monitorStop) return;
      // Moved out under the lock so that the device write below runs without it and can't hold up
      // the capture thread in onBlock.
      block = std::move(m_monitorQueue.front());
      m_monitorQueue.pop_front();
    }
    const int volume = m_monitorVolume;
    if (volume <= kMonitorOff) {
      // Silence is still written while monitoring is off, so the output keeps receiving blocks at
      // the same pace.
      std::fill(block.begin(), block.end(), int16_t(0));
    } else if (volume < 0) {
      // Hundredths of a dB divided by 100 and then by 20 give the exponent: -600 is -6 dB, a gain
      // of about 0.5.
      const float gain = std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
      for (auto& s : block) s = static_cast<int16_t>(std::lround(s * gain));
    }
    if (!m_renderer->write(block.data(), block.size() / static_cast<size_t>(m_channels))) {
      Os::trace("voicefx: the monitor output failed\n");
      return;
    }
  }
}

}  // namespace voicefx
