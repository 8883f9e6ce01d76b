/*
 * Reads and sets mixer volumes as levels from 0 to 1, through ALSA's simple mixer for sound cards
 * and through an in-memory list for the null device. A device name is first resolved to its PCM
 * with the audio input and output lists; an empty PCM selects the in-memory list, and a filled one
 * is mapped to the control device of its card. An opened ALSA element owns its mixer for as long
 * as it lives, while a null element looks itself up by name, under one shared lock, at each call.
 */
#include "oskit/AudioMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "oskit/AudioIn.h"
#include "oskit/AudioOut.h"
#include "oskit/Trace.h"

namespace Os {
namespace {

std::vector<NullMixerElement> defaultNullElements() {
  return {{{"Master", true, false}, 1.0f}, {{"Capture", false, true}, 1.0f}};
}

// Guards the list behind nullElements(), which hands out a bare reference, so callers hold this
// lock while they use it.
std::mutex g_nullLock;
std::vector<NullMixerElement>& nullElements() {
  static std::vector<NullMixerElement> elements = defaultNullElements();
  return elements;
}

// The PCM behind a listed device name: empty for the null device, nothing when unknown.
bool pcmOf(const std::string& device, std::string& pcm) {
  // Inputs are searched first, so a name found in both lists gets the input's PCM.
  for (const auto& d : listAudioInputs())
    if (d.name == device) {
      pcm = d.pcm;
      return true;
    }
  for (const auto& d : listAudioOutputs())
    if (d.name == device) {
      pcm = d.pcm;
      return true;
    }
  return false;
}

// The control device of a PCM's card: "hw:N" for "x:CARD=id,..." or "hw:N,..."
// names, "default" otherwise.
std::string ctlOf(const std::string& pcm) {
  const size_t at = pcm.find("CARD=");
  if (at != std::string::npos) {
    const size_t from = at + 5;
    // "front:CARD=PCH,DEV=0" yields "PCH". Without a comma the length is huge and substr stops at
    // the end of the string.
    const std::string id = pcm.substr(from, pcm.find(',', from) - from);
    const int index = snd_card_get_index(id.c_str());
    if (index >= 0) return "hw:" + std::to_string(index);
  }
  const size_t colon = pcm.find(':');
  // For "hw:1,0" the digit after the colon passes the test and atoi stops at the comma, giving
  // "hw:1". A CARD= name whose card was not found has a letter there and ends as "default".
  if (colon != std::string::npos && colon + 1 < pcm.size() && std::isdigit(static_cast<unsigned char>(pcm[colon + 1])))
    return "hw:" + std::to_string(std::atoi(pcm.c_str() + colon + 1));
  return "default";
}

struct MixerHandle {
  snd_mixer_t* mixer = nullptr;
  ~MixerHandle() {
    if (mixer) snd_mixer_close(mixer);
  }
  bool open(const std::string& ctl) {
    if (snd_mixer_open(&mixer, 0) < 0) {
      mixer = nullptr;
      return false;
    }
    if (snd_mixer_attach(mixer, ctl.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
      // The mixer stays set here, so the destructor closes it although the open failed.
      trace("audio: mixer of %s cannot be opened\n", ctl.c_str());
      return false;
    }
    return true;
  }
};

// Keeps the name instead of a pointer into the list, because setNullMixerElements() may replace
// the whole list; an element that is gone then makes both calls return false.
class CNullElement : public CMixerElement {
 public:
  explicit CNullElement(std::string name) : m_name(std::move(name)) {}
  bool getLevel(float& level) override {
    std::lock_guard<std::mutex> lock(g_nullLock);
    for (const auto& e : nullElements())
      if (e.info.name == m_name) {
        level = e.level;
        return true;
      }
    return false;
  }
  bool setLevel(float level) override {
    // std::clamp lets NaN through, so it is refused before it can be stored.
    if (std::isnan(level)) return false;
    std::lock_guard<std::mutex> lock(g_nullLock);
    for (auto& e : nullElements())
      if (e.info.name == m_name) {
        e.level = std::clamp(level, 0.0f, 1.0f);
        return true;
      }
    return false;
  }

 private:
  std::string m_name;
};

class CAlsaElement : public CMixerElement {
 public:
  CAlsaElement(std::unique_ptr<MixerHandle> handle, snd_mixer_elem_t* elem, MixerSide side)
      : m_handle(std::move(handle)), m_elem(elem), m_capture(side == MixerSide::Capture) {}

  bool getLevel(float& level) override {
    long low = 0, high = 0, value = 0;
    // Takes in pending changes first, so that a volume moved by another program is seen.
    snd_mixer_handle_events(m_handle->mixer);
    const int r1 = m_capture ? snd_mixer_selem_get_capture_volume_range(m_elem, &low, &high)
                             : snd_mixer_selem_get_playback_volume_range(m_elem, &low, &high);
    const int r2 = m_capture ? snd_mixer_selem_get_capture_volume(m_elem, SND_MIXER_SCHN_FRONT_LEFT, &value)
                             : snd_mixer_selem_get_playback_volume(m_elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
    // An empty range would divide by zero below. With a range of 0 to 64, a value of 48 gives
    // 0.75. The front left channel stands for the element, whereas setLevel() writes all channels.
    if (r1 < 0 || r2 < 0 || high <= low) return false;
    level = static_cast<float>(value - low) / static_cast<float>(high - low);
    return true;
  }

  bool setLevel(float level) override {
    if (std::isnan(level)) return false;
    long low = 0, high = 0;
    const int r1 = m_capture ? snd_mixer_selem_get_capture_volume_range(m_elem, &low, &high)
                             : snd_mixer_selem_get_playback_volume_range(m_elem, &low, &high);
    if (r1 < 0 || high < low) return false;
    // With a range of 0 to 87, a level of 0.5 gives 43.5, which lround takes to 44, so a level
    // read back can differ slightly from the one set.
    const long value = low + std::lround(std::clamp(level, 0.0f, 1.0f) * static_cast<float>(high - low));
    return (m_capture ? snd_mixer_selem_set_capture_volume_all(m_elem, value)
                      : snd_mixer_selem_set_playback_volume_all(m_elem, value)) >= 0;
  }

 private:
  std::unique_ptr<MixerHandle> m_handle;
  // Belongs to the mixer in m_handle and is valid only while that stays open.
  snd_mixer_elem_t* m_elem;
  bool m_capture;
};

}  // namespace

std::vector<MixerElementInfo> listMixerElements(const std::string& device) {
  std::vector<MixerElementInfo> list;
  std::string pcm;
  if (!pcmOf(device, pcm)) return list;
  if (pcm.empty()) {
    std::lock_guard<std::mutex> lock(g_nullLock);
    for (const auto& e : nullElements()) list.push_back(e.info);
    return list;
  }
  MixerHandle handle;
  if (!handle.open(ctlOf(pcm))) return list;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(handle.mixer); e; e = snd_mixer_elem_next(e)) {
    // Inactive elements are left out, as are those below without a volume in either direction,
    // such as plain switches.
    if (!snd_mixer_selem_is_active(e)) continue;
    MixerElementInfo info;
    info.name = snd_mixer_selem_get_name(e);
    info.playback = snd_mixer_selem_has_playback_volume(e);
    info.capture = snd_mixer_selem_has_capture_volume(e);
    if (info.playback || info.capture) list.push_back(info);
  }
  return list;
}

std::unique_ptr<CMixerElement> CMixerElement::open(const std::string& device, const std::string& element,
                                                   MixerSide side) {
  std::string pcm;
  if (!pcmOf(device, pcm)) return nullptr;
  const bool capture = side == MixerSide::Capture;
  if (pcm.empty()) {
    std::lock_guard<std::mutex> lock(g_nullLock);
    for (const auto& e : nullElements())
      if (e.info.name == element && (capture ? e.info.capture : e.info.playback))
        return std::make_unique<CNullElement>(element);
    return nullptr;
  }
  auto handle = std::make_unique<MixerHandle>();
  if (!handle->open(ctlOf(pcm))) return nullptr;
  snd_mixer_selem_id_t* id = nullptr;
  if (snd_mixer_selem_id_malloc(&id) < 0) return nullptr;
  // ALSA tells elements of the same name apart by index; this opens the first.
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, element.c_str());
  snd_mixer_elem_t* elem = snd_mixer_find_selem(handle->mixer, id);
  snd_mixer_selem_id_free(id);
  if (!elem) return nullptr;
  if (capture ? !snd_mixer_selem_has_capture_volume(elem) : !snd_mixer_selem_has_playback_volume(elem)) return nullptr;
  // Moving the handle moves just the pointer to the mixer, so elem remains valid.
  return std::make_unique<CAlsaElement>(std::move(handle), elem, side);
}

void setNullMixerElements(const std::vector<NullMixerElement>& elements) {
  std::lock_guard<std::mutex> lock(g_nullLock);
  nullElements() = elements;
}

// Must be called without g_nullLock held, since the setter takes it and the mutex is not
// recursive.
void resetNullMixer() { setNullMixerElements(defaultNullElements()); }

}  // namespace Os
