#pragma once
// The program host of the game-state tests: every slot the program must give does
// nothing (no sound effects, no frame limit, no frame statistics). A test's host derives
// from it, gives its folders (media) and overrides only what its cases watch.
#include "lumora/states/IStateHost.h"

namespace Gui {
struct _tGuiFrameStats;
}

namespace kit {

class StateHost : public IStateHost {
 public:
  void showMainWindow() override {}
  void close() override {}
  void setCloseDirectly(bool) override {}
  void setServicesCreated(bool) override {}
  bool isSoundEffectOn() const override { return false; }
  int frameLimit() const override { return 0; }
  void setFrameLimit(int) override {}
  void resetFrameLimit() override {}
  bool frameStats(Gui::_tGuiFrameStats&) const override { return false; }
};

}  // namespace kit
