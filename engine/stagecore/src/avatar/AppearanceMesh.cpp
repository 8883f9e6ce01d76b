/*
 * Builds, replaces and destroys the mesh entities that make up an avatar, one per named part.
 * setSkin creates an entity under a unique name, attaches it to the avatar node, gives it private
 * material copies and enters it in m_parts. One entity is the avatar's skin source: parts built on
 * the same skeleton share its skeleton instance, so one animation moves them together. When the
 * source is removed, another part has to take over that role before the old entity is destroyed.
 */
#include "stagecore/AppearanceMesh.h"

#include <cstdlib>
#include <map>
#include <set>

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreVector.h>

#include "stagecore/Avatar.h"
#include "stagecore/AvatarSystem.h"

namespace Ci {

namespace {

// Compares the last five characters without regard to ASCII case: "Body.MESH" passes, while "mesh"
// is too short and fails.
bool endsWithMeshExtension(const std::string& name) {
  static const char ext[] = ".mesh";
  const size_t n = sizeof(ext) - 1;
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

// Sharing needs both skeleton instances built on one skeleton.
bool canShare(Ogre::Entity* entity, Ogre::Entity* source) {
  return entity && source && entity != source && entity->hasSkeleton() && source->hasSkeleton() &&
         entity->getMesh()->getSkeleton() == source->getMesh()->getSkeleton();
}

void stopSharing(Ogre::Entity* entity) {
  // Ogre throws when an entity that shares nothing is told to stop sharing, hence the test.
  if (entity->sharesSkeletonInstance()) entity->stopSharingSkeletonInstance();
}

void share(Ogre::Entity* entity, Ogre::Entity* source) {
  if (!canShare(entity, source)) return;
  // An entity that still shares with others would be refused or would turn the direction of
  // sharing round, so old ties are cut first. A part on another skeleton keeps its own instance.
  stopSharing(entity);
  entity->shareSkeletonInstanceWith(source);
}

}  // namespace

CAppearanceMesh::CAppearanceMesh(CAvatarSystem* system, CAvatar* avatar) : m_system(system), m_avatar(avatar) {}

CAppearanceMesh::~CAppearanceMesh() {
  // Sharing ends before the first entity dies, because the parts use the source's skeleton
  // instance. No new source is chosen: that would call into the avatar's animation, which is
  // already gone by then.
  _cleanupSkinSource();
  for (auto& entry : m_parts) {
    _destroyEntityClonedMaterial(entry.second.entity);
    _destroyEntity(entry.second.entity);
  }
  m_parts.clear();
}

void CAppearanceMesh::setSkin(const std::string& part, const std::string& mesh) {
  if (part.empty() || mesh.empty()) return;
  auto it = m_parts.find(part);
  if (it != m_parts.end()) {
    // Compares the caller's spelling, so "hair" followed by "hair.mesh" rebuilds the part although
    // both load the same file.
    if (it->second.mesh == mesh) return;
    // The old skin goes before the new one is created; if creation throws, the part is left
    // without a skin.
    _removeSkin(part);
  }

  CUniqueId& ids = m_system->getUniqueId();
  const int id = ids.genUniqueId();
  const std::string name = m_system->getUniquePrefix() + std::to_string(id);
  const std::string file = endsWithMeshExtension(mesh) ? mesh : mesh + ".mesh";

  Ogre::SceneManager* sm = m_system->getOgreSceneMgr();
  Ogre::Entity* entity = nullptr;
  try {
    entity = sm->createEntity(name, file, Ogre::RGN_AUTODETECT);
    m_avatar->getAvatarNode()->attachObject(entity);
    _cloneEntityMaterial(entity);
    _setEntityGPUCustomParameter(entity);
    for (size_t i = 0; i < entity->getNumManualLodLevels(); ++i)
      _setEntityGPUCustomParameter(entity->getManualLodLevel(i));
    entity->setCastShadows(m_system->getCastShadows());
    // The edge list belongs to the mesh resource, which other entities of the same file use too,
    // so it is built only when it is not there yet. Stencil shadows need it.
    Ogre::Mesh* shared = entity->getMesh().get();
    if (!shared->isEdgeListBuilt()) shared->buildEdgeList();
  } catch (...) {
    // Nothing of the failed part stays behind, not even its id.
    if (entity) {
      _destroyEntityClonedMaterial(entity);
      _destroyEntity(entity);
    }
    ids.freeUniqueId(id);
    throw;
  }

  // The entry has to be in m_parts first, because _addSkinSource walks the map to set up the
  // sharing.
  m_parts[part] = _tSkinPart{part, mesh, entity};
  _addSkinSource(entity);
}

Ogre::Entity* CAppearanceMesh::getSkin(const std::string& part) const {
  auto it = m_parts.find(part);
  return it == m_parts.end() ? nullptr : it->second.entity;
}

// The receive flag goes to the scene-wide self-shadowing of shadow textures.
void CAppearanceMesh::castShadows(bool cast, bool receive) {
  m_system->getOgreSceneMgr()->setShadowTextureSelfShadow(receive);
  for (auto& entry : m_parts) {
    Ogre::Entity* entity = entry.second.entity;
    entity->setCastShadows(cast);
    for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
      Ogre::SubEntity* sub = entity->getSubEntity(i);
      // The engine's default material, shown for a missing one, is not ours to change.
      if (sub->getSubMesh()->getMaterial() && sub->getMaterial()) sub->getMaterial()->setReceiveShadows(receive);
    }
  }
}

void CAppearanceMesh::_removeSkin(const std::string& part) {
  auto it = m_parts.find(part);
  if (it == m_parts.end()) return;
  Ogre::Entity* entity = it->second.entity;
  // The entity must stay alive through the next steps: the source hand-over, the material names
  // and the id are all read from it. Destroying it comes last.
  _removeSkinSource(entity);
  _destroyEntityClonedMaterial(entity);

  // The id is recovered from the entity name: with prefix "av_", "av_12" leaves "12" and id 12 is
  // freed. A rest that is not entirely a number frees nothing.
  std::string rest = entity->getName();
  const std::string& prefix = m_system->getUniquePrefix();
  const size_t at = rest.find(prefix);
  if (at != std::string::npos) rest.erase(at, prefix.size());
  char* end = nullptr;
  const long id = std::strtol(rest.c_str(), &end, 10);
  if (end != rest.c_str() && *end == '\0') m_system->getUniqueId().freeUniqueId(static_cast<int>(id));

  _destroyEntity(entity);
  m_parts.erase(it);
}

void CAppearanceMesh::_addSkinSource(Ogre::Entity* entity) {
  if (!entity) return;
  // The first part becomes the source. Later ones leave it in place and are tied to it below,
  // together with the parts that were there before.
  if (!m_avatar->getSkinSource()) m_avatar->setSkinSource(entity);
  Ogre::Entity* source = m_avatar->getSkinSource();
  for (auto& entry : m_parts) {
    Ogre::Entity* e = entry.second.entity;
    if (e != source) share(e, source);
  }
}

void CAppearanceMesh::_removeSkinSource(Ogre::Entity* entity) {
  Ogre::Entity* source = m_avatar->getSkinSource();
  if (!entity || !source) return;
  if (entity != source) {
    stopSharing(entity);
    return;
  }
  // Example with body as source and hair and legs sharing it: removing body cuts both loose, the
  // first one met, say hair, becomes the source, and legs then shares with hair.
  Ogre::Entity* next = nullptr;
  for (auto& entry : m_parts) {
    Ogre::Entity* e = entry.second.entity;
    if (e == entity) continue;
    stopSharing(e);
    if (!next) next = e;
  }
  if (!next) {
    m_avatar->resetSkinSource();
    return;
  }
  // Own skeleton instance, averaging blend and the animation moved over.
  m_avatar->setSkinSource(next);
  for (auto& entry : m_parts) {
    Ogre::Entity* e = entry.second.entity;
    if (e != next && e != entity) share(e, next);
  }
}

void CAppearanceMesh::_cleanupSkinSource() {
  Ogre::Entity* source = m_avatar->getSkinSource();
  if (!source) return;
  for (auto& entry : m_parts)
    if (entry.second.entity != source) stopSharing(entry.second.entity);
}

void CAppearanceMesh::_cloneEntityMaterial(Ogre::Entity* entity) {
  // Sub-entities with the same material are grouped so that they also share one copy. Copies are
  // per entity, so changing textures or shadow flags on this avatar leaves others with the same
  // mesh alone.
  std::map<std::string, std::vector<Ogre::SubEntity*>> groups;
  for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
    Ogre::SubEntity* sub = entity->getSubEntity(i);
    // A sub-mesh whose material is missing shows the engine's default one: left alone.
    if (sub->getSubMesh()->getMaterial()) groups[sub->getMaterialName()].push_back(sub);
  }
  Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
  for (auto& group : groups) {
    Ogre::MaterialPtr source = mm.getByName(group.first, Ogre::RGN_AUTODETECT);
    if (!source) continue;
    std::string name;
    // Takes the first free name: for "skin" it tries "skin_0", then "skin_1", and so on.
    for (unsigned n = 0;; ++n) {
      name = group.first + "_" + std::to_string(n);
      if (!mm.resourceExists(name, source->getGroup())) break;
    }
    Ogre::MaterialPtr copy = source->clone(name);
    copy->_notifyOrigin(source->getOrigin());
    for (Ogre::SubEntity* sub : group.second) {
      sub->setMaterial(copy);
      // Has to follow setMaterial, since it edits the material the sub-entity holds at that
      // moment; before it, the shared original would be changed.
      _setSubEntVertexColorEmissive(sub);
    }
  }
}

void CAppearanceMesh::_destroyEntityClonedMaterial(Ogre::Entity* entity) {
  std::set<std::string> copies;
  for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
    Ogre::SubEntity* sub = entity->getSubEntity(i);
    if (!sub->getSubMesh()->getMaterial()) continue;  // never the engine's default material
    // A copy is recognised by a name that differs from the sub-mesh's own material. If cloning
    // stopped halfway, sub-entities still on the original are passed over. The set keeps a copy
    // used by several sub-entities from being removed twice.
    if (sub->getMaterialName() != sub->getSubMesh()->getMaterialName()) copies.insert(sub->getMaterialName());
  }
  Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
  for (const std::string& name : copies)
    if (mm.resourceExists(name)) mm.remove(name);
}

void CAppearanceMesh::_setSubEntVertexColorEmissive(Ogre::SubEntity* sub) {
  Ogre::SubMesh* subMesh = sub->getSubMesh();
  Ogre::VertexData* data = subMesh->vertexData ? subMesh->vertexData : subMesh->parent->sharedVertexData;
  if (!data || !data->vertexDeclaration->findElementBySemantic(Ogre::VES_DIFFUSE, 0)) return;
  const Ogre::MaterialPtr& material = sub->getMaterial();
  if (!material) return;
  // Lets the vertex colours act as emissive light. With lighting off, Ogre shows vertex colours
  // directly, so those passes need no tracking.
  for (Ogre::Technique* tech : material->getTechniques())
    for (Ogre::Pass* pass : tech->getPasses())
      if (pass->getLightingEnabled()) pass->setVertexColourTracking(Ogre::TVC_EMISSIVE);
}

void CAppearanceMesh::_setEntityGPUCustomParameter(Ogre::Entity* entity) {
  if (!entity) return;
  // Largest number of bone assignments found for a vertex, at most 4, offered to GPU programs as
  // custom parameter 1. If vertex 7 has three assignments and vertex 8 has one, the result is (3,
  // 0, 0, 0); six would be cut to 4, and a mesh without a skeleton gives 0.
  size_t value = 0;
  const Ogre::MeshPtr& mesh = entity->getMesh();
  if (mesh->hasSkeleton()) {
    std::map<size_t, size_t> counts;
    for (const auto& vba : mesh->getBoneAssignments()) ++counts[vba.first];
    if (counts.empty())
      for (Ogre::SubMesh* sub : mesh->getSubMeshes())
        for (const auto& vba : sub->getBoneAssignments()) ++counts[vba.first];
    for (const auto& c : counts) value = std::max(value, c.second);
    value = std::min<size_t>(value, 4);
  }
  const Ogre::Vector4 param(static_cast<Ogre::Real>(value), 0, 0, 0);
  for (size_t i = 0; i < entity->getNumSubEntities(); ++i) entity->getSubEntity(i)->setCustomParameter(1, param);
}

void CAppearanceMesh::_destroyEntity(Ogre::Entity* entity) {
  entity->detachFromParent();
  m_system->getOgreSceneMgr()->destroyEntity(entity);
}

}  // namespace Ci
