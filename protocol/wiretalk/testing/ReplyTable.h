#pragma once
// Table-driven checks of a reply catalogue: each row a frame fixture and the
// calls it must produce on the recording handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wiretalk/testing/FakeReplyContext.h"
#include "wiretalk/testing/FrameBuilder.h"
#include "wiretalk/testing/RecordingResponse.h"

namespace ac::testing {

struct ReplyRow {
  const char* name;
  uint16_t command;
  FrameBuilder body;
  // Exact calls in order; an entry ending in "..." matches by prefix.
  std::vector<std::string> calls;
  int result = 0;
  bool pending = false;                 // a request with ctx 7 pending under kSequence
  std::vector<std::string> contains{};  // substrings of the joined calls
  char mode = ':';
};

inline void PrintTo(const ReplyRow& row, std::ostream* os) { *os << row.name; }

constexpr uint32_t kSequence = 55;
constexpr int kCtx = 7;

using DecodeFn = int (*)(uint16_t, uint32_t, BinaryReadStream&, ReplyContext&);

inline void checkRow(const ReplyRow& row, DecodeFn decode, FakeReplyContext& ctx, RecordingResponse& recording) {
  SCOPED_TRACE(row.name);
  if (row.pending) ctx.addPending(kSequence, row.command, kCtx, 11, 12, 13);
  FrameBuilder body(row.body);
  ASSERT_TRUE(body.ok());
  auto frame = body.frame();
  BinaryReadStream in(frame.data(), uint32_t(frame.size()));
  EXPECT_EQ(decode(row.command, kSequence, in, ctx), row.result);
  const auto& calls = recording.calls();
  ASSERT_EQ(calls.size(), row.calls.size()) << (calls.empty() ? std::string("(no call)") : calls.front());
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::string& want = row.calls[i];
    if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
      EXPECT_EQ(calls[i].substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << calls[i];
    else
      EXPECT_EQ(calls[i], want);
  }
  std::string joined;
  for (const auto& c : calls) joined += c + "\n";
  for (const auto& part : row.contains) EXPECT_NE(joined.find(part), std::string::npos) << part << " in " << joined;
  EXPECT_TRUE(ctx.pending.empty()) << "a found request is released";
}

}  // namespace ac::testing
