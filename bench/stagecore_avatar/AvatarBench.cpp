// updateAvatar of 50 avatars in a cross-fade, next to the same work done with
// OGRE alone: the fading state advanced with Ogre::AnimationState::addTime and
// both weights set from its position, with the same hand-over at the end.
#include <vector>

#include <benchmark/benchmark.h>

#include "AvatarRig.h"
#include "MedianRatio.h"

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

// The cross-fade of one avatar written straight over OGRE's animation states.
struct BareFade {
  Ogre::AnimationState* current;
  Ogre::AnimationState* next;
  float start, duration;

  void update(float seconds) {
    if (!next) {
      current->addTime(seconds);
      return;
    }
    current->addTime(seconds);
    const float t = current->getTimePosition(), length = current->getLength(), end = start + duration;
    if (duration <= 0.0f || t - end > 0.000001f || length - t < 0.000001f) {
      current->setEnabled(false);
      current->setWeight(1.0f);
      current->setTimePosition(0.0f);
      current = next;
      next = nullptr;
      current->setWeight(1.0f);
      return;
    }
    const float w = (end - t) / duration;
    current->setWeight(w);
    next->setWeight(1.0f - w);
  }
};

void BM_BareOgreCrossFade(benchmark::State& state) {
  Crowd crowd;
  std::vector<BareFade> fades;
  auto restart = [&] {
    // The avatars' own players set the states up exactly as on the measured side.
    crowd.startCrossFade();
    fades.clear();
    for (Ogre::Entity* e : crowd.entities) {
      Ogre::AnimationState* a = e->getAnimationState("A");
      const float length = a->getLength();
      fades.push_back({a, e->getAnimationState("B"), 0.0f, length < 2.0f ? length : 2.0f});
    }
  };
  restart();
  int n = 0;
  for (auto _ : state) {
    for (BareFade& f : fades) f.update(kStep);
    if (++n == kRestartEvery) {
      state.PauseTiming();
      restart();
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kAvatars);
}
BENCHMARK(BM_BareOgreCrossFade);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_UpdateAvatarCrossFade_median", "BM_BareOgreCrossFade_median", 2.0},
                                    {"BM_DressAvatars_median", "BM_CreateEntitiesDirect_median", 7.5}});
}
