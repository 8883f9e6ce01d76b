// The generated stage files read back: every mesh, mirror mesh and particle script they
// name is there, the lamps give light cones and their own particles, the glowing strips
// and the glow settings are set, and every camera point is read.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <set>
#include <string>

#include "ContentFixture.h"
#include "support/TempDir.h"
#include "velacontent/Stages.h"

using contenttest::Generated;

namespace {

std::string sceneFile(const std::string& folder, const std::string& name) {
  return Generated::get().media() + "/" + folder + "/" + name;
}

}  // namespace

TEST(GeneratedStages, EveryNamedMeshScriptAndMaterialIsThere) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const std::string models = std::string(velacontent::kModelFolder) + "/stage";
  const std::string materials = testsupport::readFile(sceneFile(models, "stage.material"));
  for (const velacontent::StageFacts& stage : velacontent::defaultStages()) {
    SCOPED_TRACE(stage.prefix);
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(sceneFile(velacontent::kSceneConfigFolder, std::string(stage.prefix) + ".xml")));
    const TiXmlElement* root = doc.FirstChildElement("Stage");
    ASSERT_NE(root, nullptr);
    std::set<std::string> meshes;
    for (const TiXmlElement* e = root->FirstChildElement("MeshModule")->FirstChildElement("Mesh"); e;
         e = e->NextSiblingElement("Mesh")) {
      meshes.insert(e->Attribute("Name"));
      EXPECT_FALSE(testsupport::readFile(sceneFile(models, e->Attribute("Name"))).empty()) << e->Attribute("Name");
    }
    // A floor, a back wall, the screen, the lamps with their cones and the glowing strips.
    for (const char* part : {"_floor.mesh", "_wall.mesh", "_screen.mesh", "_lights.mesh", "_beams.mesh", "_neon.mesh"})
      EXPECT_EQ(meshes.count(stage.prefix + std::string(part)), 1u) << part;
    const TiXmlElement* mirror = root->FirstChildElement("MirrorModule");
    ASSERT_NE(mirror, nullptr);
    for (const TiXmlElement* e = mirror->FirstChildElement("Mesh"); e; e = e->NextSiblingElement("Mesh"))
      EXPECT_EQ(meshes.count(e->Attribute("Name")), 1u) << e->Attribute("Name");
    // Every particle's script defines the system it names, in a folder the engine reads.
    int particles = 0;
    for (const TiXmlElement* e =
             root->FirstChildElement("ParticleUniverseModule")->FirstChildElement("ParticleUniverse");
         e; e = e->NextSiblingElement("ParticleUniverse")) {
      ++particles;
      const std::string name = e->Attribute("FileName");
      std::string script = testsupport::readFile(sceneFile(models, name + ".pu"));
      if (script.empty())
        script = testsupport::readFile(sceneFile(std::string(velacontent::kModelFolder) + "/effect", name + ".pu"));
      EXPECT_NE(script.find("particle_system " + name + "\n"), std::string::npos) << name;
      ASSERT_NE(e->FirstChildElement("EventList"), nullptr);
      EXPECT_NE(e->FirstChildElement("EventList")->FirstChildElement("Event"), nullptr) << name;
    }
    // The stage's own and one for each of the seven lamps.
    EXPECT_GE(particles, 8);
    const TiXmlElement* glow = root->FirstChildElement("GlowModule");
    ASSERT_NE(glow, nullptr);
    for (const char* setting : {"Bright", "Sharp", "Blur"}) EXPECT_NE(glow->FirstChildElement(setting), nullptr);
    // The strips and the cones give off their own colour; the cones add to what is behind them.
    const std::string prefix = stage.prefix;
    const size_t neon = materials.find("material " + prefix + "_neon\n");
    const size_t beam = materials.find("material " + prefix + "_beam\n");
    ASSERT_NE(neon, std::string::npos);
    ASSERT_NE(beam, std::string::npos);
    EXPECT_LT(materials.find("emissive", neon), materials.find("material ", neon + 1));
    EXPECT_LT(materials.find("scene_blend add", beam), materials.find("material ", beam + 1));
  }
  TiXmlDocument cameras;
  ASSERT_TRUE(cameras.LoadFile(sceneFile(velacontent::kSceneConfigFolder, "cameraconfig.xml")));
  int count = 0;
  for (const TiXmlElement* e = cameras.RootElement()->FirstChildElement("Camera"); e;
       e = e->NextSiblingElement("Camera"))
    ++count;
  EXPECT_GE(count, 4);
}

// The spark is white with a round alpha: added as a whole it would draw white squares, so
// every additive material with a picture weighs what it adds by the picture's alpha.
TEST(GeneratedStages, PicturedAdditiveMaterialsAddByTheirAlpha) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const std::string script =
      testsupport::readFile(sceneFile(std::string(velacontent::kModelFolder) + "/effect", "effect.material"));
  const size_t spark = script.find("material effect_spark\n");
  ASSERT_NE(spark, std::string::npos);
  const size_t end = script.find("material ", spark + 1);
  const std::string body = script.substr(spark, end == std::string::npos ? std::string::npos : end - spark);
  EXPECT_NE(body.find("texture effect_spark.png"), std::string::npos);
  EXPECT_NE(body.find("scene_blend src_alpha one\n"), std::string::npos) << body;
}
