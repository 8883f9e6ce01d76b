#pragma once
// The crown badge of a player record: the badge picture and the two digits of the crown
// level, as values of three dynamic images (-1 shows none). The profile card, the own-info
// box of the gifts panel and the player card show it alike.
#include "vela_forms/core/Window.h"

namespace Gui {

struct CrownBadge {
  int badge = -1;
  int tens = -1;
  int units = -1;
};

// From the crown value (kind x 100 + level - 1), the special flag and the crown-active
// flag. A one-digit level leaves the units empty, so a refilled card never keeps the
// last player's units digit.
VELA_FORMS_API CrownBadge crownBadge(int vipLevel, int beautyFlag, int vipActive);

// The badge into the window's "DynamicImage2", "DynamicImage3" and "DynamicImage4".
VELA_FORMS_API void showCrownBadge(Core::Window& window, const CrownBadge& badge);

}  // namespace Gui
