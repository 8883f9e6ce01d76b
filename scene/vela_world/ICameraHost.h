#pragma once
// What the stage cameras ask of the scene besides its engine: the singer they follow.
#include "vela_world/ISceneEngine.h"

namespace Ci {
class IAvatarState;
}

class ICameraHost : public virtual ISceneEngine {
 public:
  // The singer actor's avatar, or null.
  virtual Ci::IAvatarState* getSingerAvatar() const = 0;

 protected:
  ~ICameraHost() = default;
};
