/*
 * Builds the files an avatar needs, so that actor tests run without real assets. writeConfig()
 * supplies the XML descriptions, while SetUp() creates skeletons and meshes in memory, exports
 * them to a temporary folder and registers that folder as a resource location; TearDown()
 * unregisters it and drops what was loaded. The parts are tied together by names alone: the XML
 * names mesh and skeleton files, bones and animations, and each skinned mesh names its skeleton. A
 * name changed in one place has to be changed in the others.
 */
#pragma once
// The actors' fixture on the gl engine: generated skeletons, meshes and the avatar
// descriptions "xiawa" and "nofoot" with their animation units.
#include <algorithm>
#include <set>

#include "GlFixture.h"
#include "support/QuadMesh.h"

#include <OgreMeshSerializer.h>
#include <OgreSkeletonSerializer.h>

#include "stagecore/Avatar.h"
#include "stagecore/AvatarSystem.h"
#include "vela_world/Actor.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/DecorationFactory.h"

namespace worldtest {

const char* const kGroup = "vela_world_actor_assets";
// A resource group for the objects under construction; SetUp() creates it and destroys it again
// before the exported files are registered.
const char* const kGen = "vela_world_actor_gen";
// Animation lengths in seconds. All three differ, so a measured length tells which animation is
// meant.
constexpr float kLengthA = 2.0f;
constexpr float kLengthB = 1.0f;
constexpr float kLengthC = 1.5f;

// The foot is a child of the hip, so its -1 is relative: 1 - 1 puts it at height 0. Without the
// foot the skeleton has bone 0 alone.
inline void addBones(Ogre::Skeleton* skeleton, bool withFoot = true) {
  Ogre::Bone* hip = skeleton->createBone("Bip01", 0);
  hip->setPosition(0, 1, 0);
  if (withFoot) {
    Ogre::Bone* foot = skeleton->createBone("dummy_foot", 1);
    hip->addChild(foot);
    foot->setPosition(0, -1, 0);
  }
  // Stores the positions set above as the rest pose, to which animations are relative, so it has
  // to follow them.
  skeleton->setBindingPose();
}

// A skeleton file whose one animation moves "Bip01" from x 0 to x 2 over its length.
inline void writeSkeleton(const std::string& path, const std::string& name, const char* anim, float length) {
  // The last argument marks the skeleton as made by hand, so load() looks for no file of that
  // name.
  Ogre::SkeletonPtr s = Ogre::SkeletonManager::getSingleton().create(name, kGen, true);
  s->load();
  addBones(s.get());
  if (anim) {
    Ogre::NodeAnimationTrack* track = s->createAnimation(anim, length)->createNodeTrack(0, s->getBone(0));
    track->createNodeKeyFrame(0)->setTranslate(Ogre::Vector3::ZERO);
    // Key frames are offsets from the rest pose: the hip goes from (0, 1, 0) to (2, 1, 0). With
    // the 2 second animation it stands at x 1 after one second, with the 1 second one at x 2.
    track->createNodeKeyFrame(length)->setTranslate(Ogre::Vector3(2, 0, 0));
  }
  Ogre::SkeletonSerializer().exportSkeleton(s.get(), path);
  Ogre::SkeletonManager::getSingleton().remove(s);
}

// A quad, on the skeleton when one is named.
inline void writeQuad(const std::string& path, const std::string& name, Ogre::SkeletonPtr skeleton) {
  Ogre::MeshPtr mesh = testsupport::makeQuadMesh(name, kGen);
  if (skeleton) {
    // The mesh file keeps only the skeleton's name as its link, so the skeleton passed in must
    // bear the name of the file to be loaded later.
    mesh->_notifySkeleton(skeleton);
    for (unsigned v = 0; v < 4; ++v) {
      Ogre::VertexBoneAssignment vba;
      vba.vertexIndex = v;
      // Vertices 0 and 1 follow the foot, 2 and 3 the hip. On a skeleton without a foot all four
      // follow bone 0, as bone 1 does not exist there.
      vba.boneIndex = v < 2 && skeleton->getNumBones() > 1 ? 1 : 0;
      vba.weight = 1.0f;
      mesh->addBoneAssignment(vba);
    }
    mesh->_compileBoneAssignments();
  }
  testsupport::exportQuadMesh(mesh, path);
  Ogre::MeshManager::getSingleton().remove(mesh);
}

inline std::string anim(const char* name, const char* file) {
  return "<Anim Name='" + std::string(name) + "' File='" + file + "' MoveDir='' ActorDir=''/>";
}

// Base for tests that need a scene with avatars. The helpers below assume that SetUp() ran through
// and was not skipped.
class ActorGl : public SceneGl {
 protected:
  void writeConfig() override {
    // The "foot" link names a bone that none of the skeletons has, so decoration 31 covers a link
    // that cannot be resolved. The other links all lead to "Bip01".
    writeFile("avatarconfig.xml",
              "<AvatarConfig><PartList><Part Name='body'/><Part Name='hair'/></PartList>"
              "<LinkList><Link Name='hand' BoneName='Bip01'/><Link Name='badorm' BoneName='Bip01'/>"
              "<Link Name='foot' BoneName='nosuchbone'/><Link Name='rhand' BoneName='Bip01'/>"
              "<Link Name='glasses' BoneName='Bip01'/></LinkList>"
              "<AvatarList><Avatar FileName='xiawa.xml'/><Avatar FileName='nofoot.xml'/><Avatar FileName='lost.xml'/>"
              "</AvatarList><AnimList><Anim FileName='xiawa_anim.xml'/><Anim FileName='lost_anim.xml'/></AnimList>"
              "</AvatarConfig>");
    // Parts 2 and 3 are both hair, so one can replace the other. Part 4 names ghost.mesh, which
    // SetUp() never writes: the case of a part without its file.
    writeFile("xiawa.xml",
              "<Avatar Name='xiawa' Sex='1'><BasicPart><Part ID='2'/></BasicPart><BasicSkin ID='5'/>"
              "<SkinList><OneSkin ID='5'><Skin File='skin.png' Part='body'/></OneSkin></SkinList>"
              "<PartList><Part ID='1' File='body.mesh' Part='body'/><Part ID='2' File='hair.mesh' Part='hair'/>"
              "<Part ID='3' File='hair2.mesh' Part='hair'/><Part ID='4' File='ghost.mesh' Part='hair'/></PartList>"
              "<DecorationList>"
              "<Decoration ID='30' Link='hand' FileType='entity' File='Mic'><Position/><Rotate/></Decoration>"
              "<Decoration ID='31' Link='foot' FileType='entity' File='Mic'><Position/><Rotate/></Decoration>"
              "<Decoration ID='32' Link='barycenter' FileType='cameranode' File=''><Position/><Rotate/></Decoration>"
              "<Decoration ID='33' Link='rhand' FileType='entity' File='Mic'><Position/><Rotate/></Decoration>"
              "<Decoration ID='34' Link='glasses' FileType='entity' File='Mic'><Position/><Rotate/></Decoration>"
              "</DecorationList></Avatar>");
    // An avatar whose idle skeleton file is missing.
    writeFile(
        "lost.xml",
        "<Avatar Name='lost' Sex='1'><BasicPart/><SkinList/>"
        "<PartList><Part ID='1' File='body.mesh' Part='body'/><Part ID='4' File='ghost.mesh' Part='hair'/></PartList>"
        "<DecorationList>"
        "<Decoration ID='30' Link='hand' FileType='entity' File='Mic'><Position/><Rotate/></Decoration>"
        "<Decoration ID='31' Link='foot' FileType='entity' File='Mic'><Position/><Rotate/></Decoration>"
        "</DecorationList></Avatar>");
    writeFile("lost_anim.xml",
              "<AnimModule Name='lost'><AnimList>" + anim("gone", "missing.skeleton") +
                  "</AnimList><AnimCfgList><AnimCfg Type='paperdoll_idle'><Anim Name='gone' Num='1'/></AnimCfg>"
                  "</AnimCfgList></AnimModule>");
    // An avatar whose skeleton has no "dummy_foot".
    writeFile("nofoot.xml",
              "<Avatar Name='nofoot' Sex='1'><BasicPart/><SkinList/>"
              "<PartList><Part ID='1' File='nofoot_body.mesh' Part='body'/></PartList>"
              "<DecorationList>"
              "<Decoration ID='32' Link='barycenter' FileType='cameranode' File=''><Position/><Rotate/></Decoration>"
              "</DecorationList></Avatar>");
    // Four units of one type that differ only in Num, 1 to 4, so a test can tell which of them is
    // in use.
    std::string units;
    for (int n = 1; n <= 4; ++n)
      units += "<AnimCfg Type='four'><Anim Name='a' Num='" + std::to_string(n) + "'/></AnimCfg>";
    // missing.skeleton is never written. "finale_middle" has the missing animation first and
    // "finale_slow" has it second, which covers both positions. "paperdoll_microphone" occurs
    // twice, with different animations.
    writeFile("xiawa_anim.xml",
              "<AnimModule Name='xiawa'><AnimList>" + anim("a", "anim_a.skeleton") + anim("b", "anim_b.skeleton") +
                  anim("c", "anim_c.skeleton") + anim("gone", "missing.skeleton") +
                  "</AnimList><AnimCfgList>"
                  "<AnimCfg Type='sing_fast_normal'><Anim Name='b' Num='1'/><Anim Name='a' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='prelude_slow'><Anim Name='a' Num='3'/></AnimCfg>"
                  "<AnimCfg Type='prelude_middle'><Anim Name='b' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='finale_middle'><Anim Name='gone' Num='1'/><Anim Name='b' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='finale_slow'><Anim Name='b' Num='1'/><Anim Name='gone' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='paperdoll_idle'><Anim Name='b' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='mark'><Anim Name='a' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='paperdoll_microphone'><Anim Name='a' Num='1'/><Anim Name='b' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='paperdoll_microphone'><Anim Name='c' Num='1'/></AnimCfg>"
                  "<AnimCfg Type='paperdoll_glasses'><Anim Name='c' Num='1'/></AnimCfg>" +
                  units + "</AnimCfgList></AnimModule>");
    writeFile("item_gift.xml",
              "<GiftList><Gift ID='9'><Effect Type='pueffect' Link='center' File='fire'><Position/><Rotate/></Effect>"
              "</Gift></GiftList>");
  }

  void SetUp() override {
    SceneGl::SetUp();
    // A skip in the base class ends only the base's SetUp(), so this one has to stop by itself
    // before it touches the engine.
    if (IsSkipped()) return;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(kGen);
    const std::string dir = m_assets.path() + "/";
    writeSkeleton(dir + "xiawa.skeleton", "gen_body.skeleton", nullptr, 0);
    writeSkeleton(dir + "anim_a.skeleton", "gen_a.skeleton", "a", kLengthA);
    writeSkeleton(dir + "anim_b.skeleton", "gen_b.skeleton", "b", kLengthB);
    writeSkeleton(dir + "anim_c.skeleton", "gen_c.skeleton", "c", kLengthC);
    {
      // The skeleton is built a second time, now under its file's name, because the meshes record
      // that name. The file itself was exported above from "gen_body.skeleton".
      Ogre::SkeletonPtr body = Ogre::SkeletonManager::getSingleton().create("xiawa.skeleton", kGen, true);
      body->load();
      addBones(body.get());
      writeQuad(dir + "body.mesh", "gen_body.mesh", body);
      writeQuad(dir + "hair.mesh", "gen_hair.mesh", body);
      writeQuad(dir + "hair2.mesh", "gen_hair2.mesh", body);
      // Frees the name, so that a later load of "xiawa.skeleton" reads the exported file and does
      // not meet this object.
      Ogre::SkeletonManager::getSingleton().remove(body);
    }
    {
      Ogre::SkeletonPtr hipOnly = Ogre::SkeletonManager::getSingleton().create("nofoot.skeleton", kGen, true);
      hipOnly->load();
      // The hip alone, without "dummy_foot".
      addBones(hipOnly.get(), false);
      Ogre::SkeletonSerializer().exportSkeleton(hipOnly.get(), dir + "nofoot.skeleton");
      writeQuad(dir + "nofoot_body.mesh", "gen_nofoot_body.mesh", hipOnly);
      Ogre::SkeletonManager::getSingleton().remove(hipOnly);
    }
    writeQuad(dir + "Mic.mesh", "gen_mic.mesh", Ogre::SkeletonPtr());
    // The same quad under a second spelling, so either one is found where file names are
    // case-sensitive.
    writeQuad(dir + "MIC.MESH", "gen_mic2.mesh", Ogre::SkeletonPtr());
    groups.destroyResourceGroup(kGen);
    // OGRE lists a folder's files when the location is added, so this comes after the last export.
    groups.addResourceLocation(m_assets.path(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    // Drops the messages of the preparation, so a test sees only the lines it causes itself.
    m_log.lines().clear();
  }
  void TearDown() override {
    SceneGl::TearDown();
    // The random source is static and would carry over into the next test. It is reset before the
    // early return, so skipped tests do it too.
    CActorState::setRandomSource(CActorState::RandomSource());
    if (!Ogre::ResourceGroupManager::getSingletonPtr()) return;  // skipped: no engine
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.removeResourceLocation(m_assets.path(), Ogre::RGN_DEFAULT);
    // The generated meshes and skeletons go; the dolls' render textures stay, as in the
    // client (OGRE's GL render system draws nothing into a render texture made again
    // under the name of a removed one).
    Ogre::MeshManager::getSingleton().removeAll();
    Ogre::SkeletonManager::getSingleton().removeAll();
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  }

  // Null unless exactly one object hangs on the node and that object is a particle system.
  ParticleSystem* systemOn(Ogre::SceneNode* node) {
    return node->numAttachedObjects() == 1 ? dynamic_cast<ParticleSystem*>(node->getAttachedObject(0)) : nullptr;
  }
  CActorMgr& actors() { return *scene->getActorMgr(); }
  Ci::CAvatarSystem* avatarSystem() { return static_cast<Ci::CAvatarSystem*>(actors().getAvatarSystem()); }
  CActor* enter(const std::vector<uint32_t>& parts, const std::vector<uint32_t>& decorations) {
    return scene->enterStage("club", "xiawa", parts, decorations);
  }
  // The cast is unchecked: the actor must exist and have an avatar made by Ci::CAvatarSystem.
  Ogre::Entity* skin(CActor* actor) {
    return static_cast<Ci::CAvatarState*>(actor->getAvatar())->getAvatar()->getSkinSource();
  }
  // Compares the whole line, prefix and line end included, so the text must be the complete
  // message: a part of it finds nothing.
  bool errorLine(const std::string& text) {
    for (const testlog::Line& l : m_log.lines())
      if (l.kind == 1 && l.text == "<5>scene ：" + text + "\n") return true;
    return false;
  }

  // Holds the generated files. As a member it outlives TearDown(), which still needs its path to
  // unregister it.
  TempFolder m_assets;
};

}  // namespace worldtest
