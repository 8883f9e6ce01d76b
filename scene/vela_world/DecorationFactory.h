/*
 * Declares the objects that turn lists of string parameters into scene nodes for avatars and take
 * those nodes back. Each factory pairs createDecoration with destroyDecoration, so a node should
 * return to the factory that made it. The listener makes no nodes; it is handed one when it is
 * attached to a link.
 */
#pragma once
// The scene's decoration factories ("entity", "pueffect", "cameranode") and the
// listener that places decorations on the "barycenter" link.
#include <string>
#include <vector>

#include "stagecore/Decoration.h"

namespace Ci {
class IAvatarSystem;
}
namespace Ogre {
class SceneNode;
}
class ISceneEngine;

class CDecorationFactoryEntity : public Ci::IDecorationFactory {
 public:
  CDecorationFactoryEntity(Ci::IAvatarSystem* system, ISceneEngine* engine);
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override;
  void destroyDecoration(Ogre::SceneNode* node) override;
  // Only this factory overrides the shadow switch; the other two keep what the base class does.
  void castShadows(Ogre::SceneNode* node, bool cast) override;

 private:
  Ci::IAvatarSystem* m_system;
  ISceneEngine* m_engine;
};

class CDecorationFactoryPUEffect : public Ci::IDecorationFactory {
 public:
  explicit CDecorationFactoryPUEffect(ISceneEngine* engine);
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override;
  void destroyDecoration(Ogre::SceneNode* node) override;

 private:
  ISceneEngine* m_engine;
};

class CDecorationFactorySceneNode : public Ci::IDecorationFactory {
 public:
  explicit CDecorationFactorySceneNode(ISceneEngine* engine);
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override;
  void destroyDecoration(Ogre::SceneNode* node) override;

 private:
  ISceneEngine* m_engine;
};

// Holds no state, so one instance can serve several avatars: the avatar, link and node arrive with
// each call.
class CDecorationListener : public Ci::IDecorationListener {
 public:
  void onAttachDecoration(Ci::CAvatar* avatar, const std::string& link, Ogre::SceneNode* node) override;
};
