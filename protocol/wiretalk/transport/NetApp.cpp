/*
 * Runs the protocol client's network thread and passes work to it. Other threads append requests
 * under a lock and post a wake-up; the informer's descriptor then turns readable, and the reactor
 * thread pops the requests in order and gives each to the encoder. The connections, pending table
 * and HTTP socket are attached to one reactor, which Run drives until Stop ends it. Encoder and
 * decoders belong in place before Start, because they are read without a lock.
 */
#include "wiretalk/transport/NetApp.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "oskit/Message.h"
#include "wiretalk/transport/NetTrace.h"

namespace ac {

RequestBlock::~RequestBlock() = default;

ThreadInformer::ThreadInformer(NetApp& app) : app_(app), message_(Os::registerMessage("WM_SENDMSG")) {
  fd_ = queue_.fd();
}

ThreadInformer::~ThreadInformer() {
  fd_ = -1;  // owned by the queue
}

int ThreadInformer::Open() {
  if (reactor()) reactor()->RegisterRead(this);
  return 0;
}

void ThreadInformer::Notify() { queue_.post(message_, 0, 0); }

void ThreadInformer::HandleInput() {
  Os::Msg msg;
  if (!queue_.peek(msg, true)) return;
  if (msg.message == message_) app_.DrainRequests();
}

void ThreadInformer::HandleClose() {
  if (reactor()) reactor()->RemoveHandler(this);
}

// The connections get the address of the responder slot instead of a handler, so a handler stored
// later through SetResponseHandle needs no rewiring.
NetApp::NetApp()
    : lobby_(kLobbyTunnel, &responder_),
      room_(&responder_),
      auth_(kAuthTunnel, &responder_),
      channelList_(kChannelListTunnel, &responder_),
      pending_(TMSeqMap::kDefaultLimit),
      informer_(*this),
      http_(&responder_),
      httpDecoder_(&responder_) {
  for (EventHandler* h : {static_cast<EventHandler*>(static_cast<ClientSocketBase*>(&lobby_)),
                          static_cast<EventHandler*>(static_cast<ClientSocketBase*>(&room_)),
                          static_cast<EventHandler*>(static_cast<ClientSocketBase*>(&auth_)),
                          static_cast<EventHandler*>(static_cast<ClientSocketBase*>(&channelList_)),
                          static_cast<EventHandler*>(&pending_), static_cast<EventHandler*>(&informer_),
                          static_cast<EventHandler*>(static_cast<HttpEventHandler*>(&http_))})
    h->setReactor(&reactor_);
  // The reactor keys timers by these ids, so they must stay distinct: scheduling an id already in
  // use re-arms the existing entry and keeps that entry's handler.
  auth_.setTimerId(0);
  lobby_.setTimerId(1);
  room_.setTimerId(2);
  channelList_.setTimerId(3);
  pending_.setTimerId(4);
  http_.setTimerId(5);
  http_.setDecoder(&httpDecoder_);
}

// Stop comes first, so a thread that ends in time has finished with the pending records before
// they are deleted.
NetApp::~NetApp() {
  Stop();
  pending_.FreeAll();
}

void NetApp::setDecoders(DataDecoderBase* auth, DataDecoderBase* lobby, DataDecoderBase* room,
                         DataDecoderBase* channelList) {
  auth_.setDecoder(auth);
  lobby_.setDecoder(lobby);
  room_.setDecoder(room);
  channelList_.setDecoder(channelList);
}

ClientSocket* NetApp::connection(TunnelKind kind) {
  switch (kind) {
    case kAuthTunnel: return &auth_;
    case kLobbyTunnel: return &lobby_;
    case kRoomTunnel: return &room_;
    case kChannelListTunnel: return &channelList_;
  }
  return nullptr;
}

int NetApp::PushRequest(int32_t type, std::unique_ptr<RequestBlock> block, int32_t extra) {
  std::lock_guard<std::mutex> hold(queueLock_);
  // The test runs before the push, so a queue of 1000 still accepts one more and 1001 is refused.
  // A refused block is freed with the by-value parameter.
  if (queue_.size() > kMaxWaiting) return -1;
  queue_.push_back(Queued{type, std::move(block), extra});
  return 0;
}

int NetApp::QueueRequest(int32_t type, std::unique_ptr<RequestBlock> block, int32_t extra) {
  if (PushRequest(type, std::move(block), extra) != 0) return -1;
  // Posted after the push, so the woken thread finds the request already queued.
  informer_.Notify();
  return 0;
}

int NetApp::PopRequest(int32_t& type, std::unique_ptr<RequestBlock>& block, int32_t& extra) {
  std::lock_guard<std::mutex> hold(queueLock_);
  if (queue_.empty()) return -1;
  Queued& front = queue_.front();
  type = front.type;
  block = std::move(front.block);
  extra = front.extra;
  queue_.pop_front();
  return 0;
}

size_t NetApp::QueuedCount() const {
  std::lock_guard<std::mutex> hold(queueLock_);
  return queue_.size();
}

void NetApp::DrainRequests() {
  int32_t type, extra;
  std::unique_ptr<RequestBlock> block;
  // PopRequest releases the lock before the encoder runs, so an encoder may queue further
  // requests; this loop picks those up too. Without an encoder the requests are discarded.
  while (PopRequest(type, block, extra) == 0) {
    if (encoder_) encoder_(*this, type, block.get(), extra);
    block.reset();
  }
}

void NetApp::SetToken(const uint8_t* bytes, size_t n) {
  n = std::min(n, sizeof token_);
  std::memset(token_, 0, sizeof token_);
  if (bytes && n) std::memcpy(token_, bytes, n);
  tokenLength_ = n;
  // Set last, so hasToken turns true once the bytes and length are in place.
  tokenSet_.store(true);
}

size_t NetApp::GetToken(uint8_t* out, size_t capacity) const {
  const size_t n = std::min(capacity, tokenLength_);
  if (out && n) std::memcpy(out, token_, n);
  return n;
}

int NetApp::Run() {
  threadId_.store(std::this_thread::get_id());
  tokenSet_.store(false);
  for (ClientSocketBase* c : {static_cast<ClientSocketBase*>(&auth_), static_cast<ClientSocketBase*>(&lobby_),
                              static_cast<ClientSocketBase*>(&room_), static_cast<ClientSocketBase*>(&channelList_)})
    c->setClosed(false);
  reactor_.ScheduleTimer(&pending_, kSweepSeconds);
  informer_.Open();
  const int rc = reactor_.Run();
  // The loop ended: drop the connections without reports.
  informer_.HandleClose();
  reactor_.CancelTimer(&pending_);
  return rc;
}

int NetApp::Start() {
  if (thread_.joinable()) return -1;
  {
    std::lock_guard<std::mutex> hold(doneLock_);
    done_ = false;
  }
  // Done here and not in the new thread, so it cannot come after a Stop that follows Start.
  reactor_.Restart();
  thread_ = std::thread([this] {
    Run();
    std::lock_guard<std::mutex> hold(doneLock_);
    done_ = true;
    doneCv_.notify_all();
  });
  return 0;
}

int NetApp::Stop() {
  if (!thread_.joinable()) return 0;
  reactor_.Stop();
  std::unique_lock<std::mutex> hold(doneLock_);
  // std::thread has no timed join, so done_ stands in for it. The predicate also covers a thread
  // that finished before the wait began.
  const bool ended = doneCv_.wait_for(hold, std::chrono::milliseconds(kStopWaitMs), [this] { return done_; });
  hold.unlock();
  if (ended) {
    thread_.join();
  } else {
    NetTrace("network thread did not stop in time");
    // Destroying a joinable std::thread terminates the process, so a late thread is detached and
    // flagged as abandoned.
    thread_.detach();
    abandoned_.store(true);
  }
  threadId_.store(std::thread::id());
  return ended ? 0 : -1;
}

}  // namespace ac
