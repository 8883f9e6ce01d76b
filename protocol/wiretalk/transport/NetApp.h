#pragma once
// The network thread: its reactor, the four connections, the request queue
// that other threads fill, the pending-reply table and the sequence counter.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "oskit/MsgQueue.h"
#include "wire/ResponseBase.h"
#include "wiretalk/WiretalkApi.h"
#include "wiretalk/transport/ClientSocket.h"
#include "wiretalk/transport/HttpSocket.h"
#include "wiretalk/transport/Pending.h"
#include "wiretalk/transport/Reactor.h"

namespace ac {

class NetApp;

// A queued request; the request layer derives its typed blocks from it.
struct WIRETALK_API RequestBlock {
  virtual ~RequestBlock();
};

// Encodes one queued request onto its connection (network thread).
using RequestEncoder = std::function<void(NetApp& app, int32_t type, RequestBlock* block, int32_t extra)>;

// Wakes the network thread: a registered message on a queue whose eventfd the reactor watches.
class WIRETALK_API ThreadInformer : public FDEventHandler {
 public:
  explicit ThreadInformer(NetApp& app);
  ~ThreadInformer() override;
  // Watches the queue for reading; 0.
  int Open();
  // Any thread: post one wake-up.
  void Notify();
  // One message per call; a wake-up drains the request queue.
  void HandleInput() override;
  void HandleOutput() override {}
  // Stops watching; the queue's descriptor is not ours to close.
  void HandleClose() override;
  size_t waiting() const { return queue_.size(); }

 private:
  NetApp& app_;
  Os::CMsgQueue queue_;
  uint32_t message_;
};

class WIRETALK_API NetApp {
 public:
  static constexpr size_t kMaxWaiting = 1000;
  static constexpr int kStopWaitMs = 3000;
  static constexpr int64_t kSweepSeconds = 3;

  NetApp();
  ~NetApp();
  NetApp(const NetApp&) = delete;
  NetApp& operator=(const NetApp&) = delete;

  // Any thread. -1 when more than 1000 requests already wait; the block is then not taken.
  int PushRequest(int32_t type, std::unique_ptr<RequestBlock> block, int32_t extra);
  // Push and wake the network thread.
  int QueueRequest(int32_t type, std::unique_ptr<RequestBlock> block, int32_t extra);
  // Network thread: the oldest request, -1 when none waits.
  int PopRequest(int32_t& type, std::unique_ptr<RequestBlock>& block, int32_t& extra);
  size_t QueuedCount() const;

  // Starts the network thread; -1 when it already runs.
  int Start();
  // Stops the loop and waits at most 3000 ms for the thread.
  int Stop();
  bool running() const { return thread_.joinable(); }
  // A thread that did not end within its stop wait was let go and may still use this object.
  bool threadAbandoned() const { return abandoned_.load(); }
  bool onNetworkThread() const { return std::this_thread::get_id() == threadId_.load(); }

  // Network thread: the token from the authentication server (at most 256 bytes).
  void SetToken(const uint8_t* bytes, size_t n);
  size_t GetToken(uint8_t* out, size_t capacity) const;
  bool hasToken() const { return tokenSet_.load(); }

  int32_t NextSequence() { return sequence_.Next(); }

  void SetResponseHandle(ResponseBase* handler) { responder_.store(handler); }
  ResponseBase* responder() const { return responder_.load(); }
  ResponderSlot* responderSlot() { return &responder_; }

  void setEncoder(RequestEncoder encoder) { encoder_ = std::move(encoder); }
  // Decoders of the four connections (not owned), set before Start.
  void setDecoders(DataDecoderBase* auth, DataDecoderBase* lobby, DataDecoderBase* room, DataDecoderBase* channelList);

  SltReactor& reactor() { return reactor_; }
  Tunnel& lobby() { return lobby_; }
  RoomTunnel& room() { return room_; }
  ClientSocket& auth() { return auth_; }
  ClientSocket& channelList() { return channelList_; }
  ClientSocket* connection(TunnelKind kind);
  TMSeqMap& pending() { return pending_; }
  ThreadInformer& informer() { return informer_; }
  CHttpSocket& http() { return http_; }

  std::atomic<int32_t> ownIdx{0};

  // Network thread: encodes every waiting request.
  void DrainRequests();
  // The thread body; returns the reactor's result.
  int Run();

 private:
  friend class ThreadInformer;
  struct Queued {
    int32_t type;
    std::unique_ptr<RequestBlock> block;
    int32_t extra;
  };

  ResponderSlot responder_{nullptr};
  mutable std::mutex queueLock_;
  SltReactor reactor_;
  Tunnel lobby_;
  RoomTunnel room_;
  ClientSocket auth_;
  ClientSocket channelList_;
  SequenceCounter sequence_;
  uint8_t token_[256] = {};
  size_t tokenLength_ = 0;
  std::atomic<bool> tokenSet_{false};
  TMSeqMap pending_;
  ThreadInformer informer_;
  std::deque<Queued> queue_;
  RequestEncoder encoder_;
  CHttpSocket http_;
  CHttpDataDecoder httpDecoder_;

  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
  std::mutex doneLock_;
  std::condition_variable doneCv_;
  bool done_ = false;
  std::atomic<bool> abandoned_{false};
};

}  // namespace ac
