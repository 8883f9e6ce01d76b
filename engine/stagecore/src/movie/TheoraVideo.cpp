/*
 * Decodes Theora video from Ogg files into Ogre textures. The manager reads the whole file named
 * by setInputName, keeps its packets in memory, binds a dynamic texture to the material's first
 * pass and owns the resulting clip. Playback follows the clock: an update works out the frame that
 * is due, decodes forward to it and uploads that picture only. Frames build on earlier ones, so
 * going back means a fresh decoder and a run from packet 0. setInputName has to come before
 * createDefinedTexture, whose failures reach only the log.
 */
#include "stagecore/TheoraVideo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include "OwnedList.h"

namespace Ogre {

namespace {

void logLine(const std::string& text) {
  if (LogManager* log = LogManager::getSingletonPtr()) log->logMessage(text);
}

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Tries the name as a path on disk, then as a resource in Ogre's groups. An empty disk file counts
// as read; open then rejects it for having no Theora stream.
bool readWhole(const std::string& name, std::vector<unsigned char>& out) {
  std::ifstream file(name, std::ios::binary);
  if (file) {
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
  }
  ResourceGroupManager* groups = ResourceGroupManager::getSingletonPtr();
  if (!groups) return false;
  try {
    DataStreamPtr stream = groups->openResource(name, RGN_AUTODETECT, nullptr, false);
    if (!stream) return false;
    out.resize(stream->size());
    // A short read trims the buffer to the bytes that came.
    out.resize(stream->read(out.data(), out.size()));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

unsigned char clampByte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

// The clip's packets, read at open, and its decoder.
struct TheoraVideoClip::Stream {
  th_info info;
  th_comment comment;
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  struct Packet {
    std::vector<unsigned char> data;
    ogg_int64_t granule;
    bool eos;
  };
  std::vector<Packet> frames;  // data packets, one per frame
  size_t next = 0;             // next packet to decode
  std::vector<unsigned char> bgra;

  Stream() {
    th_info_init(&info);
    th_comment_init(&comment);
  }
  ~Stream() {
    if (decoder) th_decode_free(decoder);
    if (setup) th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
  }

  bool open(const std::vector<unsigned char>& bytes, std::string& error);
  // Reuses the parsed headers, so a rewind needs no second look at the file. next goes back to 0
  // because a new decoder knows no earlier frame.
  bool resetDecoder() {
    if (decoder) th_decode_free(decoder);
    decoder = th_decode_alloc(&info, setup);
    next = 0;
    return decoder != nullptr;
  }
  bool decode(size_t index);
  void convert();
};

bool TheoraVideoClip::Stream::open(const std::vector<unsigned char>& bytes, std::string& error) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));

  ogg_stream_state stream;
  bool haveStream = false;
  int serial = 0;
  int headers = 0;
  bool headersDone = false;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    if (!haveStream) {
      if (!ogg_page_bos(&page)) continue;
      // Tries every starting stream until one is Theora.
      ogg_stream_state probe;
      ogg_stream_init(&probe, ogg_page_serialno(&page));
      ogg_stream_pagein(&probe, &page);
      ogg_packet packet;
      // A failed try may leave info partly filled, so it begins afresh for each starting stream.
      th_info_clear(&info);
      th_info_init(&info);
      if (ogg_stream_packetout(&probe, &packet) == 1 && th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
        // The copy takes over the memory that probe points to, so probe is cleared only on the
        // other branch.
        stream = probe;
        haveStream = true;
        serial = ogg_page_serialno(&page);
        headers = 1;
      } else {
        ogg_stream_clear(&probe);
      }
      continue;
    }
    if (ogg_page_serialno(&page) != serial) continue;
    ogg_stream_pagein(&stream, &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&stream, &packet) == 1) {
      if (!headersDone) {
        // The result is above 0 for a header and 0 for the first video packet. After the
        // identification, comment and setup headers the count is 3, and the packet that gave 0 is
        // itself frame 0, so it goes on to be stored below.
        const int r = th_decode_headerin(&info, &comment, &setup, &packet);
        if (r > 0) {
          ++headers;
          continue;
        }
        if (r < 0 || headers < 3) {
          error = "bad Theora header";
          break;
        }
        headersDone = true;
      }
      Packet p;
      // libogg reuses its packet memory on later calls, so the bytes are copied.
      p.data.assign(packet.packet, packet.packet + packet.bytes);
      p.granule = packet.granulepos;
      p.eos = packet.e_o_s != 0;
      frames.push_back(std::move(p));
    }
    if (!error.empty()) break;
  }
  if (haveStream) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  if (!haveStream && error.empty()) error = "no Theora stream";
  if (error.empty() && (!setup || !headersDone)) error = "incomplete Theora headers";
  // Later code divides by the frame rate and by values made from it, so a zero is refused here.
  if (error.empty() &&
      (info.pic_width == 0 || info.pic_height == 0 || info.fps_numerator == 0 || info.fps_denominator == 0))
    error = "bad Theora picture size or frame rate";
  if (error.empty() && frames.empty()) error = "no Theora frames";
  if (error.empty() && !resetDecoder()) error = "cannot start the Theora decoder";
  return error.empty();
}

bool TheoraVideoClip::Stream::decode(size_t index) {
  ogg_packet packet;
  std::memset(&packet, 0, sizeof packet);
  Packet& p = frames[index];
  packet.packet = p.data.data();
  packet.bytes = static_cast<long>(p.data.size());
  packet.granulepos = p.granule;
  packet.e_o_s = p.eos ? 1 : 0;
  // The three header packets are numbers 0 to 2, so the first frame is 3.
  packet.packetno = static_cast<ogg_int64_t>(index) + 3;
  ogg_int64_t granule = 0;
  const int r = th_decode_packetin(decoder, &packet, &granule);
  // A repeated frame counts as decoded, as the decoder still holds a valid picture.
  return r == 0 || r == TH_DUPFRAME;
}

void TheoraVideoClip::Stream::convert() {
  th_ycbcr_buffer planes;
  if (th_decode_ycbcr_out(decoder, planes) != 0) return;
  const unsigned w = info.pic_width, h = info.pic_height;
  // Shifts from picture to chroma coordinates: 4:2:0 halves both directions, 4:2:2 only the width,
  // 4:4:4 neither. With 4:2:0, row 7 reads chroma row 3.
  const int xs = (info.pixel_fmt == TH_PF_444) ? 0 : 1;
  const int ys = (info.pixel_fmt == TH_PF_420) ? 1 : 0;
  bgra.resize(static_cast<size_t>(w) * h * 4);
  for (unsigned y = 0; y < h; ++y) {
    const unsigned fy = y + info.pic_y;
    const unsigned char* Y = planes[0].data + fy * planes[0].stride + info.pic_x;
    const unsigned char* U = planes[1].data + (fy >> ys) * planes[1].stride;
    const unsigned char* V = planes[2].data + (fy >> ys) * planes[2].stride;
    unsigned char* out = bgra.data() + static_cast<size_t>(y) * w * 4;
    for (unsigned x = 0; x < w; ++x) {
      const unsigned cx = (x + info.pic_x) >> xs;
      // Integer conversion from video range, scaled by 256, with 128 added to round. Y 81, U 90
      // and V 240 give c 19370, d -38 and e 112: red is 65306 >> 8 = 255, green is 2 >> 8 = 0, and
      // blue is -110 >> 8 = -1, which clampByte makes 0.
      const int c = 298 * (Y[x] - 16);
      const int d = U[cx] - 128, e = V[cx] - 128;
      out[4 * x + 0] = clampByte((c + 516 * d + 128) >> 8);
      out[4 * x + 1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
      out[4 * x + 2] = clampByte((c + 409 * e + 128) >> 8);
      out[4 * x + 3] = 255;
    }
  }
}

TheoraVideoClip::TheoraVideoClip(TheoraVideoManager* mgr, const std::string& name, std::unique_ptr<Stream> stream)
    : m_mgr(mgr), m_name(name), m_stream(std::move(stream)) {
  m_start = m_mgr->now();
}

TheoraVideoClip::~TheoraVideoClip() {
  // Ogre's texture manager may be gone before the clip is.
  if (m_texture && TextureManager::getSingletonPtr()) TextureManager::getSingleton().remove(m_texture);
}

unsigned TheoraVideoClip::getWidth() const { return m_stream->info.pic_width; }
unsigned TheoraVideoClip::getHeight() const { return m_stream->info.pic_height; }
double TheoraVideoClip::getFps() const {
  return static_cast<double>(m_stream->info.fps_numerator) / m_stream->info.fps_denominator;
}
int TheoraVideoClip::getFrameCount() const { return static_cast<int>(m_stream->frames.size()); }
double TheoraVideoClip::getDuration() const { return getFrameCount() / getFps(); }

double TheoraVideoClip::getTimePosition() const {
  const double t = std::max(0.0, m_mgr->now() - m_start);
  // With auto restart the position wraps, otherwise it stays at the end: 5 s into a 4 s clip gives
  // 1 s or 4 s.
  if (m_autoRestart) return std::fmod(t, getDuration());
  return std::min(t, getDuration());
}

void TheoraVideoClip::restart() {
  m_start = m_mgr->now();
  m_stream->resetDecoder();
  // Marks no frame as shown, so that update takes frame 0 as due.
  m_shownFrame = -1;
}

void TheoraVideoClip::update() {
  const double elapsed = m_mgr->now() - m_start;
  if (m_autoRestart && elapsed >= getDuration()) restart();
  const int last = getFrameCount() - 1;
  // At the end the product is the frame count, one past the last index: 100 frames at 25 fps last
  // 4 s, and 4 * 25 = 100 is cut to 99.
  const int target = std::min(last, static_cast<int>(std::floor(getTimePosition() * getFps())));
  if (target <= m_shownFrame) return;
  bool decoded = false;
  // Skipped frames are decoded too, since later ones depend on them, but only the last picture is
  // converted. At 25 fps and 0.21 s the target is 5; with frame 2 shown, 3, 4 and 5 are decoded.
  while (static_cast<int>(m_stream->next) <= target) {
    // decode stands left of the or, so it runs even after an earlier success.
    decoded = m_stream->decode(m_stream->next) || decoded;
    ++m_stream->next;
  }
  m_shownFrame = target;
  if (decoded) {
    m_stream->convert();
    upload();
  }
}

void TheoraVideoClip::upload() {
  if (!m_texture || m_stream->bgra.empty()) return;
  HardwarePixelBufferSharedPtr buffer = m_texture->getBuffer();
  PixelBox box(getWidth(), getHeight(), 1, PF_BYTE_BGRA, m_stream->bgra.data());
  buffer->blitFromMemory(box);
}

TheoraVideoManager::TheoraVideoManager() : m_clock(&steadySeconds) {}

TheoraVideoManager::~TheoraVideoManager() { destroyAllVideoClips(); }

void TheoraVideoManager::setClock(std::function<double()> clock) {
  // An empty function brings back the steady clock.
  m_clock = clock ? std::move(clock) : std::function<double()>(&steadySeconds);
}

void TheoraVideoManager::createDefinedTexture(const std::string& materialName, const std::string& groupName) {
  std::vector<unsigned char> bytes;
  if (!readWhole(m_inputName, bytes)) {
    logLine("TheoraVideoManager: cannot read video file " + m_inputName);
    return;
  }
  std::unique_ptr<TheoraVideoClip::Stream> stream(new TheoraVideoClip::Stream());
  std::string error;
  if (!stream->open(bytes, error)) {
    logLine("TheoraVideoManager: " + error + " in " + m_inputName);
    return;
  }
  MaterialPtr material = MaterialManager::getSingleton().getByName(materialName, groupName);
  if (!material) {
    logLine("TheoraVideoManager: no material " + materialName);
    return;
  }
  std::unique_ptr<TheoraVideoClip> clip(new TheoraVideoClip(this, m_inputName, std::move(stream)));
  clip->m_texture = TextureManager::getSingleton().createManual(materialName + "_video", groupName, TEX_TYPE_2D,
                                                                clip->getWidth(), clip->getHeight(), 0, PF_BYTE_BGRA,
                                                                TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
  Technique* technique = material->getTechnique(0);
  Pass* pass = technique ? technique->getPass(0) : nullptr;
  if (pass) {
    TextureUnitState* unit =
        pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0) : pass->createTextureUnitState();
    unit->setTexture(clip->m_texture);
  }
  m_clips.push_back(std::move(clip));
  // The first update comes after the texture is set, as upload does nothing without one.
  m_clips.back()->update();
}

TheoraVideoClip* TheoraVideoManager::getVideoClipByName(const std::string& name) const {
  // The newest clip of that name: the one just made for it.
  for (auto it = m_clips.rbegin(); it != m_clips.rend(); ++it)
    if ((*it)->getName() == name) return it->get();
  return nullptr;
}

void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip) { Ci::destroyOwned(m_clips, clip); }

void TheoraVideoManager::destroyAllVideoClips() { Ci::destroyAllOwned(m_clips); }

void TheoraVideoManager::update() {
  for (auto& clip : m_clips) clip->update();
}

}  // namespace Ogre
