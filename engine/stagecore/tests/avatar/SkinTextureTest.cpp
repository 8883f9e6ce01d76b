// Basic skin texture swaps and decal units in the private material copies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkinRig.h"

namespace avatar_test {
namespace {

using Names = std::vector<std::string>;

Ci::_tTexture texture(const char* part, const char* name) {
  Ci::_tTexture t;
  t.part = part;
  t.texture = name;
  return t;
}

Ci::_tDecal decal(const char* part, int sub, int layer, const char* tex) {
  Ci::_tDecal d;
  d.part = part;
  d.subEntity = sub;
  d.layer = layer;
  d.texture = tex;
  return d;
}

// The other tests fill in only a few fields and rely on these defaults. With both blend flags off,
// a record made by decal() leaves the unit's engine blending alone.
TEST(SkinRecords, Defaults) {
  Ci::_tTexture t;
  EXPECT_EQ(t.reserved1, 0);
  EXPECT_EQ(t.reserved2, 0);
  Ci::_tDecal d;
  EXPECT_EQ(d.subEntity, 0);
  EXPECT_EQ(d.layer, 0);
  EXPECT_TRUE(d.part.empty() && d.texture.empty());
  EXPECT_FALSE(d.blend.alphaBlend);
  EXPECT_FALSE(d.blend.colourBlend);
  EXPECT_EQ(d.blend.source1, Ogre::LBS_TEXTURE);
  EXPECT_EQ(d.blend.source2, Ogre::LBS_CURRENT);
  EXPECT_EQ(d.blend.operation, Ogre::LBX_ADD);
  for (float c : d.blend.colour) EXPECT_EQ(c, 1.0f);
  // Part "z" against "a" and sub-entity 9 against 0 both point the other way, so an ordering that
  // compared either of them before the layer, 1 against 2, would fail here.
  Ci::_tDecal low = decal("z", 9, 1, "a"), high = decal("a", 0, 2, "b");
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
}

TEST(SkinTexture, SwapTable) {
  struct Case {
    // Selects the mesh tex_<kind>, the material mat_tex_<kind> and the entry of kTextureMaterials
    // that gives the units before the swap.
    const char* kind;
    Names after;
  };
  const Case cases[] = {
      {"basic", {"new_skin.png"}},
      {"eye", {"face_TexBasic_Eye.png"}},
      {"decal", {"cloth_decal_01.png", "cloth_decal_01.png"}},
      // The decal unit after the basic one comes back behind the new texture.
      {"mixed", {"new_skin.png", "tattoo_decal_02.png"}},
      {"plain", {"plain.png"}},
  };
  SkinRig rig;
  Ci::CAvatar* avatar = rig.add();
  // The cases run on one avatar and one part, so each setSkin replaces the previous mesh and
  // starts from a fresh material copy.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string mesh = std::string("tex_") + c.kind;
    avatar->getAvatarState()->setSkin("skin", mesh);
    Ogre::Entity* e = meshOf(avatar)->getSkin("skin");
    ASSERT_NE(e, nullptr);
    Names before;
    for (const TextureMaterial& t : kTextureMaterials)
      if (std::string(t.kind) == c.kind) before = t.units;
    EXPECT_EQ(unitNames(firstPass(e)), before);
    EXPECT_TRUE(e->getSubEntity(0)->getMaterial()->getReceiveShadows());

    avatar->getAvatarState()->setSkinTexture(texture("skin", "new_skin.png"));
    EXPECT_EQ(unitNames(firstPass(e)), c.after);
    // Checked as true just before the swap, so it is the swap that clears it. That holds even for
    // "plain", whose unit names stay the same.
    EXPECT_FALSE(e->getSubEntity(0)->getMaterial()->getReceiveShadows());
    // The shared material is untouched.
    Ogre::MaterialPtr original = Ogre::MaterialManager::getSingleton().getByName("mat_tex_" + std::string(c.kind));
    EXPECT_EQ(unitNames(original->getTechnique(0)->getPass(0)), before);
  }
  // Nothing is asserted afterwards: the call only has to return without throwing.
  avatar->getAvatarState()->setSkinTexture(texture("nobody", "new_skin.png"));  // no entity
}

// Starts with one avatar in tex_plain, whose pass holds plain.png at index 0, so the first decal
// lands at index 1. The entity and pass pointers belong to that mesh: a test that changes the skin
// has to fetch them again.
class Decals : public ::testing::Test {
 protected:
  void SetUp() override {
    avatar = rig.add();
    avatar->getAvatarState()->setSkin("skin", "tex_plain");
    entity = meshOf(avatar)->getSkin("skin");
    pass = firstPass(entity);
  }
  const std::vector<Ci::_tDecal>& record() const { return avatar->getAppearance()->getDecal()->getDecals(); }

  SkinRig rig;
  Ci::CAvatar* avatar = nullptr;
  Ogre::Entity* entity = nullptr;
  Ogre::Pass* pass = nullptr;
};

// The key is part, sub-entity and layer, without the texture. The second decal therefore replaces
// spot_a.png in the record and in the pass instead of adding a third unit.
TEST_F(Decals, SameKeyTwiceLeavesOneRecordAndOneUnit) {
  Ci::IAvatarState* s = avatar->getAvatarState();
  s->addDecal(decal("skin", 0, 1, "spot_a.png"));
  EXPECT_EQ(unitNames(pass), (Names{"plain.png", "spot_a.png"}));
  s->addDecal(decal("skin", 0, 1, "spot_b.png"));
  EXPECT_EQ(unitNames(pass), (Names{"plain.png", "spot_b.png"}));
  ASSERT_EQ(record().size(), 1u);
  EXPECT_EQ(record()[0].texture, "spot_b.png");

  Ogre::TextureManager& tm = Ogre::TextureManager::getSingleton();
  // Looked up before and after the removal, to show that removeDecal also drops the texture from
  // the manager and not just the unit from the pass.
  EXPECT_TRUE(tm.resourceExists("spot_b.png"));
  s->removeDecal("skin", 0, 1);
  EXPECT_EQ(unitNames(pass), (Names{"plain.png"}));
  EXPECT_TRUE(record().empty());
  EXPECT_FALSE(tm.resourceExists("spot_b.png"));
  s->removeDecal("skin", 0, 1);  // no longer recorded
  EXPECT_EQ(unitNames(pass), (Names{"plain.png"}));
}

// When adding, layer 5 is past the end of a one-unit pass, so the unit is appended at index 1.
// When removing, 5 is still past the two units, so both the unit and its record stay.
TEST_F(Decals, RemovalBeyondThePassKeepsTheRecord) {
  Ci::IAvatarState* s = avatar->getAvatarState();
  s->addDecal(decal("skin", 0, 5, "far.png"));  // appended at index 1
  EXPECT_EQ(unitNames(pass), (Names{"plain.png", "far.png"}));
  s->removeDecal("skin", 0, 5);
  EXPECT_EQ(unitNames(pass), (Names{"plain.png", "far.png"}));
  EXPECT_EQ(record().size(), 1u);
  // Index 1 does hold far.png, but its record carries layer 5, so the key (skin, 0, 1) matches
  // nothing.
  s->removeDecal("skin", 0, 1);  // a unit, but no decal recorded under that key
  EXPECT_EQ(unitNames(pass), (Names{"plain.png", "far.png"}));
}

// The engine's default: the texture modulating the current colour.
bool isDefault(const Ogre::LayerBlendModeEx& mode) {
  return mode.operation == Ogre::LBX_MODULATE && mode.source1 == Ogre::LBS_TEXTURE && mode.source2 == Ogre::LBS_CURRENT;
}

TEST_F(Decals, BlendOperationsFollowTheFlags) {
  struct Case {
    bool alpha;
    bool colour;
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  // Each case takes the next layer, 1 to 4, and leaves its unit in place. The pass grows from two
  // units to five, and the layer stays equal to the index of the new unit.
  int layer = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.alpha) + std::to_string(c.colour));
    Ci::_tDecal d = decal("skin", 0, layer, "blend.png");
    d.blend.alphaBlend = c.alpha;
    d.blend.colourBlend = c.colour;
    // The operation and the second source both differ from the engine's default, so a setting
    // applied despite a cleared flag would fail isDefault.
    d.blend.operation = Ogre::LBX_BLEND_TEXTURE_ALPHA;
    d.blend.source1 = Ogre::LBS_TEXTURE;
    d.blend.source2 = Ogre::LBS_DIFFUSE;
    avatar->getAvatarState()->addDecal(d);
    ASSERT_EQ(pass->getNumTextureUnitStates(), static_cast<unsigned short>(layer + 1));
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(layer);
    const Ogre::LayerBlendModeEx& alpha = unit->getAlphaBlendMode();
    const Ogre::LayerBlendModeEx& colour = unit->getColourBlendMode();
    if (c.alpha) {
      EXPECT_EQ(alpha.operation, Ogre::LBX_BLEND_TEXTURE_ALPHA);
      EXPECT_EQ(alpha.source1, Ogre::LBS_TEXTURE);
      EXPECT_EQ(alpha.source2, Ogre::LBS_DIFFUSE);
      // The record's colour was left at 1 in each component; the arguments come out as 1 here and
      // white below, with a factor of 0.
      EXPECT_EQ(alpha.alphaArg1, 1.0f);
      EXPECT_EQ(alpha.alphaArg2, 1.0f);
      EXPECT_EQ(alpha.factor, 0.0f);
    } else {
      EXPECT_TRUE(isDefault(alpha));
    }
    if (c.colour) {
      EXPECT_EQ(colour.operation, Ogre::LBX_BLEND_TEXTURE_ALPHA);
      EXPECT_EQ(colour.source1, Ogre::LBS_TEXTURE);
      EXPECT_EQ(colour.source2, Ogre::LBS_DIFFUSE);
      EXPECT_EQ(colour.colourArg1, Ogre::ColourValue::White);
      EXPECT_EQ(colour.colourArg2, Ogre::ColourValue::White);
      EXPECT_EQ(colour.factor, 0.0f);
    } else {
      EXPECT_TRUE(isDefault(colour));
    }
    ++layer;
  }
  // Values outside the engine's enumerations keep the default blending.
  Ci::_tDecal bad = decal("skin", 0, layer, "bad.png");
  // Both flags are set and the sources keep their valid defaults, so the operation 99 alone has to
  // stop the blending. The unit is still added, at index 5.
  bad.blend.alphaBlend = bad.blend.colourBlend = true;
  bad.blend.operation = 99;
  avatar->getAvatarState()->addDecal(bad);
  Ogre::TextureUnitState* unit = pass->getTextureUnitState(layer);
  EXPECT_TRUE(isDefault(unit->getColourBlendMode()));
  EXPECT_TRUE(isDefault(unit->getAlphaBlendMode()));
}

TEST_F(Decals, NothingRecordedWithoutPartSubEntityOrPass) {
  Ci::IAvatarState* s = avatar->getAvatarState();
  s->addDecal(decal("nobody", 0, 1, "x.png"));
  s->addDecal(decal("skin", 1, 1, "x.png"));
  s->addDecal(decal("skin", -1, 1, "x.png"));
  EXPECT_TRUE(record().empty());
  EXPECT_EQ(unitNames(pass), (Names{"plain.png"}));

  // This empties the avatar's private copy, so other tests keep their passes. The fixture's pass
  // no longer belongs to the technique, which is why only the record is checked after it.
  entity->getSubEntity(0)->getMaterial()->getTechnique(0)->removeAllPasses();
  s->addDecal(decal("skin", 0, 1, "x.png"));
  EXPECT_TRUE(record().empty());
}

TEST_F(Decals, SystemRemovesTheDecalFromEveryAvatar) {
  Ci::CAvatar* other = rig.add();
  other->getAvatarState()->setSkin("skin", "tex_plain");
  Ogre::Pass* otherPass = firstPass(meshOf(other)->getSkin("skin"));
  // If both avatars used one pass, removing the decal from a single avatar would satisfy both unit
  // checks below.
  ASSERT_NE(otherPass, pass);  // private copies
  for (Ci::CAvatar* a : {avatar, other}) a->getAvatarState()->addDecal(decal("skin", 0, 1, "s.png"));
  rig.system->removeDecal("skin", 0, 1);
  EXPECT_TRUE(record().empty());
  EXPECT_TRUE(other->getAppearance()->getDecal()->getDecals().empty());
  EXPECT_EQ(unitNames(pass), (Names{"plain.png"}));
  EXPECT_EQ(unitNames(otherPass), (Names{"plain.png"}));
}

// The units live in the material copy, which is replaced along with the mesh, while the record
// belongs to the avatar. The recorded decal is not applied to the new mesh, so keep.png is absent
// from its pass.
TEST_F(Decals, NewMeshDropsTheUnitsButKeepsTheRecord) {
  avatar->getAvatarState()->addDecal(decal("skin", 0, 1, "keep.png"));
  avatar->getAvatarState()->setSkin("skin", "tex_basic");
  EXPECT_EQ(unitNames(firstPass(meshOf(avatar)->getSkin("skin"))), (Names{"body_texbasic_01.png"}));
  EXPECT_EQ(record().size(), 1u);
}

}  // namespace
}  // namespace avatar_test
