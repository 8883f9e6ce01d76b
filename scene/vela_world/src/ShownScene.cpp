#include "ShownScene.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <OgreAxisAlignedBox.h>
#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

ShownScene shownScene(Ogre::Viewport* viewport, Ogre::Camera* camera, Ogre::SceneNode* singer, int giftEffects) {
  ShownScene shown;
  shown.giftEffects = giftEffects;
  if (!viewport) return shown;
  const float x = float(viewport->getActualLeft()), y = float(viewport->getActualTop());
  const float w = float(viewport->getActualWidth()), h = float(viewport->getActualHeight());
  shown.viewLeft = x;
  shown.viewTop = y;
  shown.viewRight = x + w;
  shown.viewBottom = y + h;
  if (!camera || !singer) return shown;
  const Ogre::AxisAlignedBox& box = singer->_getWorldAABB();
  if (box.isNull() || box.isInfinite()) return shown;
  const Ogre::Matrix4 toClip = camera->getProjectionMatrix() * camera->getViewMatrix();
  const Ogre::AxisAlignedBox::Corners corners = box.getAllCorners();
  for (int i = 0; i < 8; ++i) {
    const Ogre::Vector4 clip = toClip * Ogre::Vector4(corners[i].x, corners[i].y, corners[i].z, 1);
    if (clip.w <= 0) continue;
    const float px = x + (clip.x / clip.w + 1) * 0.5f * w, py = y + (1 - clip.y / clip.w) * 0.5f * h;
    if (!shown.singer) {
      shown.singer = true;
      shown.left = shown.right = px;
      shown.top = shown.bottom = py;
    }
    shown.left = std::min(shown.left, px);
    shown.right = std::max(shown.right, px);
    shown.top = std::min(shown.top, py);
    shown.bottom = std::max(shown.bottom, py);
  }
  return shown;
}

bool writeShownScene(const std::string& file, const ShownScene& shown) {
  const std::string part = file + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "V " << shown.viewLeft << ' ' << shown.viewTop << ' ' << shown.viewRight << ' ' << shown.viewBottom << '\n';
    if (shown.singer) out << "S " << shown.left << ' ' << shown.top << ' ' << shown.right << ' ' << shown.bottom << '\n';
    out << "G " << shown.giftEffects << '\n';
    if (!out) return false;
  }
  return std::rename(part.c_str(), file.c_str()) == 0;
}
