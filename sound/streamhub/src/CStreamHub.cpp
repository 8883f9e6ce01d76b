/*
 * Carries one member's audio, video and status to a relay over UDP and hands what comes back to a
 * listener. Init joins the room and starts the receive thread, and the other calls depend on that
 * join. Opening the input adds a camera thread, while audio blocks are sent on the caller's
 * thread. Received audio and video pass through a per-member table that m_lock guards together
 * with the remote switches and the statistics. Listener calls come from the receive thread, the
 * camera thread and the caller of sendAudio, so a listener must expect them concurrently.
 */
#include "CStreamHub.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "oskit/Camera.h"
#include "oskit/Clock.h"
#include "oskit/Trace.h"

namespace streamhub {
namespace {

// Shared by all hubs in the process and read by Init on each turn of its wait, hence atomic.
std::atomic<int> g_joinTimeoutMs{3000};
constexpr uint32_t kKeepAliveMs = 1000;
constexpr int kLateMs = 400;
constexpr int kVideoPeriodMs = 1000 / 7;

// Loudest sample as a percentage of full scale: 3277 * 100 / 32768 gives 10. Widening to int
// before abs lets -32768 become 32768, which yields exactly 100. No samples give 0.
int peakLevel(const int16_t* samples, size_t count) {
  int peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  return std::min(100, peak * 100 / 32768);
}

}  // namespace

void CStreamHub::setJoinTimeout(int ms) { g_joinTimeoutMs = ms; }

// Both loops watch these flags and wait at most about 50 ms per turn in poll, so clearing the
// flags ends them. The threads are joined before the socket is closed because both still send on
// it.
CStreamHub::~CStreamHub() {
  m_inputOpen = false;
  m_running = false;
  if (m_video.joinable()) m_video.join();
  if (m_receiver.joinable()) m_receiver.join();
  if (m_socket >= 0) ::close(m_socket);
}

Datagram CStreamHub::head(Kind kind) const {
  Datagram d;
  d.kind = kind;
  d.room = m_room;
  d.member = m_user;
  return d;
}

// Each call sends one whole datagram, so the camera, receive and caller threads can share the
// socket without a lock. MSG_NOSIGNAL turns a broken connection into a false result instead of a
// SIGPIPE.
bool CStreamHub::sendDatagram(const Datagram& d) {
  const auto bytes = encode(d);
  return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool CStreamHub::Init(IAvStatusListener* listener, void* connectInfo, void* videoFormat, void* audioFormat) {
  // An existing socket also refuses a second Init, even after a join that timed out; a rejected
  // address leaves no socket behind.
  if (!listener || !connectInfo || !videoFormat || !audioFormat || m_socket >= 0) return false;
  const auto* info = static_cast<const _tAvConnectInfo*>(connectInfo);
  // The extra zero byte ends the string even when serverIp fills its array without a terminator.
  char ip[sizeof info->serverIp + 1] = {};
  std::memcpy(ip, info->serverIp, sizeof info->serverIp);
  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  // The mask undoes sign extension: port 50000 arriving as -15536 becomes 50000 again.
  relay.sin_port = htons(static_cast<uint16_t>(info->serverPort & 0xFFFF));
  if (inet_pton(AF_INET, ip, &relay.sin_addr) != 1 || info->userId <= 0) {
    Os::trace("streamhub: bad relay address \"%s\" or user %d\n", ip, info->userId);
    return false;
  }
  m_listener = listener;
  m_room = info->roomId;
  m_user = info->userId;
  // A connected socket takes datagrams from the relay only.
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr*>(&relay), sizeof relay) < 0) {
    Os::trace("streamhub: no socket to the relay\n");
    return false;
  }
  const uint32_t start = Os::tickCount();
  // Backdated so that the first join goes out at once. It is then repeated every 250 ms, since UDP
  // may lose the request or its answer.
  uint32_t lastJoin = start - 1000;
  uint8_t buf[64];
  while (static_cast<int>(Os::tickCount() - start) < g_joinTimeoutMs) {
    if (Os::tickCount() - lastJoin >= 250) {
      sendDatagram(head(Kind::Join));
      lastJoin = Os::tickCount();
    }
    pollfd pfd{m_socket, POLLIN, 0};
    if (poll(&pfd, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(m_socket, buf, sizeof buf, 0);
    Datagram d;
    if (n > 0 && decode(buf, size_t(n), d) && d.kind == Kind::Joined && d.room == m_room && d.member == m_user) {
      m_joined = true;
      // Must be set before the thread starts, or receiveLoop could see false and end immediately.
      m_running = true;
      m_receiver = std::thread([this] { receiveLoop(); });
      return true;
    }
  }
  Os::trace("streamhub: the relay did not confirm room %d\n", m_room);
  return false;
}

// Leave has to go out before the destructor closes the socket. The hub deletes itself, so the
// pointer is dead afterwards; calling this from a listener callback on one of the hub's threads
// would make that thread join itself.
void CStreamHub::Release() {
  if (m_joined) sendDatagram(head(Kind::Leave));
  m_joined = false;
  delete this;
}

// Packs round trip in ms into the upper 16 bits, loss percent into bits 8 to 15 and late percent
// into bits 0 to 7. With 3 blocks received and 3 lost, loss is 3 * 100 / 6 = 50. Before any block
// is counted both percentages are 0.
int CStreamHub::GetNetRate() {
  std::lock_guard<std::mutex> lock(m_lock);
  const uint64_t expected = m_received + m_lost;
  const uint32_t loss = expected ? uint32_t(m_lost * 100 / expected) : 0;
  const uint32_t late = m_received ? uint32_t(m_late * 100 / m_received) : 0;
  const uint32_t rtt = std::min<uint32_t>(m_roundTrip, 0xFFFF);
  return static_cast<int>(rtt << 16 | std::min(loss, 255u) << 8 | std::min(late, 255u));
}

bool CStreamHub::InstertInput() {
  if (!m_joined) return false;
  // A repeated call leaves the running camera thread alone. The join below matters because
  // assigning to a std::thread that is still joinable terminates the process.
  if (m_inputOpen.exchange(true)) return true;
  if (m_video.joinable()) m_video.join();
  m_video = std::thread([this] { videoLoop(); });
  return true;
}

// Returns once the camera thread has ended, so it must not be called from onLocalFrame, which runs
// on that thread.
bool CStreamHub::DeleteInput() {
  m_inputOpen = false;
  if (m_video.joinable()) m_video.join();
  return m_joined;
}

bool CStreamHub::InstertOutput(int user) {
  if (!m_joined || user <= 0) return false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The entry is created even if no output opens, so the member's levels and delays are still
    // reported. It exists before Subscribe is sent, because onAudio and onVideo drop data from
    // members without one.
    Member& m = m_members[user];
    if (!m.output) m.output = Os::CAudioOutput::open(Os::kDefaultOutputName, 16000, 2);
    if (!m.output) Os::trace("streamhub: no audio output for member %d\n", user);
  }
  Datagram d = head(Kind::Subscribe);
  d.value = static_cast<uint32_t>(user);
  return sendDatagram(d);
}

bool CStreamHub::DeleteOutput(int user) {
  if (!m_joined) return false;
  Datagram d = head(Kind::Unsubscribe);
  d.value = static_cast<uint32_t>(user);
  sendDatagram(d);
  // Erasing under the lock keeps onAudio from using the output while it is destroyed. Blocks still
  // on their way then find no entry. The remote switches stay, so a muted member is still muted
  // when reopened.
  std::lock_guard<std::mutex> lock(m_lock);
  return m_members.erase(user) > 0;
}

void CStreamHub::sendStatus() {
  if (!m_joined) return;
  Datagram d = head(Kind::Status);
  // Bit 0 is audio and bit 1 is video, so both on sends 3; receiveLoop unpacks the same bits.
  d.value = (m_localAudio ? 1u : 0u) | (m_localVideo ? 2u : 0u);
  sendDatagram(d);
}

void CStreamHub::SetLocalVideoEnable(bool on) {
  m_localVideo = on;
  sendStatus();
}

void CStreamHub::SetLocalAudioEnable(bool on) {
  m_localAudio = on;
  sendStatus();
}

void CStreamHub::SetRemoteVideoEnable(int user, bool on) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_remoteVideo[user] = on;
}

void CStreamHub::SetRemoteAudioEnable(int user, bool on) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_remoteAudio[user] = on;
}

// A member without an entry counts as enabled. The caller holds m_lock, which guards both maps.
bool CStreamHub::remoteEnabled(const std::map<int, bool>& flags, int user) {
  const auto it = flags.find(user);
  return it == flags.end() || it->second;
}

bool CStreamHub::sendAudio(const void* block, int bytes, const void* header, int headerSize) {
  if (!m_joined || !m_inputOpen || !m_localAudio || !block || !header || bytes <= 0 || bytes > kAvAudioBlockBytes ||
      headerSize != static_cast<int>(kAudioHeaderBytes))
    return false;
  Datagram d = head(Kind::Audio);
  // The number advances even when the send fails, so receivers see the gap as loss. The counter
  // has no lock: calls must not overlap.
  d.value = m_sendSequence++;
  d.header = static_cast<const uint8_t*>(header);
  d.data = static_cast<const uint8_t*>(block);
  d.dataSize = static_cast<size_t>(bytes);
  const bool sent = sendDatagram(d);
  m_listener->onSingerLevel(peakLevel(static_cast<const int16_t*>(block), size_t(bytes) / 2));
  return sent;
}

void CStreamHub::onAudio(const Datagram& d) {
  _tAvAudioHeader header;
  std::memcpy(&header, d.header, sizeof header);
  const int level = peakLevel(reinterpret_cast<const int16_t*>(d.data), d.dataSize / 2);
  int delay;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_members.find(d.member);
    if (it == m_members.end()) return;  // no open output for this member
    Member& m = it->second;
    // Numbers skipped since the highest one seen count as lost: 5 after 1 adds 5 - 1 - 1 = 3. The
    // starting value -1 means the first block counts no loss, whatever its number.
    if (m.lastSequence >= 0 && d.value > m.lastSequence + 1) m_lost += d.value - m.lastSequence - 1;
    if (d.value > m.lastSequence) m.lastSequence = d.value;
    ++m_received;
    // Waiting time: half the round trip, then the sound already queued ahead of it.
    double ms = m_roundTrip / 2.0;
    if (m.output) {
      const uint64_t consumed = m.output->framesConsumed();
      // At 16 frames per ms, 1152 queued frames add 72 ms. The min keeps the unsigned difference
      // from wrapping if the device reports more frames consumed than were written.
      ms += static_cast<double>(m.lastWritten - std::min(m.lastWritten, consumed)) / 16.0;
    }
    // Rounds up to whole milliseconds, with 1 as the least: 72.5 becomes 73.
    delay = std::max(1, static_cast<int>(ms + 0.999));
    if (delay > kLateMs) ++m_late;
    if (m.output && remoteEnabled(m_remoteAudio, d.member)) {
      const size_t frames = d.dataSize / 4;
      m.output->write(reinterpret_cast<const int16_t*>(d.data), frames);
      m.lastWritten += frames;
    }
  }
  // Called after the lock is released, so the listener may call back into methods that take it. A
  // muted member is reported too; only the playing is skipped.
  m_listener->onUserStatus(d.member, level, delay, &header, sizeof header);
}

void CStreamHub::onVideo(const Datagram& d) {
  std::vector<uint8_t> done;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_members.find(d.member);
    if (it == m_members.end() || !remoteEnabled(m_remoteVideo, d.member)) return;
    Member& m = it->second;
    // A fragment of another frame, or one with another total size, drops the unfinished frame and
    // starts over.
    if (m.frameId != d.value || m.frame.size() != d.total) {
      m.frameId = d.value;
      m.frame.assign(d.total, 0);
      m.frameBytes = 0;
    }
    // decode has already checked that offset plus size stays within total, which is the size of
    // the buffer here.
    std::memcpy(m.frame.data() + d.offset, d.data, d.dataSize);
    m.frameBytes += static_cast<uint32_t>(d.dataSize);
    if (m.frameBytes < d.total) return;
    m.frameBytes = 0;
    // Takes the finished frame out so that the listener gets it without the lock held.
    done.swap(m.frame);
  }
  if (done.size() == static_cast<size_t>(kAvVideoFrameBytes))
    m_listener->onUserFrame(d.member, done.data(), static_cast<int>(done.size()));
}

void CStreamHub::receiveLoop() {
  std::vector<uint8_t> buf(65536);
  // Backdated by one period so that the first keep-alive, and with it the first round trip, is not
  // delayed.
  uint32_t lastKeepAlive = Os::tickCount() - kKeepAliveMs;
  while (m_running) {
    if (Os::tickCount() - lastKeepAlive >= kKeepAliveMs) {
      Datagram k = head(Kind::KeepAlive);
      k.value = Os::tickCount();
      sendDatagram(k);
      lastKeepAlive = k.value;
    }
    pollfd pfd{m_socket, POLLIN, 0};
    if (poll(&pfd, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(m_socket, buf.data(), buf.size(), 0);
    if (n <= 0) continue;
    // After decode, header and data point into buf, so the handlers must finish with them before
    // the next recv overwrites it.
    Datagram d;
    if (!decode(buf.data(), size_t(n), d) || d.room != m_room) {
      Os::trace("streamhub: dropped a malformed datagram of %zd bytes\n", n);
      continue;
    }
    switch (d.kind) {
      case Kind::Pong:
        // The value is taken as the tick count put into a KeepAlive, so the difference is the
        // round trip in ms.
        if (d.member == m_user) m_roundTrip = Os::tickCount() - d.value;
        break;
      case Kind::Audio:
        if (d.member != m_user) onAudio(d);
        break;
      case Kind::Video:
        if (d.member != m_user) onVideo(d);
        break;
      case Kind::Status:
        if (d.member != m_user) m_listener->onAvStatusChanged(d.member, d.value & 1u, (d.value & 2u) != 0);
        break;
      default: break;
    }
  }
}

// Frames of the first camera that offers 176x144, seven a second, as blue, green,
// red rows bottom-up: to the local listener and to the members receiving this user.
void CStreamHub::videoLoop() {
  const auto cameras = Os::listCameras();
  std::unique_ptr<Os::CCameraStream> camera;
  for (size_t i = 0; i < cameras.size() && !camera; ++i) {
    for (const auto& f : cameras[i].formats) {
      if (f.width == kAvVideoWidth && f.height == kAvVideoHeight) {
        // If opening fails, camera stays empty and the outer loop tries the next camera.
        camera = Os::CCameraStream::open(i, f, 7);
        break;
      }
    }
  }
  if (!camera) {
    Os::trace("streamhub: no camera offers %dx%d; no local video\n", kAvVideoWidth, kAvVideoHeight);
    return;
  }
  std::vector<uint8_t> rgb, frame(kAvVideoFrameBytes);
  const size_t row = kAvVideoWidth * 3;
  uint32_t nextDue = Os::tickCount();
  while (m_inputOpen && m_running) {
    if (camera->readFrame(rgb, 50) != kAvVideoFrameBytes) continue;
    const uint32_t now = Os::tickCount();
    // The signed difference stays right when the tick count wraps. Frames are read even while
    // local video is off, so switching it on needs no reopening of the camera.
    if (static_cast<int32_t>(now - nextDue) < 0 || !m_localVideo) continue;
    nextDue = now + kVideoPeriodMs;
    for (int y = 0; y < kAvVideoHeight; ++y) {
      const uint8_t* src = &rgb[y * row];
      // Row 0 of the camera picture goes to row 143, the last one; the loop below swaps red and
      // blue.
      uint8_t* dst = &frame[(kAvVideoHeight - 1 - y) * row];
      for (int x = 0; x < kAvVideoWidth; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
    }
    m_listener->onLocalFrame(frame.data(), kAvVideoFrameBytes);
    Datagram d = head(Kind::Video);
    d.value = ++m_frameId;
    d.total = kAvVideoFrameBytes;
    for (uint32_t at = 0; at < d.total; at += kVideoFragmentBytes) {
      d.offset = at;
      d.data = frame.data() + at;
      // The last fragment carries whatever remains, so the sizes add up to total, which is what
      // onVideo waits for.
      d.dataSize = std::min<size_t>(kVideoFragmentBytes, d.total - at);
      sendDatagram(d);
    }
  }
}

}  // namespace streamhub
