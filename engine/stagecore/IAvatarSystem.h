/*
 * Abstract interfaces through which a caller creates, dresses, animates and places avatars without
 * seeing the classes behind them. Control starts at CreateAvatarSystem(), which ties a system to a
 * scene manager and a parent node; that system hands out avatar states and takes the time steps.
 * Decoration factories are registered on the system by name, and an avatar's addDecoration() then
 * picks one by such a name. States go back through destroyAvatar(), the system itself through
 * DestroyAvatarSystem().
 */
#pragma once
// The avatar contract seen by the scene library.
#include <string>
#include <vector>

#include <OgreAxisAlignedBox.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "stagecore/AvatarTypes.h"
#include "stagecore/Decoration.h"
#include "stagecore/StagecoreApi.h"

namespace Ogre {
class SceneManager;
class SceneNode;
}  // namespace Ogre

namespace Ci {

class STAGECORE_API IAvatarState {
 public:
  virtual ~IAvatarState();
  virtual void setSkin(const std::string& part, const std::string& mesh) = 0;
  virtual void setSkinTexture(const _tTexture& texture) = 0;
  virtual Ogre::SceneNode* addDecoration(const std::string& link, const std::string& factory,
                                         const std::vector<std::string>& params) = 0;
  virtual void removeDecoration(const std::string& link) = 0;
  // A bare nullptr selects this overload, because a pointer conversion ranks above building a
  // std::string.
  virtual void removeDecoration(Ogre::SceneNode* node) = 0;
  virtual void removeAllDecoration() = 0;
  // Comes by reference: copy the list before a loop that removes decorations, as the vector may
  // change under the loop's iterators.
  virtual const std::vector<_tDecoration>& getDecorationList() = 0;
  virtual void addDecal(const _tDecal& decal) = 0;
  virtual void removeDecal(const std::string& part, int subEntity, int layer) = 0;
  virtual void loadAnimation(const std::string& name, const std::string& file) = 0;
  // Keyed by the file, not by the name that play() takes, so a caller has to remember both
  // arguments of loadAnimation().
  virtual void unloadAnimation(const std::string& file) = 0;
  virtual void play(const std::string& name, bool loop, float blendTime) = 0;
  virtual void stop() = 0;
  virtual void setTimeScale(float scale) = 0;
  virtual float getLeftRate() = 0;
  virtual float getLeftTime() = 0;
  virtual void setBoneManuallyTransform(const std::string& bone, bool manual, const Ogre::Vector3& position,
                                        const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) = 0;
  virtual Ogre::SceneNode* getOgreSceneNode() = 0;
  virtual void setOrientation(const Ogre::Quaternion& q) = 0;
  virtual const Ogre::Quaternion& getOrientation() const = 0;
  virtual void setPosition(const Ogre::Vector3& pos) = 0;
  virtual const Ogre::Vector3& getPosition() const = 0;
  virtual void setScale(const Ogre::Vector3& scale) = 0;
  virtual const Ogre::Vector3& getScale() const = 0;
  virtual const Ogre::AxisAlignedBox& getWorldAABB() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isShow() = 0;
};

class STAGECORE_API IAvatarSystem {
 public:
  virtual ~IAvatarSystem();
  virtual void setAnimTrans(_eAnimTrans trans) = 0;
  virtual void setCastShadows(bool cast, bool receive) = 0;
  virtual bool getCastShadows() const = 0;
  virtual void configPartName(const std::string& name) = 0;
  virtual void configBoneAlias(const std::string& alias, const std::string& bone) = 0;
  virtual void configAABoxAlias(const std::string& top, const std::string& center, const std::string& bottom) = 0;
  virtual void configUserLink(const std::string& name) = 0;
  virtual void registerDecorationFactory(const std::string& name, IDecorationFactory* factory) = 0;
  virtual void setDecorationListener(IDecorationListener* listener) = 0;
  virtual IAvatarState* createAvatar() = 0;
  virtual void destroyAvatar(IAvatarState* state) = 0;
  virtual void updateAvatar(float seconds) = 0;
  virtual void updateDecoration() = 0;
  // Takes the same three keys as the avatar's own removeDecal(), but no avatar to narrow it to.
  virtual void removeDecal(const std::string& part, int subEntity, int layer) = 0;
};

}  // namespace Ci

extern "C" {
// C linkage leaves the symbol name unmangled, so it can be looked up by its plain name; the
// parameters are still C++ types, so both sides must be built with the same ABI.
STAGECORE_API Ci::IAvatarSystem* CreateAvatarSystem(Ogre::SceneManager* sceneMgr, Ogre::SceneNode* parent,
                                                    const std::string& uniquePrefix);
STAGECORE_API void DestroyAvatarSystem(Ci::IAvatarSystem* system);
}
