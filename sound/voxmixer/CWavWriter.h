#pragma once
// A RIFF WAVE recording: "fmt " of 16 bytes, a "fact" chunk and a "data" chunk that
// stays open until close() fixes the sizes.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "sound/TunePlayer.h"

namespace voxmixer {

class CWavWriter {
 public:
  static constexpr int kModeWrite = 2;
  static constexpr uint32_t kHeaderBytes = 56;  // RIFF, fmt, fact and data headers

  CWavWriter() = default;
  ~CWavWriter();
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  // Creates or truncates the file (UTF-8 path) and writes the headers; 0, or
  // negative with nothing left open.
  int open(const std::string& path, const WAVEFORMATEX& format, int mode);
  // Appends the bytes; 0 with *written set, negative when no recording is open.
  int write(uint32_t bytes, const void* data, uint32_t* written);
  // Fixes the chunk sizes, writes 0 into "fact" and closes; negative when not open
  // or the file could not be finished.
  int close();
  bool isOpen() const;
  // Sample bytes written since the open.
  uint32_t dataBytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dataBytes;
  }

 private:
  mutable std::mutex m_lock;
  std::FILE* m_file = nullptr;
  uint32_t m_dataBytes = 0;
};

}  // namespace voxmixer
