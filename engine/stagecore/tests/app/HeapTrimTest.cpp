// The heap is trimmed once after a long frame (a screen built) has been followed by two
// seconds of ordinary frames, and not while frames stay ordinary.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "stagecore/HeapTrim.h"

namespace {

TEST(HeapTrim, TrimsOnceWhenALongFrameHasQuietenedDown) {
  int trims = 0;
  Ci::HeapTrim trim([&] { ++trims; });
  struct Step {
    float seconds;
    int frames;
    int trimsAfter;
  };
  const Step steps[] = {
      {0.033f, 200, 0},  // ordinary frames: nothing freed to speak of
      {0.5f, 1, 0},      // a screen built
      {0.033f, 59, 0},   // under two seconds since
      {0.033f, 2, 1},    // two seconds: trimmed
      {0.033f, 200, 1},  // once
      {0.2f, 1, 1},      // another screen
      {0.033f, 30, 1},   // a second since
      {0.15f, 1, 1},     // and another: the quiet starts again
      {0.033f, 59, 1},   //
      {0.033f, 2, 2},    //
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.frames; ++i) trim.tick(step.seconds);
    EXPECT_EQ(trims, step.trimsAfter) << step.seconds << " x " << step.frames;
  }
}

#if !defined(__SANITIZE_ADDRESS__)
long residentKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 6, "VmRSS:") == 0) return std::stol(line.substr(6));
  return -1;
}
#endif

// Small blocks freed below one still held stay resident until the heap is trimmed.
TEST(HeapTrim, FreedBlocksLeaveTheResidentSet) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator is not glibc's";
#else
  Ci::HeapTrim trim;
  const size_t kBlock = 16384, kBlocks = (size_t(48) << 20) / kBlock;
  std::vector<char*> blocks;
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(new char[kBlock]);
    for (size_t at = 0; at < kBlock; at += 4096) blocks.back()[at] = 1;
  }
  char* held = new char[kBlock];
  const long full = residentKb();
  for (char* block : blocks) delete[] block;
  // A kernel that reclaims cold pages by itself (a memory monitor of the host) can take
  // the freed pages before any trim: then there is nothing left for the trim to show.
  if (residentKb() <= full - 8 * 1024) {
    delete[] held;
    GTEST_SKIP() << "the system took the freed pages back without a trim";
  }
  EXPECT_FALSE(trim.tick(0.5f));
  bool trimmed = false;
  for (int i = 0; i < 70 && !trimmed; ++i) trimmed = trim.tick(0.033f);
  EXPECT_TRUE(trimmed);
  EXPECT_LT(residentKb(), full - 32 * 1024);
  delete[] held;
#endif
}

}  // namespace
