// Device lists and choice, the master volume and the recording paths.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "CSoundProcess.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace voxmixer {
namespace {

// Row 0 of both lists that enumDevices hands out. isWish takes it as no choice, so picking it
// leads to the same result as passing null or "".
constexpr const char* kDefaultDeviceName = "Windows默认设备";
constexpr const char* kDefaultOutput = "Default DirectSound Device";
// enumDevices cuts this many bytes off the front of an output name without comparing them, and
// chooseOutputDevice puts the prefix back in front of the chosen name.
constexpr size_t kOutputPrefixBytes = 13;  // "DirectSound: "

// The choices of the last SetAudioDevice, shared by the whole library.
char g_szInputDevice[kDeviceNameBytes];
char g_szOutputDevice[kDeviceNameBytes];

// The copy is made with new[] and belongs to the caller; null means memory ran out. The name
// itself must not be null.
char* copyName(const char* name) {
  const size_t n = std::strlen(name);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) std::memcpy(copy, name, n + 1);
  return copy;
}

bool isWish(const char* name) { return name && *name && std::strcmp(name, kDefaultDeviceName) != 0; }

}  // namespace

// Works on a half-filled list too, because delete[] of a null row does nothing. Clearing the
// pointer and the count makes a second call harmless.
void freeDeviceList(_tAvDeviceList& list) {
  if (list.names) {
    for (int i = 0; i < list.count; ++i) delete[] list.names[i];
    delete[] list.names;
  }
  list.names = nullptr;
  list.count = 0;
}

// Rebuilds the kept list as the default row followed by the graph's devices, so n devices give n +
// 1 rows. The object keeps the list: the caller must not free it, and its pointers hold only until
// the next enumeration in the same direction.
int CSoundProcess::enumDevices(_tAvDeviceList& kept, _tAvDeviceList** out, bool output) {
  // The old list goes before any check, so a failed call leaves an empty list and not a stale one.
  freeDeviceList(kept);
  if (out) *out = nullptr;
  IMicEffect* graph = m_pIMicEffect;
  _tAvDeviceList* found = nullptr;
  if (!out || !graph) return -1;
  const int r = output ? graph->enumOutputDevice(&found) : graph->enumInputDevice(&found);
  if (r != 0 || !found || found->count <= 0 || !found->names) return -1;
  const int n = found->count;
  // The trailing () sets every row to null. If a later copy fails, freeDeviceList can then walk
  // all n + 1 rows, including those not reached.
  kept.names = new (std::nothrow) char*[n + 1]();
  if (!kept.names) return -1;
  kept.count = n + 1;
  bool ok = (kept.names[0] = copyName(kDefaultDeviceName)) != nullptr;
  for (int k = 1; ok && k <= n; ++k) {
    const char* name = found->names[k - 1] ? found->names[k - 1] : "";
    // "DirectSound: Speakers" becomes "Speakers". The minimum keeps the pointer inside a name
    // shorter than the prefix: one of 5 bytes ends up as "".
    if (output) name += std::min(std::strlen(name), kOutputPrefixBytes);
    ok = (kept.names[k] = copyName(name)) != nullptr;
  }
  if (!ok) {
    freeDeviceList(kept);
    return -1;
  }
  *out = &kept;
  return 0;
}

int CSoundProcess::enumAudioInputDevice(_tAvDeviceList** list) { return enumDevices(m_inputDeviceList, list, false); }

int CSoundProcess::enumAudioOutputDevice(_tAvDeviceList** list) { return enumDevices(m_outputDeviceList, list, true); }

// Picks from the list of the last enumAudioInputDevice, so that call has to come first; with no
// real device in the list the choice is "". The result points into the shared buffer, which the
// next choice overwrites.
const char* CSoundProcess::chooseInputDevice(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(m_csDevice);
  const _tAvDeviceList& list = m_inputDeviceList;
  const char* chosen = "";
  if (list.count > 1) {
    // The first real device is the fallback, since row 0 holds just the default label. It stands
    // unless the loop finds an exact match for the wish.
    chosen = list.names[1];
    for (int k = 1; isWish(name) && k < list.count; ++k)
      if (std::strcmp(list.names[k], name) == 0) chosen = name;
  }
  std::snprintf(g_szInputDevice, sizeof g_szInputDevice, "%s", chosen);
  return g_szInputDevice;
}

// Starts from the default output and replaces it only if the wish matches a listed device, so an
// unknown name or an empty list still gives a usable name.
const char* CSoundProcess::chooseOutputDevice(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(m_csDevice);
  const _tAvDeviceList& list = m_outputDeviceList;
  std::snprintf(g_szOutputDevice, sizeof g_szOutputDevice, "%s", kDefaultOutput);
  if (isWish(name)) {
    const size_t n = std::strlen(name);
    // The wish need only be the beginning of a listed name, as n is the length of the wish. The
    // name passed on is built from the wish, not from the row it matched.
    for (int k = 1; k < list.count; ++k)
      if (std::strncmp(list.names[k], name, n) == 0) {
        std::snprintf(g_szOutputDevice, sizeof g_szOutputDevice, "DirectSound: %s", name);
        break;
      }
  }
  return g_szOutputDevice;
}

// Settles both names, rebuilds the capture graph with them and then tells the player its output. A
// failure returns -1 at that step and undoes nothing: after a failed CreateGraph the former graph
// is already gone.
int CSoundProcess::SetAudioDevice(const char* input, const char* output) {
  char text[2 * kDeviceNameBytes + 64];
  if (input && *input && output && *output)
    std::snprintf(text, sizeof text, "vox:call SetAudioDevice(\"%s\",\"%s\")\n", input, output);
  else
    std::snprintf(text, sizeof text, "vox:call SetAudioDevice() Default Value\n");
  Os::trace("%s", text);
  writeLog(text, kLogFile);

  // Both choose methods lock this mutex again on the same thread, which works because it is
  // recursive.
  std::lock_guard<std::recursive_mutex> lock(m_csDevice);
  const std::string in = chooseInputDevice(input);
  const std::string out = chooseOutputDevice(output);
  std::snprintf(text, sizeof text, "vox:Real Device is : %s, %s\n", in.c_str(), out.c_str());
  Os::trace("%s", text);
  writeLog(text, kLogFile);

  IMicEffect* graph = m_pIMicEffect;
  if (!graph) {
    logged("SetAudioDevice error m_pIMicEffect == NULL\n");
    return -1;
  }
  graph->destroyGraph();
  m_hrGraph = graph->CreateGraph(in.c_str(), out.c_str());
  if (m_hrGraph < 0) {
    Os::trace("vox:voxmixer.dll SetAudioDevice error m_pIMicEffect->CreateGraph FAILED\n");
    return -1;
  }
  IPlayer* player = m_pIPlayer;
  if (!player) {
    logged("SetAudioDevice error m_pIPlayer == NULL\n");
    return -1;
  }
  if (!player->SetRenderName(Os::gbkToWide(out).c_str())) {
    logged("SetAudioDevice error m_pIPlayer->SetRenderName FAILED\n");
    return -1;
  }
  logged("SetAudioDevice OK\n");
  return 0;
}

// Gives the volume as a share of the mixer's maximum. 0 is also the answer when the mixer cannot
// be read, so the trace alone tells that from silence.
float CSoundProcess::getMasterCurrentVolume() {
  slotTrace("getMasterCurrentVolume\n");
  uint32_t value = 0;
  if (!m_mixer.getValue(value)) {
    Os::trace("vox:voxmixer.dll getMasterCurrentVolume: the mixer cannot be read\n");
    return 0.0f;
  }
  return static_cast<float>(value) / CMixerVolume::kMaxValue;
}

void CSoundProcess::setMasterCurrentVolume(float volume) {
  slotTrace("setMasterCurrentVolume\n");
  // NaN would pass both comparisons of the clamp below, and converting it to an integer is
  // undefined.
  if (std::isnan(volume)) return;
  // Values outside the range are clamped, not refused: 1.7 is set as 1 and -0.2 as 0.
  const float x = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  m_mixer.setValue(static_cast<uint32_t>(x * CMixerVolume::kMaxValue));
}

// Only stores the paths; playSong opens the files when a song starts afresh. A name's position in
// kNames is the Recording value its path is stored under, so the two orders must stay in step.
bool CSoundProcess::saveSingerSound(const char* folder) {
  if (!folder) return false;
  static const char* const kNames[kRecordingCount] = {"/VoxMic.wav", "/VoxMicEffect.wav", "/VoxMusic.wav",
                                                      "/VoxMix.wav", "/VoxDebug.wav"};
  // The folder is GBK; the file system takes UTF-8.
  const std::string dir = Os::gbkToUtf8(folder);
  // An empty result from a folder that is not empty means the conversion failed. Without this
  // check the recordings would be aimed at the root folder.
  if (dir.empty() && *folder) {
    logged("saveSingerSound folder is not GBK text\n");
    return false;
  }
  for (int r = 0; r < kRecordingCount; ++r) m_recordingPath[r] = dir + kNames[r];
  return true;
}

}  // namespace voxmixer
