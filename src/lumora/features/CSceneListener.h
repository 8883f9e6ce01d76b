#pragma once
// The scene's reports to the client, each raised as a game event on the current state.
// One per process, made before the scene and deleted with it. Main thread.
#include "scene/ISceneBase.h"

class CSceneListener : public ISceneListener {
 public:
  // A block of animation data (its address and length in bytes).
  void onSceneEvent(const char* data, int length) override;
  // A sing start has completed.
  void onSingReady() override;
};
