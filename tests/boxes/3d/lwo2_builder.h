#pragma once
// Builds small LWO2 object files byte by byte for the 3D tests.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "boxes/3d/Mesh3D.h"

using Bytes = std::vector<uint8_t>;

inline void putBigEndian32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
inline void putBigEndian16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// A chunk: id, big-endian size of the data, data (no pad byte).
inline Bytes chunk(const std::string& id, const Bytes& data) {
  Bytes out(id.begin(), id.end());
  putBigEndian32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline Bytes pointsChunk(const std::vector<Vec3>& points) {
  Bytes data;
  for (const Vec3& p : points) {
    putBigEndian32(data, std::bit_cast<uint32_t>(p.x));
    putBigEndian32(data, std::bit_cast<uint32_t>(p.y));
    putBigEndian32(data, std::bit_cast<uint32_t>(p.z));
  }
  return chunk("PNTS", data);
}

// "POLS" of type FACE; countField is the vertex count field of every polygon.
inline Bytes polygonsChunk(const std::vector<Triangle>& triangles, uint32_t countField = 3) {
  Bytes data{'F', 'A', 'C', 'E'};
  for (const Triangle& t : triangles) {
    putBigEndian16(data, countField);
    putBigEndian16(data, static_cast<uint32_t>(t.a));
    putBigEndian16(data, static_cast<uint32_t>(t.b));
    putBigEndian16(data, static_cast<uint32_t>(t.c));
  }
  return chunk("POLS", data);
}

// A chunk the loader has no use for.
inline Bytes otherChunk(const std::string& id, size_t size = 6) { return chunk(id, Bytes(size, 0x55)); }

inline Bytes formFile(const std::vector<Bytes>& chunks, const std::string& form = "FORM",
                      const std::string& type = "LWO2") {
  Bytes body(type.begin(), type.end());
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out(form.begin(), form.end());
  putBigEndian32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes meshFile(const std::vector<Vec3>& points, const std::vector<Triangle>& triangles) {
  return formFile({otherChunk("TAGS"), otherChunk("LAYR"), pointsChunk(points), otherChunk("BBOX", 24),
                   polygonsChunk(triangles), otherChunk("PTAG"), otherChunk("SURF")});
}

// Tetrahedron with outward normals.
inline std::vector<Vec3> tetrahedronPoints() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }
inline std::vector<Triangle> tetrahedronTriangles() { return {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}; }

// Two triangles in the plane z = 0 sharing the edge 1-2, normals toward -z.
inline std::vector<Vec3> twoTrianglePoints() { return {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}; }
inline std::vector<Triangle> twoTriangles() { return {{0, 2, 1}, {1, 2, 3}}; }

// Cube of side 2 around the origin, 12 triangles with outward normals.
inline std::vector<Vec3> cubePoints() {
  return {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
}
inline std::vector<Triangle> cubeTriangles() {
  return {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
          {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
}
