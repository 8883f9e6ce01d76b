#pragma once
// What a stage asks of the scene besides its engine.
#include "vela_world/ISceneEngine.h"

class IStageHost : public virtual ISceneEngine {
 public:
  // The particles show flag of the last sing start.
  virtual bool showsParticles() const = 0;

 protected:
  ~IStageHost() = default;
};
