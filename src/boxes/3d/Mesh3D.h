#pragma once
// A triangle mesh as read from an object file, with the normals derived from
// it once and the work arrays that every frame fills: camera points, screen
// positions, environment-map coordinates and a back-to-front drawing order.
// All reals are single precision.

#include <cstdint>
#include <vector>

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Point indices of one triangle, counted from 0, in file order.
struct Triangle {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

// Row 0 is the screen x axis, row 1 the screen y axis (up on the screen),
// row 2 the unit view direction.
struct ViewBasis {
  Vec3 row[3];
};

struct ScreenCentre {
  int32_t x = 0;
  int32_t y = 0;
};

class Mesh3D {
 public:
  // Filled by the loader.
  std::vector<Vec3> points;
  std::vector<Triangle> triangles;

  // Computed once after loading.
  std::vector<Vec3> faceNormals;
  std::vector<Vec3> vertexNormals;

  // Work arrays of the current frame, sized once by allocateFrameArrays.
  std::vector<Vec3> cameraPoints;
  std::vector<float> screenX;
  std::vector<float> screenY;
  std::vector<Vec3> rotatedNormals;
  std::vector<float> mapU;
  std::vector<float> mapV;
  std::vector<float> depthKeys;
  std::vector<int32_t> order;

  int32_t pointCount() const { return static_cast<int32_t>(points.size()); }
  int32_t triangleCount() const { return static_cast<int32_t>(triangles.size()); }

  // Unit normal of each triangle, (0, 0, 0) for one of zero area.
  void computeFaceNormals();
  // Unit sum of the face normals around each point, once per corner that
  // names it; (0, 0, 0) when the sum vanishes or no triangle uses the point.
  void computeVertexNormals();
  void allocateFrameArrays();

  // Camera points, screen positions and rotated normals for a camera at
  // `eye`; returns where the object's origin projects.
  ScreenCentre transformAndProject(const ViewBasis& basis, const Vec3& eye);
  // Texel coordinates in a 256 x 256 environment map from the rotated normals.
  void computeEnvMapCoords();
  // Mean depth of every face, sorted ascending with the face numbers.
  void sortFacesByDepth();
};

ViewBasis buildViewBasis(const Vec3& direction);

// Ascending sort of keys[0 .. count-1], moving order[] along. It is the
// engine's own quicksort (middle pivot, exchanges from both ends): it is not
// stable, and faces with equal keys must end up exactly where it puts them,
// since that decides which one is painted last.
void sortKeysWithOrder(float* keys, int32_t* order, int32_t count);

// Ascending sort of the depth keys of faces, given as the bit patterns of
// non-negative floats (which order like the unsigned words), moving items[]
// along; scratch arrays of the same size take the passes. Returns false,
// leaving the arrays in no particular order, when two keys are equal: only
// for distinct keys is every ascending order the one sortKeysWithOrder
// gives, so callers then sort with it instead.
bool sortDistinctKeys(uint32_t* keys, int32_t* items, uint32_t* scratchKeys, int32_t* scratchItems, int32_t count);
