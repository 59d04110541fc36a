/*
 * Checks two views for a script's author: a frame drawn with some wiring lines muted, and a
 * surface copied into the view. Both compare single pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "author/inspect.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "timing/MusicSource.h"

TEST(Inspect, MutedLinesAreLeftOutOfTheFrameAndOnlyThose) {
  const char* const script =
      "[VLM_FX_Generator]\nVLM_BoxClearSurface clr\nVLM_BoxInverseVideo inv\n[/VLM_FX_Generator]\n"
      "[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\n"
      "; cleared, then inverted: white\nclr OUT on on\ninv OUT on on\n[/CABLAGE]\n";
  struct Case {
    const char* what;
    std::vector<uint8_t> shown;
    uint32_t pixel;
  };
  // Entry i of `shown` belongs to wiring line i, with comment lines not counted; 0 mutes it, and
  // lines past the end of the list are drawn.
  const std::vector<Case> cases{
      {"every line", {}, 0x00FFFFFFu},
      {"the inversion muted", {1, 0}, 0x00000000u},
      {"the inversion alone, over the last frame's white", {0, 1}, 0x00000000u},
      {"a list shorter than the lines", {1}, 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    resetSharedState();
    VLM_Surface screen(512, 256);
    VLM_Script loaded;
    ASSERT_EQ(loaded.loadText(script), 0);
    FixedMusicSource clock(MusicPosition{});
    // The first frame runs every line and leaves white, which the inversion alone then turns
    // black.
    frameShowing(loaded, screen, clock, 0.0, {});
    frameShowing(loaded, screen, clock, 1.0 / 60, c.shown);
    EXPECT_EQ(screen.at(100, 100), c.pixel) << c.what;
  }
}

TEST(Inspect, ASurfaceShowsInTheTopLeftCornerOfTheView) {
  VLM_Surface small(8, 4);
  // This is the last pixel of the 8x4 surface, so its neighbour at x = 8 must already be black.
  small.at(7, 3) = 0x00123456u;
  VLM_Surface view(512, 256);
  view.at(100, 100) = 0x00FFFFFFu;
  viewOfSurface(small, view);
  EXPECT_EQ(view.at(7, 3), 0x00123456u);
  EXPECT_EQ(view.at(8, 3), 0u);
  EXPECT_EQ(view.at(100, 100), 0u) << "the rest is black";
  VLM_Surface large(1024, 512);
  // A larger surface is cropped, not scaled: the pixel keeps its coordinates.
  large.at(511, 255) = 0x00ABCDEFu;
  viewOfSurface(large, view);
  EXPECT_EQ(view.at(511, 255), 0x00ABCDEFu);
}
