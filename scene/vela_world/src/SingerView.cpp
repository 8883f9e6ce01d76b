#include "vela_world/testing/SingerView.h"

#include <algorithm>
#include <cmath>

#include <Ogre.h>

#include "stagecore/IAvatarSystem.h"
#include "vela_world/Actor.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/Scene.h"
#include "vela_world/StageRenderTarget.h"

namespace scenetest {

bool singerView(ISceneBase* base, SingerView& out) {
  out = SingerView();
  CScene* scene = dynamic_cast<CScene*>(base);
  if (!scene || !scene->getStageRenderTarget() || !scene->getActorMgr()) return false;
  CStageRenderTarget* target = scene->getStageRenderTarget();
  CActor* singer = scene->getActorMgr()->getCurrentActor();
  Ogre::Viewport* viewport = target->getViewport();
  Ogre::Camera* camera = target->getStageCamera();
  if (!target->isBound() || !viewport || !camera || !singer || !singer->getAvatar()) return false;
  out.view.left = viewport->getActualLeft();
  out.view.top = viewport->getActualTop();
  out.view.right = out.view.left + viewport->getActualWidth();
  out.view.bottom = out.view.top + viewport->getActualHeight();
  // The body's own meshes, those on the avatar's node: the effects and decorations hung
  // below it (a gift's sparks flying far off) are not the singer. The meshes' boxes are
  // those of the body at rest: the joints of the pose played now join them, so that
  // raised arms stay inside.
  Ogre::SceneNode* node = singer->getAvatar()->getOgreSceneNode();
  if (!node) return false;
  singer->getAvatar()->getWorldAABB();  // brings the node and its entities up to date
  Ogre::AxisAlignedBox box;
  const Ogre::Affine3& world = node->_getFullTransform();
  for (unsigned short i = 0; i < node->numAttachedObjects(); ++i) {
    Ogre::Entity* entity = dynamic_cast<Ogre::Entity*>(node->getAttachedObject(i));
    if (!entity) continue;
    box.merge(entity->getWorldBoundingBox(true));
    if (!entity->hasSkeleton()) continue;
    for (unsigned short b = 0; b < entity->getSkeleton()->getNumBones(); ++b)
      box.merge(world * entity->getSkeleton()->getBone(b)->_getDerivedPosition());
  }
  if (box.isNull() || box.isInfinite()) return false;
  const Ogre::Matrix4 m = camera->getProjectionMatrix() * camera->getViewMatrix();
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  out.inFront = true;
  for (const Ogre::Vector3& corner : box.getAllCorners()) {
    const Ogre::Vector4 p = m * Ogre::Vector4(corner.x, corner.y, corner.z, 1);
    if (p.w <= 0) {
      out.inFront = false;
      continue;
    }
    // From the camera's picture (-1 to 1, y up) to the viewport's pixels (y down).
    const float x = out.view.left + (p.x / p.w + 1) * 0.5f * out.view.width();
    const float y = out.view.top + (1 - p.y / p.w) * 0.5f * out.view.height();
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  if (left > right) return false;
  out.singer.left = int(std::floor(left));
  out.singer.top = int(std::floor(top));
  out.singer.right = int(std::ceil(right));
  out.singer.bottom = int(std::ceil(bottom));
  return true;
}

}  // namespace scenetest
