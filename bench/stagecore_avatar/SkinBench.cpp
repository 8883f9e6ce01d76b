// Dressing 20 avatars in three shared part meshes, next to creating the same
// 60 entities directly through the scene manager. The ratio is the price of the
// material copies, the skeleton sharing and the edge-list check.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "SkinRig.h"

namespace {

using avatar_test::SkinRig;

constexpr int kAvatars = 20;
const char* const kParts[][2] = {{"body", "part_torso"}, {"head", "part_head"}, {"leg", "part_legs"}};

void BM_DressAvatars(benchmark::State& state) {
  SkinRig rig;
  std::vector<Ci::CAvatar*> avatars;
  for (auto _ : state) {
    for (int i = 0; i < kAvatars; ++i) {
      Ci::CAvatar* a = rig.add();
      for (const auto& p : kParts) a->getAvatarState()->setSkin(p[0], p[1]);
      avatars.push_back(a);
    }
    state.PauseTiming();
    for (Ci::CAvatar* a : avatars) rig.remove(a);
    avatars.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAvatars * 3);
}
BENCHMARK(BM_DressAvatars);

void BM_CreateEntitiesDirect(benchmark::State& state) {
  SkinRig rig;
  std::vector<Ogre::SceneNode*> nodes;
  std::vector<Ogre::Entity*> entities;
  int serial = 0;
  for (auto _ : state) {
    for (int i = 0; i < kAvatars; ++i) {
      Ogre::SceneNode* node = rig.parent->createChildSceneNode();
      for (const auto& p : kParts) {
        Ogre::Entity* e = rig.sceneMgr->createEntity("direct" + std::to_string(++serial), std::string(p[1]) + ".mesh");
        node->attachObject(e);
        entities.push_back(e);
      }
      nodes.push_back(node);
    }
    state.PauseTiming();
    for (Ogre::Entity* e : entities) rig.sceneMgr->destroyEntity(e);
    for (Ogre::SceneNode* n : nodes) rig.sceneMgr->destroySceneNode(n);
    entities.clear();
    nodes.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAvatars * 3);
}
BENCHMARK(BM_CreateEntitiesDirect);

}  // namespace
