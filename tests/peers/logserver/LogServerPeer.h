#pragma once
// A loopback log server for tests: 127.0.0.1, ephemeral port. It reads the uploader's
// packets, checks each one's layout, answers with scripted states and keeps what it got.
// It serves one connection at a time and stops by itself with its destructor.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peer {

struct LogPacket {
  std::vector<uint8_t> raw;  // as received, length field included
  bool wellFormed = false;   // the layout checked out
  int state = -1;
  uint32_t zero = 0;
  std::string name;
  uint32_t offset = 0;
  std::string chunk;
};

class LogServerPeer {
 public:
  enum class Mode {
    Echo,         // answers every packet with its own state
    AnswerState,  // answers every packet with `answerState`
    Split,        // echoes, each 6-byte reply written as 3 and then 3 bytes
    Silent        // reads but never answers
  };

  explicit LogServerPeer(Mode mode = Mode::Echo, int answerState = 0);
  ~LogServerPeer();
  LogServerPeer(const LogServerPeer&) = delete;
  LogServerPeer& operator=(const LogServerPeer&) = delete;

  int port() const { return m_port; }
  bool running() const { return m_port > 0; }
  int connections() const { return m_connections; }
  std::vector<LogPacket> packets();
  // The data chunks put together.
  std::string received();

 private:
  void loop();
  void serve(int fd);

  Mode m_mode;
  int m_answerState;
  int m_listen = -1;
  int m_port = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::mutex m_lock;
  std::vector<LogPacket> m_packets;
  std::thread m_thread;
};

}  // namespace peer
