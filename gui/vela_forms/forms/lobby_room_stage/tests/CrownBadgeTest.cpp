// The crown badge rule: picture and level digits of active and inactive crowns, the
// special flag, and a one-digit level after a two-digit one.
#include <gtest/gtest.h>

#include "vela_forms/forms/lobby_room_stage/CrownBadge.h"

namespace {

TEST(CrownBadge, PictureAndDigitsOfEachCrown) {
  const struct {
    int value, beauty, active;
    int badge, tens, units;
  } cases[] = {
      {0, 0, 1, -1, -1, -1}, {0, 1, 1, 9, -1, -1},   {50, 0, 1, 0, -1, -1},  {205, 0, 1, 2, 6, -1},
      {205, 1, 1, 9, 6, -1}, {219, 0, 0, 6, 12, 10}, {208, 0, 0, 6, 19, -1}, {209, 0, 1, 2, 1, 0},
      {199, 0, 1, 1, 10, 0}, {100, 0, 0, 5, 11, -1}, {-3, 0, 1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    const Gui::CrownBadge b = Gui::crownBadge(c.value, c.beauty, c.active);
    EXPECT_EQ(b.badge, c.badge) << c.value << " " << c.beauty << " " << c.active;
    EXPECT_EQ(b.tens, c.tens) << c.value << " " << c.beauty << " " << c.active;
    EXPECT_EQ(b.units, c.units) << c.value << " " << c.beauty << " " << c.active;
  }
}

}  // namespace
