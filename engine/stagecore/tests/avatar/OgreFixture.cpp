/*
 * Builds the skeletons, meshes and materials for the avatar tests in memory, writes the skeletons
 * and meshes to a temporary folder with Ogre's serializers, and adds that folder to Ogre.
 * Engine::get creates the single Engine on first use, and its constructor runs these steps in
 * order. The originals live in a group of their own and are removed after export, so their names
 * are free when a test loads the files. The skin materials are not written out; they stay in the
 * default group for the meshes to find by name.
 */
#include "OgreFixture.h"

#include <map>
#include <stdexcept>

#include <Ogre.h>
#include <OgreMeshSerializer.h>
#include <OgreSkeletonSerializer.h>

#include "support/QuadMesh.h"

namespace avatar_test {

const char* const kMeshFile = "avatar_body.mesh";
const char* const kSkeletonFile = "avatar_body.skeleton";
const char* const kExtraSkeletonFile = "avatar_extra.skeleton";
const char* const kMaterialOrigin = "avatar_skin.material";

// Each entry yields a material and a mesh named after its kind: "eye" gives "mat_tex_eye" and
// "tex_eye.mesh". The units become texture units of pass 0 in the order listed.
const std::vector<TextureMaterial> kTextureMaterials = {
    {"basic", {"body_texbasic_01.png"}},
    {"eye", {"face_TexBasic_Eye.png"}},
    {"decal", {"cloth_decal_01.png"}},
    {"mixed", {"body_texbasic_01.png", "tattoo_decal_02.png", "plain.png"}},
    {"plain", {"plain.png"}},
};

namespace {

const char* const kGenGroup = "AvatarAssetGen";

// The handles 0 and 1 matter: addAnimation and the bone assignments refer to bones by number. The
// binding pose is set last because it freezes the current positions as the rest pose, with the tip
// one unit above the root.
void addBones(Ogre::Skeleton* skeleton) {
  Ogre::Bone* root = skeleton->createBone("root", 0);
  Ogre::Bone* tip = skeleton->createBone("tip", 1);
  root->addChild(tip);
  tip->setPosition(0, 1, 0);
  skeleton->setBindingPose();
}

// Needs addBones first. Only bone 1, the tip, moves: from no offset to (1, 0, 0) over the length,
// so halfway through it is (0.5, 0, 0) away from its rest position.
void addAnimation(Ogre::Skeleton* skeleton, const char* name, float length) {
  Ogre::Animation* anim = skeleton->createAnimation(name, length);
  Ogre::NodeAnimationTrack* track = anim->createNodeTrack(1, skeleton->getBone(1));
  track->createNodeKeyFrame(0.0f)->setTranslate(Ogre::Vector3::ZERO);
  track->createNodeKeyFrame(length)->setTranslate(Ogre::Vector3(1, 0, 0));
}

Ogre::SkeletonPtr makeSkeleton(const char* name) {
  // The last argument marks the skeleton as manual, so Ogre does not look for a file of that name.
  Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create(name, kGenGroup, true);
  skeleton->load();  // marks it loaded, so that removing it frees what we add
  return skeleton;
}

const char* const kManySkeletonFile = "avatar_many.skeleton";

struct QuadMesh {
  // Borrowed, not owned. It may be null until writeSkinAssets fills in a generated name.
  const char* name;
  const char* skeleton;                // null: no skeleton
  bool sharedGeometry;                 // else each sub-mesh has its own
  bool diffuse;                        // add a diffuse colour element
  unsigned bonesPerVertex;             // assignments per vertex, on bones 0, 1, ...
  std::vector<std::string> materials;  // one sub-mesh each
};

// The caller hands the result to a mesh or sub-mesh, which then owns and frees it.
Ogre::VertexData* makeQuadData(bool diffuse) {
  auto* vd = new Ogre::VertexData();
  vd->vertexCount = 4;
  Ogre::HardwareBufferManager& hbm = Ogre::HardwareBufferManager::getSingleton();
  vd->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  // The corners run around the quad from bottom left: x from -0.5 to 0.5, y from 0 to 2. The
  // indices in writeQuadMesh depend on this order.
  const float pos[] = {-0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 2, 0, -0.5f, 2, 0};
  auto vb = hbm.createVertexBuffer(3 * sizeof(float), 4, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  vb->writeData(0, sizeof(pos), pos, true);
  vd->vertexBufferBinding->setBinding(0, vb);
  // The colours get a buffer of their own on binding 1, so the position layout is the same with
  // and without them.
  if (diffuse) {
    vd->vertexDeclaration->addElement(1, 0, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE);
    const uint32_t colours[] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};
    auto cb = hbm.createVertexBuffer(4, 4, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    cb->writeData(0, sizeof(colours), colours, true);
    vd->vertexBufferBinding->setBinding(1, cb);
  }
  return vd;
}

void writeQuadMesh(const QuadMesh& q, const std::string& folder,
                   const std::map<std::string, Ogre::SkeletonPtr>& skeletons) {
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(q.name, kGenGroup);
  mesh->load();
  if (q.sharedGeometry) mesh->sharedVertexData = makeQuadData(q.diffuse);
  for (const std::string& material : q.materials) {
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = q.sharedGeometry;
    if (!q.sharedGeometry) sub->vertexData = makeQuadData(q.diffuse);
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
    sub->indexData->indexCount = 6;
    sub->indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, 6, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    sub->indexData->indexBuffer->writeData(0, sizeof(idx), idx, true);
    sub->setMaterialName(material);
  }
  if (q.skeleton) {
    // Throws if the name is not in the map, so a new skeleton has to be added there as well.
    Ogre::SkeletonPtr skeleton = skeletons.at(q.skeleton);
    mesh->_notifySkeleton(skeleton);
    for (unsigned v = 0; v < 4; ++v) {
      for (unsigned b = 0; b < q.bonesPerVertex; ++b) {
        Ogre::VertexBoneAssignment vba;
        vba.vertexIndex = v;
        vba.boneIndex = static_cast<unsigned short>(b);
        // The weights of a vertex add up to 1: two bones get 0.5 each, six get a sixth each.
        vba.weight = 1.0f / q.bonesPerVertex;
        // Assignments belong to whoever holds the vertices: the mesh for shared geometry,
        // otherwise each sub-mesh.
        if (q.sharedGeometry) {
          mesh->addBoneAssignment(vba);
        } else {
          for (Ogre::SubMesh* sub : mesh->getSubMeshes()) sub->addBoneAssignment(vba);
        }
      }
    }
    mesh->_compileBoneAssignments();
  }
  // Ogre does not work out bounds for a mesh built by hand. The farthest corner of this box is
  // about 2.06 from the origin, so the radius 2.1 covers it.
  mesh->_setBounds(Ogre::AxisAlignedBox(-0.5f, 0, -0.1f, 0.5f, 2, 0.1f));
  mesh->_setBoundingSphereRadius(2.1f);
  Ogre::MeshSerializer().exportMesh(mesh.get(), folder + "/" + q.name);
  // Frees the name, so that a later load reads the exported file and does not find this copy.
  Ogre::MeshManager::getSingleton().remove(mesh);
}

void writeSkinAssets(const std::string& folder, const Ogre::SkeletonPtr& body) {
  // Sub-meshes store only names of existing materials; this one is gone after writing.
  Ogre::MaterialManager::getSingleton().create("mat_missing", kGenGroup);
  Ogre::SkeletonPtr many = makeSkeleton(kManySkeletonFile);
  // The handles 0 to 5 match the bone indices that six_bones.mesh uses with its six assignments
  // per vertex.
  for (unsigned short b = 0; b < 6; ++b) many->createBone("bone" + std::to_string(b), b);
  many->setBindingPose();
  Ogre::SkeletonSerializer().exportSkeleton(many.get(), folder + "/" + kManySkeletonFile);
  const std::map<std::string, Ogre::SkeletonPtr> skeletons = {{kSkeletonFile, body}, {kManySkeletonFile, many}};

  std::vector<QuadMesh> meshes = {
      {"part_head.mesh", kSkeletonFile, false, false, 1, {"mat_head"}},
      {"part_torso.mesh", kSkeletonFile, false, true, 1, {"mat_torso"}},
      {"Body.MESH", kSkeletonFile, false, true, 1, {"mat_torso"}},
      {"part_legs.mesh", kSkeletonFile, true, false, 2, {"mat_legs"}},
      {"six_bones.mesh", kManySkeletonFile, true, false, 6, {"mat_head"}},
      {"static.mesh", nullptr, true, true, 0, {"mat_torso"}},
      {"multi_sub.mesh", kSkeletonFile, false, false, 1, {"mat_shared", "mat_shared", "mat_missing"}},
  };
  for (const TextureMaterial& t : kTextureMaterials) {
    const std::string kind = t.kind;
    // The name stays null here and is filled in by the loop below, once the string that holds it
    // exists.
    meshes.push_back({nullptr, kSkeletonFile, true, false, 1, {"mat_tex_" + kind}});
  }
  std::vector<std::string> names;  // keeps the generated names alive
  // q.name points into these strings. If the vector grew, short strings would move along with
  // their characters and leave earlier names dangling.
  names.reserve(kTextureMaterials.size());
  size_t next = 0;
  for (QuadMesh& q : meshes) {
    if (!q.name) {
      // Moves on only for meshes without a name. These were appended in the order of
      // kTextureMaterials, so each one meets its own kind.
      names.push_back(std::string("tex_") + kTextureMaterials[next++].kind + ".mesh");
      q.name = names.back().c_str();
    }
    writeQuadMesh(q, folder, skeletons);
  }
  // Removed only after the loop, because six_bones.mesh is tied to this skeleton while it is
  // written.
  Ogre::SkeletonManager::getSingleton().remove(many);
}

Ogre::MaterialPtr makeMaterial(const std::string& name) {
  Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
  m->_notifyOrigin(kMaterialOrigin);
  // A new Ogre material usually comes with a technique and a pass. Adding them only when absent
  // keeps the lit pass at index 0 and avoids an extra one.
  if (m->getNumTechniques() == 0) m->createTechnique();
  if (m->getTechnique(0)->getNumPasses() == 0) m->getTechnique(0)->createPass();
  m->getTechnique(0)->getPass(0)->setLightingEnabled(true);
  return m;
}

// Torso: a lit pass, then an unlit one. Texture materials: their units in pass 0.
void createSkinMaterials() {
  for (const char* name : {"mat_head", "mat_legs", "mat_shared"}) makeMaterial(name);
  Ogre::MaterialPtr torso = makeMaterial("mat_torso");
  torso->getTechnique(0)->createPass()->setLightingEnabled(false);
  for (const TextureMaterial& t : kTextureMaterials) {
    Ogre::MaterialPtr m = makeMaterial(std::string("mat_tex_") + t.kind);
    for (const std::string& unit : t.units) m->getTechnique(0)->getPass(0)->createTextureUnitState(unit, 0);
  }
}

}  // namespace

// The skeletons come first because the meshes refer to them, and they are removed only after the
// last mesh is written. The group goes at the end, when its contents have been exported.
void writeAssets(const std::string& folder) {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  if (!groups.resourceGroupExists(kGenGroup)) groups.createResourceGroup(kGenGroup);

  Ogre::SkeletonPtr body = makeSkeleton(kSkeletonFile);
  addBones(body.get());
  addAnimation(body.get(), "A", kLengthA);
  addAnimation(body.get(), "B", kLengthB);
  Ogre::SkeletonSerializer().exportSkeleton(body.get(), folder + "/" + kSkeletonFile);

  Ogre::SkeletonPtr extra = makeSkeleton(kExtraSkeletonFile);
  addBones(extra.get());
  addAnimation(extra.get(), "C", kLengthC);
  Ogre::SkeletonSerializer().exportSkeleton(extra.get(), folder + "/" + kExtraSkeletonFile);

  // A quad, bottom vertices on "root", top ones on "tip".
  Ogre::MeshPtr mesh = testsupport::makeQuadMesh(kMeshFile, kGenGroup);

  mesh->_notifySkeleton(body);
  for (unsigned v = 0; v < 4; ++v) {
    Ogre::VertexBoneAssignment vba;
    vba.vertexIndex = v;
    vba.boneIndex = v < 2 ? 0 : 1;
    vba.weight = 1.0f;
    mesh->addBoneAssignment(vba);
  }
  mesh->_compileBoneAssignments();
  testsupport::exportQuadMesh(mesh, folder + "/" + kMeshFile);
  writeSkinAssets(folder, body);

  Ogre::MeshManager::getSingleton().remove(mesh);
  Ogre::SkeletonManager::getSingleton().remove(body);
  Ogre::SkeletonManager::getSingleton().remove(extra);
  groups.destroyResourceGroup(kGenGroup);
}

Engine& Engine::get() {
  // Built on the first call and shared by later ones. If the constructor throws, the next call
  // tries again.
  static Engine engine;
  return engine;
}

Engine::Engine() {
  // The members are constructed before this body runs. The folder is checked first, since the
  // steps below write into it.
  if (!m_folder.ok()) throw std::runtime_error("no temporary folder");
  createSkinMaterials();  // before the meshes that name them
  writeAssets(m_folder.path());
  // Comes last, so that the files already exist when Ogre is told about the folder.
  m_ogre.addFolder(m_folder.path());
}

}  // namespace avatar_test
