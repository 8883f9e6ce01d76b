#pragma once
// A byte ring of the data path: one writer copies bytes in at the write index and
// overwrites what is oldest, a reader copies them out at the read index; beside them
// the bytes written and read so far, the bytes of the block being filled and the blocks
// completed. The ring does not lock itself: its owner holds lock() over what it shares
// between threads, and says which.
#include <cstdint>
#include <cstring>
#include <mutex>

#include "CPcmProcessor.h"

namespace voxmixer {

template <int Bytes, int BlockBytes>
class Ring {
 public:
  static_assert(Bytes > 0 && BlockBytes > 0 && Bytes % BlockBytes == 0, "a ring holds whole blocks");
  static constexpr int kBytes = Bytes;
  static constexpr int kBlockBytes = BlockBytes;

  Ring() = default;
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  // Copies n bytes in at the write index, wrapping, moves it on and counts them; false
  // (nothing copied or counted) for a null source, a negative n or more than the ring.
  bool write(const void* src, int n) {
    if (ringWrite(m_bytes, Bytes, &m_writeIndex, src, n) != 0) return false;
    m_written += n;
    return true;
  }
  // Copies n bytes out at the read index, wrapping, and moves it on; false (nothing
  // copied) as write refuses. The bytes are counted as read by consumed().
  bool read(void* dst, int n) { return copyOut(m_readIndex, dst, n); }
  // The same at an index of the caller's.
  bool copyOut(int& index, void* dst, int n) const { return ringRead(m_bytes, Bytes, &index, dst, n) == 0; }
  // n bytes more count as read, copied out or not.
  void consumed(int n) { m_read += n; }
  // Reading goes on at `index`, counted from 0.
  void readFrom(int index) {
    m_readIndex = index;
    m_read = 0;
  }
  void setReadIndex(int index) { m_readIndex = index; }

  // n more bytes of the block being filled; true when they complete it (what is over
  // starts the next one). countBlock() then counts the block.
  bool fillBlock(int n) {
    m_bytesInBlock += n;
    if (m_bytesInBlock < BlockBytes) return false;
    m_bytesInBlock -= BlockBytes;
    return true;
  }
  void countBlock() { ++m_blocks; }

  // Zero bytes, indices and counts.
  void clear() {
    std::memset(m_bytes, 0, sizeof m_bytes);
    m_writeIndex = m_readIndex = m_bytesInBlock = m_blocks = 0;
    m_written = m_read = 0;
  }

  const unsigned char* bytes() const { return m_bytes; }
  int writeIndex() const { return m_writeIndex; }
  int readIndex() const { return m_readIndex; }
  int64_t bytesWritten() const { return m_written; }
  int64_t bytesRead() const { return m_read; }
  int bytesInBlock() const { return m_bytesInBlock; }
  int blocks() const { return m_blocks; }
  std::recursive_mutex& lock() { return m_lock; }

 private:
  unsigned char m_bytes[Bytes] = {};
  int m_writeIndex = 0, m_readIndex = 0;
  int64_t m_written = 0, m_read = 0;
  int m_bytesInBlock = 0, m_blocks = 0;
  std::recursive_mutex m_lock;
};

}  // namespace voxmixer
