// The particle layer on an OGRE root without a render system: templates from scripts,
// systems made from them, start and stop, the enabled switch, frame time.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <Ogre.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>

#include "particlefx/ParticleSystemManager.h"
#include "support/HeadlessOgre.h"
#include "support/TempDir.h"

namespace {

using ParticleUniverse::ParticleSystem;
using ParticleUniverse::ParticleSystemManager;

// At 100 particles a second, a frame of 0.1 seconds adds about 10. Each lives 50 seconds and the
// quota is 200, so in these short tests none expires and the count grows whenever the system is
// updated.
const char* const kFire =
    "particle_system fire\n{\n  material BaseWhiteNoLighting\n  quota 200\n"
    "  particle_width 1\n  particle_height 1\n"
    "  emitter Point\n  {\n    emission_rate 100\n    time_to_live 50\n  }\n}\n";

// A minimal template with default emitter settings, for tests that only ask whether a template of
// this name exists.
std::string system(const std::string& name) {
  return "particle_system " + name + "\n{\n  material BaseWhiteNoLighting\n  emitter Point\n  {\n  }\n}\n";
}

// Gives each test its own root with the particle plug-in, a controller manager and the layer's
// manager, and takes them down in a fixed order. Tests parse their scripts themselves before
// creating systems.
class ParticleLayer : public ::testing::Test {
 protected:
  // Every frame lasts this long, so n updates of a running system must add n * 0.1 seconds to its
  // elapsed time.
  static constexpr Ogre::Real kStep = 0.1f;

  ParticleLayer() : m_ogre(new testsupport::HeadlessOgre("particlefx_tests.log")) {
    // This plug-in supplies the "Point" emitter that the scripts name, so it is loaded before any
    // script is parsed.
    m_ogre->root().loadPlugin(std::string(PARTICLEFX_OGRE_PLUGINS) + "/Plugin_ParticleFX");
    // Made when a render system starts otherwise: the billboard renderer and the controllers.
    Ogre::ParticleSystemManager::getSingleton()._initialise();
    // The controller manager is a singleton, so one is made only when none exists; m_controllers
    // stays null otherwise.
    if (!Ogre::ControllerManager::getSingletonPtr()) m_controllers.reset(new Ogre::ControllerManager());
    // With a fixed delay the controllers receive kStep as frame time, independent of the real
    // clock.
    Ogre::ControllerManager::getSingleton().setFrameDelay(kStep);
    m_sm = m_ogre->sceneMgr();
    // The first call on this root, which also installs the plug-in and registers the factory that
    // the tests rely on.
    m_manager = ParticleSystemManager::getSingletonPtr();
    frame();  // the controllers skip frame 0
  }
  ~ParticleLayer() override { reset(); }
  // May run twice, once from a test and again from the destructor; the second time both pointers
  // are null and nothing happens.
  void reset() {
    // The systems and their controllers go before the controller manager.
    if (m_ogre)
      for (const auto& sm : m_ogre->root().getSceneManagers()) sm.second->clearScene();
    m_controllers.reset();
    m_ogre.reset();
  }

  // Parses a script file of that name as OGRE does for registered patterns.
  void parse(const std::string& file, const std::string& text) {
    const std::string path = m_dir.file(file);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened for reading.
    std::ofstream(path) << text;
    std::ifstream* in = new std::ifstream(path);
    // The data stream takes over `in` and deletes it. It carries the bare file name, which becomes
    // the origin of the templates, and the suffix of that origin decides whether the layer accepts
    // them.
    Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(file, in, true));
    Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
  }

  // One frame of fixed length: frame time, controllers (the scene render does that),
  // the frame count, end of frame.
  void frame() {
    Ogre::FrameEvent evt;
    evt.timeSinceLastEvent = evt.timeSinceLastFrame = kStep;
    m_ogre->root()._fireFrameStarted(evt);
    Ogre::ControllerManager::getSingleton().updateAllControllers();
    // This call advances the frame number. The controllers update once per number, so without it
    // later frames would not move the systems.
    m_ogre->root()._fireFrameRenderingQueued(evt);
    m_ogre->root()._fireFrameEnded(evt);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Needs "fire" to be parsed already. The system must hang on a node because its frame-time
  // controller exists only while it is attached.
  ParticleSystem* attached(const std::string& name) {
    ParticleSystem* ps = m_manager->createParticleSystem(name, "fire", m_sm);
    m_sm->getRootSceneNode()->createChildSceneNode()->attachObject(ps);
    return ps;
  }

  testsupport::TempDir m_dir{"particlefx"};
  std::unique_ptr<testsupport::HeadlessOgre> m_ogre;
  std::unique_ptr<Ogre::ControllerManager> m_controllers;
  // The scene manager and the layer's manager belong to the root, so both pointers dangle after
  // reset().
  Ogre::SceneManager* m_sm;
  ParticleSystemManager* m_manager;
};

TEST_F(ParticleLayer, OneManagerPerRoot) {
  ASSERT_NE(m_manager, nullptr);
  EXPECT_EQ(&ParticleSystemManager::getSingleton(), m_manager);
  EXPECT_TRUE(m_ogre->root().hasMovableObjectFactory(ParticleUniverse::ParticleSystemFactory::PU_FACTORY_TYPE_NAME));
  // Taking the root down uninstalls the Link, which empties its slot; m_manager must not be used
  // from here on.
  reset();
  EXPECT_EQ(ParticleSystemManager::getSingletonPtr(), nullptr);
  EXPECT_THROW(ParticleSystemManager::getSingleton(), Ogre::Exception);
}

TEST_F(ParticleLayer, TemplatesComeFromTheLayersScripts) {
  parse("fire.pu", kFire);
  parse("glow.pua", system("glow"));
  parse("smoke.particle", system("smoke"));
  ASSERT_NE(m_manager->getParticleSystemTemplate("fire"), nullptr);
  ASSERT_NE(m_manager->getParticleSystemTemplate("glow"), nullptr);
  // OGRE's own particle scripts are not templates of the layer.
  EXPECT_NE(Ogre::ParticleSystemManager::getSingleton().getTemplate("smoke"), nullptr);
  EXPECT_EQ(m_manager->getParticleSystemTemplate("smoke"), nullptr);
  // The factory looks templates up through the same filter, so one that OGRE knows can still be
  // refused here.
  EXPECT_THROW(m_manager->createParticleSystem("s", "smoke", m_sm), Ogre::Exception);

  // Removes by the suffix ".pu", which "glow.pua" does not have.
  m_manager->destroyAllParticleSystemTemplates();
  EXPECT_EQ(m_manager->getParticleSystemTemplate("fire"), nullptr);
  EXPECT_NE(m_manager->getParticleSystemTemplate("glow"), nullptr);
  m_manager->destroyAllAliases();
  EXPECT_EQ(m_manager->getParticleSystemTemplate("glow"), nullptr);
  EXPECT_NE(Ogre::ParticleSystemManager::getSingleton().getTemplate("smoke"), nullptr);
  EXPECT_THROW(m_manager->createParticleSystem("f", "fire", m_sm), Ogre::Exception);
  // Parsed again, the script defines its template anew.
  parse("fire.pu", kFire);
  // The refused creation above registered nothing, so the name "f" is still free.
  EXPECT_NE(m_manager->createParticleSystem("f", "fire", m_sm), nullptr);
}

TEST_F(ParticleLayer, SystemsAreCopiesOfTheirTemplate) {
  parse("fire.pu", kFire);
  ParticleSystem* ps = m_manager->createParticleSystem("fire_1", "fire", m_sm);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->getMovableType(), ParticleUniverse::ParticleSystemFactory::PU_FACTORY_TYPE_NAME);
  EXPECT_EQ(ps->getName(), "fire_1");
  EXPECT_EQ(ps->getNumEmitters(), 1u);
  // The quota of 200 is set in the script, which shows that the template's settings were copied.
  EXPECT_EQ(ps->getParticleQuota(), 200u);
  EXPECT_EQ(ps->getState(), ParticleSystem::PSS_PREPARED);
  EXPECT_FALSE(ps->isRunning());
  EXPECT_FALSE(ps->isAttached());
  EXPECT_EQ(m_manager->getParticleSystem("fire_1", m_sm), ps);
  EXPECT_EQ(m_manager->getParticleSystem("fire_2", m_sm), nullptr);
  // The three refusals differ: a name already taken, an unknown template and a missing scene
  // manager.
  EXPECT_THROW(m_manager->createParticleSystem("fire_1", "fire", m_sm), Ogre::Exception);
  EXPECT_THROW(m_manager->createParticleSystem("nothing_1", "nothing", m_sm), Ogre::Exception);
  EXPECT_THROW(m_manager->createParticleSystem("x", "fire", nullptr), Ogre::Exception);
}

TEST_F(ParticleLayer, OnlyAStartedSystemEmitsAndCountsTime) {
  parse("fire.pu", kFire);
  ParticleSystem* ps = attached("fire_1");
  // The controller already runs in these frames, but _advance returns early while the state is
  // prepared.
  frames(5);
  EXPECT_EQ(ps->getNumParticles(), 0u) << "emits before its start";
  EXPECT_EQ(ps->getTimeElapsedSinceStart(), 0);

  ps->start();
  EXPECT_TRUE(ps->isRunning());
  frames(5);
  EXPECT_GT(ps->getNumParticles(), 0u);
  // Summing 0.1 as a floating-point number leaves a small rounding error, hence the tolerance.
  EXPECT_NEAR(ps->getTimeElapsedSinceStart(), 5 * kStep, 1e-4);

  ps->stop();
  EXPECT_EQ(ps->getState(), ParticleSystem::PSS_STOPPED);
  EXPECT_EQ(ps->getNumParticles(), 0u);
  frames(3);
  EXPECT_EQ(ps->getNumParticles(), 0u) << "emits after its stop";

  ps->start();
  // The earlier run had reached 0.5 seconds; a restart counts from 0 instead of adding to it.
  EXPECT_EQ(ps->getTimeElapsedSinceStart(), 0);
  frames(2);
  EXPECT_NEAR(ps->getTimeElapsedSinceStart(), 2 * kStep, 1e-4);
  EXPECT_GT(ps->getNumParticles(), 0u);
}

TEST_F(ParticleLayer, ADisabledSystemIsNeitherUpdatedNorDrawn) {
  parse("fire.pu", kFire);
  ParticleSystem* ps = attached("fire_1");
  ps->start();
  frames(2);
  const size_t count = ps->getNumParticles();
  ps->setEnabled(false);
  EXPECT_FALSE(ps->isEnabled());
  EXPECT_FALSE(ps->isVisible());
  // Four frames pass while the system is off: the particle count and the 0.2 seconds from before
  // must both stand still.
  frames(4);
  EXPECT_EQ(ps->getNumParticles(), count);
  EXPECT_NEAR(ps->getTimeElapsedSinceStart(), 2 * kStep, 1e-4);
  // Disabling is not stopping: the state stays started, so no new start is needed to resume.
  EXPECT_TRUE(ps->isRunning());
  ps->setEnabled(true);
  EXPECT_TRUE(ps->isVisible());
  frames(2);
  EXPECT_GT(ps->getNumParticles(), count);
  // Eight frames have passed since the start, but only the 2 before and the 2 after the pause
  // count, which makes 0.4 seconds.
  EXPECT_NEAR(ps->getTimeElapsedSinceStart(), 4 * kStep, 1e-4);
  // Detached and attached again, it keeps its own time keeping.
  Ogre::SceneNode* node = ps->getParentSceneNode();
  // Detaching destroys the controller and attaching makes a new one of the base's kind, so
  // _notifyAttached has to replace it a second time.
  node->detachObject(ps);
  node->attachObject(ps);
  ps->setEnabled(false);
  frames(1);
  EXPECT_NEAR(ps->getTimeElapsedSinceStart(), 4 * kStep, 1e-4);
}

TEST_F(ParticleLayer, DestroyingIsPerSceneManager) {
  parse("fire.pu", kFire);
  Ogre::SceneManager* other = m_ogre->root().createSceneManager("DefaultSceneManager", "other");
  ParticleSystem* a = attached("a");
  // Left without a node, so its destruction below covers an unattached system, while "a" covers an
  // attached one.
  ParticleSystem* b = m_manager->createParticleSystem("b", "fire", m_sm);
  ParticleSystem* c = m_manager->createParticleSystem("c", "fire", other);
  // One of OGRE's own type in the same scene manager; destroying all of the layer's systems must
  // leave it alone.
  Ogre::ParticleSystem* plain = m_sm->createParticleSystem("plain", 10);

  // m_sm holds nothing named "c", so the lookup gives null, which differs from the pointer, and
  // the call does nothing.
  m_manager->destroyParticleSystem(c, m_sm);  // not one of this scene manager's
  EXPECT_EQ(m_manager->getParticleSystem("c", other), c);
  m_manager->destroyParticleSystem(b, m_sm);
  EXPECT_EQ(m_manager->getParticleSystem("b", m_sm), nullptr);
  m_manager->destroyParticleSystem(nullptr, m_sm);

  m_manager->destroyAllParticleSystems(m_sm);
  EXPECT_EQ(m_manager->getParticleSystem("a", m_sm), nullptr);
  EXPECT_TRUE(m_sm->getMovableObjects(ParticleUniverse::ParticleSystemFactory::PU_FACTORY_TYPE_NAME).empty());
  EXPECT_EQ(m_sm->getParticleSystem("plain"), plain);
  EXPECT_EQ(m_manager->getParticleSystem("c", other), c);
  (void)a;
  // The root goes with systems still in the other scene manager.
}

}  // namespace
