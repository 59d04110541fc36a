#include "boxes/3d/VLM_BoxObjet3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/bit_cast.h"
#include "base/messages.h"
#include "base/number_fields.h"
#include "boxes/3d/glow_lines/glow_lines.h"
#include "boxes/3d/lwo2_loader.h"
#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "script/TextReader.h"
#include "script/box_contract.h"
#include "script/class_state.h"

namespace {

constexpr size_t kMaxFileName = 255;
constexpr float kOneThird = 0.33333334f;

// The guard band: 150 pixels beyond each edge of the frame.
inline bool insideGuardBand(float x, float y) { return x > -150.0f && x < 662.0f && y > -150.0f && y < 406.0f; }

// The view direction of the last frame (of any 3D-object box) whose eye and
// target differed, used when they coincide.
struct LastView {
  float x = 1.0f;
  float y = 0.0f;
  float z = 0.0f;
};
ClassState<LastView> lastViewOfType;

}  // namespace

int32_t VLM_BoxObjet3D::init(const std::string& params) {
  TextReader reader(params);
  const std::string_view fileName = reader.readWord(params.size());
  // No name, or one longer than the loader takes: nothing can be opened.
  if (fileName.empty() || fileName.size() > kMaxFileName) exitObjectNotOpened(std::string(fileName));
  int32_t value = 0;
  const std::string_view modeWord = reader.readWord(params.size());
  if (readSaturatedInt(modeWord, value)) {
    mode_ = value;
    if (readSaturatedInt(reader.readWord(params.size()), value)) blur_ = value;
  }
  if (checking() && !modeWord.empty() && !readSaturatedInt(modeWord, value)) {
    reportProblem(Severity::Warning, "object mode `" + std::string(modeWord) +
                                         "` is no number: taken as 0 (wireframe); use 0 (wireframe), 1 (flat) or "
                                         "2 (textured)");
  } else if (checking() && (mode_ < 0 || mode_ > 2)) {
    reportProblem(Severity::Warning, "object mode `" + std::string(modeWord) +
                                         "` is drawn as mode 2 (textured); use 0 (wireframe), 1 (flat) or 2");
  }

  mesh_ = loadLwo2(std::string(fileName));
  mesh_.computeFaceNormals();
  mesh_.computeVertexNormals();
  mesh_.allocateFrameArrays();
  if (mode_ == kWireframe) {
    buildEdgeTable();
  } else {
    buildFaceTables();
  }
  if (blur_ == 1) VLM_Surface::prepareRadialBlur();
  return 0;
}

void VLM_BoxObjet3D::buildFaceTables() {
  // The centroid of a face never changes (the object does not move); the
  // sums and the product are the ones the back-face test would form.
  const size_t count = mesh_.triangles.size();
  centroids_.resize(count);
  for (size_t t = 0; t < count; ++t) {
    const Triangle& tri = mesh_.triangles[t];
    const Vec3& pa = mesh_.points[tri.a];
    const Vec3& pb = mesh_.points[tri.b];
    const Vec3& pc = mesh_.points[tri.c];
    centroids_[t] = {(pa.x + pb.x + pc.x) * kOneThird, (pa.y + pb.y + pc.y) * kOneThird,
                     (pa.z + pb.z + pc.z) * kOneThird};
  }
  pointUsable_.assign(mesh_.points.size(), 0);
  drawable_.assign(count, 0);
  drawnKeys_.assign(count, 0);
  drawnFaces_.assign(count, 0);
  scratchKeys_.assign(count, 0);
  scratchFaces_.assign(count, 0);
  texturedList_.assign(count, TexturedCorners{});
}

void VLM_BoxObjet3D::buildEdgeTable() {
  // Sort the 3T triangle edges by their unordered point pair and number the
  // distinct pairs; done once, so a frame only compares stamps.
  const size_t slots = mesh_.triangles.size() * 3;
  std::vector<uint64_t> keys(slots);
  for (size_t t = 0; t < mesh_.triangles.size(); ++t) {
    const Triangle& tri = mesh_.triangles[t];
    const int32_t corners[3] = {tri.a, tri.b, tri.c};
    for (size_t e = 0; e < 3; ++e) {
      const uint32_t p = static_cast<uint32_t>(corners[e]);
      const uint32_t q = static_cast<uint32_t>(corners[(e + 1) % 3]);
      const uint64_t pair = (static_cast<uint64_t>(std::min(p, q)) << 16) | std::max(p, q);
      // Point indices fit in 16 bits, slots in the remaining 32.
      keys[t * 3 + e] = (pair << 32) | (t * 3 + e);
    }
  }
  std::sort(keys.begin(), keys.end());
  edgeOfSlot_.assign(slots, 0);
  int32_t edges = 0;
  for (size_t k = 0; k < slots; ++k) {
    if (k > 0 && (keys[k] >> 32) != (keys[k - 1] >> 32)) ++edges;
    edgeOfSlot_[keys[k] & 0xFFFFFFFFu] = edges;
  }
  edgeDrawnStamp_.assign(slots > 0 ? static_cast<size_t>(edges) + 1 : 0, 0);
  frameStamp_ = 0;
  lines_.assign(edgeDrawnStamp_.size(), glow_lines::GlowLine{});
}

void VLM_BoxObjet3D::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const VLM_Surface& texture = *inputs[0];
  if (mode_ != kWireframe && mode_ != kFlat && texture.pixelCount() < 256 * 256) return;

  const Vec3 eye{valueOf(functions, 0), valueOf(functions, 1), valueOf(functions, 2)};
  const Vec3 direction = updateLastView(functions);

  const ViewBasis basis = buildViewBasis(direction);
  centre_ = mesh_.transformAndProject(basis, eye);
  mesh_.computeEnvMapCoords();
  if (mode_ == kWireframe) {
    // A new stamp clears every edge at once; only when the counter wraps
    // must the stamps really be wiped.
    if (++frameStamp_ == 0) {
      std::fill(edgeDrawnStamp_.begin(), edgeDrawnStamp_.end(), 0u);
      frameStamp_ = 1;
    }
    // The painting order does not matter here, so the faces are not sorted:
    // an edge is drawn once whichever of its faces comes first, the same
    // line either way round, and the glow adds with a cap (the blue channel
    // ends at min(255, blue + all weights) in any order).
    lineCount_ = 0;
    for (int32_t t = 0; t < mesh_.triangleCount(); ++t) drawWireFace(t);
    glow_lines::drawGlowLines(out.pixels, lines_.data(), lineCount_);
  } else {
    drawSolidFaces(out, texture, eye);
  }

  // Light streaks from the object's origin; the blur clamps the centre.
  if (blur_ == 1) out.radialBlur(centre_.x, centre_.y);
}

Vec3 VLM_BoxObjet3D::updateLastView(const FunctionArgs& functions) {
  const Vec3 eye{valueOf(functions, 0), valueOf(functions, 1), valueOf(functions, 2)};
  const Vec3 target{valueOf(functions, 3), valueOf(functions, 4), valueOf(functions, 5)};
  const Vec3 delta{target.x - eye.x, target.y - eye.y, target.z - eye.z};
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  LastView& last = lastViewOfType.get();
  if (length != 0.0f) {
    last.x = delta.x / length;
    last.y = delta.y / length;
    last.z = delta.z / length;
  }
  return Vec3{last.x, last.y, last.z};
}

// Only the shared last view direction lasts from frame to frame.
void VLM_BoxObjet3D::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  if (mode_ != kWireframe && mode_ != kFlat && inputs[0]->pixelCount() < 256 * 256) return;
  updateLastView(functions);
}

void VLM_BoxObjet3D::drawEdge(int32_t slot, int32_t from, int32_t to) {
  uint32_t& stamp = edgeDrawnStamp_[edgeOfSlot_[slot]];
  if (stamp == frameStamp_) return;
  stamp = frameStamp_;
  const double depthSum = static_cast<double>(mesh_.cameraPoints[from].z) + mesh_.cameraPoints[to].z;
  // Light falls with the square of the distance; edges nearer than about
  // 0.38 exceed 255 and the line drawer caps them.
  const int32_t intensity = truncateToInt32(150.0 / (depthSum * depthSum + 0.01));
  lines_[lineCount_++] = {mesh_.screenX[from], mesh_.screenY[from], mesh_.screenX[to], mesh_.screenY[to], intensity};
}

bool VLM_BoxObjet3D::pointInFrontAndInsideBand(int32_t point) const {
  return mesh_.cameraPoints[point].z > 0.0f && insideGuardBand(mesh_.screenX[point], mesh_.screenY[point]);
}

bool VLM_BoxObjet3D::inFrontAndInsideBand(int32_t face) const {
  // No clipping against the eye plane: a face with a corner at or behind
  // the eye, or far outside the frame, is left out whole.
  const Triangle& tri = mesh_.triangles[face];
  return pointInFrontAndInsideBand(tri.a) && pointInFrontAndInsideBand(tri.b) && pointInFrontAndInsideBand(tri.c);
}

bool VLM_BoxObjet3D::faceDrawable(int32_t face, const Vec3& eye) const {
  const Triangle& tri = mesh_.triangles[face];
  // Back-face test in object coordinates, from the face's centroid. Both
  // tests are made and combined without a branch: about half the faces of
  // a closed object pass, in no order a branch could foresee.
  const Vec3& m = centroids_[face];
  const Vec3& n = mesh_.faceNormals[face];
  const float facing = (m.x - eye.x) * n.x + (m.y - eye.y) * n.y + (m.z - eye.z) * n.z;
  return ((pointUsable_[tri.a] & pointUsable_[tri.b] & pointUsable_[tri.c]) & static_cast<uint8_t>(facing < 0.0f)) != 0;
}

void VLM_BoxObjet3D::drawSolidFaces(VLM_Surface& out, const VLM_Surface& texture, const Vec3& eye) {
  // The faces to draw and their depth keys, formed as sortFacesByDepth
  // forms them. A drawn face has three corners in front of the eye, so its
  // key is not negative and its bit pattern orders like the key.
  const int32_t count = mesh_.triangleCount();
  const std::vector<Vec3>& camera = mesh_.cameraPoints;
  // The depth and guard-band tests of a face are those of its corners,
  // each point tested once instead of once per face that names it.
  for (size_t p = 0; p < camera.size(); ++p) {
    pointUsable_[p] = pointInFrontAndInsideBand(static_cast<int32_t>(p)) ? 1 : 0;
  }
  // Every face's key and number are written to the next place, which only
  // a drawn face takes: no branch on whether the face is drawn.
  int32_t drawn = 0;
  for (int32_t t = 0; t < count; ++t) {
    const bool visible = faceDrawable(t, eye);
    drawable_[t] = visible ? 1 : 0;
    const Triangle& tri = mesh_.triangles[t];
    drawnKeys_[drawn] = bitCast<uint32_t>((camera[tri.a].z + camera[tri.b].z + camera[tri.c].z) * kOneThird);
    drawnFaces_[drawn] = t;
    drawn += visible ? 1 : 0;
  }
  // The whole mesh's quicksort orders the drawn faces by their keys only
  // while no key is NaN (a NaN would upset its comparisons) and no two drawn
  // faces share a key (their order then depends on every other face). A
  // depth that is not finite could make a NaN key; otherwise the short sort
  // gives the same painting order.
  bool finite = true;
  for (const Vec3& k : camera) finite = finite && std::isfinite(k.z);
  int32_t listed = 0;
  if (finite && sortDistinctKeys(drawnKeys_.data(), drawnFaces_.data(), scratchKeys_.data(), scratchFaces_.data(),
                                 drawn)) {
    for (int32_t k = drawn - 1; k >= 0; --k) fillFace(out, drawnFaces_[k], listed);
  } else {
    mesh_.sortFacesByDepth();
    for (int32_t k = count - 1; k >= 0; --k) {
      const int32_t face = mesh_.order[k];
      if (drawable_[face] != 0) fillFace(out, face, listed);
    }
  }
  if (listed > 0) fillTexturedTriangles(texture, out, texturedList_.data(), listed);
}

// Flat faces are filled at once; textured ones join the frame's list.
void VLM_BoxObjet3D::fillFace(VLM_Surface& out, int32_t face, int32_t& listed) {
  const Triangle& tri = mesh_.triangles[face];
  const std::vector<float>& sx = mesh_.screenX;
  const std::vector<float>& sy = mesh_.screenY;
  if (mode_ == kFlat) {
    // False colours by face number: 7000 apart, repeating after 2^24 / 7000.
    const uint32_t colour = (static_cast<uint32_t>(face) * 7000u) & 0xFFFFFFu;
    fillFlatTriangle(out, sx[tri.a], sy[tri.a], sx[tri.b], sy[tri.b], sx[tri.c], sy[tri.c], colour);
  } else {
    const std::vector<float>& u = mesh_.mapU;
    const std::vector<float>& v = mesh_.mapV;
    texturedList_[listed++] = {sx[tri.a], sy[tri.a], sx[tri.b], sy[tri.b], sx[tri.c], sy[tri.c],
                               u[tri.a],  v[tri.a],  u[tri.b],  v[tri.b],  u[tri.c],  v[tri.c]};
  }
}

void VLM_BoxObjet3D::drawWireFace(int32_t face) {
  if (!inFrontAndInsideBand(face)) return;
  // No back-face test here: hidden edges glow too.
  const Triangle& tri = mesh_.triangles[face];
  drawEdge(face * 3, tri.a, tri.b);
  drawEdge(face * 3 + 1, tri.b, tri.c);
  drawEdge(face * 3 + 2, tri.c, tri.a);
}
