// "stageconfig.xml", the stage files, "item_gift.xml" and "cameraconfig.xml".
#include <gtest/gtest.h>

#include "ResFixture.h"

namespace {

using worldtest::ResFixture;

// Every module, with non-ASCII names.
const std::string kClub = std::string(
    u8"<?xml version='1.0' encoding='UTF-8'?>"
    u8"<Stage Name='舞台' NameMore='俱乐部' ImgName='图.png' Id='7'>"
    u8"<MeshModule><Mesh Name='floor.mesh'/><Mesh/><Mesh Name='wall.mesh'/></MeshModule>"
    u8"<MirrorModule><Mesh Name='floor.mesh'/><Mesh File='x'/></MirrorModule>"
    u8"<WayPointModule>"
    u8"<WayPointList><WayPoint Num='1' x='1' y='0' z='2'/><WayPoint Num='2' x='3'/>"
    u8"<WayPoint Num='1' x='9' y='9' z='9'/><WayPoint Num='4'/><WayPoint Num='3'/></WayPointList>"
    u8"<WaySegList>"
    u8"<WaySeg><Seg Begin='1' End='2'/><Seg Begin='2' End='3'/></WaySeg>"
    u8"<WaySeg InitPoint='2'><Seg Begin='4' End='4'/><Seg Begin='1' End='4'/><Seg Begin='1' End='4'/></WaySeg>"
    u8"</WaySegList></WayPointModule>"
    u8"<LightModule r='0.2' g='0.3' b='0.4'>"
    u8"<Light><Diffuse r='0.5' g='0.6' b='0.7'/><Specular r='0.1' g='0.1' b='0.1'/><Dir x='0' y='-1' z='0'/></Light>"
    u8"<Light><Dir x='1' y='0' z='0'/></Light>"
    u8"</LightModule>"
    u8"<ParticleUniverseModule>"
    u8"<ParticleUniverse FileName='fire'><Position x='1' y='2' z='3'/><Rotate x='90' y='45'/>"
    u8"<EventList><Event Event='stage_create' Action='start'/><Event Event='sing'/><Event Action='stop'/>"
    u8"<Event Event='stage_create' Action='stop'/></EventList></ParticleUniverse>"
    u8"<ParticleUniverse FileName='smoke'><Position/><Rotate/><EventList/></ParticleUniverse>"
    u8"<ParticleUniverse FileName='noevents'><Position/><Rotate/></ParticleUniverse>"
    u8"<ParticleUniverse><Position/><Rotate/><EventList/></ParticleUniverse>"
    u8"</ParticleUniverseModule>"
    u8"<GlowModule><Type value='bloom'/><Bright value='0.8'/><Sharp value='1.5'/><Blur value='0.25'/></GlowModule>"
    u8"</Stage>");

// Fixture for tests that write a stage list and stage files, then run the loader's two stage steps
// by hand. Assertions go through the loader for the file names and through the stage manager for
// the parsed stages.
class StageConfig : public ResFixture {
 protected:
  void writeStages(const std::string& list) { write("stageconfig.xml", "<StageList>" + list + "</StageList>"); }
  CResStageMgr& stages() { return *m_res.getResStageMgr(); }
  // The order matters: the first call fills the file list that the second one walks. Both results
  // are dropped here because some tests list files that cannot be read, so a test that cares about
  // a return value calls the step itself.
  void load() {
    loader()._loadStageConfig();
    loader()._loadStages();
  }
};

TEST_F(StageConfig, StageFilesAndTheirResults) {
  // Seven entries, of which one has no Name and is skipped, leave six file names. Of those,
  // missing.xml does not exist and broken.xml is cut off, so four stages result: club, bare, later
  // and glow, in that order.
  writeStages(
      "<Stage Name='club.xml'/><Stage/><Stage Name='missing.xml'/><Stage Name='broken.xml'/>"
      "<Stage Name='bare.xml'/><Stage Name='later.xml'/><Stage Name='glow.xml'/>");
  write("club.xml", kClub);
  write("broken.xml", "<Stage Name='b' NameMore='' ImgName=''><MeshModule>");
  write("bare.xml", "<Stage Name='bare' NameMore='' ImgName='' Id='3'/>");
  write("later.xml", "<Stage Name='bare' NameMore='second' ImgName='' />");
  write("glow.xml",
        "<Stage Name='glow' NameMore='' ImgName='' Id='3'><GlowModule><Sharp value='2'/><Blur/></GlowModule>"
        "<LightModule g='0.5'><Light><Diffuse g='0.25'/></Light></LightModule></Stage>");
  load();
  // A file name stays in this list even when its file turns out to be absent or malformed; only
  // the nameless entry is dropped.
  EXPECT_EQ(loader().stageFiles(),
            std::vector<std::string>({"club.xml", "missing.xml", "broken.xml", "bare.xml", "later.xml", "glow.xml"}));
  // The XML is UTF-8, but stored strings and lookup keys are GBK, so the two-character stage name
  // becomes these four bytes. A lookup with the UTF-8 form would not match.
  const std::string gbkName = "\xCE\xE8\xCC\xA8";

  // Two files with one Name: the later one is the stage, both are listed.
  ASSERT_EQ(stages().stageList().size(), 4u);
  EXPECT_EQ(stages().stageList()[0].name, gbkName);
  EXPECT_EQ(stages().stageList()[1].name, "bare");
  EXPECT_EQ(stages().stageList()[2].nameMore, "second");
  // Lookup by name yields the stage from later.xml, while the list still holds an entry for
  // bare.xml at index 1 and one for later.xml at index 2.
  boost::shared_ptr<CResStage> bare = stages().getStage("bare");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->nameMore, "second");
  // No "Id", after a stage that had one: the scratch starts at 0 for each stage.
  EXPECT_EQ(bare->id, 0);
  EXPECT_EQ(bare->info.id, 0);
  ASSERT_TRUE(stages().getStageInfoById(3));
  EXPECT_EQ(stages().getStageInfoById(3)->nameMore, "");
  // bare.xml and glow.xml both carry Id 3 and an empty NameMore, so the text check above cannot
  // tell them apart. Comparing addresses proves that the first match in list order is returned, as
  // a pointer into the list itself.
  EXPECT_EQ(stages().getStageInfoById(3), &stages().stageList()[1]);
  EXPECT_EQ(stages().getStageInfoById(99), nullptr);
  // Names come back sorted by byte value and without duplicates, unlike the list: "bare" appears
  // once, and the GBK name sorts last because its first byte, 0xCE, is above the ASCII letters.
  EXPECT_EQ(stages().getStageNames(), std::vector<std::string>({"bare", "glow", gbkName}));
  // The Name attribute of broken.xml can be read before the text breaks off, yet a file that fails
  // to parse must add no stage at all.
  EXPECT_FALSE(stages().getStage("b"));
  EXPECT_FALSE(stages().getStage("nothing"));

  // No modules: black ambient, no lights, no glow, nothing else.
  EXPECT_EQ(bare->ambient, Ogre::ColourValue(0, 0, 0, 1));
  EXPECT_TRUE(bare->lights.empty() && bare->meshes.empty() && bare->mirrorMeshes.empty() && bare->particles.empty());
  EXPECT_TRUE(bare->wayPoints.points.empty() && bare->wayPoints.segs.empty());
  EXPECT_EQ(bare->glow, nullptr);

  boost::shared_ptr<CResStage> glow = stages().getStage("glow");
  ASSERT_TRUE(glow && glow->glow);
  // There is no Bright element, so bright keeps 0. Blur exists but has no value, so it takes the
  // last float read, the 2 from Sharp. An absent element and an absent attribute therefore behave
  // differently.
  EXPECT_FLOAT_EQ(glow->glow->bright, 0.0f);
  EXPECT_FLOAT_EQ(glow->glow->sharp, 2.0f);
  EXPECT_FLOAT_EQ(glow->glow->blur, 2.0f);
  // Only g is given: r is read before it and gets 0, b is read after it and repeats 0.5. The 2
  // from GlowModule does not reach r, although that module stands earlier in the file.
  EXPECT_EQ(glow->ambient, Ogre::ColourValue(0, 0.5f, 0.5f, 1));
  ASSERT_EQ(glow->lights.size(), 1u);
  // The float carries on from the ambient colour into the light: r takes the 0.5 left there, g
  // reads 0.25 and b repeats 0.25. Specular has no element, so it stays white instead of taking a
  // carried value.
  EXPECT_EQ(glow->lights[0]->diffuse, Ogre::ColourValue(0.5f, 0.25f, 0.25f, 1));
  EXPECT_EQ(glow->lights[0]->specular, Ogre::ColourValue::White);
}

TEST_F(StageConfig, EveryModuleOfAStage) {
  writeStages("<Stage Name='club.xml'/>");
  write("club.xml", kClub);
  load();
  const std::string gbkName = "\xCE\xE8\xCC\xA8";
  boost::shared_ptr<CResStage> club = stages().getStage(gbkName);
  ASSERT_TRUE(club);
  EXPECT_EQ(club->name, gbkName);
  EXPECT_EQ(club->info.name, gbkName);
  EXPECT_EQ(club->nameMore, "\xBE\xE3\xC0\xD6\xB2\xBF");
  // Only the non-ASCII character is converted, into two bytes; the ".png" part passes through
  // unchanged.
  EXPECT_EQ(club->info.imgName, "\xCD\xBC.png");
  EXPECT_EQ(club->id, 7);
  EXPECT_EQ(club->info.id, 7);
  // A Mesh without a Name is skipped, so three elements give two names in file order. In the
  // mirror list below, an element with only a File attribute is skipped in the same way.
  EXPECT_EQ(club->meshes, std::vector<std::string>({"floor.mesh", "wall.mesh"}));
  EXPECT_EQ(club->mirrorMeshes, std::vector<std::string>({"floor.mesh"}));

  // Way points: the first of a number stays; unset coordinates take the scratch float.
  const std::map<int32_t, _tWaypoint*>& points = club->wayPoints.points;
  // Five WayPoint elements give four points, since number 1 occurs twice. The numbers need not be
  // in order in the file: 4 comes before 3.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points.at(1)->position, Ogre::Vector3(1, 0, 2));
  EXPECT_EQ(points.at(2)->position, Ogre::Vector3(3, 3, 3));
  EXPECT_EQ(points.at(4)->num, 4);
  ASSERT_EQ(club->wayPoints.segs.size(), 2u);
  const _tWayseg& first = *club->wayPoints.segs[0];
  EXPECT_EQ(first.initPoint, 3);  // no InitPoint: the shared scratch holds the last Num
  // Each Seg is stored in both directions, so a path can be walked either way. Seg 1-2 gives 1:{2}
  // and 2:{1}; Seg 2-3 then appends 3 to the links of 2 and creates 3:{2}.
  const std::map<int32_t, std::vector<int32_t>> firstLinks = {{1, {2}}, {2, {1, 3}}, {3, {2}}};
  EXPECT_EQ(first.links, firstLinks);
  const _tWayseg& second = *club->wayPoints.segs[1];
  EXPECT_EQ(second.initPoint, 2);
  // Neither loops nor repeats are filtered. Seg 4-4 adds 4 to its own list twice, and the two 1-4
  // segs each add one link per end, giving 1:{4,4} and 4:{4,4,1,1}.
  const std::map<int32_t, std::vector<int32_t>> secondLinks = {{1, {4, 4}}, {4, {4, 4, 1, 1}}};
  EXPECT_EQ(second.links, secondLinks);

  EXPECT_EQ(club->ambient, Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
  ASSERT_EQ(club->lights.size(), 2u);
  EXPECT_EQ(club->lights[0]->diffuse, Ogre::ColourValue(0.5f, 0.6f, 0.7f, 1));
  EXPECT_EQ(club->lights[0]->specular, Ogre::ColourValue(0.1f, 0.1f, 0.1f, 1));
  EXPECT_EQ(club->lights[0]->direction, Ogre::Vector3(0, -1, 0));
  // The second light has a Dir but no Diffuse, so its colour is the white default, not the colour
  // of the light before it.
  EXPECT_EQ(club->lights[1]->diffuse, Ogre::ColourValue::White);
  EXPECT_EQ(club->lights[1]->direction, Ogre::Vector3(1, 0, 0));

  // Of four ParticleUniverse elements, the one without an EventList and the one without a FileName
  // are dropped. An empty EventList is enough to keep an entry, as "smoke" shows.
  ASSERT_EQ(club->particles.size(), 2u);
  const _tParticleUniverseCfg& fire = *club->particles[0];
  EXPECT_EQ(fire.fileName, "fire");
  EXPECT_EQ(fire.position, Ogre::Vector3(1, 2, 3));
  EXPECT_EQ(fire.rotate, Ogre::Vector3(90, 45, 45));  // z: the float read last in the module
  // An event needs both its Event and its Action attribute, so two of the four are left out. The
  // same event name may occur again, and file order is kept, which is why this is a list of pairs
  // and not a map.
  const std::vector<std::pair<std::string, std::string>> events = {{"stage_create", "start"}, {"stage_create", "stop"}};
  EXPECT_EQ(fire.events, events);
  EXPECT_EQ(club->particles[1]->fileName, "smoke");
  // An empty Position takes the float carried over from the previous particle, the 45 of its
  // Rotate y, so the value crosses from one element to the next within the module.
  EXPECT_EQ(club->particles[1]->position, Ogre::Vector3(45, 45, 45));
  EXPECT_TRUE(club->particles[1]->events.empty());

  ASSERT_TRUE(club->glow);
  EXPECT_TRUE(club->glow->type.empty());
  EXPECT_FLOAT_EQ(club->glow->bright, 0.8f);
  EXPECT_FLOAT_EQ(club->glow->sharp, 1.5f);
  EXPECT_FLOAT_EQ(club->glow->blur, 0.25f);
}

TEST_F(StageConfig, TheStageListSurvivesAReadOfTheStages) {
  writeStages("<Stage Name='bare.xml'/>");
  write("bare.xml", "<Stage Name='bare' NameMore='' ImgName=''/>");
  load();
  m_dir.remove("stageconfig.xml");
  // A failed read of the list also clears the file names from the earlier load, so the next step
  // has nothing to walk.
  EXPECT_FALSE(loader()._loadStageConfig());
  EXPECT_TRUE(loader().stageFiles().empty());
  // An empty file list counts as success. The run still discards the stages held by name, but
  // leaves the list entry from the first load in place, so the two stores differ afterwards.
  EXPECT_TRUE(loader()._loadStages());
  EXPECT_FALSE(stages().getStage("bare"));
  EXPECT_EQ(stages().stageList().size(), 1u);
}

TEST_F(StageConfig, MissingOrMalformedFilesLeaveEmptyStores) {
  for (const char* broken : {"", "<StageList><Stage Name='a.xml'/>"}) {
    // The config files are written only for a non-empty text; otherwise the pass runs with them
    // absent. In the malformed case the list breaks off after a complete entry for a.xml, and that
    // entry must not be used even though a.xml itself is well formed.
    if (*broken) {
      write("stageconfig.xml", broken);
      write("cameraconfig.xml", "<CameraCfg><Camera Type='trackfix' Priority='1'>");
      write("item_gift.xml", "<GiftList><Gift ID='1'>");
    }
    write("a.xml", "<Stage Name='a' NameMore='' ImgName=''/>");
    // Clearing first makes the final check cover this load alone: absent or malformed files must
    // leave no line in the log.
    m_log.lines().clear();
    m_res.load();
    EXPECT_TRUE(loader().stageFiles().empty());
    EXPECT_TRUE(stages().stageList().empty());
    EXPECT_EQ(m_res.getResCamera()->getCameraNum(), 0u);
    EXPECT_EQ(m_res.getResCamera()->getCamera(0), nullptr);
    EXPECT_EQ(m_res.getResItemGift()->getItemGift(1), nullptr);
    EXPECT_TRUE(m_log.lines().empty());
  }
}

class GiftConfig : public ResFixture {};

TEST_F(GiftConfig, TheLastEffectWinsAndIdsReplace) {
  write("item_gift.xml",
        "<GiftList>"
        "<Gift ID='5'><Effect Link='head' Type='pueffect' File='a.pu'><Position x='1' y='2' z='3'/><Rotate/></Effect>"
        "<Effect Link='hand' Type='entity' File='b.mesh'><Position x='4'/><Rotate y='9'/></Effect></Gift>"
        "<Gift ID='6'/>"
        "<Gift ID='7'><Effect Link='x' Type='y' File='first'><Position/><Rotate/></Effect></Gift>"
        "<Gift ID='7'><Effect Link='x' Type='y' File='second'><Position/><Rotate/></Effect></Gift>"
        "<Gift><Effect Link='x' Type='y' File='noid'><Position/><Rotate/></Effect></Gift>"
        "</GiftList>");
  ASSERT_TRUE(loader()._loadItemGift());
  const CResItemGift& gifts = *m_res.getResItemGift();
  const _tItemGift* five = gifts.getItemGift(5);
  ASSERT_TRUE(five);
  // Gift 5 has two effects and keeps one set of values, so every field comes from the second
  // effect.
  EXPECT_EQ(five->link, "hand");
  EXPECT_EQ(five->type, "entity");
  EXPECT_EQ(five->file, "b.mesh");
  EXPECT_EQ(five->position, Ogre::Vector3(4, 4, 4));
  // Rotate gives only y: x takes the 4 left by Position, y reads 9 and z repeats it.
  EXPECT_EQ(five->rotate, Ogre::Vector3(4, 9, 9));
  // A gift without an Effect is still stored, with empty strings and zero vectors, so a non-null
  // result does not mean that there is something to show.
  const _tItemGift* six = gifts.getItemGift(6);
  ASSERT_TRUE(six);
  EXPECT_TRUE(six->link.empty() && six->type.empty() && six->file.empty());
  EXPECT_EQ(six->position, Ogre::Vector3::ZERO);
  EXPECT_EQ(six->rotate, Ogre::Vector3::ZERO);
  ASSERT_TRUE(gifts.getItemGift(7));
  EXPECT_EQ(gifts.getItemGift(7)->file, "second");
  // The gift without an ID is skipped and not filed under 0.
  EXPECT_EQ(gifts.getItemGift(0), nullptr);
}

class CameraConfig : public ResFixture {
 protected:
  const CResCamera& cameras() { return *m_res.getResCamera(); }
};

TEST_F(CameraConfig, DescriptionsInFileOrder) {
  write("cameraconfig.xml",
        "<CameraCfg>"
        "<Camera Type='trackanim' Priority=' 3x'><Time l='4.5'/><Position x='1' y='2' z='3'/>"
        "<Lookat x='0' y='1' z='0'/><Offset x='0' y='0' z='5'/>"
        "<Anim><Keyfram Time='0' x='1' y='1' z='1'/><Keyframe Time='9' x='9' y='9' z='9'/>"
        "<Keyfram Time='2' x='2'/></Anim></Camera>"
        "<Camera Type='notrackfix' Priority='1'/>"
        "<Camera Type='trackfix' Priority='2'><Anim/></Camera>"
        "<Camera Priority='4'/>"
        "</CameraCfg>");
  ASSERT_TRUE(loader()._loadCameraConfig());
  // The entry without a Type is skipped, so four elements give three cameras. The index follows
  // file order, not Priority: index 0 has priority 3 and index 1 has priority 1.
  ASSERT_EQ(cameras().getCameraNum(), 3u);
  const _tCameraInfo* anim = cameras().getCamera(0);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->type, "trackanim");
  // The number is read leniently from " 3x": the leading space is ignored and reading stops at the
  // first non-digit.
  EXPECT_EQ(anim->priority, 3u);
  EXPECT_FLOAT_EQ(anim->time, 4.5f);
  EXPECT_EQ(anim->position, Ogre::Vector3(1, 2, 3));
  EXPECT_EQ(anim->lookat, Ogre::Vector3(0, 1, 0));
  EXPECT_EQ(anim->offset, Ogre::Vector3(0, 0, 5));
  // The tag that is read is spelled "Keyfram"; the element spelled "Keyframe" is ignored, so two
  // of three remain. Existing config files depend on this spelling.
  ASSERT_EQ(anim->keyframes.size(), 2u);
  EXPECT_FLOAT_EQ(anim->keyframes[0].time, 0.0f);
  EXPECT_EQ(anim->keyframes[0].position, Ogre::Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(anim->keyframes[1].time, 2.0f);
  // Only x is given, so y and z repeat its 2.
  EXPECT_EQ(anim->keyframes[1].position, Ogre::Vector3(2, 2, 2));

  const _tCameraInfo* fix = cameras().getCamera(1);
  ASSERT_TRUE(fix);
  EXPECT_EQ(fix->type, "notrackfix");
  EXPECT_EQ(fix->time, 0.0f);
  EXPECT_EQ(fix->position, Ogre::Vector3::ZERO);
  EXPECT_EQ(fix->lookat, Ogre::Vector3::ZERO);
  EXPECT_EQ(fix->offset, Ogre::Vector3::ZERO);
  EXPECT_TRUE(fix->keyframes.empty());
  EXPECT_TRUE(cameras().getCamera(2)->keyframes.empty());
  EXPECT_EQ(cameras().getCamera(3), nullptr);
  // The largest unsigned index must also give null, so the bounds check has to hold without adding
  // to the index or treating it as signed.
  EXPECT_EQ(cameras().getCamera(~0u), nullptr);
}

TEST_F(CameraConfig, CopiesShareTheDescriptions) {
  write("cameraconfig.xml",
        "<CameraCfg><Camera Type='trackfix' Priority='1'><Position x='7' y='8' z='9'/></Camera>"
        "<Camera Type='trackmove' Priority='2'/></CameraCfg>");
  ASSERT_TRUE(loader()._loadCameraConfig());
  const _tCameraInfo* first = cameras().getCamera(0);
  {
    CResCamera copy(cameras());
    EXPECT_EQ(copy.getCameraNum(), 2u);
    // Equal addresses show that a copy refers to the same descriptions instead of cloning them;
    // assignment is checked the same way below.
    EXPECT_EQ(copy.getCamera(0), first);
    CResCamera assigned;
    assigned = copy;
    EXPECT_EQ(assigned.getCamera(1), cameras().getCamera(1));
  }
  // Both copies are destroyed by now, which must not release what the original still uses. A
  // dangling pointer could still compare equal, so the contents are read as well.
  ASSERT_EQ(cameras().getCamera(0), first);
  EXPECT_EQ(first->position, Ogre::Vector3(7, 8, 9));
  EXPECT_EQ(cameras().getCamera(1)->type, "trackmove");

  // A copy outlives the store too.
  CResCamera* kept = nullptr;
  {
    CResMgr other(nullptr);
    other.getResLoader()->setConfigFolder(m_dir.path());
    other.load();
    // Allocated on the heap so that the copy can be made while the second manager exists and still
    // be used after that manager is destroyed at the end of the block.
    kept = new CResCamera(*other.getResCamera());
  }
  ASSERT_EQ(kept->getCameraNum(), 2u);
  EXPECT_EQ(kept->getCamera(0)->position, Ogre::Vector3(7, 8, 9));
  delete kept;
}

}  // namespace
