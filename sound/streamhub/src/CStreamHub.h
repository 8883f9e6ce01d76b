#pragma once
// One room's transport: a UDP socket to the relay, a receive thread that also
// keeps the link alive, and a video thread while the send channel is open.
#include <netinet/in.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Datagram.h"
#include "oskit/AudioOut.h"
#include "sound/StreamHub.h"

namespace streamhub {

class CStreamHub : public IStreamHub {
 public:
  bool Init(IAvStatusListener* listener, void* connectInfo, void* videoFormat, void* audioFormat) override;
  void SetValue1(int value) override { m_value1 = value; }
  void SetValue2(int value) override { m_value2 = value; }
  int GetNetRate() override;
  bool InstertInput() override;
  bool DeleteInput() override;
  bool InstertOutput(int user) override;
  bool DeleteOutput(int user) override;
  void SetLocalVideoEnable(bool on) override;
  void SetLocalAudioEnable(bool on) override;
  void SetRemoteVideoEnable(int user, bool on) override;
  void SetRemoteAudioEnable(int user, bool on) override;
  int GetInputAudioSampleSize() override { return kAvAudioBlockBytes; }
  bool sendAudio(const void* block, int bytes, const void* header, int headerSize) override;
  void Release() override;

  // How long Init waits for the relay (ms).
  static void setJoinTimeout(int ms);

 private:
  ~CStreamHub() override;

  struct Member {
    std::unique_ptr<Os::CAudioOutput> output;
    std::vector<uint8_t> frame;  // the video frame being put together
    uint32_t frameId = 0;
    uint32_t frameBytes = 0;
    int64_t lastSequence = -1;
    uint64_t lastWritten = 0;  // frames written to the output
  };

  bool sendDatagram(const Datagram& d);
  Datagram head(Kind kind) const;
  void sendStatus();
  void receiveLoop();
  void videoLoop();
  void onAudio(const Datagram& d);
  void onVideo(const Datagram& d);
  bool remoteEnabled(const std::map<int, bool>& flags, int user);

  IAvStatusListener* m_listener = nullptr;
  int m_socket = -1;
  int32_t m_room = 0;
  int32_t m_user = 0;
  std::atomic<bool> m_joined{false};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_inputOpen{false};
  std::atomic<bool> m_localAudio{true};
  std::atomic<bool> m_localVideo{false};
  std::atomic<uint32_t> m_roundTrip{0};
  int m_value1 = 0;
  int m_value2 = 0;
  uint32_t m_sendSequence = 0;
  uint32_t m_frameId = 0;

  std::mutex m_lock;  // members, remote switches and statistics
  std::map<int, Member> m_members;
  std::map<int, bool> m_remoteAudio;
  std::map<int, bool> m_remoteVideo;
  uint64_t m_received = 0;
  uint64_t m_lost = 0;
  uint64_t m_late = 0;

  std::thread m_receiver;
  std::thread m_video;
};

}  // namespace streamhub
