// One audio block with its header from one hub to another through the relay on the
// loopback, beside a bare UDP exchange of the same bytes over a bare forwarder.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "CStreamHub.h"
#include "MedianRatio.h"
#include "StreamRelay.h"
#include "oskit/AudioOut.h"

namespace {

// Compares the round of one audio block from hub to hub through a StreamRelay with the same number
// of bytes sent over plain UDP sockets and a forwarding thread. On the measured side this
// listener's counter tells the sending loop that the block has arrived; on the bare side a
// blocking recv does. Both sides keep one block in flight at a time, and main fails when the hub
// median exceeds 16 times the bare one.
class CountingListener : public IAvStatusListener {
 public:
  void onAvStatusChanged(int, bool, bool) override {}
  void onLocalFrame(const void*, int) override {}
  void onUserFrame(int, const void*, int) override {}
  void onSingerLevel(int) override {}
  void onUserStatus(int, int, int, const _tAvAudioHeader*, unsigned) override { ++heard; }
  void setOption(int) override {}
  std::atomic<int> heard{0};
};

// The caller owns the returned hub and must Release it; a failed Init releases it here and gives
// null.
IStreamHub* join(IAvStatusListener& l, uint16_t port, int user) {
  _tAvConnectInfo info{};
  std::strcpy(info.serverIp, "127.0.0.1");
  // Ports above 32767 turn negative but keep their 16 bits: 40000 is stored as -25536.
  info.serverPort = static_cast<int16_t>(port);
  info.userId = user;
  info.roomId = 1;
  _tAvVideoFormat video{0, 176, 144, 7, 24, 4, true};
  _tAvAudioFormat audio{0, 16000, true};
  IStreamHub* hub = new streamhub::CStreamHub();
  if (!hub->Init(&l, &info, &video, &audio)) {
    hub->Release();
    return nullptr;
  }
  return hub;
}

void HubThroughRelay(benchmark::State& state) {
  Os::setNullAudio(true);
  peers::StreamRelay relay;
  CountingListener sender, receiver;
  IStreamHub* a = join(sender, relay.port(), 7);
  IStreamHub* b = join(receiver, relay.port(), 9);
  if (!a || !b) {
    state.SkipWithError("no relay");
    return;
  }
  b->SetRemoteAudioEnable(7, false);  // measure the transport, not the playing
  b->InstertOutput(7);
  // The wait that follows holds back the first send until the relay has a subscription; a block
  // sent earlier could reach nobody, and the timed loop would wait for it forever.
  a->InstertInput();
  while (relay.subscriptions() < 1) std::this_thread::yield();
  // 2304 samples of 2 bytes make the 4608 bytes passed to sendAudio.
  std::vector<int16_t> block(2304, 1000);
  _tAvAudioHeader header{};
  for (auto _ : state) {
    // Read before sending, or a block that arrives quickly would already be counted and the loop
    // would miss it.
    const int before = receiver.heard;
    a->sendAudio(block.data(), 4608, &header, 208);
    while (receiver.heard == before) {
    }
  }
  a->Release();
  b->Release();
}

// Binds to port 0 on the loopback so the kernel picks a free port, then getsockname writes that
// port back into bound for the others to send to.
int udpSocket(sockaddr_in& bound) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
  socklen_t len = sizeof bound;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len);
  return s;
}

// The same bytes from one socket to another through a forwarding thread.
void BareUdpThroughForwarder(benchmark::State& state) {
  sockaddr_in aAddr, fAddr, bAddr;
  const int a = udpSocket(aAddr), f = udpSocket(fAddr), b = udpSocket(bAddr);
  std::atomic<bool> stop{false};
  std::thread forwarder([&] {
    std::vector<uint8_t> buf(65536);
    while (!stop) {
      pollfd pfd{f, POLLIN, 0};
      // The 20 ms timeout lets the thread notice stop when no more datagrams come; a plain
      // blocking recv would hang the join.
      if (poll(&pfd, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(f, buf.data(), buf.size(), 0);
      if (n > 0) ::sendto(f, buf.data(), size_t(n), 0, reinterpret_cast<sockaddr*>(&bAddr), sizeof bAddr);
    }
  });
  // 4836 bytes in all, sent as a single datagram.
  std::vector<uint8_t> bytes(16 + 4 + 208 + 4608, 1), in(65536);
  for (auto _ : state) {
    ::sendto(a, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&fAddr), sizeof fAddr);
    benchmark::DoNotOptimize(::recv(b, in.data(), in.size(), 0));
  }
  // The sockets are closed only after the join, since the thread still uses f and bAddr.
  stop = true;
  forwarder.join();
  ::close(a);
  ::close(f);
  ::close(b);
}

// Repetitions(5) adds "/repeats:5" to the reported name, which the names in main must match.
BENCHMARK(BareUdpThroughForwarder)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(HubThroughRelay)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(
      argc, argv, {{"HubThroughRelay/repeats:5_median", "BareUdpThroughForwarder/repeats:5_median", 16.0}});
}
