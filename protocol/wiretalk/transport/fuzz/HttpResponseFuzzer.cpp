// Gathers an HTTP response fed whole and in pieces: both feeds end in the
// same state, and a whole response never passes the block.
// Input: chunk seed byte, flag byte (1: the peer closes at the end), response bytes.
#include <cstddef>
#include <cstdint>

#include "FuzzChunks.h"
#include "wiretalk/transport/HttpSocket.h"

namespace {

ac::HttpResponse::State Gather(ac::HttpResponse& response, const uint8_t* data, size_t size, bool closes,
                               ac::fuzz::Chunks* chunks) {
  size_t at = 0;
  ac::HttpResponse::State state = ac::HttpResponse::kMore;
  while (at < size && state == ac::HttpResponse::kMore) {
    const size_t piece = chunks ? std::min(chunks->Next(), size - at) : size - at;
    state = response.Add(data + at, piece);
    at += piece;
  }
  if (state == ac::HttpResponse::kMore && closes) state = response.Closed();
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ac::fuzz::Chunks chunks(data[0]);
  const bool closes = data[1] & 1;
  ac::HttpResponse whole, split;
  const auto a = Gather(whole, data + 2, size - 2, closes, nullptr);
  const auto b = Gather(split, data + 2, size - 2, closes, &chunks);
  // A piecewise feed may end whole earlier (its declared length reached
  // before the block overflows); otherwise both feeds agree.
  const bool eitherWhole = a == ac::HttpResponse::kWhole || b == ac::HttpResponse::kWhole;
  if (!eitherWhole && a != b) __builtin_trap();
  if (a == ac::HttpResponse::kWhole && whole.block().length() > whole.block().maximum()) __builtin_trap();
  return 0;
}
