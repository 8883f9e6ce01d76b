// "avatarconfig.xml", the avatar files, the avatar-part files and the animation modules.
#include <gtest/gtest.h>

#include "ResFixture.h"

namespace {

using worldtest::ResFixture;

// Entries that lack a needed attribute are dropped without ending their list: the third Part, the
// Links with only one of Name and BoneName, and the second Avatar. Repeats differ by list: "hair"
// stays twice among the parts, while for the link "hand" the later bone wins.
const char* kConfig =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<AvatarConfig>"
    "<PartList><Part Name='hair'/><Part Name='body'/><Part/><Part Name='hair'/><Part Name='shoe'/></PartList>"
    "<LinkList><Link Name='hand' BoneName='Bip01 R Hand'/><Link Name='head'/><Link BoneName='x'/>"
    "<Link Name='hand' BoneName='Bip01 L Hand'/></LinkList>"
    "<AvatarList><Avatar FileName='boy.xml'/><Avatar/><Avatar FileName='girl.xml'/>"
    "<Avatar FileName='girl2.xml'/></AvatarList>"
    "<AvatarPartList><AvatarPart FileName='girl_more.xml'/><AvatarPart FileName='girl_late.xml'/></AvatarPartList>"
    "<AnimList><Anim FileName='girl_anim.xml'/></AnimList>"
    "</AvatarConfig>";

// Missing attributes or children drop part 12 (no slot), decal 4 (no Part or File), decoration 21
// (no Position or Rotate), the x.png skin and the OneSkin without an ID. Their neighbours are
// kept.
const char* kGirl =
    "<Avatar Name='girl' Sex='1'>"
    "<BasicPart><Part ID='10'/><Part/><Part ID='11'/></BasicPart>"
    "<BasicSkin ID='5'/>"
    "<SkinList><OneSkin ID='5'><Skin File='s.png' Part='body'/><Skin File='x.png'/>"
    "<Skin File='t.png' Part='hair'/></OneSkin><OneSkin><Skin File='u.png' Part='body'/></OneSkin></SkinList>"
    "<PartList><Part ID='10' File='hair1.mesh' Part='hair'/><Part ID='11' File='body1.mesh' Part='body'/>"
    "<Part ID='12' File='no_slot.mesh'/></PartList>"
    "<DecalList><Decal ID='3' Type='tattoo' Part='body' File='d.png'/><Decal ID='4' Type='x'/></DecalList>"
    "<DecorationList><Decoration ID='20' Link='hand' FileType='entity' File='mic.mesh'>"
    "<Position x='1' y='2' z='3'/><Rotate x='0' y='90' z='0'/></Decoration>"
    "<Decoration ID='21' Link='hand' FileType='entity' File='nopos.mesh'/></DecorationList>"
    "</Avatar>";

// Four listed files describe "girl", and their order in avatarconfig.xml decides the result:
// girl.xml is the first matching avatar file and girl_more.xml the first matching part file. The
// other two come second and are not used.
class AvatarConfig : public ResFixture {
 protected:
  void SetUp() override {
    write("avatarconfig.xml", kConfig);
    write("boy.xml", "<Avatar Name='boy'/>");
    write("girl.xml", kGirl);
    write("girl2.xml", "<Avatar Name='girl' Sex='2'><PartList><Part ID='99' File='f' Part='p'/></PartList></Avatar>");
    write("girl_more.xml",
          "<Avatar Name='girl' Sex='0'><PartList><Part ID='11' File='body2.mesh' Part='body'/>"
          "<Part ID='13' File='shoe.mesh' Part='shoe'/></PartList></Avatar>");
    write("girl_late.xml",
          "<Avatar Name='girl'><PartList><Part ID='14' File='late.mesh' Part='x'/></PartList></Avatar>");
  }
};

TEST_F(AvatarConfig, PartNamesAndBoneAliases) {
  ASSERT_TRUE(loader()._loadAvatarConfig());
  EXPECT_EQ(avatars().getAvatarPartList(), std::vector<std::string>({"hair", "body", "hair", "shoe"}));
  const std::map<std::string, std::string> aliases = {{"hand", "Bip01 L Hand"}};
  EXPECT_EQ(avatars().getAvatarBonealiasMap(), aliases);
  EXPECT_EQ(loader().avatarFiles(), std::vector<std::string>({"boy.xml", "girl.xml", "girl2.xml"}));
  EXPECT_EQ(loader().avatarPartFiles(), std::vector<std::string>({"girl_more.xml", "girl_late.xml"}));
  EXPECT_EQ(loader().animModuleFiles(), std::vector<std::string>({"girl_anim.xml"}));
}

// A missing file and a malformed one both leave the lists with the 3, 2 and 1 entries of the first
// load. A file that loads replaces all three, so a section it lacks leaves its list empty.
TEST_F(AvatarConfig, FileListsAreClearedOnlyWhenTheFileLoads) {
  ASSERT_TRUE(loader()._loadAvatarConfig());
  m_dir.remove("avatarconfig.xml");
  EXPECT_FALSE(loader()._loadAvatarConfig());
  write("avatarconfig.xml", "<AvatarConfig><AvatarList>");
  EXPECT_FALSE(loader()._loadAvatarConfig());
  EXPECT_EQ(loader().avatarFiles().size(), 3u);
  EXPECT_EQ(loader().avatarPartFiles().size(), 2u);
  EXPECT_EQ(loader().animModuleFiles().size(), 1u);

  write("avatarconfig.xml", "<AvatarConfig><AvatarList><Avatar FileName='only.xml'/></AvatarList></AvatarConfig>");
  ASSERT_TRUE(loader()._loadAvatarConfig());
  EXPECT_EQ(loader().avatarFiles(), std::vector<std::string>({"only.xml"}));
  EXPECT_TRUE(loader().avatarPartFiles().empty());
  EXPECT_TRUE(loader().animModuleFiles().empty());
}

// The second argument allows reading the files. With false only an avatar already held is
// returned, so the first call finds nothing; once it is read, both forms return the same object.
TEST_F(AvatarConfig, AvatarsAreReadOnRequest) {
  ASSERT_TRUE(loader()._loadAvatarConfig());
  EXPECT_FALSE(avatars().getResAvatar("girl", false));
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", true);
  ASSERT_TRUE(girl);
  EXPECT_EQ(avatars().getResAvatar("girl", false), girl);
  EXPECT_EQ(avatars().getResAvatar("girl", true), girl);

  EXPECT_EQ(girl->name, "girl");
  EXPECT_EQ(girl->sex, "0");  // the avatar-part file sets it again
  EXPECT_EQ(girl->getBasicPartList(), std::vector<uint32_t>({10, 11}));
  EXPECT_EQ(girl->getBasicSkinId(), 5u);
  ASSERT_EQ(girl->getSkinMap().size(), 1u);
  const std::vector<std::pair<std::string, std::string>> textures = {{"s.png", "body"}, {"t.png", "hair"}};
  EXPECT_EQ(girl->getSkin(5)->textures, textures);
  ASSERT_TRUE(girl->getDecal(3));
  EXPECT_EQ(girl->getDecal(3)->type, "tattoo");
  EXPECT_EQ(girl->getDecal(3)->file, "d.png");
  EXPECT_FALSE(girl->getDecal(4));
  const _tAvatarDecoration* mic = girl->getDecoration(20);
  ASSERT_TRUE(mic);
  EXPECT_EQ(mic->link, "hand");
  EXPECT_EQ(mic->fileType, "entity");
  EXPECT_EQ(mic->file, "mic.mesh");
  EXPECT_EQ(mic->position, Ogre::Vector3(1, 2, 3));
  EXPECT_EQ(mic->rotate, Ogre::Vector3(0, 90, 0));
  EXPECT_FALSE(girl->getDecoration(21));
  EXPECT_EQ(girl->getDecorationMap().size(), 1u);
}

// Parts are keyed by ID: girl.xml gives 10 and 11, then girl_more.xml replaces 11 and adds 13,
// which makes the three counted at the end.
TEST_F(AvatarConfig, TheFirstAvatarPartFileAddsAndReplacesParts) {
  ASSERT_TRUE(loader()._loadAvatarConfig());
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", true);
  ASSERT_TRUE(girl);
  EXPECT_EQ(girl->getPartNameById(10), "hair");
  ASSERT_TRUE(girl->getPart(11));
  EXPECT_EQ(girl->getPart(11)->file, "body2.mesh");
  EXPECT_EQ(girl->getPartNameById(13), "shoe");
  EXPECT_FALSE(girl->getPart(12));  // lacks "Part"
  EXPECT_FALSE(girl->getPart(14));  // second matching part file
  EXPECT_FALSE(girl->getPart(99));  // second matching avatar file
  EXPECT_EQ(girl->getPartMap().size(), 3u);
}

// The name lookup gives an empty string for an unknown id and the others give null, so callers
// must test those pointers before use.
TEST_F(AvatarConfig, UnknownIdsGiveEmptyResults) {
  ASSERT_TRUE(loader()._loadAvatarConfig());
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", true);
  ASSERT_TRUE(girl);
  EXPECT_EQ(girl->getPartNameById(4711), "");
  EXPECT_EQ(girl->getPart(4711), nullptr);
  EXPECT_EQ(girl->getSkin(4711), nullptr);
  EXPECT_EQ(girl->getDecoration(4711), nullptr);
  EXPECT_EQ(girl->getAnimInfo("none"), nullptr);
  EXPECT_EQ(girl->getPlayAnimUnitList("none"), nullptr);
}

// A failed lookup is not remembered: each request searches the listed files again and sees changes
// on disk without a new load of the configuration. The match is on the Name inside the file, so
// boy.xml can supply "ghost".
TEST_F(AvatarConfig, AMissingAvatarIsReadAgainOnEveryRequest) {
  ASSERT_TRUE(loader()._loadAvatarConfig());
  EXPECT_FALSE(avatars().getResAvatar("ghost", true));
  EXPECT_FALSE(avatars().getResAvatar("ghost", false));
  write("boy.xml", "<Avatar Name='ghost' Sex='m'/>");
  boost::shared_ptr<CResAvatar> ghost = avatars().getResAvatar("ghost", true);
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->sex, "m");
  EXPECT_EQ(avatars().getResAvatar("ghost", false), ghost);
}

// Destroying drops the manager's reference, while a shared_ptr held elsewhere keeps the object
// whole. The result is true even for an unknown name, so it does not tell whether anything was
// removed.
TEST_F(AvatarConfig, AHolderKeepsADestroyedAvatar) {
  ASSERT_TRUE(loader()._loadAvatarConfig());
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", true);
  EXPECT_TRUE(avatars().destroyAvatar("girl"));
  EXPECT_TRUE(avatars().destroyAvatar("nobody"));
  EXPECT_FALSE(avatars().getResAvatar("girl", false));
  ASSERT_TRUE(girl);
  EXPECT_EQ(girl->getPartNameById(10), "hair");
  boost::shared_ptr<CResAvatar> again = avatars().getResAvatar("girl", true);
  ASSERT_TRUE(again);
  // The old avatar is still held here, so its address cannot be reused and the inequality does
  // mean a new object.
  EXPECT_NE(again, girl);
}

// The order of entries matters. Length, MoveSpeed and Num are read into variables that keep their
// value when the attribute is absent, so moving or removing an entry changes what later ones
// expect.
const char* kAnimModule =
    "<AnimModule Name='girl'>"
    "<AnimList>"
    "<Anim Name='idle' File='idle.skeleton' Length='2.5' MoveSpeed='1' MoveDir='1,0;  0' ActorDir='0 0 1'/>"
    "<Anim Name='walk' File='walk.skeleton' MoveDir='2' ActorDir='1 2'/>"
    "<Anim Name='idle' File='other.skeleton' Length='9' MoveDir='' ActorDir=''/>"
    "<Anim Name='jump' File='jump.skeleton' MoveDir=''/>"
    "<Anim Name='flat' File='flat.skeleton' Length='x' MoveDir='' ActorDir=''/>"
    "</AnimList>"
    "<AnimCfgList>"
    "<AnimCfg Type='sing'><Anim Name='idle' Num='3'/><Anim Num='7'/><Anim Name='walk'/></AnimCfg>"
    "<AnimCfg Type='sing'><Anim Name='walk' Num='1'/></AnimCfg>"
    "<AnimCfg><Anim Name='idle' Num='4'/></AnimCfg>"
    "<AnimCfg Type='empty'/>"
    "</AnimCfgList>"
    "</AnimModule>";

class AnimModules : public AvatarConfig {
 protected:
  void SetUp() override {
    AvatarConfig::SetUp();
    write("girl_anim.xml", kAnimModule);
  }
};

// Loading reads the avatar that a module names without a request, so "girl" is present and "boy",
// named by no module, is not. Of five Anim entries three stay: the second idle is a repeat and
// jump is incomplete.
TEST_F(AnimModules, AvatarsOfModulesAreReadAtLoad) {
  m_res.load();
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", false);
  ASSERT_TRUE(girl);
  EXPECT_FALSE(avatars().getResAvatar("boy", false));
  ASSERT_EQ(girl->getAnimInfoMap().size(), 3u);

  const _tAnimInfo* idle = girl->getAnimInfo("idle");
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->file, "idle.skeleton");  // the first of a name stays
  EXPECT_FLOAT_EQ(idle->length, 2.5f);
  EXPECT_FLOAT_EQ(idle->moveSpeed, 1.0f);
  // Commas, semicolons and runs of spaces all separate numbers. When some are missing the last one
  // read is repeated: "2" gives 2, 2, 2 and "1 2" gives 1, 2, 2.
  EXPECT_EQ(idle->moveDir, Ogre::Vector3(1, 0, 0));
  EXPECT_EQ(idle->actorDir, Ogre::Vector3(0, 0, 1));

  const _tAnimInfo* walk = girl->getAnimInfo("walk");
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->moveDir, Ogre::Vector3(2, 2, 2));
  EXPECT_EQ(walk->actorDir, Ogre::Vector3(1, 2, 2));
  // Length and MoveSpeed share the scratch float.
  EXPECT_FLOAT_EQ(walk->length, 1.0f);
  // The first idle reads 2.5 and then its speed 1 into that float; walk has neither attribute, so
  // both of its fields get the 1.
  EXPECT_FLOAT_EQ(walk->moveSpeed, 1.0f);

  EXPECT_FALSE(girl->getAnimInfo("jump"));  // lacks "ActorDir"
  const _tAnimInfo* flat = girl->getAnimInfo("flat");
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->moveDir, Ogre::Vector3::ZERO);
  EXPECT_FLOAT_EQ(flat->length, 9.0f);  // "x" leaves the value of the dropped "idle"
}

// Each AnimCfg of a Type adds one unit to that type's list, so "sing" has two. In the first, the
// nameless entry is dropped after its 7 was read, and walk, which has no Num, takes that 7.
TEST_F(AnimModules, UnitsKeepTheScratchCount) {
  m_res.load();
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", false);
  ASSERT_TRUE(girl);
  const CResAvatar::PlayAnimUnitList* sing = girl->getPlayAnimUnitList("sing");
  ASSERT_TRUE(sing);
  ASSERT_EQ(sing->size(), 2u);
  ASSERT_EQ((*sing)[0]->size(), 2u);
  EXPECT_EQ((*(*sing)[0])[0]->name, "idle");
  EXPECT_EQ((*(*sing)[0])[0]->num, 3);
  EXPECT_EQ((*(*sing)[0])[1]->name, "walk");
  EXPECT_EQ((*(*sing)[0])[1]->num, 7);  // "Num" of the nameless entry
  ASSERT_EQ((*sing)[1]->size(), 1u);
  EXPECT_EQ((*(*sing)[1])[0]->num, 1);

  // A Type without entries still yields one unit with nothing in it, so callers must expect empty
  // units. The AnimCfg without a Type adds nothing, which leaves two keys.
  const CResAvatar::PlayAnimUnitList* empty = girl->getPlayAnimUnitList("empty");
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 1u);
  EXPECT_TRUE((*empty)[0]->empty());
  EXPECT_EQ(girl->getPlayAnimUnitMap().size(), 2u);
}

// Modules are applied by load, not when an avatar is read on request. Destroying "girl" therefore
// loses its animations, and the next request does not bring them back.
TEST_F(AnimModules, AnAvatarReadAgainHasNoAnimations) {
  m_res.load();
  ASSERT_TRUE(avatars().getResAvatar("girl", false));
  avatars().destroyAvatar("girl");
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", true);
  ASSERT_TRUE(girl);
  EXPECT_TRUE(girl->getAnimInfoMap().empty());
  EXPECT_TRUE(girl->getPlayAnimUnitMap().empty());
}

// The two modules to be skipped come before the one for "boy", so skipping must not stop the loop.
// A module with only an AnimCfgList still adds its units.
TEST_F(AnimModules, ModulesOfUnknownOrNamelessAvatarsAreSkipped) {
  write("avatarconfig.xml",
        "<AvatarConfig><AvatarList><Avatar FileName='boy.xml'/></AvatarList>"
        "<AnimList><Anim FileName='a.xml'/><Anim FileName='b.xml'/><Anim FileName='c.xml'/></AnimList></AvatarConfig>");
  write("a.xml",
        "<AnimModule Name='nobody'><AnimList><Anim Name='x' File='x' MoveDir='' ActorDir=''/></AnimList></AnimModule>");
  write("b.xml", "<AnimModule><AnimList><Anim Name='y' File='y' MoveDir='' ActorDir=''/></AnimList></AnimModule>");
  write("c.xml", "<AnimModule Name='boy'><AnimCfgList><AnimCfg Type='t'/></AnimCfgList></AnimModule>");
  m_res.load();
  boost::shared_ptr<CResAvatar> boy = avatars().getResAvatar("boy", false);
  ASSERT_TRUE(boy);
  EXPECT_TRUE(boy->getAnimInfoMap().empty());
  EXPECT_TRUE(boy->getPlayAnimUnitList("t"));
  EXPECT_FALSE(avatars().getResAvatar("nobody", false));
}

}  // namespace
