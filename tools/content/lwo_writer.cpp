/*
 * Computes closed triangle meshes from formulas and turns a mesh into the bytes of an LWO2 file.
 * Each maker adds its points ring by ring and then indices that count on exactly that order,
 * wrapping the last ring or side back to the first. Indices have 16 bits, which limits how fine a
 * mesh can be. The encoder builds each chunk in its own buffer, because a chunk's length is
 * written before its data, and all numbers go out high byte first.
 */
#include "content/lwo_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
// Copies the bit pattern, so 1.0 becomes the bytes 3F 80 00 00.
void putFloat(std::vector<uint8_t>& out, float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  put32(out, bits);
}
// The length leaves out the eight bytes of id and length. IFF wants a pad byte after a chunk of
// odd length; none is added here, so `data` must have an even size, as all four chunks of
// encodeLwo2 do.
void putChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
  out.insert(out.end(), id, id + 4);
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// Grid of (rows + 1) x (columns + 1) points wrapped into a closed surface:
// two triangles per cell, indices into a rows x columns point grid.
void addWrappedGridTriangles(TriangleMesh& mesh, int rows, int columns) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // With 3 rows and 4 columns, at(2, 3) is 11 and at(3, 4) wraps to 0, so the seam reuses the
      // first points instead of doubling them.
      const auto at = [columns, rows](int rr, int cc) {
        return static_cast<uint16_t>((rr % rows) * columns + (cc % columns));
      };
      // Both triangles share the diagonal from (r, c) to (r + 1, c + 1) and turn the same way, so
      // the whole surface faces one side.
      mesh.indices.insert(mesh.indices.end(), {at(r, c), at(r + 1, c), at(r + 1, c + 1)});
      mesh.indices.insert(mesh.indices.end(), {at(r, c), at(r + 1, c + 1), at(r, c + 1)});
    }
  }
}

void addPoint(TriangleMesh& mesh, double x, double y, double z) {
  mesh.points.insert(mesh.points.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

}  // namespace

std::vector<uint8_t> encodeLwo2(const TriangleMesh& mesh) {
  std::vector<uint8_t> layer;
  // Layer number, flags, pivot point and name. The name with its closing zero fills four bytes,
  // which keeps the chunk even.
  put16(layer, 0);
  put16(layer, 0);
  for (int i = 0; i < 3; ++i) putFloat(layer, 0.0f);
  layer.insert(layer.end(), {'o', 'b', 'j', 0});

  std::vector<uint8_t> points;
  // Starting from zero keeps the origin inside the box: points with x from 2 to 5 give 0 to 5.
  float low[3] = {0, 0, 0};
  float high[3] = {0, 0, 0};
  for (size_t i = 0; i < mesh.points.size(); ++i) {
    putFloat(points, mesh.points[i]);
    low[i % 3] = std::min(low[i % 3], mesh.points[i]);
    high[i % 3] = std::max(high[i % 3], mesh.points[i]);
  }
  std::vector<uint8_t> box;
  for (const float v : low) putFloat(box, v);
  for (const float v : high) putFloat(box, v);

  std::vector<uint8_t> polygons = {'F', 'A', 'C', 'E'};
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    put16(polygons, 3);
    // LWO2 stores a point index in two bytes only below 0xFF00, so a mesh has to stay within 65280
    // points. The index count must be a multiple of 3.
    for (int k = 0; k < 3; ++k) put16(polygons, mesh.indices[i + k]);
  }

  std::vector<uint8_t> body = {'L', 'W', 'O', '2'};
  putChunk(body, "LAYR", layer);
  putChunk(body, "PNTS", points);
  putChunk(body, "BBOX", box);
  putChunk(body, "POLS", polygons);
  std::vector<uint8_t> file = {'F', 'O', 'R', 'M'};
  // Counts the LWO2 tag and the chunks, but not FORM and this length.
  put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TriangleMesh makeTorus(float majorRadius, float minorRadius, int rings, int sides) {
  TriangleMesh mesh;
  for (int r = 0; r < rings; ++r) {
    const double a = kTwoPi * r / rings;
    for (int s = 0; s < sides; ++s) {
      const double b = kTwoPi * s / sides;
      // Distance from the y axis: radii 2 and 0.5 give 2.5 on the outside (b = 0) and 1.5 on the
      // inside.
      const double d = majorRadius + minorRadius * std::cos(b);
      addPoint(mesh, d * std::cos(a), minorRadius * std::sin(b), d * std::sin(a));
    }
  }
  addWrappedGridTriangles(mesh, rings, sides);
  return mesh;
}

TriangleMesh makeTorusKnot(int p, int q, float radius, float tubeRadius, int segments, int sides) {
  TriangleMesh mesh;
  const auto curve = [p, q, radius](double t, double out[3]) {
    // Runs between a third of `radius` and all of it. As p and q are whole numbers, the curve
    // closes after one turn of t and the last segment meets the first.
    const double r = radius * (2.0 + std::cos(q * t)) / 3.0;
    out[0] = r * std::cos(p * t);
    out[1] = radius * std::sin(q * t) / 3.0;
    out[2] = r * std::sin(p * t);
  };
  for (int i = 0; i < segments; ++i) {
    const double t = kTwoPi * i / segments;
    double c[3];
    double next[3];
    curve(t, c);
    curve(t + kTwoPi / segments, next);
    double tangent[3] = {next[0] - c[0], next[1] - c[1], next[2] - c[2]};
    // A normal frame from the tangent and the direction to the centre.
    double n[3] = {-c[0], -c[1], -c[2]};
    // b is square to the tangent and to the direction to the centre; nn, square to b and the
    // tangent, is that direction without its part along the curve. Their lengths are divided out
    // below, so the tangent must never point straight at or away from the centre.
    double b[3] = {tangent[1] * n[2] - tangent[2] * n[1], tangent[2] * n[0] - tangent[0] * n[2],
                   tangent[0] * n[1] - tangent[1] * n[0]};
    double nn[3] = {b[1] * tangent[2] - b[2] * tangent[1], b[2] * tangent[0] - b[0] * tangent[2],
                    b[0] * tangent[1] - b[1] * tangent[0]};
    const double bl = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const double nl = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
    for (int s = 0; s < sides; ++s) {
      const double a = kTwoPi * s / sides;
      const double ca = std::cos(a) * tubeRadius;
      const double sa = std::sin(a) * tubeRadius;
      addPoint(mesh, c[0] + ca * nn[0] / nl + sa * b[0] / bl, c[1] + ca * nn[1] / nl + sa * b[1] / bl,
               c[2] + ca * nn[2] / nl + sa * b[2] / bl);
    }
  }
  addWrappedGridTriangles(mesh, segments, sides);
  return mesh;
}

// Point 0 is the top pole, then come stacks - 1 rings of `slices` points, then the bottom pole.
// With 4 stacks and 8 slices that makes 26 points, the bottom one at index 25. Needs at least 2
// stacks; with exactly 2 the inner loop does nothing and the two caps meet.
TriangleMesh makeSphere(float radius, int stacks, int slices) {
  TriangleMesh mesh;
  addPoint(mesh, 0, radius, 0);
  for (int i = 1; i < stacks; ++i) {
    const double phi = kTwoPi / 2 * i / stacks;
    for (int j = 0; j < slices; ++j) {
      const double theta = kTwoPi * j / slices;
      addPoint(mesh, radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
               radius * std::sin(phi) * std::sin(theta));
    }
  }
  addPoint(mesh, 0, -radius, 0);
  const auto ring = [slices](int stack, int j) { return static_cast<uint16_t>(1 + (stack - 1) * slices + j % slices); };
  const uint16_t bottom = static_cast<uint16_t>(1 + (stacks - 1) * slices);
  for (int j = 0; j < slices; ++j) {
    // The caps list their points so that a shared edge runs in opposite directions in its two
    // triangles, as between the bands.
    mesh.indices.insert(mesh.indices.end(), {0, ring(1, j + 1), ring(1, j)});
    for (int i = 1; i < stacks - 1; ++i) {
      mesh.indices.insert(mesh.indices.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)});
      mesh.indices.insert(mesh.indices.end(), {ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)});
    }
    mesh.indices.insert(mesh.indices.end(), {ring(stacks - 1, j), ring(stacks - 1, j + 1), bottom});
  }
  return mesh;
}
