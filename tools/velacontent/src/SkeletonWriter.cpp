/*
 * Builds a temporary Ogre skeleton from a bone list and an optional motion, exports it and removes
 * it again. Bones are created, linked and placed before the binding pose is taken, and the
 * animation comes after, because its keys are stored relative to that pose.
 */
#include "velacontent/SkeletonWriter.h"

#include <Ogre.h>
#include <OgreSkeletonSerializer.h>

#include "velacontent/OgreSession.h"

namespace velacontent {

bool writeSkeleton(const std::string& path, const std::vector<Bone>& bones, const Motion* motion, std::string& error) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  Ogre::SkeletonManager& skeletons = Ogre::SkeletonManager::getSingleton();
  try {
    Ogre::SkeletonPtr s = skeletons.create(name, OgreSession::kGroup, true);
    s->load();
    // All bones first: a parent may come after its child.
    for (size_t i = 0; i < bones.size(); ++i) s->createBone(bones[i].name, static_cast<unsigned short>(i));
    for (size_t i = 0; i < bones.size(); ++i) {
      Ogre::Bone* bone = s->getBone(static_cast<unsigned short>(i));
      // A negative parent marks a root. The offset set below is relative to the parent, or to the
      // skeleton for a root.
      if (bones[i].parent >= 0) s->getBone(static_cast<unsigned short>(bones[i].parent))->addChild(bone);
      bone->setPosition(bones[i].offset.x, bones[i].offset.y, bones[i].offset.z);
    }
    s->setBindingPose();
    if (motion) {
      Ogre::Animation* animation = s->createAnimation(motion->name, motion->length);
      for (const Track& t : motion->tracks) {
        // The bone's index in the list serves both as the track's handle and as the bone to move.
        Ogre::NodeAnimationTrack* track = animation->createNodeTrack(t.bone, s->getBone(t.bone));
        for (const Key& k : t.keys) {
          Ogre::TransformKeyFrame* frame = track->createNodeKeyFrame(k.time);
          // The axis is brought to unit length because a quaternion made from an angle and an axis
          // expects that.
          frame->setRotation(
              Ogre::Quaternion(Ogre::Degree(k.degrees), Ogre::Vector3(k.axis.x, k.axis.y, k.axis.z).normalisedCopy()));
          frame->setTranslate(Ogre::Vector3(k.move.x, k.move.y, k.move.z));
        }
      }
    }
    Ogre::SkeletonSerializer().exportSkeleton(s.get(), path);
    // Frees the name, so that writeMesh can register a skeleton under it.
    skeletons.remove(s);
  } catch (const Ogre::Exception& e) {
    error = "cannot write the skeleton " + path + ": " + e.getDescription();
    if (skeletons.resourceExists(name, OgreSession::kGroup)) skeletons.remove(name, OgreSession::kGroup);
    return false;
  }
  return true;
}

}  // namespace velacontent
