#pragma once
// Shared helpers of the lobby and room catalogues (internal).
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "wiretalk/replies/Commands.h"
#include "wiretalk/replies/RecordReaders.h"
#include "wiretalk/replies/ReplyContext.h"

namespace ac::replies {

// One frame being decoded: field reads that trace the field on failure.
struct Reply {
  uint32_t sequence;
  BinaryReadStream& in;
  ReplyContext& ctx;
  uint16_t command = 0;

  bool fail(const char* text) {
    ctx.trace(text ? text : "read error");
    return false;
  }
  bool u8(int& v, const char* trace) {
    uint8_t x;
    if (!in.ReadU8(x)) return fail(trace);
    v = x;
    return true;
  }
  bool u16(int& v, const char* trace) {
    uint16_t x;
    if (!in.ReadU16(x)) return fail(trace);
    v = x;
    return true;
  }
  bool u32(int& v, const char* trace) {
    uint32_t x;
    if (!in.ReadU32(x)) return fail(trace);
    v = static_cast<int32_t>(x);
    return true;
  }
  template <typename T>
  bool u8f(T& field, const char* trace) {
    int v;
    if (!u8(v, trace)) return false;
    field = static_cast<T>(v);
    return true;
  }
  template <typename T>
  bool u16f(T& field, const char* trace) {
    int v;
    if (!u16(v, trace)) return false;
    field = static_cast<T>(v);
    return true;
  }
  template <typename T>
  bool u32f(T& field, const char* trace) {
    int v;
    if (!u32(v, trace)) return false;
    field = static_cast<T>(v);
    return true;
  }
  // A text into a record field: size - 1 bytes kept, always terminated.
  template <uint32_t N>
  bool text(char (&field)[N], const char* trace) {
    if (!readText(in, field, N)) return fail(trace);
    return true;
  }
  // A text argument of at most `keep` bytes.
  bool text(std::vector<char>& buffer, uint32_t keep, int& length, const char* trace) {
    buffer.assign(keep + 1, '\0');
    uint32_t n = 0;
    if (!readText(in, buffer.data(), keep + 1, &n)) return fail(trace);
    length = static_cast<int>(n);
    return true;
  }
  // A whole string (at most 65535 bytes); c_str() terminates it.
  bool string(std::string& s, int& length, const char* trace) {
    uint32_t n = 0;
    if (!in.ReadString(s, n)) return fail(trace);
    length = static_cast<int>(n);
    return true;
  }
  // A list count bounded by the bytes left: each entry takes at least `minEntry` bytes.
  bool fits(int64_t count, uint32_t minEntry, const char* trace) {
    if (count < 0 || uint64_t(count) * minEntry > in.Remaining()) return fail(trace);
    return true;
  }
  ResponseBase* handler() { return ctx.handler(); }
};

// One row of a catalogue: a command and the function that decodes it.
using Handler = int (*)(Reply&);
struct Route {
  uint16_t command;
  Handler decode;
};

// Runs the command's row; a command without one is consumed.
template <size_t N>
int dispatch(const Route (&routes)[N], Reply& r) {
  for (const Route& route : routes)
    if (route.command == r.command) return route.decode(r);
  return 0;
}

// The pending request of a reply, released when the scope ends.
class Pending {
 public:
  Pending(ReplyContext& ctx, uint32_t sequence) : ctx_(ctx), sequence_(sequence) {
    found_ = ctx.findPending(sequence, request_);
  }
  ~Pending() {
    if (found_) ctx_.releasePending(sequence_);
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  bool found() const { return found_; }
  int ctx() const { return request_.ctx; }
  const PendingRequest& request() const { return request_; }

 private:
  ReplyContext& ctx_;
  uint32_t sequence_;
  PendingRequest request_;
  bool found_;
};

}  // namespace ac::replies

// Reports through the handler when one is registered.
#define AC_REPORT(r, call)                                    \
  do {                                                        \
    if (ResponseBase* report_ = (r).handler()) report_->call; \
  } while (0)
// A failed read rejects the frame.
#define AC_READ(expr)       \
  do {                      \
    if (!(expr)) return -1; \
  } while (0)
