// The generated scene in the built tree, on a real engine under X, read by the scene
// library as the program reads it: every stage built with two dressed avatars, a gift
// effect of every level playing on the singer, the preview showing each whole body and
// what it tries on (every worn item of the shop on each body), the face and its decal on
// the head, the skins colouring the bodies, the hands swinging as the bodies walk and
// dance, and no error in either log.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <CEGUI/CEGUI.h>
#include <Ogre.h>

#include <OgreHardwarePixelBuffer.h>

#include "lumora/features/CAvListener.h"
#include "lumora/features/CGameInfo.h"
#include "particlefx/ParticleSystemManager.h"
#include "scene/SceneResource.h"
#include "stagecore/Appearance.h"
#include "stagecore/Avatar.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/CoreApp.h"
#include "stagecore/IAvatarSystem.h"
#include "support/Display.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/Actor.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/CameraMgr.h"
#include "vela_world/CameraPlacement.h"
#include "vela_world/PaperDoll.h"
#include "vela_world/ResLoader.h"
#include "vela_world/Scene.h"
#include "vela_world/Stage.h"
#include "vela_world/StageMgr.h"
#include "vela_world/testing/SingerView.h"
#include "velacontent/Avatars.h"
#include "velacontent/Effects.h"
#include "velacontent/Goods.h"
#include "velacontent/Stages.h"

namespace {

const std::string kStage = VELA_STAGE_DIR;
const std::string kProgram = kStage + "/bin/release/";
constexpr int kWidth = 1024, kHeight = 768;
// The stage window: where the room's singing window shows the stage.
constexpr int kLeft = 112, kTop = 64, kAreaWidth = 640, kAreaHeight = 480;

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The program's resource list with its locations made absolute from the program folder.
std::string resourcesFromProgram() {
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

// One engine for the program, on a host window, as the frame makes it.
class Engine : public ::testing::Environment {
 public:
  void SetUp() override {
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
    Ogre::SceneManager* sm =
        app->getOgreRoot()->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "scenemgr_main");
    Ogre::Camera* camera = sm->createCamera("camera_main");
    camera->setNearClipDistance(1);
    sm->getRootSceneNode()->createChildSceneNode("scenenode_camera")->attachObject(camera);
    app->getViewport()->setCamera(camera);
    app->getViewport()->setBackgroundColour(Ogre::ColourValue::Black);
    sm->getRootSceneNode()->createChildSceneNode("scenenode_main");
    sm->getRootSceneNode()->createChildSceneNode("scenenode_temp");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    Ogre::ControllerManager::getSingleton().setFrameDelay(0.1f);
    // The windows' resources as the frame reads them, for the avatar window's picture.
    CEGUI::System::getSingleton().getResourceProvider()->setDefaultResourceGroup("Cegui");
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    // The video textures, made by the client's start-up before any stage is built.
    avListener.reset(new Av::CAvListener(nullptr, nullptr, &gameInfo, app->getUiMgr()));
    avListener->createRenderTextures();
    ready = avListener->created();
  }
  void TearDown() override {
    if (avListener) avListener->destroyRenderTextures();
    avListener.reset();
    if (app) app->destroy();
    app.reset();
    window.reset();
    lock.reset();
  }
  // OGRE's lines about a resource it could not read or use.
  std::string ogreComplaints() const {
    std::istringstream in(testsupport::readFile(folder.file("ogre.log")));
    std::string line, found;
    while (std::getline(in, line)) {
      if (line.find("_EXTENSIONS") != std::string::npos) continue;
      for (const char* bad : {"Error", "EXCEPTION", "does not exist", "Cannot locate", "WARNING", "Unrecognised"})
        if (line.find(bad) != std::string::npos) {
          found += line + "\n";
          break;
        }
    }
    return found;
  }

  static Engine* instance;
  bool ready = false;
  testsupport::TempDir folder{"velacontent_gl"};
  std::unique_ptr<testsupport::DisplayLock> lock;
  std::unique_ptr<testsupport::HostWindow> window;
  std::unique_ptr<Ci::CCoreApp> app;
  CGameInfo gameInfo;
  std::unique_ptr<Av::CAvListener> avListener;
};

Engine* Engine::instance = static_cast<Engine*>(::testing::AddGlobalTestEnvironment(new Engine()));

class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override {}
};

using Pixels = std::vector<unsigned char>;

const velacontent::AvatarFacts& avatar(const char* name) {
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars())
    if (std::string(a.name) == name) return a;
  return velacontent::defaultAvatars().front();
}

class GeneratedSceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Engine::instance->ready) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    app = Engine::instance->app.get();
    m_log.lines().clear();
    scene.reset(new CScene(&m_listener, kProgram + "lumora"));
    scene->create(app);
    sm = scene->getSceneMgr();
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    m_sheet = windows.createWindow("DefaultWindow", "generated_sheet");
    Ci::CeguiCompat::setGuiSheet(m_sheet);
    CEGUI::Window* area = windows.createWindow("DefaultWindow", "StageRenderTarget");
    area->setPosition(CEGUI::UVector2(CEGUI::UDim(0, kLeft), CEGUI::UDim(0, kTop)));
    area->setSize(CEGUI::USize(CEGUI::UDim(0, kAreaWidth), CEGUI::UDim(0, kAreaHeight)));
    m_sheet->addChild(area);
  }
  void TearDown() override {
    if (scene) scene->destroy();
    scene.reset();
    if (m_sheet) {
      Ci::CeguiCompat::setGuiSheet(nullptr);
      CEGUI::WindowManager::getSingleton().destroyWindow(m_sheet);
      CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
  }

  // The singer and a second avatar beside, dressed in their basic parts, the first
  // decorations; singing started as a room starts it.
  CActor* sing(const std::string& stage) {
    const velacontent::AvatarFacts& male = avatar("yadang");
    const velacontent::AvatarFacts& female = avatar("xiawa");
    CActor* singer = scene->enterStage(stage, male.name, male.basicParts, {male.decorations[0], 301});
    m_second = scene->getActorMgr()->createActor(female.name, female.basicParts, {female.decorations[0], 302});
    scene->startSing(false, 2);
    if (singer) singer->getAvatar()->setPosition(Ogre::Vector3(-6, 0, 0));
    if (m_second) m_second->getAvatar()->setPosition(Ogre::Vector3(6, 0, 0));
    return singer;
  }
  Ogre::Camera* stageCamera() { return sm->getCamera("camera_stage"); }
  // The director's first camera point: the whole stage from the audience; the director
  // held, so that no camera of his moves the stage camera.
  void frontView() {
    scene->getCameraMgr()->stop();
    const _tCameraInfo* front = scene->getResMgr()->getResCamera()->getCamera(0);
    ::scene::setCameraPosition(stageCamera(), front->position);
    ::scene::cameraLookAt(stageCamera(), front->lookat);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene->update(0.1f);
      frontView();
      app->render();
    }
  }
  Pixels stageArea() {
    Ogre::RenderWindow* window = app->getRenderWnd();
    Pixels all(static_cast<size_t>(window->getWidth()) * window->getHeight() * 4);
    Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGBA, all.data());
    window->copyContentsToMemory(box, box);
    Pixels area;
    for (int y = kTop; y < kTop + kAreaHeight; ++y)
      for (int x = kLeft; x < kLeft + kAreaWidth; ++x)
        area.insert(area.end(), &all[(static_cast<size_t>(y) * window->getWidth() + x) * 4],
                    &all[(static_cast<size_t>(y) * window->getWidth() + x) * 4 + 3]);
    return area;
  }
  static double differingShare(const Pixels& a, const Pixels& b) {
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3)
      n += std::abs(a[i] - b[i]) > 24 || std::abs(a[i + 1] - b[i + 1]) > 24 || std::abs(a[i + 2] - b[i + 2]) > 24;
    return static_cast<double>(n) / (a.size() / 3.0);
  }
  // Every corner of the box in front of the camera and inside its picture.
  bool inView(const Ogre::AxisAlignedBox& box) {
    if (box.isNull() || box.isInfinite()) return false;
    const Ogre::Matrix4 m = stageCamera()->getProjectionMatrix() * stageCamera()->getViewMatrix();
    for (const Ogre::Vector3& corner : box.getAllCorners()) {
      const Ogre::Vector4 p = m * Ogre::Vector4(corner.x, corner.y, corner.z, 1);
      if (p.w <= 0 || std::abs(p.x / p.w) > 1 || std::abs(p.y / p.w) > 1) return false;
    }
    return true;
  }
  std::string errorLines() {
    std::string found;
    for (const testlog::Line& l : m_log.lines())
      if (l.kind == 1) found += l.text;
    return found;
  }
  // Everything below the stage's node out of or back into every view (the stage view
  // sets the objects' visibility itself).
  static void showAll(Ogre::SceneNode* node, bool on) {
    for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
      node->getAttachedObject(i)->setVisibilityFlags(on ? 0xFFFFFFFF : 0);
    for (Ogre::Node* child : node->getChildren()) showAll(static_cast<Ogre::SceneNode*>(child), on);
  }
  void showStage(bool on) { showAll(sm->getSceneNode("scenenode_main"), on); }

  testlog::Scope m_log;
  Listener m_listener;
  Ci::CCoreApp* app = nullptr;
  std::unique_ptr<CScene> scene;
  Ogre::SceneManager* sm = nullptr;
  CEGUI::Window* m_sheet = nullptr;
  CActor* m_second = nullptr;
};

TEST_F(GeneratedSceneGl, EveryStageIsBuiltWithTwoDressedAvatarsInView) {
  const std::vector<_tSceneStageInfo>* stages = scene->getStageList();
  ASSERT_NE(stages, nullptr);
  ASSERT_GE(stages->size(), 2u);
  // The stage selection shows each stage's preview from the stages' imageset.
  CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
  if (!Ci::CeguiCompat::isImagesetDefined("Skin_Stage")) images.loadImageset("Skin_Stage.imageset");
  ASSERT_EQ(stages->size(), velacontent::defaultStages().size());
  for (size_t i = 0; i < stages->size(); ++i) {
    const _tSceneStageInfo& info = (*stages)[i];
    SCOPED_TRACE(info.name);
    EXPECT_EQ(info.imgName, velacontent::defaultStages()[i].preview);
    EXPECT_TRUE(images.isDefined("Skin_Stage/" + info.imgName)) << info.imgName;
  }
  // The singer's camera on: a frame of one colour on the screen.
  const Av::CAvListener::_tVideoTarget& video = Engine::instance->avListener->singerTarget();
  std::vector<unsigned char> pixels(size_t(video.width) * video.height * 3, 0x80);
  Ogre::Image frame;
  frame.loadDynamicImage(pixels.data(), video.width, video.height, 1, Ogre::PF_R8G8B8);
  for (const _tSceneStageInfo& info : *stages) {
    SCOPED_TRACE(info.name);
    ASSERT_EQ(scene->getStageInfo(info.id), &info);
    CActor* singer = sing(info.name);
    Engine::instance->avListener->onSingerVideoFrame(&frame);
    ASSERT_NE(singer, nullptr);
    ASSERT_NE(m_second, nullptr);
    frames(5);
    CStage* stage = scene->getStageMgr()->getStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_GE(stage->getEntities().size(), 4u);
    EXPECT_GE(stage->getLights().size(), 1u);
    for (CActor* actor : {singer, m_second}) {
      SCOPED_TRACE(actor->getAvatarName());
      // Every slot worn, each part on the body's skeleton.
      const Ogre::AxisAlignedBox& box = actor->getAvatar()->getWorldAABB();
      EXPECT_GT(box.getSize().y, 12.0f);
      EXPECT_TRUE(inView(box)) << box;
      // The parts share the skeleton of the first; the singer's controller plays the
      // animations of the avatar's files.
      Ogre::Entity* skin = static_cast<Ci::CAvatarState*>(actor->getAvatar())->getAvatar()->getSkinSource();
      ASSERT_NE(skin, nullptr);
      ASSERT_TRUE(skin->hasSkeleton());
      if (actor == singer) {
        EXPECT_TRUE(skin->getAllAnimationStates() && skin->getAllAnimationStates()->hasEnabledAnimationState());
      }
    }
    const Pixels full = stageArea();
    showStage(false);
    frames(2);
    const Pixels empty = stageArea();
    showStage(true);
    const double share = differingShare(full, empty);
    std::printf("stage %d: %.0f %% of the stage area differs from the empty stage\n", info.id, share * 100);
    EXPECT_GT(share, 0.5);
    EXPECT_EQ(scene->leaveStage(), -1);
    frames(1);
  }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}

TEST_F(GeneratedSceneGl, TheStageScreenShowsTheSingersVideo) {
  // A green frame of the singer, as the facade hands it on.
  Av::CAvListener& listener = *Engine::instance->avListener;
  const Av::CAvListener::_tVideoTarget& target = listener.singerTarget();
  std::vector<unsigned char> green(size_t(target.width) * target.height * 3, 0);
  for (size_t i = 1; i < green.size(); i += 3) green[i] = 255;
  Ogre::Image frame;
  frame.loadDynamicImage(green.data(), target.width, target.height, 1, Ogre::PF_R8G8B8);
  const std::vector<_tSceneStageInfo>& stages = *scene->getStageList();
  ASSERT_EQ(stages.size(), velacontent::defaultStages().size());
  for (size_t s = 0; s < stages.size(); ++s) {
    const velacontent::StageFacts& facts = velacontent::defaultStages()[s];
    SCOPED_TRACE(facts.prefix);
    sing(stages[s].name);
    listener.onSingerVideoFrame(&frame);
    frames(3);
    const std::string screen = std::string(facts.prefix) + "_screen.mesh";
    Ogre::Entity* entity = nullptr;
    for (Ogre::Entity* e : scene->getStageMgr()->getStage()->getEntities())
      if (e->getMesh()->getName() == screen) entity = e;
    ASSERT_NE(entity, nullptr) << screen;
    // One of the screen's surfaces draws the singer's video texture.
    bool shows = false;
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
      Ogre::Pass* pass = entity->getSubEntity(i)->getMaterial()->getBestTechnique()->getPass(0);
      for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u)
        shows = shows || pass->getTextureUnitState(u)->_getTexturePtr() == target.texture;
    }
    EXPECT_TRUE(shows);
    const Pixels area = stageArea();
    size_t lit = 0;
    for (size_t i = 0; i + 2 < area.size(); i += 3) lit += area[i + 1] > 160 && area[i] < 90 && area[i + 2] < 90;
    const double share = double(lit) / (area.size() / 3.0);
    std::printf("stage %s: %.0f %% of the stage area shows the video frame\n", facts.prefix, share * 100);
    EXPECT_GT(share, 0.05);
    EXPECT_EQ(scene->leaveStage(), -1);
    frames(1);
  }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}

TEST_F(GeneratedSceneGl, EveryGiftEffectPlaysOnTheSinger) {
  CActor* singer = sing(scene->getStageList()->front().name);
  ASSERT_NE(singer, nullptr);
  // One pose throughout: the singer's box as the stage draws him, without the effects.
  singer->getAvatar()->setTimeScale(0);
  frames(2);
  scenetest::SingerView alone;
  ASSERT_TRUE(scenetest::singerView(scene.get(), alone));
  // One gift after the other: each effect record plays its own template on the singer.
  int key = 1;
  for (const velacontent::Gift& gift : velacontent::defaultGifts())
    for (int level = 1; level <= velacontent::kGiftLevels; ++level) {
      const std::string name = velacontent::giftEffectTemplate(gift.id, level) + "_";
      SCOPED_TRACE(name);
      scene->showGiftEffect(velacontent::giftEffectId(gift.id, level), key++);
      frames(5);
      size_t live = 0, systems = 0;
      for (const auto& object : sm->getMovableObjects(ParticleUniverse::ParticleSystemFactory::PU_FACTORY_TYPE_NAME)) {
        if (object.first.rfind(name, 0) != 0) continue;
        ++systems;
        live += static_cast<Ogre::ParticleSystem*>(object.second)->getNumParticles();
      }
      EXPECT_EQ(systems, 1u);
      EXPECT_GT(live, 0u);
      // The sparks flying about him are not the singer.
      scenetest::SingerView view;
      ASSERT_TRUE(scenetest::singerView(scene.get(), view));
      EXPECT_TRUE(view.singer.left == alone.singer.left && view.singer.top == alone.singer.top &&
                  view.singer.right == alone.singer.right && view.singer.bottom == alone.singer.bottom)
          << view.singer.left << "," << view.singer.top << " to " << view.singer.right << "," << view.singer.bottom
          << " alone " << alone.singer.left << "," << alone.singer.top << " to " << alone.singer.right << ","
          << alone.singer.bottom;
    }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}

// The meshes the doll wears.
std::set<std::string> dollMeshes(CPaperDoll& doll) {
  std::set<std::string> out;
  Ogre::SceneNode* node = doll.getAvatar()->getOgreSceneNode();
  for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
    if (Ogre::Entity* e = dynamic_cast<Ogre::Entity*>(node->getAttachedObject(i))) out.insert(e->getMesh()->getName());
  return out;
}

TEST_F(GeneratedSceneGl, TheAvatarEditorsDollShowsAChangedPart) {
  CEGUI::Window* window =
      CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticImage", "AvatarRenderTarget");
  window->setSize(CEGUI::USize(CEGUI::UDim(0, 256), CEGUI::UDim(0, 512)));
  m_sheet->addChild(window);
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    scene->showPaperDollMe("AvatarRenderTarget", a.name, a.basicParts, {});
    CPaperDoll& doll = *scene->getActorMgr()->getDollMe();
    frames(2);
    const std::string name = a.name;
    const std::string basicHair = name + "_part_" + std::to_string(a.basicParts[0]) + ".mesh";
    EXPECT_EQ(dollMeshes(doll).size(), velacontent::bodySlots().size());
    EXPECT_EQ(dollMeshes(doll).count(basicHair), 1u);
    // The hair of another item, as the editor puts on a part.
    uint32_t hair = 0;
    for (const velacontent::AvatarPart& p : a.parts)
      if (p.slot == 1 && p.id != a.basicParts[0]) hair = p.id;
    ASSERT_NE(hair, 0u);
    scene->setPaperDollMePart(hair);
    frames(2);
    const std::set<std::string> worn = dollMeshes(doll);
    EXPECT_EQ(worn.size(), velacontent::bodySlots().size());
    EXPECT_EQ(worn.count(basicHair), 0u);
    EXPECT_EQ(worn.count(name + "_part_" + std::to_string(hair) + ".mesh"), 1u);
    // Mesa reads a render texture back unreliably: the faces drawn into it count.
    EXPECT_GT(doll.getTexture()->getBuffer()->getRenderTarget()->getViewport(0)->_getNumRenderedFaces(), 100u);
    // The window shows the doll's picture.
    EXPECT_NE(Ci::CeguiCompat::getProperty(window, "Image"), "");
    scene->hidePaperDollMe();
  }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}

}  // namespace

namespace {

constexpr int kDollWidth = 256, kDollHeight = 512;

// The doll's camera drawn over the top left of the window at the preview's size, its
// node shown as its render texture shows it: the preview's picture, RGB rows top down.
Pixels dollPicture(Ci::CCoreApp* app, Ogre::SceneManager* sm, CPaperDoll& doll) {
  Ogre::RenderWindow* window = app->getRenderWnd();
  Ogre::Viewport* viewport = window->addViewport(doll.getCamera(), 100, 0, 0, float(kDollWidth) / window->getWidth(),
                                                 float(kDollHeight) / window->getHeight());
  viewport->setBackgroundColour(Ogre::ColourValue::Black);
  viewport->setOverlaysEnabled(false);
  sm->getSceneNode("paperdoll_me")->setVisible(true, true);
  window->update();
  Pixels all(static_cast<size_t>(window->getWidth()) * window->getHeight() * 4);
  Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGBA, all.data());
  window->copyContentsToMemory(box, box);
  window->removeViewport(100);
  Pixels area;
  for (int y = 0; y < kDollHeight; ++y)
    for (int x = 0; x < kDollWidth; ++x)
      area.insert(area.end(), &all[(static_cast<size_t>(y) * window->getWidth() + x) * 4],
                  &all[(static_cast<size_t>(y) * window->getWidth() + x) * 4 + 3]);
  return area;
}

// The first and the last row holding a pixel other than the black background.
std::pair<int, int> drawnRows(const Pixels& p) {
  int first = -1, last = -1;
  for (int y = 0; y < kDollHeight; ++y)
    for (int x = 0; x < kDollWidth; ++x) {
      const unsigned char* c = &p[(static_cast<size_t>(y) * kDollWidth + x) * 3];
      if (c[0] + c[1] + c[2] > 30) {
        if (first < 0) first = y;
        last = y;
      }
    }
  return {first, last};
}

// The pixels of rows [top, bottom) that differ between two pictures.
size_t changedIn(const Pixels& a, const Pixels& b, int top, int bottom) {
  size_t n = 0;
  for (size_t i = size_t(top) * kDollWidth * 3; i < size_t(bottom) * kDollWidth * 3; i += 3)
    n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 48;
  return n;
}

void savePicture(const Pixels& p, const std::string& name) {
  Pixels copy = p;
  Ogre::Image image;
  image.loadDynamicImage(copy.data(), kDollWidth, kDollHeight, 1, Ogre::PF_BYTE_RGB);
  try {
    image.save(testsupport::outputFile(name));
  } catch (const Ogre::Exception&) {
  }
}

// `id` when the avatar has it as a part of `slot`, else 0.
uint32_t partOf(const velacontent::AvatarFacts& a, int slot, uint32_t id) {
  for (const velacontent::AvatarPart& p : a.parts)
    if (p.slot == slot && p.id == id) return p.id;
  return 0;
}

}  // namespace

TEST_F(GeneratedSceneGl, ThePreviewShowsEachWholeBodyAndWhatItTriesOn) {
  CEGUI::Window* window =
      CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticImage", "AvatarRenderTarget");
  window->setSize(CEGUI::USize(CEGUI::UDim(0, kDollWidth), CEGUI::UDim(0, kDollHeight)));
  m_sheet->addChild(window);
  // The hat of each body and a top of the shop both may wear.
  const std::map<std::string, uint32_t> hats = {{"yadang", 21}, {"xiawa", 22}};
  constexpr uint32_t kTop = 1101;
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    scene->showPaperDollMe("AvatarRenderTarget", a.name, a.basicParts, {});
    window->setVisible(false);  // the picture alone, no window drawn over it
    CPaperDoll& doll = *scene->getActorMgr()->getDollMe();
    frames(2);
    const Pixels dressed = dollPicture(app, sm, doll);
    savePicture(dressed, std::string("preview_") + a.name + ".png");
    // The head's top in the top fifth, the feet's soles in the bottom fifth, neither cut.
    const std::pair<int, int> rows = drawnRows(dressed);
    std::printf("%s: drawn from row %d to row %d of %d\n", a.name, rows.first, rows.second, kDollHeight);
    EXPECT_GT(rows.first, 0);
    EXPECT_LT(rows.first, kDollHeight / 5);
    EXPECT_GT(rows.second, kDollHeight * 4 / 5);
    EXPECT_LT(rows.second, kDollHeight - 1);
    const uint32_t hat = partOf(a, 1, hats.at(a.name)), top = partOf(a, 2, kTop);
    ASSERT_NE(hat, 0u);
    ASSERT_NE(top, 0u);
    scene->setPaperDollMePart(hat);
    frames(2);
    const Pixels hatted = dollPicture(app, sm, doll);
    savePicture(hatted, std::string("preview_") + a.name + "_hat.png");
    scene->setPaperDollMePart(top);
    frames(2);
    const Pixels topped = dollPicture(app, sm, doll);
    savePicture(topped, std::string("preview_") + a.name + "_top.png");
    // The head region (the top fifth) and the torso (the second and third tenths below it).
    const size_t head = changedIn(dressed, hatted, 0, kDollHeight / 5);
    const size_t torso = changedIn(hatted, topped, kDollHeight / 5, kDollHeight * 2 / 5);
    std::printf("%s: the hat changes %zu pixels of the head, the top %zu of the torso\n", a.name, head, torso);
    EXPECT_GT(head, 1500u);
    EXPECT_GT(torso, 3000u);
    EXPECT_EQ(changedIn(dressed, hatted, kDollHeight / 2, kDollHeight), 0u);
    scene->hidePaperDollMe();
  }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}

TEST_F(GeneratedSceneGl, WalkingAndDancingSwingTheHands) {
  CEGUI::Window* window =
      CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticImage", "AvatarRenderTarget");
  window->setSize(CEGUI::USize(CEGUI::UDim(0, kDollWidth), CEGUI::UDim(0, kDollHeight)));
  m_sheet->addChild(window);
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    scene->showPaperDollMe("AvatarRenderTarget", a.name, a.basicParts, {});
    CPaperDoll& doll = *scene->getActorMgr()->getDollMe();
    frames(1);
    Ogre::Entity* skin = static_cast<Ci::CAvatarState*>(doll.getAvatar())->getAvatar()->getSkinSource();
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(skin->hasSkeleton());
    const float height = doll.getAvatar()->getWorldAABB().getSize().y;
    ASSERT_GT(height, 12.0f);
    for (const char* motion : {"walk", "dance"}) {
      SCOPED_TRACE(motion);
      const std::string file = std::string(a.name) + "_" + motion + ".skeleton";
      CResLoader::loadSkeleton(file);
      doll.getAvatar()->loadAnimation(motion, file);
      doll.getAvatar()->play(motion, false, 0);
      // Each hand's farthest way from where it was at the start, through one cycle.
      std::map<std::string, Ogre::Vector3> start;
      std::map<std::string, float> farthest;
      for (int step = 0; step < 10; ++step) {
        scene->update(0.1f);
        skin->getSkeleton()->setAnimationState(*skin->getAllAnimationStates());
        for (const char* hand : {"Bip01 L Hand", "Bip01 R Hand"}) {
          const Ogre::Vector3 at = skin->getSkeleton()->getBone(hand)->_getDerivedPosition();
          if (!start.count(hand)) start[hand] = at;
          farthest[hand] = std::max(farthest[hand], at.distance(start[hand]));
        }
      }
      const float most = std::max(farthest["Bip01 L Hand"], farthest["Bip01 R Hand"]);
      std::printf("%s %s: a hand moves %.1f of the body's %.0f\n", a.name, motion, most, height);
      EXPECT_GT(most, height / 10);
    }
    scene->hidePaperDollMe();
  }
  EXPECT_EQ(errorLines(), "");
}

namespace {

// The pixels of rows [top, bottom) that differ between two pictures of one pose by more
// than `least` over their three channels.
size_t changedBy(const Pixels& a, const Pixels& b, int top, int bottom, int least) {
  size_t n = 0;
  for (size_t i = size_t(top) * kDollWidth * 3; i < size_t(bottom) * kDollWidth * 3; i += 3)
    n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > least;
  return n;
}
constexpr int kLeast = 12;

// The part's entity the doll wears.
Ogre::Entity* partEntity(CPaperDoll& doll, const std::string& part) {
  return static_cast<Ci::CAvatarState*>(doll.getAvatar())->getAvatar()->getAppearance()->getSkin(part);
}

bool named(const Ogre::TextureUnitState* unit, const char* mark) {
  return unit->getTextureName().find(mark) != std::string::npos;
}

// The first pass of the face's material that carries a skin's face texture.
Ogre::Pass* facePass(CPaperDoll& doll) {
  Ogre::Entity* face = partEntity(doll, "face");
  if (!face) return nullptr;
  for (size_t i = 0; i < face->getNumSubEntities(); ++i) {
    Ogre::Technique* t = face->getSubEntity(i)->getMaterial()->getTechnique(0);
    Ogre::Pass* pass = t && t->getNumPasses() ? t->getPass(0) : nullptr;
    if (pass && pass->getNumTextureUnitStates() && named(pass->getTextureUnitState(0), "_texbasic_")) return pass;
  }
  return nullptr;
}

}  // namespace

// The head shows the skin's face under the cheeks' decal: the head's pixels change when
// the face texture gives way to plain skin, and again when the decal is taken off.
TEST_F(GeneratedSceneGl, TheHeadShowsTheFaceAndItsDecal) {
  CEGUI::Window* window =
      CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticImage", "AvatarRenderTarget");
  window->setSize(CEGUI::USize(CEGUI::UDim(0, kDollWidth), CEGUI::UDim(0, kDollHeight)));
  m_sheet->addChild(window);
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    const std::string name = a.name;
    scene->showPaperDollMe("AvatarRenderTarget", a.name, a.basicParts, {});
    window->setVisible(false);
    CPaperDoll& doll = *scene->getActorMgr()->getDollMe();
    // One pose for every picture: the idle motion held at its start.
    doll.getAvatar()->setTimeScale(0);
    frames(2);
    Ogre::Pass* pass = facePass(doll);
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->getNumTextureUnitStates(), 2u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), name + "_texbasic_1.png");
    EXPECT_TRUE(named(pass->getTextureUnitState(1), "_decal_"));
    const Pixels faced = dollPicture(app, sm, doll);
    savePicture(faced, "face_" + name + ".png");
    Ci::_tTexture plain;
    plain.part = "face";
    plain.texture = name + "_texbasic_body_1.png";
    doll.getAvatar()->setSkinTexture(plain);
    frames(1);
    pass = facePass(doll);
    ASSERT_NE(pass, nullptr);
    // The decal comes back over the new texture.
    ASSERT_EQ(pass->getNumTextureUnitStates(), 2u);
    EXPECT_TRUE(named(pass->getTextureUnitState(1), "_decal_"));
    const Pixels faceless = dollPicture(app, sm, doll);
    savePicture(faceless, "faceless_" + name + ".png");
    Ci::_tTexture own;
    own.part = "face";
    own.texture = name + "_texbasic_1.png";
    doll.getAvatar()->setSkinTexture(own);
    frames(1);
    EXPECT_EQ(changedBy(faced, dollPicture(app, sm, doll), 0, kDollHeight, kLeast), 0u);
    facePass(doll)->removeTextureUnitState(1);
    frames(1);
    const Pixels undecorated = dollPicture(app, sm, doll);
    const size_t face = changedBy(faced, faceless, 0, kDollHeight / 5, kLeast);
    const size_t decal = changedBy(faced, undecorated, 0, kDollHeight / 5, kLeast);
    std::printf("%s: the face texture shows on %zu pixels of the head, the decal on %zu\n", a.name, face, decal);
    EXPECT_GT(face, 20u);
    EXPECT_GT(decal, 4u);
    // Nothing below the chin (the chin's shade reaches below the top fifth).
    EXPECT_EQ(changedBy(faced, faceless, kDollHeight / 4, kDollHeight, kLeast), 0u);
    scene->hidePaperDollMe();
  }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}

// Each skin of the avatar file colours the head and the bare arms and legs.
TEST_F(GeneratedSceneGl, SkinsColourTheBodies) {
  CEGUI::Window* window =
      CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticImage", "AvatarRenderTarget");
  window->setSize(CEGUI::USize(CEGUI::UDim(0, kDollWidth), CEGUI::UDim(0, kDollHeight)));
  m_sheet->addChild(window);
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    scene->showPaperDollMe("AvatarRenderTarget", a.name, a.basicParts, {});
    window->setVisible(false);
    CPaperDoll& doll = *scene->getActorMgr()->getDollMe();
    // One pose for every picture: the idle motion held at its start.
    doll.getAvatar()->setTimeScale(0);
    frames(2);
    const Pixels first = dollPicture(app, sm, doll);
    boost::shared_ptr<CResAvatar> res = scene->getResMgr()->getResAvatarMgr()->getResAvatar(a.name, true);
    ASSERT_TRUE(res);
    const _tAvatarSkin* second = res->getSkin(2);
    ASSERT_NE(second, nullptr);
    std::set<std::string> parts;
    for (const auto& texture : second->textures) {
      Ci::_tTexture t;
      t.texture = texture.first;
      t.part = texture.second;
      parts.insert(t.part);
      doll.getAvatar()->setSkinTexture(t);
    }
    EXPECT_EQ(parts, (std::set<std::string>{"face", "coat", "pants", "hand"}));
    frames(1);
    const Pixels tanned = dollPicture(app, sm, doll);
    savePicture(tanned, std::string("skin2_") + a.name + ".png");
    const size_t head = changedIn(first, tanned, 0, kDollHeight / 5);
    const size_t body = changedIn(first, tanned, kDollHeight / 5, kDollHeight);
    std::printf("%s: the second skin changes %zu pixels of the head and %zu below it\n", a.name, head, body);
    EXPECT_GT(head, 300u);
    EXPECT_GT(body, 300u);
    scene->hidePaperDollMe();
  }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}

// Every worn item of the shop, tried on by each body, puts on its own mesh and changes the
// preview; a hat, hair or face changes the head and shoulders alone.
TEST_F(GeneratedSceneGl, EveryWornGoodChangesEachBody) {
  CEGUI::Window* window =
      CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticImage", "AvatarRenderTarget");
  window->setSize(CEGUI::USize(CEGUI::UDim(0, kDollWidth), CEGUI::UDim(0, kDollHeight)));
  m_sheet->addChild(window);
  std::map<int, int> bySlot;
  for (const velacontent::Good& g : velacontent::defaultGoods())
    if (g.part) ++bySlot[g.part];
  EXPECT_EQ(bySlot.size(), velacontent::bodySlots().size());
  for (const auto& slot : bySlot) EXPECT_GE(slot.second, 3) << slot.first;
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    scene->showPaperDollMe("AvatarRenderTarget", a.name, a.basicParts, {});
    window->setVisible(false);
    CPaperDoll& doll = *scene->getActorMgr()->getDollMe();
    // One pose for every picture: the idle motion held at its start.
    doll.getAvatar()->setTimeScale(0);
    frames(2);
    const Pixels basic = dollPicture(app, sm, doll);
    for (const velacontent::Good& g : velacontent::defaultGoods()) {
      if (!g.part) continue;
      SCOPED_TRACE(g.id);
      scene->setPaperDollMePart(uint32_t(g.id));
      frames(1);
      EXPECT_EQ(dollMeshes(doll).count(std::string(a.name) + "_part_" + std::to_string(g.id) + ".mesh"), 1u);
      const Pixels worn = dollPicture(app, sm, doll);
      const size_t all = changedBy(basic, worn, 0, kDollHeight, kLeast);
      std::printf("%s wears %d: %zu pixels change\n", a.name, g.id, all);
      EXPECT_GT(all, 40u);
      if (g.part == 1 || g.part == 5) {
        EXPECT_EQ(changedBy(basic, worn, kDollHeight * 2 / 5, kDollHeight, kLeast), 0u);
      }
      scene->setPaperDollMePart(a.basicParts[size_t(g.part - 1)]);
    }
    frames(1);
    EXPECT_EQ(changedBy(basic, dollPicture(app, sm, doll), 0, kDollHeight, kLeast), 0u);
    scene->hidePaperDollMe();
  }
  EXPECT_EQ(errorLines(), "");
  EXPECT_EQ(Engine::instance->ogreComplaints(), "");
}
