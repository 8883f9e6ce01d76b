// Stages built into the scene graph on a real engine: meshes written through OGRE's
// serializer, lights, stage particles from ".pu" scripts, rebuilds and removal, the
// scene's stage slots and debug keys.
#include <functional>

#include "GlFixture.h"
#include "stagecore/AvatarSystem.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/Stage.h"
#include "vela_world/StageMgr.h"

namespace {

using namespace worldtest;

// Builds whole stages into a live OGRE scene and compares the scene graph with the stage files.
// enterStage only prepares a stage; a sing start then makes its entities, lights and particle
// systems below one root node under "scenenode_main", and a new start, a reload or leaving takes
// them away again. The fixture writes the stage files and meshes, and its counting helpers look at
// the scene manager itself, so leftovers show up even when the stage has forgotten them. The last
// tests cover the debug keys, elements that cannot be built, and drawing.
const char* const kMeshGroup = "vela_world_stage_meshes";

// Numbers are printed with six decimals. The values used in this file come back from that text as
// the same floats, which the exact comparison of light colours needs; finer values would not.
std::string rgb(const char* tag, float r, float g, float b) {
  return "<" + std::string(tag) + " r='" + std::to_string(r) + "' g='" + std::to_string(g) + "' b='" +
         std::to_string(b) + "'/>";
}

std::string vec(const char* tag, const Ogre::Vector3& v) {
  return "<" + std::string(tag) + " x='" + std::to_string(v.x) + "' y='" + std::to_string(v.y) + "' z='" +
         std::to_string(v.z) + "'/>";
}

// One table feeds both the XML and the expected values, so the two cannot drift apart.
struct LightRow {
  Ogre::Vector3 dir;
  Ogre::ColourValue diffuse, specular;
};

const LightRow kLights[] = {
    {Ogre::Vector3(0, -1, 0), Ogre::ColourValue(0.5f, 0.25f, 0.75f), Ogre::ColourValue(0.1f, 0.2f, 0.3f)},
    {Ogre::Vector3(1, 0, 0), Ogre::ColourValue(1, 0, 0), Ogre::ColourValue(0, 1, 0)},
    {Ogre::Vector3(0, 0, -1), Ogre::ColourValue(0.2f, 0.4f, 0.6f), Ogre::ColourValue(0.9f, 0.8f, 0.7f)},
};

// The "club" stage: two meshes, three lights, two particles ("fire" started on
// stage_create and turned by (90, 0, 0); "smoke" without that event, turned by (0, 90, 0)).
std::string clubStage(const std::vector<std::string>& meshes) {
  std::string xml = "<Stage Name='club' NameMore='' ImgName='' Id='4'><MeshModule>";
  // Written in the order given, which the check that the first entity is "floor.mesh" relies on.
  for (const std::string& m : meshes) xml += "<Mesh Name='" + m + "'/>";
  xml += "</MeshModule><LightModule r='0.1' g='0.2' b='0.3'>";
  // The position of a row becomes the number in the light's name: "club0" to "club2".
  for (const LightRow& l : kLights)
    xml += "<Light>" + rgb("Diffuse", l.diffuse.r, l.diffuse.g, l.diffuse.b) +
           rgb("Specular", l.specular.r, l.specular.g, l.specular.b) + vec("Dir", l.dir) + "</Light>";
  xml +=
      "</LightModule><ParticleUniverseModule>"
      "<ParticleUniverse FileName='fire'>" +
      vec("Position", Ogre::Vector3(1, 2, 3)) + vec("Rotate", Ogre::Vector3(90, 0, 0)) +
      "<EventList><Event Event='stage_create' Action='start'/></EventList></ParticleUniverse>"
      "<ParticleUniverse FileName='smoke'>" +
      vec("Position", Ogre::Vector3(-4, 0, 5)) + vec("Rotate", Ogre::Vector3(0, 90, 0)) +
      "<EventList><Event Event='sing' Action='start'/></EventList></ParticleUniverse>"
      "</ParticleUniverseModule></Stage>";
  return xml;
}

// Adds stage files and mesh files to the engine fixture, together with helpers that count what is
// in the scene. Avatar nodes are left out of the node counts, so the numbers speak of the stage
// alone.
class StageGl : public SceneGl {
 protected:
  // Four stages with different aims: "club" has some of everything, "bare" has nothing, "broken"
  // mixes elements that fail with ones that work, and "turns" has one particle for each rotation.
  void writeConfig() override {
    writeFile("stageconfig.xml",
              "<StageList><Stage Name='club.xml'/><Stage Name='bare.xml'/><Stage Name='broken.xml'/>"
              "<Stage Name='turns.xml'/></StageList>");
    writeFile("club.xml", clubStage({"floor.mesh", "box.mesh"}));
    writeFile("bare.xml", "<Stage Name='bare' NameMore='' ImgName='' Id='5'/>");
    // The missing mesh and the missing particle template come before good ones, so the good ones
    // appear only if building goes on after a failure.
    writeFile("broken.xml",
              "<Stage Name='broken' NameMore='' ImgName='' Id='6'><MeshModule><Mesh Name='ghost.mesh'/>"
              "<Mesh Name='floor.mesh'/></MeshModule><LightModule><Light/><Light/></LightModule>"
              "<ParticleUniverseModule><ParticleUniverse "
              "FileName='nosuch'><Position/><Rotate/><EventList/></ParticleUniverse>"
              "<ParticleUniverse FileName='fire'><Position/><Rotate/><EventList/></ParticleUniverse>"
              "</ParticleUniverseModule></Stage>");
    // One particle per turn; rotate rows as the stage file gives them.
    std::string turns = "<Stage Name='turns' NameMore='' ImgName='' Id='7'><ParticleUniverseModule>";
    for (const Ogre::Vector3& r : turnRows())
      turns += "<ParticleUniverse FileName='fire'><Position/>" + vec("Rotate", r) + "<EventList/></ParticleUniverse>";
    writeFile("turns.xml", turns + "</ParticleUniverseModule></Stage>");
  }
  // Used both for writing the file and for checking the result, so row i belongs to child i of the
  // stage's root.
  static std::vector<Ogre::Vector3> turnRows() {
    return {Ogre::Vector3(90, 0, 0), Ogre::Vector3(0, 90, 0), Ogre::Vector3(0, 0, 90), Ogre::Vector3(90, 90, 0)};
  }

  void SetUp() override {
    SceneGl::SetUp();
    // A skip in the base class returns only from its own SetUp, so this one has to stop as well
    // before it touches the engine.
    if (IsSkipped()) return;
    // Meshes made in code and written as files; the stage loads them by name.
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MeshSerializer serializer;
    Ogre::MeshPtr plane =
        meshes.createPlane("stage_test_plane", Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 40, 40, 1, 1,
                           true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
    // Both meshes are exported before the folder is added as a resource location below, because
    // OGRE lists a folder's files when it is added.
    serializer.exportMesh(plane.get(), m_meshes.file("floor.mesh"));
    meshes.remove(plane);
    Ogre::Entity* cube = sm->createEntity(Ogre::SceneManager::PT_CUBE);
    serializer.exportMesh(cube->getMesh().get(), m_meshes.file("box.mesh"));
    // The entity was needed only for its mesh. Left in place, it would add one to every entity
    // count.
    sm->destroyEntity(cube);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // A group of its own lets TearDown remove the meshes in one step.
    groups.createResourceGroup(kMeshGroup);
    groups.addResourceLocation(m_meshes.path(), "FileSystem", kMeshGroup);
    groups.initialiseResourceGroup(kMeshGroup);
    m_log.lines().clear();
  }
  // The base class goes first, so that the scene is taken down before the mesh group it draws
  // from. The manager and the group are both checked, since neither need exist after a skipped
  // SetUp.
  void TearDown() override {
    SceneGl::TearDown();
    if (Ogre::ResourceGroupManager::getSingletonPtr() &&
        Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(kMeshGroup))
      Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(kMeshGroup);
  }

  CStageMgr& stages() { return *scene->getStageMgr(); }
  // Null while no stage is entered, as after leaveStage.
  CStage* stage() { return stages().getStage(); }
  Ogre::SceneNode* mainNode() { return sm->getSceneNode("scenenode_main"); }
  // Asks the scene manager by OGRE's type name, so it also counts objects the stage does not know
  // about.
  size_t count(const char* type) { return sm->getMovableObjects(type).size(); }
  size_t entities() { return count("Entity"); }
  size_t lights() { return count("Light"); }
  // The avatar system's own node below "scenenode_main".
  Ogre::Node* avatarNode() {
    Ci::IAvatarSystem* system = scene->getActorMgr()->getAvatarSystem();
    // The node is reached through the concrete class, so the cast relies on the actor manager's
    // system being a CAvatarSystem. Without a system the result is null and nothing is left out of
    // the counts.
    return system ? static_cast<Ci::CAvatarSystem*>(system)->getAvatarSysNode() : nullptr;
  }
  // The children of "scenenode_main" but the avatar system's node.
  size_t mainChildren() { return mainNode()->numChildren() - (avatarNode() ? 1 : 0); }
  // Every node below "scenenode_main", at any depth, but the avatar system's.
  size_t nodesBelowMain() {
    size_t n = 0;
    Ogre::Node* avatars = avatarNode();
    // A std::function, because the walk calls itself for each child.
    std::function<void(Ogre::Node*)> walk = [&](Ogre::Node* node) {
      for (Ogre::Node* child : node->getChildren()) {
        // Skips the avatar node before going down, so everything below it is left out too. A built
        // "club" gives 3: its root and two particle nodes.
        if (child == avatars) continue;
        ++n;
        walk(child);
      }
    };
    walk(mainNode());
    return n;
  }
  // Nodes are counted besides objects, as an empty node left behind would not show in the other
  // three numbers.
  void expectEmptyScene() {
    EXPECT_EQ(entities(), 0u);
    EXPECT_EQ(lights(), 0u);
    EXPECT_EQ(systemCount(), 0u);
    EXPECT_EQ(nodesBelowMain(), 0u);
  }
  // The order is the one setShowFlags reads. The values are only pending until the next sing
  // start, so this has to come before it.
  void setFlags(unsigned char particles, unsigned char gifts, unsigned char actor, unsigned char stageOn) {
    const unsigned char flags[4] = {particles, gifts, actor, stageOn};
    scene->setShowFlags(flags);
  }
  // Gives null unless exactly one object is attached and that object is a particle system.
  ParticleSystem* systemOn(Ogre::SceneNode* node) {
    return node->numAttachedObjects() == 1 ? dynamic_cast<ParticleSystem*>(node->getAttachedObject(0)) : nullptr;
  }
  ParticleSystem* stageSystem(const std::string& templateName) {
    // The underscore belongs to the comparison: "fire_" does not match a system such as "fire1_2".
    // The first match is returned.
    for (const _tStageParticle* p : particles().getStageParticles())
      if (p->name.rfind(templateName + "_", 0) == 0) return p->system;
    return nullptr;
  }

  TempFolder m_meshes;
};

// Stands for the two id lists of enterStage where a test has no use for them.
const std::vector<uint32_t> kNone;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Sits in a function of its own so that the deprecation warning is silenced here and nowhere else.
Ogre::Vector3 lightDirection(const Ogre::Light* light) { return light->getDirection(); }
#pragma GCC diagnostic pop

// Goes through a complete build in the order of the stage file: meshes, lights, ambient light,
// particles. Pointers are asserted before use, so a missing part ends the test and does not crash
// it.
TEST_F(StageGl, ASingStartBuildsTheClub) {
  scene->enterStage("club", "girl", kNone, kNone);
  ASSERT_NE(stage(), nullptr);
  EXPECT_FALSE(stage()->isStarted());
  expectEmptyScene();  // nothing is built before the sing start
  scene->startSing(false, 1);
  ASSERT_TRUE(stage()->isStarted());
  EXPECT_TRUE(scene->isSinging());

  // Two entities named like their meshes, shadows off, on one child of "scenenode_main".
  ASSERT_EQ(entities(), 2u);
  Ogre::SceneNode* root = stage()->getRootNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getParentSceneNode(), mainNode());
  for (const char* name : {"floor.mesh", "box.mesh"}) {
    ASSERT_TRUE(sm->hasEntity(name)) << name;
    Ogre::Entity* e = sm->getEntity(name);
    EXPECT_EQ(e->getMesh()->getName(), name);
    EXPECT_FALSE(e->getCastShadows()) << name;
    EXPECT_EQ(e->getParentSceneNode(), root) << name;
  }
  ASSERT_EQ(stage()->getEntities().size(), 2u);
  EXPECT_EQ(stage()->getEntities()[0]->getName(), "floor.mesh");

  // Lights club0 .. club2: directional, the file's values, on no node.
  ASSERT_EQ(lights(), 3u);
  ASSERT_EQ(stage()->getLights().size(), 3u);
  // Names, the stage's own list and the rows of kLights have to agree index by index, which fixes
  // both the numbering and the order.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "club" + std::to_string(i);
    ASSERT_TRUE(sm->hasLight(name)) << name;
    Ogre::Light* light = sm->getLight(name);
    EXPECT_EQ(stage()->getLights()[i], light);
    EXPECT_EQ(light->getType(), Ogre::Light::LT_DIRECTIONAL) << name;
    // The direction is compared with a tolerance, while the colours below must be equal exactly.
    EXPECT_TRUE(lightDirection(light).positionEquals(kLights[i].dir, 1e-4f)) << name;
    EXPECT_EQ(light->getDiffuseColour(), kLights[i].diffuse) << name;
    EXPECT_EQ(light->getSpecularColour(), kLights[i].specular) << name;
    EXPECT_FALSE(light->isAttached()) << name;
  }
  // The LightModule gives only r, g and b; the fourth component becomes 1.
  EXPECT_EQ(sm->getAmbientLight(), Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1.0f));

  // One child node per particle, at its position; "stage_create" started "fire" only.
  ASSERT_EQ(systemCount(), 2u);
  ParticleSystem* fire = stageSystem("fire");
  ParticleSystem* smoke = stageSystem("smoke");
  ASSERT_TRUE(fire && smoke);
  EXPECT_EQ(fire->getState(), ParticleSystem::PSS_STARTED);
  // The only event of "smoke" is "sing", which the sing start does not fire, so the system exists
  // without having been started.
  EXPECT_EQ(smoke->getState(), ParticleSystem::PSS_PREPARED);
  EXPECT_TRUE(fire->isEnabled() && smoke->isEnabled());
  Ogre::SceneNode* fireNode = fire->getParentSceneNode();
  Ogre::SceneNode* smokeNode = smoke->getParentSceneNode();
  ASSERT_TRUE(fireNode && smokeNode);
  EXPECT_NE(fireNode, smokeNode);
  EXPECT_EQ(fireNode->getParentSceneNode(), root);
  EXPECT_EQ(smokeNode->getParentSceneNode(), root);
  EXPECT_EQ(fireNode->getPosition(), Ogre::Vector3(1, 2, 3));
  EXPECT_EQ(smokeNode->getPosition(), Ogre::Vector3(-4, 0, 5));
  // (90, 0, 0) pitches about X: up turns to +Z. (0, 90, 0) yaws about Y: +Z turns to +X.
  EXPECT_TRUE((fireNode->getOrientation() * Ogre::Vector3::UNIT_Y).positionEquals(Ogre::Vector3::UNIT_Z, 1e-4f));
  EXPECT_TRUE((smokeNode->getOrientation() * Ogre::Vector3::UNIT_Z).positionEquals(Ogre::Vector3::UNIT_X, 1e-4f));
  // Together with the line above this fixes the turn: Y is the axis and stays put. Other rotations
  // also take +Z to +X, but they move Y.
  EXPECT_TRUE((smokeNode->getOrientation() * Ogre::Vector3::UNIT_Y).positionEquals(Ogre::Vector3::UNIT_Y, 1e-4f));
  // Root, two particle nodes.
  EXPECT_EQ(nodesBelowMain(), 3u);
}

TEST_F(StageGl, ParticleTurnsAreYawPitchRollInDegrees) {
  scene->enterStage("turns", "girl", kNone, kNone);
  scene->startSing(false, 0);
  ASSERT_TRUE(stage()->isStarted());
  const std::vector<Ogre::Vector3> rows = turnRows();
  Ogre::SceneNode* root = stage()->getRootNode();
  // The table below is read by child index, so there must be exactly one node for each row.
  ASSERT_EQ(root->numChildren(), rows.size());
  // What each row does to +X, +Y and +Z; (90, 90, 0) pitches first, then yaws.
  const struct {
    Ogre::Vector3 x, y, z;
  } expected[] = {
      {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Z, Ogre::Vector3::NEGATIVE_UNIT_Y},
      {Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_X},
      {Ogre::Vector3::UNIT_Y, Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::UNIT_Z},
      {Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_X, Ogre::Vector3::NEGATIVE_UNIT_Y},
  };
  // Checking all three axes leaves no freedom in the rotation. For (90, 90, 0), +X is untouched by
  // the pitch and then yawed to -Z, and +Y pitches to +Z and is yawed to +X. In the opposite order
  // +X would go to -Z first and then pitch to +Y.
  for (size_t i = 0; i < rows.size(); ++i) {
    const Ogre::Quaternion q = static_cast<Ogre::SceneNode*>(root->getChild(i))->getOrientation();
    SCOPED_TRACE(testing::Message() << "rotate " << rows[i]);
    EXPECT_TRUE((q * Ogre::Vector3::UNIT_X).positionEquals(expected[i].x, 1e-4f)) << q * Ogre::Vector3::UNIT_X;
    EXPECT_TRUE((q * Ogre::Vector3::UNIT_Y).positionEquals(expected[i].y, 1e-4f)) << q * Ogre::Vector3::UNIT_Y;
    EXPECT_TRUE((q * Ogre::Vector3::UNIT_Z).positionEquals(expected[i].z, 1e-4f)) << q * Ogre::Vector3::UNIT_Z;
  }
}

// Hiding particles does not skip their creation: "fire" still runs its stage_create action and is
// started, and is only disabled on top of that. Switching them on later thus finds systems in the
// right state.
TEST_F(StageGl, ParticlesHiddenAtTheSingStartExistDisabledAfterTheirActions) {
  setFlags(0, 1, 1, 1);
  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  ASSERT_EQ(systemCount(), 2u);
  ParticleSystem* fire = stageSystem("fire");
  ParticleSystem* smoke = stageSystem("smoke");
  ASSERT_TRUE(fire && smoke);
  EXPECT_EQ(fire->getState(), ParticleSystem::PSS_STARTED);
  EXPECT_FALSE(fire->isEnabled());
  EXPECT_FALSE(smoke->isEnabled());
  EXPECT_EQ(entities(), 2u);  // the rest of the stage is built
}

TEST_F(StageGl, ABlackAmbientWithoutALightModule) {
  // A value no stage asks for, alpha included, so the black seen afterwards must have been set by
  // the sing start.
  sm->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 0.5f));
  scene->enterStage("bare", "girl", kNone, kNone);
  scene->startSingAt(0, 1, 0);
  ASSERT_TRUE(stage()->isStarted());
  EXPECT_EQ(sm->getAmbientLight(), Ogre::ColourValue(0, 0, 0, 1));
  EXPECT_EQ(lights(), 0u);
  EXPECT_EQ(entities(), 0u);
}

TEST_F(StageGl, ASecondSingStartRemovesTheFirstBuild) {
  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  // The name is copied because the system itself is destroyed by the next start; at the end it
  // serves to ask for a system that should be gone.
  const std::string firstFire = stageSystem("fire")->getName();
  scene->startSingAt(0, 0, 0);
  ASSERT_TRUE(stage()->isStarted());
  // One root below the main node: the first was destroyed (the new one may reuse its address).
  ASSERT_NE(stage()->getRootNode(), nullptr);
  EXPECT_EQ(mainChildren(), 1u);
  // A build makes a root and two particle nodes. If the first had stayed, this would be 6.
  EXPECT_EQ(nodesBelowMain(), 3u);
  EXPECT_EQ(entities(), 2u);
  EXPECT_EQ(lights(), 3u);
  EXPECT_EQ(systemCount(), 2u);
  EXPECT_EQ(stage()->getEntities().size(), 2u);
  EXPECT_EQ(stage()->getLights().size(), 3u);
  EXPECT_EQ(particles().getStageParticles().size(), 2u);
  EXPECT_EQ(ParticleUniverse::ParticleSystemManager::getSingleton().getParticleSystem(firstFire, sm), nullptr);
}

TEST_F(StageGl, LoadingTheStageAgainGivesAFreshUnstartedStage) {
  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  CStage* first = stage();
  ASSERT_TRUE(first->isStarted());
  // Loads through the manager with the same name. This replaces the stage, so the pointer in first
  // must not be used after it.
  EXPECT_TRUE(stages().loadStage("club"));
  ASSERT_NE(stage(), nullptr);
  EXPECT_FALSE(stage()->isStarted());
  EXPECT_EQ(stage()->getName(), "club");
  EXPECT_EQ(stages().getStageName(), "club");
  EXPECT_TRUE(stage()->getEntities().empty());
  expectEmptyScene();  // the first one was stopped

  // stop on an unstarted stage changes nothing.
  Ogre::SceneNode* keep = mainNode()->createChildSceneNode("kept_by_test");
  Ogre::Light* light = sm->createLight("test_light");
  stage()->stop();
  EXPECT_FALSE(stage()->isStarted());
  EXPECT_TRUE(sm->hasSceneNode("kept_by_test"));
  EXPECT_TRUE(sm->hasLight("test_light"));
  sm->destroyLight(light);
  sm->destroySceneNode(keep);
}

TEST_F(StageGl, LeavingTheStageRemovesAllOfIt) {
  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  // This effect hangs on a second root and is not in the stage's particle list, yet leaving has to
  // remove it as well.
  scene->playParticleAt("fire", 1, 1, 1);
  ASSERT_GT(entities(), 0u);
  // The answer is -1 with a stage, without one, and on a scene that has not been created; singing
  // has ended in all three cases.
  EXPECT_EQ(scene->leaveStage(), -1);
  EXPECT_EQ(stage(), nullptr);
  EXPECT_FALSE(scene->isSinging());
  expectEmptyScene();
  // Again, without a stage.
  EXPECT_EQ(scene->leaveStage(), -1);
  EXPECT_FALSE(scene->isSinging());
  // A fresh scene without stage or actor.
  CScene bare(&m_listener, m_dir.file("App/bin/lumora"));
  EXPECT_EQ(bare.leaveStage(), -1);
  EXPECT_FALSE(bare.isSinging());
}

// The flag applies to both kinds of sing start. The stage object exists but stays unbuilt, and
// singing begins all the same.
TEST_F(StageGl, WithTheStageHiddenTheSingStartsBuildNoStage) {
  setFlags(1, 1, 1, 0);
  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  EXPECT_FALSE(stage()->isStarted());
  scene->startSingAt(1, 0, 0);
  EXPECT_FALSE(stage()->isStarted());
  expectEmptyScene();
  EXPECT_TRUE(scene->isSinging());
}

TEST_F(StageGl, PlayParticleAtStartsAnEffectOnANewRoot) {
  // Without a stage: nothing.
  scene->playParticleAt("fire", 1, 2, 3);
  EXPECT_EQ(systemCount(), 0u);
  EXPECT_EQ(nodesBelowMain(), 0u);

  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  // Kept for comparison, since playing an effect replaces the root that the stage reports.
  Ogre::SceneNode* stageRoot = stage()->getRootNode();
  scene->playParticleAt("fire", 5, 6, 7);
  // Two systems from the stage and the new one.
  EXPECT_EQ(systemCount(), 3u);
  EXPECT_EQ(particles().getStageParticles().size(), 2u);  // not a stage particle
  Ogre::SceneNode* root = stage()->getRootNode();
  EXPECT_NE(root, stageRoot);
  EXPECT_EQ(root->getParentSceneNode(), mainNode());
  // The stage reports only the newest root, but both hang below the main node and the stage's
  // meshes stay on the first.
  EXPECT_EQ(mainChildren(), 2u);  // the earlier root stays
  ASSERT_EQ(root->numChildren(), 1u);
  Ogre::SceneNode* node = static_cast<Ogre::SceneNode*>(root->getChild(0));
  EXPECT_EQ(node->getPosition(), Ogre::Vector3(5, 6, 7));
  ParticleSystem* effect = systemOn(node);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->getName().rfind("fire_", 0), 0u);
  EXPECT_EQ(effect->getState(), ParticleSystem::PSS_STARTED);
  // F7 leaves it alone.
  scene->onDebugKey(0x41);
  // The key works through the list of stage particles, and the effect is not on that list.
  EXPECT_FALSE(stageSystem("fire")->isEnabled());
  EXPECT_TRUE(effect->isEnabled());
  // A template without a script: logged, nothing started, nothing thrown.
  scene->playParticleAt("ghost", 0, 0, 0);
  EXPECT_TRUE(logged("ghost"));
  EXPECT_EQ(systemCount(), 3u);
}

TEST_F(StageGl, F7TwiceDisablesAndEnablesTheStageParticles) {
  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  ParticleSystem* fire = stageSystem("fire");
  ParticleSystem* smoke = stageSystem("smoke");
  ASSERT_TRUE(fire && smoke);
  // 0x41 is the code this scene takes for F7, as the log line checked at the end shows. "smoke"
  // has not been started and is switched like "fire".
  scene->onDebugKey(0x41);
  EXPECT_TRUE(particles().isSwitchedOff());
  EXPECT_FALSE(fire->isEnabled() || smoke->isEnabled());
  scene->onDebugKey(0x41);
  EXPECT_FALSE(particles().isSwitchedOff());
  EXPECT_TRUE(fire->isEnabled() && smoke->isEnabled());
  EXPECT_EQ(linesWith("键F7：开关粒子特效"), 2);
}

// The manager holds the switch and a stage takes its value when it is made. Pressing the key
// therefore leaves the current stage alone and shows only after entering a stage again.
TEST_F(StageGl, F8FlipsTheMirrorSwitchForStagesMadeLater) {
  scene->enterStage("club", "girl", kNone, kNone);
  EXPECT_TRUE(stages().getMirrorOn());
  EXPECT_TRUE(stage()->getMirrorOn());
  scene->onDebugKey(0x42);
  EXPECT_FALSE(stages().getMirrorOn());
  EXPECT_TRUE(stage()->getMirrorOn());  // the stage keeps its own
  EXPECT_EQ(linesWith("键F8：开关舞台镜面"), 1);
  // The same name still gives a new stage, which now takes the value off.
  scene->enterStage("club", "girl", kNone, kNone);
  EXPECT_FALSE(stage()->getMirrorOn());
  scene->onDebugKey(0x42);
  scene->enterStage("bare", "girl", kNone, kNone);
  EXPECT_TRUE(stage()->getMirrorOn());
  // Other keys do nothing.
  scene->onDebugKey(0x43);
  EXPECT_TRUE(stages().getMirrorOn());
}

TEST_F(StageGl, ElementsOgreCannotBuildAreLoggedAndSkipped) {
  // A light name already taken makes OGRE raise for the stage's first light.
  Ogre::Light* taken = sm->createLight("broken0");
  scene->enterStage("broken", "girl", kNone, kNone);
  // Errors raised by OGRE for single elements must end in the log and not reach the caller.
  EXPECT_NO_THROW(scene->startSing(false, 0));
  ASSERT_TRUE(stage()->isStarted());
  EXPECT_TRUE(logged("ghost.mesh"));
  EXPECT_TRUE(logged("nosuch"));
  EXPECT_TRUE(logged("broken0"));
  ASSERT_EQ(stage()->getEntities().size(), 1u);
  EXPECT_EQ(stage()->getEntities()[0]->getName(), "floor.mesh");
  EXPECT_FALSE(sm->hasEntity("ghost.mesh"));
  ASSERT_EQ(stage()->getLights().size(), 1u);
  // The number goes on counting past the light that failed: the second light is "broken1" and does
  // not move up to 0.
  EXPECT_EQ(stage()->getLights()[0]->getName(), "broken1");
  ASSERT_EQ(particles().getStageParticles().size(), 1u);
  EXPECT_EQ(systemCount(), 1u);
  // Leaving removes only what the stage made.
  scene->leaveStage();
  // This light has a name the stage would use but was made by the test. Removal goes by what the
  // stage created and not by name.
  EXPECT_TRUE(sm->hasLight("broken0"));
  EXPECT_EQ(entities(), 0u);
  sm->destroyLight(taken);
}

TEST_F(StageGl, AStageTheTableLacksBuildsNothing) {
  scene->enterStage("nowhere", "girl", kNone, kNone);
  // Entering accepts any name and gives a stage object; that the table lacks it comes out only at
  // the sing start, which logs the name, builds nothing and still begins singing.
  ASSERT_NE(stage(), nullptr);
  scene->startSing(false, 0);
  EXPECT_FALSE(stage()->isStarted());
  EXPECT_TRUE(logged("nowhere"));
  expectEmptyScene();
  EXPECT_TRUE(scene->isSinging());
}

TEST_F(StageGl, TheStageIsDrawn) {
  scene->enterStage("club", "girl", kNone, kNone);
  scene->startSing(false, 0);
  // Building alone puts nothing on the screen, so frames are rendered before the picture is
  // measured.
  render(2);
  EXPECT_GT(drawnShare(), 0.01) << "the stage meshes are not drawn";
}

}  // namespace
