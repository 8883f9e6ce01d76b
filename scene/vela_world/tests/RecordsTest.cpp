// Defaults, copies and layout of the scene records.
#include <cstddef>
#include <type_traits>

#include <gtest/gtest.h>

#include "scene/SceneTypes.h"

namespace {

// Checks the plain scene records from three sides: the values a fresh record holds, whether a copy
// stays apart from its source, and whether two of the record types have the same layout in memory.
// The first tests build a record and look at its fields at run time. The static_asserts at the end
// are settled while compiling, so a layout that drifts stops the build instead of failing a test.
// The tests share no state and can run in any order.
TEST(SceneRecords, LightStartsWhiteWithZeroDirection) {
  _tLightInfo light;
  EXPECT_EQ(light.diffuse, Ogre::ColourValue(1, 1, 1, 1));
  EXPECT_EQ(light.specular, Ogre::ColourValue(1, 1, 1, 1));
  EXPECT_EQ(light.direction, Ogre::Vector3::ZERO);
}

TEST(SceneRecords, OtherRecordsStartEmptyAndZero) {
  _tAvatarPart part;
  EXPECT_EQ(part.id, 0u);
  EXPECT_TRUE(part.file.empty() && part.part.empty());

  _tAvatarSkin skin;
  EXPECT_EQ(skin.id, 0u);
  EXPECT_TRUE(skin.textures.empty());

  _tAvatarDecal decal;
  EXPECT_EQ(decal.id, 0u);
  EXPECT_TRUE(decal.type.empty() && decal.part.empty() && decal.file.empty());

  _tAvatarDecoration deco;
  EXPECT_EQ(deco.id, 0u);
  EXPECT_TRUE(deco.link.empty() && deco.fileType.empty() && deco.file.empty());
  EXPECT_EQ(deco.position, Ogre::Vector3::ZERO);
  EXPECT_EQ(deco.rotate, Ogre::Vector3::ZERO);

  _tAnimInfo anim;
  EXPECT_TRUE(anim.name.empty() && anim.file.empty());
  EXPECT_EQ(anim.length, 0.0f);
  EXPECT_EQ(anim.moveSpeed, 0.0f);
  EXPECT_EQ(anim.moveDir, Ogre::Vector3::ZERO);
  EXPECT_EQ(anim.actorDir, Ogre::Vector3::ZERO);

  _tPlayAnimInfo play;
  EXPECT_TRUE(play.name.empty());
  EXPECT_EQ(play.num, 0);

  _tAnimInfoPack pack;
  EXPECT_EQ(pack.time, 0.0f);
  EXPECT_TRUE(pack.name.empty());

  _tSceneStageInfo info;
  EXPECT_EQ(info.id, 0);
  EXPECT_TRUE(info.name.empty() && info.nameMore.empty() && info.imgName.empty());

  _tWaypoint point;
  EXPECT_EQ(point.num, 0);
  EXPECT_EQ(point.position, Ogre::Vector3::ZERO);

  _tWayseg seg;
  EXPECT_EQ(seg.initPoint, 0);
  EXPECT_TRUE(seg.links.empty());

  _tWaypointCfg cfg;
  EXPECT_TRUE(cfg.points.empty() && cfg.segs.empty());

  _tParticleUniverseCfg pu;
  EXPECT_TRUE(pu.fileName.empty() && pu.events.empty());
  EXPECT_EQ(pu.position, Ogre::Vector3::ZERO);
  EXPECT_EQ(pu.rotate, Ogre::Vector3::ZERO);

  _tGlowCfg glow;
  EXPECT_TRUE(glow.type.empty());
  // The seven floats go through one loop, so a failure shows the value found but not the field
  // that held it.
  for (float v : {glow.reserved1, glow.reserved2, glow.reserved3, glow.reserved4, glow.bright, glow.sharp, glow.blur})
    EXPECT_EQ(v, 0.0f);

  _tCameraKeyframe key;
  EXPECT_EQ(key.time, 0.0f);
  EXPECT_EQ(key.position, Ogre::Vector3::ZERO);

  _tCameraInfo cam;
  EXPECT_EQ(cam.priority, 0u);
  EXPECT_TRUE(cam.type.empty() && cam.keyframes.empty());
  EXPECT_EQ(cam.time, 0.0f);
  EXPECT_EQ(cam.position, Ogre::Vector3::ZERO);
  EXPECT_EQ(cam.lookat, Ogre::Vector3::ZERO);
  EXPECT_EQ(cam.offset, Ogre::Vector3::ZERO);

  _tItemGift gift;
  EXPECT_EQ(gift.id, 0u);
  EXPECT_TRUE(gift.type.empty() && gift.link.empty() && gift.file.empty());
  EXPECT_EQ(gift.position, Ogre::Vector3::ZERO);
  EXPECT_EQ(gift.rotate, Ogre::Vector3::ZERO);

  _tCamInfoPack camPack;
  EXPECT_EQ(camPack.time, 0.0f);
  EXPECT_EQ(camPack.length, 0.0f);
  EXPECT_EQ(camPack.info.priority, 0u);

  _tPuInfoPack puPack;
  EXPECT_EQ(puPack.time, 0.0f);
  EXPECT_TRUE(puPack.name.empty() && puPack.file.empty());
  EXPECT_EQ(puPack.x + puPack.y + puPack.z, 0.0f);

  _tPath path;
  EXPECT_EQ(path.begin, 0);
  EXPECT_EQ(path.end, 0);
  _tStageSet set;
  EXPECT_EQ(set.id, 0);
  EXPECT_FALSE(set.flag);
}

// Each record is copied twice, once by constructor and once by assignment; both copies are then
// changed and the source is looked at last. Shared storage would show up in the source as a
// changed text, an extra element or an emptied list.
TEST(SceneRecords, CopiesAreIndependentOfTheirSource) {
  _tAvatarSkin skin;
  skin.id = 3;
  skin.textures.push_back(std::make_pair(std::string("a.png"), std::string("body")));
  _tAvatarSkin skinCopy(skin);
  // One copy changes an element in place and then grows, the other is cleared. The source must
  // still hold the single pair ("a.png", "body").
  skinCopy.textures[0].first = "b.png";
  skinCopy.textures.push_back(std::make_pair(std::string("c.png"), std::string("head")));
  _tAvatarSkin skinAssigned;
  skinAssigned = skin;
  skinAssigned.textures.clear();
  // An ASSERT, since the next line indexes element 0, which does not exist if the clear above
  // reached the source.
  ASSERT_EQ(skin.textures.size(), 1u);
  EXPECT_EQ(skin.textures[0].first, "a.png");
  EXPECT_EQ(skinCopy.id, 3u);

  _tWayseg seg;
  seg.initPoint = 1;
  // operator[] creates the missing key 1 with an empty list, so the source becomes {1: {2}}.
  seg.links[1].push_back(2);
  _tWayseg segCopy(seg);
  // The copy grows to {1: {2, 3}, 5: {1}}: one change inside an existing list and one new key, so
  // both the map and the lists in it have to be separate.
  segCopy.links[1].push_back(3);
  segCopy.links[5].push_back(1);
  _tWayseg segAssigned;
  segAssigned = seg;
  segAssigned.links.clear();
  // The size has to be taken before links[1] is read, because operator[] would add the key if it
  // were gone.
  ASSERT_EQ(seg.links.size(), 1u);
  EXPECT_EQ(seg.links[1], std::vector<int32_t>({2}));
  EXPECT_EQ(segCopy.initPoint, 1);

  _tParticleUniverseCfg pu;
  pu.fileName = "fire";
  pu.events.push_back(std::make_pair(std::string("stage_create"), std::string("start")));
  _tParticleUniverseCfg puCopy(pu);
  puCopy.events[0].second = "stop";
  puCopy.fileName = "smoke";
  _tParticleUniverseCfg puAssigned;
  puAssigned = pu;
  puAssigned.events.clear();
  ASSERT_EQ(pu.events.size(), 1u);
  EXPECT_EQ(pu.events[0].second, "start");
  EXPECT_EQ(pu.fileName, "fire");
}

// The gift effect is shown as a decoration: both records share one layout.
static_assert(sizeof(_tItemGift) == sizeof(_tAvatarDecoration), "same size");
static_assert(offsetof(_tItemGift, id) == offsetof(_tAvatarDecoration, id), "id");
// The match goes by place and not by name: a gift's type lies where a decoration has its link, and
// a gift's link where it has its fileType. A field added to or moved in one record has to be
// mirrored in the other.
static_assert(offsetof(_tItemGift, type) == offsetof(_tAvatarDecoration, link), "second field");
static_assert(offsetof(_tItemGift, link) == offsetof(_tAvatarDecoration, fileType), "third field");
static_assert(offsetof(_tItemGift, file) == offsetof(_tAvatarDecoration, file), "file");
static_assert(offsetof(_tItemGift, position) == offsetof(_tAvatarDecoration, position), "position");
static_assert(offsetof(_tItemGift, rotate) == offsetof(_tAvatarDecoration, rotate), "rotate");
// Equal offsets and sizes would not notice a field that changes type but keeps its width, such as
// int32_t for uint32_t, so the types are compared as well.
static_assert(std::is_same<decltype(_tItemGift::id), decltype(_tAvatarDecoration::id)>::value, "id type");
static_assert(std::is_same<decltype(_tItemGift::type), decltype(_tAvatarDecoration::link)>::value, "text");
static_assert(std::is_same<decltype(_tItemGift::position), decltype(_tAvatarDecoration::position)>::value, "v3");
// An unsigned 32-bit id can hold 4294967295, the value that parseId gives for numbers too large to
// fit.
static_assert(std::is_same<decltype(_tItemGift::id), uint32_t>::value, "ids are 32 bits");
static_assert(std::is_same<decltype(_tPlayAnimInfo::num), int32_t>::value, "counts are 32 bits");

}  // namespace
