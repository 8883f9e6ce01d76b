// Skin part entities, the shared skeleton and the private material copies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkinRig.h"
#include "stagecore/Animation.h"

namespace avatar_test {
namespace {

// Entities are told apart by a mark of ours, not by address: a freed entity's address
// may come back for the next one.
int g_marks = 0;
int mark(Ogre::Entity* e) {
  if (!e) return 0;
  e->getUserObjectBindings().setUserAny("test_mark", Ogre::Any(++g_marks));
  return g_marks;
}
int markOf(Ogre::Entity* e) {
  if (!e) return 0;
  const Ogre::Any& any = e->getUserObjectBindings().getUserAny("test_mark");
  return any.has_value() ? Ogre::any_cast<int>(any) : 0;
}

size_t materialCount() {
  size_t n = 0;
  auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
  for (; it.hasMoreElements(); it.moveNext()) ++n;
  return n;
}

TEST(SkinMesh, SetSkinTable) {
  SkinRig rig;
  Ci::CAvatar* avatar = rig.add();
  Ci::CAppearanceMesh* mesh = meshOf(avatar);
  const size_t baseEntities = rig.entityCount();

  struct Step {
    const char* part;
    const char* mesh;
    const char* entity;  // name of the part's entity afterwards, "" for none
    const char* stored;  // stored mesh name
    const char* source;  // part whose entity is the skin source, "" for none
    size_t parts;
    bool sameEntity;  // the part keeps the entity it had
  };
  const Step steps[] = {
      {"", "part_head", "", "", "", 0, false},
      {"head", "", "", "", "", 0, false},
      {"head", "part_head", "skin1", "part_head", "head", 1, false},
      {"head", "part_head", "skin1", "part_head", "head", 1, true},
      {"body", "Body.MESH", "skin2", "Body.MESH", "head", 2, false},
      {"body", "part_legs", "skin2", "part_legs", "head", 2, false},  // id 2 came back
      {"head", "part_torso.mesh", "skin1", "part_torso.mesh", "body", 2, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.part) + " <- " + s.mesh);
    const int before = mark(mesh->getSkin(s.part));
    mesh->setSkin(s.part, s.mesh);
    Ogre::Entity* e = mesh->getSkin(s.part);
    EXPECT_EQ(mesh->getParts().size(), s.parts);
    EXPECT_EQ(rig.entityCount(), baseEntities + s.parts);
    if (!*s.entity) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getName(), s.entity);
    EXPECT_EQ(mesh->getParts().at(s.part).mesh, s.stored);
    EXPECT_EQ(e->getParentSceneNode(), avatar->getAvatarNode());
    EXPECT_EQ(avatar->getSkinSource(), mesh->getSkin(s.source));
    EXPECT_EQ(before != 0 && markOf(e) == before, s.sameEntity);
  }
  // No second extension, and the file named as given was loaded.
  EXPECT_EQ(mesh->getSkin("body")->getMesh()->getName(), "part_legs.mesh");
  EXPECT_EQ(mesh->getSkin("head")->getMesh()->getName(), "part_torso.mesh");
  rig.remove(avatar);
  EXPECT_EQ(rig.entityCount(), baseEntities);
  // A destroyed avatar keeps its ids: the next entity takes a fresh one.
  Ci::CAvatar* next = rig.add();
  meshOf(next)->setSkin("head", "part_head");
  EXPECT_EQ(meshOf(next)->getSkin("head")->getName(), "skin3");
}

TEST(SkinMesh, SameMeshTwiceKeepsTheEntityAndUpperCaseExtensionIsKept) {
  SkinRig rig;
  Ci::CAppearanceMesh* mesh = meshOf(rig.add());
  mesh->setSkin("body", "Body.MESH");
  Ogre::Entity* first = mesh->getSkin("body");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getMesh()->getName(), "Body.MESH");
  mesh->setSkin("body", "Body.MESH");
  EXPECT_EQ(mesh->getSkin("body"), first);
  EXPECT_EQ(first->getName(), "skin1");
}

TEST(SkinMesh, ReplacingTheSkinSourceHandsItToTheFirstRemainingPart) {
  SkinRig rig;
  rig.system->setAnimTrans(Ci::ANIM_TRANS_BLEND);
  Ci::CAvatar* avatar = rig.add();
  Ci::CAppearanceMesh* mesh = meshOf(avatar);
  mesh->setSkin("body", "part_torso");  // first part: the skin source
  mesh->setSkin("leg", "part_legs");
  mesh->setSkin("arm", "part_head");
  Ogre::Entity* body = mesh->getSkin("body");
  const int bodyMark = mark(body);
  Ogre::Entity* arm = mesh->getSkin("arm");
  Ogre::Entity* leg = mesh->getSkin("leg");
  ASSERT_EQ(avatar->getSkinSource(), body);
  EXPECT_TRUE(arm->sharesSkeletonInstance());
  EXPECT_EQ(arm->getSkeleton(), body->getSkeleton());
  EXPECT_EQ(leg->getSkeleton(), body->getSkeleton());
  avatar->getAvatarState()->loadAnimation("A", kSkeletonFile);
  avatar->getAvatarState()->loadAnimation("B", kSkeletonFile);

  mesh->setSkin("body", "part_head");
  Ogre::Entity* newBody = mesh->getSkin("body");
  ASSERT_NE(newBody, nullptr);
  EXPECT_NE(markOf(newBody), bodyMark);
  EXPECT_EQ(avatar->getSkinSource(), arm);  // "arm" < "leg"
  EXPECT_EQ(arm->getSkeleton()->getBlendMode(), Ogre::ANIMBLEND_AVERAGE);
  for (Ogre::Entity* e : {leg, newBody}) {
    EXPECT_TRUE(e->sharesSkeletonInstance());
    EXPECT_EQ(e->getSkeleton(), arm->getSkeleton());
  }
  EXPECT_TRUE(arm->getAnimationState("B")->getEnabled());
  EXPECT_FALSE(arm->getAnimationState("A")->getEnabled());
  EXPECT_EQ(avatar->getAnimation()->getPlayer()->getCurrent(), arm->getAnimationState("B"));

  // Replacing a part that is not the source keeps the source.
  mesh->setSkin("leg", "part_torso");
  EXPECT_EQ(avatar->getSkinSource(), arm);
  EXPECT_EQ(mesh->getSkin("leg")->getSkeleton(), arm->getSkeleton());
}

TEST(SkinMesh, TheOnlyPartReplacedLeavesTheNewEntityAsSource) {
  SkinRig rig;
  Ci::CAvatar* avatar = rig.add();
  meshOf(avatar)->setSkin("solo", "part_head");
  meshOf(avatar)->setSkin("solo", "part_torso");
  Ogre::Entity* solo = meshOf(avatar)->getSkin("solo");
  EXPECT_EQ(avatar->getSkinSource(), solo);
  EXPECT_FALSE(solo->sharesSkeletonInstance());
}

TEST(SkinMesh, MaterialCopiesPerAvatarAndPerDistinctMaterial) {
  SkinRig rig;
  Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
  const size_t base = materialCount();

  Ci::CAvatar* first = rig.add();
  ASSERT_TRUE(mm.resourceExists("mat_shared"));
  meshOf(first)->setSkin("body", "multi_sub");
  Ogre::Entity* e1 = meshOf(first)->getSkin("body");
  EXPECT_EQ(materialCount(), base + 1);  // mat_shared only; mat_missing does not exist
  EXPECT_EQ(e1->getSubEntity(0)->getMaterialName(), "mat_shared_0");
  EXPECT_EQ(e1->getSubEntity(0)->getMaterial(), e1->getSubEntity(1)->getMaterial());
  EXPECT_EQ(e1->getSubEntity(0)->getMaterial()->getOrigin(), kMaterialOrigin);
  EXPECT_EQ(e1->getSubEntity(0)->getMaterial()->getGroup(), mm.getByName("mat_shared")->getGroup());
  // The sub-entity whose material is missing keeps the engine's stand-in, uncopied.
  EXPECT_EQ(e1->getSubEntity(2)->getMaterialName(),
            Ogre::MaterialManager::getSingleton().getDefaultMaterial()->getName());

  Ogre::Mesh* shared = e1->getMesh().get();
  ASSERT_TRUE(shared->isEdgeListBuilt());
  const Ogre::EdgeData* edges = shared->getEdgeList(0);

  Ci::CAvatar* second = rig.add();
  meshOf(second)->setSkin("body", "multi_sub");
  EXPECT_EQ(materialCount(), base + 2);
  EXPECT_EQ(meshOf(second)->getSkin("body")->getSubEntity(1)->getMaterialName(), "mat_shared_1");
  EXPECT_EQ(shared->getEdgeList(0), edges);  // not built again

  rig.remove(first);
  EXPECT_FALSE(mm.resourceExists("mat_shared_0"));
  EXPECT_EQ(materialCount(), base + 1);
  Ci::CAvatar* third = rig.add();
  meshOf(third)->setSkin("body", "multi_sub");
  EXPECT_EQ(meshOf(third)->getSkin("body")->getSubEntity(0)->getMaterialName(), "mat_shared_0");

  // Copies leave with their part.
  meshOf(third)->setSkin("body", "part_head");
  EXPECT_FALSE(mm.resourceExists("mat_shared_0"));
  EXPECT_TRUE(mm.resourceExists("mat_head_0"));

  // Three parts of three distinct materials add three materials.
  Ci::CAvatar* dressed = rig.add();
  const size_t before = materialCount();
  meshOf(dressed)->setSkin("a", "part_head");
  meshOf(dressed)->setSkin("b", "part_torso");
  meshOf(dressed)->setSkin("c", "part_legs");
  EXPECT_EQ(materialCount(), before + 3);
  rig.remove(dressed);
  rig.remove(third);
  rig.remove(second);
  EXPECT_EQ(materialCount(), base);
}

TEST(SkinMesh, VertexColourEmissiveAndBoneWeightParameter) {
  struct Case {
    const char* mesh;
    bool emissive;  // lit pass 0 tracks the vertex colour as emissive
    float bones;    // custom parameter 1, x
  };
  const Case cases[] = {
      {"part_torso", true, 1},  // own geometry with colour
      {"part_head", false, 1},  // no colour element
      {"part_legs", false, 2},  // shared geometry, two per vertex
      {"six_bones", false, 4},  // capped at four
      {"static", true, 0},      // shared geometry with colour, no skeleton
      {"multi_sub", false, 3},  // sub-mesh counts fall into the same counters
  };
  SkinRig rig;
  Ci::CAvatar* avatar = rig.add();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh);
    meshOf(avatar)->setSkin("part", c.mesh);
    Ogre::Entity* e = meshOf(avatar)->getSkin("part");
    ASSERT_NE(e, nullptr);
    for (size_t i = 0; i < e->getNumSubEntities(); ++i) {
      Ogre::SubEntity* sub = e->getSubEntity(i);
      ASSERT_TRUE(sub->hasCustomParameter(1));
      EXPECT_EQ(sub->getCustomParameter(1), Ogre::Vector4(c.bones, 0, 0, 0));
    }
    Ogre::Pass* lit = firstPass(e);
    EXPECT_EQ(lit->getVertexColourTracking(), c.emissive ? Ogre::TVC_EMISSIVE : Ogre::TVC_NONE);
  }
  // The unlit second pass of the torso and the original material stay as they were.
  meshOf(avatar)->setSkin("part", "part_torso");
  Ogre::Entity* torso = meshOf(avatar)->getSkin("part");
  EXPECT_EQ(torso->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(1)->getVertexColourTracking(),
            Ogre::TVC_NONE);
  EXPECT_EQ(Ogre::MaterialManager::getSingleton()
                .getByName("mat_torso")
                ->getTechnique(0)
                ->getPass(0)
                ->getVertexColourTracking(),
            Ogre::TVC_NONE);
}

TEST(SkinMesh, ShadowSwitchReachesEntitiesAndMaterials) {
  SkinRig rig;
  Ci::CAvatar* avatar = rig.add();
  meshOf(avatar)->setSkin("body", "part_torso");
  EXPECT_FALSE(meshOf(avatar)->getSkin("body")->getCastShadows());  // system flag is clear
  rig.system->setCastShadows(true, true);
  meshOf(avatar)->setSkin("head", "part_head");
  for (const char* part : {"body", "head"}) {
    Ogre::Entity* e = meshOf(avatar)->getSkin(part);
    EXPECT_TRUE(e->getCastShadows()) << part;
    EXPECT_TRUE(e->getSubEntity(0)->getMaterial()->getReceiveShadows()) << part;
  }
  EXPECT_TRUE(rig.sceneMgr->getShadowTextureSelfShadow());
  rig.system->setCastShadows(false, false);
  for (const char* part : {"body", "head"}) {
    Ogre::Entity* e = meshOf(avatar)->getSkin(part);
    EXPECT_FALSE(e->getCastShadows()) << part;
    EXPECT_FALSE(e->getSubEntity(0)->getMaterial()->getReceiveShadows()) << part;
  }
  EXPECT_FALSE(rig.sceneMgr->getShadowTextureSelfShadow());

  // The engine's default material, standing in for a missing one, stays as it was.
  const Ogre::MaterialPtr& fallback = Ogre::MaterialManager::getSingleton().getDefaultMaterial();
  ASSERT_TRUE(fallback->getReceiveShadows());
  meshOf(avatar)->setSkin("cape", "multi_sub");
  rig.system->setCastShadows(true, false);
  avatar->getAvatarState()->setSkinTexture([] {
    Ci::_tTexture t;
    t.part = "cape";
    t.texture = "cape_texbasic_1.png";
    return t;
  }());
  EXPECT_TRUE(fallback->getReceiveShadows());
  EXPECT_FALSE(meshOf(avatar)->getSkin("cape")->getSubEntity(0)->getMaterial()->getReceiveShadows());
}

TEST(SkinMesh, MissingMeshThrowsAndTheAvatarGoesOn) {
  SkinRig rig;
  Ci::CAvatar* avatar = rig.add();
  Ci::CAppearanceMesh* mesh = meshOf(avatar);
  const size_t baseEntities = rig.entityCount();
  const size_t baseMaterials = materialCount();
  EXPECT_THROW(mesh->setSkin("hat", "no_such_mesh"), Ogre::Exception);
  EXPECT_EQ(mesh->getSkin("hat"), nullptr);
  EXPECT_TRUE(mesh->getParts().empty());
  EXPECT_EQ(rig.entityCount(), baseEntities);

  mesh->setSkin("body", "part_torso");
  EXPECT_EQ(mesh->getSkin("body")->getName(), "skin1");  // the failed id came back
  mesh->setSkin("head", "part_head");

  // A replaced part whose new mesh is missing is gone; the source moves on.
  EXPECT_THROW(avatar->getAvatarState()->setSkin("body", "no_such_mesh"), Ogre::Exception);
  EXPECT_EQ(mesh->getSkin("body"), nullptr);
  EXPECT_EQ(avatar->getSkinSource(), mesh->getSkin("head"));
  EXPECT_EQ(mesh->getParts().size(), 1u);

  avatar->getAvatarState()->play("A", false, 0.0f);
  rig.system->updateAvatar(0.5f);
  EXPECT_FLOAT_EQ(avatar->getSkinSource()->getAnimationState("A")->getTimePosition(), 0.5f);
  rig.remove(avatar);
  EXPECT_EQ(materialCount(), baseMaterials);
  EXPECT_EQ(rig.entityCount(), baseEntities);
}

TEST(SkinMesh, PartsOnOtherSkeletonsStayOnTheirOwn) {
  SkinRig rig;
  Ci::CAvatar* avatar = rig.add();
  meshOf(avatar)->setSkin("body", "part_torso");
  meshOf(avatar)->setSkin("prop", "static");    // no skeleton at all
  meshOf(avatar)->setSkin("rig", "six_bones");  // another skeleton
  EXPECT_EQ(avatar->getSkinSource(), meshOf(avatar)->getSkin("body"));
  EXPECT_FALSE(meshOf(avatar)->getSkin("rig")->sharesSkeletonInstance());
  meshOf(avatar)->setSkin("body", "part_head");
  EXPECT_EQ(avatar->getSkinSource(), meshOf(avatar)->getSkin("prop"));
}

}  // namespace
}  // namespace avatar_test
