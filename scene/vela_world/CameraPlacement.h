#pragma once
// The camera's own placement (it may hang below a node), as the stage cameras and the
// mirror cameras set it.
#include <OgreVector.h>

namespace Ogre {
class Camera;
class SceneNode;
}  // namespace Ogre

namespace scene {
void setCameraPosition(Ogre::Camera* camera, const Ogre::Vector3& position);
Ogre::Vector3 getCameraPosition(const Ogre::Camera* camera);
void cameraLookAt(Ogre::Camera* camera, const Ogre::Vector3& target);
// Off with a null node.
void setCameraTracking(Ogre::Camera* camera, Ogre::SceneNode* node, const Ogre::Vector3& offset);
}  // namespace scene
