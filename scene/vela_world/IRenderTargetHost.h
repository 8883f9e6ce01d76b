#pragma once
// What the stage render target and its glow ask of the scene besides its engine.
#include <string>

#include "vela_world/ISceneEngine.h"

namespace Ci {
class IAvatarState;
}

class IRenderTargetHost : public virtual ISceneEngine {
 public:
  // The singer actor's avatar, or null: the glow map is drawn without it.
  virtual Ci::IAvatarState* getSingerAvatar() const = 0;
  // The stage loaded last, whose glow values the post effects take.
  virtual const std::string& getStageName() const = 0;

 protected:
  ~IRenderTargetHost() = default;
};
