#include "boxes/3d/Mesh3D.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/correctly_rounded.h"
#include "math/fixed_point.h"

namespace {

// The single-precision value nearest to one third; the mean of three
// values is taken with it, not by a division.
constexpr float kOneThird = 0.33333334f;

inline Vec3 subtract(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 unitOrZero(const Vec3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return {};
  return {v.x / length, v.y / length, v.z / length};
}

inline Vec3 rotate(const ViewBasis& basis, const Vec3& v) {
  return {dot(basis.row[0], v), dot(basis.row[1], v), dot(basis.row[2], v)};
}

// Screen position of a camera point: focal length 256, centre (256, 128),
// y up. Depth 0 maps to (256, -128), above the frame; points behind the eye
// are mirrored by the same formula and rejected later by the boxes.
inline void project(const Vec3& k, double& sx, double& sy) {
  if (k.z != 0.0f) {
    sx = 256.0 + (static_cast<double>(k.x) * 256.0) / k.z;
    sy = 128.0 - (static_cast<double>(k.y) * 256.0) / k.z;
  } else {
    sx = 256.0;
    sy = -128.0;
  }
}

void quicksort(float* keys, int32_t* order, int32_t lo, int32_t hi) {
  // The two sub-ranges are disjoint, so sorting the smaller one by recursion
  // and the larger one in this loop gives the same result as the usual
  // "left first, then right" and keeps the stack shallow.
  while (lo < hi) {
    const float pivot = keys[lo + (hi - lo) / 2];
    int32_t i = lo;
    int32_t j = hi;
    do {
      while (keys[i] < pivot) ++i;
      while (keys[j] > pivot) --j;
      if (i <= j) {
        std::swap(keys[i], keys[j]);
        std::swap(order[i], order[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      quicksort(keys, order, lo, j);
      lo = i;
    } else {
      quicksort(keys, order, i, hi);
      hi = j;
    }
  }
}

}  // namespace

void sortKeysWithOrder(float* keys, int32_t* order, int32_t count) {
  if (count > 1) quicksort(keys, order, 0, count - 1);
}

bool sortDistinctKeys(uint32_t* keys, int32_t* items, uint32_t* scratchKeys, int32_t* scratchItems, int32_t count) {
  // Least significant byte first, four stable counting passes; a pass whose
  // byte is the same in every key moves nothing and is skipped (the high
  // bytes of depths of one object usually are).
  uint32_t* fromKeys = keys;
  int32_t* fromItems = items;
  uint32_t* toKeys = scratchKeys;
  int32_t* toItems = scratchItems;
  for (int shift = 0; shift < 32; shift += 8) {
    int32_t start[256] = {};
    for (int32_t k = 0; k < count; ++k) ++start[(fromKeys[k] >> shift) & 0xFFu];
    if (count == 0 || start[(fromKeys[0] >> shift) & 0xFFu] == count) continue;
    int32_t sum = 0;
    for (int32_t& s : start) {
      const int32_t n = s;
      s = sum;
      sum += n;
    }
    for (int32_t k = 0; k < count; ++k) {
      const int32_t to = start[(fromKeys[k] >> shift) & 0xFFu]++;
      toKeys[to] = fromKeys[k];
      toItems[to] = fromItems[k];
    }
    std::swap(fromKeys, toKeys);
    std::swap(fromItems, toItems);
  }
  if (fromKeys != keys) {
    std::copy(fromKeys, fromKeys + count, keys);
    std::copy(fromItems, fromItems + count, items);
  }
  for (int32_t k = 1; k < count; ++k) {
    if (keys[k] == keys[k - 1]) return false;
  }
  return true;
}

void Mesh3D::computeFaceNormals() {
  faceNormals.assign(triangles.size(), Vec3{});
  for (size_t t = 0; t < triangles.size(); ++t) {
    const Triangle& tri = triangles[t];
    const Vec3 e1 = subtract(points[tri.b], points[tri.a]);
    const Vec3 e2 = subtract(points[tri.c], points[tri.a]);
    const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    faceNormals[t] = unitOrZero(n);
  }
}

void Mesh3D::computeVertexNormals() {
  // One pass over the triangle corners adds, for every point, the same face
  // normals in the same (file) order as a search of all triangles per point
  // would, without its N x T cost.
  std::vector<Vec3> sums(points.size(), Vec3{});
  for (size_t t = 0; t < triangles.size(); ++t) {
    const Vec3& n = faceNormals[t];
    for (const int32_t corner : {triangles[t].a, triangles[t].b, triangles[t].c}) {
      Vec3& s = sums[corner];
      s.x += n.x;
      s.y += n.y;
      s.z += n.z;
    }
  }
  vertexNormals.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) vertexNormals[i] = unitOrZero(sums[i]);
}

void Mesh3D::allocateFrameArrays() {
  const size_t n = points.size();
  const size_t t = triangles.size();
  cameraPoints.assign(n, Vec3{});
  screenX.assign(n, 0.0f);
  screenY.assign(n, 0.0f);
  rotatedNormals.assign(n, Vec3{});
  mapU.assign(n, 0.0f);
  mapV.assign(n, 0.0f);
  depthKeys.assign(t, 0.0f);
  order.assign(t, 0);
}

ViewBasis buildViewBasis(const Vec3& d) {
  ViewBasis basis;
  basis.row[2] = d;
  const float r = std::sqrt(d.x * d.x + d.y * d.y);
  if (r == 0.0f) {
    // Looking straight along z: complete the basis with the world x axis,
    // keeping row0 x row1 = row2 as for every other direction.
    basis.row[0] = {1.0f, 0.0f, 0.0f};
    basis.row[1] = {0.0f, d.z, 0.0f};
    return basis;
  }
  const Vec3 a{d.x * d.z / r, d.y * d.z / r, -r};
  const Vec3 b{d.y / r, -d.x / r, 0.0f};
  const float p = d.x / r;
  const float q = d.y * d.z / r;
  // The roll that keeps row 0 perpendicular to the world y axis, so that
  // the world's vertical stays vertical on the screen.
  const double phi =
      (p == 0.0f && q == 0.0f) ? 0.0 : correctly_rounded::atan2(static_cast<double>(q), static_cast<double>(p));
  const float gamma = static_cast<float>(correctly_rounded::cos(phi));
  const float sigma = static_cast<float>(correctly_rounded::sin(phi));
  basis.row[0] = {gamma * a.x + sigma * b.x, gamma * a.y + sigma * b.y, gamma * a.z + sigma * b.z};
  basis.row[1] = {sigma * a.x - gamma * b.x, sigma * a.y - gamma * b.y, sigma * a.z - gamma * b.z};
  return basis;
}

ScreenCentre Mesh3D::transformAndProject(const ViewBasis& basis, const Vec3& eye) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec3 k = rotate(basis, subtract(points[i], eye));
    cameraPoints[i] = k;
    double sx = 0.0;
    double sy = 0.0;
    project(k, sx, sy);
    screenX[i] = static_cast<float>(sx);
    screenY[i] = static_cast<float>(sy);
    rotatedNormals[i] = rotate(basis, vertexNormals[i]);
  }
  const Vec3 origin = rotate(basis, Vec3{-eye.x, -eye.y, -eye.z});
  double cx = 0.0;
  double cy = 0.0;
  project(origin, cx, cy);
  return {truncateToInt32(cx), truncateToInt32(cy)};
}

void Mesh3D::computeEnvMapCoords() {
  for (size_t i = 0; i < rotatedNormals.size(); ++i) {
    mapU[i] = rotatedNormals[i].x * 120.0f + 127.0f;
    mapV[i] = rotatedNormals[i].y * 120.0f + 127.0f;
  }
}

void Mesh3D::sortFacesByDepth() {
  const int32_t count = triangleCount();
  for (int32_t t = 0; t < count; ++t) {
    const Triangle& tri = triangles[t];
    depthKeys[t] = (cameraPoints[tri.a].z + cameraPoints[tri.b].z + cameraPoints[tri.c].z) * kOneThird;
    order[t] = t;
  }
  sortKeysWithOrder(depthKeys.data(), order.data(), count);
}
