#pragma once
// Meshes made of boxes and flat panels, written with OGRE's mesh serializer: one
// sub-mesh per material, each box fixed to one bone when the mesh has a skeleton.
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

struct MeshShape {
  std::vector<Box> boxes;
  // The bone names of the skeleton file the mesh is on; empty for a rigid mesh.
  std::string skeleton;
  std::vector<std::string> bones;
};

// Writes `shape` as the mesh file at `path`; false with `error` set when OGRE refuses.
// Needs an OgreSession.
bool writeMesh(const std::string& path, const MeshShape& shape, std::string& error);

}  // namespace velacontent
