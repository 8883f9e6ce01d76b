#include "velacontent/Avatars.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "velacontent/Files.h"
#include "velacontent/Goods.h"
#include "velacontent/Materials.h"
#include "velacontent/MeshWriter.h"
#include "velacontent/ScenePictures.h"
#include "velacontent/SkeletonWriter.h"
#include "velacontent/Stages.h"

namespace velacontent {

namespace {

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
  kFootMark
};

// The binding pose: standing at the origin, 17 units tall, facing +z (the avatar's left at +x).
const std::vector<Bone>& bones() {
  static const std::vector<Bone> b = {
      {"Bip01", -1, {0, 9, 0}},
      {"Bip01 Spine", kHip, {0, 2.5f, 0}},
      {"Bip01 Head", kSpine, {0, 3.5f, 0}},
      {"Bip01 L UpperArm", kSpine, {2.4f, 2.6f, 0}},
      {"Bip01 L Hand", kLArm, {0, -5.1f, 0}},
      {"Bip01 R UpperArm", kSpine, {-2.4f, 2.6f, 0}},
      {"Bip01 R Hand", kRArm, {0, -5.1f, 0}},
      {"Bip01 L Thigh", kHip, {0.95f, -0.4f, 0}},
      {"Bip01 L Foot", kLThigh, {0, -7.4f, 0}},
      {"Bip01 R Thigh", kHip, {-0.95f, -0.4f, 0}},
      {"Bip01 R Foot", kRThigh, {0, -7.4f, 0}},
      {"dummy_foot", kHip, {0, -9, 0}},
  };
  return b;
}

std::vector<std::string> boneNames() {
  std::vector<std::string> names;
  for (const Bone& b : bones()) names.push_back(b.name);
  return names;
}

// Links of the decorations and gift effects to bones.
const std::pair<const char*, const char*> kLinks[] = {
    {"hand", "Bip01 R Hand"}, {"rhand", "Bip01 R Hand"}, {"lhand", "Bip01 L Hand"}, {"glasses", "Bip01 Head"},
    {"head", "Bip01 Head"},   {"badorm", "Bip01 Head"},  {"foot", "dummy_foot"},
};

enum Slot { kHair = 1, kCoat, kPants, kShoes, kFace, kHands };

// Styles of the parts that no shop item stands for.
enum class Style { Short, Long, Tail, Shirt, Dress, Trousers, Shorts, Skirt, Shoes, Heels, Face, Round, Bare, Gloves };

struct PartKind {
  uint32_t id;
  int slot;
  Style style;
  uint32_t colour;
};

struct Body {
  const char* name;
  int sex;
  float width;  // of the torso, half
  uint32_t skin;
  uint32_t eyes;
  std::vector<PartKind> own;  // the default parts and the extra faces and hands
  uint32_t bodyDecoration;
};

const Body kBodies[] = {
    {"yadang",
     1,
     2.0f,
     0xE8C0A0,
     0x302018,
     {{5, kHair, Style::Short, 0x302010},
      {2, kCoat, Style::Shirt, 0x3878C0},
      {1, kPants, Style::Trousers, 0x303848},
      {3, kShoes, Style::Shoes, 0x402818},
      {6, kFace, Style::Face, 0},
      {4, kHands, Style::Bare, 0},
      {13, kFace, Style::Round, 0},
      {14, kFace, Style::Face, 0},
      {15, kHands, Style::Gloves, 0xF0F0F0},
      {16, kHands, Style::Gloves, 0x202020}},
     201},
    {"xiawa",
     2,
     1.7f,
     0xF4D0B8,
     0x203050,
     {{11, kHair, Style::Long, 0x603018},
      {8, kCoat, Style::Shirt, 0xE070A0},
      {7, kPants, Style::Skirt, 0x6040A0},
      {9, kShoes, Style::Heels, 0xC02030},
      {12, kFace, Style::Face, 0},
      {10, kHands, Style::Bare, 0},
      {17, kFace, Style::Round, 0},
      {18, kFace, Style::Face, 0},
      {19, kHands, Style::Gloves, 0xF0F0F0},
      {20, kHands, Style::Gloves, 0xE04080}},
     100},
};

// The decorations every avatar has besides its body's camera anchor.
struct DecorationKind {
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

Style shopStyle(const Good& g) {
  switch (g.shape) {
    case Shape::Hair: return g.id == 1001 ? Style::Short : g.id == 1003 ? Style::Tail : Style::Long;
    case Shape::Dress: return Style::Dress;
    case Shape::Top: return Style::Shirt;
    case Shape::Trousers: return g.id == 1202 ? Style::Shorts : Style::Trousers;
    case Shape::Skirt: return Style::Skirt;
    case Shape::Shoes: return g.id == 1303 ? Style::Heels : Style::Shoes;
    default: return Style::Shirt;
  }
}

// Every part of a body: its own and the shop's worn items of the four clothing slots.
std::vector<PartKind> partsOf(const Body& body) {
  std::vector<PartKind> parts = body.own;
  for (const Good& g : defaultGoods())
    if (g.part >= kHair && g.part <= kShoes) parts.push_back({uint32_t(g.id), g.part, shopStyle(g), g.colour});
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

std::string materialName(const Body& body, uint32_t id) { return std::string(body.name) + "_" + std::to_string(id); }
std::string skinMaterial(const Body& body) { return std::string(body.name) + "_skin"; }
std::string faceTexture(const Body& body, int n) {
  return std::string(body.name) + "_texbasic_" + std::to_string(n) + ".png";
}
std::string decalTexture(const Body& body) { return std::string(body.name) + "_decal_1.png"; }
// The decal's id: one a body.
constexpr uint32_t kDecalId = 401;
std::string meshName(const Body& body, uint32_t id) {
  return std::string(body.name) + "_part_" + std::to_string(id) + ".mesh";
}

void limbs(std::vector<Box>& b, float x0, float x1, float y0, float y1, float depth, const std::string& m,
           unsigned short left, unsigned short right) {
  b.push_back(box(x0, y0, -depth, x1, y1, depth, m, left));
  b.push_back(box(-x1, y0, -depth, -x0, y1, depth, m, right));
}

MeshShape partShape(const Body& body, const PartKind& p) {
  MeshShape s;
  s.skeleton = std::string(body.name) + ".skeleton";
  s.bones = boneNames();
  const std::string m = materialName(body, p.id), skin = skinMaterial(body);
  const float w = body.width;
  std::vector<Box>& b = s.boxes;
  switch (p.style) {
    case Style::Short:
    case Style::Long:
    case Style::Tail:
      b.push_back(box(-1.55f, 16.9f, -1.5f, 1.55f, 18.0f, 1.5f, m, kHead));
      b.push_back(box(-1.55f, p.style == Style::Long ? 12.8f : 15.4f, -1.6f, 1.55f, 17.0f, -1.1f, m, kHead));
      if (p.style != Style::Short) {
        for (float x : {-1.6f, 1.45f}) b.push_back(box(x, 15.2f, -1.1f, x + 0.15f, 17.0f, 0.6f, m, kHead));
      }
      if (p.style == Style::Tail) b.push_back(box(-0.45f, 12.6f, -2.3f, 0.45f, 16.8f, -1.6f, m, kHead));
      break;
    case Style::Shirt:
    case Style::Dress:
      b.push_back(box(-w, 9.6f, -1.05f, w, 14.4f, 1.05f, m, kSpine));
      limbs(b, w - 0.05f, w + 0.95f, 11.2f, 14.4f, 0.5f, m, kLArm, kRArm);
      if (p.style == Style::Dress) b.push_back(box(-w - 0.6f, 5.2f, -1.5f, w + 0.6f, 9.8f, 1.5f, m, kHip));
      break;
    case Style::Trousers:
    case Style::Shorts:
    case Style::Skirt:
      b.push_back(box(-w + 0.1f, 8.0f, -1.1f, w - 0.1f, 9.8f, 1.1f, p.style == Style::Skirt ? skin : m, kHip));
      if (p.style == Style::Skirt) b.push_back(box(-w - 0.5f, 5.6f, -1.6f, w + 0.5f, 9.8f, 1.6f, m, kHip));
      limbs(b, 0.2f, 1.75f, p.style == Style::Trousers ? 1.2f : 5.4f, 8.4f, 0.75f, m, kLThigh, kRThigh);
      if (p.style != Style::Trousers) limbs(b, 0.3f, 1.65f, 1.2f, 5.5f, 0.65f, skin, kLThigh, kRThigh);
      break;
    case Style::Shoes:
    case Style::Heels: {
      const float h = p.style == Style::Heels ? 0.5f : 0.0f;
      limbs(b, 0.15f, 1.8f, h, 1.3f, 0.9f, m, kLFoot, kRFoot);
      limbs(b, 0.25f, 1.7f, 0.0f, 1.0f, 0.0f, m, kLFoot, kRFoot);
      // Toes forward of the ankle.
      b.push_back(box(0.15f, 0, 0.9f, 1.8f, 0.9f, 2.0f, m, kLFoot));
      b.push_back(box(-1.8f, 0, 0.9f, -0.15f, 0.9f, 2.0f, m, kRFoot));
      break;
    }
    case Style::Face:
    case Style::Round: {
      const float half = p.style == Style::Round ? 1.55f : 1.35f;
      b.push_back(box(-half, 14.6f, -1.3f, half, 17.4f, 1.3f, skin, kHead));
      b.push_back(box(-0.55f, 14.2f, -0.5f, 0.55f, 14.7f, 0.5f, skin, kHead));
      b.push_back(box(-half + 0.1f, 14.8f, 1.3f, half - 0.1f, 17.2f, 1.4f, m, kHead));
      break;
    }
    case Style::Bare:
    case Style::Gloves:
      limbs(b, w + 0.05f, w + 0.85f, 9.6f, 11.3f, 0.45f, skin, kLArm, kRArm);
      limbs(b, w - 0.05f, w + 0.95f, 8.1f, 9.6f, 0.55f, p.style == Style::Gloves ? m : skin, kLHand, kRHand);
      break;
  }
  return s;
}

// The dolls show the avatars where no stage lights them: the materials glow a little.
constexpr float kGlow = 0.4f;

std::vector<Material> bodyMaterials(const Body& body) {
  std::vector<Material> m;
  m.push_back({skinMaterial(body), body.skin, "", true, false, kGlow});
  for (const PartKind& p : partsOf(body)) {
    if (p.slot == kFace) {
      // The basic texture a skin replaces.
      m.push_back(
          {materialName(body, p.id), 0xFFFFFF, faceTexture(body, p.id == body.own[4].id ? 1 : 2), true, false, kGlow});
      continue;
    }
    if (p.colour) m.push_back({materialName(body, p.id), p.colour, "", true, false, kGlow});
  }
  return m;
}

// ---- animations

Key turn(float time, Vec3 axis, float degrees) { return Key{time, axis, degrees, {0, 0, 0}}; }
Key lift(float time, float dy) { return Key{time, {0, 1, 0}, 0, {0, dy, 0}}; }

// A track that swings a bone about an axis through the given angles, evenly over `length`.
Track swing(unsigned short bone, Vec3 axis, float length, std::initializer_list<float> angles) {
  Track t{bone, {}};
  const float step = length / static_cast<float>(angles.size() - 1);
  float time = 0;
  for (float a : angles) {
    t.keys.push_back(turn(time, axis, a));
    time += step;
  }
  return t;
}

const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

struct MotionKind {
  const char* name;
  float moveSpeed;
  const char* moveDir;
  Motion (*make)(const char* name);
};

Motion idle(const char* name) {
  return {name,
          3.0f,
          {swing(kSpine, kZ, 3.0f, {0, 2.5f, 0, -2.5f, 0}), swing(kHead, kY, 3.0f, {0, -6, 0, 6, 0}),
           swing(kLArm, kZ, 3.0f, {4, 7, 4}), swing(kRArm, kZ, 3.0f, {-4, -7, -4})}};
}

Motion walk(const char* name) {
  return {name,
          1.0f,
          {swing(kLThigh, kX, 1.0f, {-25, 25, -25}), swing(kRThigh, kX, 1.0f, {25, -25, 25}),
           swing(kLArm, kX, 1.0f, {20, -20, 20}), swing(kRArm, kX, 1.0f, {-20, 20, -20})}};
}

Motion singHold(const char* name) {
  // The right hand brings the microphone up to the mouth.
  return {name,
          2.0f,
          {swing(kRArm, kX, 2.0f, {-95, -100, -95}), swing(kRHand, kX, 2.0f, {-40, -45, -40}),
           swing(kHead, kX, 2.0f, {0, 8, 0}), swing(kLArm, kZ, 2.0f, {10, 30, 10})}};
}

Motion singOpen(const char* name) {
  return {name,
          2.0f,
          {swing(kRArm, kX, 2.0f, {-95, -95, -95}), swing(kRHand, kX, 2.0f, {-40, -40, -40}),
           swing(kLArm, kZ, 2.0f, {20, 80, 20}), swing(kSpine, kZ, 2.0f, {0, -6, 0})}};
}

Motion dance(const char* name) {
  Track bounce{kHip, {lift(0, 0), lift(0.25f, -0.7f), lift(0.5f, 0), lift(0.75f, -0.7f), lift(1.0f, 0)}};
  return {name,
          1.0f,
          {bounce, swing(kLArm, kZ, 1.0f, {20, 120, 20}), swing(kRArm, kZ, 1.0f, {-120, -20, -120}),
           swing(kSpine, kY, 1.0f, {-12, 12, -12})}};
}

Motion wave(const char* name) {
  return {name,
          2.0f,
          {swing(kRArm, kZ, 2.0f, {-150, -170, -140, -170, -150}), swing(kHead, kZ, 2.0f, {0, -8, 0}),
           swing(kLArm, kZ, 2.0f, {5, 5, 5})}};
}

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
  std::vector<std::pair<const char*, int>> anims;
};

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

std::string animFile(const Body& body, const char* motion) {
  return std::string(body.name) + "_" + motion + ".skeleton";
}

std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
  return text;
}

std::string animModule(const Body& body) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AnimModule Name='" + std::string(body.name) + "'>\n  <AnimList>\n";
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
  for (int slot = kHair; slot <= kHands; ++slot)
    for (const PartKind& p : body.own)
      if (p.slot == slot) {
        x += "<Part ID='" + std::to_string(p.id) + "'/>";
        break;
      }
  x += "</BasicPart>\n  <BasicSkin ID='1'/>\n  <SkinList>\n";
  for (int n = 1; n <= 2; ++n)
    x += "    <OneSkin ID='" + std::to_string(n) + "'><Skin File='" + faceTexture(body, n) +
         "' Part='face'/></OneSkin>\n";
  x += "  </SkinList>\n  <PartList>\n";
  for (const PartKind& p : partsOf(body))
    x += "    <Part ID='" + std::to_string(p.id) + "' File='" + meshName(body, p.id) + "' Part='" +
         bodySlots()[size_t(p.slot - 1)] + "'/>\n";
  x += "  </PartList>\n  <DecalList>\n    <Decal ID='" + std::to_string(kDecalId) + "' Type='1' Part='face' File='" +
       decalTexture(body) + "'/>\n  </DecalList>\n  <DecorationList>\n";
  x += "    <Decoration ID='" + std::to_string(body.bodyDecoration) +
       "' Link='barycenter' FileType='cameranode' File=''><Position x='0' y='0' z='0'/><Rotate x='0' y='0' z='0'/>"
       "</Decoration>\n";
  for (const DecorationKind& d : kDecorations)
    x += "    <Decoration ID='" + std::to_string(d.id) + "' Link='" + d.link + "' FileType='" + d.type + "' File='" +
         d.file + "'><Position x='0' y='0' z='0'/><Rotate x='0' y='0' z='0'/></Decoration>\n";
  return x + "  </DecorationList>\n</Avatar>\n";
}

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
  MeshShape mic;
  mic.boxes.push_back(box(-0.2f, -0.3f, 0.2f, 0.2f, 0.1f, 2.4f, "avatar_mic_body", 0));
  mic.boxes.push_back(box(-0.4f, -0.5f, 2.4f, 0.4f, 0.3f, 3.2f, "avatar_mic_head", 0));
  MeshShape glasses;
  for (float x : {-1.25f, 0.15f})
    glasses.boxes.push_back(box(x, 1.0f, 1.4f, x + 1.1f, 1.6f, 1.6f, "avatar_glasses", 0));
  glasses.boxes.push_back(box(-0.15f, 1.3f, 1.4f, 0.15f, 1.45f, 1.55f, "avatar_glasses", 0));
  materials.push_back({"avatar_mic_body", 0x202020, "", true, false, kGlow});
  materials.push_back({"avatar_mic_head", 0xB0B0B8, "", true, false, kGlow});
  materials.push_back({"avatar_glasses", 0x101018, "", true, false, kGlow});
  return writeMesh(folder + "mic.mesh", mic, error) && writeMesh(folder + "glasses.mesh", glasses, error);
}

}  // namespace

const std::vector<std::string>& bodySlots() {
  static const std::vector<std::string> slots = {"hair", "coat", "pants", "shoes", "face", "hand"};
  return slots;
}

const std::vector<AvatarFacts>& defaultAvatars() {
  static const std::vector<AvatarFacts> avatars = [] {
    std::vector<AvatarFacts> out;
    for (const Body& b : kBodies) {
      AvatarFacts f{b.name, b.sex, {}, {}, {b.bodyDecoration}};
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
    for (const Unit& u : units())
      if (out.empty() || out.back() != u.type) out.push_back(u.type);
    return out;
  }();
  return types;
}

bool writeAvatars(const std::string& mediaFolder, std::string& error) {
  const std::string config = mediaFolder + "/" + kSceneConfigFolder + "/";
  const std::string models = mediaFolder + "/" + kModelFolder + "/avatar/";
  std::error_code ec;
  std::filesystem::create_directories(config, ec);
  std::filesystem::create_directories(models, ec);
  std::vector<Material> materials;
  for (const Body& body : kBodies) {
    const std::string name = body.name;
    if (!writeSkeleton(models + name + ".skeleton", bones(), nullptr, error)) return false;
    for (const MotionKind& k : kMotions) {
      const Motion motion = k.make(k.name);
      if (!writeSkeleton(models + animFile(body, k.name), bones(), &motion, error)) return false;
    }
    for (const PartKind& p : partsOf(body))
      if (!writeMesh(models + meshName(body, p.id), partShape(body, p), error)) return false;
    for (int n = 1; n <= 2; ++n)
      if (!writeFile(models + faceTexture(body, n), drawFaceTexture(n == 1 ? body.skin : 0xC89878, body.eyes))) {
        error = "cannot write the face texture of " + name;
        return false;
      }
    if (!writeFile(models + decalTexture(body), drawCheekDecal(0xF06080))) {
      error = "cannot write the decal of " + name;
      return false;
    }
    for (const Material& m : bodyMaterials(body)) materials.push_back(m);
    if (!writeFile(config + name + ".xml", avatarFile(body)) ||
        !writeFile(config + name + "_anim.xml", animModule(body))) {
      error = "cannot write the avatar files of " + name;
      return false;
    }
  }
  if (!writeDecorationMeshes(models, materials, error)) return false;
  if (!writeFile(models + "avatar.material", materialScript(materials)) ||
      !writeFile(config + "avatarconfig.xml", avatarConfig())) {
    error = "cannot write the avatar configuration or materials";
    return false;
  }
  return true;
}

}  // namespace velacontent
