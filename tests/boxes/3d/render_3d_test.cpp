// The 3D boxes through velmor-render: a script declares them, and the frames
// it writes match the same boxes run in process.

#include <gtest/gtest.h>

#include "boxes/3d/VLM_BoxObjet3D.h"
#include "boxes/3d/VLM_Box_Explosion.h"
#include "boxes/3d/lwo2_builder.h"
#include "raster/VLM_Surface.h"
#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

// Each argument must be made of whole lines ending in a line break, because the next section tag
// is appended directly.
std::string scriptWith(const std::string& boxes, const std::string& functions, const std::string& surfaces,
                       const std::string& wiring) {
  return "[VLM_FX_Generator]\n" + boxes + "[/VLM_FX_Generator]\n[VLM_Fonction]\n" + functions +
         "[/VLM_Fonction]\n[VLM_Surface]\n" + surfaces + "[/VLM_Surface]\n[CABLAGE]\n" + wiring + "[/CABLAGE]\n";
}

// Gives neighbouring texels different colours, so a shifted or mirrored picture shows. Red is the
// column, green the row and blue their sum, each modulo 256: texel (300, 10) has red 44, green 10
// and blue 54.
std::vector<uint32_t> gradient(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y) * width + x] =
          static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
    }
  }
  return pixels;
}

bool sameFrame(const VLM_Surface& a, const VLM_Surface& b) {
  // The size has to be compared first, since std::equal reads as many pixels from b as a has.
  return a.hasSize(b.width, b.height) && std::equal(a.pixels, a.pixels + a.pixelCount(), b.pixels);
}

}  // namespace

TEST(Render3D, ObjectBoxTexturedWithBlur) {
  TempDir dir;
  dir.write("cube.lwo", meshFile(cubePoints(), cubeTriangles()));
  dir.write("env.bmp", makeBmp24(256, 256, gradient(256, 256)));
  dir.write("demo.vlm",
            scriptWith("VLM_BoxObjet3D obj cube.lwo 2 1\n",
                       "VLM_FnctSin on 0 0 0 1\nVLM_FnctSin ex 0 0 0 2\nVLM_FnctSin ey 0 0 0 1.5\n"
                       "VLM_FnctSin ez 0 0 0 -5\nVLM_FnctSin zero 0 0 0 0\n",
                       "VLM_Surface env \"env.bmp\"\n", "obj OUT env ex ey ez zero zero zero on on\n"));
  const RunResult result = runRender({"--script", "demo.vlm", "--out", "frame.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  VLM_Surface frame;
  loadBmpInto(frame, dir.file("frame.bmp"));

  // The in-process box must start from the same shared state as a fresh run of the renderer.
  resetSharedState();
  VLM_BoxObjet3D box;
  ASSERT_EQ(box.init(dir.file("cube.lwo") + " 2 1"), 0);
  VLM_Surface env;
  loadBmpInto(env, dir.file("env.bmp"));
  VLM_Surface out(512, 256);
  // These constants repeat the script's functions, and the list below follows the order of its
  // wiring line. Change both together.
  FixedFunction on(1), ex(2), ey(1.5f), ez(-5), zero(0);
  box.process(out, functionArgs({&ex, &ey, &ez, &zero, &zero, &zero, &on, &on}), inputArgs({&env}));
  EXPECT_TRUE(sameFrame(frame, out));
  // Two black frames would also be equal, so the object must cover the centre.
  EXPECT_NE(frame.at(256, 128), 0u);
}

TEST(Render3D, ExplosionBlastAndFlight) {
  TempDir dir;
  dir.write("picture.bmp", makeBmp24(512, 256, gradient(512, 256)));
  // The clear box is wired before the explosion, so each frame starts black. The comparison below
  // gets the same effect from a new surface for each time.
  dir.write("demo.vlm", scriptWith("VLM_BoxClearSurface clr\nVLM_Box_Explosion boom\n",
                                   "VLM_FnctSin on 0 0 0 1\nVLM_FnctTime t 1 0 0\n",
                                   "VLM_Surface picture \"picture.bmp\"\n",
                                   "clr OUT on on\nboom OUT picture t on on\n"));
  const RunResult result =
      runRender({"--script", "demo.vlm", "--times", "0.5,1.5", "--out", "frame_%d.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;

  resetSharedState();
  VLM_Box_Explosion box;
  VLM_Surface picture;
  loadBmpInto(picture, dir.file("picture.bmp"));
  FixedFunction on(1), t(0);
  // One box handles both times in ascending order, as in the single run of the renderer, so
  // anything it keeps from the first frame is there for the second.
  for (const auto& [time, name] : {std::pair{0.5f, "frame_0.bmp"}, std::pair{1.5f, "frame_1.bmp"}}) {
    VLM_Surface out(512, 256);
    t.set(time);
    box.process(out, functionArgs({&t, &on, &on}), inputArgs({&picture}));
    VLM_Surface frame;
    loadBmpInto(frame, dir.file(name));
    EXPECT_TRUE(sameFrame(frame, out)) << name;
  }
}
