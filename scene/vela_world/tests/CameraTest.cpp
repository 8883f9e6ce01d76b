// The stage cameras on a scene manager of an OGRE root without a render system: the
// director's draw, the seven kinds on a camera of their own, the camera manager's modes.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include <ois/OISMouse.h>

#include <Ogre.h>

#include "TestFiles.h"
#include "scene/SceneResource.h"
#include "stagecore/IAvatarSystem.h"
#include "support/HeadlessOgre.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/Actor.h"
#include "vela_world/Camera.h"
#include "vela_world/CameraMgr.h"
#include "vela_world/OrbitCamera.h"
#include "vela_world/Scene.h"

namespace {

// Checks camera behaviour by numbers, without rendering a frame. The fixture writes a small
// configuration tree; a test replaces the camera list and only then builds the scene, which reads
// it. From there two paths are tested: scene updates drive the manager and its director on the
// stage camera, or a test starts a kind itself on a separate camera, moves its node by hand and
// calls update with chosen time steps. A queued random source fixes which description is drawn and
// counts the draws, so a new pick can be told from a camera that goes on running.
const float kPi = Ogre::Math::PI;

// Hands out the queued values, the last one again when the queue runs dry; counts the draws.
class Draws : public Ogre::Math::RandomValueProvider {
 public:
  Ogre::Real getRandomUnit() override {
    // The source is global to Ogre::Math, so this counts any number drawn through it, not just the
    // director's.
    ++count;
    if (values.size() > 1) {
      const float v = values.front();
      values.pop_front();
      return v;
    }
    // An empty queue draws 0, which picks the first description, so tests that queue nothing still
    // have a fixed choice.
    return values.empty() ? 0.0f : values.front();
  }
  std::deque<float> values;
  int count = 0;
};

class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override {}
};

std::string camera(const std::string& type, const std::string& inner) {
  return "<Camera Type='" + type + "' Priority='1'>" + inner + "</Camera>";
}
// std::to_string writes six decimals, which keeps the small values used here exact enough to
// compare with EXPECT_EQ.
std::string vec(const char* name, float x, float y, float z) {
  return "<" + std::string(name) + " x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' z='" +
         std::to_string(z) + "'/>";
}
std::string time(float t) { return "<Time l='" + std::to_string(t) + "'/>"; }

Ogre::Vector3 position(const Ogre::Camera* camera) { return scene::getCameraPosition(camera); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Ogre::SceneNode* trackTarget(const Ogre::Camera* camera) { return camera->getAutoTrackTarget(); }
Ogre::Vector3 trackOffset(const Ogre::Camera* camera) { return camera->getAutoTrackOffset(); }
Ogre::Vector3 direction(const Ogre::Camera* camera) { return camera->getDirection(); }
#pragma GCC diagnostic pop

// Looks from `from` towards `at`.
::testing::AssertionResult looksAt(const Ogre::Camera* camera, const Ogre::Vector3& from, const Ogre::Vector3& at) {
  // Compares unit vectors, so the distance to `at` plays no part. `from` is the position the
  // caller expects; the camera's own position is not checked here. The direction is the camera's
  // local one, so the result holds for a camera whose node is not rotated.
  const Ogre::Vector3 want = (at - from).normalisedCopy();
  if (direction(camera).positionEquals(want, 1e-4f)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "direction " << direction(camera) << ", want " << want;
}

class Cameras : public ::testing::Test {
 protected:
  // The scene manager and both nodes have to exist before a CScene is created: the scene works on
  // this manager, and the tracking kinds hang their node under "scenenode_temp". The link "badorm"
  // is the one the decorating kinds attach to.
  Cameras() : m_ogre("vela_world_camera_ogre.log") {
    sm = m_ogre.root().createSceneManager("DefaultSceneManager", "scenemgr_main");
    sm->getRootSceneNode()->createChildSceneNode("scenenode_main");
    sm->getRootSceneNode()->createChildSceneNode("scenenode_temp");
    own = sm->createCamera("camera_own");
    Ogre::Math::SetRandomValueProvider(&draws);
    write("avatarconfig.xml",
          "<AvatarConfig><PartList><Part Name='body'/></PartList>"
          "<LinkList><Link Name='badorm' BoneName='Bip01'/></LinkList>"
          "<AvatarList><Avatar FileName='girl.xml'/></AvatarList></AvatarConfig>");
    write("girl.xml", "<Avatar Name='girl' Sex='1'><BasicPart/><SkinList/><PartList/><DecorationList/></Avatar>");
    write("stageconfig.xml", "<StageList/>");
    write("item_gift.xml", "<GiftList/>");
    // An empty list by default. A test that needs cameras overwrites the file before makeScene,
    // since the scene takes its descriptions from the file when it is built.
    cameras("");
  }
  ~Cameras() override {
    // The scene goes first, while its scene manager and the random source still exist; the scene
    // manager follows and takes `own` with it. A test may already have called destroy, so a second
    // call has to be harmless.
    if (m_scene) m_scene->destroy();
    m_scene.reset();
    Ogre::Math::SetRandomValueProvider(nullptr);
    m_ogre.root().destroySceneManager(sm);
  }

  void write(const std::string& name, const std::string& xml) { m_dir.write("media/Sonara/config/" + name, xml); }
  void cameras(const std::string& inner) { write("cameraconfig.xml", "<CameraCfg>" + inner + "</CameraCfg>"); }
  CScene& makeScene() {
    // reset constructs the new scene, then deletes the old one, and create runs after both. Where
    // a test builds several scenes on the one scene manager, the name "camera_stage" must be free
    // again by then.
    m_scene.reset(new CScene(&m_listener, m_dir.file("App/bin/lumora")));
    // There is no engine application here, so the scene has no viewport to put its camera on.
    m_scene->create(nullptr);
    return *m_scene;
  }
  // The scene with a singer on a stage.
  CScene& singer() {
    makeScene().enterStage("club", "girl", {}, {});
    return *m_scene;
  }
  CCameraMgr& mgr() { return *m_scene->getCameraMgr(); }
  CCameraDirector& director() { return *mgr().getDirector(); }
  Ogre::Camera* stage() { return mgr().getStageCamera(); }
  Ogre::SceneNode* singerNode() { return m_scene->getCurrentActor()->getAvatar()->getOgreSceneNode(); }
  // The index follows the order of the entries in cameraconfig.xml. The pointer is dereferenced
  // unchecked, so the entry must exist, and the reference is good only as long as the scene.
  const _tCameraInfo& info(unsigned int i) { return *m_scene->getResMgr()->getResCamera()->getCamera(i); }

  // Members are destroyed in reverse order: the Ogre root comes first here so that it outlives the
  // rest, and m_scene comes last so that it goes before the listener and the files.
  testsupport::HeadlessOgre m_ogre;
  Ogre::SceneManager* sm = nullptr;
  Ogre::Camera* own = nullptr;
  Draws draws;
  testlog::Scope m_log;
  worldtest::TempFolder m_dir;
  Listener m_listener;
  std::unique_ptr<CScene> m_scene;
};

// The expected picks fit draw * (n - 1) rounded to the nearest index, with exact halves going
// down. Three descriptions at 0.75 give 1.5 and pick 1; two at 0.5 pick 0 and at 0.51 pick 1. The
// first and last of three thus get half the share of the middle one.
TEST_F(Cameras, TheDirectorDrawsFromTheDescriptions) {
  const struct {
    int descriptions;
    float draw;
    int chosen;
  } cases[] = {
      {3, 0.0f, 0}, {3, 0.25f, 0}, {3, 0.5f, 1},  {3, 0.75f, 1}, {3, 0.99f, 2},
      {1, 0.0f, 0}, {1, 0.5f, 0},  {1, 0.99f, 0}, {2, 0.5f, 0},  {2, 0.51f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.descriptions) + " descriptions, draw " + std::to_string(c.draw));
    std::string list;
    // The x of the position carries the index, so the position found on the camera tells which
    // description was chosen.
    for (int i = 0; i < c.descriptions; ++i) list += camera("notrackfix", time(5) + vec("Position", float(i), 0, 0));
    cameras(list);
    makeScene();
    draws.values = {c.draw};
    ICamera_Base* picked = director().pickCamera();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->getInfo()->position, Ogre::Vector3(float(c.chosen), 0, 0));
    EXPECT_EQ(position(stage()), Ogre::Vector3(float(c.chosen), 0, 0));
    EXPECT_EQ(picked->getCamera(), stage());
    // The pick is the director's cached object for that type, not a new one, so the director keeps
    // the ownership.
    EXPECT_EQ(picked, director().getCache().at("notrackfix"));
  }
}

TEST_F(Cameras, WithoutADescriptionThereIsNoCameraAndTheStageCameraStays) {
  makeScene();
  EXPECT_EQ(director().pickCamera(), nullptr);
  m_scene->enterStage("club", "girl", {}, {});
  m_scene->startSing(false, 0);
  ASSERT_TRUE(director().isRunning());
  m_scene->update(0.5f);
  EXPECT_EQ(director().getCurrent(), nullptr);
  EXPECT_EQ(position(stage()), Ogre::Vector3(0, 12, 100));
  // With an empty list the director must not draw at all, as there is no index to derive from the
  // number.
  EXPECT_EQ(draws.count, 0);
}

TEST_F(Cameras, AnUnknownTypeGivesNoneAndIsDrawnAgainNextFrame) {
  cameras(camera("flyby", vec("Position", 1, 2, 3)));
  singer().startSing(false, 0);
  const Ogre::Vector3 before = position(stage());
  m_scene->update(0.1f);
  EXPECT_EQ(director().getCurrent(), nullptr);
  EXPECT_EQ(draws.count, 1);
  m_scene->update(0.1f);
  // No current camera is left after a failed pick, so the next update tries again and costs one
  // more draw.
  EXPECT_EQ(draws.count, 2);
  EXPECT_EQ(position(stage()), before);
  // A lookup that inserted a missing key would show here as a count of 1 and a size of 8.
  EXPECT_EQ(director().getCache().count("flyby"), 0u);
  EXPECT_EQ(director().getCache().size(), 7u);
}

TEST_F(Cameras, AFixedCameraEndsAndTheNextStartsInTheSameUpdate) {
  cameras(camera("notrackfix", time(2) + vec("Position", 1, 2, 3) + vec("Lookat", 1, 2, 0)) +
          camera("notrackfix", time(9) + vec("Position", 7, 8, 9) + vec("Lookat", 0, 0, 0)));
  singer().startSing(false, 0);
  // The first pick draws 0 and gets entry 0; the second draws 0.99 and gets entry 1 of two.
  draws.values = {0.0f, 0.99f};
  for (int i = 0; i < 3; ++i) {
    m_scene->update(0.5f);
    ASSERT_TRUE(director().getCurrent());
    EXPECT_EQ(position(stage()), Ogre::Vector3(1, 2, 3));
    EXPECT_TRUE(looksAt(stage(), Ogre::Vector3(1, 2, 3), Ogre::Vector3(1, 2, 0)));
    // The update that picks the camera also advances it, so the remaining time reads 1.5, 1 and
    // 0.5 after the three steps.
    EXPECT_FLOAT_EQ(director().getCurrent()->getInfo()->time, 2 - 0.5f * float(i + 1));
  }
  // This step brings the remaining time to 0. The director must replace the camera within the same
  // update, or one frame would pass without a current camera.
  m_scene->update(0.5f);
  // The same kind's object started on the next description.
  ASSERT_TRUE(director().getCurrent());
  EXPECT_TRUE(director().getCurrent()->isActive());
  EXPECT_EQ(director().getCurrent()->getInfo()->position, Ogre::Vector3(7, 8, 9));
  EXPECT_EQ(position(stage()), Ogre::Vector3(7, 8, 9));
  EXPECT_EQ(draws.count, 2);
}

TEST_F(Cameras, KindsThatNeitherMoveNorEnd) {
  cameras(camera("notrackmove", time(1) + vec("Position", 5, 5, 5) + vec("Lookat", 1, 1, 1)) +
          camera("trackmove", time(1) + vec("Position", 5, 5, 5) + vec("Offset", 1, 1, 1)));
  singer();
  for (unsigned int i = 0; i < 2; ++i) {
    SCOPED_TRACE(info(i).type);
    // The pose set here must survive start, a thousand seconds of updates and stop, although the
    // descriptions name another position and a time of 1.
    scene::setCameraPosition(own, Ogre::Vector3(4, 3, 2));
    scene::cameraLookAt(own, Ogre::Vector3(4, 3, 0));
    std::unique_ptr<ICamera_Base> kind(ICamera_Base::create(info(i).type, m_scene.get()));
    kind->start(own, info(i));
    for (int n = 0; n < 100; ++n) kind->update(10);
    EXPECT_TRUE(kind->isActive());
    kind->stop();
    EXPECT_EQ(position(own), Ogre::Vector3(4, 3, 2));
    EXPECT_TRUE(looksAt(own, Ogre::Vector3(4, 3, 2), Ogre::Vector3(4, 3, 0)));
    EXPECT_FALSE(own->isAttached());
    EXPECT_EQ(trackTarget(own), nullptr);
  }
}

TEST_F(Cameras, TrackFixHangsOnItsNodeAndTracksTheSinger) {
  cameras(camera("trackfix", time(1) + vec("Position", 1, 2, 3) + vec("Offset", 0, 5, 0)));
  // The singer has to be on stage before start, because the kind takes the avatar's scene node as
  // its tracking target.
  singer();
  CCamera_TrackFix kind(m_scene.get());
  ASSERT_TRUE(kind.getNode());
  EXPECT_EQ(kind.getNode()->getParent(), sm->getSceneNode("scenenode_temp"));
  // The node stays at the origin, so the position set on the attached camera is also its world
  // position.
  EXPECT_EQ(kind.getNode()->getPosition(), Ogre::Vector3::ZERO);
  kind.start(own, info(0));
  EXPECT_EQ(position(own), Ogre::Vector3(1, 2, 3));
  EXPECT_EQ(own->getParentSceneNode(), kind.getNode());
  EXPECT_EQ(trackTarget(own), singerNode());
  EXPECT_EQ(trackOffset(own), Ogre::Vector3(0, 5, 0));
  kind.update(0.5f);
  EXPECT_TRUE(kind.isActive());
  // Two steps of 0.5 use up the time of 1 exactly; reaching zero already ends the camera.
  kind.update(0.5f);
  EXPECT_FALSE(kind.isActive());
  kind.stop();
  EXPECT_EQ(trackTarget(own), nullptr);
  EXPECT_EQ(trackOffset(own), Ogre::Vector3::ZERO);
  EXPECT_FALSE(own->isAttached());
  // A second start on a camera attached elsewhere moves it onto the kind's node.
  sm->getRootSceneNode()->attachObject(own);
  kind.start(own, info(0));
  EXPECT_EQ(own->getParentSceneNode(), kind.getNode());
  kind.stop();
}

TEST_F(Cameras, TrackAnimFliesItsNodeAlongTheKeyFrames) {
  // The key frames stand out of time order on purpose. The length must be the largest time, 3, not
  // that of the last entry, and the track must hold them sorted: index 1 is the one at 1.5.
  cameras(camera("trackanim", time(1) + vec("Offset", 0, 1, 0) +
                                  "<Anim><Keyfram Time='0' x='0' y='0' z='0'/><Keyfram Time='3' x='6' y='0' z='0'/>"
                                  "<Keyfram Time='1.5' x='3' y='3' z='0'/></Anim>") +
          camera("trackanim", time(1)));
  singer();
  CCamera_TrackAnim kind(m_scene.get());
  // The animation has a fixed name and Ogre throws when a name is created twice, so the second
  // round fails unless stop has removed it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    kind.start(own, info(0));
    ASSERT_TRUE(sm->hasAnimation("anim_camtrack"));
    Ogre::Animation* anim = sm->getAnimation("anim_camtrack");
    EXPECT_FLOAT_EQ(anim->getLength(), 3);
    EXPECT_EQ(anim->getInterpolationMode(), Ogre::Animation::IM_SPLINE);
    ASSERT_EQ(anim->getNumNodeTracks(), 1u);
    Ogre::NodeAnimationTrack* track = anim->getNodeTrack(0);
    EXPECT_EQ(track->getAssociatedNode(), kind.getNode());
    ASSERT_EQ(track->getNumKeyFrames(), 3u);
    EXPECT_EQ(track->getNodeKeyFrame(1)->getTranslate(), Ogre::Vector3(3, 3, 0));
    EXPECT_FLOAT_EQ(track->getNodeKeyFrame(2)->getTime(), 3);
    Ogre::AnimationState* state = sm->getAnimationState("anim_camtrack");
    EXPECT_TRUE(state->getEnabled());
    EXPECT_FALSE(state->getLoop());
    EXPECT_FLOAT_EQ(state->getTimePosition(), 0);
    EXPECT_EQ(own->getParentSceneNode(), kind.getNode());
    EXPECT_EQ(trackTarget(own), singerNode());
    EXPECT_EQ(trackOffset(own), Ogre::Vector3(0, 1, 0));
    // The key frames decide the end, not "Time": the camera is still active at 2.5 although its
    // time is 1, and ends at 2.5 + 0.5 = 3.
    kind.update(2.5f);
    EXPECT_TRUE(kind.isActive());
    kind.update(0.5f);
    EXPECT_FALSE(kind.isActive());
    // Stopping ends everything, so the next start does not collide.
    kind.stop();
    EXPECT_FALSE(sm->hasAnimation("anim_camtrack"));
    EXPECT_FALSE(sm->hasAnimationState("anim_camtrack"));
    EXPECT_EQ(trackTarget(own), nullptr);
    EXPECT_FALSE(own->isAttached());
  }
  // Started twice without a stop in between.
  kind.start(own, info(0));
  // The second start has to clear away the first animation itself, since no stop has freed the
  // name.
  kind.start(own, info(0));
  EXPECT_TRUE(sm->hasAnimation("anim_camtrack"));
  // No key frames: length 0, over at the first update.
  kind.start(own, info(1));
  EXPECT_FLOAT_EQ(sm->getAnimation("anim_camtrack")->getLength(), 0);
  EXPECT_TRUE(kind.isActive());
  kind.update(0.01f);
  EXPECT_FALSE(kind.isActive());
  kind.stop();
}

TEST_F(Cameras, TrackAvatarFollowsItsDecoration) {
  cameras(camera("trackavatar", time(2) + vec("Position", 3, 4, 5)) + camera("trackavatar", vec("Position", 3, 4, 5)));
  singer();
  Ci::IAvatarState* avatar = m_scene->getCurrentActor()->getAvatar();
  CCamera_TrackAvatar kind(m_scene.get());
  kind.start(own, info(0));
  ASSERT_TRUE(kind.getNode());
  ASSERT_EQ(avatar->getDecorationList().size(), 1u);
  EXPECT_EQ(avatar->getDecorationList()[0].node, kind.getNode());
  EXPECT_EQ(avatar->getDecorationList()[0].factory, "cameranode");
  EXPECT_EQ(avatar->getDecorationList()[0].link.name, "badorm");
  EXPECT_EQ(kind.getNode()->getParent(), singerNode());
  // No frame is rendered in this test, so nothing else moves the node; the test plays the part of
  // the bone.
  kind.getNode()->setPosition(1, 0, 0);
  kind.update(0.5f);
  // previous (0) + A + d (1, 0, 0) * 2/2
  EXPECT_TRUE(position(own).positionEquals(Ogre::Vector3(4, 4, 5), 1e-5f)) << position(own);
  // The look target is a fixed point in these tests: MoveToAvatarMovesFromItsStart expects the
  // same one with the node at (2, 0, 0) instead of (1, 0, 0).
  EXPECT_TRUE(looksAt(own, position(own), Ogre::Vector3(-3, 15, -4)));
  kind.getNode()->setPosition(3, 0, 0);
  // The share is the time left before the step over the whole time. The first update took 0.5 of
  // 2, so 1.5 / 2 is left and the node's move of 2 counts as 1.5: 1 + 3 + 1.5 = 5.5.
  kind.update(0.5f);
  // previous (1, 0, 0) + A + d (2, 0, 0) * 1.5/2
  EXPECT_TRUE(position(own).positionEquals(Ogre::Vector3(5.5f, 4, 5), 1e-5f)) << position(own);
  kind.update(0.5f);
  EXPECT_TRUE(kind.isActive());
  // The fourth step of 0.5 reaches the time of 2.
  kind.update(0.5f);
  EXPECT_FALSE(kind.isActive());
  // Stopping removes the decoration and with it the node, so a pointer from getNode must not be
  // kept beyond this call.
  kind.stop();
  EXPECT_EQ(kind.getNode(), nullptr);
  EXPECT_TRUE(avatar->getDecorationList().empty());

  // Without "Time" the move has no share: the camera stays a number.
  kind.start(own, info(1));
  ASSERT_TRUE(kind.getNode());
  kind.getNode()->setPosition(2, 0, 0);
  // With a whole time of 0 the share would be 0 / 0. The expected (3, 4, 5) is the description's
  // position alone: the move of 2 is left out, and the previous node position has gone back to
  // zero, as the old (3, 0, 0) would give x = 6.
  kind.update(0.5f);
  const Ogre::Vector3 p = position(own);
  EXPECT_FALSE(p.isNaN()) << p;
  EXPECT_TRUE(p.positionEquals(Ogre::Vector3(3, 4, 5), 1e-5f)) << p;
  EXPECT_FALSE(kind.isActive());
  kind.stop();
}

TEST_F(Cameras, MoveToAvatarMovesFromItsStart) {
  cameras(camera("movetoavatar", time(1) + vec("Position", 3, 4, 5)));
  singer();
  Ci::IAvatarState* avatar = m_scene->getCurrentActor()->getAvatar();
  CCamera_MoveToAvatar kind(m_scene.get());
  // Has to be set before start, which takes the camera's position at that moment as S.
  scene::setCameraPosition(own, Ogre::Vector3(10, 0, 0));
  kind.start(own, info(0));
  ASSERT_TRUE(kind.getNode());
  EXPECT_EQ(avatar->getDecorationList().size(), 1u);
  kind.getNode()->setPosition(2, 0, 0);
  kind.update(0.5f);
  // S + (S - current) * dt
  EXPECT_TRUE(position(own).positionEquals(Ogre::Vector3(14, 0, 0), 1e-5f)) << position(own);
  EXPECT_TRUE(looksAt(own, position(own), Ogre::Vector3(-3, 15, -4)));
  // S is (10, 0, 0) and the node is at (2, 0, 0), so the result is 10 + 8 * 0.5 = 14. The second
  // step gives 14 again because it works from S and not from where the camera has got to.
  kind.update(0.5f);
  EXPECT_TRUE(position(own).positionEquals(Ogre::Vector3(14, 0, 0), 1e-5f)) << position(own);
  EXPECT_FALSE(kind.isActive());
  kind.stop();
  EXPECT_TRUE(avatar->getDecorationList().empty());
}

// The list order matters: entries 0 and 1 track by scene node, entries 2 and 3 need a decoration
// on an avatar. Without one the latter must leave the camera where it is.
TEST_F(Cameras, WithoutASingerTheTrackingKindsDoNoTracking) {
  cameras(camera("trackfix", time(1) + vec("Position", 1, 2, 3)) +
          camera("trackanim", time(1) + "<Anim><Keyfram Time='1' x='1' y='0' z='0'/></Anim>") +
          camera("trackavatar", time(1) + vec("Position", 3, 4, 5)) +
          camera("movetoavatar", time(1) + vec("Position", 3, 4, 5)));
  makeScene();
  ASSERT_EQ(m_scene->getCurrentActor(), nullptr);
  for (unsigned int i = 0; i < 4; ++i) {
    SCOPED_TRACE(info(i).type);
    scene::setCameraPosition(own, Ogre::Vector3(9, 9, 9));
    std::unique_ptr<ICamera_Base> kind(ICamera_Base::create(info(i).type, m_scene.get()));
    kind->start(own, info(i));
    EXPECT_EQ(trackTarget(own), nullptr);
    kind->update(0.5f);
    if (i >= 2) {
      EXPECT_EQ(position(own), Ogre::Vector3(9, 9, 9));
    }
    // Two steps of 0.5 end all four: three through their time of 1, the animated one through its
    // last key frame at 1.
    kind->update(0.5f);
    EXPECT_FALSE(kind->isActive());
    kind->stop();
  }
}

// Walks one scene through the states in order, stopped, director, free, director, stopped, so each
// block relies on the one before. The draw count shows whether the director was at work.
TEST_F(Cameras, TheManagersModes) {
  cameras(camera("notrackfix", time(1) + vec("Position", 1, 2, 3)));
  singer();
  ASSERT_TRUE(stage());
  EXPECT_EQ(stage()->getName(), "camera_stage");
  EXPECT_FLOAT_EQ(stage()->getNearClipDistance(), 1.0f);
  EXPECT_EQ(position(stage()), Ogre::Vector3(0, 12, 100));
  EXPECT_TRUE(looksAt(stage(), Ogre::Vector3(0, 12, 100), Ogre::Vector3(0, 8, 0)));
  EXPECT_EQ(mgr().getMode(), CCameraMgr::MODE_DIRECTOR);
  EXPECT_EQ(mgr().getFreeCamera()->getCamera(), stage());
  EXPECT_EQ(mgr().getFreeCamera()->getDistance(), 100);

  // Stopped: no camera moves, F5 changes nothing.
  m_scene->update(0.1f);
  EXPECT_EQ(draws.count, 0);
  m_scene->onDebugKey(0x3F);
  EXPECT_FALSE(mgr().isRunning());
  EXPECT_EQ(mgr().getMode(), CCameraMgr::MODE_DIRECTOR);
  EXPECT_FALSE(director().isRunning());

  m_scene->startSing(false, 0);
  EXPECT_TRUE(mgr().isRunning());
  EXPECT_TRUE(director().isRunning());
  EXPECT_FALSE(mgr().getFreeCamera()->isEnabled());
  m_scene->update(0.1f);
  EXPECT_EQ(draws.count, 1);
  EXPECT_EQ(position(stage()), Ogre::Vector3(1, 2, 3));

  // F5: the free camera from (0, 10, 23) at the target (0, 10, 0); the director stops.
  m_scene->onDebugKey(0x3F);
  EXPECT_TRUE(mgr().isRunning());
  EXPECT_EQ(mgr().getMode(), CCameraMgr::MODE_FREE);
  EXPECT_FALSE(director().isRunning());
  EXPECT_EQ(director().getCurrent(), nullptr);
  COrbitCamera& free = *mgr().getFreeCamera();
  EXPECT_TRUE(free.isEnabled());
  EXPECT_EQ(free.getTarget(), Ogre::Vector3(0, 10, 0));
  EXPECT_FLOAT_EQ(free.getDistance(), 23);
  EXPECT_FLOAT_EQ(free.getYaw(), 0);
  // A camera level with its target has a pitch of pi / 2, not 0; standing on the positive z side
  // gives a yaw of 0.
  EXPECT_FLOAT_EQ(free.getPitch(), kPi / 2);
  EXPECT_TRUE(position(stage()).positionEquals(Ogre::Vector3(0, 10, 23), 1e-4f));
  // Five seconds would outlast the described time of 1, so an unchanged count shows that the
  // director really stands still.
  m_scene->update(5);
  EXPECT_EQ(draws.count, 1);
  // The mouse wheel moves the free camera through the scene.
  OIS::MouseState state;
  // A wheel value of 64 adds 1 to the distance, 23 to 24. The same event sent again later, with
  // the free camera disabled, must leave 24.
  state.Z.rel = 64;
  m_scene->onMouseMove(OIS::MouseEvent(nullptr, state));
  EXPECT_FLOAT_EQ(free.getDistance(), 24);
  EXPECT_TRUE(position(stage()).positionEquals(Ogre::Vector3(0, 10, 24), 1e-4f));

  // F5 again: the director picks afresh.
  m_scene->onDebugKey(0x3F);
  EXPECT_EQ(mgr().getMode(), CCameraMgr::MODE_DIRECTOR);
  EXPECT_TRUE(director().isRunning());
  EXPECT_FALSE(free.isEnabled());
  m_scene->onMouseMove(OIS::MouseEvent(nullptr, state));
  EXPECT_FLOAT_EQ(free.getDistance(), 24);
  m_scene->update(0.1f);
  EXPECT_EQ(draws.count, 2);

  // Leaving the stage stops the cameras; the director stays still until the next start.
  m_scene->leaveStage();
  EXPECT_FALSE(mgr().isRunning());
  EXPECT_FALSE(director().isRunning());
  EXPECT_EQ(director().getCurrent(), nullptr);
  m_scene->update(0.1f);
  EXPECT_EQ(draws.count, 2);
  m_scene->onDebugKey(0x3F);
  EXPECT_EQ(mgr().getMode(), CCameraMgr::MODE_DIRECTOR);

  m_scene->destroy();
  EXPECT_FALSE(sm->hasCamera("camera_stage"));
  // The manager object itself is still there after destroy; its director is not, so callers have
  // to expect null.
  EXPECT_EQ(mgr().getDirector(), nullptr);
}

TEST_F(Cameras, TheDeferredStartAndTheHiddenActor) {
  cameras(camera("notrackfix", time(1) + vec("Position", 1, 2, 3)));
  singer();
  // The deferred start completes in the update once the actor is hidden or has a cue.
  const unsigned char hidden[4] = {1, 1, 0, 1};
  m_scene->setShowFlags(hidden);
  m_scene->startSing(true, 0);
  EXPECT_FALSE(mgr().isRunning());
  m_scene->update(0.1f);
  EXPECT_TRUE(m_scene->isSinging());
  EXPECT_FALSE(mgr().isRunning());
  EXPECT_EQ(draws.count, 0);

  const unsigned char shown[4] = {1, 1, 1, 1};
  m_scene->setShowFlags(shown);
  m_scene->startSing(true, 0);
  _tAnimInfoPack cue;
  // With the actor shown, the cue is what lets the deferred start complete, and this time the
  // cameras start with it.
  m_scene->pushActionCue(cue);
  m_scene->update(0.1f);
  EXPECT_TRUE(mgr().isRunning());
  m_scene->update(0.1f);
  EXPECT_EQ(draws.count, 1);
  EXPECT_EQ(position(stage()), Ogre::Vector3(1, 2, 3));

  // Starting at a given point while already singing must leave the cameras running.
  m_scene->startSingAt(1, 0, 0);
  EXPECT_TRUE(mgr().isRunning());
}

}  // namespace
