#pragma once
// What the actors (and their manager) ask of the scene besides its engine.
#include <string>

#include "vela_world/ISceneEngine.h"

namespace Ci {
class IAvatarSystem;
}

class IActorHost : public virtual ISceneEngine {
 public:
  // The avatar system the actors live in, or null.
  virtual Ci::IAvatarSystem* getAvatarSystem() const = 0;
  // The stage loaded last.
  virtual const std::string& getStageName() const = 0;
  // The actor show flag of the last sing start.
  virtual bool showsActor() const = 0;

 protected:
  ~IActorHost() = default;
};
