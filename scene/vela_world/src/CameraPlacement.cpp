#include "vela_world/CameraPlacement.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

// The stage camera is placed by its own position and orientation, as the cameras of
// the mirror copy them; OGRE marks that API deprecated in favour of nodes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
namespace scene {

void setCameraPosition(Ogre::Camera* camera, const Ogre::Vector3& position) {
  if (camera) camera->setPosition(position);
}

Ogre::Vector3 getCameraPosition(const Ogre::Camera* camera) {
  return camera ? camera->getPosition() : Ogre::Vector3::ZERO;
}

void cameraLookAt(Ogre::Camera* camera, const Ogre::Vector3& target) {
  if (camera) camera->lookAt(target);
}

void setCameraTracking(Ogre::Camera* camera, Ogre::SceneNode* node, const Ogre::Vector3& offset) {
  if (!camera) return;
  if (node) {
    camera->setAutoTracking(true, node, offset);
    return;
  }
  // OGRE keeps the offset when tracking goes off: clear it first.
  if (camera->getAutoTrackTarget()) camera->setAutoTracking(true, camera->getAutoTrackTarget(), Ogre::Vector3::ZERO);
  camera->setAutoTracking(false);
}

}  // namespace scene
#pragma GCC diagnostic pop
