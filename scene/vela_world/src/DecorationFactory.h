/*
 * Declares the makers of decoration nodes and the listener told when a node is attached to an
 * avatar's link. Each factory receives its settings as a list of strings, returns a scene node,
 * and takes that node back for destruction. The paper doll creates the effect and entity
 * factories, registers them with its avatar system, and deletes them after that system is gone.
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
class CScene;

// Besides the scene it holds the avatar system it is registered with, so it must not be used once
// that system is destroyed.
class CDecorationFactoryEntity : public Ci::IDecorationFactory {
 public:
  CDecorationFactoryEntity(Ci::IAvatarSystem* system, CScene* scene);
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override;
  void destroyDecoration(Ogre::SceneNode* node) override;
  void castShadows(Ogre::SceneNode* node, bool cast) override;

 private:
  Ci::IAvatarSystem* m_system;
  CScene* m_scene;
};

class CDecorationFactoryPUEffect : public Ci::IDecorationFactory {
 public:
  explicit CDecorationFactoryPUEffect(CScene* scene);
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override;
  void destroyDecoration(Ogre::SceneNode* node) override;

 private:
  CScene* m_scene;
};

class CDecorationFactorySceneNode : public Ci::IDecorationFactory {
 public:
  explicit CDecorationFactorySceneNode(CScene* scene);
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override;
  void destroyDecoration(Ogre::SceneNode* node) override;

 private:
  CScene* m_scene;
};

class CDecorationListener : public Ci::IDecorationListener {
 public:
  void onAttachDecoration(Ci::CAvatar* avatar, const std::string& link, Ogre::SceneNode* node) override;
};
