/*
 * Measures the stage with singerView and writes the result and the gift count to a .part file,
 * renamed over the target at the end.
 */
#include "ShownScene.h"

#include <cstdio>
#include <fstream>

#include "vela_world/testing/SingerView.h"

bool writeShownScene(const std::string& file, ISceneBase* scene, int giftEffects) {
  scenetest::SingerView view;
  const bool singer = scenetest::singerView(scene, view);
  const std::string part = file + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "V " << view.view.left << ' ' << view.view.top << ' ' << view.view.right << ' ' << view.view.bottom << '\n';
    // The singer's box is meaningful only if no corner of it lies behind the camera.
    if (singer && view.inFront)
      out << "S " << view.singer.left << ' ' << view.singer.top << ' ' << view.singer.right << ' ' << view.singer.bottom
          << '\n';
    out << "G " << giftEffects << '\n';
    if (!out) return false;
  }
  return std::rename(part.c_str(), file.c_str()) == 0;
}
