#include "OgreFixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSkeletonSerializer.h>

namespace avatar_test {

const char* const kMeshFile = "avatar_body.mesh";
const char* const kSkeletonFile = "avatar_body.skeleton";
const char* const kExtraSkeletonFile = "avatar_extra.skeleton";

namespace {

const char* const kGenGroup = "AvatarAssetGen";

void addBones(Ogre::Skeleton* skeleton) {
  Ogre::Bone* root = skeleton->createBone("root", 0);
  Ogre::Bone* tip = skeleton->createBone("tip", 1);
  root->addChild(tip);
  tip->setPosition(0, 1, 0);
  skeleton->setBindingPose();
}

void addAnimation(Ogre::Skeleton* skeleton, const char* name, float length) {
  Ogre::Animation* anim = skeleton->createAnimation(name, length);
  Ogre::NodeAnimationTrack* track = anim->createNodeTrack(1, skeleton->getBone(1));
  track->createNodeKeyFrame(0.0f)->setTranslate(Ogre::Vector3::ZERO);
  track->createNodeKeyFrame(length)->setTranslate(Ogre::Vector3(1, 0, 0));
}

Ogre::SkeletonPtr makeSkeleton(const char* name) {
  Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create(name, kGenGroup, true);
  skeleton->load();  // marks it loaded, so that removing it frees what we add
  return skeleton;
}

}  // namespace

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
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(kMeshFile, kGenGroup);
  mesh->load();
  mesh->sharedVertexData = new Ogre::VertexData();
  Ogre::VertexData* vd = mesh->sharedVertexData;
  vd->vertexCount = 4;
  vd->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  const float pos[] = {-0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 2, 0, -0.5f, 2, 0};
  Ogre::HardwareVertexBufferSharedPtr vb =
      Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
          3 * sizeof(float), 4, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  vb->writeData(0, sizeof(pos), pos, true);
  vd->vertexBufferBinding->setBinding(0, vb);

  Ogre::SubMesh* sub = mesh->createSubMesh();
  sub->useSharedVertices = true;
  const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
  sub->indexData->indexCount = 6;
  sub->indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      Ogre::HardwareIndexBuffer::IT_16BIT, 6, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  sub->indexData->indexBuffer->writeData(0, sizeof(idx), idx, true);
  sub->setMaterialName("BaseWhite");

  mesh->_notifySkeleton(body);
  for (unsigned v = 0; v < 4; ++v) {
    Ogre::VertexBoneAssignment vba;
    vba.vertexIndex = v;
    vba.boneIndex = v < 2 ? 0 : 1;
    vba.weight = 1.0f;
    mesh->addBoneAssignment(vba);
  }
  mesh->_compileBoneAssignments();
  mesh->_setBounds(Ogre::AxisAlignedBox(-0.5f, 0, -0.1f, 0.5f, 2, 0.1f));
  mesh->_setBoundingSphereRadius(2.1f);
  Ogre::MeshSerializer().exportMesh(mesh.get(), folder + "/" + kMeshFile);

  Ogre::MeshManager::getSingleton().remove(mesh);
  Ogre::SkeletonManager::getSingleton().remove(body);
  Ogre::SkeletonManager::getSingleton().remove(extra);
  groups.destroyResourceGroup(kGenGroup);
}

Engine& Engine::get() {
  static Engine* engine = new Engine();  // lives until the process ends
  return *engine;
}

Engine::Engine() {
  m_log = new Ogre::LogManager();
  m_log->createLog("avatar_test.log", true, false, true);
  m_root = new Ogre::Root("", "", "");
  m_buffers = new Ogre::DefaultHardwareBufferManager();
  Ogre::MaterialManager::getSingleton().initialise();
  m_sceneMgr = m_root->createSceneManager("DefaultSceneManager");

  char templ[] = "/tmp/avatar_assets_XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  m_folder = templ;
  static std::string folderToRemove;
  folderToRemove = m_folder;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folderToRemove, ec);
  });
  writeAssets(m_folder);

  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(m_folder, "FileSystem", Ogre::RGN_DEFAULT);
  groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
}

}  // namespace avatar_test
