#pragma once
// The profiler link: text samples to a performance monitor, at most one a second.
//
// The monitor binds a Unix datagram socket in the abstract namespace whose name is its
// window title in UTF-8 (no leading or trailing bytes besides the abstract-name NUL).
// Each record is one datagram: the kind (32-bit little-endian: 0 text sample,
// 1 introduction), then the record's bytes:
//   introduction: the sender's window id, 32-bit little-endian (4 bytes)
//   text sample:  the sender's window id, 32-bit little-endian, then the text bytes
//                 without a terminator
// A missing monitor makes the send fail at once; the sample is dropped.
#include <cstdint>
#include <string>
#include <vector>

#include "basekit/Singleton.h"
#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API CProfile : public Co::Singleton<CProfile> {
 public:
  enum _ePackType : uint32_t { PT_SAMPLE = 0, PT_INTRODUCE = 1 };

  // `window` is the sending program's window id (X11 window ids fit in 32 bits).
  explicit CProfile(uint32_t window);
  virtual ~CProfile();
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;

  // Sends the sample unless less than 1000 ms have passed since the last one.
  void update(const std::string& text);

  // The monitor window title (GBK), "性能分析器 - 0.0.1" unless changed.
  static const std::string& getServerFrameWndName();
  static void setServerFrameWndName(const std::string& title);

  bool connected() const { return m_connected; }
  int bufferSize() const { return m_bufferSize; }

 private:
  bool _sendData(_ePackType kind, const char* data, int size);

  uint32_t m_window;
  bool m_connected = false;
  std::vector<char> m_buffer;
  int m_bufferSize = 0;
  int m_socket = -1;
};

}  // namespace Ci
