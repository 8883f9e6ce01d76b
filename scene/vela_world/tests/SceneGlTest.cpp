// The scene on a real engine under X: createScene on the application, the particle
// manager over ".pu" scripts in the resource groups, stage particles and their events.
#include "GlFixture.h"

#include <OgreBillboardParticleRenderer.h>
#include <OgreBillboardSet.h>

namespace {

using namespace worldtest;

// Runs the scene and its particle manager on a live OGRE engine. Systems are made by template name
// in two ways: createSystem hands back one that is neither started nor attached, while
// createStageParticle also enters it in the list that events and the on/off switch work through.
// The tests then attach systems to nodes, render frames and check their state, the log and the
// picture. The engine's script folder outlives a single test, so a test that rewrites a script
// puts it back.
TEST_F(SceneGl, CreateSceneOnTheApplication) {
  ISceneBase* base = createScene(&m_listener, app);
  CScene* made = dynamic_cast<CScene*>(base);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isCreated());
  EXPECT_EQ(made->getApp(), app);
  // Looked up by name in the engine, to show that the scene uses this manager and, further down,
  // that destroying one scene leaves it in place for the other.
  Ogre::SceneManager* main = app->getOgreRoot()->getSceneManager("scenemgr_main");
  EXPECT_EQ(made->getSceneMgr(), main);
  destroyScene(base);
  EXPECT_EQ(linesWith("CScene::create() 开始创建"), 2);  // this one and the fixture's
  EXPECT_EQ(linesWith("CScene::create() 完成创建"), 2);
  // Only the scene made here has been destroyed so far, so these lines come once while the create
  // lines come twice.
  EXPECT_EQ(linesWith("CScene::destroy() 开始销毁"), 1);
  EXPECT_EQ(linesWith("CScene::destroy() 完成销毁"), 1);

  // The configuration folder of the given tree: its six files.
  EXPECT_EQ(scene->getSceneMgr(), main);
  ASSERT_EQ(scene->getStageList()->size(), 1u);
  EXPECT_EQ((*scene->getStageList())[0].name, "club");
  EXPECT_NE(scene->getStageInfo(4), nullptr);
  // An id that the stage table lacks gives null, not an empty record.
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
  // The same template twice still needs two names: each is the template's name, an underscore and
  // a number of its own.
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
  // The file now says 7, but the quota is still 100, because the template parsed for the first
  // system is used again.
  EXPECT_EQ(c->getParticleQuota(), 100u);
  // Another group holds this script.
  ParticleSystem* smoke = particles().createSystem("smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(systemCount(), 4u);

  // After destroyAll nothing is left and the script is read again.
  particles().destroyAll();
  // From here on a, b, c and smoke point to destroyed systems and must not be used.
  EXPECT_EQ(systemCount(), 0u);
  ParticleSystem* d = particles().createSystem("fire");
  ASSERT_NE(d, nullptr);
  // The quota of 7 comes from the file as rewritten above, which shows that destroyAll dropped the
  // parsed template along with the systems.
  EXPECT_EQ(d->getParticleQuota(), 7u);
  // Puts the script back to 100. The destroyAll after it drops the template parsed with 7, so that
  // a later test reads the file anew.
  Engine::instance->folder.write("particles/fire.pu", script("fire", 100));
  particles().destroyAll();
}

// A script of a group other than "Ogre" names the material written beside it: the system
// draws with that material, not with a blank one of its name (lit white squares).
TEST_F(SceneGl, ASystemDrawsWithTheMaterialBesideItsScript) {
  ParticleSystem* smoke = particles().createSystem("smoke");
  ASSERT_NE(smoke, nullptr);
  closeUp();
  sm->getSceneNode("scenenode_main")->attachObject(smoke);
  smoke->start();
  // Particles are emitted as frames pass, so some frames have to run before there is anything to
  // count or see.
  render(4);
  ASSERT_GT(smoke->getNumParticles(), 0u);
  // The lookup names the group, because a material of the same name could also exist in another
  // group and would be the wrong one.
  const Ogre::MaterialPtr own = Ogre::MaterialManager::getSingleton().getByName(kSmokeMaterial, "Effects");
  ASSERT_TRUE(own);
  Ogre::BillboardParticleRenderer* renderer = dynamic_cast<Ogre::BillboardParticleRenderer*>(smoke->getRenderer());
  ASSERT_NE(renderer, nullptr);
  // Compares the material objects and not their names, as a blank material of the same name would
  // pass a comparison of names. The message prints the group for that reason.
  EXPECT_EQ(renderer->getBillboardSet()->getMaterial(), own)
      << "drawn with " << renderer->getBillboardSet()->getMaterial()->getGroup() << "/"
      << renderer->getBillboardSet()->getMaterialName();
  EXPECT_GT(greenShare(), 0.001) << "the particles are not drawn with their material";
  particles().destroyAll();
}

TEST_F(SceneGl, NamesOfTemplatesEndingInDigitsStayApart) {
  Ci::CUniqueId& ids = *scene->getUniqueId();
  // The freed number is the one handed out next, which lets the test choose 2 and then 12. Without
  // a separator "fire1" with 2 and "fire" with 12 would both be "fire12"; the underscore gives
  // "fire1_2" and "fire_12".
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
  // The event is there so that an entry left behind by the failed creation would be reached by
  // fireParticleEvent below.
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
  // Draws a number and gives it back, so the next system is bound to get it. If it is 8, the name
  // to block is "fire_8".
  const int next = ids.genUniqueId();
  ids.freeUniqueId(next);
  const std::string taken = "fire_" + std::to_string(next);
  // Made directly through ParticleUniverse, past the scene's own manager. This needs the "fire"
  // template to be loaded, which the stage particle above has seen to.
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
  // Five pairs give four entries, since "go" is listed twice and the first action, "start", is
  // kept.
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
  // Each row sets the run state and the enabled flag itself, so no row depends on the one before.
  // The rows show that "start" and "stop" change only the run state and "play" only the enabled
  // flag, while an unknown action such as "jump" or an event that is not listed changes neither.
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
  closeUp();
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
  // The elapsed time is kept to show that a disabled system stands still while frames go by, and
  // later that it goes on from there once enabled.
  const Ogre::Real time = a->getTimeElapsedSinceStart();
  render(3);
  EXPECT_EQ(a->getTimeElapsedSinceStart(), time);
  EXPECT_FALSE(a->isVisible() || b->isVisible());
  // Exactly zero can be asked for here because nothing else in the scene is drawn.
  EXPECT_EQ(drawnShare(), 0.0) << "switched-off particles are drawn";

  particles().setEnabled(true);
  EXPECT_TRUE(a->isEnabled() && b->isEnabled());
  render(2);
  EXPECT_GT(a->getTimeElapsedSinceStart(), time);
  EXPECT_GT(drawnShare(), 0.001);
  // destroy takes the stage particles with it.
  scene->destroy();
  // The systems behind a and b are gone now, although both were still attached to the main node.
  EXPECT_EQ(systemCount(), 0u);
  EXPECT_TRUE(particles().getStageParticles().empty());
}

}  // namespace
