// Actors on a real engine: the avatar system the actor manager configures, dressing,
// the animation controller over generated skeletons, the decoration factories and
// listener, and the scene's actor slots.
#include "ActorFixture.h"

namespace {

using namespace worldtest;

// A factory is looked up by the same name that it reports itself, so registering one under another
// key would fail the second check.
TEST_F(ActorGl, TheAvatarSystemIsConfigured) {
  Ci::CAvatarSystem* system = avatarSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->getAvatarSysNode()->getParentSceneNode(), sm->getSceneNode("scenenode_main"));
  for (const char* name : {"entity", "pueffect", "cameranode"}) {
    ASSERT_NE(system->getDecorationFactory(name), nullptr) << name;
    EXPECT_EQ(system->getDecorationFactory(name)->getName(), name);
  }
  EXPECT_NE(system->getDecorationListener(), nullptr);
  EXPECT_EQ(system->getAnimTrans(), Ci::ANIM_TRANS_BLEND);
}

// The poor flag shows only in phase 1: {0, 1, 1} still gives "prelude_slow". Tempo 1 is slow, 2
// middle and 3 fast; the values 0 and 7 fall back to middle. Phases 2 and 5 both give finale.
TEST_F(ActorGl, UnitTypes) {
  const struct {
    int phase, tempo, poor;
    const char* type;
  } rows[] = {
      {0, 1, 0, "prelude_slow"},     {1, 1, 1, "sing_slow_poor"}, {1, 2, 0, "sing_middle_normal"},
      {5, 3, 0, "finale_fast"},      {0, 0, 0, "prelude_middle"}, {0, 7, 0, "prelude_middle"},
      {1, 3, 0, "sing_fast_normal"}, {0, 1, 1, "prelude_slow"},   {2, 7, 1, "finale_middle"},
  };
  for (const auto& r : rows) EXPECT_EQ(CActorState::unitType(r.phase, r.tempo, r.poor), r.type);
}

TEST_F(ActorGl, PickUnitDrawsAnIndexOfTheUnits) {
  CActor* actor = enter({1}, {});
  ASSERT_NE(actor, nullptr);
  const struct {
    int r;
    const char* type;
    int num;  // the unit's repeat count tells which unit was chosen
  } rows[] = {{0, "four", 1},     {16384, "four", 3}, {32767, "four", 1}, {24575, "four", 3},
              {24576, "four", 4}, {0, "mark", 1},     {32767, "mark", 1}, {16384, "mark", 1}};
  // The rows fit an index of r * count / 32767. With four units 24575 gives 2.99997 and 24576
  // gives 3.00009, so this pair sits on either side of a step between units. The top draw 32767
  // gives 4, one past the last index, and must yield the same unit as draw 0.
  for (const auto& row : rows) {
    const int r = row.r;
    CActorState::setRandomSource([r] { return r; });
    std::vector<_tPlayAnimInfo> unit = actor->getController()->pickUnit(row.type);
    ASSERT_EQ(unit.size(), 1u) << row.type << " " << r;
    EXPECT_EQ(unit[0].num, row.num) << row.type << " " << r;
  }
  EXPECT_TRUE(actor->getController()->pickUnit("nosuchtype").empty());
}

// The arguments of startSingAt are mode, tempo and phase, while setPhase takes phase and poor.
// Mixing up the orders picks another unit type without an error.
TEST_F(ActorGl, TheControllerPlaysItsUnits) {
  CActor* actor = enter({1}, {});
  scene->startSingAt(0, 3, 1);
  CActorState& c = *actor->getController();
  // start(0, 3, 1): the next update plays the first animation of "sing_fast_normal" at once.
  EXPECT_TRUE(c.isRunning());
  EXPECT_EQ(c.getCueDriven(), 0);
  EXPECT_TRUE(c.getQueue().empty());  // "paperdoll_idle" queued before the start is emptied
  scene->update(0.0f);
  EXPECT_EQ(c.getLastPlayed(), "b");
  ASSERT_EQ(c.getQueue().size(), 1u);
  EXPECT_NEAR(actor->getAvatar()->getLeftTime(), kLengthB, 1e-3);
  // Nothing more while over 0.4 s remain; then "a" blends in.
  scene->update(0.5f);
  EXPECT_EQ(c.getLastPlayed(), "b");
  // Before this update 0.5 s of "b" remain, so "b" stays although the step takes it down to 0.3 s.
  // The next update begins under the limit and plays "a": the wait is judged on the time left
  // before the step.
  scene->update(0.2f);
  EXPECT_EQ(c.getLastPlayed(), "b");
  scene->update(0.2f);  // 0.1 s left of "b"
  EXPECT_EQ(c.getLastPlayed(), "a");
  EXPECT_TRUE(c.getQueue().empty());

  // setPhase with the stored values keeps the queue and restarts at once.
  c.enqueue({_tPlayAnimInfo()});  // an entry without animation: skipped
  EXPECT_TRUE(c.getQueue().empty());
  _tPlayAnimInfo b;
  b.name = "b";
  b.num = 1;
  c.enqueue({b});
  // The restart flag overrides the wait for the running animation, so "b" plays in the next update
  // although "a" has only just begun.
  c.setPhase(1, 0);
  EXPECT_TRUE(c.getRestart());
  EXPECT_EQ(c.getQueue().size(), 1u);
  scene->update(0.0f);
  EXPECT_EQ(c.getLastPlayed(), "b");
  // A change of phase empties the queue.
  c.enqueue({b});
  c.setPhase(0, 0);
  EXPECT_TRUE(c.getQueue().empty());
  EXPECT_EQ(c.getPhase(), 0);
  // While stopped nothing changes.
  c.reset();
  c.setPhase(2, 1);
  EXPECT_EQ(c.getPhase(), 0);
  EXPECT_EQ(c.getPoor(), 0);
}

// Starts are counted by watching the left time, which falls during a run and jumps up when a new
// one begins. Eighty steps cover 4 s; the lower bound of three allows for further starts after the
// entry is used up.
TEST_F(ActorGl, AnEntryOfThreeRunsPlaysThreeTimes) {
  CActor* actor = enter({1}, {});
  scene->startSing(false, 1);  // "prelude_slow": "a" three times
  CActorState& c = *actor->getController();
  int starts = 0;
  float left = 0;
  for (int i = 0; i < 80; ++i) {
    const float before = actor->getAvatar()->getLeftTime();
    scene->update(0.05f);
    const float after = actor->getAvatar()->getLeftTime();
    // The first step is also judged by the played name, because what ran before it may leave too
    // small a jump in the left time.
    if (after > before + 0.5f || (i == 0 && c.getLastPlayed() == "a")) {
      ++starts;
      // A repeat starts only with under 0.1 s left of the run before.
      if (i > 0) {
        EXPECT_LT(left, 0.1f + 0.051f);
      }
    }
    left = after;
  }
  EXPECT_GE(starts, 3);
}

// The update that meets the missing file goes on to the next entry at once, so "b" plays after a
// single zero-length step and no frame is lost.
TEST_F(ActorGl, AMissingSkeletonFileSkipsItsEntry) {
  CActor* actor = enter({1}, {});
  scene->startSingAt(0, 0, 2);  // "finale_middle": "gone" (missing file), then "b"
  EXPECT_NO_THROW(scene->update(0.0f));
  CActorState& c = *actor->getController();
  EXPECT_EQ(c.getLastPlayed(), "b");
  EXPECT_TRUE(errorLine("missing.skeleton"));
  // "finale_slow": "b", then the missing one: the first plays.
  scene->startSingAt(0, 1, 2);
  EXPECT_NO_THROW(scene->update(0.0f));
  EXPECT_EQ(c.getLastPlayed(), "b");
  // The single line stems from the first start. In the second, one update plays "b" and does not
  // get as far as the missing entry.
  int lines = 0;
  for (const testlog::Line& l : m_log.lines()) lines += l.text == "<5>scene ：missing.skeleton\n";
  EXPECT_EQ(lines, 1);
}

// Unknown ids are mixed with valid ones to show that a bad entry does not stop the rest: the parts
// listed after 99 still go on.
TEST_F(ActorGl, DressingPutsOnPartsSkinAndDecorations) {
  CActor* actor = enter({1, 99, 4, 2, 3}, {30, 77});
  scene->startSing(false, 0);
  ASSERT_TRUE(actor->isStarted());
  ASSERT_NE(actor->getDresser(), nullptr);
  EXPECT_TRUE(errorLine("avatar name:xiawa invalid part_id:99"));
  EXPECT_TRUE(errorLine("avatar name:xiawa invalid decoration_id:77"));
  EXPECT_TRUE(logged("ghost.mesh"));  // a part OGRE cannot load is logged
  // body and the later hair; the basic part (2) alone would not be "hair2".
  Ogre::SceneNode* node = actor->getAvatar()->getOgreSceneNode();
  std::vector<std::string> meshes;
  for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
    if (Ogre::Entity* e = dynamic_cast<Ogre::Entity*>(node->getAttachedObject(i)))
      meshes.push_back(e->getMesh()->getName());
  EXPECT_NE(std::find(meshes.begin(), meshes.end(), "body.mesh"), meshes.end());
  EXPECT_NE(std::find(meshes.begin(), meshes.end(), "hair2.mesh"), meshes.end());
  EXPECT_EQ(std::find(meshes.begin(), meshes.end(), "hair.mesh"), meshes.end());
  ASSERT_EQ(actor->getAvatar()->getDecorationList().size(), 1u);
}

// The bad decoration comes first, so its failure must not keep 30 from being added. Positions in
// the list can thus differ from those in the request: 30 is second in {31, 30} but becomes
// list[0].
TEST_F(ActorGl, DecorationsOnAMissingBoneAreNotAdded) {
  CActor* actor = enter({1}, {31, 30});
  scene->startSing(false, 0);
  const std::vector<Ci::_tDecoration>& list = actor->getAvatar()->getDecorationList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].link.name, "hand");
  EXPECT_TRUE(logged("nosuchbone"));
  // Placed on "Bip01" at the start of the main group; the frame renders.
  EXPECT_NO_THROW(render(2));
  const Ogre::Vector3 hip = skin(actor)->getSkeleton()->getBone("Bip01")->_getDerivedPosition();
  EXPECT_TRUE(list[0].node->getPosition().positionEquals(hip, 1e-4f));
}

// The parameters are mesh name, position and rotation, and all three must be present: two or none
// give null.
TEST_F(ActorGl, TheEntityFactory) {
  CActor* actor = enter({1}, {});
  scene->startSing(false, 0);
  Ci::IDecorationFactory* factory = avatarSystem()->getDecorationFactory("entity");
  Ci::CUniqueId& ids = *scene->getUniqueId();
  EXPECT_EQ(factory->createDecoration({"Mic", "0 0 0"}), nullptr);
  EXPECT_EQ(factory->createDecoration({}), nullptr);
  // Taking a number and giving it back at once reveals which one the factory will draw first,
  // because freed numbers are handed out again. The entity gets it; the node's name uses another.
  const int next = ids.genUniqueId();
  ids.freeUniqueId(next);
  Ogre::SceneNode* a = factory->createDecoration({"Mic", "0 0 0", "0 0 0"});
  ASSERT_NE(a, nullptr);
  Ogre::Entity* e = static_cast<Ogre::Entity*>(a->getAttachedObject(0));
  EXPECT_EQ(e->getMesh()->getName(), "Mic.mesh");
  EXPECT_EQ(e->getName(), "decoration" + std::to_string(next));
  const std::string nodeName = a->getName();
  EXPECT_EQ(nodeName.rfind("decoration", 0), 0u);
  factory->destroyDecoration(a);
  // Both numbers came back: the next decoration reuses the names.
  Ogre::SceneNode* b = factory->createDecoration({"MIC.MESH", "", ""});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<Ogre::Entity*>(b->getAttachedObject(0))->getMesh()->getName(), "MIC.MESH");
  // A set is compared because node and entity may swap the two reused numbers.
  std::set<std::string> names = {b->getName(), b->getAttachedObject(0)->getName()};
  EXPECT_EQ(names, std::set<std::string>({nodeName, "decoration" + std::to_string(next)}));
  factory->destroyDecoration(b);
  // A mesh that does not exist: logged, numbers back, null.
  EXPECT_EQ(factory->createDecoration({"nothing", "", ""}), nullptr);
  EXPECT_TRUE(logged("nothing.mesh"));
  // A failed creation must give back what it drew; getting the same number again shows that it is
  // free.
  EXPECT_EQ(ids.genUniqueId(), next);
  ids.freeUniqueId(next);
  (void)actor;
}

TEST_F(ActorGl, TheEffectAndNodeFactories) {
  enter({1}, {});
  scene->startSing(false, 0);
  Ci::IDecorationFactory* effects = avatarSystem()->getDecorationFactory("pueffect");
  // Rotations are degrees about x, y and z: 90 about x takes +y to +z, and 90 about z takes +y to
  // -x. Text with fewer than three numbers is not used in part: "1 2" gives a zero offset and "90
  // 0" no turn.
  const struct {
    const char* position;
    const char* rotate;
    Ogre::Vector3 offset, up;
  } rows[] = {
      {"0 1.5 0", "90 0 0", Ogre::Vector3(0, 1.5f, 0), Ogre::Vector3::UNIT_Z},
      {"0 1.5 0", "90 0", Ogre::Vector3(0, 1.5f, 0), Ogre::Vector3::UNIT_Y},
      {"1 2", "0 0 90", Ogre::Vector3::ZERO, Ogre::Vector3::NEGATIVE_UNIT_X},
  };
  for (const auto& r : rows) {
    Ogre::SceneNode* node = effects->createDecoration({"fire", r.position, r.rotate});
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->numChildren(), 1u);
    Ogre::SceneNode* child = static_cast<Ogre::SceneNode*>(node->getChild(0));
    EXPECT_TRUE(child->getPosition().positionEquals(r.offset, 1e-4f)) << r.position;
    EXPECT_TRUE((child->getOrientation() * Ogre::Vector3::UNIT_Y).positionEquals(r.up, 1e-4f)) << r.rotate;
    ParticleSystem* ps = systemOn(child);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isRunning());
    // The count is taken while the system lives, so a drop of one shows that destroying the node
    // also destroys its particle system.
    const size_t before = systemCount();
    effects->destroyDecoration(node);
    EXPECT_EQ(systemCount(), before - 1);
  }
  EXPECT_EQ(effects->createDecoration({"fire", ""}), nullptr);
  EXPECT_EQ(effects->createDecoration({"ghost", "", ""}), nullptr);
  Ci::IDecorationFactory* nodes = avatarSystem()->getDecorationFactory("cameranode");
  Ogre::SceneNode* n = nodes->createDecoration({});
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->numAttachedObjects(), 0u);
  nodes->destroyDecoration(n);
}

TEST_F(ActorGl, TheBarycenterFollowsHipAndFoot) {
  CActor* actor = enter({1}, {32});
  scene->startSingAt(0, 3, 1);
  scene->update(0.0f);
  scene->update(0.5f);
  render(1);
  const std::vector<Ci::_tDecoration>& list = actor->getAvatar()->getDecorationList();
  ASSERT_EQ(list.size(), 1u);
  Ogre::SkeletonInstance* skeleton = skin(actor)->getSkeleton();
  const Ogre::Vector3 hip = skeleton->getBone("Bip01")->_getDerivedPosition();
  const Ogre::Vector3 foot = skeleton->getBone("dummy_foot")->_getDerivedPosition();
  // With hip.x near 0, a node that never moved could pass the x comparison below. The expected
  // point takes x and z from the hip and y from the foot.
  EXPECT_GT(std::abs(hip.x), 0.1f);  // the animation moved the hip
  EXPECT_TRUE(list[0].node->getPosition().positionEquals(Ogre::Vector3(hip.x, foot.y, hip.z), 1e-4f));
}

TEST_F(ActorGl, TheBarycenterStaysPutWithoutTheFootBone) {
  CActor* actor = scene->enterStage("club", "nofoot", {1}, {32});
  ASSERT_NE(actor, nullptr);
  scene->startSingAt(0, 3, 1);
  const std::vector<Ci::_tDecoration>& list = actor->getAvatar()->getDecorationList();
  ASSERT_EQ(list.size(), 1u);
  // This guards the premise: with the foot bone present, the node would be moved. The position 5,
  // 6, 7 is a marker, compared exactly because the node must not be written at all.
  ASSERT_FALSE(skin(actor)->getSkeleton()->hasBone("dummy_foot"));
  list[0].node->setPosition(5, 6, 7);
  scene->update(0.0f);
  scene->update(0.5f);
  render(1);
  EXPECT_EQ(list[0].node->getPosition(), Ogre::Vector3(5, 6, 7));
}

// The listener is called by hand to tell the render groups apart. The marker 9, 9, 9 must survive
// the group before the main one and be overwritten in the main one.
TEST_F(ActorGl, DecorationsArePlacedForTheMainGroupOnlyAndActorsDestroyed) {
  CActor* actor = enter({1}, {30});
  scene->startSing(false, 0);
  ASSERT_EQ(actor->getAvatar()->getDecorationList().size(), 1u);
  Ogre::SceneNode* node = actor->getAvatar()->getDecorationList()[0].node;
  node->setPosition(9, 9, 9);
  bool skip = false;
  actors().renderQueueStarted(Ogre::RENDER_QUEUE_MAIN - 10, "", skip);
  EXPECT_EQ(node->getPosition(), Ogre::Vector3(9, 9, 9));
  actors().renderQueueStarted(Ogre::RENDER_QUEUE_MAIN, "", skip);
  EXPECT_NE(node->getPosition(), Ogre::Vector3(9, 9, 9));
  // OGRE leaves out the queue when a listener sets this flag, so it must come back false for the
  // group to be drawn.
  EXPECT_FALSE(skip);

  // destroyActor leaves no current actor, whichever it deletes.
  CActor* other = actors().createActor("xiawa", {1}, {});
  ASSERT_EQ(actors().getActors().size(), 2u);
  actors().destroyActor(other);
  EXPECT_EQ(actors().getCurrentActor(), nullptr);
  EXPECT_EQ(actors().getActors().size(), 1u);
  // Deleting the other actor cleared the current one too, so the survivor has to be made current
  // again before the second case can show anything.
  actors().setCurrentActor(actor);
  actors().destroyActor(actor);
  EXPECT_EQ(actors().getCurrentActor(), nullptr);
  EXPECT_TRUE(actors().getActors().empty());
  // With no current actor leaveStage returns -1. Here the scene must cope with its actor having
  // been deleted through the manager.
  EXPECT_EQ(scene->leaveStage(), -1);
}

class SceneSlots : public ActorGl {};

// A separate scene is needed to pass in a listener that counts onSingReady. The count ends at 3:
// the deferred start, the start in mode 1, and the start released by a cue.
TEST_F(SceneSlots, ADeferredStartWithTheActorHiddenCompletesInUpdate) {
  int ready = 0;
  struct Counting : Listener {
    int* n;
    void onSingReady() override { ++*n; }
  } counting;
  counting.n = &ready;
  // The listener is declared before the scene that keeps using it, so it is destroyed after it.
  CScene own(&counting, m_dir.file("App/bin/lumora"));
  scene->destroy();
  own.create(app);
  // The third flag is the actor's. With it at 0 there is no cue to wait for, and the first update
  // completes the deferred start.
  const unsigned char hidden[4] = {1, 1, 0, 1};
  own.setShowFlags(hidden);
  own.enterStage("club", "xiawa", {1}, {});
  own.startSing(true, 1);
  EXPECT_TRUE(own.isStartPending());
  EXPECT_EQ(ready, 0);
  own.update(0.1f);
  EXPECT_FALSE(own.isStartPending());
  EXPECT_TRUE(own.isSinging());
  EXPECT_EQ(ready, 1);
  own.update(0.1f);
  EXPECT_EQ(ready, 1);
  // startSingAt: mode 1 calls at once, mode 0 does not.
  own.startSingAt(1, 0, 0);
  EXPECT_EQ(ready, 2);
  own.startSingAt(0, 0, 0);
  EXPECT_EQ(ready, 2);
  // The actor shown: the deferred start waits for a cue.
  const unsigned char shown[4] = {1, 1, 1, 1};
  own.setShowFlags(shown);
  own.enterStage("club", "xiawa", {1}, {});
  own.startSing(true, 1);
  // The same step that completed the hidden case leaves this start pending. The cue pushed next
  // releases it and makes the controller cue-driven.
  own.update(0.1f);
  EXPECT_TRUE(own.isStartPending());
  _tAnimInfoPack cue;
  cue.name = "a";
  own.pushActionCue(cue);
  own.update(0.1f);
  EXPECT_FALSE(own.isStartPending());
  EXPECT_EQ(ready, 3);
  CActorState& c = *own.getCurrentActor()->getController();
  EXPECT_EQ(c.getCueDriven(), 1);
  EXPECT_TRUE(c.isRunning());
  // setActionCues on a running cue-driven controller.
  _tPlayAnimInfo b;
  b.name = "b";
  b.num = 2;
  // The flag is cleared first so that the true below comes from setActionCues. The queue holds 2
  // because an entry is queued once per repeat and b.num is 2.
  c.setRestart(false);
  own.setActionCues({b});
  EXPECT_TRUE(c.getRestart());
  EXPECT_EQ(c.getQueue().size(), 2u);
  // Not on a phase-driven one.
  own.startSingAt(0, 0, 0);
  own.setActionCues({b});
  EXPECT_TRUE(c.getQueue().empty());
  own.leaveStage();
  EXPECT_EQ(own.getCurrentActor(), nullptr);
  own.destroy();
}

// The first argument is the effect's id, the second a key. The first call with a key adds a
// decoration and a repeat reuses it. Nothing is added before the actor has started, for an unknown
// id or while gifts are hidden.
TEST_F(SceneSlots, GiftEffects) {
  scene->showGiftEffect(9, 1);  // before any sing start
  EXPECT_EQ(systemCount(), 0u);
  CActor* actor = enter({1}, {});
  scene->showGiftEffect(9, 1);
  EXPECT_EQ(systemCount(), 0u);
  scene->startSing(false, 0);
  const size_t stageSystems = systemCount();
  scene->showGiftEffect(8, 1);  // unknown id
  EXPECT_EQ(systemCount(), stageSystems);
  scene->showGiftEffect(9, 1);
  ASSERT_EQ(systemCount(), stageSystems + 1);
  ASSERT_EQ(actor->getAvatar()->getDecorationList().size(), 1u);
  Ogre::SceneNode* node = actor->getAvatar()->getDecorationList()[0].node;
  ParticleSystem* ps = systemOn(static_cast<Ogre::SceneNode*>(node->getChild(0)));
  ASSERT_NE(ps, nullptr);
  // A later call restarts systems run over 0.5 s, and adds nothing.
  render(8);
  // The restart depends on this age, so without the check a system still under 0.5 s would pass
  // the comparison below with no restart at all.
  ASSERT_GT(ps->getTimeElapsedSinceStart(), 0.5f);
  scene->showGiftEffect(9, 1);
  EXPECT_EQ(actor->getAvatar()->getDecorationList().size(), 1u);
  EXPECT_LT(ps->getTimeElapsedSinceStart(), 0.5f);
  EXPECT_TRUE(ps->isRunning());
  // Another key: another decoration.
  scene->showGiftEffect(9, 2);
  EXPECT_EQ(actor->getAvatar()->getDecorationList().size(), 2u);
  // Gifts hidden: nothing.
  const unsigned char noGifts[4] = {1, 0, 1, 1};
  scene->setShowFlags(noGifts);
  scene->startSing(false, 0);
  // The count is read after the new start, because starting may itself change the list.
  const size_t count = actor->getAvatar()->getDecorationList().size();
  scene->showGiftEffect(9, 3);
  EXPECT_EQ(actor->getAvatar()->getDecorationList().size(), count);
  // After leaveStage the first call adds again.
  const unsigned char all[4] = {1, 1, 1, 1};
  scene->setShowFlags(all);
  scene->leaveStage();
  actor = enter({1}, {});
  scene->startSing(false, 0);
  // Leaving the stage forgets the keys, so (9, 1) is new for this actor and not a restart of the
  // earlier effect.
  scene->showGiftEffect(9, 1);
  EXPECT_EQ(actor->getAvatar()->getDecorationList().size(), 1u);
}

}  // namespace
