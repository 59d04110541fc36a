/*
 * Checks the steps that take a mesh from its points and triangles to a sorted, projected frame.
 * Face and vertex normals are computed once per mesh. For each view, transformAndProject then
 * turns and projects the points, and the environment map coordinates and the depth sort build on
 * its result. The two key sorts are also called directly, since the faster one has to give the
 * same order as the quicksort whenever it reports success.
 */
#include "boxes/3d/Mesh3D.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "boxes/3d/lwo2_builder.h"
#include "support/busy_pictures.h"

namespace {

// The order matters: vertex normals are sums of face normals, so those come first. The frame
// arrays are allocated last, which leaves the mesh ready for transformAndProject.
Mesh3D meshOf(const std::vector<Vec3>& points, const std::vector<Triangle>& triangles) {
  Mesh3D mesh;
  mesh.points = points;
  mesh.triangles = triangles;
  mesh.computeFaceNormals();
  mesh.computeVertexNormals();
  mesh.allocateFrameArrays();
  return mesh;
}

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A tolerance of 0 asks for equal values, though -0 still passes for 0.
void expectVec(const Vec3& v, float x, float y, float z, float tolerance, const char* what) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

}  // namespace

TEST(Mesh3D, FaceNormalsAreUnitAndFollowTheVertexOrder) {
  const Mesh3D cube = meshOf(cubePoints(), cubeTriangles());
  for (int32_t t = 0; t < cube.triangleCount(); ++t) {
    const Triangle& tri = cube.triangles[t];
    const Vec3& a = cube.points[tri.a];
    const Vec3& b = cube.points[tri.b];
    const Vec3& c = cube.points[tri.c];
    // The sum of the corners, not divided by 3, as only the sign of the dot product counts. The
    // cube surrounds the origin, so this vector points outward. Face 0 has the sum (1, -1, -3) and
    // the normal (0, 0, -1), which gives 3.
    const Vec3 centroid{a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
    EXPECT_NEAR(length(cube.faceNormals[t]), 1.0f, 1e-6f) << t;
    EXPECT_GT(dot(cube.faceNormals[t], centroid), 0.0f) << "outward, face " << t;
  }
  // A triangle of zero area has no direction.
  const Mesh3D flat = meshOf({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{0, 1, 2}});
  // The cross product is zero here, and dividing it by its length would give NaN instead of the
  // expected zero vector.
  expectVec(flat.faceNormals[0], 0, 0, 0, 0, "zero area");
}

TEST(Mesh3D, VertexNormalsEqualTheSumOverAllTrianglesInFileOrder) {
  // A ragged mesh whose sums depend on the order of the additions.
  std::vector<Vec3> points;
  std::vector<Triangle> triangles;
  uint32_t state = 7;
  // Captures the state by reference: the triangle loop below reads its bits directly and calls
  // next() only to move it on.
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 8) % 2000) / 997.0f - 1.0f;
  };
  for (int i = 0; i < 40; ++i) points.push_back({next(), next(), next()});
  for (int t = 0; t < 150; ++t) {
    // The remainder by 39 keeps the indices at 0 to 38, so the last of the 40 points stays unused.
    triangles.push_back({static_cast<int32_t>((state >> 5) % 39), static_cast<int32_t>((state >> 9) % 39),
                         static_cast<int32_t>((state >> 13) % 39)});
    next();
  }
  const Mesh3D mesh = meshOf(points, triangles);
  // Point i against every triangle, as the plain definition reads.
  for (int32_t i = 0; i < mesh.pointCount(); ++i) {
    // Float addition depends on order, and the results are compared exactly. A single pass over
    // the triangles that adds each face normal to its three corners still agrees, because every
    // point then receives its terms in the same order. Visiting the triangles in another order may
    // change the last bits.
    Vec3 sum;
    for (int32_t t = 0; t < mesh.triangleCount(); ++t) {
      for (const int32_t corner : {triangles[t].a, triangles[t].b, triangles[t].c}) {
        if (corner != i) continue;
        sum.x += mesh.faceNormals[t].x;
        sum.y += mesh.faceNormals[t].y;
        sum.z += mesh.faceNormals[t].z;
      }
    }
    const float len = length(sum);
    const Vec3 expected = len != 0.0f ? Vec3{sum.x / len, sum.y / len, sum.z / len} : Vec3{};
    EXPECT_EQ(mesh.vertexNormals[i].x, expected.x) << i;
    EXPECT_EQ(mesh.vertexNormals[i].y, expected.y) << i;
    EXPECT_EQ(mesh.vertexNormals[i].z, expected.z) << i;
  }
  // Point 39 is used by no triangle.
  expectVec(mesh.vertexNormals[39], 0, 0, 0, 0, "unused point");
}

TEST(Mesh3D, ViewBasisExamples) {
  const ViewBasis alongX = buildViewBasis({1, 0, 0});
  expectVec(alongX.row[0], 0, 0, -1, 1e-7f, "x row 0");
  expectVec(alongX.row[1], 0, 1, 0, 1e-7f, "x row 1");
  expectVec(alongX.row[2], 1, 0, 0, 0, "x row 2");

  const ViewBasis alongY = buildViewBasis({0, 1, 0});
  expectVec(alongY.row[0], 0, 0, -1, 1e-7f, "y row 0");
  expectVec(alongY.row[1], -1, 0, 0, 1e-7f, "y row 1");

  // The direction has length 1 (0.36 + 0.2304 + 0.4096), which it needs because row 2 is the
  // direction itself and is not rescaled.
  const ViewBasis oblique = buildViewBasis({0.6f, 0.48f, 0.64f});
  // The roll keeps the world's vertical vertical: row 0 has no y part.
  EXPECT_NEAR(oblique.row[0].y, 0.0f, 1e-6f);
  for (const Vec3 d : {Vec3{0.6f, 0.48f, 0.64f}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
    const ViewBasis b = buildViewBasis(d);
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(length(b.row[r]), 1.0f, 1e-6f) << r;
      // The step (r + 1) % 3 covers the pairs 0-1, 1-2 and 2-0, so all three rows are checked
      // against each other.
      EXPECT_NEAR(dot(b.row[r], b.row[(r + 1) % 3]), 0.0f, 1e-6f) << r;
    }
    EXPECT_EQ(b.row[2].z, d.z);
  }
  // Looking along z, the basis is completed with the world x axis.
  expectVec(buildViewBasis({0, 0, 1}).row[0], 1, 0, 0, 0, "z row 0");
}

TEST(Mesh3D, ProjectionExamples) {
  // Looking along +z from the origin, camera points equal the points.
  Mesh3D mesh = meshOf({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {3, 4, 0}, {1, 0, -2}}, {{0, 1, 2}});
  const ViewBasis basis = buildViewBasis({0, 0, 1});
  mesh.transformAndProject(basis, {0, 0, 0});
  // x goes to 256 + 256 * x / z and y to 128 - 256 * y / z, so (1, 0, 2) lands at 384 and (0, 1,
  // 2) at 0. A point behind the eye is divided by its negative depth all the same: (1, 0, -2)
  // gives 128. At depth 0 there is no division, and the point goes to (256, -128) whatever its x
  // and y.
  const float expected[][2] = {{256, 128}, {384, 128}, {256, 0}, {256, -128}, {128, 128}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mesh.screenX[i], expected[i][0]) << i;
    EXPECT_EQ(mesh.screenY[i], expected[i][1]) << i;
  }
  // The projected origin, in front of the eye and behind it.
  ScreenCentre c = mesh.transformAndProject(basis, {-1, 0, -2});
  // Seen from (-1, 0, -2) the origin lies at (1, 0, 2). From (1, 0, 2) it lies at (-1, 0, -2),
  // where the two signs cancel and give 384 again. The third eye has it at depth 0, hence the
  // fixed place.
  EXPECT_EQ(c.x, 384);
  EXPECT_EQ(c.y, 128);
  c = mesh.transformAndProject(basis, {1, 0, 2});
  EXPECT_EQ(c.x, 384);
  EXPECT_EQ(c.y, 128);
  c = mesh.transformAndProject(basis, {0.3f, 0, 0});
  EXPECT_EQ(c.x, 256);
  EXPECT_EQ(c.y, -128);
}

TEST(Mesh3D, EnvironmentMapCoordinatesFromRotatedNormals) {
  Mesh3D mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 2, 1}});
  mesh.transformAndProject(buildViewBasis({0, 0, 1}), {0, 0, -3});
  // Must follow transformAndProject, whose view turns the normals.
  mesh.computeEnvMapCoords();
  // Normal (0, 0, -1) faces the camera: the middle of the map.
  EXPECT_EQ(mesh.mapU[0], 127.0f);
  EXPECT_EQ(mesh.mapV[0], 127.0f);
  EXPECT_EQ(mesh.mapU[3], 127.0f);  // unused point, zero normal
  EXPECT_EQ(mesh.mapV[3], 127.0f);

  mesh.transformAndProject(buildViewBasis({1, 0, 0}), {-3, 0, 0});
  // Row 0 of this view is (0, 0, -1), so the turned normal has x = 1 and u becomes 127 + 120 =
  // 247.
  mesh.computeEnvMapCoords();
  // Seen along +x, the normal -z is the screen's +x axis.
  EXPECT_EQ(mesh.mapU[0], 247.0f);
}

TEST(Mesh3D, DepthSortKeepsTheQuicksortOrderOfEqualKeys) {
  float keys[] = {2, 1, 2, 1};
  int32_t order[] = {0, 1, 2, 3};
  sortKeysWithOrder(keys, order, 4);
  // The sort is not stable: a stable one would give 1, 3, 0, 2. Faces of equal depth are painted
  // in this order, so another sorting method must reproduce it or the picture can change.
  const int32_t expected[] = {3, 1, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(order[i], expected[i]) << i;

  float same[] = {5, 5, 5};
  int32_t sameOrder[] = {0, 1, 2};
  sortKeysWithOrder(same, sameOrder, 3);
  EXPECT_EQ(sameOrder[0], 2);
  EXPECT_EQ(sameOrder[1], 1);
  EXPECT_EQ(sameOrder[2], 0);

  // Faces are ordered by mean camera depth, nearest first.
  Mesh3D mesh = meshOf({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 3}},
                       {{0, 1, 2}, {3, 4, 5}, {0, 4, 6}});
  mesh.transformAndProject(buildViewBasis({0, 0, 1}), {0, 0, 0});
  // The mean depths are 5, 1 and 3, which gives the order 1, 2, 0. The keys are sorted along with
  // the faces, so the last key belongs to face 0. It is a sum times 0.33333334f, and the check
  // multiplies the same way to match exactly.
  mesh.sortFacesByDepth();
  EXPECT_EQ(mesh.order[0], 1);
  EXPECT_EQ(mesh.order[1], 2);
  EXPECT_EQ(mesh.order[2], 0);
  EXPECT_EQ(mesh.depthKeys[2], 15.0f * 0.33333334f);
}

TEST(Mesh3D, DistinctKeySortAgreesWithTheQuicksort) {
  // Depth keys as non-negative floats: spread over many magnitudes, close
  // together (only the low bytes differ), and with two equal keys, which
  // the short sort must report instead of ordering.
  TestRandom random(77u);
  const auto next = [&random] { return random.next() >> 8; };
  struct Case {
    const char* name;
    float base;
    float spread;
    bool repeatAKey;
  };
  const Case cases[] = {
      {"wide range", 0.0f, 1.0e6f, false},
      {"close together", 2.5f, 1.0e-4f, false},
      {"one equal pair", 2.5f, 1.0f, true},
      {"tiny and huge", 0.0f, 3.0e38f, false},
  };
  for (const Case& c : cases) {
    for (const int32_t count : {0, 1, 2, 7, 300, 2000}) {
      std::vector<float> keys(count);
      std::vector<int32_t> order(count);
      for (int32_t k = 0; k < count; ++k) {
        keys[k] = c.base + c.spread * static_cast<float>(next()) / 16777216.0f;
        order[k] = k;
      }
      if (c.repeatAKey && count > 1) keys[count - 1] = keys[count / 3];
      std::vector<uint32_t> bits(count);
      // For floats that are not negative, the bit patterns read as unsigned integers rise with the
      // values: 1.0 is 0x3F800000 and 2.0 is 0x40000000. Negative keys would come out in the wrong
      // order.
      for (int32_t k = 0; k < count; ++k) bits[k] = std::bit_cast<uint32_t>(keys[k]);
      std::vector<int32_t> items = order;
      std::vector<uint32_t> scratchKeys(count);
      std::vector<int32_t> scratchItems(count);
      const bool distinct = sortDistinctKeys(bits.data(), items.data(), scratchKeys.data(), scratchItems.data(), count);
      // Found from the keys, not from repeatAKey, because keys can also meet by rounding. Near 2.5
      // floats are about 2.4e-7 apart, so a spread of 1e-4 has room for some 420 values and 2000
      // keys must repeat. This has to run before the quicksort reorders keys. With 0 or 1 key
      // there is no pair, and the answer is true.
      bool expectDistinct = true;
      for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count && expectDistinct; ++j) expectDistinct = keys[i] != keys[j];
      }
      ASSERT_EQ(distinct, expectDistinct) << c.name << ", " << count << " keys";
      // After a false result the contents of bits and items are not checked, and a caller needs
      // the quicksort for the order of ties. Distinct keys have only one sorted order, so there
      // both sorts must agree at every place.
      if (!distinct) continue;
      sortKeysWithOrder(keys.data(), order.data(), count);
      for (int32_t k = 0; k < count; ++k) {
        ASSERT_EQ(items[k], order[k]) << c.name << ", " << count << " keys, place " << k;
        ASSERT_EQ(bits[k], std::bit_cast<uint32_t>(keys[k])) << c.name << ", " << count << " keys, place " << k;
      }
    }
  }
}
