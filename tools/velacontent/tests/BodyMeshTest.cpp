// The generated body parts read back (beside the other avatar tests, so that one
// generation serves them) as the engine reads them: each part mesh closed and
// turned outward (every edge met once each way), its positions and normals in a
// buffer of their own, its normals of unit length, every vertex weighted to bones of
// the body's skeleton with weights that sum to one, the limbs' ends on the bones that
// move them, and each dressed body a few thousand triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <Ogre.h>

#include "ContentFixture.h"
#include "support/HeadlessOgre.h"
#include "velacontent/Avatars.h"
#include "velacontent/Stages.h"

using contenttest::Generated;

namespace {

struct Vertex {
  Ogre::Vector3 position, normal;
  std::map<std::string, float> weights;  // by bone name
};

struct ReadMesh {
  std::vector<Vertex> vertices;
  std::vector<std::array<size_t, 3>> triangles;
  size_t besideShape = 0;  // other elements in the buffer of the positions and normals
};

ReadMesh readMesh(const Ogre::MeshPtr& mesh, const Ogre::SkeletonPtr& skeleton) {
  ReadMesh out;
  for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
    const size_t first = out.vertices.size();
    Ogre::VertexData* data = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
    const Ogre::VertexElement* pos = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    const Ogre::VertexElement* nor = data->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL);
    for (const Ogre::VertexElement& e : data->vertexDeclaration->getElements())
      out.besideShape += e.getSource() == pos->getSource() && e.getSemantic() != Ogre::VES_POSITION &&
                         e.getSemantic() != Ogre::VES_NORMAL;
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(pos->getSource());
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    for (size_t v = 0; v < data->vertexCount; ++v) {
      const unsigned char* at = bytes + v * buffer->getVertexSize();
      float *p, *n;
      pos->baseVertexPointerToElement(const_cast<unsigned char*>(at), &p);
      nor->baseVertexPointerToElement(const_cast<unsigned char*>(at), &n);
      out.vertices.push_back({{p[0], p[1], p[2]}, {n[0], n[1], n[2]}, {}});
    }
    buffer->unlock();
    for (const auto& a : sub->getBoneAssignments()) {
      const std::string bone =
          a.second.boneIndex < skeleton->getNumBones() ? skeleton->getBone(a.second.boneIndex)->getName() : "?";
      out.vertices[first + a.second.vertexIndex].weights[bone] += a.second.weight;
    }
    Ogre::IndexData* index = sub->indexData;
    const uint16_t* i = static_cast<const uint16_t*>(index->indexBuffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    for (size_t t = 0; t + 2 < index->indexCount; t += 3)
      out.triangles.push_back({first + i[t], first + i[t + 1], first + i[t + 2]});
    index->indexBuffer->unlock();
  }
  return out;
}

// The vertices welded by position (closer than a ten-thousandth), so that surfaces
// meeting at a seam count as one.
std::vector<size_t> weld(const ReadMesh& m) {
  std::map<std::array<long, 3>, std::vector<size_t>> cells;  // vertices by their cell of a thousandth
  std::vector<size_t> out;
  for (size_t k = 0; k < m.vertices.size(); ++k) {
    const Ogre::Vector3& p = m.vertices[k].position;
    const std::array<long, 3> cell = {long(std::floor(p.x * 1000)), long(std::floor(p.y * 1000)),
                                      long(std::floor(p.z * 1000))};
    size_t found = k;
    for (long dx = -1; dx <= 1 && found == k; ++dx)
      for (long dy = -1; dy <= 1 && found == k; ++dy)
        for (long dz = -1; dz <= 1 && found == k; ++dz) {
          const auto near = cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
          if (near == cells.end()) continue;
          for (size_t other : near->second)
            if (m.vertices[other].position.distance(p) < 1e-4f) found = out[other];
        }
    cells[cell].push_back(k);
    out.push_back(found);
  }
  return out;
}

// Edges met other than once in each direction, and triangles of no area.
size_t openEdges(const ReadMesh& m) {
  const std::vector<size_t> id = weld(m);
  std::map<std::pair<size_t, size_t>, int> edges;
  for (const auto& t : m.triangles)
    for (int k = 0; k < 3; ++k) ++edges[{id[t[k]], id[t[(k + 1) % 3]]}];
  size_t open = 0;
  for (const auto& e : edges) {
    const auto back = edges.find({e.first.second, e.first.first});
    open += e.second != 1 || back == edges.end() || back->second != 1;
  }
  return open;
}

// The bone carrying most of a vertex.
std::string mainBone(const Vertex& v) {
  std::string best;
  float most = -1;
  for (const auto& w : v.weights)
    if (w.second > most) most = w.second, best = w.first;
  return best;
}

// Where a slot's vertices must follow the bones that move that end of a limb: below or
// above a bone's place in the binding pose by `offset`.
struct Follow {
  const char* slot;
  bool below;
  const char* bone;
  float offset;
  std::set<std::string> bones;
};
const Follow kFollows[] = {
    {"hand", true, "Bip01 L Hand", -0.1f, {"Bip01 L Hand", "Bip01 R Hand"}},
    {"shoes", true, "Bip01 L Foot", 1.0f, {"Bip01 L Foot", "Bip01 R Foot"}},
    {"pants", true, "Bip01 L Calf", -0.4f, {"Bip01 L Calf", "Bip01 R Calf"}},
    {"face", false, "Bip01 Head", 0.6f, {"Bip01 Head"}},
    {"hair", false, "Bip01 Head", 0.6f, {"Bip01 Head"}},
};

}  // namespace

TEST(GeneratedAvatars, EveryPartIsAClosedSmoothSurfaceWeightedToTheBodysBones) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  testsupport::HeadlessOgre ogre("velacontent_bodies.log");
  ogre.addFolder(g.media() + "/" + velacontent::kModelFolder + "/avatar");
  for (const velacontent::AvatarFacts& a : velacontent::defaultAvatars()) {
    SCOPED_TRACE(a.name);
    Ogre::SkeletonPtr skeleton = Ogre::static_pointer_cast<Ogre::Skeleton>(
        Ogre::SkeletonManager::getSingleton().load(std::string(a.name) + ".skeleton", Ogre::RGN_DEFAULT));
    size_t dressed = 0;
    for (const velacontent::AvatarPart& p : a.parts) {
      const std::string file = std::string(a.name) + "_part_" + std::to_string(p.id) + ".mesh";
      SCOPED_TRACE(file);
      const ReadMesh m = readMesh(Ogre::MeshManager::getSingleton().load(file, Ogre::RGN_DEFAULT), skeleton);
      ASSERT_GT(m.triangles.size(), 100u);
      EXPECT_EQ(openEdges(m), 0u);
      // Software skinning writes fresh copies of the positions' buffer: anything else in
      // it would be drawn from memory never written.
      EXPECT_EQ(m.besideShape, 0u);
      size_t badNormals = 0, badWeights = 0, stray = 0;
      for (const Vertex& v : m.vertices) {
        badNormals += std::abs(v.normal.length() - 1) > 1e-3f;
        float sum = 0;
        for (const auto& w : v.weights) {
          sum += w.second;
          badWeights += w.first == "?";
        }
        badWeights += std::abs(sum - 1) > 1e-3f;
        const std::string slot = velacontent::bodySlots()[size_t(p.slot - 1)];
        for (const Follow& f : kFollows) {
          const float y = skeleton->getBone(f.bone)->_getDerivedPosition().y + f.offset;
          if (slot == f.slot && (f.below ? v.position.y < y : v.position.y > y)) stray += !f.bones.count(mainBone(v));
        }
      }
      EXPECT_EQ(badNormals, 0u);
      EXPECT_EQ(badWeights, 0u);
      EXPECT_EQ(stray, 0u);
      for (uint32_t basic : a.basicParts) dressed += basic == p.id ? m.triangles.size() : 0;
    }
    std::printf("%s: %zu triangles in the basic parts\n", a.name, dressed);
    EXPECT_GT(dressed, 2000u);
    EXPECT_LT(dressed, 20000u);
  }
}
