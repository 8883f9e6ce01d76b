// The stage cameras on the engine: "camera_stage" on the main viewport, and the tracking
// kinds following the singer's generated skeleton while frames render.
#include "ActorFixture.h"

#include "vela_world/Camera.h"
#include "vela_world/CameraMgr.h"

namespace {

using namespace worldtest;

// Tests the stage camera of a scene on a real engine, where rendered frames turn the camera and
// move the singer's skeleton. A random source that draws 0 makes the director pick the first
// description, so a run is repeatable. The derived fixtures fill m_cameras inside writeConfig,
// before the scene is created from those files; sing() then puts an actor on stage and runs one
// update, in which the director picks. After that a test renders frames and compares the camera's
// pose with the avatar or a bone.
class FirstDraw : public Ogre::Math::RandomValueProvider {
 public:
  Ogre::Real getRandomUnit() override { return 0; }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Ogre::Vector3 direction(const Ogre::Camera* camera) { return camera->getDirection(); }
#pragma GCC diagnostic pop

class CameraGl : public ActorGl {
 protected:
  void writeConfig() override {
    // The base writes its files first, so the cameraconfig.xml written afterwards is the one the
    // scene reads.
    ActorGl::writeConfig();
    writeFile("cameraconfig.xml", "<CameraCfg>" + m_cameras + "</CameraCfg>");
  }
  void SetUp() override {
    // Ogre keeps the bare pointer. The source goes in before the scene is built and comes out
    // after it is gone, because m_draw dies with the fixture and must not stay installed.
    Ogre::Math::SetRandomValueProvider(&m_draw);
    ActorGl::SetUp();
  }
  void TearDown() override {
    ActorGl::TearDown();
    Ogre::Math::SetRandomValueProvider(nullptr);
  }
  CCameraMgr& cameras() { return *scene->getCameraMgr(); }
  // The singer in parts and singing, the director's first camera picked.
  CActor* sing() {
    CActor* actor = enter({1}, {});
    scene->startSing(false, 2);
    // The director picks in the update, not in startSing. The tiny step leaves a timed camera
    // nearly all of its time.
    scene->update(0.01f);
    return actor;
  }

  std::string m_cameras;
  FirstDraw m_draw;
};

TEST_F(CameraGl, CreateGivesTheStageCameraOnTheMainViewport) {
  Ogre::Viewport* viewport = app->getViewport();
  ASSERT_TRUE(sm->hasCamera("camera_stage"));
  Ogre::Camera* camera = sm->getCamera("camera_stage");
  EXPECT_EQ(viewport->getCamera(), camera);
  EXPECT_EQ(cameras().getStageCamera(), camera);
  EXPECT_FLOAT_EQ(camera->getNearClipDistance(), 1.0f);
  EXPECT_EQ(scene::getCameraPosition(camera), Ogre::Vector3(0, 12, 100));
  // From (0, 12, 100) the camera looks at (0, 8, 0); the difference is (0, -4, -100) before
  // normalising.
  EXPECT_TRUE(direction(camera).positionEquals(Ogre::Vector3(0, -4, -100).normalisedCopy(), 1e-5f));
  EXPECT_FLOAT_EQ(camera->getAspectRatio(), float(viewport->getActualWidth()) / float(viewport->getActualHeight()));
  render(1);
  // Destroying gives the viewport its camera back.
  scene->destroy();
  EXPECT_FALSE(sm->hasCamera("camera_stage"));
  EXPECT_EQ(viewport->getCamera(), sm->getCamera("camera_main"));
  render(1);
}

class TrackFixGl : public CameraGl {
 protected:
  void writeConfig() override {
    // Must be set before the base call, which builds the file from it. A time of 100 keeps this
    // camera running through the whole test.
    m_cameras =
        "<Camera Type='trackfix' Priority='1'><Time l='100'/><Position x='10' y='5' z='20'/>"
        "<Offset x='0' y='1' z='0'/></Camera>";
    CameraGl::writeConfig();
  }
};

TEST_F(TrackFixGl, TheStageCameraTurnsTowardsTheSinger) {
  CActor* actor = sing();
  Ogre::Camera* camera = cameras().getStageCamera();
  ASSERT_TRUE(cameras().getDirector()->getCurrent());
  actor->getAvatar()->setPosition(Ogre::Vector3(-4, 0, 0));
  // Auto tracking turns the camera while a frame renders, so the avatar's new position shows only
  // after this.
  render(1);
  // Avatar (-4, 0, 0) plus offset (0, 1, 0) is the target; minus the camera position this gives
  // (-14, -4, -20), scaled to length 1.
  const Ogre::Vector3 want = (Ogre::Vector3(-4, 1, 0) - Ogre::Vector3(10, 5, 20)).normalisedCopy();
  EXPECT_TRUE(camera->getDerivedDirection().positionEquals(want, 1e-3f)) << camera->getDerivedDirection();
  EXPECT_TRUE(camera->getDerivedPosition().positionEquals(Ogre::Vector3(10, 5, 20), 1e-4f));
  scene->leaveStage();
  EXPECT_FALSE(camera->isAttached());
  render(1);
}

class TrackAvatarGl : public CameraGl {
 protected:
  void writeConfig() override {
    m_cameras = "<Camera Type='trackavatar' Priority='1'><Position x='0' y='2' z='20'/></Camera>";
    CameraGl::writeConfig();
  }
};

// "badorm" is a bone alias of the fixture: the decoration follows "Bip01". The camera
// description has no "Time".
TEST_F(TrackAvatarGl, TheDecorationFollowsTheBoneAndTheCameraStaysANumber) {
  CActor* actor = sing();
  CCamera_TrackAvatar* kind = dynamic_cast<CCamera_TrackAvatar*>(cameras().getDirector()->getCurrent());
  ASSERT_TRUE(kind);
  ASSERT_TRUE(kind->getNode());
  Ogre::Camera* camera = cameras().getStageCamera();
  for (int frame = 0; frame < 5; ++frame) {
    render(1);
    scene->update(0.05f);
    EXPECT_FALSE(scene::getCameraPosition(camera).isNaN()) << frame;
    EXPECT_FALSE(camera->getDerivedOrientation().isNaN()) << frame;
  }
  // Without a time the camera ends at once and the same description starts again.
  kind = dynamic_cast<CCamera_TrackAvatar*>(cameras().getDirector()->getCurrent());
  ASSERT_TRUE(kind && kind->getNode());
  // The restart made a new decoration node; a frame brings it and the bone to the same pose before
  // they are compared.
  render(1);
  const Ogre::Bone* bone = skin(actor)->getSkeleton()->getBone("Bip01");
  EXPECT_TRUE(kind->getNode()->getPosition().positionEquals(bone->_getDerivedPosition(), 1e-4f))
      << kind->getNode()->getPosition() << " " << bone->_getDerivedPosition();
  // One entry after several restarts shows that a camera that ends takes its decoration with it.
  EXPECT_EQ(actor->getAvatar()->getDecorationList().size(), 1u);
  scene->leaveStage();
  render(1);
}

}  // namespace
