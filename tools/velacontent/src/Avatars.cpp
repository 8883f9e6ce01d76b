/*
 * Builds two singing figures from numbers alone and writes everything a scene needs to show them:
 * skeletons, animations, part meshes, textures, materials and XML files. A table row per body
 * gives its measures, colours and own parts; the shop's worn goods are added, and a function per
 * slot turns each part into lofted surfaces weighted to the bones. Heights and widths are in drawn
 * units until kScale shrinks bones and vertices alike. Meshes, materials and XML find each other
 * only by names and ids, so both sides take them from the same helpers. writeAvatars runs it all,
 * body by body, and gathers the materials for one script at the end.
 */
#include "velacontent/Avatars.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "velacontent/AvatarPictures.h"
#include "velacontent/Files.h"
#include "velacontent/Goods.h"
#include "velacontent/Loft.h"
#include "velacontent/Materials.h"
#include "velacontent/MeshWriter.h"
#include "velacontent/SkeletonWriter.h"
#include "velacontent/Stages.h"

namespace velacontent {

namespace {

// These values index the list bonesOf builds, and weights, tracks and parents use them, so both
// orders must change together. Forearms and calves come last: a hand (4) has a parent (12) that
// stands later in the list.
enum BoneIndex : unsigned short {
  kHip,
  kSpine,
  kHead,
  kLArm,
  kLHand,
  kRArm,
  kRHand,
  kLThigh,
  kLFoot,
  kRThigh,
  kRFoot,
  kFootMark,
  kLForearm,
  kRForearm,
  kLCalf,
  kRCalf
};

// The figures are drawn 18 units tall and made this much smaller: so that the previews'
// cameras show them whole, head to feet.
constexpr float kScale = 0.92f;

// The binding pose: standing at the origin, facing +z (the avatar's left at +x), the arms
// hanging; `shoulder` is the upper arms' distance from the middle.
std::vector<Bone> bonesOf(float shoulder) {
  // Offsets add up along the parents. In drawn units the spine is at 9 + 2.5 = 11.5, the shoulder
  // joint at 14.1, the elbow at 11.5 and the wrist at 9; the hip joint is at 8.6, the knee at 4.9
  // and the ankle at 1.2. The part functions blend their weights around these heights.
  std::vector<Bone> bones = {
      {"Bip01", -1, {0, 9, 0}},
      {"Bip01 Spine", kHip, {0, 2.5f, 0}},
      {"Bip01 Head", kSpine, {0, 3.5f, 0}},
      {"Bip01 L UpperArm", kSpine, {shoulder, 2.6f, 0}},
      {"Bip01 L Hand", kLForearm, {0, -2.5f, 0}},
      {"Bip01 R UpperArm", kSpine, {-shoulder, 2.6f, 0}},
      {"Bip01 R Hand", kRForearm, {0, -2.5f, 0}},
      {"Bip01 L Thigh", kHip, {0.95f, -0.4f, 0}},
      {"Bip01 L Foot", kLCalf, {0, -3.7f, 0}},
      {"Bip01 R Thigh", kHip, {-0.95f, -0.4f, 0}},
      {"Bip01 R Foot", kRCalf, {0, -3.7f, 0}},
      {"dummy_foot", kHip, {0, -9, 0}},
      {"Bip01 L Forearm", kLArm, {0, -2.6f, 0}},
      {"Bip01 R Forearm", kRArm, {0, -2.6f, 0}},
      {"Bip01 L Calf", kLThigh, {0, -3.7f, 0}},
      {"Bip01 R Calf", kRThigh, {0, -3.7f, 0}},
  };
  // partShape shrinks the vertices by the same factor; scaling only one of the two would pull the
  // meshes off their joints.
  for (Bone& b : bones) b.offset = {b.offset.x * kScale, b.offset.y * kScale, b.offset.z * kScale};
  return bones;
}

std::vector<std::string> boneNames() {
  std::vector<std::string> names;
  // The shoulder distance moves bones but never renames them, so 0 will do here.
  for (const Bone& b : bonesOf(0)) names.push_back(b.name);
  return names;
}

// Links of the decorations and gift effects to bones.
const std::pair<const char*, const char*> kLinks[] = {
    {"hand", "Bip01 R Hand"}, {"rhand", "Bip01 R Hand"}, {"lhand", "Bip01 L Hand"}, {"glasses", "Bip01 Head"},
    {"head", "Bip01 Head"},   {"badorm", "Bip01 Head"},  {"foot", "dummy_foot"},
};

// Starts at 1, so a slot's name is bodySlots()[slot - 1]. Loops run from kHair to kHands and
// partsOf tests against the same ends, so the values must stay without gaps.
enum Slot { kHair = 1, kCoat, kPants, kShoes, kFace, kHands };

// Styles of the parts that no shop item stands for.
enum class Style {
  // The first seven styles belong to hair(), the next three to coat(), three to pants(), two to
  // shoes(), five to face() and the last four to hands().
  Short,
  Long,
  Tail,
  Cap,
  SunHat,
  TopHat,
  Beanie,
  Tee,
  // The one coat style with long sleeves; the others leave the arm bare from above the elbow.
  Shirt,
  Dress,
  Trousers,
  Shorts,
  Skirt,
  Shoes,
  Heels,
  Face,
  Round,
  Oval,
  Square,
  Smile,
  // Drawn with the body's skin material, so such a part needs no colour or material of its own.
  Bare,
  Gloves,
  LongGloves,
  OperaGloves
};

// A colour of 0 means that the part has none and bodyMaterials makes no plain material for it. A
// black item therefore needs a near black such as 0x202020.
struct PartKind {
  uint32_t id;
  int slot;
  Style style;
  uint32_t colour;
};

// Half widths of the figure across the chest, waist and hips, the upper arms' distance
// from the middle, the head's half width and how far the chest stands out further.
struct Figure {
  // In drawn units, before kScale. The shoulder distance feeds both the arm bones and the arm
  // surfaces, which keeps them in line; the bust deepens a single ring of the coat.
  float chest, waist, hips, shoulder, head, bust;
};

// One row of this type is enough for a body: file names, materials and XML all start from its
// name, which must therefore be unique.
struct Body {
  const char* name;
  int sex;
  Figure figure;
  uint32_t skin;
  uint32_t eyes;
  // The order matters. The first entry must be hair, because brows and the hair under hats take
  // own[0]'s material, and the first entry of each slot is the basic part.
  std::vector<PartKind> own;  // the default parts and the extra faces and hands
  uint32_t bodyDecoration;
};

// Part 21 is also hair for the first body, yet 5 stands before it, so 5 is the basic hair. Its
// basic parts in slot order are thus 5, 2, 1, 3, 6, 4.
const Body kBodies[] = {
    {"yadang",
     1,
     {1.95f, 1.55f, 1.65f, 2.35f, 1.22f, 0},
     0xE8C0A0,
     0x302018,
     {{5, kHair, Style::Short, 0x4A3020},
      {2, kCoat, Style::Tee, 0x3878C0},
      {1, kPants, Style::Trousers, 0x303848},
      {3, kShoes, Style::Shoes, 0x402818},
      {6, kFace, Style::Face, 0},
      {4, kHands, Style::Bare, 0},
      {13, kFace, Style::Round, 0},
      {14, kFace, Style::Face, 0},
      {15, kHands, Style::Gloves, 0xF0F0F0},
      {16, kHands, Style::Gloves, 0x202020},
      {21, kHair, Style::Cap, 0xC83030}},
     201},
    {"xiawa",
     2,
     {1.62f, 1.25f, 1.8f, 2.05f, 1.16f, 0.18f},
     0xF4D0B8,
     0x203050,
     {{11, kHair, Style::Long, 0x603018},
      {8, kCoat, Style::Tee, 0xE070A0},
      {7, kPants, Style::Skirt, 0x3A4A8C},  // blue: apart from the shop's purple skirt
      {9, kShoes, Style::Heels, 0x302838},
      {12, kFace, Style::Face, 0},
      {10, kHands, Style::Bare, 0},
      {17, kFace, Style::Round, 0},
      {18, kFace, Style::Face, 0},
      {19, kHands, Style::Gloves, 0xF0F0F0},
      {20, kHands, Style::Gloves, 0xE04080},
      {22, kHair, Style::SunHat, 0xE8D8A0}},
     100},
};

// The decorations every avatar has besides its body's camera anchor.
struct DecorationKind {
  // Written into the avatar file as it stands; the first two name a mesh without its extension,
  // which writeDecorationMeshes makes. The ids must differ from the bodies' bodyDecoration ids,
  // which share the list.
  uint32_t id;
  const char* link;
  const char* type;
  const char* file;
};
const DecorationKind kDecorations[] = {
    {301, "rhand", "entity", "mic"},
    {302, "glasses", "entity", "glasses"},
    {303, "centertop", "pueffect", "avatar_halo"},
};

// The shape picks the family and the id singles out special cuts, so a new good gets its shape's
// fallback: hair 1001 is short, 1003 a tail, and another hair id long. A new cut needs its id
// added here.
Style shopStyle(const Good& g) {
  switch (g.shape) {
    case Shape::Hair: return g.id == 1001 ? Style::Short : g.id == 1003 ? Style::Tail : Style::Long;
    case Shape::Cap: return Style::Cap;
    case Shape::SunHat: return Style::SunHat;
    case Shape::TopHat: return Style::TopHat;
    case Shape::Beanie: return Style::Beanie;
    case Shape::Face:
      return g.id == 1501 ? Style::Round : g.id == 1502 ? Style::Oval : g.id == 1503 ? Style::Square : Style::Smile;
    case Shape::Gloves: return g.id == 1602 ? Style::LongGloves : g.id == 1603 ? Style::OperaGloves : Style::Gloves;
    case Shape::Dress: return Style::Dress;
    case Shape::Top: return g.id == 1101 ? Style::Tee : Style::Shirt;
    case Shape::Trousers: return g.id == 1202 ? Style::Shorts : Style::Trousers;
    case Shape::Skirt: return Style::Skirt;
    case Shape::Shoes: return g.id == 1303 ? Style::Heels : Style::Shoes;
    default: return Style::Shirt;
  }
}

// Every part of a body: its own and the shop's worn items of every slot.
std::vector<PartKind> partsOf(const Body& body) {
  // The body's own parts come first. The goods' gender is not looked at, so both bodies get a mesh
  // for each worn good; goods outside the six slots are left out.
  std::vector<PartKind> parts = body.own;
  for (const Good& g : defaultGoods())
    if (g.part >= kHair && g.part <= kHands) parts.push_back({uint32_t(g.id), g.part, shopStyle(g), g.colour});
  return parts;
}

Box box(float lx, float ly, float lz, float hx, float hy, float hz, const std::string& material, unsigned short bone) {
  Box b;
  b.low = {lx, ly, lz};
  b.high = {hx, hy, hz};
  b.material = material;
  b.bone = bone;
  return b;
}

// The link between a mesh and the material script, for example "yadang_5". Surfaces ask for this
// name and bodyMaterials defines it; the body's name keeps one good's two materials apart.
std::string materialName(const Body& body, uint32_t id) { return std::string(body.name) + "_" + std::to_string(id); }
std::string skinMaterial(const Body& body) { return std::string(body.name) + "_skin"; }
// The skins: a face texture and the skin texture of the rest of the body for each.
constexpr int kSkins = 2;
// Skins are numbered from 1, as in the avatar file; number 1 is also the one the materials start
// with.
std::string faceTexture(const Body& body, int n) {
  return std::string(body.name) + "_texbasic_" + std::to_string(n) + ".png";
}
std::string skinTexture(const Body& body, int n) {
  return std::string(body.name) + "_texbasic_body_" + std::to_string(n) + ".png";
}
// The second skin's tone, tanned.
constexpr uint32_t kTanned = 0xB88460;
// Skin 1 is the body's own tone and any other number the tanned one, so raising kSkins needs a
// further tone here.
uint32_t skinTone(const Body& body, int n) { return n == 1 ? body.skin : kTanned; }
// The parts that show skin of the body and take the skin's texture.
const char* const kSkinParts[] = {"coat", "pants", "hand"};
std::string decalTexture(const Body& body) { return std::string(body.name) + "_decal_1.png"; }
// The decal's id: one a body.
constexpr uint32_t kDecalId = 401;
// Used both for writing the mesh and for the part list in the avatar file, so that the two agree.
std::string meshName(const Body& body, uint32_t id) {
  return std::string(body.name) + "_part_" + std::to_string(id) + ".mesh";
}

// ---- the parts' surfaces

// The head: an ellipsoid about this centre with these half heights and depths.
constexpr float kHeadY = 16.4f, kHeadHeight = 1.5f, kHeadDepth = 1.35f;
// The legs' distance from the middle.
constexpr float kLegX = 0.95f;
constexpr float kPi = 3.14159265f;

// One ring of a vertical chain: its height, half width and half depth, and how much of
// it the second bone carries.
struct Station {
  // A share of 0 leaves the ring wholly on the first bone, 1 puts it wholly on the second, and 0.5
  // at a joint makes the tube bend there.
  float y, rx, rz, share;
};

// A vertical tube through the stations, from bone `a` to bone `b`.
Surface tube(const std::string& material, float x, float z, std::initializer_list<Station> stations, unsigned short a,
             unsigned short b, int segments = 16, float caps = 0.15f) {
  // Needs at least two stations, the fewest a loft can join. When `a` and `b` are the same bone
  // the tube is rigid.
  Loft l;
  for (const Station& s : stations) {
    Ring r = flatRing({x, s.y, z}, s.rx, s.rz, Weight{a, 1});
    blend(r, a, b, s.share);
    l.rings.push_back(r);
  }
  l.segments = segments;
  l.startCap = l.endCap = caps;
  return loftSurface(l, material);
}

// An ellipsoid of `rings` rings between the latitudes `low` and `high` (radians), on one bone.
Loft ellipsoid(Vec3 centre, Vec3 radius, float low, float high, int rings, unsigned short bone) {
  // Gives rings + 1 rings. A ring at latitude phi sits radius.y * sin(phi) from the centre and is
  // cos(phi) times as wide, so the limits must stay inside a quarter turn either way for the end
  // rings to keep a width.
  Loft l;
  for (int k = 0; k <= rings; ++k) {
    const float phi = low + (high - low) * float(k) / float(rings);
    l.rings.push_back(flatRing({centre.x, centre.y + radius.y * std::sin(phi), centre.z}, radius.x * std::cos(phi),
                               radius.z * std::cos(phi), Weight{bone, 1}));
  }
  // The caps reach exactly to the ellipsoid's own poles. For the head, low = -1.35 gives 1.5 * (1
  // - 0.976), about 0.036 below the last ring.
  l.startCap = radius.y * (1 + std::sin(low));
  l.endCap = radius.y * (1 - std::sin(high));
  l.segments = 24;
  return l;
}

// Both arms or legs: the left one at +x, its mirror at -x on the right bones.
void mirrored(std::vector<Surface>& out,
              const std::function<Surface(float side, unsigned short l1, unsigned short l2)>& make,
              unsigned short left1, unsigned short left2, unsigned short right1, unsigned short right2) {
  // The maker multiplies its x by the side, +1 or -1, and must weight the surface to the bones it
  // is handed.
  out.push_back(make(1, left1, left2));
  out.push_back(make(-1, right1, right2));
}

// How a face is cut: the head's width, how narrow the jaw gets (1 keeps it as wide as
// the cheeks), the eyes' size and height share, the brows' thickness and the mouth's
// width and its corners' lift.
struct FaceCut {
  // Factors on the normal face, 1 meaning unchanged, except the smile, which is a lift in drawn
  // units and 0 for a straight mouth.
  float width, jaw, eye, squint, brow, mouth, smile;
};

// Values follow the field order of FaceCut. Style::Face and styles that are no face fall to the
// default; the smile narrows the eyes to 0.45 of their height and widens the mouth to 1.5.
FaceCut faceCut(Style style) {
  switch (style) {
    case Style::Round: return {1.12f, 0.92f, 1.3f, 1, 1, 0.9f, 0};
    case Style::Oval: return {0.93f, 0.55f, 1.1f, 1, 0.7f, 0.85f, 0};
    case Style::Square: return {1.08f, 1.0f, 0.9f, 0.8f, 1.9f, 1.2f, 0};
    case Style::Smile: return {1.0f, 0.8f, 1.0f, 0.45f, 1, 1.5f, 0.09f};
    default: return {1.0f, 0.82f, 1.0f, 1, 1, 1, 0};
  }
}

// Texture coordinates of one spot of plain skin: the corner of the face texture.
const FrontProjection kSkinSpot{1e4f, 1e4f + 1, -1e4f, -1e4f - 1};

// Draws the whole head and neck, not only the front. The solid features are placed from the head's
// half width `rx`, so they follow a wide or narrow cut.
void face(const Body& body, const PartKind& p, std::vector<Surface>& out) {
  const FaceCut cut = faceCut(p.style);
  const float rx = body.figure.head * cut.width;
  // Only the side axis is narrowed below the centre, evenly from factor 1 at the centre to `jaw`
  // at the bottom. With jaw 0.82, a ring halfway down (15.65) gets 0.82 + 0.18 * 0.5 = 0.91. It
  // must happen before the rings are lofted.
  Loft head = ellipsoid({0, kHeadY, 0}, {rx, kHeadHeight, kHeadDepth}, -1.35f, 1.4f, 14, kHead);
  // A narrower jaw below the cheeks.
  for (Ring& r : head.rings)
    if (r.centre.y < kHeadY) r.a.x *= cut.jaw + (1 - cut.jaw) * (r.centre.y - (kHeadY - kHeadHeight)) / kHeadHeight;
  // One material, the skin's face texture, on the whole head: the face on the front
  // half, the texture's plain skin behind and on the neck, the nose and the ears.
  const std::string m = materialName(body, p.id);
  // This window lays the picture over the face. An eye at 0.4 * rx and height 16.5 falls on column
  // 1.4 / 2 * 64, about 45, and row 1.05 / 2.55 * 64, about 26, where drawFaceTexture64 paints it.
  // Moving the window or a feature means moving the paint.
  FrontProjection front{-rx, rx, 17.55f, 15.0f};
  head.projection = &front;
  // Ring points run as a cos t + b sin t with b to the front, so the first half turn is the face.
  head.from = 0;
  head.to = 0.5f;
  out.push_back(loftSurface(head, m));
  // The back half uses the same rings and so meets the front at the ears. Its window lies ten
  // thousand units away, which puts all vertices on the same side of it and keeps the painted
  // features off the back.
  head.projection = &kSkinSpot;
  head.from = 0.5f;
  head.to = 1;
  out.push_back(loftSurface(head, m));
  // The weights pass from spine to head over three rings, so the neck bends when the head turns.
  Loft neck;
  for (const Station& st :
       {Station{14.0f, 0.55f, 0.5f, 0}, Station{14.6f, 0.47f, 0.45f, 0.5f}, Station{15.6f, 0.45f, 0.42f, 1}}) {
    Ring r = flatRing({0, st.y, -0.1f}, st.rx, st.rz, Weight{kSpine, 1});
    blend(r, kSpine, kHead, st.share);
    neck.rings.push_back(r);
  }
  neck.segments = 16;
  neck.startCap = neck.endCap = 0.15f;
  neck.projection = &kSkinSpot;
  out.push_back(loftSurface(neck, m));
  // The eyes, brows and lips stand out of the face, so that any light shows them.
  const float eye = cut.eye, ry = 0.14f * eye * cut.squint;
  for (float side : {1.0f, -1.0f}) {
    const float x = side * rx * 0.4f;
    // The white ends at depth 1.35 - 0.2 + 0.12 = 1.27, while the head's surface there is at about
    // 1.23, so it just shows.
    Loft white = ellipsoid({x, 16.5f, kHeadDepth - 0.2f}, {0.22f * eye, ry, 0.12f}, -1.3f, 1.3f, 5, kHead);
    // Set 0.04 further out than the white. The height is capped at 0.9 of the white's, so a
    // squinting eye keeps its pupil inside: the smile has ry = 0.063 and a pupil of 0.057 instead
    // of 0.1.
    Loft pupil = ellipsoid({x, 16.49f, kHeadDepth - 0.1f}, {0.1f * eye, std::min(0.1f * eye, ry * 0.9f), 0.06f}, -1.3f,
                           1.3f, 4, kHead);
    // Rises with the eye's upper edge: at eye size 1.3 both go up by 0.042, so the gap between
    // them stays.
    Loft brow = ellipsoid({x, 16.8f + 0.14f * (eye - 1), kHeadDepth - 0.25f}, {0.26f, 0.05f * cut.brow, 0.1f}, -1.3f,
                          1.3f, 3, kHead);
    // Small shapes need fewer points than the 24 an ellipsoid starts with.
    for (Loft* l : {&white, &pupil, &brow}) l->segments = 10;
    out.push_back(loftSurface(white, std::string(body.name) + "_eye_white"));
    out.push_back(loftSurface(pupil, std::string(body.name) + "_eye"));
    // The brows take the colour of the body's basic hair, whatever hair or hat is worn.
    out.push_back(loftSurface(brow, materialName(body, body.own[0].id)));
  }
  // The lips, their corners lifted for a smile.
  Loft lips = ellipsoid({0, 15.55f, kHeadDepth - 0.32f}, {0.3f * cut.mouth, 0.07f, 0.1f}, -1.3f, 1.3f, 3, kHead);
  lips.segments = 12;
  // The loop below lifts by the square of the distance from the middle: for the smile, 0.09 at the
  // full half width of 0.45, 0.0225 at half of it and nothing in the middle. The normals stay as
  // they were.
  Surface mouth = loftSurface(lips, std::string(body.name) + "_lips");
  for (SurfaceVertex& v : mouth.vertices)
    v.position.y += cut.smile * (v.position.x / (0.3f * cut.mouth)) * (v.position.x / (0.3f * cut.mouth));
  out.push_back(mouth);
  // The nose and the ears.
  Loft nose = ellipsoid({0, 16.05f, kHeadDepth - 0.1f}, {0.16f, 0.3f, 0.22f}, -1.3f, 1.3f, 5, kHead);
  nose.segments = 10;
  nose.projection = &kSkinSpot;
  out.push_back(loftSurface(nose, m));
  for (float side : {1.0f, -1.0f}) {
    // Sunk 0.05 into the head's side, wherever the cut puts it.
    Loft ear = ellipsoid({side * (rx - 0.05f), 16.3f, -0.1f}, {0.14f, 0.38f, 0.26f}, -1.3f, 1.3f, 5, kHead);
    ear.segments = 10;
    ear.projection = &kSkinSpot;
    out.push_back(loftSurface(ear, m));
  }
}

// The hair's cap over the head, lower behind than in front by `tilt`.
Surface hairCap(const Body& body, const std::string& material, float scale, float low, float tilt) {
  // `low` is the latitude where the hair ends and `scale` how far it stands off the head; a layer
  // above another needs the larger scale.
  Loft cap = ellipsoid({0, kHeadY, -0.05f}, {body.figure.head * scale, kHeadHeight * scale, kHeadDepth * scale}, low,
                       1.45f, 10, kHead);
  // The front axis gets a rise, so a ring's front goes up and its back down by the same amount,
  // fading to nothing at the top. For short hair the lowest ring is at about 16.6 and a tilt of
  // 0.95 puts the hairline at 17.55 in front and 15.65 behind.
  for (size_t k = 0; k < cap.rings.size(); ++k) cap.rings[k].b.y = tilt * (1 - float(k) / float(cap.rings.size() - 1));
  // The ellipsoid's own cap would reach to its lower pole, about 1.83 below; 0.4 closes the cap
  // inside the head.
  cap.startCap = 0.4f;
  return loftSurface(cap, material);
}

void hair(const Body& body, const PartKind& p, std::vector<Surface>& out) {
  const std::string m = materialName(body, p.id);
  const float w = body.figure.head;
  switch (p.style) {
    case Style::Short: out.push_back(hairCap(body, m, 1.09f, 0.12f, 0.95f)); break;
    case Style::Long:
      out.push_back(hairCap(body, m, 1.1f, 0.05f, 1.1f));
      // The length behind goes over from the head to the spine on its way down, so the ends lie on
      // the back while the head turns.
      out.push_back(tube(m, 0, -0.75f,
                         {{16.9f, w * 1.05f, 0.7f, 0},
                          {15.6f, w * 1.12f, 0.62f, 0.2f},
                          {14.2f, w * 1.2f, 0.45f, 0.6f},
                          {12.9f, w * 1.1f, 0.3f, 1}},
                         kHead, kSpine, 20, 0.3f));
      break;
    case Style::Tail: {
      out.push_back(hairCap(body, m, 1.09f, 0.12f, 0.95f));
      Loft tail;
      const Vec3 points[] = {{0, 17.3f, -1.3f}, {0, 16.6f, -1.75f}, {0, 15.4f, -1.95f}, {0, 14.0f, -1.9f}};
      const float radius[] = {0.42f, 0.4f, 0.3f, 0.14f};
      // All four rings are on the head alone, so the tail swings with it as one piece.
      for (int k = 0; k < 4; ++k) tail.rings.push_back(flatRing(points[k], radius[k], radius[k], Weight{kHead, 1}));
      tail.segments = 12;
      out.push_back(loftSurface(tail, m));
      break;
    }
    case Style::Cap: {
      // A cap over short hair of the basic colour, its peak to the front.
      const std::string under = materialName(body, body.own[0].id);
      out.push_back(hairCap(body, under, 1.07f, -0.1f, 0));
      // Scale 1.17 over the hair's 1.07 keeps the hair from poking through the cloth.
      out.push_back(hairCap(body, m, 1.17f, 0.2f, 0.3f));
      Loft peak;
      // These rings stand upright, with the side and up as axes, and the chain runs forward. At z
      // = 0.9, 1.7 and 2.5 the width factor is 1, 0.84 and 0.68 while the peak sinks from 17.15 to
      // 16.96.
      for (float z : {0.9f, 1.7f, 2.5f})
        peak.rings.push_back(Ring{{0, 17.15f - (z - 0.9f) * 0.12f, z},
                                  {w * (1.0f - (z - 0.9f) * 0.2f), 0, 0},
                                  {0, 0.07f, 0},
                                  {Weight{kHead, 1}, Weight{}}});
      peak.startCap = 0.05f;
      peak.endCap = 0.25f;
      out.push_back(loftSurface(peak, m));
      break;
    }
    case Style::SunHat: {
      // A wide brim and a round crown over long hair of the basic colour.
      const std::string under = materialName(body, body.own[0].id);
      out.push_back(hairCap(body, under, 1.1f, 0.05f, 1.1f));
      out.push_back(tube(under, 0, -0.75f, {{16.9f, w * 1.05f, 0.7f, 0}, {14.2f, w * 1.2f, 0.45f, 0.6f}}, kHead, kSpine,
                         20, 0.3f));
      out.push_back(hairCap(body, m, 1.15f, 0.45f, 0));
      // Three wide rings only 0.1 apart make the flat brim; its weights stay on the head.
      out.push_back(tube(m, 0, 0, {{17.15f, 2.6f, 2.7f, 0}, {17.25f, 2.65f, 2.75f, 0}, {17.35f, 2.55f, 2.65f, 0}},
                         kHead, kHead, 32, 0.05f));
      break;
    }
    case Style::TopHat: {
      // A tall crown on a narrow brim over short hair of the basic colour.
      out.push_back(hairCap(body, materialName(body, body.own[0].id), 1.07f, -0.1f, 0));
      out.push_back(tube(m, 0, -0.05f,
                         {{17.2f, w * 0.98f, kHeadDepth * 0.98f, 0},
                          {18.4f, w * 0.92f, kHeadDepth * 0.92f, 0},
                          {19.5f, w * 0.96f, kHeadDepth * 0.96f, 0}},
                         kHead, kHead, 24, 0.02f));
      // The brim spans 17.1 to 17.25 and the crown starts at 17.2, so they overlap and leave no
      // gap. The tiny caps keep both ends flat.
      out.push_back(
          tube(m, 0, -0.05f, {{17.1f, w * 1.55f, 1.9f, 0}, {17.25f, w * 1.58f, 1.93f, 0}}, kHead, kHead, 28, 0.02f));
      break;
    }
    case Style::Beanie: {
      // A knitted cap pulled low, with a bobble on top.
      out.push_back(hairCap(body, m, 1.14f, -0.05f, 0.4f));
      // Its centre is at 16.4 + 1.71 + 0.2 = 18.31 and its radius 0.42, so it reaches down to
      // 17.89, inside the cap whose top is at 18.11.
      Loft bobble =
          ellipsoid({0, kHeadY + kHeadHeight * 1.14f + 0.2f, -0.1f}, {0.42f, 0.42f, 0.42f}, -1.3f, 1.3f, 6, kHead);
      bobble.segments = 12;
      out.push_back(loftSurface(bobble, m));
      break;
    }
    // A style that is no hair adds no surface at all.
    default: break;
  }
}

// Parts are made without knowing what is worn with them, so where two slots meet they overlap, and
// the outer one is drawn wider.
void coat(const Body& body, const PartKind& p, std::vector<Surface>& out) {
  const std::string m = materialName(body, p.id), skin = skinMaterial(body);
  const Figure& f = body.figure;
  // The hem is on the hip, the next ring half on each bone and everything from 11.2 up on the
  // spine, so the coat bends at the waist. The bust deepens just the ring at 12.2, to 1.3 for the
  // second body.
  out.push_back(tube(m, 0, 0,
                     {{9.4f, f.waist * 1.04f, 1.05f, 0},
                      {10.3f, f.waist, 1.0f, 0.5f},
                      {11.2f, (f.waist + f.chest) / 2, 1.05f, 1},
                      {12.2f, f.chest, 1.12f + f.bust, 1},
                      {13.2f, f.chest * 1.02f, 1.1f, 1},
                      {13.9f, f.chest * 1.03f, 0.95f, 1},
                      {14.4f, f.chest * 0.62f, 0.7f, 1}},
                     kHip, kSpine, 28, 0.3f));
  const bool longSleeves = p.style == Style::Shirt;
  mirrored(
      out,
      [&](float side, unsigned short arm, unsigned short forearm) {
        // The same distance bonesOf gives the upper arm, so the sleeve turns about its own middle.
        const float x = side * f.shoulder;
        if (!longSleeves)
          return tube(m, x, 0, {{14.5f, 0.62f, 0.6f, 0}, {13.6f, 0.6f, 0.58f, 0}, {12.5f, 0.56f, 0.54f, 0}}, arm,
                      forearm);
        // The half share at 11.5 is the elbow's height; below it the sleeve follows the forearm.
        return tube(m, x, 0,
                    {{14.5f, 0.62f, 0.6f, 0},
                     {13.6f, 0.6f, 0.58f, 0},
                     {12.3f, 0.54f, 0.52f, 0},
                     {11.5f, 0.5f, 0.48f, 0.5f},
                     {10.4f, 0.46f, 0.44f, 1},
                     {9.2f, 0.42f, 0.4f, 1}},
                    arm, forearm);
      },
      kLArm, kLForearm, kRArm, kRForearm);
  // The bare arm starts at 12.8 inside the sleeve that ends at 12.5, and is thinner, so no gap
  // shows. It stops at the elbow, where hands() goes on with the forearm.
  if (!longSleeves)
    mirrored(
        out,
        [&](float side, unsigned short arm, unsigned short forearm) {
          return tube(skin, side * f.shoulder, 0, {{12.8f, 0.48f, 0.46f, 0}, {11.5f, 0.43f, 0.41f, 0.5f}}, arm,
                      forearm);
        },
        kLArm, kLForearm, kRArm, kRForearm);
  // The skirt of the dress is wholly on the hip: the legs move beneath it without bending it.
  if (p.style == Style::Dress)
    out.push_back(tube(m, 0, 0,
                       {{9.9f, f.waist * 1.06f, 1.08f, 0},
                        {8.2f, f.hips * 1.12f, 1.35f, 0},
                        {6.4f, f.hips * 1.3f, 1.7f, 0},
                        {4.9f, f.hips * 1.45f, 1.95f, 0}},
                       kHip, kHip, 28, 0.1f));
}

// A leg from the hip joint to the ankle in stations a little wider by `grow`.
Surface leg(const std::string& material, float x, float top, float bottom, float grow, unsigned short thigh,
            unsigned short calf) {
  // The ring at 4.9 is the knee, shared by thigh and calf in halves; those above are on the thigh
  // and those below on the calf.
  const Station all[] = {{8.8f, 0.9f, 0.85f, 0},     {7.2f, 0.8f, 0.76f, 0}, {5.8f, 0.64f, 0.62f, 0},
                         {4.9f, 0.56f, 0.56f, 0.5f}, {4.0f, 0.6f, 0.6f, 1},  {2.6f, 0.46f, 0.46f, 1},
                         {1.3f, 0.36f, 0.36f, 1}};
  Loft l;
  for (const Station& s : all) {
    // Rings are picked, not cut, so `top` and `bottom` should be heights from the list and leave
    // at least two rings. 8.8 to 5.8 keeps three of them, 5.8 to 1.3 keeps five. The 0.01 lets the
    // limits themselves through.
    if (s.y > top + 0.01f || s.y < bottom - 0.01f) continue;
    Ring r = flatRing({x, s.y, 0}, s.rx + grow, s.rz + grow, Weight{thigh, 1});
    blend(r, thigh, calf, s.share);
    l.rings.push_back(r);
  }
  l.segments = 16;
  l.startCap = l.endCap = 0.15f;
  return loftSurface(l, material);
}

void pants(const Body& body, const PartKind& p, std::vector<Surface>& out) {
  const std::string m = materialName(body, p.id), skin = skinMaterial(body);
  const Figure& f = body.figure;
  // The seat joins both legs and stays on the hip; it narrows to 0.7 of the hips at 7.8, between
  // the thighs.
  out.push_back(tube(m, 0, 0,
                     {{10.0f, f.waist * 1.02f, 1.02f, 0},
                      {9.0f, f.hips, 1.1f, 0},
                      {8.2f, f.hips * 0.95f, 1.0f, 0},
                      {7.8f, f.hips * 0.7f, 0.8f, 0}},
                     kHip, kHip, 28, 0.15f));
  mirrored(
      out,
      [&](float side, unsigned short thigh, unsigned short calf) {
        const float x = side * kLegX;
        switch (p.style) {
          // The extra 0.08 lifts the cloth off the measures of the bare leg.
          case Style::Trousers: return leg(m, x, 8.8f, 1.3f, 0.08f, thigh, calf);
          case Style::Shorts: return leg(m, x, 8.8f, 5.8f, 0.14f, thigh, calf);
          // Skirts, and any other style, leave the legs bare in the skin's material.
          default: return leg(skin, x, 8.8f, 1.3f, 0, thigh, calf);
        }
      },
      kLThigh, kLCalf, kRThigh, kRCalf);
  // The bare leg begins at 5.8, the ring the shorts end on, and is 0.14 thinner there, so it comes
  // out of the cloth.
  if (p.style == Style::Shorts)
    mirrored(
        out,
        [&](float side, unsigned short thigh, unsigned short calf) {
          return leg(skin, side * kLegX, 5.8f, 1.3f, 0, thigh, calf);
        },
        kLThigh, kLCalf, kRThigh, kRCalf);
  // All on the hip like the skirt of a dress, but shorter: it ends at 5.9.
  if (p.style == Style::Skirt)
    out.push_back(tube(m, 0, 0,
                       {{10.0f, f.waist * 1.06f, 1.08f, 0},
                        {8.6f, f.hips * 1.12f, 1.3f, 0},
                        {6.8f, f.hips * 1.35f, 1.7f, 0},
                        {5.9f, f.hips * 1.45f, 1.85f, 0}},
                       kHip, kHip, 28, 0.1f));
}

void shoes(const Body& body, const PartKind& p, std::vector<Surface>& out) {
  const std::string m = materialName(body, p.id);
  // This lift is also the switch for the posts below: 0 means a flat shoe.
  const float heel = p.style == Style::Heels ? 0.45f : 0;
  mirrored(
      out,
      [&](float side, unsigned short foot, unsigned short) {
        const float x = side * kLegX;
        Loft l;
        // Five upright rings from the heel at -0.55 to the toe at 2.0, each with its centre
        // height, half width and half height.
        const float z[] = {-0.55f, 0.0f, 0.7f, 1.4f, 2.0f}, y[] = {0.55f, 0.6f, 0.45f, 0.35f, 0.3f};
        const float rx[] = {0.36f, 0.45f, 0.5f, 0.5f, 0.38f}, ry[] = {0.45f, 0.6f, 0.42f, 0.33f, 0.27f};
        for (int k = 0; k < 5; ++k) {
          // The lift fades evenly towards the toe: 0.45, 0.34, 0.23, 0.11 and 0, so the sole
          // slopes and the toe stays on the floor.
          const float lift = heel * (1 - float(k) / 4);
          l.rings.push_back(Ring{{x, y[k] + lift, z[k]}, {rx[k], 0, 0}, {0, ry[k], 0}, {Weight{foot, 1}, Weight{}}});
        }
        l.segments = 16;
        l.startCap = 0.15f;
        l.endCap = 0.2f;
        return loftSurface(l, m);
      },
      kLFoot, kLFoot, kRFoot, kRFoot);
  // The collars round the ankles, and the heels' posts.
  mirrored(
      out,
      [&](float side, unsigned short foot, unsigned short calf) {
        // Reaches up to 1.5, past the leg's end at 1.3, and leans a little on the calf so that the
        // ankle stays covered as it bends.
        return tube(m, side * kLegX, 0, {{0.5f + heel, 0.44f, 0.46f, 0}, {1.5f, 0.4f, 0.42f, 0.2f}}, foot, calf, 16,
                    0.1f);
      },
      kLFoot, kLCalf, kRFoot, kRCalf);
  if (heel > 0)
    mirrored(
        out,
        [&](float side, unsigned short foot, unsigned short) {
          // Runs from inside the raised shoe down to just above the floor and turns with the foot.
          return tube(m, side * kLegX, -0.4f, {{0.6f, 0.13f, 0.13f, 0}, {0.02f, 0.08f, 0.08f, 0}}, foot, foot, 8,
                      0.02f);
        },
        kLFoot, kLFoot, kRFoot, kRFoot);
}

// This slot draws the forearm too. The cuff divides it: skin above, glove below, and both sides
// take the ring at the cuff.
void hands(const Body& body, const PartKind& p, std::vector<Surface>& out) {
  const std::string skin = skinMaterial(body);
  const bool gloved = p.style == Style::Gloves || p.style == Style::LongGloves || p.style == Style::OperaGloves;
  const std::string glove = gloved ? materialName(body, p.id) : skin;
  const float shoulder = body.figure.shoulder;
  // How far up the forearm a glove reaches: to the wrist, to the middle or to the elbow.
  const float cuff = p.style == Style::LongGloves ? 10.6f : p.style == Style::OperaGloves ? 12.0f : 9.1f;
  // The first ring, above the elbow at 11.5, is mostly on the upper arm; the rest follow the
  // forearm. Long sleeves are wider than these rings and hide them.
  const Station forearm[] = {{12.0f, 0.45f, 0.43f, 0.2f},
                             {11.0f, 0.42f, 0.4f, 1},
                             {10.6f, 0.4f, 0.38f, 1},
                             {10.0f, 0.37f, 0.35f, 1},
                             {9.1f, 0.3f, 0.28f, 1}};
  // Bare hands and short gloves (cuff 9.1) keep all five skin rings, long gloves (10.6) the upper
  // three. Opera gloves (12.0) would keep only one, too few for a loft, so the skin is left out.
  if (cuff < 11.9f)
    mirrored(
        out,
        [&](float side, unsigned short arm, unsigned short lower) {
          Loft l;
          for (const Station& st : forearm) {
            if (st.y < cuff - 0.01f) continue;
            Ring r = flatRing({side * shoulder, st.y, 0}, st.rx, st.rz, Weight{arm, 1});
            blend(r, arm, lower, st.share);
            l.rings.push_back(r);
          }
          l.segments = 16;
          l.startCap = l.endCap = 0.15f;
          return loftSurface(l, skin);
        },
        kLArm, kLForearm, kRArm, kRForearm);
  // The mirror case: with the cuff at the wrist only one ring would remain, so nothing is drawn
  // here and the palm alone is the glove.
  if (cuff > 9.2f)
    mirrored(
        out,
        [&](float side, unsigned short arm, unsigned short lower) {
          Loft l;
          for (const Station& st : forearm) {
            if (st.y > cuff + 0.01f) continue;
            // The 0.04 keeps the glove outside the skin where they share a ring.
            Ring r = flatRing({side * shoulder, st.y, 0}, st.rx + 0.04f, st.rz + 0.04f, Weight{arm, 1});
            blend(r, arm, lower, st.share);
            l.rings.push_back(r);
          }
          l.segments = 16;
          l.startCap = l.endCap = 0.15f;
          return loftSurface(l, glove);
        },
        kLArm, kLForearm, kRArm, kRForearm);
  mirrored(
      out,
      [&](float side, unsigned short forearm, unsigned short hand) {
        // Narrow to the side and deep to the front, so the palm faces the body. The first ring is
        // halfway between forearm and hand, close to the wrist at 9.
        return tube(
            glove, side * shoulder, 0.05f,
            {{9.3f, 0.2f, 0.32f, 0.5f}, {8.7f, 0.25f, 0.44f, 1}, {8.1f, 0.22f, 0.4f, 1}, {7.6f, 0.15f, 0.3f, 1}},
            forearm, hand, 14, 0.25f);
      },
      kLForearm, kLHand, kRForearm, kRHand);
  // The thumbs, forward of the palms.
  mirrored(
      out,
      [&](float side, unsigned short hand, unsigned short) {
        Loft thumb;
        for (const Vec3& c : {Vec3{0, 9.0f, 0.3f}, Vec3{0, 8.5f, 0.5f}, Vec3{0, 8.1f, 0.58f}})
          thumb.rings.push_back(flatRing({side * (shoulder - 0.05f), c.y, c.z}, 0.11f, 0.1f, Weight{hand, 1}));
        thumb.segments = 8;
        thumb.startCap = 0.05f;
        thumb.endCap = 0.1f;
        return loftSurface(thumb, glove);
      },
      kLHand, kLHand, kRHand, kRHand);
}

// All parts of a body name the same skeleton file, so one set of bones can move whatever is worn.
MeshShape partShape(const Body& body, const PartKind& p) {
  MeshShape s;
  s.skeleton = std::string(body.name) + ".skeleton";
  // Weights hold BoneIndex numbers, so this list must be in that order.
  s.bones = boneNames();
  switch (p.slot) {
    case kHair: hair(body, p, s.surfaces); break;
    case kCoat: coat(body, p, s.surfaces); break;
    case kPants: pants(body, p, s.surfaces); break;
    case kShoes: shoes(body, p, s.surfaces); break;
    case kFace: face(body, p, s.surfaces); break;
    case kHands: hands(body, p, s.surfaces); break;
    default: break;
  }
  // Shrinks the finished surfaces once, which is why the slot functions use plain drawn units. An
  // even scale leaves the normals right.
  for (Surface& surface : s.surfaces)
    for (SurfaceVertex& v : surface.vertices)
      v.position = {v.position.x * kScale, v.position.y * kScale, v.position.z * kScale};
  return s;
}

// The dolls show the avatars where no stage lights them: the materials glow a little.
constexpr float kGlow = 0.4f;

// Defines the names the part functions ask for; a surface with a new material name needs an entry
// here too.
std::vector<Material> bodyMaterials(const Body& body) {
  std::vector<Material> m;
  // The skin's textures a skin replaces carry the colour: the material is white.
  m.push_back({skinMaterial(body), 0xFFFFFF, skinTexture(body, 1), true, false, kGlow});
  // Shared by all faces of the body, as are the next two.
  m.push_back({std::string(body.name) + "_eye_white", 0xF8F8F8, "", true, false, kGlow});
  m.push_back({std::string(body.name) + "_eye", body.eyes, "", true, false, kGlow});
  m.push_back({std::string(body.name) + "_lips", 0xC04050, "", true, false, kGlow});
  for (const PartKind& p : partsOf(body)) {
    if (p.slot == kFace) {
      // The first skin's face, which a skin replaces, under the face decal.
      m.push_back({materialName(body, p.id), 0xFFFFFF, faceTexture(body, 1), true, false, kGlow, decalTexture(body)});
      continue;
    }
    // Bare hands have colour 0 and use the skin's material, so they get no entry. Faces never come
    // here.
    if (p.colour) m.push_back({materialName(body, p.id), p.colour, "", true, false, kGlow});
  }
  return m;
}

// ---- animations

Key turn(float time, Vec3 axis, float degrees) { return Key{time, axis, degrees, {0, 0, 0}}; }
// A turn of 0 degrees still gets a proper axis, so the key moves the bone without turning it.
Key lift(float time, float dy) { return Key{time, {0, 1, 0}, 0, {0, dy, 0}}; }

// A track that swings a bone about an axis through the given angles, evenly over `length`.
Track swing(unsigned short bone, Vec3 axis, float length, std::initializer_list<float> angles) {
  // Needs two angles or more, since the step divides by their number less one. Five angles over 3
  // seconds give keys at 0, 0.75, 1.5, 2.25 and 3. Equal first and last angles let a motion repeat
  // without a jump.
  Track t{bone, {}};
  const float step = length / static_cast<float>(angles.size() - 1);
  float time = 0;
  for (float a : angles) {
    t.keys.push_back(turn(time, axis, a));
    time += step;
  }
  return t;
}

// The figure faces +z, so a negative turn about x swings a hanging limb forward and a positive one
// back. About z, positive lifts the left arm outwards and negative the right one.
const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// The maker is called again wherever the motion or its length is needed; speed and direction only
// go into the animation module.
struct MotionKind {
  const char* name;
  float moveSpeed;
  const char* moveDir;
  Motion (*make)(const char* name);
};

// The length stands in the motion and again in each swing; the two must agree or the keys end
// early or late.
Motion idle(const char* name) {
  return {name,
          3.0f,
          {swing(kSpine, kZ, 3.0f, {0, 2.5f, 0, -2.5f, 0}), swing(kHead, kY, 3.0f, {0, -6, 0, 6, 0}),
           swing(kLArm, kZ, 3.0f, {4, 7, 4}), swing(kRArm, kZ, 3.0f, {-4, -7, -4})}};
}

// The legs go in opposite phase and each arm against the leg of its side: at 0 the left thigh is
// forward (-25) and the left arm back (20). The four calf angles fall every third of a second, so
// the left knee bends most at 0.33 and the right at 0.67.
Motion walk(const char* name) {
  return {name,
          1.0f,
          {swing(kLThigh, kX, 1.0f, {-25, 25, -25}), swing(kRThigh, kX, 1.0f, {25, -25, 25}),
           swing(kLCalf, kX, 1.0f, {10, 40, 5, 10}), swing(kRCalf, kX, 1.0f, {5, 10, 40, 5}),
           swing(kLArm, kX, 1.0f, {20, -20, 20}), swing(kRArm, kX, 1.0f, {-20, 20, -20}),
           swing(kLForearm, kX, 1.0f, {-10, -30, -10}), swing(kRForearm, kX, 1.0f, {-30, -10, -30})}};
}

Motion singHold(const char* name) {
  // The right hand brings the microphone up to the mouth.
  return {name,
          2.0f,
          {swing(kRArm, kX, 2.0f, {-50, -55, -50}), swing(kRForearm, kX, 2.0f, {-85, -90, -85}),
           swing(kRHand, kX, 2.0f, {-10, -15, -10}), swing(kHead, kX, 2.0f, {0, 8, 0}),
           swing(kLArm, kZ, 2.0f, {10, 30, 10})}};
}

// The right arm keeps the angles singHold starts and ends with (-50, -85, -10), so the microphone
// stays at the mouth when one follows the other; the left arm opens out.
Motion singOpen(const char* name) {
  return {name,
          2.0f,
          {swing(kRArm, kX, 2.0f, {-50, -50, -50}), swing(kRForearm, kX, 2.0f, {-85, -85, -85}),
           swing(kRHand, kX, 2.0f, {-10, -10, -10}), swing(kLForearm, kX, 2.0f, {-20, -50, -20}),
           swing(kLArm, kZ, 2.0f, {20, 80, 20}), swing(kSpine, kZ, 2.0f, {0, -6, 0})}};
}

Motion dance(const char* name) {
  // The hip sinks at 0.25 and 0.75, just when the five-angle swings have the knees bent by 30 and
  // the thighs forward by 15. The hip is the root, so the whole figure goes with it.
  Track bounce{kHip, {lift(0, 0), lift(0.25f, -0.7f), lift(0.5f, 0), lift(0.75f, -0.7f), lift(1.0f, 0)}};
  return {name,
          1.0f,
          {bounce, swing(kLArm, kZ, 1.0f, {20, 120, 20}), swing(kRArm, kZ, 1.0f, {-120, -20, -120}),
           swing(kLForearm, kZ, 1.0f, {40, 10, 40}), swing(kRForearm, kZ, 1.0f, {-10, -40, -10}),
           swing(kLCalf, kX, 1.0f, {0, 30, 0, 30, 0}), swing(kRCalf, kX, 1.0f, {0, 30, 0, 30, 0}),
           swing(kLThigh, kX, 1.0f, {0, -15, 0, -15, 0}), swing(kRThigh, kX, 1.0f, {0, -15, 0, -15, 0}),
           swing(kSpine, kY, 1.0f, {-12, 12, -12})}};
}

// The left arm's equal keys hold it a little off the body for the whole motion.
Motion wave(const char* name) {
  return {name,
          2.0f,
          {swing(kRArm, kZ, 2.0f, {-150, -170, -140, -170, -150}), swing(kRForearm, kZ, 2.0f, {0, -25, 0, -25, 0}),
           swing(kHead, kZ, 2.0f, {0, -8, 0}), swing(kLArm, kZ, 2.0f, {5, 5, 5})}};
}

// Four angles over 2 seconds put keys at 0, 0.67, 1.33 and 2, so the equal middle pair holds the
// bow for a third of the time. The head's 15 comes on top of the spine's 35.
Motion bow(const char* name) {
  return {name,
          2.0f,
          {swing(kSpine, kX, 2.0f, {0, 35, 35, 0}), swing(kHead, kX, 2.0f, {0, 15, 15, 0}),
           swing(kLArm, kX, 2.0f, {0, -20, -20, 0}), swing(kRArm, kX, 2.0f, {0, -20, -20, 0})}};
}

const MotionKind kMotions[] = {
    {"idle", 0, "0,0,0", idle},
    {"walk", 4.0f, "0,0,1", walk},
    {"sing_hold", 0, "0,0,0", singHold},
    {"sing_open", 0, "0,0,0", singOpen},
    {"dance", 0, "0,0,0", dance},
    {"wave", 0, "0,0,0", wave},
    {"bow", 0, "0,0,0", bow},
};

// Unit type and the animations of one unit, each played the given number of times.
struct Unit {
  std::string type;
  // The names must be those of kMotions, as the module's animation list is made from that table.
  std::vector<std::pair<const char*, int>> anims;
};

// Makes six units a tempo and four more, 22 in all. Units of one type must stand next to each
// other, because animationUnits compares a type only with the one before. Fast units dance where
// the others walk or sing openly.
std::vector<Unit> units() {
  std::vector<Unit> u;
  for (const char* tempo : {"_slow", "_middle", "_fast"}) {
    const bool fast = std::string(tempo) == "_fast";
    u.push_back({std::string("prelude") + tempo, {{"idle", 1}, {"wave", 1}}});
    u.push_back({std::string("prelude") + tempo, {{fast ? "dance" : "walk", 1}, {"idle", 1}}});
    u.push_back({std::string("sing") + tempo + "_normal", {{"sing_hold", 2}, {"sing_open", 1}}});
    u.push_back({std::string("sing") + tempo + "_normal", {{fast ? "dance" : "sing_open", 2}, {"sing_hold", 1}}});
    u.push_back({std::string("sing") + tempo + "_poor", {{"sing_hold", 1}, {"idle", 1}}});
    u.push_back({std::string("finale") + tempo, {{"bow", 1}, {"wave", 1}}});
  }
  u.push_back({"mark", {{"wave", 1}}});
  u.push_back({"paperdoll_idle", {{"idle", 1}}});
  u.push_back({"paperdoll_microphone", {{"sing_hold", 1}}});
  u.push_back({"paperdoll_glasses", {{"idle", 1}}});
  return u;
}

// One file for each body and motion, for example "yadang_walk.skeleton"; the module names it and
// writeAvatars writes it.
std::string animFile(const Body& body, const char* motion) {
  return std::string(body.name) + "_" + motion + ".skeleton";
}

// Drops trailing zeros: 3.0 becomes "3" and 0.4 becomes "0.4".
std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
  return text;
}

// Names go into the attributes unescaped, so body, motion and unit names must stay free of quotes,
// '&' and '<'.
std::string animModule(const Body& body) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AnimModule Name='" + std::string(body.name) + "'>\n  <AnimList>\n";
  // The length is read from a freshly made motion, so it cannot differ from the one in the
  // skeleton file.
  for (const MotionKind& k : kMotions)
    x += "    <Anim Name='" + std::string(k.name) + "' File='" + animFile(body, k.name) + "' Length='" +
         num(k.make(k.name).length) + "' MoveSpeed='" + num(k.moveSpeed) + "' MoveDir='" + k.moveDir +
         "' ActorDir='0,0,1'/>\n";
  x += "  </AnimList>\n  <AnimCfgList>\n";
  for (const Unit& u : units()) {
    x += "    <AnimCfg Type='" + u.type + "'>";
    for (const auto& a : u.anims)
      x += "<Anim Name='" + std::string(a.first) + "' Num='" + std::to_string(a.second) + "'/>";
    x += "</AnimCfg>\n";
  }
  return x + "  </AnimCfgList>\n</AnimModule>\n";
}

std::string avatarFile(const Body& body) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Avatar Name='" + std::string(body.name) + "' Sex='" +
                  std::to_string(body.sex) + "'>\n  <BasicPart>";
  // The first own part of each slot is the basic one, in slot order; defaultAvatars follows the
  // same rule and must keep to it.
  for (int slot = kHair; slot <= kHands; ++slot)
    for (const PartKind& p : body.own)
      if (p.slot == slot) {
        x += "<Part ID='" + std::to_string(p.id) + "'/>";
        break;
      }
  x += "</BasicPart>\n  <BasicSkin ID='1'/>\n  <SkinList>\n";
  // A skin names the face picture once and the body picture for each of the three parts that show
  // skin.
  for (int n = 1; n <= kSkins; ++n) {
    x += "    <OneSkin ID='" + std::to_string(n) + "'><Skin File='" + faceTexture(body, n) + "' Part='face'/>";
    for (const char* part : kSkinParts) x += "<Skin File='" + skinTexture(body, n) + "' Part='" + part + "'/>";
    x += "</OneSkin>\n";
  }
  x += "  </SkinList>\n  <PartList>\n";
  // Slots count from 1 and the names from 0, hence the minus one.
  for (const PartKind& p : partsOf(body))
    x += "    <Part ID='" + std::to_string(p.id) + "' File='" + meshName(body, p.id) + "' Part='" +
         bodySlots()[size_t(p.slot - 1)] + "'/>\n";
  x += "  </PartList>\n  <DecalList>\n    <Decal ID='" + std::to_string(kDecalId) + "' Type='1' Part='face' File='" +
       decalTexture(body) + "'/>\n  </DecalList>\n  <DecorationList>\n";
  // The body's own entry names no file; it is a camera node rather than a mesh.
  x += "    <Decoration ID='" + std::to_string(body.bodyDecoration) +
       "' Link='barycenter' FileType='cameranode' File=''><Position x='0' y='0' z='0'/><Rotate x='0' y='0' z='0'/>"
       "</Decoration>\n";
  for (const DecorationKind& d : kDecorations)
    x += "    <Decoration ID='" + std::to_string(d.id) + "' Link='" + d.link + "' FileType='" + d.type + "' File='" +
         d.file + "'><Position x='0' y='0' z='0'/><Rotate x='0' y='0' z='0'/></Decoration>\n";
  return x + "  </DecorationList>\n</Avatar>\n";
}

// Lists the per-body files by the names writeAvatars gives them, so a new row in kBodies appears
// here by itself.
std::string avatarConfig() {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AvatarConfig>\n  <PartList>\n";
  for (const std::string& slot : bodySlots()) x += "    <Part Name='" + slot + "'/>\n";
  x += "  </PartList>\n  <LinkList>\n";
  for (const auto& link : kLinks)
    x += "    <Link Name='" + std::string(link.first) + "' BoneName='" + link.second + "'/>\n";
  x += "  </LinkList>\n  <AvatarList>\n";
  for (const Body& b : kBodies) x += "    <Avatar FileName='" + std::string(b.name) + ".xml'/>\n";
  x += "  </AvatarList>\n  <AnimList>\n";
  for (const Body& b : kBodies) x += "    <Anim FileName='" + std::string(b.name) + "_anim.xml'/>\n";
  return x + "  </AnimList>\n</AvatarConfig>\n";
}

// The decorations' own meshes, on no skeleton, placed from their bone.
bool writeDecorationMeshes(const std::string& folder, std::vector<Material>& materials, std::string& error) {
  // These boxes do not pass through partShape: their numbers are final sizes measured from the
  // bone. The microphone runs forward along z, from 0.2 to 3.2.
  MeshShape mic;
  mic.boxes.push_back(box(-0.2f, -0.3f, 0.2f, 0.2f, 0.1f, 2.4f, "avatar_mic_body", 0));
  mic.boxes.push_back(box(-0.4f, -0.5f, 2.4f, 0.4f, 0.3f, 3.2f, "avatar_mic_head", 0));
  // Two lenses, from -1.25 to -0.15 and from 0.15 to 1.25, with the bridge filling the gap. The
  // eyes at 16.5 end up (16.5 - 15) * 0.92 = 1.38 above the head bone, within the lenses' 1.0 to
  // 1.6.
  MeshShape glasses;
  for (float x : {-1.25f, 0.15f})
    glasses.boxes.push_back(box(x, 1.0f, 1.4f, x + 1.1f, 1.6f, 1.6f, "avatar_glasses", 0));
  glasses.boxes.push_back(box(-0.15f, 1.3f, 1.4f, 0.15f, 1.45f, 1.55f, "avatar_glasses", 0));
  materials.push_back({"avatar_mic_body", 0x202020, "", true, false, kGlow});
  materials.push_back({"avatar_mic_head", 0xB0B0B8, "", true, false, kGlow});
  materials.push_back({"avatar_glasses", 0x101018, "", true, false, kGlow});
  // Stops at the first mesh that fails, so `error` tells of that one.
  return writeMesh(folder + "mic.mesh", mic, error) && writeMesh(folder + "glasses.mesh", glasses, error);
}

}  // namespace

const std::vector<std::string>& bodySlots() {
  // Must keep the order of Slot. The list is built once, so the reference stays valid.
  static const std::vector<std::string> slots = {"hair", "coat", "pants", "shoes", "face", "hand"};
  return slots;
}

const std::vector<AvatarFacts>& defaultAvatars() {
  static const std::vector<AvatarFacts> avatars = [] {
    std::vector<AvatarFacts> out;
    for (const Body& b : kBodies) {
      // The body's own decoration comes first and the shared ones are added after: 201, 301, 302,
      // 303 for the first body.
      AvatarFacts f{b.name, b.sex, {}, {}, {b.bodyDecoration}};
      // Takes the same list the meshes and the avatar file are made from, so an id given here has
      // its mesh.
      for (const PartKind& p : partsOf(b)) f.parts.push_back({p.id, p.slot});
      for (int slot = kHair; slot <= kHands; ++slot)
        for (const PartKind& p : b.own)
          if (p.slot == slot) {
            f.basicParts.push_back(p.id);
            break;
          }
      for (const DecorationKind& d : kDecorations) f.decorations.push_back(d.id);
      out.push_back(f);
    }
    return out;
  }();
  return avatars;
}

const std::vector<std::string>& animationUnits() {
  static const std::vector<std::string> types = [] {
    std::vector<std::string> out;
    // Repeats stand side by side, so a look at the last entry is enough; the 22 units give 16
    // types.
    for (const Unit& u : units())
      if (out.empty() || out.back() != u.type) out.push_back(u.type);
    return out;
  }();
  return types;
}

// Returns at the first failure and leaves the files written so far in place. The skeleton and mesh
// writers set `error` themselves; for plain files it is set here.
bool writeAvatars(const std::string& mediaFolder, std::string& error) {
  const std::string config = mediaFolder + "/" + kSceneConfigFolder + "/";
  const std::string models = mediaFolder + "/" + kModelFolder + "/avatar/";
  std::error_code ec;
  // The result is not looked at: a folder that could not be made shows up when the first file in
  // it fails.
  std::filesystem::create_directories(config, ec);
  std::filesystem::create_directories(models, ec);
  std::vector<Material> materials;
  for (const Body& body : kBodies) {
    const std::string name = body.name;
    // The plain skeleton and all animated ones are written from this one list, so meshes bound to
    // the first also fit the others.
    const std::vector<Bone> bones = bonesOf(body.figure.shoulder);
    if (!writeSkeleton(models + name + ".skeleton", bones, nullptr, error)) return false;
    for (const MotionKind& k : kMotions) {
      const Motion motion = k.make(k.name);
      if (!writeSkeleton(models + animFile(body, k.name), bones, &motion, error)) return false;
    }
    for (const PartKind& p : partsOf(body))
      if (!writeMesh(models + meshName(body, p.id), partShape(body, p), error)) return false;
    // Both files of a skin come from one tone, so that the face and the body match.
    for (int n = 1; n <= kSkins; ++n)
      if (!writeFile(models + faceTexture(body, n), drawFaceTexture64(skinTone(body, n), body.eyes)) ||
          !writeFile(models + skinTexture(body, n), drawSkinTexture(skinTone(body, n)))) {
        error = "cannot write the skin textures of " + name;
        return false;
      }
    if (!writeFile(models + decalTexture(body), drawBlushDecal(0xE83060))) {
      error = "cannot write the decal of " + name;
      return false;
    }
    // The materials of both bodies end up in one script, which works because their names begin
    // with the body's.
    for (const Material& m : bodyMaterials(body)) materials.push_back(m);
    if (!writeFile(config + name + ".xml", avatarFile(body)) ||
        !writeFile(config + name + "_anim.xml", animModule(body))) {
      error = "cannot write the avatar files of " + name;
      return false;
    }
  }
  // Must run before the script is written, since it adds its own materials to the list.
  if (!writeDecorationMeshes(models, materials, error)) return false;
  // Comes last, when the list of materials is complete.
  if (!writeFile(models + "avatar.material", materialScript(materials)) ||
      !writeFile(config + "avatarconfig.xml", avatarConfig())) {
    error = "cannot write the avatar configuration or materials";
    return false;
  }
  return true;
}

}  // namespace velacontent
