// The editing tool on the engine: console commands over "toolsconfig.xml" in the
// program's folder, the stage and avatar they show on the login screen, saving, and the
// singer's camera and gift effects when the tool replaces the singer.
#include "ActorFixture.h"

#include "basekit/testing/DeepXml.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/IAvatarSystem.h"
#include "support/TempDir.h"
#include "vela_world/Camera.h"
#include "vela_world/CameraMgr.h"
#include "vela_world/Stage.h"
#include "vela_world/StageMgr.h"
#include "vela_world/StageRenderTarget.h"
#include "vela_world/ToolsMgr.h"

#include <tinyxml.h>

namespace {

using namespace worldtest;

// Drives the editing tool by sending console lines to a scene built on small fixture files, then
// checks three places: the tool's configuration in memory, the stage and singer the scene shows,
// and the text of toolsconfig.xml. ToolsGl writes the avatar, stage, camera and gift files and
// builds the login windows; its short helpers send a line and look up the result. A command
// usually replaces the singer, so tests fetch it again after each one. Configuration changes reach
// the disk on "save", and some tests open a second scene on the same program folder to read the
// file afresh or to save over changed text.
typedef std::vector<uint32_t> Ids;

// Compared with the written file character by character, so line breaks, double quotes and element
// order all count. It also serves as valid input where a broken file is mended. Its part and
// decoration ids must exist in the fixture avatars below, or showing the default would not give
// the expected lists.
const char* const kDefault =
    "<Tools>\n<CurStage Name=\"stage0012\"/>\n<CurAvatar Name=\"xiawa\"/>\n<AvatarList Name=\"xiawa\">\n"
    "<Avatar Name=\"xiawa\">\n<Skin ID=\"1\"/>\n<Action Name=\"sing_slow_poor\"/>\n<PartList>\n"
    "<Part ID=\"1\"/>\n<Part ID=\"5\"/>\n<Part ID=\"71\"/>\n<Part ID=\"72\"/>\n<Part ID=\"73\"/>\n<Part ID=\"74\"/>\n"
    "</PartList>\n<DecorationList>\n<Decoration ID=\"1\"/>\n<Decoration ID=\"13\"/>\n<Decoration ID=\"16\"/>\n"
    "<Decoration ID=\"17\"/>\n<Decoration ID=\"18\"/>\n<Decoration ID=\"19\"/>\n</DecorationList>\n</Avatar>\n"
    "<Avatar Name=\"yadang\">\n<Skin ID=\"1\"/>\n<Action Name=\"prelude_slow\"/>\n<PartList>\n"
    "<Part ID=\"1\"/>\n<Part ID=\"5\"/>\n<Part ID=\"67\"/>\n<Part ID=\"68\"/>\n<Part ID=\"69\"/>\n<Part ID=\"70\"/>\n"
    "</PartList>\n<DecorationList>\n<Decoration ID=\"5\"/>\n</DecorationList>\n</Avatar>\n</AvatarList>\n</Tools>\n";

// The slot comes before the file in the arguments but after it in the XML: part(5, "hair",
// "hair.mesh") gives <Part ID='5' File='hair.mesh' Part='hair'/>.
std::string part(int id, const char* slot, const char* file) {
  return "<Part ID='" + std::to_string(id) + "' File='" + file + "' Part='" + slot + "'/>";
}

// The entries differ only in their id. They all hang on the link 'hand', which has to stay in the
// LinkList of avatarconfig.xml. An empty list gives an empty DecorationList element.
std::string decorations(const std::vector<int>& ids) {
  std::string xml = "<DecorationList>";
  for (int id : ids)
    xml += "<Decoration ID='" + std::to_string(id) +
           "' Link='hand' FileType='entity' File='Mic'><Position/><Rotate/></Decoration>";
  return xml + "</DecorationList>";
}

class ToolsGl : public ActorGl {
 protected:
  // The base files are written first and the ones here after them. m_cameras is read during this
  // call, so a derived fixture has to set it before calling up.
  void writeConfig() override {
    ActorGl::writeConfig();
    // 'gloves' is a slot that no default record wears; the test for a part of an unworn slot needs
    // it.
    writeFile("avatarconfig.xml",
              "<AvatarConfig><PartList><Part Name='body'/><Part Name='hair'/><Part Name='coat'/><Part Name='pants'/>"
              "<Part Name='shoes'/><Part Name='hat'/><Part Name='gloves'/></PartList>"
              "<LinkList><Link Name='hand' BoneName='Bip01'/><Link Name='badorm' BoneName='Bip01'/></LinkList>"
              "<AvatarList><Avatar FileName='xiawa.xml'/><Avatar FileName='yadang.xml'/></AvatarList>"
              "<AnimList><Anim FileName='xiawa_anim.xml'/><Anim FileName='yadang_anim.xml'/></AnimList>"
              "</AvatarConfig>");
    // Hair has two parts, 5 and 2, so that one can replace the other, and part 80 is the only one
    // for the gloves. Decoration 5 is described here but absent from the default record, which
    // leaves it free to be added. Ids 999 and 77 must stay absent, since tests use them as unknown
    // ids.
    writeFile("xiawa.xml", "<Avatar Name='xiawa' Sex='1'><BasicPart/><SkinList/><PartList>" +
                               part(1, "body", "body.mesh") + part(5, "hair", "hair.mesh") +
                               part(2, "hair", "hair2.mesh") + part(71, "coat", "hair2.mesh") +
                               part(72, "pants", "hair.mesh") + part(73, "shoes", "hair2.mesh") +
                               part(74, "hat", "hair.mesh") + part(80, "gloves", "hair.mesh") + "</PartList>" +
                               decorations({1, 13, 16, 17, 18, 19, 5}) + "</Avatar>");
    // Decoration 6 is described but not worn by default; the saving test adds it. The coat, pants,
    // shoes and hat ids differ from those of xiawa, so a part list shows which avatar it came
    // from.
    writeFile("yadang.xml", "<Avatar Name='yadang' Sex='0'><BasicPart/><SkinList/><PartList>" +
                                part(1, "body", "body.mesh") + part(5, "hair", "hair.mesh") +
                                part(67, "coat", "hair2.mesh") + part(68, "pants", "hair.mesh") +
                                part(69, "shoes", "hair2.mesh") + part(70, "hat", "hair.mesh") + "</PartList>" +
                                decorations({5, 6}) + "</Avatar>");
    const std::string anims =
        anim("a", "anim_a.skeleton") + anim("b", "anim_b.skeleton") + anim("c", "anim_c.skeleton");
    // Each unit queues its animation Num times: 'sing_slow_poor' gives "c" and 'prelude_slow'
    // gives "a", "a", "a". The queue alone therefore tells a test which action was applied.
    writeFile("xiawa_anim.xml",
              "<AnimModule Name='xiawa'><AnimList>" + anims +
                  "</AnimList><AnimCfgList><AnimCfg Type='sing_slow_poor'><Anim Name='c' Num='1'/>"
                  "</AnimCfg><AnimCfg Type='prelude_slow'><Anim Name='a' Num='3'/></AnimCfg>"
                  "<AnimCfg Type='mark'><Anim Name='b' Num='2'/></AnimCfg></AnimCfgList></AnimModule>");
    writeFile("yadang_anim.xml", "<AnimModule Name='yadang'><AnimList>" + anims +
                                     "</AnimList><AnimCfgList><AnimCfg Type='prelude_slow'><Anim Name='a' Num='3'/>"
                                     "</AnimCfg><AnimCfg Type='sing_slow_poor'><Anim Name='c' Num='1'/></AnimCfg>"
                                     "</AnimCfgList></AnimModule>");
    // The stages are listed against name order on purpose for the tests: the tool is expected to
    // return "club" before "stage0012", which file order would not give.
    writeFile("stageconfig.xml", "<StageList><Stage Name='stage0012.xml'/><Stage Name='club.xml'/></StageList>");
    // One particle effect with one event: 'x' starts it. Any other event name must leave it alone,
    // and the count of stage particles is expected to be exactly one.
    writeFile("stage0012.xml",
              "<Stage Name='stage0012' NameMore='' ImgName='' Id='12'><ParticleUniverseModule>"
              "<ParticleUniverse FileName='fire'><Position/><Rotate/><EventList><Event Event='x' Action='start'/>"
              "</EventList></ParticleUniverse></ParticleUniverseModule></Stage>");
    writeFile("club.xml", "<Stage Name='club' NameMore='' ImgName='' Id='4'/>");
    writeFile("cameraconfig.xml", "<CameraCfg>" + m_cameras + "</CameraCfg>");
    // Gift 9 hangs on the link 'hand', so it counts as one more decoration on the singer who wears
    // it.
    writeFile("item_gift.xml",
              "<GiftList><Gift ID='9'><Effect Type='pueffect' Link='hand' File='fire'><Position/><Rotate/></Effect>"
              "</Gift></GiftList>");
  }
  void SetUp() override {
    ActorGl::SetUp();
    // The base set-up may skip the test. Returning here leaves m_sheet null, which TearDown uses
    // to know that there are no windows to destroy.
    if (IsSkipped()) return;
    std::error_code ec;
    std::filesystem::create_directories(m_dir.file("App/bin"), ec);  // the program's folder
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    m_sheet = windows.createWindow("DefaultWindow", "toolsgl_sheet");
    Ci::CeguiCompat::setGuiSheet(m_sheet);
    m_frame = windows.createWindow("DefaultWindow", "FrameLogin");
    m_frame->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    // Sizes are pure pixel offsets with a relative share of 0. The 800 pixels here are the
    // numerator of the 800/1024 viewport width checked later, so changing one means changing the
    // other.
    m_frame->setSize(CEGUI::USize(CEGUI::UDim(0, 800), CEGUI::UDim(0, 600)));
    m_sheet->addChild(m_frame);
    m_panel = windows.createWindow("DefaultWindow", "FormLoginPanel");
    m_panel->setSize(CEGUI::USize(CEGUI::UDim(0, 200), CEGUI::UDim(0, 100)));
    m_sheet->addChild(m_panel);
    // Drops what set-up logged, so that a search of the log sees only lines caused by the test
    // itself.
    m_log.lines().clear();
  }
  void TearDown() override {
    // The sheet is taken off the GUI before it is destroyed, so that the GUI does not keep a dead
    // root. Destroying it takes the attached frame and panel with it; CEGUI only queues destroyed
    // windows, and cleanDeadPool frees them before the base tears down.
    if (m_sheet) {
      Ci::CeguiCompat::setGuiSheet(nullptr);
      CEGUI::WindowManager::getSingleton().destroyWindow(m_sheet);
      CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
    ActorGl::TearDown();
  }

  std::string file() { return m_dir.file("App/bin/toolsconfig.xml"); }
  void writeTools(const std::string& xml) { m_dir.write("App/bin/toolsconfig.xml", xml); }
  // The first test relies on an absent file reading as an empty string.
  std::string readTools() { return testsupport::readFile(file()); }
  void tools(const std::string& line) { scene->execToolsCommand(line); }
  CToolsMgr& tool() { return *scene->getToolsMgr(); }
  CToolsConfig& config() { return *tool().getConfig(); }
  // Uses find, so asking for an unknown name gives null and adds no entry to the map.
  const _tToolsAvatar* record(const std::string& name) {
    CToolsConfig::AvatarMap::const_iterator it = config().getAvatars().find(name);
    return it == config().getAvatars().end() ? nullptr : it->second;
  }
  CActor* singer() { return scene->getCurrentActor(); }
  CStage* stage() { return scene->getStageMgr()->getStage(); }
  size_t decorationCount(CActor* actor) { return actor->getAvatar()->getDecorationList().size(); }
  // Copies the queue into a vector, so it can be compared whole, order and repeats included, with
  // a literal list.
  std::vector<std::string> queue(CActor* actor) {
    return std::vector<std::string>(actor->getController()->getQueue().begin(),
                                    actor->getController()->getQueue().end());
  }
  // Checks a complete, started view: the stage, one single actor, and ids in exact order. The
  // decoration count comes from the avatar itself and is compared with the actor's id list, so an
  // id that was noted but not hung is caught. A failed ASSERT here leaves only this helper; the
  // calling test goes on.
  void expectShown(const std::string& stageName, const std::string& avatar, const Ids& parts, const Ids& decos) {
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(stage()->getName(), stageName);
    EXPECT_TRUE(stage()->isStarted());
    CActor* actor = singer();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getAvatarName(), avatar);
    EXPECT_TRUE(actor->isStarted());
    EXPECT_EQ(actor->getPartIds(), parts);
    EXPECT_EQ(actor->getDecorationIds(), decos);
    EXPECT_EQ(decorationCount(actor), decos.size());
    EXPECT_EQ(scene->getActorMgr()->getActors().size(), 1u);
    EXPECT_TRUE(scene->getCameraMgr()->isRunning());
  }

  std::string m_cameras = "<Camera Type='notrackmove' Priority='1'/>";
  CEGUI::Window* m_sheet = nullptr;
  CEGUI::Window* m_frame = nullptr;
  CEGUI::Window* m_panel = nullptr;
};

// The same ids in the same order as the xiawa record in kDefault; both have to change together.
const Ids kXiawaParts = {1, 5, 71, 72, 73, 74};
const Ids kXiawaDecos = {1, 13, 16, 17, 18, 19};

TEST_F(ToolsGl, WithoutAFileTheFirstCommandWritesTheDefaultAndActivates) {
  ASSERT_TRUE(readTools().empty());
  EXPECT_FALSE(tool().isActive());
  tools("tools");  // one word: read and activate
  EXPECT_EQ(readTools(), kDefault);
  EXPECT_TRUE(tool().isLoaded());
  EXPECT_TRUE(tool().isActive());
  EXPECT_EQ(config().getCurrentStage(), "stage0012");
  EXPECT_EQ(config().getCurrentAvatar(), "xiawa");
  ASSERT_EQ(config().getAvatars().size(), 2u);
  const _tToolsAvatar* xiawa = record("xiawa");
  const _tToolsAvatar* yadang = record("yadang");
  ASSERT_TRUE(xiawa && yadang);
  EXPECT_EQ(xiawa->skin, "1");
  EXPECT_EQ(xiawa->action, "sing_slow_poor");
  EXPECT_EQ(xiawa->parts, kXiawaParts);
  EXPECT_EQ(xiawa->decorations, kXiawaDecos);
  EXPECT_EQ(yadang->skin, "1");
  EXPECT_EQ(yadang->action, "prelude_slow");
  EXPECT_EQ(yadang->parts, Ids({1, 5, 67, 68, 69, 70}));
  EXPECT_EQ(yadang->decorations, Ids({5}));
  // Name order, although stageconfig.xml lists "stage0012" first.
  EXPECT_EQ(config().getStageNames(), std::vector<std::string>({"club", "stage0012"}));
  // The view, without a stage yet.
  EXPECT_TRUE(scene->getStageRenderTarget()->isBound());
  EXPECT_EQ(scene->getStageRenderTarget()->getWindow(), m_frame);
  EXPECT_FALSE(m_panel->isVisible());
  // The one-word command binds the view and hides the login panel, but builds no stage; that takes
  // "tools tools".
  EXPECT_EQ(stage(), nullptr);
  // An existing file is not written again.
  tools("tools anything");
  EXPECT_EQ(readTools(), kDefault);
}

TEST_F(ToolsGl, ToolsShowsTheConfiguredStageAndAvatar) {
  tools("tools tools");
  expectShown("stage0012", "xiawa", kXiawaParts, kXiawaDecos);
  // The "sing_slow_poor" unit ("c" once) is queued, the controller runs.
  EXPECT_EQ(queue(singer()), std::vector<std::string>({"c"}));
  EXPECT_TRUE(singer()->getController()->isRunning());
  EXPECT_EQ(scene->getStageRenderTarget()->getWindow(), m_frame);
  EXPECT_FALSE(m_panel->isVisible());
  Ogre::Viewport* viewport = scene->getStageRenderTarget()->getViewport();
  ASSERT_NE(viewport, nullptr);
  // The frame is 800 pixels wide and the expected share is taken against a width of 1024, about
  // 0.78.
  EXPECT_FLOAT_EQ(viewport->getWidth(), 800.0f / 1024.0f);
  scene->update(0.01f);
  render(1);
}

TEST_F(ToolsGl, CommandsChangeTheSelectionAndShowItAgain) {
  tools("tools tools");
  CActor* first = singer();

  tools("tools avatar yadang");
  EXPECT_EQ(config().getCurrentAvatar(), "yadang");
  expectShown("stage0012", "yadang", Ids({1, 5, 67, 68, 69, 70}), Ids({5}));
  EXPECT_EQ(queue(singer()), std::vector<std::string>({"a", "a", "a"}));
  // The old pointer serves only as a key to look up and is not dereferenced, because the actor it
  // named is expected to be gone.
  EXPECT_EQ(scene->getActorMgr()->getActors().count(first), 0u);

  // A part of a slot that is worn replaces it; of a slot not worn, nothing changes but
  // the avatar is shown again.
  tools("tools avatar xiawa");
  // Part 2 is hair, like the worn part 5, so it takes that place in the list: {1, 5, 71, ...}
  // becomes {1, 2, 71, ...}.
  tools("tools part 2");
  EXPECT_EQ(record("xiawa")->parts, Ids({1, 2, 71, 72, 73, 74}));
  EXPECT_EQ(singer()->getPartIds(), Ids({1, 2, 71, 72, 73, 74}));
  CActor* before = singer();
  tools("tools part 80");
  EXPECT_EQ(record("xiawa")->parts, Ids({1, 2, 71, 72, 73, 74}));
  EXPECT_NE(singer(), nullptr);
  EXPECT_EQ(scene->getActorMgr()->getActors().count(before), 0u);  // a new actor
  // Ids are decimal: "080" is 80, not octal.
  tools("tools part 080");
  EXPECT_EQ(record("xiawa")->parts, Ids({1, 2, 71, 72, 73, 74}));
  // An id the avatar does not have: nothing, not even shown again.
  before = singer();
  tools("tools part 999");
  EXPECT_EQ(singer(), before);

  // Decorations may repeat: the six default ones plus 5 twice make eight. A removal then takes
  // away one of the two, not both.
  tools("tools decoration_add 5");
  tools("tools decoration_add 5");
  EXPECT_EQ(record("xiawa")->decorations, Ids({1, 13, 16, 17, 18, 19, 5, 5}));
  EXPECT_EQ(decorationCount(singer()), 8u);
  tools("tools decoration_remove 5");
  EXPECT_EQ(record("xiawa")->decorations, Ids({1, 13, 16, 17, 18, 19, 5}));
  before = singer();
  // Two different refusals: 77 is not in the record, so there is nothing to remove, and it is not
  // in the avatar's description, so it cannot be added. The unchanged actor pointer shows that
  // neither led to a new showing.
  tools("tools decoration_remove 77");
  tools("tools decoration_add 77");
  EXPECT_EQ(singer(), before);

  tools("tools action prelude_slow");
  EXPECT_EQ(record("xiawa")->action, "prelude_slow");
  EXPECT_EQ(queue(singer()), std::vector<std::string>({"a", "a", "a"}));
  // xiawa_anim.xml has no such unit, so the record keeps the last valid action.
  tools("tools action nosuchunit");
  EXPECT_EQ(record("xiawa")->action, "prelude_slow");

  // An unknown stage changes nothing and shows nothing new.
  before = singer();
  tools("tools stage nowhere");
  EXPECT_EQ(config().getCurrentStage(), "stage0012");
  EXPECT_EQ(singer(), before);
  tools("tools stage club");
  EXPECT_EQ(config().getCurrentStage(), "club");
  EXPECT_EQ(stage()->getName(), "club");
  EXPECT_NE(singer(), before);

  // Unknown command words and other word counts do nothing.
  before = singer();
  // First an unknown word with the right word count, then a known word with one word too many.
  tools("tools dance now");
  tools("tools stage stage0012 extra");
  EXPECT_EQ(singer(), before);
  EXPECT_EQ(stage()->getName(), "club");
  // Changes stay in memory until saved.
  EXPECT_EQ(readTools(), kDefault);
  render(1);
}

TEST_F(ToolsGl, FireEventRunsTheStageParticlesAction) {
  tools("tools tools");
  ASSERT_EQ(particles().getStageParticles().size(), 1u);
  ParticleSystem* fire = particles().getStageParticles()[0]->system;
  EXPECT_EQ(fire->getState(), ParticleSystem::PSS_PREPARED);
  tools("tools fire_event y");
  EXPECT_EQ(fire->getState(), ParticleSystem::PSS_PREPARED);
  tools("tools fire_event x");
  EXPECT_EQ(fire->getState(), ParticleSystem::PSS_STARTED);
}

TEST_F(ToolsGl, DeleteAndAdd) {
  tools("tools tools");
  CCameraMgr& cameras = *scene->getCameraMgr();
  ASSERT_EQ(cameras.getMode(), CCameraMgr::MODE_DIRECTOR);

  tools("tools delete action");
  // Deleting the action changes the controller's mode but leaves the queue. Adding it again
  // appends the unit to what is left, so {"c"} becomes {"c", "c"}.
  EXPECT_EQ(singer()->getController()->getMode(), 2);
  EXPECT_EQ(queue(singer()), std::vector<std::string>({"c"}));  // kept
  tools("tools add action");
  EXPECT_TRUE(singer()->getController()->isRunning());
  EXPECT_EQ(queue(singer()), std::vector<std::string>({"c", "c"}));

  tools("tools delete wutai");
  EXPECT_EQ(stage(), nullptr);
  // Adding only creates the stage again and leaves it unstarted, whereas "tools tools" also starts
  // it.
  tools("tools add wutai");
  ASSERT_NE(stage(), nullptr);
  EXPECT_EQ(stage()->getName(), "stage0012");
  EXPECT_FALSE(stage()->isStarted());

  tools("tools delete avatar");
  EXPECT_EQ(singer(), nullptr);
  EXPECT_TRUE(scene->getActorMgr()->getActors().empty());
  // With no singer left the running cameras go from director to free mode; adding the avatar
  // brings the director back.
  EXPECT_EQ(cameras.getMode(), CCameraMgr::MODE_FREE);
  EXPECT_TRUE(cameras.isRunning());
  tools("tools delete action");  // no actor: nothing
  tools("tools add action");

  tools("tools add avatar");
  ASSERT_NE(singer(), nullptr);
  EXPECT_EQ(singer()->getAvatarName(), "xiawa");
  EXPECT_EQ(singer()->getPartIds(), kXiawaParts);
  EXPECT_FALSE(singer()->isStarted());  // not dressed
  EXPECT_EQ(cameras.getMode(), CCameraMgr::MODE_DIRECTOR);

  // With the cameras stopped the mode stays.
  cameras.stop();
  tools("tools delete avatar");
  EXPECT_EQ(cameras.getMode(), CCameraMgr::MODE_DIRECTOR);
  tools("tools add avatar");
  EXPECT_EQ(cameras.getMode(), CCameraMgr::MODE_DIRECTOR);
  render(1);
}

TEST_F(ToolsGl, SaveWritesTheSelection) {
  tools("tools tools");
  tools("tools avatar yadang");
  tools("tools decoration_add 6");
  tools("tools stage club");
  tools("tools save");
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(file().c_str()));
  TiXmlElement* root = doc.FirstChildElement("Tools");
  EXPECT_STREQ(root->FirstChildElement("CurStage")->Attribute("Name"), "club");
  EXPECT_STREQ(root->FirstChildElement("CurAvatar")->Attribute("Name"), "yadang");
  // Read back by a new scene's tool.
  CScene again(&m_listener, m_dir.file("App/bin/lumora"));
  again.getToolsMgr()->getConfig()->readFile();
  const CToolsConfig::AvatarMap& avatars = again.getToolsMgr()->getConfig()->getAvatars();
  ASSERT_EQ(avatars.size(), 2u);
  // The default 5 plus the added 6. The xiawa record, which was not edited, has to come through
  // the save as well.
  EXPECT_EQ(avatars.at("yadang")->decorations, Ids({5, 6}));
  EXPECT_EQ(avatars.at("xiawa")->parts, kXiawaParts);
  EXPECT_EQ(again.getToolsMgr()->getConfig()->getCurrentStage(), "club");
}

TEST_F(ToolsGl, SaveWritesOnlyTheAvatarsWithAnElement) {
  // One element for two records ("xiawa" from the file, "yadang" from a later element
  // of the same name that was renamed meanwhile), and an element beyond the records.
  writeTools(
      "<Tools><CurStage Name='stage0012'/><CurAvatar Name='xiawa'/><AvatarList>"
      "<Avatar Name='xiawa'><Skin ID='7'/><Action Name='sing_slow_poor'/><PartList><Part ID='1'/></PartList>"
      "<DecorationList/></Avatar></AvatarList></Tools>");
  tools("tools tools");
  tools("tools decoration_add 13");
  tools("tools save");
  // One record and one element: the added decoration reaches the file, and skin 7 survives
  // although xiawa.xml describes no skins.
  std::string saved = readTools();
  EXPECT_NE(saved.find("Decoration ID=\"13\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("Skin ID=\"7\""), std::string::npos) << saved;

  // Two records, one element: only the first record in name order is written.
  writeTools(
      "<Tools><CurStage Name='stage0012'/><CurAvatar Name='yadang'/><AvatarList>"
      "<Avatar Name='yadang'><Skin ID='1'/><Action Name='prelude_slow'/><PartList/><DecorationList/></Avatar>"
      "<Extra Name='kept'><Skin ID='3'/></Extra></AvatarList></Tools>");
  CScene other(&m_listener, m_dir.file("App/bin/lumora"));
  CToolsConfig& cfg = *other.getToolsMgr()->getConfig();
  ASSERT_TRUE(cfg.readFile());
  // The element called Extra counts too, so a record comes from a child of AvatarList whatever its
  // tag is.
  ASSERT_EQ(cfg.getAvatars().size(), 2u);  // "yadang" and "kept"
  // The file is swapped after reading, so save has to work on the text now on disk: two records in
  // memory meet a single Avatar element.
  writeTools(
      "<Tools><CurStage Name='stage0012'/><CurAvatar Name='yadang'/><AvatarList>"
      "<Avatar Name='first'><Skin ID='1'/><Action Name='prelude_slow'/><PartList/><DecorationList/></Avatar>"
      "</AvatarList><Tail/></Tools>");
  ASSERT_TRUE(cfg.save());
  saved = readTools();
  // The k-th record (in name order: "kept", "yadang") pairs with the k-th element.
  EXPECT_NE(saved.find("Name=\"kept\""), std::string::npos) << saved;
  // "yadang" is still in the file as the current avatar, so the search is for the name followed
  // directly by ">", as in the opening tag of an Avatar element with children.
  EXPECT_EQ(saved.find("yadang\">"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Tail"), std::string::npos) << saved;

  // Elements beyond the records stay as they are.
  writeTools(
      "<Tools><CurStage Name='a'/><CurAvatar Name='b'/><AvatarList>"
      "<Avatar Name='one'><Skin ID='1'/></Avatar><Avatar Name='two'><Skin ID='2'/></Avatar>"
      "<Avatar Name='three'><Skin ID='3'/></Avatar></AvatarList></Tools>");
  // "kept" goes into the first element and "yadang" into the second; the third has no record to
  // pair with.
  ASSERT_TRUE(cfg.save());
  saved = readTools();
  EXPECT_NE(saved.find("<Avatar Name=\"three\">"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Skin ID=\"3\""), std::string::npos) << saved;

  // A file that does not load: nothing written, false.
  writeTools("<Tools><broken");
  EXPECT_FALSE(cfg.save());
  EXPECT_EQ(readTools(), "<Tools><broken");
}

TEST_F(ToolsGl, ALaterAvatarOfOneNameReplacesTheEarlier) {
  writeTools(
      "<Tools><CurStage Name='club'/><CurAvatar Name='xiawa'/><AvatarList>"
      "<Avatar Name='xiawa'><Skin ID='1'/><Action Name='prelude_slow'/><PartList><Part ID='1'/></PartList>"
      "<DecorationList/></Avatar>"
      "<Avatar Name='xiawa'><Skin ID='2'/><Action Name='sing_slow_poor'/><PartList><Part ID='1'/><Part ID='012'/>"
      "</PartList><DecorationList><Decoration ID='13'/></DecorationList></Avatar></AvatarList></Tools>");
  tools("tools tools");
  ASSERT_EQ(config().getAvatars().size(), 1u);
  EXPECT_EQ(record("xiawa")->skin, "2");
  EXPECT_EQ(record("xiawa")->parts, Ids({1, 12}));
  // The id '012' is read as decimal 12, not as octal 10. xiawa.xml has no part 12, yet the actor's
  // id list still carries it.
  expectShown("club", "xiawa", Ids({1, 12}), Ids({13}));
}

TEST_F(ToolsGl, AFileThatDoesNotParseAppliesNothingAndIsTriedAgain) {
  writeTools("<Tools><CurStage Name='club'");
  tools("tools tools");
  // Active and loaded are separate states: the view opens and the panel is hidden even though
  // nothing could be read. Because the tool stays unloaded, the next command tries the file again.
  EXPECT_FALSE(tool().isLoaded());
  EXPECT_TRUE(tool().isActive());
  EXPECT_FALSE(m_panel->isVisible());
  EXPECT_EQ(stage(), nullptr);
  EXPECT_EQ(singer(), nullptr);
  EXPECT_EQ(readTools(), "<Tools><CurStage Name='club'");  // not replaced
  tools("tools avatar yadang");
  EXPECT_FALSE(tool().isLoaded());
  EXPECT_EQ(singer(), nullptr);
  // Mended, the next command reads it.
  writeTools(kDefault);
  tools("tools avatar yadang");
  EXPECT_TRUE(tool().isLoaded());
  expectShown("stage0012", "yadang", Ids({1, 5, 67, 68, 69, 70}), Ids({5}));
}

TEST_F(ToolsGl, AFileNestedTooDeepIsRefusedAndKept) {
  const std::string deep = testxml::deepXml();
  writeTools(deep);
  tools("tools tools");
  EXPECT_FALSE(tool().isLoaded());
  EXPECT_TRUE(logged("elements nested deeper than 256"));
  // A refused file is not treated like an absent one: the default text must not be written over
  // it.
  EXPECT_EQ(readTools(), deep);
}

TEST_F(ToolsGl, MissingElementsReadAsEmpty) {
  writeTools(
      "<Tools><CurAvatar Name='ghost'/><AvatarList><Avatar Name='xiawa'/><Avatar/>"
      "<Avatar Name='ghost'><PartList><Part/></PartList></Avatar></AvatarList></Tools>");
  tools("tools tools");
  EXPECT_TRUE(tool().isLoaded());
  EXPECT_EQ(config().getCurrentStage(), "");
  ASSERT_NE(record("xiawa"), nullptr);
  EXPECT_EQ(record("xiawa")->skin, "");
  EXPECT_TRUE(record("xiawa")->parts.empty());
  // A Part without an ID attribute still makes an entry, with id 0.
  EXPECT_EQ(record("ghost")->parts, Ids({0}));
  // "ghost" has no description: its commands do nothing.
  tools("tools part 1");
  tools("tools decoration_add 5");
  tools("tools action prelude_slow");
  EXPECT_EQ(record("ghost")->parts, Ids({0}));
  EXPECT_TRUE(record("ghost")->decorations.empty());
  // No record for the current avatar: nothing to show or add.
  writeTools("<Tools><CurStage Name='club'/><CurAvatar Name='nobody'/></Tools>");
  // A tool that has loaded keeps its records and does not read the file again on a command, so the
  // new text needs a scene of its own. This one is created, because its commands try to show
  // things.
  CScene other(&m_listener, m_dir.file("App/bin/lumora"));
  other.create(app);
  other.execToolsCommand("tools tools");
  other.execToolsCommand("tools add avatar");
  other.execToolsCommand("tools add action");
  other.execToolsCommand("tools decoration_remove 5");
  EXPECT_TRUE(other.getToolsMgr()->isLoaded());
  EXPECT_EQ(other.getCurrentActor(), nullptr);
  other.destroy();
  // No "Tools" root at all.
  writeTools("<Other/>");
  CToolsConfig& cfg = config();
  // Reading a file without the expected root succeeds and empties the map, so the earlier "xiawa"
  // and "ghost" records do not linger. Saving then has nothing to write and still returns true.
  EXPECT_TRUE(cfg.readFile());
  EXPECT_TRUE(cfg.getAvatars().empty());
  EXPECT_TRUE(cfg.save());
}

TEST_F(ToolsGl, DestroyingTheSceneGivesTheLoginScreenBack) {
  tools("tools tools");
  ASSERT_FALSE(m_panel->isVisible());
  ASSERT_TRUE(scene->getStageRenderTarget()->isBound());
  // The pointer is taken before destroy and used while the scene object still exists; after the
  // reset below it must not be touched.
  CStageRenderTarget* target = scene->getStageRenderTarget();
  scene->destroy();
  EXPECT_FALSE(target->isBound());
  scene.reset();
  EXPECT_TRUE(m_panel->isVisible());
  render(1);
}

// ---- the old singer

class ToolsTrackGl : public ToolsGl {
 protected:
  void writeConfig() override {
    // Has to be set before the base call, which builds cameraconfig.xml from it.
    m_cameras = "<Camera Type='trackavatar' Priority='1'><Position x='0' y='2' z='20'/></Camera>";
    ToolsGl::writeConfig();
  }
};

TEST_F(ToolsTrackGl, ReplacingTheSingerStopsTheCameraOnItFirst) {
  tools("tools tools");
  scene->update(0.01f);  // the director picks its camera on the singer
  // The cast gives null if the director picked another kind of camera, so the test stops instead
  // of passing without a tracked singer.
  CCamera_TrackAvatar* kind = dynamic_cast<CCamera_TrackAvatar*>(scene->getCameraMgr()->getDirector()->getCurrent());
  ASSERT_NE(kind, nullptr);
  ASSERT_NE(kind->getNode(), nullptr);
  render(1);
  tools("tools avatar yadang");  // the camera's avatar state goes with the old singer
  EXPECT_EQ(singer()->getAvatarName(), "yadang");
  // Updating and rendering after each change is the real check: a camera still tied to the removed
  // singer would use its node here.
  scene->update(0.01f);
  ASSERT_NE(scene->getCameraMgr()->getDirector()->getCurrent(), nullptr);
  render(1);
  tools("tools delete avatar");
  EXPECT_EQ(singer(), nullptr);
  scene->update(0.01f);
  render(1);
  tools("tools add avatar");
  scene->update(0.01f);
  render(1);
}

TEST_F(ToolsGl, AGiftOnTheOldSingerIsForgotten) {
  // Entered with part 1 and no decorations, so the count of 1 after the gift is the gift alone.
  scene->enterStage("club", "xiawa", {1}, {});
  scene->startSing(false, 0);
  scene->showGiftEffect(9, 1);
  ASSERT_EQ(decorationCount(singer()), 1u);
  scene->showGiftEffect(9, 1);  // replays
  EXPECT_EQ(decorationCount(singer()), 1u);
  // The first tool command of this test, so it also writes and reads the default file. That is why
  // the new singer is "xiawa" with six decorations.
  tools("tools add avatar");
  CActor* fresh = singer();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->isStarted());
  scene->showGiftEffect(9, 1);  // not dressed: nothing to hang it on, nothing replayed
  scene->getActorMgr()->startActors();
  scene->showGiftEffect(9, 1);
  const size_t worn = kXiawaDecos.size();
  // Six worn decorations plus the gift make seven. Were the gift still remembered from the old
  // singer, it would only be replayed and the count would stay at six.
  EXPECT_EQ(decorationCount(fresh), worn + 1) << "the gift hangs on the new singer";
  render(1);
}

}  // namespace
