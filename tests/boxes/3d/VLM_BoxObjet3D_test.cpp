#include "boxes/3d/VLM_BoxObjet3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "boxes/3d/glow_line.h"
#include "boxes/3d/lwo2_builder.h"
#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "raster/VLM_Surface.h"
#include "script/shared_state.h"
#include "support/busy_pictures.h"
#include "support/test_support.h"

namespace {

// Counts how often the box reads it.
class CountingFunction : public VLM_Fonction {
 public:
  explicit CountingFunction(float value) : value_(value) {}
  float value() const override {
    ++reads;
    return value_;
  }
  mutable int reads = 0;

 private:
  float value_;
};

// A box, its functions and surfaces, for direct process calls.
struct Rig {
  TempDir dir;
  VLM_BoxObjet3D box;
  FixedFunction f[8];
  VLM_Surface out{512, 256};
  VLM_Surface texture{256, 256};

  Rig(const std::vector<Vec3>& points, const std::vector<Triangle>& triangles, const std::string& modeAndBlur) {
    resetSharedState();
    dir.write("object.lwo", meshFile(points, triangles));
    EXPECT_EQ(box.init(dir.file("object.lwo") + " " + modeAndBlur), 0);
    f[6].set(1.0f);
    f[7].set(1.0f);
  }
  void camera(Vec3 eye, Vec3 target) {
    f[0].set(eye.x);
    f[1].set(eye.y);
    f[2].set(eye.z);
    f[3].set(target.x);
    f[4].set(target.y);
    f[5].set(target.z);
  }
  void run() {
    box.process(out, functionArgs({&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}), inputArgs({&texture}));
  }
};

bool sameFrame(const VLM_Surface& a, const VLM_Surface& b) {
  return std::equal(a.pixels, a.pixels + a.pixelCount(), b.pixels);
}

bool isBlank(const VLM_Surface& s, uint32_t background = 0) {
  return std::all_of(s.pixels, s.pixels + s.pixelCount(), [background](uint32_t p) { return p == background; });
}

// Wireframe frame drawn the plain way: the whole mesh sorted by the
// engine's quicksort, faces from the last of the drawing order to the
// first, each undirected edge once, remembered in a set.
void referenceWireframe(const Mesh3D& frameMesh, VLM_Surface& out) {
  Mesh3D mesh = frameMesh;
  mesh.sortFacesByDepth();
  std::set<std::pair<int32_t, int32_t>> drawn;
  for (int32_t k = mesh.triangleCount() - 1; k >= 0; --k) {
    const Triangle& t = mesh.triangles[mesh.order[k]];
    bool visible = true;
    for (const int32_t p : {t.a, t.b, t.c}) {
      visible = visible && mesh.cameraPoints[p].z > 0.0f && mesh.screenX[p] > -150.0f && mesh.screenX[p] < 662.0f &&
                mesh.screenY[p] > -150.0f && mesh.screenY[p] < 406.0f;
    }
    if (!visible) continue;
    for (const auto& [p, q] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}}) {
      if (!drawn.insert({std::min(p, q), std::max(p, q)}).second) continue;
      const double z = static_cast<double>(mesh.cameraPoints[p].z) + mesh.cameraPoints[q].z;
      drawGlowLine(out, mesh.screenX[p], mesh.screenY[p], mesh.screenX[q], mesh.screenY[q],
                   static_cast<int32_t>(150.0 / (z * z + 0.01)));
    }
  }
}

// Flat or textured frame drawn the plain way: the whole mesh sorted by the
// engine's quicksort, faces from the last of the drawing order to the
// first, each tested for depth, guard band and facing where it is drawn.
void referenceSolidFaces(const Mesh3D& frameMesh, int32_t mode, const Vec3& eye, const VLM_Surface& texture,
                         VLM_Surface& out) {
  Mesh3D mesh = frameMesh;
  mesh.sortFacesByDepth();
  for (int32_t k = mesh.triangleCount() - 1; k >= 0; --k) {
    const int32_t face = mesh.order[k];
    const Triangle& t = mesh.triangles[face];
    bool visible = true;
    for (const int32_t p : {t.a, t.b, t.c}) {
      visible = visible && mesh.cameraPoints[p].z > 0.0f && mesh.screenX[p] > -150.0f && mesh.screenX[p] < 662.0f &&
                mesh.screenY[p] > -150.0f && mesh.screenY[p] < 406.0f;
    }
    if (!visible) continue;
    const Vec3& a = mesh.points[t.a];
    const Vec3& b = mesh.points[t.b];
    const Vec3& c = mesh.points[t.c];
    const float third = 0.33333334f;
    const Vec3 m{(a.x + b.x + c.x) * third, (a.y + b.y + c.y) * third, (a.z + b.z + c.z) * third};
    const Vec3& n = mesh.faceNormals[face];
    if (!((m.x - eye.x) * n.x + (m.y - eye.y) * n.y + (m.z - eye.z) * n.z < 0.0f)) continue;
    const std::vector<float>& x = mesh.screenX;
    const std::vector<float>& y = mesh.screenY;
    if (mode == 1) {
      fillFlatTriangle(out, x[t.a], y[t.a], x[t.b], y[t.b], x[t.c], y[t.c],
                       (static_cast<uint32_t>(face) * 7000u) & 0xFFFFFFu);
    } else {
      const TexturedCorners corners{x[t.a],         y[t.a],         x[t.b],         y[t.b],
                                    x[t.c],         y[t.c],         mesh.mapU[t.a], mesh.mapV[t.a],
                                    mesh.mapU[t.b], mesh.mapV[t.b], mesh.mapU[t.c], mesh.mapV[t.c]};
      triangle_fill::fillTexturedTrianglesPlain(texture, out, &corners, 1);
    }
  }
}

// A bumpy sphere of radius about 1 (no two faces at the same mean depth),
// rings x segments quads of two triangles.
void bumpySphere(int32_t rings, int32_t segments, std::vector<Vec3>& points, std::vector<Triangle>& triangles) {
  for (int32_t r = 0; r <= rings; ++r) {
    const double theta = 3.14159265358979 * (r + 0.5) / (rings + 1);
    for (int32_t s = 0; s < segments; ++s) {
      const double phi = 6.28318530717959 * s / segments;
      const double radius = 1.0 + 0.08 * std::sin(5 * phi) * std::sin(3 * theta);
      points.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                        static_cast<float>(radius * std::cos(theta)),
                        static_cast<float>(radius * std::sin(theta) * std::sin(phi))});
    }
  }
  for (int32_t r = 0; r < rings; ++r) {
    for (int32_t s = 0; s < segments; ++s) {
      const int32_t a = r * segments + s;
      const int32_t b = r * segments + (s + 1) % segments;
      triangles.push_back({a, b, a + segments});
      triangles.push_back({b, b + segments, a + segments});
    }
  }
}

// A flat square grid in the plane z = 0, facing +z: seen straight on, all
// its faces share one depth.
void flatGrid(int32_t side, std::vector<Vec3>& points, std::vector<Triangle>& triangles) {
  for (int32_t y = 0; y <= side; ++y) {
    for (int32_t x = 0; x <= side; ++x) points.push_back({x * 0.25f - 1.0f, y * 0.25f - 1.0f, 0.0f});
  }
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const int32_t p = y * (side + 1) + x;
      triangles.push_back({p, p + 1, p + side + 1});
      triangles.push_back({p + 1, p + side + 2, p + side + 1});
    }
  }
}

}  // namespace

TEST(BoxObjet3D, SolidFacesArePaintedInTheWholeMeshOrder) {
  // The box sorts only the faces it draws; the frames must be those of
  // sorting every face and testing each at its turn, with distinct depths
  // and with many equal ones, near and far, for both solid modes.
  struct Case {
    const char* name;
    bool sphere;
    Vec3 eye;
  };
  const Case cases[] = {
      {"sphere from afar", true, {2.2f, 1.1f, -1.6f}},
      {"sphere, faces beyond the band", true, {0.9f, 0.4f, -1.1f}},
      {"sphere, eye close to it", true, {0.4f, 0.25f, -1.3f}},
      {"grid straight on", false, {0.0f, 0.0f, 2.0f}},
      {"grid straight on, close", false, {0.0f, 0.0f, 0.6f}},
      {"grid at an angle", false, {0.7f, -0.4f, 1.5f}},
  };
  for (const Case& c : cases) {
    std::vector<Vec3> points;
    std::vector<Triangle> triangles;
    if (c.sphere) {
      bumpySphere(12, 24, points, triangles);
    } else {
      flatGrid(8, points, triangles);
    }
    for (const char* mode : {"1", "2"}) {
      Rig rig(points, triangles, mode);
      fillBusy(rig.texture, 5u);
      rig.camera(c.eye, {0, 0, 0});
      rig.run();
      VLM_Surface expected(512, 256);
      referenceSolidFaces(rig.box.mesh(), mode[0] - '0', c.eye, rig.texture, expected);
      EXPECT_FALSE(isBlank(expected)) << c.name << ", mode " << mode;
      EXPECT_TRUE(sameFrame(rig.out, expected)) << c.name << ", mode " << mode;
    }
  }
}

TEST(BoxObjet3D, ParameterText) {
  TempDir dir;
  dir.write("t.lwo", meshFile(tetrahedronPoints(), tetrahedronTriangles()));
  struct Case {
    std::string tail;
    int32_t mode;
    bool blur;
  };
  const Case cases[] = {{"", 0, false}, {" 2 1", 2, true}, {" 1 2", 1, false}, {" 1", 1, false},
                        {" x 1", 0, false}, {" -3 +1", -3, true}};
  for (const Case& c : cases) {
    VLM_BoxObjet3D box;
    EXPECT_EQ(box.init(dir.file("t.lwo") + c.tail), 0);
    EXPECT_EQ(box.mode(), c.mode) << c.tail;
    EXPECT_EQ(box.blurOn(), c.blur) << c.tail;
    EXPECT_EQ(box.mesh().triangleCount(), 4);
  }
}

TEST(BoxObjet3D, SwitchOffReadsNothingAndDrawsNothing) {
  Rig rig(tetrahedronPoints(), tetrahedronTriangles(), "0");
  CountingFunction off(0.0f);
  CountingFunction on(1.0f);
  CountingFunction value(0.5f);
  rig.box.process(rig.out, functionArgs({&value, &value, &value, &value, &value, &value, &off, &on}),
                  inputArgs({&rig.texture}));
  EXPECT_EQ(off.reads, 1);
  EXPECT_EQ(value.reads, 0);
  EXPECT_EQ(on.reads, 0);
  EXPECT_TRUE(isBlank(rig.out));
}

TEST(BoxObjet3D, MissingWiringEntriesOrWrongSizesDrawNothing) {
  Rig rig(twoTrianglePoints(), twoTriangles(), "2");
  rig.camera({0, 0, -3}, {0, 0, 0});
  for (int32_t i = 0; i < rig.texture.pixelCount(); ++i) rig.texture.pixels[i] = 0x00FF00u;
  FixedFunction* f = rig.f;
  rig.box.process(rig.out, functionArgs({&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}), inputArgs({}));
  rig.box.process(rig.out, functionArgs({&f[0], &f[1], &f[2], &f[3], &f[4], &f[6], &f[7]}), inputArgs({&rig.texture}));
  VLM_Surface smallTexture(128, 256);
  rig.box.process(rig.out, functionArgs({&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}),
                  inputArgs({&smallTexture}));
  EXPECT_TRUE(isBlank(rig.out));
  VLM_Surface otherOut(256, 256);
  rig.box.process(otherOut, functionArgs({&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}),
                  inputArgs({&rig.texture}));
  EXPECT_TRUE(isBlank(otherOut));
  rig.run();
  EXPECT_EQ(rig.out.at(256, 128), 0x00FF00u);
}

TEST(BoxObjet3D, WireframeDrawsASharedEdgeOnce) {
  Rig rig(twoTrianglePoints(), twoTriangles(), "0");
  rig.camera({0.3f, 0.2f, -2.5f}, {0, 0, 0});
  rig.run();
  VLM_Surface five(512, 256);
  referenceWireframe(rig.box.mesh(), five);
  EXPECT_TRUE(sameFrame(rig.out, five));
  // Drawing the shared edge a second time would show.
  const Mesh3D& m = rig.box.mesh();
  const double z = static_cast<double>(m.cameraPoints[1].z) + m.cameraPoints[2].z;
  drawGlowLine(five, m.screenX[1], m.screenY[1], m.screenX[2], m.screenY[2], static_cast<int32_t>(150.0 / (z * z + 0.01)));
  EXPECT_FALSE(sameFrame(rig.out, five));
  // The next frame starts with every edge undrawn again.
  rig.out.clear();
  rig.run();
  VLM_Surface again(512, 256);
  referenceWireframe(rig.box.mesh(), again);
  EXPECT_TRUE(sameFrame(rig.out, again));
}

TEST(BoxObjet3D, WireframeOfALargeObjectDrawsEveryEdgeOnce) {
  // A 100 x 100 grid: 10 000 points, 19 602 triangles.
  std::vector<Vec3> points;
  std::vector<Triangle> triangles;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) points.push_back({x / 50.0f - 1.0f, y / 50.0f - 1.0f, 0.3f * ((x * y) % 7) / 7.0f});
  }
  for (int y = 0; y < 99; ++y) {
    for (int x = 0; x < 99; ++x) {
      const int32_t p = y * 100 + x;
      triangles.push_back({p, p + 100, p + 1});
      triangles.push_back({p + 1, p + 100, p + 101});
    }
  }
  Rig rig(points, triangles, "0");
  rig.camera({0.5f, 0.4f, -4.0f}, {0, 0, 0});
  rig.run();
  VLM_Surface reference(512, 256);
  referenceWireframe(rig.box.mesh(), reference);
  EXPECT_TRUE(sameFrame(rig.out, reference));
}

TEST(BoxObjet3D, FlatFacesInFalseColoursWithBackFaceCulling) {
  Rig rig(twoTrianglePoints(), twoTriangles(), "1");
  std::fill(rig.out.pixels, rig.out.pixels + rig.out.pixelCount(), 0xFFFFFFu);
  rig.camera({0, 0, -3}, {0, 0, 0});
  rig.run();
  // World (-0.5, -0.5) lies in face 0, (0.5, 0.5) in face 1.
  EXPECT_EQ(rig.out.at(213, 171), 0x000000u);
  EXPECT_EQ(rig.out.at(299, 85), 0x001B58u);
  EXPECT_EQ(rig.out.at(10, 10), 0xFFFFFFu);

  // From behind, both faces point away: nothing in flat mode...
  std::fill(rig.out.pixels, rig.out.pixels + rig.out.pixelCount(), 0xFFFFFFu);
  rig.camera({0, 0, 3}, {0, 0, 0});
  rig.run();
  EXPECT_TRUE(isBlank(rig.out, 0xFFFFFFu));
  // ...but the wireframe shows their edges.
  Rig wire(twoTrianglePoints(), twoTriangles(), "0");
  wire.camera({0, 0, 3}, {0, 0, 0});
  wire.run();
  EXPECT_FALSE(isBlank(wire.out));
}

TEST(BoxObjet3D, FacesAtTheEyeOrOutsideTheGuardBandAreLeftOut) {
  struct Case {
    Vec3 corner;
    bool drawn;
  };
  // Eye at z = -3 looking along +z; the third corner varies.
  const Case cases[] = {
      {{0, 1, -3}, false},          // depth exactly 0
      {{4.7578125f, 0, 0}, false},  // projects to x = 662
      {{4.75f, 0, 0}, true},        // just inside the band
  };
  for (const Case& c : cases) {
    Rig rig({{0, 0, 0}, {0, 0.5f, 0}, c.corner}, {{0, 1, 2}}, "1");
    std::fill(rig.out.pixels, rig.out.pixels + rig.out.pixelCount(), 0xFFFFFFu);
    // Face 0 is black on white.
    rig.camera({0, 0, -3}, {0, 0, 0});
    rig.run();
    EXPECT_EQ(!isBlank(rig.out, 0xFFFFFFu), c.drawn) << c.corner.x << " " << c.corner.z;
  }
}

TEST(BoxObjet3D, TexturedFacesReadTheEnvironmentMap) {
  Rig rig(twoTrianglePoints(), twoTriangles(), "2");
  for (int32_t v = 0; v < 256; ++v) {
    for (int32_t u = 0; u < 256; ++u) rig.texture.at(u, v) = static_cast<uint32_t>(v << 8 | u);
  }
  rig.camera({0, 0, -3}, {0, 0, 0});
  rig.run();
  // Every normal faces the camera: the whole face shows the map's centre.
  EXPECT_EQ(rig.out.at(213, 171), 127u << 8 | 127u);
  EXPECT_EQ(rig.out.at(299, 85), 127u << 8 | 127u);
}

TEST(BoxObjet3D, LastViewDirectionIsSharedByAllBoxes) {
  // Eye equal to target on the first frame: looking along +x.
  Rig first(cubePoints(), cubeTriangles(), "1");
  first.camera({-5, 0.5f, 0.2f}, {-5, 0.5f, 0.2f});
  first.run();
  Rig alongX(cubePoints(), cubeTriangles(), "1");
  alongX.camera({-5, 0.5f, 0.2f}, {0, 0.5f, 0.2f});
  alongX.run();
  EXPECT_FALSE(isBlank(first.out));
  EXPECT_TRUE(sameFrame(first.out, alongX.out));

  // Another box's last direction is used when eye and target coincide.
  VLM_BoxObjet3D second;
  second.init(first.dir.file("object.lwo") + " 1");
  VLM_Surface seen(512, 256);
  alongX.camera({0.3f, -5, 0.1f}, {0.3f, 0, 0.1f});
  alongX.out.clear();
  alongX.run();
  FixedFunction eye[3] = {FixedFunction(0.3f), FixedFunction(-5), FixedFunction(0.1f)};
  FixedFunction on(1.0f);
  second.process(seen, functionArgs({&eye[0], &eye[1], &eye[2], &eye[0], &eye[1], &eye[2], &on, &on}),
                 inputArgs({&alongX.texture}));
  EXPECT_TRUE(sameFrame(seen, alongX.out));
}

TEST(BoxObjet3D, CentreFollowsTheProjectedOrigin) {
  Rig rig(cubePoints(), cubeTriangles(), "1");
  rig.camera({0, 0, -5}, {0, 0, 0});
  rig.run();
  EXPECT_EQ(rig.box.centre().x, 256);
  EXPECT_EQ(rig.box.centre().y, 128);
  // The origin behind the eye still projects by the same formula.
  rig.camera({1, 0, -5}, {1, 0, -6});
  rig.run();
  EXPECT_EQ(rig.box.centre().x, 256 + 256 / 5);
}

TEST(BoxObjet3D, BlurRadiatesFromTheProjectedOriginOnlyWhenOne) {
  for (const char* blur : {"1 1", "1 2", "1 0"}) {
    Rig rig(cubePoints(), cubeTriangles(), blur);
    // The camera is off to the side, so the origin is not the frame centre.
    rig.camera({2, 1, -6}, {0.5f, 0.3f, 0});
    rig.run();
    Rig plain(cubePoints(), cubeTriangles(), "1 0");
    plain.camera({2, 1, -6}, {0.5f, 0.3f, 0});
    plain.run();
    if (std::string(blur) == "1 1") plain.out.radialBlur(plain.box.centre().x, plain.box.centre().y);
    EXPECT_TRUE(sameFrame(rig.out, plain.out)) << blur;
  }
}
