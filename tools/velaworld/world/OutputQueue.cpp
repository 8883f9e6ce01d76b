/*
 * Keeps unsent bytes as a list of segments, private or shared, and writes them to a socket in
 * order. Private appends merge into the last segment unless that one is shared, which preserves
 * the order. sendTo gathers segments into one write and drops what the socket took, while m_size
 * follows the unwritten total.
 */
#include "velaworld/world/OutputQueue.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <utility>

namespace velaworld {

namespace {

// The segments one write hands the socket at most.
constexpr size_t kWriteSegments = 64;

}  // namespace

worldwire::Bytes& OutputQueue::ownTail() {
  if (m_segments.empty() || m_segments.back().shared) m_segments.emplace_back();
  return m_segments.back().own;
}

void OutputQueue::append(const uint8_t* data, size_t n) {
  if (n == 0) return;
  worldwire::Bytes& tail = ownTail();
  tail.insert(tail.end(), data, data + n);
  m_size += n;
}

void OutputQueue::appendShared(Shared frame) {
  if (!frame || frame->empty()) return;
  m_size += frame->size();
  Segment s;
  s.shared = std::move(frame);
  m_segments.push_back(std::move(s));
}

void OutputQueue::clear() {
  // Swapping with an empty deque releases the storage, which a plain clear() need not do.
  std::deque<Segment>().swap(m_segments);
  m_size = 0;
}

ssize_t OutputQueue::sendTo(int fd) {
  iovec parts[kWriteSegments];
  size_t count = 0;
  for (const Segment& s : m_segments) {
    if (count == kWriteSegments) break;
    parts[count].iov_base = const_cast<uint8_t*>(s.data());
    parts[count].iov_len = s.left();
    ++count;
  }
  if (count == 0) return 0;
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = count;
  const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
  if (sent <= 0) return sent;
  size_t done = size_t(sent);
  m_size -= done;
  // If 150 bytes went out over segments of 100 and 80, the first is popped and the second advances
  // by 50, leaving 30.
  while (done > 0) {
    Segment& front = m_segments.front();
    const size_t taken = std::min(done, front.left());
    front.from += taken;
    done -= taken;
    if (front.left() == 0) m_segments.pop_front();
  }
  return sent;
}

}  // namespace velaworld
