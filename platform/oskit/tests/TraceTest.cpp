/*
 * Checks that a formatted trace line reaches stderr only while tracing is switched on.
 */
#include <gtest/gtest.h>

#include "oskit/Trace.h"

namespace {

std::string traced(const char* text) {
  testing::internal::CaptureStderr();
  Os::trace("%s %d\n", text, 7);
  return testing::internal::GetCapturedStderr();
}

TEST(Trace, SilentUnlessSwitchedOn) {
  const bool before = Os::traceEnabled();
  Os::setTraceEnabled(false);
  EXPECT_EQ(traced("quiet"), "");
  Os::setTraceEnabled(true);
  EXPECT_EQ(traced("loud"), "loud 7\n");
  // The switch outlives the test, so the setting found at the start is put back for the tests that
  // follow.
  Os::setTraceEnabled(before);
}

}  // namespace
