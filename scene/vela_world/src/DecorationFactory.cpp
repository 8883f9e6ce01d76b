/*
 * Makes and destroys the scene nodes that the avatar system hangs on avatars: meshes, particle
 * effects and bare nodes, each from its own factory. Meshes and effects take names built from a
 * prefix and a number out of the engine's shared pool, and the destroy methods read the number
 * back from the name to return it. A creation that fails is logged, undone and answered with null.
 * The listener adjusts the position of a node once it is attached to the "barycenter" link.
 */
#include "vela_world/DecorationFactory.h"

#include <cstdlib>
#include <exception>

#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMatrix3.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreStringConverter.h>

#include "SceneLog.h"
#include "particlefx/ParticleSystemManager.h"
#include "stagecore/Avatar.h"
#include "stagecore/IAvatarSystem.h"
#include "stagecore/UniqueId.h"
#include "vela_world/ISceneEngine.h"
#include "vela_world/ParticleMgr.h"

namespace {

// freeNumber() counts on this being ten characters long.
const char* const kPrefix = "decoration";

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

std::string what(const std::exception& e) {
  // The what() of an OGRE exception also carries its source and line, so only the description is
  // taken.
  const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
  return ogre ? ogre->getDescription() : std::string(e.what());
}

// Gives the number after "decoration" back to the pool.
void freeNumber(ISceneEngine* engine, const std::string& name) {
  // "decoration42" returns 42; a name without the prefix never came from the pool and is ignored.
  if (name.compare(0, 10, kPrefix) != 0) return;
  engine->getUniqueId()->freeUniqueId(std::atoi(name.c_str() + 10));
}

bool endsWithMesh(const std::string& file) {
  // Shorter names cannot hold the suffix, and the subtraction below would wrap around.
  if (file.size() < 5) return false;
  std::string tail = file.substr(file.size() - 5);
  // Only the copied tail is lowered, so "Hat.MESH" matches and the file name keeps its case.
  Ogre::StringUtil::toLowerCase(tail);
  return tail == ".mesh";
}

// Three numbers, else zero.
Ogre::Vector3 parseVector(const std::string& text) {
  return Ogre::StringConverter::parseVector3(text, Ogre::Vector3::ZERO);
}

}  // namespace

CDecorationFactoryEntity::CDecorationFactoryEntity(Ci::IAvatarSystem* system, ISceneEngine* engine)
    : m_system(system), m_engine(engine) {
  m_name = "entity";
}

// Expects exactly three parameters but reads only the mesh name. The returned node has no parent
// yet, and destroyDecoration() is its counterpart.
Ogre::SceneNode* CDecorationFactoryEntity::createDecoration(const std::vector<std::string>& params) {
  if (params.size() != 3) return nullptr;
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  if (!sm) return nullptr;
  Ci::CUniqueId* ids = m_engine->getUniqueId();
  const int first = ids->genUniqueId();
  std::string mesh = params[0];
  if (!endsWithMesh(mesh)) mesh += ".mesh";
  Ogre::Entity* entity = nullptr;
  try {
    entity = sm->createEntity(kPrefix + std::to_string(first), mesh,
                              Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    entity->setCastShadows(m_system ? m_system->getCastShadows() : false);
    Ogre::MeshPtr made = entity->getMesh();
    // Stencil shadows are built from the edge list. The mesh is shared between entities, so the
    // list is made only if it is not there yet.
    if (!made->isEdgeListBuilt()) made->buildEdgeList();
  } catch (const std::exception& e) {
    logError("CDecorationFactoryEntity::createDecoration() cannot make the decoration " + mesh + ": " + what(e));
    // Set only when the failure came after createEntity(). The entity goes before its number, so
    // the name is free again when the number is reused.
    if (entity) sm->destroyEntity(entity);
    ids->freeUniqueId(first);
    return nullptr;
  }
  // Drawn only after the mesh has succeeded, so the failure path has a single number to return.
  const int second = ids->genUniqueId();
  Ogre::SceneNode* node = sm->createSceneNode(kPrefix + std::to_string(second));
  node->attachObject(entity);
  return node;
}

void CDecorationFactoryEntity::destroyDecoration(Ogre::SceneNode* node) {
  if (!node) return;
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  // Detaching shortens the list, so index 0 is taken until nothing is left.
  while (node->numAttachedObjects() > 0) {
    Ogre::MovableObject* object = node->detachObject(static_cast<unsigned short>(0));
    // The name has to be read while the object still exists. Entity and node carry different
    // numbers and are returned separately.
    freeNumber(m_engine, object->getName());
    sm->destroyMovableObject(object);
  }
  freeNumber(m_engine, node->getName());
  sm->destroySceneNode(node);
}

void CDecorationFactoryEntity::castShadows(Ogre::SceneNode* node, bool cast) {
  if (!node) return;
  for (unsigned short i = 0; i < node->numAttachedObjects(); ++i) node->getAttachedObject(i)->setCastShadows(cast);
}

CDecorationFactoryPUEffect::CDecorationFactoryPUEffect(ISceneEngine* engine) : m_engine(engine) { m_name = "pueffect"; }

// The parameters are the effect name, an offset and three angles in degrees. Offset and turn go on
// a child node, so placing the outer node, as the listener does, does not overwrite them.
Ogre::SceneNode* CDecorationFactoryPUEffect::createDecoration(const std::vector<std::string>& params) {
  if (params.size() != 3) return nullptr;
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  if (!sm) return nullptr;
  ParticleUniverse::ParticleSystem* system = m_engine->getParticleMgr()->createSystem(params[0]);
  if (!system) return nullptr;  // logged by the particle manager
  const int number = m_engine->getUniqueId()->genUniqueId();
  Ogre::SceneNode* node = nullptr;
  try {
    node = sm->createSceneNode(kPrefix + std::to_string(number));
    Ogre::SceneNode* child = node->createChildSceneNode();
    const Ogre::Vector3 offset = parseVector(params[1]);
    const Ogre::Vector3 angles = parseVector(params[2]);
    Ogre::Matrix3 turn;
    // The function takes its angles in the order Y, X, Z, hence the swapped arguments: "0 90 0" is
    // a quarter turn about Y. Unreadable text counts as no turn.
    turn.FromEulerAnglesYXZ(Ogre::Degree(angles.y), Ogre::Degree(angles.x), Ogre::Degree(angles.z));
    child->rotate(Ogre::Quaternion(turn));
    child->setPosition(offset);
    child->attachObject(system);
    system->start();
  } catch (const std::exception& e) {
    logError("CDecorationFactoryPUEffect::createDecoration() cannot make the effect " + params[0] + ": " + what(e));
    ParticleUniverse::ParticleSystemManager::getSingleton().destroyParticleSystem(system, sm);
    // Still null if createSceneNode() itself threw. The child is destroyed explicitly, because
    // destroying its parent would only orphan it.
    if (node) {
      node->removeAndDestroyAllChildren();
      sm->destroySceneNode(node);
    }
    // Uses the number directly, as there may be no node to read it from.
    m_engine->getUniqueId()->freeUniqueId(number);
    return nullptr;
  }
  return node;
}

void CDecorationFactoryPUEffect::destroyDecoration(Ogre::SceneNode* node) {
  if (!node) return;
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  // The pointer form yields null when the manager no longer exists, which is checked before use.
  ParticleUniverse::ParticleSystemManager* manager = ParticleUniverse::ParticleSystemManager::getSingletonPtr();
  while (node->numChildren() > 0) {
    Ogre::SceneNode* child = static_cast<Ogre::SceneNode*>(node->getChild(0));
    // Runs backwards because detaching changes the positions of later objects; the test before the
    // decrement ends the loop properly at zero.
    for (unsigned short i = child->numAttachedObjects(); i-- > 0;) {
      Ogre::MovableObject* object = child->getAttachedObject(i);
      // The type name is checked first because the static cast below does no check of its own.
      if (object->getMovableType() != ParticleUniverse::ParticleSystemFactory::PU_FACTORY_TYPE_NAME) continue;
      ParticleUniverse::ParticleSystem* system = static_cast<ParticleUniverse::ParticleSystem*>(object);
      child->detachObject(object);
      if (system->getState() != ParticleUniverse::ParticleSystem::PSS_STOPPED) system->stop();
      if (manager) manager->destroyParticleSystem(system, sm);
    }
    // Removing the child is what brings the outer loop to its end.
    node->removeChild(child);
    sm->destroySceneNode(child);
  }
  freeNumber(m_engine, node->getName());
  sm->destroySceneNode(node);
}

CDecorationFactorySceneNode::CDecorationFactorySceneNode(ISceneEngine* engine) : m_engine(engine) {
  m_name = "cameranode";
}

// The parameters are ignored. The node gets a name from OGRE instead of a pool number, so
// destroyDecoration() has no number to return.
Ogre::SceneNode* CDecorationFactorySceneNode::createDecoration(const std::vector<std::string>&) {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  return sm ? sm->createSceneNode() : nullptr;
}

void CDecorationFactorySceneNode::destroyDecoration(Ogre::SceneNode* node) {
  if (node) m_engine->getSceneMgr()->destroySceneNode(node);
}

// Puts the node beneath the hips at foot height. With the hip bone at (2, 9, 1) and the foot bone
// at (5, 0, 3) it lands at (2, 0, 1). The bones are read once, on attachment, so this does not
// follow later movement.
void CDecorationListener::onAttachDecoration(Ci::CAvatar* avatar, const std::string& link, Ogre::SceneNode* node) {
  if (link != "barycenter" || !avatar || !node) return;
  Ogre::Entity* skin = avatar->getSkinSource();
  Ogre::SkeletonInstance* skeleton = skin ? skin->getSkeleton() : nullptr;
  // getBone() throws for an unknown name, so both bones are checked first; a skeleton lacking
  // either leaves the node where it is.
  if (!skeleton || !skeleton->hasBone("Bip01") || !skeleton->hasBone("dummy_foot")) return;
  const Ogre::Vector3 hip = skeleton->getBone("Bip01")->_getDerivedPosition();
  const Ogre::Vector3 foot = skeleton->getBone("dummy_foot")->_getDerivedPosition();
  node->setPosition(hip.x, foot.y, hip.z);
}
