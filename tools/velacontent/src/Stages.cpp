/*
 * Builds the singing stages from boxes, round platforms and light cones, and writes them out as
 * meshes, particle scripts, materials and XML. A row of kStages drives it: stageMeshes makes the
 * geometry, stageMaterials the colours, and stageFile the description that ties them together by
 * name. writeStages runs these for each row, then writes the stage list, the cameras and one
 * material script shared by the stages. defaultStages reports the same stages without writing,
 * taking its mesh names from stageMeshes too. The names are joined from the row's prefix, so the
 * suffixes have to agree across these functions.
 */
#include "velacontent/Stages.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "velacontent/Files.h"
#include "velacontent/Loft.h"
#include "velacontent/Materials.h"
#include "velacontent/MeshWriter.h"
#include "velacontent/ScenePictures.h"

namespace velacontent {

namespace {

// Colours are packed as 0xRRGGBB, the order in which rgbAttributes takes them apart.
struct Look {
  uint32_t floor, wall, trim, lamp;
  uint32_t ambient;
  uint32_t key, fill;
  const char* particle;
  uint32_t neon, beam;  // the glowing strips; the light cones, added to what is behind them
};

// The prefix starts the names of the stage's meshes, materials, lamp particles and XML file, so
// two stages must not share one.
struct StageKind {
  int id;
  const char* name;
  const char* nameMore;
  const char* prefix;
  const char* preview;  // image of the stage selection's imageset
  Look look;
  bool round;  // a stepped round floor instead of a square one
};

// The rows fill StageKind and its Look by position, so a member added in the middle of either
// struct shifts the values after it.
const StageKind kStages[] = {
    {1,
     u8"星光舞台",
     u8"闪耀的灯光",
     "stage_star",
     "stage0001",
     {0x485890, 0x383870, 0xC0A040, 0xFFF0C0, 0x505060, 0xFFF4E0, 0x6080FF, "stage_star_sparkle", 0x60A0FF, 0x181610},
     false},
    {2,
     u8"海滨派对",
     u8"夏夜的海风",
     "stage_beach",
     "stage0002",
     {0xC8B080, 0x205878, 0xF0F0F0, 0xFFD080, 0x505040, 0xFFE8C0, 0x40C0C0, "stage_beach_bubble", 0xFF8040, 0x181208},
     true},
};

// Takes two opposite corners, the smaller coordinates first.
Box box(float lx, float ly, float lz, float hx, float hy, float hz, const std::string& material) {
  Box b;
  b.low = {lx, ly, lz};
  b.high = {hx, hy, hz};
  b.material = material;
  return b;
}

// Up to six significant digits without trailing zeros: 1.0 becomes "1" and 80 / 255 becomes
// "0.313725".
std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
  return text;
}

// Scales each byte from 0..255 to 0..1: 0x505060 gives r='0.313725' g='0.313725' b='0.376471'.
std::string rgbAttributes(uint32_t c) {
  return "r='" + num(((c >> 16) & 0xFF) / 255.0f) + "' g='" + num(((c >> 8) & 0xFF) / 255.0f) + "' b='" +
         num((c & 0xFF) / 255.0f) + "'";
}

std::string xyz(float x, float y, float z) { return "x='" + num(x) + "' y='" + num(y) + "' z='" + num(z) + "'"; }

// A full circle in radians.
constexpr float kTurn = 6.28318530718f;
constexpr int kRound = 48;  // segments of a round shape

SurfaceVertex vertex(Vec3 p, Vec3 n, float u, float v) {
  // The braces zero the members that are not set below.
  SurfaceVertex s{};
  s.position = p;
  s.normal = n;
  s.u = u;
  s.v = v;
  return s;
}

// A round platform of half widths `rx` and `rz` about (0, top, cz), `depth` deep: a flat
// top facing up and a straight side; the texture laid flat over the top.
Surface platform(float rx, float rz, float cz, float top, float depth, const std::string& material) {
  // Vertex 0 is the centre of the top, 1 to 49 its rim, and 50 to 147 the side in pairs of upper
  // and lower points. There is no underside. The indices are 16 bits wide, which these 148
  // vertices fit easily.
  Surface s;
  s.material = material;
  s.vertices.push_back(vertex({0, top, cz}, {0, 1, 0}, 0.5f, 0.5f));
  // Runs to kRound inclusive, so the first rim point is there twice and the last segment can end
  // on index 49 without wrapping round.
  for (int i = 0; i <= kRound; ++i) {
    const float t = kTurn * float(i) / kRound, c = std::cos(t), n = std::sin(t);
    s.vertices.push_back(vertex({rx * c, top, cz + rz * n}, {0, 1, 0}, 0.5f + 0.5f * c, 0.5f + 0.5f * n));
  }
  // A fan from the centre. The angle grows from +x towards +z, so naming the later rim point first
  // makes the triangles face up. These 3 * kRound indices come before those of the side, and
  // stageMeshes counts on that when it cuts the top off.
  for (int i = 0; i < kRound; ++i)
    for (int index : {0, i + 2, i + 1}) s.indices.push_back(static_cast<uint16_t>(index));
  const uint16_t side = static_cast<uint16_t>(s.vertices.size());
  // The rim points are stored again because the side needs outward normals where the top has
  // upward ones. The doubled seam also lets the texture run from 0 to 1 instead of jumping back in
  // the last segment.
  for (int i = 0; i <= kRound; ++i) {
    const float t = kTurn * float(i) / kRound, c = std::cos(t), n = std::sin(t);
    // On an ellipse the normal does not point along the radius: each part is divided by its half
    // width and the result scaled to length 1. With half widths 30 and 20 at 45 degrees it is
    // about (0.55, 0, 0.83), leaning towards the flatter front.
    const float l = std::sqrt(c * c / (rx * rx) + n * n / (rz * rz));
    const Vec3 normal = {c / rx / l, 0, n / rz / l};
    s.vertices.push_back(vertex({rx * c, top, cz + rz * n}, normal, float(i) / kRound, 0));
    s.vertices.push_back(vertex({rx * c, top - depth, cz + rz * n}, normal, float(i) / kRound, 1));
  }
  for (int i = 0; i < kRound; ++i) {
    const int a = side + 2 * i;
    // Two triangles for each segment, wound to face outwards; a and a + 1 are the upper and lower
    // points, a + 2 and a + 3 the next pair.
    for (int index : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) s.indices.push_back(static_cast<uint16_t>(index));
  }
  return s;
}

// The cone of light from a lamp at `from` down to a pool of `radius` on the floor at `to`.
Surface beam(Vec3 from, Vec3 to, float radius, const std::string& material) {
  Loft loft;
  // The upper ring's radius of 0.6 stays inside the lamp box, which is 2 wide.
  loft.rings = {flatRing(from, 0.6f, 0.6f, Weight{}), flatRing(to, radius, radius, Weight{})};
  loft.startCap = loft.endCap = 0;
  loft.segments = 24;
  return loftSurface(loft, material);
}

// Under each lamp of the light bar, where its cone of light starts.
std::vector<Vec3> lampPositions() {
  std::vector<Vec3> out;
  // Seven lamps 9 apart, from x = -27 to 27, at the underside and middle depth of the lamp boxes.
  // stageMeshes works out the same x values for those boxes, so a change of spacing or count
  // belongs in both places.
  for (int i = 0; i < 7; ++i) out.push_back({-27.0f + 9.0f * i, 28.4f, -7.5f});
  return out;
}
// Where a lamp's light falls: the outer ones turned in towards the middle of the floor.
Vec3 beamTarget(const Vec3& lamp) { return {lamp.x * 0.6f, 0.05f, -2.0f}; }

// The meshes of a stage by name; the floor's top is at height 0, the audience at +z.
std::vector<std::pair<std::string, MeshShape>> stageMeshes(const StageKind& s) {
  // The order of the meshes matters in one place: stageFile takes the first one as the mirror, so
  // the floor has to stay in front.
  const std::string p = s.prefix;
  std::vector<std::pair<std::string, MeshShape>> meshes;
  // The floor reflects (its top at height 0 is the mirror's plane); the round stage
  // steps down in three tiers towards the audience.
  MeshShape floor;
  if (s.round) {
    // A straight slab behind the tiers fills the back of the stage, where their curved edge would
    // leave the corners open.
    floor.boxes.push_back(box(-30, -1, -18, 30, 0, -10, p + "_floor"));
    // Step 0 is the top tier with half widths 22 and 14 at height 0, then 26 and 17 at -0.6, then
    // 30 and 20 at -1.2. The tiers share the centre z = -4, so their fronts lie at z = 10, 13 and
    // 16. Each is 1.0 deep and reaches below the top of the next, which leaves no slit between
    // them.
    for (int step = 0; step < 3; ++step)
      floor.surfaces.push_back(
          platform(30.0f - 4.0f * (2 - step), 20.0f - 3.0f * (2 - step), -4.0f, -0.6f * step, 1.0f, p + "_floor"));
  } else {
    floor.boxes.push_back(box(-30, -1, -18, 30, 0, 14, p + "_floor"));
  }
  floor.boxes.push_back(box(-31, -3, 14, 31, -1, 16, p + "_trim"));
  meshes.emplace_back(p + "_floor.mesh", floor);
  // Strips that give off their own light: the floor's front edge, the frame of the
  // screen and the wall's columns; they shine in the stage's glow.
  MeshShape neon;
  if (s.round) {
    // The rings follow the tiers, 0.2 wider so that they stand out from the side. The first spans
    // heights -0.2 to -0.5, just above the next tier's top at -0.6. A change to the tier sizes has
    // to be repeated here.
    for (int step = 0; step < 3; ++step) {
      Surface ring =
          platform(30.2f - 4.0f * (2 - step), 20.2f - 3.0f * (2 - step), -4.0f, -0.6f * step - 0.2f, 0.3f, p + "_neon");
      // Drops the 144 indices of the top's fan. Its vertices stay in the list unused, so the
      // side's indices remain right.
      ring.indices.erase(ring.indices.begin(), ring.indices.begin() + 3 * kRound);  // the rim alone
      neon.surfaces.push_back(ring);
    }
  } else {
    neon.boxes.push_back(box(-30, -0.6f, 14, 30, -0.2f, 14.3f, p + "_neon"));
  }
  // Lower and upper bars of the screen's frame. They lie just outside the screen's trim, which
  // covers x from -13 to 13 and y from 11 to 27.
  neon.boxes.push_back(box(-13.5f, 10.5f, -18.8f, 13.5f, 11, -18.3f, p + "_neon"));
  neon.boxes.push_back(box(-13.5f, 27, -18.8f, 13.5f, 27.5f, -18.3f, p + "_neon"));
  // The uprights are 0.5 wide and given by their left edges, so the two values are not mirror
  // images: they cover -13.5 to -13 and 13 to 13.5.
  for (float x : {-13.5f, 13.0f}) neon.boxes.push_back(box(x, 10.5f, -18.8f, x + 0.5f, 27.5f, -18.3f, p + "_neon"));
  // Along the inner front edges of the wall's columns, standing 0.2 in front of their faces at z =
  // -15.
  for (float x : {-31.4f, 31.0f}) neon.boxes.push_back(box(x, 0, -15.1f, x + 0.4f, 33, -14.8f, p + "_neon"));
  meshes.emplace_back(p + "_neon.mesh", neon);
  MeshShape wall;
  wall.boxes.push_back(box(-34, -3, -21, 34, 34, -19, p + "_wall"));
  for (float x : {-33.0f, 31.0f}) wall.boxes.push_back(box(x, -3, -19, x + 2, 34, -15, p + "_trim"));
  meshes.emplace_back(p + "_wall.mesh", wall);
  MeshShape screen;
  // A backing against the wall's face at z = -19, with the picture one unit smaller on each side
  // and 0.2 in front, so the backing shows as a border.
  screen.boxes.push_back(box(-13, 11, -19, 13, 27, -18.6f, p + "_trim"));
  screen.boxes.push_back(box(-12, 12, -18.6f, 12, 26, -18.4f, p + "_screen"));
  meshes.emplace_back(p + "_screen.mesh", screen);
  MeshShape lights;
  lights.boxes.push_back(box(-30, 30, -8, 30, 31, -7, p + "_trim"));
  for (int i = 0; i < 7; ++i) {
    const float x = -27.0f + 9.0f * i;
    // The lamps hang from the underside of the bar at height 30; their lower faces at 28.4 are
    // where the cones begin.
    lights.boxes.push_back(box(x - 1, 28.4f, -8.5f, x + 1, 30, -6.5f, p + "_lamp"));
  }
  for (float x : {-24.0f, 24.0f}) lights.boxes.push_back(box(x - 1.5f, 0, 8, x + 1.5f, 6, 11, p + "_lamp"));
  meshes.emplace_back(p + "_lights.mesh", lights);
  MeshShape beams;
  // The cones get a mesh and a material of their own, apart from the solid lamps.
  for (const Vec3& lamp : lampPositions()) beams.surfaces.push_back(beam(lamp, beamTarget(lamp), 3.5f, p + "_beam"));
  meshes.emplace_back(p + "_beams.mesh", beams);
  MeshShape speakers;
  // Two cabinets 6 wide, covering x from -28 to -22 and from 22 to 28, each with a front panel set
  // in by 1 at the sides and 2 at top and bottom.
  for (float x : {-28.0f, 22.0f}) {
    speakers.boxes.push_back(box(x, 0, -14, x + 6, 12, -9, p + "_wall"));
    speakers.boxes.push_back(box(x + 1, 2, -9, x + 5, 10, -8.8f, p + "_trim"));
  }
  meshes.emplace_back(p + "_speakers.mesh", speakers);
  return meshes;
}

// One name serves three times: for the particle system in the script, for its .pu file, and for
// the reference in the stage's XML.
std::string lampParticle(const StageKind& s) { return std::string(s.prefix) + "_lamp_glitter"; }

// Slow sparks in the lamp's colour falling from the lamp towards where its light falls.
std::string lampParticleScript(const StageKind& s) {
  const uint32_t c = s.look.lamp;
  const std::string colour =
      num(((c >> 16) & 0xFF) / 255.0f) + " " + num(((c >> 8) & 0xFF) / 255.0f) + " " + num((c & 0xFF) / 255.0f);
  // Six sparks a second living 6 seconds make about 36 at once, within the quota of 40. At 2.5 to
  // 4.5 units a second they travel some 15 to 27 units, so they go out above the floor, 28.4
  // below. The fader takes 0.9 off each colour channel in that time.
  return "particle_system " + lampParticle(s) +
         "\n{\n  material effect_spark\n  quota 40\n  particle_width 0.6\n  particle_height 0.6\n"
         "  cull_each false\n  billboard_type point\n\n  emitter Box\n  {\n    width 2\n    height 0.5\n"
         "    depth 2\n    angle 12\n    emission_rate 6\n    time_to_live 6\n    direction 0 -1 0.1\n"
         "    velocity_min 2.5\n    velocity_max 4.5\n    colour_range_start " +
         colour +
         "\n    colour_range_end 1 1 1\n  }\n\n  affector ColourFader\n  {\n    red -0.15\n"
         "    green -0.15\n    blue -0.15\n  }\n}\n";
}

// Needs an entry for each material suffix used in stageMeshes; the speakers borrow the wall and
// trim materials.
std::vector<Material> stageMaterials(const StageKind& s) {
  const std::string p = s.prefix;
  std::vector<Material> m;
  m.push_back({p + "_floor", s.look.floor, "", true, false});
  m.push_back({p + "_wall", s.look.wall, "", true, false});
  m.push_back({p + "_trim", s.look.trim, "", true, false});
  m.push_back({p + "_lamp", s.look.lamp, "", false, false});
  m.push_back({p + "_screen", 0xFFFFFF, kScreenTexture, false, false});
  // Unlit passes draw white: the strips and the cones give off their colour instead.
  m.push_back({p + "_neon", s.look.neon, "", true, false, 1.0f});
  m.push_back({p + "_beam", s.look.beam, "", true, true, 1.0f});
  return m;
}

std::string stageFile(const StageKind& s, const std::vector<std::pair<std::string, MeshShape>>& meshes) {
  // The names and the preview are free text and pass through xmlAttribute; the mesh names further
  // down are joined from plain prefixes and go in as they are.
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stage Name=\"" + xmlAttribute(s.name) +
                  "\" NameMore=\"" + xmlAttribute(s.nameMore) + "\" ImgName=\"" + xmlAttribute(s.preview) + "\" Id=\"" +
                  std::to_string(s.id) + "\">\n  <MeshModule>\n";
  for (const auto& m : meshes) x += "    <Mesh Name='" + m.first + "'/>\n";
  // The first mesh is the reflecting floor, so the list must not be empty.
  x += "  </MeshModule>\n  <MirrorModule>\n    <Mesh Name='" + meshes.front().first + "'/>\n  </MirrorModule>\n";
  x += "  <WayPointModule>\n    <WayPointList>\n";
  // Spots on the floor at height 0: the middle, one to each side and a little forward, and one at
  // the back. They lie within the round stage's top tier as well as the square floor.
  const float points[][3] = {{0, 0, 0}, {-10, 0, 4}, {10, 0, 4}, {0, 0, -6}};
  for (int i = 0; i < 4; ++i)
    x +=
        "      <WayPoint Num='" + std::to_string(i + 1) + "' " + xyz(points[i][0], points[i][1], points[i][2]) + "/>\n";
  x += "    </WayPointList>\n    <WaySegList>\n      <WaySeg InitPoint='1'>\n";
  // The ends are the Num values written above, which count from 1 while the array counts from 0.
  // Point 3 is joined to point 1 alone.
  for (const auto& seg : {std::make_pair(1, 2), std::make_pair(1, 3), std::make_pair(1, 4), std::make_pair(2, 4)})
    x += "        <Seg Begin='" + std::to_string(seg.first) + "' End='" + std::to_string(seg.second) + "'/>\n";
  x += "      </WaySeg>\n    </WaySegList>\n  </WayPointModule>\n";
  x += "  <LightModule " + rgbAttributes(s.look.ambient) + ">\n";
  // The key light has a white specular part and the fill light a black one, so highlights come
  // from the key light only.
  x += "    <Light><Diffuse " + rgbAttributes(s.look.key) + "/><Specular r='1' g='1' b='1'/><Dir " +
       xyz(-0.3f, -1, -0.6f) + "/></Light>\n";
  x += "    <Light><Diffuse " + rgbAttributes(s.look.fill) + "/><Specular r='0' g='0' b='0'/><Dir " +
       xyz(0.6f, -0.4f, -0.5f) + "/></Light>\n  </LightModule>\n";
  // The stage's own effect sits below the middle of the light bar. Like the lamp glitter, it is
  // tied to stage_create for its start and to sing_end for its stop.
  x += "  <ParticleUniverseModule>\n    <ParticleUniverse FileName='" + std::string(s.look.particle) +
       "'>\n      <Position " + xyz(0, 29, -7.5f) + "/>\n      <Rotate " + xyz(0, 0, 0) +
       "/>\n      <EventList>\n        <Event Event='stage_create' Action='start'/>\n"
       "        <Event Event='sing_end' Action='stop'/>\n      </EventList>\n    </ParticleUniverse>\n";
  // Each lamp's glitter drifting down its cone of light.
  for (const Vec3& lamp : lampPositions())
    x += "    <ParticleUniverse FileName='" + lampParticle(s) + "'>\n      <Position " + xyz(lamp.x, lamp.y, lamp.z) +
         "/>\n      <Rotate " + xyz(0, 0, 0) +
         "/>\n      <EventList>\n        <Event Event='stage_create' Action='start'/>\n"
         "        <Event Event='sing_end' Action='stop'/>\n      </EventList>\n    </ParticleUniverse>\n";
  x += "  </ParticleUniverseModule>\n";
  x += "  <GlowModule>\n    <Type value='glow'/>\n    <Bright value='0.25'/>\n    <Sharp value='0.6'/>\n"
       "    <Blur value='0.8'/>\n  </GlowModule>\n</Stage>\n";
  return x;
}

// The director's cameras, each with the whole singer in its picture: fixed views from the
// front and from low at the side, one that follows the singer, one that sweeps past him.
std::string cameraConfig() {
  struct Cam {
    const char* type;
    int priority;
    float time;
    float pos[3], look[3], offset[3];
  };
  // The fixed cameras give a point to look at and no offset. The tracking ones leave that point at
  // zero and give an offset of 9 up. The trackanim row has no position of its own, as its key
  // frames supply it.
  const Cam cams[] = {
      {"notrackfix", 1, 8, {0, 12, 29}, {0, 10, 0}, {0, 0, 0}}, {"notrackfix", 2, 6, {0, 13, 28}, {0, 9, 0}, {0, 0, 0}},
      {"notrackfix", 2, 6, {-14, 6, 25}, {0, 8, 0}, {0, 0, 0}}, {"trackfix", 2, 6, {15, 10, 26}, {0, 0, 0}, {0, 9, 0}},
      {"trackanim", 3, 10, {0, 0, 0}, {0, 0, 0}, {0, 9, 0}},
  };
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CameraCfg>\n";
  for (const Cam& c : cams) {
    x += "  <Camera Type='" + std::string(c.type) + "' Priority='" + std::to_string(c.priority) + "'>\n";
    x += "    <Time l='" + num(c.time) + "'/>\n";
    x += "    <Position " + xyz(c.pos[0], c.pos[1], c.pos[2]) + "/>\n";
    x += "    <Lookat " + xyz(c.look[0], c.look[1], c.look[2]) + "/>\n";
    x += "    <Offset " + xyz(c.offset[0], c.offset[1], c.offset[2]) + "/>\n";
    // Made a std::string so that the text is compared and not the pointers.
    if (std::string(c.type) == "trackanim") {
      x += "    <Anim>\n";
      // Time, then x, y and z: from the left to the right, farthest back at 5. The last key is at
      // 10, the camera's own time, so the two should change together.
      const float keys[][4] = {{0, -16, 9, 22}, {5, 0, 12, 27}, {10, 16, 9, 22}};
      for (const auto& k : keys) x += "      <Keyfram Time='" + num(k[0]) + "' " + xyz(k[1], k[2], k[3]) + "/>\n";
      x += "    </Anim>\n";
    }
    x += "  </Camera>\n";
  }
  return x + "</CameraCfg>\n";
}

}  // namespace

const std::vector<StageFacts>& defaultStages() {
  // Worked out once, on the first call. The shapes are built only for their names, which keeps the
  // reported list equal to the meshes writeStages writes.
  static const std::vector<StageFacts> stages = [] {
    std::vector<StageFacts> out;
    for (const StageKind& s : kStages) {
      StageFacts f{s.id, s.name, s.nameMore, s.prefix, s.preview, {}};
      for (const auto& m : stageMeshes(s)) f.meshes.push_back(m.first);
      out.push_back(f);
    }
    return out;
  }();
  return stages;
}

bool writeStages(const std::string& mediaFolder, std::string& error) {
  const std::string config = mediaFolder + "/" + kSceneConfigFolder + "/";
  const std::string models = mediaFolder + "/" + kModelFolder + "/stage/";
  // The results of making the folders are not looked at; success is judged by the writes that
  // follow. A failed write ends the run at once, and files written before it stay.
  std::error_code ec;
  std::filesystem::create_directories(config, ec);
  std::filesystem::create_directories(models, ec);
  std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StageList>\n";
  std::vector<Material> materials;
  for (const StageKind& s : kStages) {
    // Built once for each stage, so the files written and the names in the stage's XML come from
    // the same list.
    const auto meshes = stageMeshes(s);
    for (const auto& m : meshes)
      if (!writeMesh(models + m.first, m.second, error)) return false;
    const std::string file = std::string(s.prefix) + ".xml";
    if (!writeFile(config + file, stageFile(s, meshes))) {
      error = "cannot write the stage " + file;
      return false;
    }
    const std::string glitter = lampParticle(s) + ".pu";
    if (!writeFile(models + glitter, lampParticleScript(s))) {
      error = "cannot write the stage particles " + glitter;
      return false;
    }
    list += "  <Stage Name='" + file + "'/>\n";
    // Gathered over the stages because stage.material is a single file; the prefixes keep the
    // entries apart.
    for (const Material& m : stageMaterials(s)) materials.push_back(m);
  }
  list += "</StageList>\n";
  // Written last, so the list appears only after the files it names.
  if (!writeFile(config + "stageconfig.xml", list) || !writeFile(config + "cameraconfig.xml", cameraConfig()) ||
      !writeFile(models + "stage.material", materialScript(materials))) {
    error = "cannot write the stage list, the cameras or the stage materials in " + config;
    return false;
  }
  return true;
}

}  // namespace velacontent
