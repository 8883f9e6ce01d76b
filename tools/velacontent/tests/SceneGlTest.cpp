// The generated scene in the built tree, on a real engine under X, read by the scene
// library as the program reads it: every stage built with two dressed avatars, a gift
// effect of every level playing on the singer, and no error in either log.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <CEGUI/CEGUI.h>
#include <Ogre.h>

#include <OgreHardwarePixelBuffer.h>

#include "Actor.h"
#include "ActorMgr.h"
#include "CameraPlacement.h"
#include "PaperDoll.h"
#include "Scene.h"
#include "SceneResource.h"
#include "Stage.h"
#include "StageMgr.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CGameInfo.h"
#include "particlefx/ParticleSystemManager.h"
#include "stagecore/Avatar.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/CoreApp.h"
#include "stagecore/IAvatarSystem.h"
#include "support/Display.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"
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
  // The director's first camera point: the whole stage from the audience.
  void frontView() {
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
  sing(scene->getStageList()->front().name);
  frames(2);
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
