// The staged default content as the program reads it, on a real engine under X: each
// stage with one actor, the singer, drawn through the stage render target over the
// window "StageRenderTarget"; every camera point of the director keeps the singer's box
// inside the stage's picture, and the singer changes most of the pixels he covers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <Ogre.h>

#include "scene/SceneResource.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/CoreApp.h"
#include "stagecore/IAvatarSystem.h"
#include "support/Display.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/Camera.h"
#include "vela_world/CameraMgr.h"
#include "vela_world/Scene.h"
#include "vela_world/testing/SingerView.h"

namespace {

const std::string kStage = VELA_STAGE_DIR;
// The program's working folder, from which the relative paths in its resource list start.
const std::string kProgram = kStage + "/bin/release/";
constexpr int kWidth = 1024, kHeight = 768;
// The stage window over the middle of the screen.
constexpr int kLeft = 192, kTop = 96, kAreaWidth = 640, kAreaHeight = 480;
// The texture the client copies the singer's video into; the stage screens show it.
const char* const kVideoTexture = "ui_image_singer_video";

// Widens each char on its own, which fits plain ASCII paths.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The program's resource list with its locations made absolute from the program folder.
std::string resourcesFromProgram() {
  // Copies the list line by line and changes only relative FileSystem entries.
  // "FileSystem=../media" becomes "FileSystem=" plus the program folder plus "../media", while
  // absolute paths and other lines stay as they are.
  std::ifstream in(kStage + "/media/Sonara/config/resources.cfg");
  std::string out, line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (line.rfind("FileSystem=", 0) == 0 && line.compare(eq + 1, 1, "/") != 0)
      line = line.substr(0, eq + 1) + kProgram + line.substr(eq + 1);
    out += line + "\n";
  }
  return out;
}

// One engine for the whole test run: googletest sets it up before the first test and tears it down
// after the last. Each test makes its own scene on it.
class Engine : public ::testing::Environment {
 public:
  void SetUp() override {
    // Without a display ready stays false and the tests skip themselves. The same happens when the
    // host window can't be made.
    if (!testsupport::useTestDisplay()) return;
    lock.reset(new testsupport::DisplayLock());
    window.reset(new testsupport::HostWindow(0, 0, kWidth, kHeight));
    if (!window->ok()) return;
    folder.write("plugins.cfg", std::string("PluginFolder=") + VELA_OGRE_PLUGINS +
                                    "\nPlugin=RenderSystem_GL\nPlugin=Codec_STBI\nPlugin=Plugin_ParticleFX\n");
    folder.write("ogre.cfg", testsupport::readFile(kStage + "/media/engine/ogre.cfg"));
    folder.write("resources.cfg", resourcesFromProgram());
    app.reset(new Ci::CCoreApp());
    uintptr_t host = window->id();
    app->create(host, wide(folder.file("plugins.cfg")), wide(folder.file("ogre.cfg")),
                wide(folder.file("resources.cfg")), wide(folder.file("ogre.log")), wide(folder.file("cegui.log")), {},
                kWidth, kHeight, false, false);
    // The scene graph is laid out before a CScene is created. The stage hangs below
    // "scenenode_main", which show() relies on to hide it.
    Ogre::SceneManager* sm =
        app->getOgreRoot()->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "scenemgr_main");
    Ogre::Camera* camera = sm->createCamera("camera_main");
    camera->setNearClipDistance(1);
    sm->getRootSceneNode()->createChildSceneNode("scenenode_camera")->attachObject(camera);
    app->getViewport()->setCamera(camera);
    app->getViewport()->setBackgroundColour(Ogre::ColourValue::Black);
    sm->getRootSceneNode()->createChildSceneNode("scenenode_main");
    sm->getRootSceneNode()->createChildSceneNode("scenenode_temp");
    // Made by the client's start-up before any stage is built.
    Ogre::TextureManager::getSingleton().createManual(kVideoTexture, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 256, 256, 0,
                                                      Ogre::PF_R8G8B8, Ogre::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    // Controllers move on by a fixed 0.1 seconds per frame instead of by the clock, so the
    // pictures don't depend on the speed of the machine.
    Ogre::ControllerManager::getSingleton().setFrameDelay(0.1f);
    // Set as the very last step, so an early return or an exception above leaves it false.
    ready = true;
  }
  void TearDown() override {
    // Goes in the reverse order of SetUp: the engine before the window it draws into, and the
    // display lock last.
    if (app) app->destroy();
    app.reset();
    window.reset();
    lock.reset();
  }

  static Engine* instance;
  bool ready = false;
  testsupport::TempDir folder{"vela_world_staged_gl"};
  std::unique_ptr<testsupport::DisplayLock> lock;
  std::unique_ptr<testsupport::HostWindow> window;
  std::unique_ptr<Ci::CCoreApp> app;
};

// Registered while the program's static objects are built, before the tests run. Googletest owns
// the object and deletes it, so the pointer is just for looking it up.
Engine* Engine::instance = static_cast<Engine*>(::testing::AddGlobalTestEnvironment(new Engine()));

class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override {}
};

using Pixels = std::vector<unsigned char>;

// The generated bodies: male and female.
const char* const kBodies[] = {"yadang", "xiawa"};

class StagedSingerGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Engine::instance->ready) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    app = Engine::instance->app.get();
    m_log.lines().clear();
    scene.reset(new CScene(&m_listener, kProgram + "lumora"));
    scene->create(app);
    sm = scene->getSceneMgr();
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    m_sheet = windows.createWindow("DefaultWindow", "staged_sheet");
    Ci::CeguiCompat::setGuiSheet(m_sheet);
    CEGUI::Window* area = windows.createWindow("DefaultWindow", "StageRenderTarget");
    area->setPosition(CEGUI::UVector2(CEGUI::UDim(0, kLeft), CEGUI::UDim(0, kTop)));
    area->setSize(CEGUI::USize(CEGUI::UDim(0, kAreaWidth), CEGUI::UDim(0, kAreaHeight)));
    m_sheet->addChild(area);
  }
  void TearDown() override {
    // Also runs after a skipped SetUp, so the scene and the sheet are checked for null. The scene
    // goes first, since its stage is bound to the window below the sheet.
    if (scene) scene->destroy();
    scene.reset();
    if (m_sheet) {
      Ci::CeguiCompat::setGuiSheet(nullptr);
      CEGUI::WindowManager::getSingleton().destroyWindow(m_sheet);
      CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
  }

  // The body in its basic parts as the only actor, singing; the director held, so that
  // the test places the stage camera.
  bool sing(const std::string& stage, const std::string& body) {
    // Returns false when the body is unknown or the stage can't be entered, and the caller's
    // ASSERT then ends the test.
    boost::shared_ptr<CResAvatar> avatar = scene->getResMgr()->getResAvatarMgr()->getResAvatar(body, true);
    if (!avatar) return false;
    if (!scene->enterStage(stage, body, avatar->getBasicPartList(), {})) return false;
    scene->startSing(false, 2);
    scene->getCameraMgr()->stop();
    // Three steps of 0.1 seconds with a frame each bring the scene into motion before something is
    // measured.
    for (int i = 0; i < 3; ++i) {
      scene->update(0.1f);
      app->render();
    }
    return scene->getSingerAvatar() != nullptr;
  }
  Ogre::Camera* stageCamera() { return sm->getCamera("camera_stage"); }
  Pixels picture() {
    // Renders a fresh frame but does not call the scene's update, so pictures taken in a row
    // differ in what show() has changed.
    app->render();
    Ogre::RenderWindow* window = app->getRenderWnd();
    Pixels all(static_cast<size_t>(window->getWidth()) * window->getHeight() * 4);
    Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGBA, all.data());
    window->copyContentsToMemory(box, box);
    return all;
  }
  static bool differs(const Pixels& a, const Pixels& b, size_t at) {
    // The offset is that of the red byte, and alpha is ignored. A channel must differ by more than
    // 24: 100 against 124 is the same, 100 against 125 is not.
    return std::abs(a[at] - b[at]) > 24 || std::abs(a[at + 1] - b[at + 1]) > 24 || std::abs(a[at + 2] - b[at + 2]) > 24;
  }
  static void flag(Ogre::SceneNode* node, bool on) {
    // Uses visibility flags and not the visible switch, because the scene sets that switch itself
    // around the stage viewport. An object with flags of 0 fails the viewport's mask whatever the
    // switch says.
    for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
      node->getAttachedObject(i)->setVisibilityFlags(on ? 0xFFFFFFFF : 0);
    for (Ogre::Node* child : node->getChildren()) flag(static_cast<Ogre::SceneNode*>(child), on);
  }
  // The singer or the stage out of the picture; the singer hangs below the stage's node.
  void show(bool stage, bool singer) {
    // The order matters. The first call covers the whole subtree with the singer in it, and the
    // second then gives the singer his own value, so show(false, true) leaves him alone in the
    // picture.
    flag(sm->getSceneNode("scenenode_main"), stage);
    flag(scene->getSingerAvatar()->getOgreSceneNode(), singer);
  }
  // The stage's picture, for whoever looks at the run.
  static void save(const Pixels& all, const scenetest::ScreenBox& area, const std::string& name) {
    Pixels rgb;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        // Counts rows by kWidth, so the picture has to be as wide as the host window made by
        // Engine.
        const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
        rgb.insert(rgb.end(), &all[at], &all[at + 3]);
      }
    Ogre::Image image;
    // The image uses the buffer without copying it, so rgb must live until the file is saved.
    image.loadDynamicImage(rgb.data(), area.width(), area.height(), 1, Ogre::PF_BYTE_RGB);
    // The picture is an extra for people, so a failed save must not fail the test.
    try {
      image.save(testsupport::outputFile(name));
    } catch (const Ogre::Exception&) {
    }
  }
  // Returns the text and not a count, so a failed comparison with "" shows what was logged.
  std::string errorLines() {
    std::string found;
    for (const testlog::Line& l : m_log.lines())
      if (l.kind == 1) found += l.text;
    return found;
  }

  testlog::Scope m_log;
  Listener m_listener;
  Ci::CCoreApp* app = nullptr;
  std::unique_ptr<CScene> scene;
  Ogre::SceneManager* sm = nullptr;
  CEGUI::Window* m_sheet = nullptr;
};

TEST_F(StagedSingerGl, EveryCameraPointFramesTheSinger) {
  const std::vector<_tSceneStageInfo>& stages = *scene->getStageList();
  // With an empty list the loops below would check nothing and still pass.
  ASSERT_GE(stages.size(), 2u);
  const CResCamera* cameras = scene->getResMgr()->getResCamera().get();
  ASSERT_GE(cameras->getCameraNum(), 3u);
  for (const _tSceneStageInfo& stage : stages)
    for (const char* body : kBodies) {
      SCOPED_TRACE(stage.name + " " + body);
      ASSERT_TRUE(sing(stage.name, body));
      for (unsigned c = 0; c < cameras->getCameraNum(); ++c) {
        const _tCameraInfo& info = *cameras->getCamera(c);
        SCOPED_TRACE("camera " + std::to_string(c) + " " + info.type);
        std::unique_ptr<ICamera_Base> camera(ICamera_Base::create(info.type, scene.get()));
        ASSERT_NE(camera, nullptr);
        camera->start(stageCamera(), info);
        // Through the camera's time, at its start, middle and end.
        const float step = info.time > 0 ? info.time / 2.0f : 0.0f;
        for (int at = 0; at < 3; ++at) {
          // Measures at the start, near the middle and just before the end. A camera time of 8
          // gives steps of 3.96, so the checks come at 0, 3.96 and 7.92 and the end itself is not
          // passed.
          if (at > 0) camera->update(step * 0.99f);
          app->render();
          scenetest::SingerView view;
          ASSERT_TRUE(scenetest::singerView(scene.get(), view));
          EXPECT_TRUE(view.inFront);
          EXPECT_TRUE(view.view.contains(view.singer))
              << "singer " << view.singer.left << "," << view.singer.top << " to " << view.singer.right << ","
              << view.singer.bottom << " at " << at;
          // Framed: the singer fills a good part of the picture's height.
          EXPECT_GT(view.singer.height(), view.view.height() / 3) << "at " << at;
        }
        camera->stop();
      }
      EXPECT_EQ(scene->leaveStage(), -1);
    }
  EXPECT_EQ(errorLines(), "");
}

TEST_F(StagedSingerGl, TheSingerChangesMostOfThePixelsHeCovers) {
  const std::vector<_tSceneStageInfo>& stages = *scene->getStageList();
  ASSERT_GE(stages.size(), 2u);
  const _tCameraInfo& front = *scene->getResMgr()->getResCamera()->getCamera(0);
  for (const _tSceneStageInfo& stage : stages)
    for (const char* body : kBodies) {
      SCOPED_TRACE(stage.name + " " + body);
      ASSERT_TRUE(sing(stage.name, body));
      std::unique_ptr<ICamera_Base> camera(ICamera_Base::create(front.type, scene.get()));
      camera->start(stageCamera(), front);
      app->render();
      scenetest::SingerView view;
      ASSERT_TRUE(scenetest::singerView(scene.get(), view));
      // The stage window's rectangle is the stage's picture.
      EXPECT_EQ(view.view.left, kLeft);
      EXPECT_EQ(view.view.top, kTop);
      EXPECT_EQ(view.view.width(), kAreaWidth);
      EXPECT_EQ(view.view.height(), kAreaHeight);
      EXPECT_TRUE(view.inFront);
      EXPECT_TRUE(view.view.contains(view.singer));
      // Four pictures from one camera: both together, the stage alone, the singer alone and
      // neither. The last two tell which pixels are his, the first two whether he can be seen
      // there on the stage.
      const Pixels full = picture();
      save(full, view.view, "stage" + std::to_string(stage.id) + "_" + body + ".png");
      show(true, false);
      const Pixels empty = picture();
      show(false, true);
      const Pixels alone = picture();
      show(false, false);
      const Pixels nothing = picture();
      // Puts the flags back before the stage is left, so nothing stays hidden for the next round.
      show(true, true);
      // The singer's own pixels: where he alone differs from nothing drawn.
      size_t covered = 0, changed = 0, outside = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          // Rows of the window's read-back run top down.
          const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
          if (!differs(alone, nothing, at)) continue;
          ++covered;
          // Counts just those of his pixels that also change the stage's picture. A singer hidden
          // behind scenery covers many pixels but changes few.
          changed += differs(full, empty, at);
          // The box includes its left and top edge but not its right and bottom one.
          outside += x < view.singer.left || x >= view.singer.right || y < view.singer.top || y >= view.singer.bottom;
        }
      std::printf("%s %s: the singer covers %zu pixels, %zu of them changed, %zu outside his box\n", stage.name.c_str(),
                  body, covered, changed, outside);
      EXPECT_GT(covered, 5000u);
      EXPECT_GT(changed, covered / 2);
      // Allows about 2 percent of his pixels outside the box. With 10000 covered, 10000 / 50 + 1 =
      // 201, so up to 200 may lie outside.
      EXPECT_LT(outside, covered / 50 + 1);
      camera->stop();
      EXPECT_EQ(scene->leaveStage(), -1);
    }
  EXPECT_EQ(errorLines(), "");
}

}  // namespace
