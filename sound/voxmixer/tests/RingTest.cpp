// The data path's ring: one table of writes, reads and block fills on a small ring,
// each step checked against a plain model of the bytes, indices and counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Ring.h"

namespace {

using voxmixer::Ring;

// Each step lists the state expected after it, so the rows depend on their order. The indices wrap
// at 12 while the byte counts keep growing: writing 9 bytes at index 6 leaves index 3 and a count
// of 15. The ring does not hold the reader behind the writer, as the first row reads 4 bytes
// before any were written. Fills carry their surplus over: 3 and 3 make one block of 4 with 2
// left.
TEST(Ring, WritesReadsAndBlocksMoveTheIndicesAndCounters) {
  using Small = Ring<12, 4>;
  enum Op { kWrite, kRead, kFill, kReadFrom, kClear };
  struct Step {
    const char* name;
    Op op;
    int n;
    bool result;  // of the write, the read or the fill
    int writeIndex, readIndex;
    int64_t written, read;
    int inBlock, blocks;
  } steps[] = {
      {"a read of the empty ring gives zeros", kRead, 4, true, 0, 4, 0, 4, 0, 0},
      {"a write inside", kWrite, 6, true, 6, 4, 6, 4, 0, 0},
      {"a read inside", kRead, 2, true, 6, 6, 6, 6, 0, 0},
      {"a write across the end", kWrite, 9, true, 3, 6, 15, 6, 0, 0},
      {"a read up to the end", kRead, 6, true, 3, 0, 15, 12, 0, 0},
      {"a read across the end", kRead, 5, true, 3, 5, 15, 17, 0, 0},
      {"a write of the whole ring", kWrite, 12, true, 3, 5, 27, 17, 0, 0},
      {"a read of the whole ring", kRead, 12, true, 3, 5, 27, 29, 0, 0},
      {"a write of more than the ring", kWrite, 13, false, 3, 5, 27, 29, 0, 0},
      {"a read of more than the ring", kRead, 13, false, 3, 5, 27, 29, 0, 0},
      {"a negative write", kWrite, -1, false, 3, 5, 27, 29, 0, 0},
      {"a fill short of a block", kFill, 3, false, 3, 5, 27, 29, 3, 0},
      {"a fill that completes it", kFill, 3, true, 3, 5, 27, 29, 2, 1},
      {"a fill of the rest", kFill, 2, true, 3, 5, 27, 29, 0, 2},
      {"a fill of exactly a block", kFill, 4, true, 3, 5, 27, 29, 0, 3},
      {"reading from a place counts from zero", kReadFrom, 7, true, 3, 7, 27, 0, 0, 3},
      {"a read there", kRead, 4, true, 3, 11, 27, 4, 0, 3},
      {"cleared", kClear, 0, true, 0, 0, 0, 0, 0, 0},
      {"a write after the clear", kWrite, 5, true, 5, 0, 5, 0, 0, 0},
      {"reads it back", kRead, 5, true, 5, 5, 5, 5, 0, 0},
      {"a write of one byte", kWrite, 1, true, 6, 5, 6, 5, 0, 0},
      {"an empty write", kWrite, 0, true, 6, 5, 6, 5, 0, 0},
  };
  Small ring;
  std::vector<unsigned char> model(Small::kBytes, 0);
  int modelWrite = 0, modelRead = 0;
  // Values go up by one per source byte, also for refused writes, and reach only 48 in this table.
  // None is therefore 0 or the 0xEE used as filler in the reads.
  unsigned char next = 1;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    switch (s.op) {
      case kWrite: {
        // At least one element, so that data() points to real storage for the empty and the
        // negative write too.
        std::vector<unsigned char> src(s.n > 0 ? size_t(s.n) : 1u);
        for (auto& b : src) b = next++;
        ASSERT_EQ(ring.write(src.data(), s.n), s.result);
        if (s.result)
          for (int k = 0; k < s.n; ++k) model[size_t((modelWrite + k) % Small::kBytes)] = src[size_t(k)];
        if (s.result) modelWrite = (modelWrite + s.n) % Small::kBytes;
        break;
      }
      case kRead: {
        // One byte more than is asked for, to catch a read that runs past its end. A refused read
        // must leave the whole buffer at 0xEE.
        std::vector<unsigned char> dst(size_t(s.n) + 1, 0xEE);
        ASSERT_EQ(ring.read(dst.data(), s.n), s.result);
        // Consumption is told to the ring apart from the read; a refused read counts as zero.
        ring.consumed(s.result ? s.n : 0);
        for (int k = 0; k < s.n; ++k) {
          const unsigned char want = s.result ? model[size_t((modelRead + k) % Small::kBytes)] : 0xEE;
          ASSERT_EQ(dst[size_t(k)], want) << "byte " << k;
        }
        ASSERT_EQ(dst[size_t(s.n)], 0xEE) << "nothing past the read";
        if (s.result) modelRead = (modelRead + s.n) % Small::kBytes;
        break;
      }
      case kFill:
        ASSERT_EQ(ring.fillBlock(s.n), s.result);
        // fillBlock only tells that a block is complete, and counting it is left to the caller.
        if (s.result) ring.countBlock();
        break;
      case kReadFrom:
        ring.readFrom(s.n);
        modelRead = s.n;
        break;
      case kClear:
        ring.clear();
        model.assign(model.size(), 0);
        modelWrite = modelRead = 0;
        break;
    }
    EXPECT_EQ(ring.writeIndex(), s.writeIndex);
    EXPECT_EQ(ring.readIndex(), s.readIndex);
    EXPECT_EQ(ring.bytesWritten(), s.written);
    EXPECT_EQ(ring.bytesRead(), s.read);
    EXPECT_EQ(ring.bytesInBlock(), s.inBlock);
    EXPECT_EQ(ring.blocks(), s.blocks);
    // Comparing the whole storage after each step also shows a refused write that changed bytes.
    EXPECT_EQ(std::vector<unsigned char>(ring.bytes(), ring.bytes() + Small::kBytes), model);
  }
  // A reader of its own moves its index, not the ring's.
  int index = 3;
  unsigned char two[2] = {};
  EXPECT_TRUE(ring.copyOut(index, two, 2));
  EXPECT_EQ(index, 5);
  // The ring's own index was already 5 after the last step; had copyOut moved it by two, it would
  // be 7.
  EXPECT_EQ(ring.readIndex(), 5);
  EXPECT_EQ(two[0], model[3]);
  EXPECT_EQ(two[1], model[4]);
  EXPECT_NE(two[0], 0);
}

}  // namespace
