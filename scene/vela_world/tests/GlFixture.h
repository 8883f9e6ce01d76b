/*
 * Gives tests a scene on a real engine and ways to measure what it draws. Engine sets up the
 * display, the window, the engine application and the shared scene manager once for the program,
 * and sets `ready` only at the end. SceneGl skips a test when that flag is missing; otherwise it
 * writes a configuration tree, lets a derived fixture add to it, and creates a scene that lasts
 * for one test. Since the scene manager outlives the scene, whatever a scene makes there has to be
 * gone after its destroy.
 */
#pragma once
// The scene on a real engine under X: one engine for the program on a host window, the
// scene manager and nodes as the frame makes them, ".pu" scripts in two groups, and a
// scene over a temporary configuration tree per test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <CEGUI/CEGUI.h>
#include <Ogre.h>

#include "TestFiles.h"
#include "particlefx/ParticleSystemManager.h"
#include "scene/SceneResource.h"
#include "stagecore/CoreApp.h"
#include "stagecore/UniqueId.h"
#include "support/Display.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/ParticleMgr.h"
#include "vela_world/Scene.h"

namespace worldtest {

using ParticleUniverse::ParticleSystem;
using ParticleUniverse::ParticleSystemFactory;

// Widens byte by byte, which is right for plain ASCII paths only.
inline std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The material written beside "smoke.pu" in the group "Effects": pure green, whatever the lights.
constexpr const char* kSmokeMaterial = "smoke_green";

// Velocity 0 keeps the particles at the emitter, and a life of 20 seconds means the quota sets
// their number: at 200 a second, a quota of 100 is full after half a second.
inline std::string script(const std::string& name, int quota, const std::string& material = "BaseWhiteNoLighting") {
  return "particle_system " + name + "\n{\n  material " + material + "\n  quota " + std::to_string(quota) +
         "\n  particle_width 2\n  particle_height 2\n"
         "  emitter Point\n  {\n    emission_rate 200\n    time_to_live 20\n    velocity 0\n  }\n}\n";
}

// One engine for the program, on a host window; the scene manager and the nodes made
// as the frame makes them; ".pu" scripts in the group "Ogre" and in another group.
class Engine : public ::testing::Environment {
 public:
  static constexpr int kWidth = 1024, kHeight = 768;
  // An early return leaves `ready` false, so the tests are skipped rather than failed.
  void SetUp() override {
    if (!testsupport::useTestDisplay()) return;
    lock.reset(new testsupport::DisplayLock());
    window.reset(new testsupport::HostWindow(0, 0, kWidth, kHeight));
    if (!window->ok()) return;
    const std::string dir = folder.path() + "/";
    folder.write("particles/fire.pu", script("fire", 100));
    folder.write("particles/fire1.pu", script("fire1", 100));
    // The system in this file is named "another", so file name and system name differ for tests
    // that look one up by the other.
    folder.write("particles/renamed.pu", script("another", 100));
    folder.write("effects/smoke.pu", script("smoke", 100, kSmokeMaterial));
    folder.write("effects/smoke.material", std::string("material ") + kSmokeMaterial +
                                               "\n{\n  technique\n  {\n    pass\n    {\n      ambient 0 0 0\n"
                                               "      diffuse 0 0 0\n      emissive 0 1 0\n    }\n  }\n}\n");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // create reads it; the same holds for the two below.
    std::ofstream(dir + "plugins.cfg") << "PluginFolder=" << VELA_OGRE_PLUGINS << "\n"
                                       << "Plugin=RenderSystem_GL\nPlugin=Codec_STBI\nPlugin=Plugin_ParticleFX\n";
    std::ifstream config(std::string(VELA_ENGINE_MEDIA) + "ogre.cfg");
    std::ofstream(dir + "ogre.cfg") << config.rdbuf();
    const std::string gui = std::string(VELA_ENGINE_MEDIA) + "gui/";
    std::ofstream(dir + "resources.cfg") << "[Ogre]\nFileSystem=" << dir << "particles\n"
                                         << "[Effects]\nFileSystem=" << dir << "effects\n"
                                         << "[Schemes]\nFileSystem=" << gui << "schemes\n"
                                         << "[Imagesets]\nFileSystem=" << gui << "imagesets\n"
                                         << "[Fonts]\nFileSystem=" << gui
                                         << "fonts\nFileSystem=/usr/share/fonts/truetype/wqy\n"
                                         << "[LookNFeel]\nFileSystem=" << gui << "looknfeel\n";
    app.reset(new Ci::CCoreApp());
    uintptr_t host = window->id();
    app->create(host, wide(dir + "plugins.cfg"), wide(dir + "ogre.cfg"), wide(dir + "resources.cfg"),
                wide(dir + "ogre.log"), wide(dir + "cegui.log"), {}, kWidth, kHeight, false, false);

    Ogre::Root* root = app->getOgreRoot();
    Ogre::SceneManager* sm =
        root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "scenemgr_main");
    sm->setDisplaySceneNodes(false);
    Ogre::Camera* camera = sm->createCamera("camera_main");
    camera->setNearClipDistance(1);
    Ogre::SceneNode* cameraNode = sm->getRootSceneNode()->createChildSceneNode("scenenode_camera");
    // The camera hangs on a node and the node is moved, so the camera's own position stays at
    // zero.
    cameraNode->attachObject(camera);
    cameraNode->setPosition(0, 0, 20);
    cameraNode->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_WORLD);
    app->getViewport()->setCamera(camera);
    // drawnShare relies on this colour: 0.5 red comes out as about 128 of 255.
    app->getViewport()->setBackgroundColour(Ogre::ColourValue(0.5f, 0, 0));
    camera->setAspectRatio(float(kWidth) / float(kHeight));
    sm->getRootSceneNode()->createChildSceneNode("scenenode_main");
    sm->getRootSceneNode()->createChildSceneNode("scenenode_temp");
    // Parses the scripts of all groups, so it has to come after create has registered the folders
    // and before a test asks for a particle system or the green material.
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    // TaharezLook for the windows that show the paper dolls.
    CEGUI::Scheme::setDefaultResourceGroup("Schemes");
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("Imagesets");
    CEGUI::Font::setDefaultResourceGroup("Fonts");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("LookNFeel");
    // The scheme loads its image sets, fonts and looks through the default groups, so those must
    // be set first.
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    // Controllers now see 0.1 seconds per frame however long the frame really takes. An emission
    // rate of 200 then means 20 particles a frame, the same on a slow machine.
    Ogre::ControllerManager::getSingleton().setFrameDelay(0.1f);
    ready = true;
  }
  void TearDown() override {
    // Also runs after an early return from SetUp, when there may be no app. The order is the
    // reverse of the setup: the engine renders into the host window and has to go before it, and
    // the lock is released last.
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

class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override {}
};

class SceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp here, and TearDown still runs, which is why that one checks for a
    // scene.
    if (!Engine::instance->ready) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    app = Engine::instance->app.get();
    // Log checks then see only lines from this test's own setup onwards.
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
                "<CameraCfg><Camera Type='notrackmove' Priority='1'/></CameraCfg>");
    m_dir.write("media/Sonara/config/item_gift.xml", "<GiftList><Gift ID='9'/></GiftList>");
    // Called after the default files, so an override can replace one of them, and before create,
    // which reads them.
    writeConfig();
    scene.reset(new CScene(&m_listener, m_dir.file("App/bin/lumora")));
    scene->create(app);
    sm = scene->getSceneMgr();
  }
  void TearDown() override {
    if (scene) scene->destroy();
    scene.reset();
  }

  // Further configuration files, written before the scene is created.
  virtual void writeConfig() {}
  void writeFile(const std::string& name, const std::string& xml) { m_dir.write("media/Sonara/config/" + name, xml); }

  CParticleMgr& particles() { return *scene->getParticleMgr(); }
  size_t systemCount() const { return sm->getMovableObjects(ParticleSystemFactory::PU_FACTORY_TYPE_NAME).size(); }
  bool logged(const std::string& fragment) { return m_log.contains(1, fragment); }
  int linesWith(const std::string& text) {
    int n = 0;
    // Compares the whole line with prefix and line end, unlike logged(), which accepts a fragment.
    for (const testlog::Line& l : m_log.lines()) n += l.text == "<0>scene ：" + text + "\n";
    return n;
  }
  // Share of the render window's pixels (RGBA) for which `counts` holds.
  template <typename Counts>
  double pixelShare(Counts counts) const {
    Ogre::RenderWindow* window = app->getRenderWnd();
    const unsigned width = window->getWidth(), height = window->getHeight();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    // A window without area would otherwise lead to a division by zero below.
    if (pixels.empty()) return 0.0;
    Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
    window->copyContentsToMemory(box, box);
    size_t n = 0;
    // Four bytes make a pixel; the predicate gets red, green and blue, and its true or false adds
    // 1 or 0.
    for (size_t i = 0; i < pixels.size(); i += 4) n += counts(pixels[i], pixels[i + 1], pixels[i + 2]);
    return static_cast<double>(n) / (static_cast<double>(width) * height);
  }
  // Share of the pixels that differ from the dark red background.
  double drawnShare() const {
    // The margin of 24 absorbs rounding. Something drawn in nearly the background's dark red is
    // not counted.
    return pixelShare([](int r, int g, int b) { return std::abs(r - 128) > 24 || g > 24 || b > 24; });
  }
  // Share of the pixels that are pure green.
  double greenShare() const {
    // Matches the emissive (0, 1, 0) of the smoke material, with some room for blending at the
    // edges.
    return pixelShare([](int r, int g, int b) { return r < 40 && g > 215 && b < 40; });
  }
  // The stage camera where the fixture's own camera stands: (0, 0, 20), looking at the origin.
  void closeUp() {
    // The scene makes this camera in create, so this works only between SetUp and the scene's
    // destroy.
    Ogre::Camera* camera = sm->getCamera("camera_stage");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    camera->setPosition(0, 0, 20);
    camera->lookAt(Ogre::Vector3::ZERO);
#pragma GCC diagnostic pop
  }
  void render(int frames) {
    // With the fixed frame time, five frames stand for half a second of controller time.
    for (int i = 0; i < frames; ++i) app->render();
  }

  testlog::Scope m_log;
  worldtest::TempFolder m_dir;
  // Declared before the scene, so it is still there while the scene is destroyed.
  Listener m_listener;
  Ci::CCoreApp* app = nullptr;
  std::unique_ptr<CScene> scene;
  Ogre::SceneManager* sm = nullptr;
};

}  // namespace worldtest
