/*
 * Skins a stack of rings into a triangle surface with normals, texture coordinates and bone
 * weights. flatRing makes a ring and blend shares it between two bones; loftSurface then samples
 * each ring at the same angles, joins neighbouring rings with quads and closes both ends with a
 * fan round a pole. Ring vertices come first and the two poles last, and the index arithmetic
 * relies on that layout.
 */
#include "velacontent/Loft.h"

#include <algorithm>
#include <cmath>

namespace velacontent {

namespace {

Vec3 operator+(Vec3 p, Vec3 q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
Vec3 operator-(Vec3 p, Vec3 q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
Vec3 operator*(Vec3 p, float s) { return {p.x * s, p.y * s, p.z * s}; }
float dot(Vec3 p, Vec3 q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
Vec3 cross(Vec3 p, Vec3 q) { return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x}; }
Vec3 unit(Vec3 p) {
  const float l = std::sqrt(dot(p, p));
  // A zero vector has no direction, so up stands in for it and nothing divides by zero; a ring
  // without radius ends up here.
  return l > 0 ? p * (1.0f / l) : Vec3{0, 1, 0};
}

constexpr float kTurn = 6.28318530718f;

}  // namespace

Ring flatRing(Vec3 centre, float rx, float rz, Weight first, Weight second) {
  return Ring{centre, {rx, 0, 0}, {0, 0, rz}, {first, second}};
}

void blend(Ring& ring, unsigned short a, unsigned short b, float share) {
  // The clamp keeps both weights within 0 and 1 and their sum at 1: a share of 0.25 leaves 0.75
  // for the first bone.
  share = std::min(1.0f, std::max(0.0f, share));
  ring.weights[0] = Weight{a, 1.0f - share};
  ring.weights[1] = Weight{b, share};
}

Surface loftSurface(const Loft& loft, const std::string& material) {
  Surface s;
  s.material = material;
  const std::vector<Ring>& rings = loft.rings;
  const size_t count = rings.size(), n = static_cast<size_t>(std::max(3, loft.segments));
  if (count < 2) return s;
  const Vec3 startAxis = unit(rings[1].centre - rings[0].centre);
  const Vec3 endAxis = unit(rings[count - 1].centre - rings[count - 2].centre);
  const Vec3 startPole = rings[0].centre - startAxis * loft.startCap;
  const Vec3 endPole = rings[count - 1].centre + endAxis * loft.endCap;
  // The range is in fractions of a turn: from 0 to 0.5 with four segments, j = 2 gives a quarter
  // turn.
  auto angle = [&](size_t j) { return kTurn * (loft.from + (loft.to - loft.from) * float(j) / float(n)); };
  auto point = [&](size_t i, size_t j) {
    const float t = angle(j);
    return rings[i].centre + rings[i].a * std::cos(t) + rings[i].b * std::sin(t);
  };
  auto texture = [&](SurfaceVertex& v, float u, float along) {
    if (const FrontProjection* p = loft.projection) {
      v.u = std::min(1.0f, std::max(0.0f, (v.position.x - p->left) / (p->right - p->left)));
      v.v = std::min(1.0f, std::max(0.0f, (p->top - v.position.y) / (p->top - p->bottom)));
    } else {
      v.u = u;
      v.v = along;
    }
  };
  // Each ring gets n + 1 vertices: on a full turn the last repeats the first position, so that u
  // can run up to 1 instead of jumping back.
  for (size_t i = 0; i < count; ++i)
    for (size_t j = 0; j <= n; ++j) {
      const float t = angle(j);
      SurfaceVertex v{};
      v.position = point(i, j);
      const Vec3 around = rings[i].b * std::cos(t) - rings[i].a * std::sin(t);
      // The slope runs from the ring before to the ring after; the end rings use their pole as the
      // missing neighbour, which bends their normals towards the cap.
      const Vec3 along = (i + 1 < count ? point(i + 1, j) : endPole) - (i > 0 ? point(i - 1, j) : startPole);
      Vec3 normal = unit(cross(around, along));
      if (dot(normal, v.position - rings[i].centre) < 0) normal = normal * -1.0f;
      v.normal = normal;
      texture(v, float(j) / float(n), float(i) / float(count - 1));
      v.weights[0] = rings[i].weights[0];
      v.weights[1] = rings[i].weights[1];
      s.vertices.push_back(v);
    }
  const uint16_t first = static_cast<uint16_t>(s.vertices.size());
  for (int end = 0; end < 2; ++end) {
    SurfaceVertex v{};
    const Ring& r = end ? rings[count - 1] : rings[0];
    v.position = end ? endPole : startPole;
    v.normal = end ? endAxis : startAxis * -1.0f;
    texture(v, 0.5f, float(end));
    v.weights[0] = r.weights[0];
    v.weights[1] = r.weights[1];
    s.vertices.push_back(v);
  }
  // Which way round the rings turn decides the order that faces outward.
  const bool flip = dot(cross(rings[0].a, rings[0].b), startAxis) > 0;
  // With flatRing and positive radii, a cross b points down, so rings that rise in y keep the
  // order p, q, r and rings that descend swap the last two.
  auto triangle = [&](size_t p, size_t q, size_t r) {
    for (size_t index : {p, flip ? r : q, flip ? q : r}) s.indices.push_back(static_cast<uint16_t>(index));
  };
  auto at = [&](size_t i, size_t j) { return i * (n + 1) + j; };
  for (size_t i = 0; i + 1 < count; ++i)
    for (size_t j = 0; j < n; ++j) {
      triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  for (size_t j = 0; j < n; ++j) {
    triangle(first, at(0, j), at(0, j + 1));
    triangle(first + 1u, at(count - 1, j + 1), at(count - 1, j));
  }
  return s;
}

}  // namespace velacontent
