#pragma once
// Smooth closed surfaces for the avatars: a chain of elliptic rings closed by a pole
// beyond each end ring, with normals, texture coordinates and each ring's bone weights.
#include <string>
#include <vector>

#include "velacontent/MeshWriter.h"

namespace velacontent {

struct Ring {
  Vec3 centre;
  Vec3 a, b;  // half axes: the ring's points are centre + a cos t + b sin t
  Weight weights[2];
};

// Texture coordinates projected onto the front (x to u, y to v) instead of running
// around and along the chain.
struct FrontProjection {
  float left, right, top, bottom;
};

struct Loft {
  std::vector<Ring> rings;  // at least two, in order along the chain
  // How far each pole lies beyond its end ring, along the chain.
  float startCap = 0.1f, endCap = 0.1f;
  // The share of each ring drawn, from `from` to `to` (0 to 1 is the whole ring); two
  // lofts of the same rings drawing the two halves close each other.
  float from = 0, to = 1;
  int segments = 20;
  const FrontProjection* projection = nullptr;
};

// A ring across a vertical chain at height `y`: `rx` to the side, `rz` to the front.
Ring flatRing(Vec3 centre, float rx, float rz, Weight first, Weight second = Weight{});
// The weights of a vertex between bone `a` and bone `b`, `share` of it on `b`.
void blend(Ring& ring, unsigned short a, unsigned short b, float share);

Surface loftSurface(const Loft& loft, const std::string& material);

}  // namespace velacontent
