// updateAvatar of 50 avatars in a cross-fade, next to advancing the same
// animation states with Ogre::AnimationState::addTime.
#include <vector>

#include <benchmark/benchmark.h>

#include "AvatarRig.h"

namespace {

using avatar_test::Engine;
using avatar_test::kMeshFile;

constexpr int kAvatars = 50;
constexpr float kStep = 0.0001f;
// A 2 s cross-fade at kStep per update lasts 20000 updates; restart well before.
constexpr int kRestartEvery = 15000;

struct Crowd {
  Crowd() {
    sceneMgr = Engine::get().sceneMgr();
    parent = sceneMgr->getRootSceneNode()->createChildSceneNode();
    system = static_cast<Ci::CAvatarSystem*>(CreateAvatarSystem(sceneMgr, parent, "avatar"));
    system->setAnimTrans(Ci::ANIM_TRANS_BLEND);
    for (int i = 0; i < kAvatars; ++i) {
      Ci::IAvatarState* s = system->createAvatar();
      Ci::CAvatar* a = static_cast<Ci::CAvatarState*>(s)->getAvatar();
      Ogre::Entity* e = sceneMgr->createEntity(kMeshFile);
      a->getAvatarNode()->attachObject(e);
      a->setSkinSource(e);
      states.push_back(s);
      entities.push_back(e);
    }
  }
  ~Crowd() {
    for (Ci::IAvatarState* s : states) system->destroyAvatar(s);
    DestroyAvatarSystem(system);
    for (Ogre::Entity* e : entities) sceneMgr->destroyEntity(e);
    sceneMgr->destroySceneNode(parent);
  }
  void startCrossFade() {
    for (Ci::IAvatarState* s : states) {
      s->stop();
      s->play("A", false, 0.0f);
      s->play("B", false, 2.0f);
    }
  }

  Ogre::SceneManager* sceneMgr;
  Ogre::SceneNode* parent;
  Ci::CAvatarSystem* system;
  std::vector<Ci::IAvatarState*> states;
  std::vector<Ogre::Entity*> entities;
};

void BM_UpdateAvatarCrossFade(benchmark::State& state) {
  Crowd crowd;
  crowd.startCrossFade();
  int n = 0;
  for (auto _ : state) {
    crowd.system->updateAvatar(kStep);
    if (++n == kRestartEvery) {
      state.PauseTiming();
      crowd.startCrossFade();
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kAvatars);
}
BENCHMARK(BM_UpdateAvatarCrossFade);

void BM_AddTimeDirect(benchmark::State& state) {
  Crowd crowd;
  crowd.startCrossFade();
  std::vector<Ogre::AnimationState*> anims;
  for (Ogre::Entity* e : crowd.entities) {
    anims.push_back(e->getAnimationState("A"));
    anims.push_back(e->getAnimationState("B"));
  }
  for (auto _ : state) {
    for (Ogre::AnimationState* a : anims) a->addTime(kStep);
    benchmark::DoNotOptimize(anims.front()->getTimePosition());
  }
  state.SetItemsProcessed(state.iterations() * kAvatars);
}
BENCHMARK(BM_AddTimeDirect);

}  // namespace

BENCHMARK_MAIN();
