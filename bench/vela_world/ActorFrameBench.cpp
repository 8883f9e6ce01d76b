// One frame of a singing actor through the scene (the actor manager's update and the
// placement at the start of the main render queue group) beside the avatar system's
// updateAvatar and updateDecoration called directly. The paper dolls, which need a
// render system, are timed with the stage views on GL (StageViewBench).
#include <filesystem>
#include <fstream>
#include <memory>

#include <benchmark/benchmark.h>

#include <Ogre.h>

#include "MedianRatio.h"
#include "OgreFixture.h"
#include "stagecore/IAvatarSystem.h"
#include "support/TempDir.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/Scene.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override {}
};

// A scene over a configuration of one avatar wearing the generated body, singing "A"
// and "B" with a decoration on the box centre.
struct Singer {
  Singer() {
    avatar_test::Engine::get();
    Ogre::Root& root = Ogre::Root::getSingleton();
    if (!root.hasSceneManager("scenemgr_main")) {
      Ogre::SceneManager* sm =
          root.createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "scenemgr_main");
      sm->getRootSceneNode()->createChildSceneNode("scenenode_main");
    }
    const std::string config = dir.path() + "/media/Sonara/config/";
    std::filesystem::create_directories(config);
    std::ofstream(config + "avatarconfig.xml")
        << "<AvatarConfig><PartList><Part Name='body'/></PartList>"
           "<AvatarList><Avatar FileName='singer.xml'/></AvatarList>"
           "<AnimList><Anim FileName='singer_anim.xml'/></AnimList></AvatarConfig>";
    std::ofstream(config + "singer.xml")
        << "<Avatar Name='singer'><PartList><Part ID='1' File='" << avatar_test::kMeshFile
        << "' Part='body'/></PartList><DecorationList>"
           "<Decoration ID='2' Link='center' FileType='cameranode' File=''><Position/><Rotate/></Decoration>"
           "<Decoration ID='3' Link='center' FileType='entity' File='"
        << avatar_test::kMeshFile
        << "'><Position/><Rotate/></Decoration>"
           "</DecorationList></Avatar>";
    std::ofstream(config + "singer_anim.xml")
        << "<AnimModule Name='singer'><AnimList>"
           "<Anim Name='A' File='"
        << avatar_test::kSkeletonFile << "' MoveDir='' ActorDir=''/><Anim Name='B' File='" << avatar_test::kSkeletonFile
        << "' MoveDir='' ActorDir=''/></AnimList><AnimCfgList>"
           "<AnimCfg Type='sing_middle_normal'><Anim Name='A' Num='1'/><Anim Name='B' Num='2'/></AnimCfg>"
           "<AnimCfg Type='paperdoll_idle'><Anim Name='B' Num='1'/></AnimCfg>"
           "</AnimCfgList></AnimModule>";
    scene.reset(new CScene(&listener, dir.path() + "/App/bin/lumora"));
    scene->create(nullptr);
    scene->enterStage("none", "singer", {1}, {2});
    scene->startSingAt(0, 2, 1);
  }
  ~Singer() { scene->destroy(); }

  testsupport::TempDir dir{"vela_world_bench"};
  Listener listener;
  std::unique_ptr<CScene> scene;
};

void BM_SceneFrame(benchmark::State& state) {
  Singer singer;
  CActorMgr& actors = *singer.scene->getActorMgr();
  bool skip = false;
  for (auto _ : state) {
    singer.scene->update(kStep);
    actors.renderQueueStarted(Ogre::RENDER_QUEUE_MAIN, "", skip);
  }
}
BENCHMARK(BM_SceneFrame);

void BM_AvatarSystemDirect(benchmark::State& state) {
  Singer singer;
  Ci::IAvatarSystem& system = *singer.scene->getActorMgr()->getAvatarSystem();
  singer.scene->update(kStep);  // the first animation plays
  for (auto _ : state) {
    system.updateAvatar(kStep);
    system.updateDecoration();
  }
}
BENCHMARK(BM_AvatarSystemDirect);

}  // namespace

int main(int argc, char** argv) {
  // The scene adds its controller and flag checks to the avatar system's own work.
  return benchratio::RunAndCompare(argc, argv, {{"BM_SceneFrame_median", "BM_AvatarSystemDirect_median", 2.4}});
}
