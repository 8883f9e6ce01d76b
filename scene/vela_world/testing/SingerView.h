#pragma once
// For tests: where the singer stands in the picture of the stage render target.
#include "base/VelaExport.h"

class ISceneBase;

namespace scenetest {

// A rectangle in pixels of the render window, right and bottom exclusive.
struct ScreenBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool contains(const ScreenBox& inner) const {
    return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
  }
};

struct SingerView {
  ScreenBox view;    // the stage render target's viewport
  ScreenBox singer;  // the singer avatar's bounding box as the stage camera draws it
  // Every corner of the singer's box lies in front of the stage camera.
  bool inFront = false;
};

// The singer actor's box (his meshes and the joints of his pose, not the effects hung on
// him) on the stage render target of `scene` (a scene of this library);
// false when the target is unbound or nobody sings.
VELA_WORLD_API bool singerView(ISceneBase* scene, SingerView& out);

}  // namespace scenetest
