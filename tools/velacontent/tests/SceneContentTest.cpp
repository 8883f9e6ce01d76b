// The generated avatars read back: every unit the animation controller asks for, with
// animations whose skeleton files move the bones of the body, and at least three parts a
// body slot, each a mesh on the body's skeleton.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <tinyxml.h>

#include <Ogre.h>

#include "ContentFixture.h"
#include "support/HeadlessOgre.h"
#include "vela_world/Actor.h"
#include "velacontent/Avatars.h"
#include "velacontent/Stages.h"

using contenttest::Generated;

namespace {

// The controller's unit types: each phase at each tempo (0 is the middle one), singing
// well and poorly; the mark and the dolls' units.
std::set<std::string> askedUnits() {
  // The loops add up to 3 x 4 x 2 = 24 names to these four. They come from the actor code's own
  // naming function, so a changed naming scheme shows up here as units missing from the generated
  // files.
  std::set<std::string> types = {"mark", "paperdoll_idle", "paperdoll_microphone", "paperdoll_glasses"};
  for (int phase = 0; phase < 3; ++phase)
    for (int tempo = 0; tempo <= 3; ++tempo)
      for (int poor = 0; poor < 2; ++poor) types.insert(CActorState::unitType(phase, tempo, poor));
  return types;
}

std::string config(const std::string& name) {
  return Generated::get().media() + "/" + velacontent::kSceneConfigFolder + "/" + name;
}

}  // namespace

// For each avatar this follows the chain from unit to animation name to skeleton file to bones.
// The units' animations must be in the file's AnimList, the asked units must be among those
// defined (extra ones are allowed), and each listed file must hold the animation under its listed
// name.
TEST(GeneratedAvatars, EveryAskedUnitPlaysAnimationsOfTheBodysBones) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const std::string models = g.media() + "/" + velacontent::kModelFolder + "/avatar";
  // The managers used below exist only while this object lives. It is declared before the skeleton
  // pointers, so they are released first.
  testsupport::HeadlessOgre ogre("velacontent_scene.log");
  ogre.addFolder(models);
  Ogre::SkeletonManager& skeletons = Ogre::SkeletonManager::getSingleton();
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    // Found by bare file name because the avatar folder was added above; the animation files load
    // the same way.
    Ogre::SkeletonPtr body =
        Ogre::static_pointer_cast<Ogre::Skeleton>(skeletons.load(std::string(a.name) + ".skeleton", Ogre::RGN_DEFAULT));
    for (const char* bone : {"Bip01", "dummy_foot"}) EXPECT_TRUE(body->hasBone(bone)) << bone;
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(config(std::string(a.name) + "_anim.xml")));
    const TiXmlElement* module = doc.FirstChildElement("AnimModule");
    ASSERT_NE(module, nullptr);
    // Animation name to skeleton file, as AnimList pairs them.
    std::map<std::string, std::string> files;
    for (const TiXmlElement* e = module->FirstChildElement("AnimList")->FirstChildElement("Anim"); e;
         e = e->NextSiblingElement("Anim"))
      files[e->Attribute("Name")] = e->Attribute("File");
    std::set<std::string> units;
    for (const TiXmlElement* cfg = module->FirstChildElement("AnimCfgList")->FirstChildElement("AnimCfg"); cfg;
         cfg = cfg->NextSiblingElement("AnimCfg")) {
      units.insert(cfg->Attribute("Type"));
      // A unit refers to animations by name only, so a name absent from the list would have no
      // file to load.
      for (const TiXmlElement* e = cfg->FirstChildElement("Anim"); e; e = e->NextSiblingElement("Anim"))
        EXPECT_TRUE(files.count(e->Attribute("Name"))) << e->Attribute("Name");
    }
    for (const std::string& type : askedUnits()) EXPECT_TRUE(units.count(type)) << type;
    for (const auto& f : files) {
      SCOPED_TRACE(f.second);
      Ogre::SkeletonPtr s = Ogre::static_pointer_cast<Ogre::Skeleton>(skeletons.load(f.second, Ogre::RGN_DEFAULT));
      ASSERT_TRUE(s->hasAnimation(f.first));
      // An animation without node tracks would load and still move no bone.
      EXPECT_GT(s->getAnimation(f.first)->getNumNodeTracks(), 0u);
      // Linked to the body's skeleton by bone handle: the same bones in the same order.
      ASSERT_EQ(s->getNumBones(), body->getNumBones());
      // The equal counts asserted above make each index valid in both skeletons.
      for (unsigned short i = 0; i < s->getNumBones(); ++i)
        EXPECT_EQ(s->getBone(i)->getName(), body->getBone(i)->getName());
    }
  }
}

// Reads the slot names from the common configuration, then counts each avatar's parts by slot
// while loading their meshes, and last looks up the textures its skins and decals name.
TEST(GeneratedAvatars, EverySlotHasThreePartsOnTheBodysSkeleton) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  testsupport::HeadlessOgre ogre("velacontent_parts.log");
  const std::string models = g.media() + "/" + velacontent::kModelFolder + "/avatar";
  ogre.addFolder(models);
  TiXmlDocument top;
  ASSERT_TRUE(top.LoadFile(config("avatarconfig.xml")));
  std::vector<std::string> slots;
  for (const TiXmlElement* e = top.RootElement()->FirstChildElement("PartList")->FirstChildElement("Part"); e;
       e = e->NextSiblingElement("Part"))
    slots.push_back(e->Attribute("Name"));
  // Compares the order as well as the names.
  EXPECT_EQ(slots, velacontent::bodySlots());
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(config(std::string(a.name) + ".xml")));
    std::map<std::string, int> perSlot;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("PartList")->FirstChildElement("Part"); e;
         e = e->NextSiblingElement("Part")) {
      ++perSlot[e->Attribute("Part")];
      Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(e->Attribute("File"), Ogre::RGN_DEFAULT);
      // Parts worn together share one skeleton, so each mesh has to name the body's and not one of
      // its own.
      EXPECT_EQ(mesh->getSkeletonName(), std::string(a.name) + ".skeleton") << e->Attribute("File");
      // A mesh with empty bounds has size zero and fails here, as does one that is flat in height.
      EXPECT_GT(mesh->getBounds().getSize().y, 0.1f);
    }
    // Indexing adds a count of 0 for a slot that no part names, so such a slot fails the
    // comparison like one with too few parts.
    for (const std::string& slot : slots) EXPECT_GE(perSlot[slot], 3) << slot;
    // Skins and decals name textures of the avatar's folder.
    for (const char* list : {"SkinList", "DecalList"}) {
      const TiXmlElement* e = doc.RootElement()->FirstChildElement(list);
      ASSERT_NE(e, nullptr) << list;
      for (const TiXmlElement* entry = e->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        // An entry either names its texture file itself or holds it in Skin children, of which the
        // first is looked at.
        const TiXmlElement* texture = entry->Attribute("File") ? entry : entry->FirstChildElement("Skin");
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(testsupport::readFile(models + "/" + texture->Attribute("File")).empty())
            << texture->Attribute("File");
      }
    }
    // One basic part a slot.
    EXPECT_EQ(a.basicParts.size(), slots.size());
  }
}
