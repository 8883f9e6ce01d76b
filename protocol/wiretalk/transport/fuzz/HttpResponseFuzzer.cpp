// Gathers an HTTP response fed whole and in pieces: both feeds end in the
// same state, a whole response never passes the block, and a whole chunked
// response delivers its head and the body a plain one-pass decoder reads.
// Input: chunk seed byte, flag byte (1: the peer closes at the end), response bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  return out;
}

// The head and decoded body of a complete chunked response, read in one pass
// over all of it; false when the response is not chunked or not a whole,
// well-formed chunked one.
bool DecodeOnce(std::string_view all, std::string& page) {
  const size_t headEnd = all.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return false;
  const std::string head = Lower(all.substr(0, headEnd + 2));
  bool chunked = false;
  for (size_t at = head.find("\r\ntransfer-encoding:"); at != std::string::npos;
       at = head.find("\r\ntransfer-encoding:", at + 1)) {
    std::string value = head.substr(at + 20, head.find("\r\n", at + 20) - at - 20);
    if (value.rfind(',') != std::string::npos) value = value.substr(value.rfind(',') + 1);
    const size_t b = value.find_first_not_of(" \t"), e = value.find_last_not_of(" \t");
    chunked = b != std::string::npos && value.substr(b, e - b + 1) == "chunked";
  }
  if (!chunked) return false;
  page.assign(all.substr(0, headEnd + 4));
  size_t at = headEnd + 4;
  auto line = [&](std::string_view& out) {
    const size_t crlf = all.find("\r\n", at);
    if (crlf == std::string_view::npos) return false;
    out = all.substr(at, crlf - at);
    at = crlf + 2;
    return out.find('\n') == std::string_view::npos;
  };
  for (;;) {
    std::string_view sizeLine;
    if (!line(sizeLine)) return false;
    const size_t digits = sizeLine.find_first_not_of("0123456789abcdefABCDEF");
    const std::string_view hex = sizeLine.substr(0, digits);
    if (hex.empty()) return false;
    const std::string_view rest = sizeLine.substr(hex.size());
    const size_t ext = rest.find_first_not_of(" \t");
    if ((ext != std::string_view::npos && rest[ext] != ';') || rest.find('\r') != std::string_view::npos) return false;
    const size_t significant = hex.find_first_not_of('0');
    if (significant != std::string_view::npos && hex.size() - significant > 6) return false;
    const size_t size = std::stoul(std::string(hex), nullptr, 16);
    if (size > ac::DataBlock::kMaximum) return false;
    if (size == 0) break;
    if (all.size() - at < size + 2 || all.substr(at + size, 2) != "\r\n") return false;
    page.append(all.substr(at, size));
    at += size + 2;
  }
  for (std::string_view trailer;;) {
    if (!line(trailer)) return false;
    if (trailer.empty()) return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ac::fuzz::Chunks chunks(data[0]);
  const bool closes = data[1] & 1;
  ac::HttpResponse whole, split;
  const auto a = Gather(whole, data + 2, size - 2, closes, nullptr);
  const auto b = Gather(split, data + 2, size - 2, closes, &chunks);
  // A piecewise feed may end whole earlier (its declared length or last chunk
  // reached before the block overflows); otherwise both feeds agree.
  const bool eitherWhole = a == ac::HttpResponse::kWhole || b == ac::HttpResponse::kWhole;
  if (!eitherWhole && a != b) __builtin_trap();
  if (a == ac::HttpResponse::kWhole && whole.block().length() > whole.block().maximum()) __builtin_trap();
  // A chunked page is the same however the bytes came, and it is what one pass reads.
  const std::string_view all(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string expected;
  const bool decodes = all.size() <= ac::DataBlock::kMaximum && DecodeOnce(all, expected);
  for (const ac::HttpResponse* r : {&whole, &split}) {
    const bool isWhole = (r == &whole ? a : b) == ac::HttpResponse::kWhole;
    const std::string_view page(reinterpret_cast<const char*>(r->page()), r->pageLength());
    const bool chunkedWhole = isWhole && r->page() != r->block().data();
    if (decodes != chunkedWhole && all.size() <= ac::DataBlock::kMaximum) __builtin_trap();
    if (decodes && page != expected) __builtin_trap();
  }
  return 0;
}
