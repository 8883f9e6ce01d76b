/*
 * Splits a crown value into picture numbers for the badge and its digits, then puts them into
 * three dynamic images.
 */
#include "vela_forms/forms/lobby_room_stage/CrownBadge.h"

namespace Gui {

CrownBadge crownBadge(int vipLevel, int beautyFlag, int vipActive) {
  const bool active = vipActive != 0;
  const int kindOffset = active ? 0 : 4;
  const int digitOffset = active ? 0 : 10;
  CrownBadge badge;
  // The flag wins over both the value and the inactive offset.
  if (beautyFlag == 1)
    badge.badge = 9;
  else if (vipLevel >= 1)
    badge.badge = kindOffset + vipLevel / 100;
  if (vipLevel < 100) return badge;
  // Value 211 gives level 12: pictures 2, 1, 2 while active and 6, 11, 12 while not.
  const int level = vipLevel % 100 + 1;
  if (level < 10) {
    badge.tens = digitOffset + level;
  } else {
    badge.tens = digitOffset + level / 10;
    badge.units = digitOffset + level % 10;
  }
  return badge;
}

void showCrownBadge(Core::Window& window, const CrownBadge& badge) {
  window.setDynamicImage(1, badge.badge);
  window.setDynamicImage(2, badge.tens);
  window.setDynamicImage(3, badge.units);
}

}  // namespace Gui
