/*
 * Writes boxes and lofted surfaces as an Ogre mesh file. writeMesh first gathers the shapes into
 * one Faces per material, then builds a temporary mesh with a sub-mesh for each, exports it and
 * removes it again. When the shape names a skeleton, a temporary one is made too, so that the bone
 * weights can be attached. It needs Ogre's managers and the resource group to exist already, which
 * is what OgreSession sets up.
 */
#include "velacontent/MeshWriter.h"

#include <algorithm>
#include <map>

#include <Ogre.h>
#include <OgreMeshSerializer.h>

#include "velacontent/OgreSession.h"

namespace velacontent {

namespace {

// Position, normal and texture coordinates of one vertex; the position and the normal
// are its shape.
constexpr size_t kFloats = 8, kShapeFloats = 6;

// The geometry of one material, from however many shapes share it. Each vertex takes kFloats
// entries in vertices and one pair in weights, so the two must grow together; the indices count
// from the first vertex held here.
struct Faces {
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  std::vector<std::pair<Weight, Weight>> weights;  // per vertex
};

// Six faces of four vertices, each face with its own normal; the texture spans each face.
void appendBox(const Box& b, Faces& f) {
  const float lx = b.low.x, ly = b.low.y, lz = b.low.z, hx = b.high.x, hy = b.high.y, hz = b.high.z;
  struct Face {
    float n[3];
    float c[4][3];
  };
  // Corners run anticlockwise seen from outside the box, which is the winding that faces outward,
  // and they start at the corner that takes the lower left of the picture.
  const Face faces[6] = {
      {{0, 0, 1}, {{lx, ly, hz}, {hx, ly, hz}, {hx, hy, hz}, {lx, hy, hz}}},
      {{0, 0, -1}, {{hx, ly, lz}, {lx, ly, lz}, {lx, hy, lz}, {hx, hy, lz}}},
      {{1, 0, 0}, {{hx, ly, hz}, {hx, ly, lz}, {hx, hy, lz}, {hx, hy, hz}}},
      {{-1, 0, 0}, {{lx, ly, lz}, {lx, ly, hz}, {lx, hy, hz}, {lx, hy, lz}}},
      {{0, 1, 0}, {{lx, hy, hz}, {hx, hy, hz}, {hx, hy, lz}, {lx, hy, lz}}},
      {{0, -1, 0}, {{lx, ly, lz}, {hx, ly, lz}, {hx, ly, hz}, {lx, ly, hz}}},
  };
  const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (const Face& face : faces) {
    // The faces already stored decide where the next starts: one box leaves 24 vertices, or 192
    // floats, so the first face of a second box begins at 24.
    const uint16_t first = static_cast<uint16_t>(f.vertices.size() / kFloats);
    for (int v = 0; v < 4; ++v) {
      f.vertices.insert(f.vertices.end(), {face.c[v][0], face.c[v][1], face.c[v][2], face.n[0], face.n[1], face.n[2],
                                           uv[v][0], uv[v][1]});
      // A box follows a single bone rigidly. The second weight only fills the pair; at zero,
      // fillSubMesh passes over it.
      f.weights.push_back({Weight{b.bone, 1.0f}, Weight{b.bone, 0.0f}});
    }
    // Two triangles share the diagonal from corner 0 to corner 2.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) f.indices.push_back(static_cast<uint16_t>(first + i));
  }
}

// The indices of a surface count from its own first vertex, so they are moved past what the
// material already holds: index 5 after one box becomes 29. The sum must fit in 16 bits, which
// writeMesh checks before it calls this.
void appendSurface(const Surface& s, Faces& f) {
  const size_t first = f.vertices.size() / kFloats;
  for (const SurfaceVertex& v : s.vertices) {
    f.vertices.insert(f.vertices.end(),
                      {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v});
    f.weights.push_back({v.weights[0], v.weights[1]});
  }
  for (uint16_t i : s.indices) f.indices.push_back(static_cast<uint16_t>(first + i));
}

// Copies the gathered arrays into hardware buffers. The sub-mesh owns the vertex data made here
// and frees it with itself.
void fillSubMesh(Ogre::SubMesh* sub, const Faces& f, bool skinned) {
  sub->useSharedVertices = false;
  sub->vertexData = new Ogre::VertexData();
  Ogre::VertexData* vd = sub->vertexData;
  vd->vertexCount = f.vertices.size() / kFloats;
  // Positions and normals in a buffer of their own, the texture coordinates in a second:
  // the engine's software skinning writes a skinned body's positions and normals into
  // fresh copies of their buffer each frame and copies nothing else of it.
  Ogre::VertexDeclaration* decl = vd->vertexDeclaration;
  decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  decl->addElement(0, Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3), Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
  decl->addElement(1, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
  std::vector<float> shape, uv;
  shape.reserve(vd->vertexCount * kShapeFloats);
  uv.reserve(vd->vertexCount * (kFloats - kShapeFloats));
  for (size_t v = 0; v < vd->vertexCount; ++v) {
    // Splits each run of eight floats: the first six go to the shape buffer, the last two to the
    // texture buffer.
    const float* at = &f.vertices[v * kFloats];
    shape.insert(shape.end(), at, at + kShapeFloats);
    uv.insert(uv.end(), at + kShapeFloats, at + kFloats);
  }
  // The vertex size comes from the declaration, so the elements must be declared before this runs:
  // 24 bytes for source 0 and 8 for source 1.
  auto bind = [vd, decl](unsigned short source, const std::vector<float>& data) {
    Ogre::HardwareVertexBufferSharedPtr vb = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        decl->getVertexSize(source), vd->vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    vb->writeData(0, data.size() * sizeof(float), data.data(), true);
    vd->vertexBufferBinding->setBinding(source, vb);
  };
  bind(0, shape);
  bind(1, uv);
  sub->indexData->indexCount = f.indices.size();
  sub->indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      Ogre::HardwareIndexBuffer::IT_16BIT, f.indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  sub->indexData->indexBuffer->writeData(0, f.indices.size() * sizeof(uint16_t), f.indices.data(), true);
  if (!skinned) return;
  for (size_t v = 0; v < f.weights.size(); ++v)
    for (const Weight& w : {f.weights[v].first, f.weights[v].second}) {
      // Bones without influence get no assignment, so a box vertex ends up with one and a blended
      // ring vertex with up to two.
      if (w.weight <= 0) continue;
      Ogre::VertexBoneAssignment vba;
      vba.vertexIndex = static_cast<unsigned>(v);
      vba.boneIndex = w.bone;
      vba.weight = w.weight;
      sub->addBoneAssignment(vba);
    }
}

}  // namespace

// Returns false with the reason in error, either when a material outgrows its indices or when Ogre
// throws.
bool writeMesh(const std::string& path, const MeshShape& shape, std::string& error) {
  // Sub-meshes by material, in the order the materials first appear.
  std::vector<std::string> order;
  std::map<std::string, Faces> byMaterial;
  Ogre::AxisAlignedBox bounds;
  for (const Box& b : shape.boxes) {
    // The test must come before the lookup below, because operator[] creates the entry. The
    // separate list is needed since the map itself is sorted by name.
    if (!byMaterial.count(b.material)) order.push_back(b.material);
    appendBox(b, byMaterial[b.material]);
    bounds.merge(Ogre::Vector3(b.low.x, b.low.y, b.low.z));
    bounds.merge(Ogre::Vector3(b.high.x, b.high.y, b.high.z));
  }
  for (const Surface& s : shape.surfaces) {
    if (!byMaterial.count(s.material)) order.push_back(s.material);
    Faces& f = byMaterial[s.material];
    // Checked before anything is appended, since appendSurface narrows the indices to 16 bits. A
    // material holding 65000 vertices can take 535 more, but not 536.
    if (f.vertices.size() / kFloats + s.vertices.size() > 0xFFFF) {
      error = "cannot write the mesh " + path + ": more vertices of " + s.material + " than 16-bit indices reach";
      return false;
    }
    appendSurface(s, f);
    for (const SurfaceVertex& v : s.vertices) bounds.merge(Ogre::Vector3(v.position.x, v.position.y, v.position.z));
  }
  // The resource is named after the file alone. In a path without a slash, npos + 1 wraps to 0 and
  // the whole path is the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
  Ogre::SkeletonManager& skeletons = Ogre::SkeletonManager::getSingleton();
  Ogre::SkeletonPtr skeleton;
  try {
    Ogre::MeshPtr mesh = meshes.createManual(name, OgreSession::kGroup);
    mesh->load();  // so that removing it frees its buffers
    if (!shape.skeleton.empty()) {
      // The mesh names its skeleton by the skeleton's resource name; only the bone
      // count and the names matter for the assignments.
      skeleton = skeletons.create(shape.skeleton, OgreSession::kGroup, true);
      skeleton->load();
      // A bone's handle is its place in this list, and the bone numbers in the weights are these
      // handles.
      for (size_t i = 0; i < shape.bones.size(); ++i)
        skeleton->createBone(shape.bones[i], static_cast<unsigned short>(i));
      mesh->_notifySkeleton(skeleton);
    }
    for (const std::string& material : order) {
      Ogre::SubMesh* sub = mesh->createSubMesh();
      fillSubMesh(sub, byMaterial[material], skeleton.get() != nullptr);
      // A sub-mesh keeps the name of a material that exists; the script defines the real one.
      Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
      // Creating a name twice in one group throws, and materials stay registered after the mesh is
      // gone, so a later mesh may find its material here already.
      if (!materials.resourceExists(material, OgreSession::kGroup)) materials.create(material, OgreSession::kGroup);
      sub->setMaterialName(material, OgreSession::kGroup);
    }
    // Moves the assignments into the vertex data as blend weights and indices; it has to wait
    // until the sub-meshes have theirs.
    if (skeleton) mesh->_compileBoneAssignments();
    mesh->_setBounds(bounds);
    mesh->_setBoundingSphereRadius(std::max(bounds.getMinimum().length(), bounds.getMaximum().length()));
    Ogre::MeshSerializer().exportMesh(mesh.get(), path);
    // Both temporaries go, so that the same names can be created again by a later call.
    meshes.remove(mesh);
    if (skeleton) skeletons.remove(skeleton);
  } catch (const Ogre::Exception& e) {
    error = "cannot write the mesh " + path + ": " + e.getDescription();
    // The exception may have come before the mesh was registered, hence the test; the skeleton
    // pointer is null until its creation succeeded.
    if (meshes.resourceExists(name, OgreSession::kGroup)) meshes.remove(name, OgreSession::kGroup);
    if (skeleton) skeletons.remove(skeleton);
    return false;
  }
  return true;
}

}  // namespace velacontent
