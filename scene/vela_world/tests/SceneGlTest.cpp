// The scene on a real engine under X: createScene on the application, the particle
// manager over ".pu" scripts in the resource groups, stage particles and their events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <Ogre.h>

#include "ParticleMgr.h"
#include "Scene.h"
#include "SceneResource.h"
#include "TestFiles.h"
#include "particlefx/ParticleSystemManager.h"
#include "stagecore/CoreApp.h"
#include "stagecore/UniqueId.h"
#include "support/Display.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

using ParticleUniverse::ParticleSystem;
using ParticleUniverse::ParticleSystemFactory;

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string script(const std::string& name, int quota) {
  return "particle_system " + name + "\n{\n  material BaseWhiteNoLighting\n  quota " + std::to_string(quota) +
         "\n  particle_width 2\n  particle_height 2\n"
         "  emitter Point\n  {\n    emission_rate 200\n    time_to_live 20\n    velocity 0\n  }\n}\n";
}

// One engine for the program, on a host window; the scene manager and the nodes made
// as the frame makes them; ".pu" scripts in the group "Ogre" and in another group.
class Engine : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!testsupport::useTestDisplay()) return;
    lock.reset(new testsupport::DisplayLock());
    window.reset(new testsupport::HostWindow(0, 0, 320, 240));
    if (!window->ok()) return;
    const std::string dir = folder.path() + "/";
    folder.write("particles/fire.pu", script("fire", 100));
    folder.write("particles/fire1.pu", script("fire1", 100));
    folder.write("particles/renamed.pu", script("another", 100));
    folder.write("effects/smoke.pu", script("smoke", 100));
    std::ofstream(dir + "plugins.cfg") << "PluginFolder=" << VELA_OGRE_PLUGINS << "\n"
                                       << "Plugin=RenderSystem_GL\nPlugin=Codec_STBI\nPlugin=Plugin_ParticleFX\n";
    std::ifstream config(std::string(VELA_ENGINE_MEDIA) + "ogre.cfg");
    std::ofstream(dir + "ogre.cfg") << config.rdbuf();
    std::ofstream(dir + "resources.cfg") << "[Ogre]\nFileSystem=" << dir << "particles\n"
                                         << "[Effects]\nFileSystem=" << dir << "effects\n";
    app.reset(new Ci::CCoreApp());
    uintptr_t host = window->id();
    app->create(host, wide(dir + "plugins.cfg"), wide(dir + "ogre.cfg"), wide(dir + "resources.cfg"),
                wide(dir + "ogre.log"), wide(dir + "cegui.log"), {}, 320, 240, false, false);

    Ogre::Root* root = app->getOgreRoot();
    Ogre::SceneManager* sm =
        root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "scenemgr_main");
    sm->setDisplaySceneNodes(false);
    Ogre::Camera* camera = sm->createCamera("camera_main");
    camera->setNearClipDistance(1);
    Ogre::SceneNode* cameraNode = sm->getRootSceneNode()->createChildSceneNode("scenenode_camera");
    cameraNode->attachObject(camera);
    cameraNode->setPosition(0, 0, 20);
    cameraNode->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_WORLD);
    app->getViewport()->setCamera(camera);
    app->getViewport()->setBackgroundColour(Ogre::ColourValue(0.5f, 0, 0));
    camera->setAspectRatio(320.0f / 240.0f);
    sm->getRootSceneNode()->createChildSceneNode("scenenode_main");
    sm->getRootSceneNode()->createChildSceneNode("scenenode_temp");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    Ogre::ControllerManager::getSingleton().setFrameDelay(0.1f);
    ready = true;
  }
  void TearDown() override {
    if (app) app->destroy();
    app.reset();
    window.reset();
    lock.reset();
  }

  static Engine* instance;
  bool ready = false;
  worldtest::TempFolder folder;
  std::unique_ptr<testsupport::DisplayLock> lock;
  std::unique_ptr<testsupport::HostWindow> window;
  std::unique_ptr<Ci::CCoreApp> app;
};

Engine* Engine::instance = static_cast<Engine*>(::testing::AddGlobalTestEnvironment(new Engine()));

class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override {}
};

class SceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Engine::instance->ready) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    app = Engine::instance->app.get();
    m_log.lines().clear();
    m_dir.write("media/Sonara/config/avatarconfig.xml",
                "<AvatarConfig><PartList><Part Name='hair'/></PartList>"
                "<AvatarList><Avatar FileName='girl.xml'/></AvatarList>"
                "<AnimList><Anim FileName='girl_anim.xml'/></AnimList></AvatarConfig>");
    m_dir.write("media/Sonara/config/girl.xml", "<Avatar Name='girl'/>");
    m_dir.write("media/Sonara/config/girl_anim.xml",
                "<AnimModule Name='girl'><AnimCfgList><AnimCfg Type='sing'><Anim Name='idle' Num='1'/></AnimCfg>"
                "</AnimCfgList></AnimModule>");
    m_dir.write("media/Sonara/config/stageconfig.xml", "<StageList><Stage Name='club.xml'/></StageList>");
    m_dir.write("media/Sonara/config/club.xml", "<Stage Name='club' NameMore='' ImgName='' Id='4'/>");
    m_dir.write("media/Sonara/config/cameraconfig.xml",
                "<CameraCfg><Camera Type='trackfix' Priority='1'/></CameraCfg>");
    m_dir.write("media/Sonara/config/item_gift.xml", "<GiftList><Gift ID='9'/></GiftList>");
    scene.reset(new CScene(&m_listener, m_dir.file("App/bin/lumora")));
    scene->create(app);
    sm = scene->getSceneMgr();
  }
  void TearDown() override {
    if (scene) scene->destroy();
    scene.reset();
  }

  CParticleMgr& particles() { return *scene->getParticleMgr(); }
  size_t systemCount() const { return sm->getMovableObjects(ParticleSystemFactory::PU_FACTORY_TYPE_NAME).size(); }
  bool logged(const std::string& fragment) { return m_log.contains(1, fragment); }
  int linesWith(const std::string& text) {
    int n = 0;
    for (const testlog::Line& l : m_log.lines()) n += l.text == "<0>scene ：" + text + "\n";
    return n;
  }
  // Share of the render window's pixels that differ from the dark red background.
  double drawnShare() const {
    Ogre::RenderWindow* window = app->getRenderWnd();
    const unsigned width = window->getWidth(), height = window->getHeight();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    if (pixels.empty()) return 0.0;
    Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
    window->copyContentsToMemory(box, box);
    size_t n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      n += std::abs(pixels[i] - 128) > 24 || pixels[i + 1] > 24 || pixels[i + 2] > 24;
    return static_cast<double>(n) / (static_cast<double>(width) * height);
  }
  void render(int frames) {
    for (int i = 0; i < frames; ++i) app->render();
  }

  testlog::Scope m_log;
  worldtest::TempFolder m_dir;
  Listener m_listener;
  Ci::CCoreApp* app = nullptr;
  std::unique_ptr<CScene> scene;
  Ogre::SceneManager* sm = nullptr;
};

TEST_F(SceneGl, CreateSceneOnTheApplication) {
  ISceneBase* base = createScene(&m_listener, app);
  CScene* made = dynamic_cast<CScene*>(base);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isCreated());
  EXPECT_EQ(made->getApp(), app);
  Ogre::SceneManager* main = app->getOgreRoot()->getSceneManager("scenemgr_main");
  EXPECT_EQ(made->getSceneMgr(), main);
  destroyScene(base);
  EXPECT_EQ(linesWith("CScene::create() 开始创建"), 2);  // this one and the fixture's
  EXPECT_EQ(linesWith("CScene::create() 完成创建"), 2);
  EXPECT_EQ(linesWith("CScene::destroy() 开始销毁"), 1);
  EXPECT_EQ(linesWith("CScene::destroy() 完成销毁"), 1);

  // The configuration folder of the given tree: its six files.
  EXPECT_EQ(scene->getSceneMgr(), main);
  ASSERT_EQ(scene->getStageList()->size(), 1u);
  EXPECT_EQ((*scene->getStageList())[0].name, "club");
  EXPECT_NE(scene->getStageInfo(4), nullptr);
  EXPECT_EQ(scene->getStageInfo(5), nullptr);
  CResMgr& res = *scene->getResMgr();
  EXPECT_EQ(res.getResCamera()->getCameraNum(), 1u);
  EXPECT_TRUE(res.getResItemGift()->getItemGift(9));
  boost::shared_ptr<CResAvatar> girl = res.getResAvatarMgr()->getResAvatar("girl", false);
  ASSERT_TRUE(girl);
  ASSERT_TRUE(girl->getPlayAnimUnitList("sing"));
}

TEST_F(SceneGl, SystemsAreUnstartedUnattachedAndNamedApart) {
  ParticleSystem* a = particles().createSystem("fire");
  ParticleSystem* b = particles().createSystem("fire");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->getName(), b->getName());
  EXPECT_EQ(a->getName().rfind("fire_", 0), 0u);
  for (ParticleSystem* ps : {a, b}) {
    EXPECT_EQ(ps->getState(), ParticleSystem::PSS_PREPARED);
    EXPECT_FALSE(ps->isAttached());
    EXPECT_EQ(ps->getMovableType(), ParticleSystemFactory::PU_FACTORY_TYPE_NAME);
    EXPECT_EQ(ps->getParticleQuota(), 100u);
  }
  // The script is parsed once: a changed file is not read for the next system.
  Engine::instance->folder.write("particles/fire.pu", script("fire", 7));
  ParticleSystem* c = particles().createSystem("fire");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getParticleQuota(), 100u);
  // Another group holds this script.
  ParticleSystem* smoke = particles().createSystem("smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(systemCount(), 4u);

  // After destroyAll nothing is left and the script is read again.
  particles().destroyAll();
  EXPECT_EQ(systemCount(), 0u);
  ParticleSystem* d = particles().createSystem("fire");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getParticleQuota(), 7u);
  Engine::instance->folder.write("particles/fire.pu", script("fire", 100));
  particles().destroyAll();
}

TEST_F(SceneGl, NamesOfTemplatesEndingInDigitsStayApart) {
  Ci::CUniqueId& ids = *scene->getUniqueId();
  ids.freeUniqueId(2);
  ParticleSystem* fire1 = particles().createSystem("fire1");
  ids.freeUniqueId(12);
  ParticleSystem* fire = particles().createSystem("fire");
  ASSERT_NE(fire1, nullptr);
  ASSERT_NE(fire, nullptr) << "\"fire1\" with 2 took the name of \"fire\" with 12";
  EXPECT_EQ(fire1->getName(), "fire1_2");
  EXPECT_EQ(fire->getName(), "fire_12");
}

TEST_F(SceneGl, ATemplateWithoutAScriptGivesNoSystem) {
  EXPECT_EQ(particles().createSystem("ghost"), nullptr);
  EXPECT_TRUE(logged("ghost"));
  // A script named after the template that defines another one.
  EXPECT_EQ(particles().createSystem("renamed"), nullptr);
  EXPECT_TRUE(logged("renamed"));
  _tParticleUniverseCfg cfg;
  cfg.fileName = "ghost";
  cfg.events.push_back({"go", "start"});
  EXPECT_EQ(particles().createStageParticle(cfg), nullptr);
  EXPECT_TRUE(particles().getStageParticles().empty());
  scene->fireParticleEvent("go");
  EXPECT_EQ(systemCount(), 0u);
  // The next effect still works.
  cfg.fileName = "fire";
  EXPECT_NE(particles().createStageParticle(cfg), nullptr);
  // A name already taken: OGRE's error is logged, not thrown.
  Ci::CUniqueId& ids = *scene->getUniqueId();
  const int next = ids.genUniqueId();
  ids.freeUniqueId(next);
  const std::string taken = "fire_" + std::to_string(next);
  ASSERT_NE(ParticleUniverse::ParticleSystemManager::getSingleton().createParticleSystem(taken, "fire", sm), nullptr);
  EXPECT_EQ(particles().createSystem("fire"), nullptr);
  EXPECT_TRUE(logged(taken));
}

TEST_F(SceneGl, StageParticlesRunTheirEventActions) {
  _tParticleUniverseCfg cfg;
  cfg.fileName = "fire";
  cfg.events = {{"go", "start"}, {"go", "stop"}, {"halt", "stop"}, {"show", "play"}, {"odd", "jump"}};
  ParticleSystem* ps = particles().createStageParticle(cfg);
  ASSERT_NE(ps, nullptr);
  ASSERT_EQ(particles().getStageParticles().size(), 1u);
  const _tStageParticle& entry = *particles().getStageParticles()[0];
  EXPECT_EQ(entry.system, ps);
  EXPECT_EQ(entry.name, ps->getName());
  EXPECT_EQ(entry.events.size(), 4u);
  EXPECT_EQ(entry.events.at("go"), "start");

  const struct {
    const char* event;
    bool startedBefore, enabledBefore;
    ParticleSystem::ParticleSystemState state;
    bool enabled;
  } cases[] = {
      {"go", false, true, ParticleSystem::PSS_STARTED, true},
      {"halt", true, true, ParticleSystem::PSS_STOPPED, true},
      {"show", false, false, ParticleSystem::PSS_STOPPED, true},
      {"odd", true, false, ParticleSystem::PSS_STARTED, false},
      {"unlisted", true, false, ParticleSystem::PSS_STARTED, false},
  };
  for (const auto& c : cases) {
    if (c.startedBefore)
      ps->start();
    else
      ps->stop();
    ps->setEnabled(c.enabledBefore);
    scene->fireParticleEvent(c.event);
    EXPECT_EQ(ps->getState(), c.state) << c.event;
    EXPECT_EQ(ps->isEnabled(), c.enabled) << c.event;
  }
}

TEST_F(SceneGl, SwitchingOffStopsDrawingEveryStageParticle) {
  _tParticleUniverseCfg cfg;
  cfg.fileName = "fire";
  ParticleSystem* a = particles().createStageParticle(cfg);
  ParticleSystem* b = particles().createStageParticle(cfg);
  ASSERT_TRUE(a && b);
  Ogre::SceneNode* node = sm->getSceneNode("scenenode_main");
  node->attachObject(a);
  node->attachObject(b);
  a->start();
  b->start();
  render(4);
  EXPECT_GT(a->getNumParticles(), 0u);
  EXPECT_GT(a->getTimeElapsedSinceStart(), 0.0f);
  EXPECT_TRUE(a->isVisible() && b->isVisible());
  EXPECT_GT(drawnShare(), 0.001) << "the particles are not drawn";

  particles().setEnabled(false);
  EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
  const Ogre::Real time = a->getTimeElapsedSinceStart();
  render(3);
  EXPECT_EQ(a->getTimeElapsedSinceStart(), time);
  EXPECT_FALSE(a->isVisible() || b->isVisible());
  EXPECT_EQ(drawnShare(), 0.0) << "switched-off particles are drawn";

  particles().setEnabled(true);
  EXPECT_TRUE(a->isEnabled() && b->isEnabled());
  render(2);
  EXPECT_GT(a->getTimeElapsedSinceStart(), time);
  EXPECT_GT(drawnShare(), 0.001);
  // destroy takes the stage particles with it.
  scene->destroy();
  EXPECT_EQ(systemCount(), 0u);
  EXPECT_TRUE(particles().getStageParticles().empty());
}

}  // namespace
