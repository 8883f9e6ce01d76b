/*
 * Writes the particle effects of the stages, the avatars and the gifts as Ogre script text, with
 * the one material and spark picture they share, and the table that ties gift effect ids to
 * particle systems. writeEffects collects the files in memory as name and content pairs, then
 * writes them in one loop and the gift table last. The id and the template name of a gift effect
 * are both built from gift id and level, so table and scripts match.
 */
#include "velacontent/Effects.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "velacontent/Files.h"
#include "velacontent/Goods.h"
#include "velacontent/Materials.h"
#include "velacontent/ScenePictures.h"
#include "velacontent/Stages.h"

namespace velacontent {

namespace {

const char* const kSparkMaterial = "effect_spark";

std::string num(double v) {
  // %g drops trailing zeros and keeps six significant digits: 3.0 gives 3, 1/3 gives 0.333333.
  char text[32];
  std::snprintf(text, sizeof(text), "%g", v);
  return text;
}

// Three channels from 0 to 1, parted by spaces: 0xFFF0A0 gives 1 0.941176 0.627451.
std::string colour(uint32_t c, double scale = 1.0) {
  return num(((c >> 16) & 0xFF) / 255.0 * scale) + " " + num(((c >> 8) & 0xFF) / 255.0 * scale) + " " +
         num((c & 0xFF) / 255.0 * scale);
}

// How particles leave the emitter.
struct Flow {
  const char* emitter;  // "Point" or "Box"
  const char* box;      // "width height depth" of a box emitter
  const char* direction;
  int angle;
  double speed;
  double gravity;  // along y
  double life;
  double size;
};

std::string script(const std::string& name, int quota, double rate, double duration, uint32_t from, uint32_t to,
                   const Flow& f) {
  std::string s = "particle_system " + name + "\n{\n  material " + kSparkMaterial + "\n  quota " +
                  std::to_string(quota) + "\n  particle_width " + num(f.size) + "\n  particle_height " + num(f.size) +
                  "\n  cull_each false\n  billboard_type point\n\n  emitter " + f.emitter + "\n  {\n";
  if (f.box) {
    const std::string b = f.box;
    // The first and the last space split the text: "56 0.5 1" has them at 2 and 6, giving width
    // 56, height 0.5 and depth 1. Exactly three numbers with single spaces are expected.
    const size_t a = b.find(' '), c = b.rfind(' ');
    s += "    width " + b.substr(0, a) + "\n    height " + b.substr(a + 1, c - a - 1) + "\n    depth " +
         b.substr(c + 1) + "\n";
  }
  // Speeds spread from 60 percent up to the full value, so 5 gives 3 to 5.
  s += "    angle " + std::to_string(f.angle) + "\n    emission_rate " + num(rate) + "\n    time_to_live " +
       num(f.life) + "\n    direction " + f.direction + "\n    velocity_min " + num(f.speed * 0.6) +
       "\n    velocity_max " + num(f.speed) + "\n    colour_range_start " + colour(from) + "\n    colour_range_end " +
       colour(to) + "\n";
  // Without a duration the emitter runs on; the stage and halo effects pass 0 for that.
  if (duration > 0) s += "    duration " + num(duration) + "\n";
  s += "  }\n";
  if (f.gravity != 0) s += "\n  affector LinearForce\n  {\n    force_vector 0 " + num(f.gravity) + " 0\n  }\n";
  // The rate is per second, so a particle loses half of the full brightness over its life: 4
  // seconds give -0.125. life must not be 0.
  s += "\n  affector ColourFader\n  {\n    red " + num(-0.5 / f.life) + "\n    green " + num(-0.5 / f.life) +
       "\n    blue " + num(-0.5 / f.life) + "\n  }\n}\n";
  return s;
}

Flow giftFlow(Shape shape) {
  switch (shape) {
    case Shape::Flower: return {"Box", "8 0.5 8", "0 -1 0", 20, 3, -2, 3, 1.2};   // petals falling on the singer
    case Shape::Heart: return {"Point", nullptr, "0 1 0", 35, 6, 0.5, 2.5, 1.5};  // rising
    default: return {"Point", nullptr, "0 1 0", 180, 9, -4, 2, 1.0};              // a burst
  }
}

// Where a gift's effect starts on the singer.
const char* giftLink(Shape shape) { return shape == Shape::Flower ? "centertop" : "center"; }

std::string giftTable() {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GiftList>\n";
  for (const Gift& g : defaultGifts())
    for (int level = 1; level <= kGiftLevels; ++level) {
      // Flowers fall, so their emitter sits 4 units above the link; the other shapes start right
      // at it.
      const float y = g.shape == Shape::Flower ? 4.0f : 0.0f;
      x += "  <Gift ID='" + std::to_string(giftEffectId(g.id, level)) + "'>\n    <Effect Link='" + giftLink(g.shape) +
           "' Type='pueffect' File='" + giftEffectTemplate(g.id, level) + "'>\n      <Position x='0' y='" + num(y) +
           "' z='0'/>\n      <Rotate x='0' y='0' z='0'/>\n    </Effect>\n  </Gift>\n";
    }
  return x + "</GiftList>\n";
}

}  // namespace

// The level is the last digit: gift 100001 at level 2 is 1000012. Levels above 9 would run into
// the ids of the next gift.
uint32_t giftEffectId(int giftId, int level) { return uint32_t(giftId) * 10u + uint32_t(level); }

std::string giftEffectTemplate(int giftId, int level) {
  return "gift_" + std::to_string(giftId) + "_" + std::to_string(level);
}

bool writeEffects(const std::string& mediaFolder, std::string& error) {
  const std::string config = mediaFolder + "/" + kSceneConfigFolder + "/";
  const std::string folder = mediaFolder + "/" + kModelFolder + "/effect/";
  std::error_code ec;
  std::filesystem::create_directories(config, ec);
  std::filesystem::create_directories(folder, ec);
  std::vector<std::pair<std::string, std::string>> files;
  const auto add = [&files](const std::string& name, const std::string& text) {
    files.emplace_back(name + ".pu", text);
  };
  add("stage_star_sparkle",
      script("stage_star_sparkle", 300, 60, 0, 0xFFF0A0, 0x80A0FF, {"Box", "56 0.5 1", "0 -1 0", 10, 5, -1, 4, 0.8}));
  add("stage_beach_bubble",
      script("stage_beach_bubble", 200, 30, 0, 0x80E0FF, 0xFFFFFF, {"Box", "50 0.5 20", "0 1 0", 10, 3, 0.3, 5, 1.2}));
  add("avatar_halo",
      script("avatar_halo", 60, 20, 0, 0xFFE080, 0xFFFFFF, {"Point", nullptr, "0 1 0", 60, 1.5, 0, 2, 0.6}));
  for (const Gift& g : defaultGifts())
    for (int level = 1; level <= kGiftLevels; ++level) {
      const std::string name = giftEffectTemplate(g.id, level);
      // Higher levels are thicker and longer: level 2 has quota 200, rate 80 and 4 seconds.
      add(name, script(name, 100 * level, 40.0 * level, 2.0 + level, g.colour, 0xFFFFFF, giftFlow(g.shape)));
    }
  const std::vector<Material> materials = {{kSparkMaterial, 0xFFFFFF, "effect_spark.png", false, true}};
  files.emplace_back("effect.material", materialScript(materials));
  files.emplace_back("effect_spark.png", drawSparkTexture());
  // Empty content counts as a failure, so a picture that could not be drawn is not written as an
  // empty file.
  for (const auto& f : files)
    if (f.second.empty() || !writeFile(folder + f.first, f.second)) {
      error = "cannot write the effect file " + folder + f.first;
      return false;
    }
  if (!writeFile(config + "item_gift.xml", giftTable())) {
    error = "cannot write " + config + "item_gift.xml";
    return false;
  }
  return true;
}

}  // namespace velacontent
