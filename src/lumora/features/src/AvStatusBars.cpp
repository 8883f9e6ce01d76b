/*
 * Shows sixteen sound levels as a small bar meter inside a video frame. statusFromLevels packs the
 * level bytes four to a word, lowest byte first, and drawStatusBars unpacks them in the same
 * order, so the two must change together.
 */
#include <algorithm>

#include "lumora/features/CAvListener.h"

namespace Av {

namespace {

const int kFrameWidth = 176;
const int kBars = 16;
const int kFirstColumn = 138;
const int kFirstRow = 8;
const int kBandRows = 16;

// The colour of each band row as the frame's three bytes, top row first.
const unsigned char kRowColours[kBandRows][3] = {
    {0x00, 0x37, 0xff}, {0x00, 0x4b, 0xff}, {0x00, 0x60, 0xff}, {0x00, 0x74, 0xff},
    {0x00, 0x89, 0xff}, {0x00, 0x9d, 0xff}, {0x00, 0xb2, 0xff}, {0x04, 0xb9, 0xe9},
    {0x08, 0xc0, 0xbf}, {0x0c, 0xc7, 0x9f}, {0x10, 0xce, 0x7f}, {0x14, 0xd5, 0x5f},
    {0x18, 0xdc, 0x3f}, {0x1c, 0xe3, 0x1f}, {0x21, 0xeb, 0x00}, {0x21, 0xeb, 0x00},
};

}  // namespace

void CAvListener::drawStatusBars(unsigned char* pixels, int width, int height, const int32_t status[4]) {
  if (!pixels || !status || width != kFrameWidth || height < kFirstRow + kBandRows) return;
  const int rowBytes = width * 3;
  int heights[kBars];
  for (int i = 0; i < kBars; ++i) {
    // Bar 6 is bits 16 to 23 of status[1]. The unsigned cast keeps the sign bit out of the shift.
    const int value = int((uint32_t(status[i / 4]) >> (8 * (i % 4))) & 0xff);
    // A level of 50 gives 8; levels above 100 stay at 16.
    heights[i] = std::clamp(16 * value / 100, 0, 16);
  }
  for (int j = 0; j < kBandRows; ++j) {
    unsigned char* row = pixels + (kFirstRow + j) * rowBytes;
    for (int i = 0; i < kBars; ++i) {
      // Bars grow upwards from the bottom row: a height of 8 paints rows 9 to 15.
      if (j <= 16 - heights[i]) continue;
      // Two pixels a bar; the next bar covers the second.
      for (int column = kFirstColumn + i; column <= kFirstColumn + i + 1; ++column)
        std::copy(kRowColours[j], kRowColours[j] + 3, row + column * 3);
    }
  }
}

void CAvListener::statusFromLevels(const unsigned char levels[16], int32_t status[4]) {
  for (int k = 0; k < 4; ++k) {
    const uint32_t value = uint32_t(levels[4 * k]) | uint32_t(levels[4 * k + 1]) << 8 |
                           uint32_t(levels[4 * k + 2]) << 16 | uint32_t(levels[4 * k + 3]) << 24;
    status[k] = int32_t(value);
  }
}

}  // namespace Av
