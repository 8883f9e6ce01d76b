#pragma once
// Meshes made of boxes, flat panels and smooth surfaces, written with OGRE's mesh
// serializer: one sub-mesh per material; each box fixed to one bone, each surface vertex
// shared by up to two bones when the mesh has a skeleton.
#include <cstdint>
#include <string>
#include <vector>

namespace velacontent {

struct Vec3 {
  float x, y, z;
};

// An axis-aligned box from its lower to its upper corner.
struct Box {
  Vec3 low, high;
  std::string material;
  unsigned short bone = 0;
};

struct Weight {
  unsigned short bone = 0;
  float weight = 0;
};

struct SurfaceVertex {
  Vec3 position, normal;
  float u, v;
  Weight weights[2];
};

// Triangles of one material, counter-clockwise seen from outside.
struct Surface {
  std::string material;
  std::vector<SurfaceVertex> vertices;
  std::vector<uint16_t> indices;
};

struct MeshShape {
  std::vector<Box> boxes;
  std::vector<Surface> surfaces;
  // The bone names of the skeleton file the mesh is on; empty for a rigid mesh.
  std::string skeleton;
  std::vector<std::string> bones;
};

// Writes `shape` as the mesh file at `path`; false with `error` set when OGRE refuses.
// Needs an OgreSession.
bool writeMesh(const std::string& path, const MeshShape& shape, std::string& error);

}  // namespace velacontent
