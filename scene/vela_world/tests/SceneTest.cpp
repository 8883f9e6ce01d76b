// The scene object without a display: folders, create and destroy, show flags, the
// configuration it reads.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "scene/SceneResource.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/Scene.h"

namespace {

// Exercises the scene without an engine: create gets a null application, and only files, flags and
// log lines are looked at. The constructor works out the configuration folder from the program's
// path, create reads that folder into the resource store, and destroy ends this again. Show flags
// wait as pending values until a sing start applies them. The fixture builds the folder tree in a
// temporary place and records the log, so a test can count how often create and destroy ran.
TEST(SceneFolders, FromTheProgramFile) {
  const struct {
    const char* program;
    const char* media;
    const char* config;
  } cases[] = {
      {"/games/App/bin/lumora", "/games/media/Sonara", "/games/media/Sonara/config"},
      {"/games/./App/bin/./lumora", "/games/media/Sonara", "/games/media/Sonara/config"},
      {"/games/App/bin/release/../lumora", "/games/media/Sonara", "/games/media/Sonara/config"},
      {"C:\\Games\\App\\bin\\client.exe", "C:/Games/media/Sonara", "C:/Games/media/Sonara/config"},
  };
  // The path is tidied first, then the file name and two folders are dropped:
  // "/games/App/bin/release/../lumora" becomes "/games/App/bin/lumora" and then "/games", to which
  // "media/Sonara" is added. Counting folders before resolving ".." would end one level too low.
  // Backslashes become slashes and a drive letter is kept.
  for (const auto& c : cases) {
    std::string media, config;
    CScene::locate(c.program, media, config);
    EXPECT_EQ(media, c.media) << c.program;
    EXPECT_EQ(config, c.config) << c.program;
  }
}

// Counts the ready calls and ignores scene events, so a test can tell which sing start announces
// itself.
class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override { ++ready; }
  int ready = 0;
};

class SceneObject : public ::testing::Test {
 protected:
  // The files lie where the scene will look when its program is App/bin/lumora in the same
  // temporary folder, so the tree and program() have to be changed together.
  SceneObject() {
    m_dir.write("media/Sonara/config/avatarconfig.xml",
                "<AvatarConfig><PartList><Part Name='hair'/></PartList>"
                "<LinkList><Link Name='hand' BoneName='Bip01 R Hand'/></LinkList>"
                "<AvatarList><Avatar FileName='girl.xml'/></AvatarList>"
                "<AnimList><Anim FileName='girl_anim.xml'/></AnimList></AvatarConfig>");
    m_dir.write("media/Sonara/config/girl.xml", "<Avatar Name='girl'/>");
    m_dir.write("media/Sonara/config/girl_anim.xml",
                "<AnimModule Name='girl'><AnimCfgList><AnimCfg Type='sing'><Anim Name='idle' Num='1'/></AnimCfg>"
                "</AnimCfgList></AnimModule>");
    // Lists b.xml before a.xml, so that keeping the order of the list can be told from sorting by
    // name.
    m_dir.write("media/Sonara/config/stageconfig.xml",
                "<StageList><Stage Name='b.xml'/><Stage Name='a.xml'/></StageList>");
    m_dir.write("media/Sonara/config/a.xml", "<Stage Name='alpha' NameMore='' ImgName='' Id='2'/>");
    m_dir.write("media/Sonara/config/b.xml", "<Stage Name='beta' NameMore='' ImgName='' Id='1'/>");
    m_dir.write("media/Sonara/config/cameraconfig.xml",
                "<CameraCfg><Camera Type='trackfix' Priority='1'/></CameraCfg>");
    m_dir.write("media/Sonara/config/item_gift.xml", "<GiftList><Gift ID='9'/></GiftList>");
    m_log.lines().clear();  // the registry's own line
  }
  std::string program() const { return m_dir.file("App/bin/lumora"); }
  // Compares the whole line including prefix and line end, so a longer line that merely contains
  // the text is not counted.
  int linesWith(const std::string& text) {
    int n = 0;
    for (const testlog::Line& l : m_log.lines()) n += l.text == "<0>scene ：" + text + "\n";
    return n;
  }

  testlog::Scope m_log;
  worldtest::TempFolder m_dir;
  Listener m_listener;
};

TEST_F(SceneObject, CreateReadsTheConfigurationFolder) {
  CScene* scene = new CScene(&m_listener, program());
  // The folder is already known before create, since the constructor derives it from the program's
  // path.
  EXPECT_EQ(scene->getConfigFolder(), m_dir.path() + "/media/Sonara/config");
  scene->create(nullptr);
  ASSERT_EQ(scene->getStageList()->size(), 2u);
  // Stages keep the order of stageconfig.xml: b.xml comes first, so "beta" stands before "alpha".
  EXPECT_EQ((*scene->getStageList())[0].name, "beta");
  EXPECT_EQ((*scene->getStageList())[1].name, "alpha");
  ASSERT_TRUE(scene->getStageInfo(2));
  // The lookup goes by the Id in the stage's file and not by position: 2 finds "alpha", which is
  // at index 1.
  EXPECT_EQ(scene->getStageInfo(2)->name, "alpha");
  EXPECT_EQ(scene->getStageInfo(3), nullptr);
  CResMgr* res = scene->getResMgr();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->getResCamera()->getCameraNum(), 1u);
  EXPECT_TRUE(res->getResItemGift()->getItemGift(9));
  EXPECT_TRUE(res->getResAvatarMgr()->getResAvatar("girl", false));
  EXPECT_EQ(res->getResAvatarMgr()->getAvatarPartList().size(), 1u);
  scene->reserved(1, 2);
  EXPECT_EQ(linesWith("CScene::create() 开始创建"), 1);
  EXPECT_EQ(linesWith("CScene::create() 完成创建"), 1);
  // The scene was made with new and the test does not delete it itself; destroyScene takes it
  // over, and the pointer is not used afterwards.
  destroyScene(scene);
  EXPECT_EQ(linesWith("CScene::destroy() 开始销毁"), 1);
  EXPECT_EQ(linesWith("CScene::destroy() 完成销毁"), 1);
  destroyScene(nullptr);
}

TEST_F(SceneObject, DestroyTwiceLogsOnce) {
  CScene scene(&m_listener, program());
  scene.create(nullptr);
  scene.destroy();
  scene.destroy();
  EXPECT_FALSE(scene.isCreated());
  EXPECT_EQ(linesWith("CScene::destroy() 开始销毁"), 1);
  EXPECT_EQ(linesWith("CScene::destroy() 完成销毁"), 1);
  // Two lines from create and two from the first destroy; the second destroy adds none. The count
  // is taken before the scene's destructor runs.
  EXPECT_EQ(m_log.lines().size(), 4u);
}

TEST_F(SceneObject, ASecondCreateReadsIntoAnEmptyStore) {
  CScene scene(&m_listener, program());
  scene.create(nullptr);
  // The shared pointer keeps this avatar alive after the store it came from has been emptied.
  boost::shared_ptr<CResAvatar> held = scene.getResMgr()->getResAvatarMgr()->getResAvatar("girl", false);
  ASSERT_TRUE(held);
  // Creating again first destroys what is there, hence one destroy line and two finished creates.
  // If the store were not emptied, the list below would hold 4 stages instead of 2, and cameras
  // and parts would double from 1 to 2.
  scene.create(nullptr);
  EXPECT_EQ(linesWith("CScene::destroy() 开始销毁"), 1);
  EXPECT_EQ(linesWith("CScene::create() 完成创建"), 2);
  CResMgr& res = *scene.getResMgr();
  EXPECT_EQ(scene.getStageList()->size(), 2u);
  EXPECT_EQ(res.getResCamera()->getCameraNum(), 1u);
  EXPECT_EQ(res.getResAvatarMgr()->getAvatarPartList().size(), 1u);
  boost::shared_ptr<CResAvatar> girl = res.getResAvatarMgr()->getResAvatar("girl", false);
  ASSERT_TRUE(girl);
  ASSERT_TRUE(girl->getPlayAnimUnitList("sing"));
  EXPECT_EQ(girl->getPlayAnimUnitList("sing")->size(), 1u);
  // The caller's copy of the first avatar stays as it was.
  ASSERT_TRUE(held->getPlayAnimUnitList("sing"));
  // Still 1: the second read filled a new avatar and did not add to the one held here.
  EXPECT_EQ(held->getPlayAnimUnitList("sing")->size(), 1u);
}

TEST_F(SceneObject, ShowFlagsApplyAtTheNextSingStart) {
  const struct {
    unsigned char flags[4];  // particles, gifts, actor, stage
    bool particles, gifts, actor, stage;
  } cases[] = {
      {{1, 1, 0, 1}, false, false, false, false},
      {{0, 1, 1, 1}, false, true, true, true},
      {{1, 1, 1, 0}, false, false, true, false},
      {{1, 0, 1, 1}, true, false, true, true},
  };
  // The flags depend on each other. With the actor off, the first row turns everything off
  // although the other three are set; with only the stage off, the third row also loses particles
  // and gifts. The second and fourth rows change just the flag that is zero.
  for (const auto& c : cases) {
    CScene scene(&m_listener, program());
    scene.setShowFlags(c.flags);
    const CScene::ShowFlags& p = scene.pendingFlags();
    EXPECT_EQ(p.particles, c.particles);
    EXPECT_EQ(p.gifts, c.gifts);
    EXPECT_EQ(p.actor, c.actor);
    EXPECT_EQ(p.stage, c.stage);
    // A reference taken before the sing start, so the checks after it see the new values. Until
    // then a new scene has all four applied as on, whatever is pending.
    const CScene::ShowFlags& a = scene.appliedFlags();
    EXPECT_TRUE(a.particles && a.gifts && a.actor && a.stage);
    scene.startSing(false, 100);
    EXPECT_EQ(a.particles, c.particles);
    EXPECT_EQ(a.gifts, c.gifts);
    EXPECT_EQ(a.actor, c.actor);
    EXPECT_EQ(a.stage, c.stage);
  }
  CScene scene(&m_listener, program());
  const unsigned char off[4] = {0, 0, 0, 0};
  scene.setShowFlags(off);
  scene.startSingAt(0, 100, 0);
  // With a first argument of 0 the listener is not told; the call with 1 below brings the count to
  // one.
  EXPECT_EQ(m_listener.ready, 0);
  scene.startSingAt(1, 100, 0);
  EXPECT_FALSE(scene.appliedFlags().actor);
  EXPECT_EQ(m_listener.ready, 1);
  EXPECT_TRUE(scene.isSinging());
  // Without a stage the result is -1, yet singing still ends.
  EXPECT_EQ(scene.leaveStage(), -1);
  EXPECT_FALSE(scene.isSinging());
  // create was not called on this scene; entering a stage then gives null.
  EXPECT_EQ(scene.enterStage("alpha", "girl", {}, {}), nullptr);
}

}  // namespace
