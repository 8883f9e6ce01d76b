#pragma once
// Skeletons written with OGRE's skeleton serializer: the bones in their binding pose
// and at most one animation of key frames that turn and move bones from that pose.
#include <string>
#include <vector>

#include "velacontent/MeshWriter.h"

namespace velacontent {

struct Bone {
  const char* name;
  int parent;   // index of the parent bone, -1 for the root
  Vec3 offset;  // from the parent, or from the origin for the root
};

struct Key {
  float time;
  Vec3 axis;
  float degrees;
  Vec3 move;
};

struct Track {
  unsigned short bone;
  std::vector<Key> keys;
};

struct Motion {
  std::string name;
  float length;
  std::vector<Track> tracks;
};

// Writes the skeleton file at `path`, with `motion` when it is not null; false with
// `error` set when OGRE refuses. Needs an OgreSession.
bool writeSkeleton(const std::string& path, const std::vector<Bone>& bones, const Motion* motion, std::string& error);

}  // namespace velacontent
