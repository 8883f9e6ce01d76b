#pragma once
// Splits a fuzz input into command, sequence, options and a frame body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wiretalk/replies/ReplyContext.h"
#include "wiretalk/testing/FakeReplyContext.h"
#include "wiretalk/testing/RecordingResponse.h"

namespace ac::fuzz {

using Decode = int (*)(uint16_t, uint32_t, BinaryReadStream&, ReplyContext&);

// Input: uint16 command, uint32 sequence, option byte, body.
// Options: 1 the sequence is pending, 2 no handler, 4 ';' room mode.
inline void runFrame(const uint8_t* data, size_t size, Decode decode, uint16_t commandBase) {
  if (size < 7) return;
  const uint16_t command = static_cast<uint16_t>(commandBase + ((data[0] << 8 | data[1]) % 1200));
  const uint32_t sequence = uint32_t(data[2]) << 24 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 8 | data[5];
  const uint8_t options = data[6];
  data += 7;
  size -= 7;
  if (size > 65533) size = 65533;
  // Exactly the frame, so reads past it are caught by the sanitizer.
  std::vector<uint8_t> frame(size + 2);
  frame[0] = uint8_t((size + 2) >> 8);
  frame[1] = uint8_t(size + 2);
  for (size_t i = 0; i < size; ++i) frame[i + 2] = data[i];
  ac::testing::RecordingResponse recording;
  ac::testing::FakeReplyContext ctx(options & 2 ? nullptr : &recording, options & 4 ? ';' : ':');
  if (options & 1) ctx.addPending(sequence, command, 7, 1, 2, 3);
  BinaryReadStream in(frame.data(), uint32_t(frame.size()));
  const int result = decode(command, sequence, in, ctx);
  if (result != 0 && result != -1) __builtin_trap();
  if (!ctx.pending.empty() && ctx.lookups > 0) __builtin_trap();  // a found request is always released
}

}  // namespace ac::fuzz
