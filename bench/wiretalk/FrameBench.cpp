// Frame build, seal (encipher or compress) and read-back for 64 B, 1 KiB and
// 16 KiB frames, next to zlib's own deflate and inflate of the same bodies.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "MedianRatio.h"
#include "wiretalk/codec/Frame.h"

namespace {

// Text-like bodies: repeated words with a counter, so zlib has real work.
std::vector<uint8_t> Body(size_t n) {
  static const char kWords[] = "room lobby song mic gift chat user ";
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(kWords[i % (sizeof kWords - 1)] + (i / 97) % 3);
  return b;
}

size_t BuildFrame(const std::vector<uint8_t>& body, std::vector<uint8_t>& frame) {
  ac::BinaryWriteStream w(frame.data(), int32_t(frame.size()));
  ac::BeginTypedFrame(w, ac::kLobbyTag, 0x0301, 42);
  w.WriteString(body.data(), uint32_t(body.size() - 11));
  return w.Finish();
}

void BM_FrameRoundTrip(benchmark::State& state) {
  const std::vector<uint8_t> body = Body(size_t(state.range(0)));
  const ac::CipherKey key = ac::KeyFromText("bench-session");
  std::vector<uint8_t> frame(ac::kMaxFrame), wire(ac::kMaxFrame), plain(ac::kMaxFrame);
  for (auto _ : state) {
    const size_t length = BuildFrame(body, frame);
    uint32_t cap = ac::kMaxFrame;
    const bool compressed = ac::SendForm(uint32_t(length)) == ac::kCompressed;
    bool ok = compressed ? ac::CompressFrame(frame.data(), uint32_t(length), wire.data(), cap)
                         : ac::EncipherFrame(frame.data(), uint32_t(length), wire.data(), cap, key, ac::kSessionMode);
    uint32_t pcap = ac::kMaxFrame;
    ok = ok && ac::OpenFrame(ac::FrameSource::kLobby, wire.data(), cap, &key, plain.data(), pcap);
    if (!ok) state.SkipWithError("frame round trip failed");
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  state.SetItemsProcessed(int64_t(state.iterations()));
}

// The encipher path alone (what frames under 256 bytes take), at every size.
void BM_SessionCipherRoundTrip(benchmark::State& state) {
  const std::vector<uint8_t> body = Body(size_t(state.range(0)));
  const ac::CipherKey key = ac::KeyFromText("bench-session");
  std::vector<uint8_t> frame(ac::kMaxFrame), wire(ac::kMaxFrame), plain(ac::kMaxFrame);
  for (auto _ : state) {
    const size_t length = BuildFrame(body, frame);
    uint32_t cap = ac::kMaxFrame, pcap = ac::kMaxFrame;
    bool ok = ac::EncipherFrame(frame.data(), uint32_t(length), wire.data(), cap, key, ac::kSessionMode) &&
              ac::DecipherFrame(wire.data(), cap, plain.data(), pcap, key, ac::kSessionMode);
    if (!ok) state.SkipWithError("cipher round trip failed");
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// zlib with one deflate and one inflate stream reset per body, the way the frame
// codec keeps them and a user of zlib would (a one-shot compress2 per body sets up
// and faults in fresh window pages every call).
void BM_ZlibStreamsBaseline(benchmark::State& state) {
  const std::vector<uint8_t> body = Body(size_t(state.range(0)));
  std::vector<uint8_t> packed(ac::kMaxFrame), back(ac::kMaxFrame);
  z_stream d{}, i{};
  deflateInit(&d, Z_DEFAULT_COMPRESSION);
  inflateInit(&i);
  for (auto _ : state) {
    deflateReset(&d);
    d.next_in = const_cast<Bytef*>(body.data());
    d.avail_in = uInt(body.size());
    d.next_out = packed.data();
    d.avail_out = uInt(packed.size());
    deflate(&d, Z_FINISH);
    inflateReset(&i);
    i.next_in = packed.data();
    i.avail_in = uInt(d.total_out);
    i.next_out = back.data();
    i.avail_out = uInt(back.size());
    if (inflate(&i, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
    benchmark::DoNotOptimize(back.data());
  }
  deflateEnd(&d);
  inflateEnd(&i);
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_FrameRoundTrip)->Arg(64)->Arg(255)->Arg(1024)->Arg(16384);
BENCHMARK(BM_SessionCipherRoundTrip)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_ZlibStreamsBaseline)->Arg(1024)->Arg(16384);

int main(int argc, char** argv) {
  const int rc =
      benchratio::RunAndCompare(argc, argv,
                                {{"BM_FrameRoundTrip/1024_median", "BM_ZlibStreamsBaseline/1024_median", 1.15},
                                 {"BM_FrameRoundTrip/16384_median", "BM_ZlibStreamsBaseline/16384_median", 1.15}},
                                {{"BM_FrameRoundTrip/64_median", 2e6}, {"BM_FrameRoundTrip/255_median", 1e6}});
  return rc;
}
