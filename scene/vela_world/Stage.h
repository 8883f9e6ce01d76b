#pragma once
// One stage of the scene: its meshes, particles and lights built below "scenenode_main"
// by start and removed by stop.
#include <string>
#include <vector>

namespace Ogre {
class Entity;
class Light;
class SceneNode;
}  // namespace Ogre
class IStageHost;
class CStageMirror;

class CStage {
 public:
  CStage(IStageHost* host, const std::string& name, bool mirrorOn);
  // Frees only the lists: callers stop the stage first.
  ~CStage();
  CStage(const CStage&) = delete;
  CStage& operator=(const CStage&) = delete;

  // Builds the stage afresh; an element OGRE cannot build is logged and skipped.
  void start();
  // Removes what start built; nothing when not started.
  void stop();
  // Starts a system of the template at the point, on a new root below "scenenode_main".
  void playParticleAt(const std::string& templateName, float x, float y, float z);

  bool isStarted() const { return m_started; }
  const std::string& getName() const { return m_name; }
  bool getMirrorOn() const { return m_mirrorOn; }
  // The mirror of a started stage, or null.
  CStageMirror* getMirror() const { return m_mirror; }
  Ogre::SceneNode* getRootNode() const { return m_rootNode; }
  const std::vector<Ogre::Entity*>& getEntities() const { return m_entities; }
  const std::vector<Ogre::Light*>& getLights() const { return m_lights; }
  // The root nodes of an unstarted stage (left by playParticleAt) go with the stage.
  void release() {
    if (!m_started) _dropRoots();
  }

 private:
  Ogre::SceneNode* _makeRoot() const;
  // Destroys the root nodes and their children.
  void _dropRoots();

  bool m_started;
  std::string m_name;
  IStageHost* m_host;
  Ogre::SceneNode* m_rootNode;
  CStageMirror* m_mirror;
  std::vector<Ogre::SceneNode*> m_oldRoots;  // roots replaced by playParticleAt
  bool m_mirrorOn;
  std::vector<Ogre::Entity*> m_entities;
  std::vector<Ogre::Light*> m_lights;
};
