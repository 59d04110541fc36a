#pragma once
// Triangle meshes made in code, and their LWO2 files (FORM/LWO2 with a LAYR,
// PNTS, BBOX and POLS chunk).

#include <cstdint>
#include <string>
#include <vector>

struct TriangleMesh {
  std::vector<float> points;      // x, y, z per point
  std::vector<uint16_t> indices;  // three per triangle
};

std::vector<uint8_t> encodeLwo2(const TriangleMesh& mesh);

// A torus around the y axis.
TriangleMesh makeTorus(float majorRadius, float minorRadius, int rings, int sides);
// A tube along a (p, q) torus knot.
TriangleMesh makeTorusKnot(int p, int q, float radius, float tubeRadius, int segments, int sides);
// A UV sphere.
TriangleMesh makeSphere(float radius, int stacks, int slices);
