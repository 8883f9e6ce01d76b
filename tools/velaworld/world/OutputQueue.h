#pragma once
// A link's queued output: bytes of its own (frames sealed with its key, web answers) and
// frames shared with other links (a room's compressed line, built once and held by every
// member's queue until each has written it), in the order they were queued.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "velaworld/wire/ServerFrames.h"

namespace velaworld {

class OutputQueue {
 public:
  using Shared = std::shared_ptr<const worldwire::Bytes>;

  void append(const uint8_t* data, size_t n);
  void append(const worldwire::Bytes& bytes) { append(bytes.data(), bytes.size()); }
  void append(const std::string& bytes) { append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
  // fill appends to the bytes it is given (the queue's own tail); its result is returned.
  template <class Fill>
  bool appendWith(Fill fill) {
    worldwire::Bytes& tail = ownTail();
    const size_t before = tail.size();
    const bool done = fill(tail);
    m_size += tail.size() - before;
    return done;
  }
  // The frame is held, not copied.
  void appendShared(Shared frame);

  // The bytes not written yet, shared ones included.
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  // Everything dropped and its memory given back.
  void clear();
  // Writes what the socket takes; the bytes written, or -1 with errno set.
  ssize_t sendTo(int fd);

 private:
  struct Segment {
    Shared shared;         // a frame of several links
    worldwire::Bytes own;  // else bytes of this link
    size_t from = 0;       // written already
    const uint8_t* data() const { return (shared ? shared->data() : own.data()) + from; }
    size_t left() const { return (shared ? shared->size() : own.size()) - from; }
  };
  worldwire::Bytes& ownTail();

  std::deque<Segment> m_segments;
  size_t m_size = 0;
};

}  // namespace velaworld
