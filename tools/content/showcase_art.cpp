/*
 * Computes the demo's pictures pixel by pixel from a sine table, hashed noise and distances to a
 * centre point, and puts text on some of them. A picture maker allocates its surface first, and a
 * background is filled before text goes on top, since the fill overwrites every pixel. Noise is
 * built in layers: fractalNoise adds up three grids of smoothNoise, which blends the corner values
 * that latticeNoise hashes. The sine table is the only state kept between calls, so the makers can
 * run in any order.
 */
#include "content/showcase_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/bitmap_font.h"
#include "raster/pixel.h"

namespace {

// Clamping happens while the values are still signed, because a negative channel cast to unsigned
// would become huge. Callers may therefore overshoot: the centre of the highlight in
// makeEnvironmentMap asks for red 37 + 255 = 292 and gets 255.
uint32_t clampedPixel(int r, int g, int b) {
  return makePixel(static_cast<uint32_t>(std::clamp(r, 0, 255)), static_cast<uint32_t>(std::clamp(g, 0, 255)),
                   static_cast<uint32_t>(std::clamp(b, 0, 255)));
}

// Deterministic hash noise 0..255 on a wrapped lattice.
int latticeNoise(int x, int y, int period) {
  // Adding the period after the first remainder brings negative coordinates into 0..period-1 too.
  // Equal wrapped coordinates hash alike, and this is what makes the noise repeat.
  uint32_t h = static_cast<uint32_t>(((x % period + period) % period) * 73856093u) ^
               static_cast<uint32_t>(((y % period + period) % period) * 19349663u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h & 0xFF);
}

// Smooth noise: bilinear between lattice points every `cell` pixels.
int smoothNoise(int x, int y, int cell, int period) {
  // Division and remainder round toward zero, so x and y must not be negative. The cell size must
  // divide the period, or the last cell would not end on the lattice point that wraps to 0.
  const int cx = x / cell;
  const int cy = y / cell;
  const int fx = x % cell;
  const int fy = y % cell;
  const int lattice = period / cell;
  const int a = latticeNoise(cx, cy, lattice);
  const int b = latticeNoise(cx + 1, cy, lattice);
  const int c = latticeNoise(cx, cy + 1, lattice);
  const int d = latticeNoise(cx + 1, cy + 1, lattice);
  const int top = a * (cell - fx) + b * fx;
  const int bottom = c * (cell - fx) + d * fx;
  // The four corner weights add up to cell * cell, so the quotient stays within 0..255.
  return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

// Three octaves of smooth noise, 0..255, repeating every `period` pixels.
int fractalNoise(int x, int y, int period) {
  // The weights 4, 2 and 1 sum to 7, which keeps the result in 0..255. The period must be at least
  // 32, or the finest cell size becomes 0 and smoothNoise divides by it. A period of 256 gives
  // cells of 64, 16 and 8 pixels.
  return (smoothNoise(x, y, period / 4, period) * 4 + smoothNoise(x, y, period / 16, period) * 2 +
          smoothNoise(x, y, period / 32, period)) /
         7;
}

}  // namespace

int sine256(int step) {
  static int table[256];
  static bool built = false;
  if (!built) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<int>(std::lround(127.0 * std::sin(i * 6.283185307179586 / 256)));
    built = true;
  }
  // The mask wraps steps beyond a turn and negative ones alike: -1 reads entry 255, which is -3.
  return table[step & 255];
}

void makeStartImage(VLM_Surface& image) {
  image.allocate(512, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      // The sine term adds 0..31, so glow runs from 40 to 71 and needs no clamping.
      const uint32_t glow = static_cast<uint32_t>(40 + (sine256(x / 2 + y) + 127) / 8);
      image.at(x, y) = makePixel(glow / 4, glow / 2, glow);
    }
  }
  const std::string title = "VELMOR";
  const std::string subtitle = "DEMO ENGINE";
  // The shadow is drawn first, 4 pixels right and down, so that the title covers most of it.
  drawText(image.pixels, image.width, image.height, (512 - textWidth(title, 10)) / 2 + 4, 64 + 4, title, 0x001020u, 10);
  drawText(image.pixels, image.width, image.height, (512 - textWidth(title, 10)) / 2, 64, title, 0x60E0FFu, 10);
  drawText(image.pixels, image.width, image.height, (512 - textWidth(subtitle, 3)) / 2, 160, subtitle, 0xFFFFFFu, 3);
}

void makeBackdrop(VLM_Surface& image) {
  image.allocate(512, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      // Three sines span -381..381; the offset makes the sum 0..762, so hue is 0..254. Below, 85
      // and 170 shift green and blue by about a third of a turn each, and the scaling keeps the
      // channels within a byte without clampedPixel.
      const int v = sine256(x) + sine256(y * 2 + 64) + sine256((x + y) / 2) + 381;
      const int hue = v / 3;
      image.at(x, y) = makePixel(static_cast<uint32_t>((sine256(hue) + 128) * 3 / 4),
                                 static_cast<uint32_t>((sine256(hue + 85) + 128) / 3),
                                 static_cast<uint32_t>((sine256(hue + 170) + 128) * 7 / 8));
    }
  }
}

void makeTunnelTexture(VLM_Surface& image) {
  image.allocate(256, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      // Bricks of 32 x 16 with mortar lines, staggered every other row.
      const int row = y / 16;
      // Odd rows shift by half a brick. The width holds 8 whole bricks and the height 16 rows, an
      // even number, so the stagger also matches across the edges.
      const int bx = (x + (row % 2) * 16) % 32;
      const bool mortar = (y % 16) < 2 || bx < 2;
      const int n = fractalNoise(x, y, 256);
      // The remainder by 8 gives both halves of a brick cut by the side edge one tint: in row 1, x
      // = 250 yields 266 / 32 = 8, which becomes 0, the same brick as x = 5.
      const int tint = latticeNoise(((x + (row % 2) * 16) / 32) % 8, row, 16) / 4;
      image.at(x, y) = mortar ? clampedPixel(30 + n / 8, 30 + n / 8, 40 + n / 8)
                              : clampedPixel(120 + tint + n / 3, 50 + tint / 2 + n / 5, 90 + n / 4);
    }
  }
}

void makeEnvironmentMap(VLM_Surface& image) {
  image.allocate(256, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      const int dx = x - 110;
      const int dy = y - 100;
      const int d2 = dx * dx + dy * dy;
      // The highlight is 255 at (110, 100) and reaches 0 where d2 is 6120, about 78 pixels away.
      const int highlight = std::max(0, 255 - d2 / 24);
      const int sky = 60 + (255 - y) / 3;
      const int horizon = y > 140 ? (y - 140) : 0;
      image.at(x, y) = clampedPixel(sky / 3 + highlight + horizon, sky / 2 + highlight + horizon / 2, sky + highlight);
    }
  }
}

void makeVoxelTexture(VLM_Surface& image) {
  image.allocate(512, 512);
  for (int32_t y = 0; y < 512; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      const int n = fractalNoise(x, y, 512);
      // The noise shifts the phase of the sine by up to 127 steps, about half a turn, which bends
      // the vertical stripes. Since x / 2 covers exactly one turn over 512 pixels, the stripes
      // join at the sides.
      const int stripe = (sine256(x / 2 + n / 2) + 127) / 4;
      image.at(x, y) = clampedPixel(40 + n / 3 + stripe, 30 + n / 4, 60 + n / 3 - stripe / 3);
    }
  }
}

void makeHeightMap512(VLM_Surface& image) {
  image.allocate(512, 512);
  for (int32_t y = 0; y < 512; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      // Stretches the contrast so that noise up to 43 becomes flat ground at 0 and noise from 213
      // up becomes 255.
      const int v = std::clamp(fractalNoise(x, y, 512) * 3 / 2 - 64, 0, 255);
      image.at(x, y) = clampedPixel(v, v, v);
    }
  }
}

void makeHeightMap256(VLM_Surface& image) {
  image.allocate(256, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      // The sine repeats every 64 pixels, giving four ridges across; ridges and noise contribute
      // at most 127 each.
      const int v = std::clamp((sine256(x * 4) + 127) / 2 + fractalNoise(x, y, 256) / 2, 0, 255);
      image.at(x, y) = clampedPixel(v, v, v);
    }
  }
}

void makeTwistTexture(VLM_Surface& image) {
  VLM_Surface heights;
  makeHeightMap256(heights);
  image.allocate(256, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      // The height map is grey, so blue alone carries the height. Recomputing it gives the same
      // ridges as makeHeightMap256, and the colours line up with them.
      const int h = static_cast<int>(blueOf(heights.at(x, y)));
      image.at(x, y) = clampedPixel(200 + h / 5, 120 + h / 2, 40 + h / 3);
    }
  }
}

void makePostcard(VLM_Surface& image) {
  image.allocate(512, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      // A sunset sky over dark hills.
      const int hill = 170 + sine256(x / 2) / 6 + sine256(x + 40) / 12;
      if (y > hill) {
        image.at(x, y) = clampedPixel(20, 10 + (y - hill) / 4, 40);
      } else {
        image.at(x, y) = clampedPixel(255 - y / 3, 80 + y / 2, 120 - y / 3);
      }
      const int dx = x - 256;
      const int dy = y - 150;
      // The sun is kept above the hill line so that the hills hide its lower part: at x = 256 the
      // disc spans rows 101 to 199, but the hill line is at row 178.
      if (dx * dx + dy * dy < 50 * 50 && y <= hill) image.at(x, y) = clampedPixel(255, 230, 120);
    }
  }
  const std::string text = "GREETINGS";
  drawText(image.pixels, image.width, image.height, (512 - textWidth(text, 6)) / 2 + 3, 33, text, 0x200010u, 6);
  drawText(image.pixels, image.width, image.height, (512 - textWidth(text, 6)) / 2, 30, text, 0xFFFFFFu, 6);
}

void makeDisplacementMap(VLM_Surface& image) {
  image.allocate(512, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      const int dx = x - 256;
      // Doubling dy fits the rings to a picture twice as wide as it is high: they repeat every 128
      // pixels across and every 64 down.
      const int dy = (y - 128) * 2;
      const int ring = sine256(static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy))) * 2);
      const int v = std::clamp((ring + 127) / 2 + fractalNoise(x, y, 256) / 2, 0, 255);
      image.at(x, y) = clampedPixel(v, v, v);
    }
  }
}

void makeGlowSprite(VLM_Surface& image, int32_t size, uint32_t colour) {
  image.allocate(size, size);
  const int half = size / 2;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const int dx = x - half;
      const int dy = y - half;
      const int d2 = dx * dx + dy * dy;
      const int r2 = half * half;
      // Brightness falls with the squared distance: for size 64, a pixel 16 from the centre gets
      // 255 * 768 / 1024 = 191. Sizes below 2 make r2 zero, and the first test then avoids the
      // division.
      const int level = d2 >= r2 ? 0 : 255 * (r2 - d2) / r2;
      image.at(x, y) = clampedPixel(static_cast<int>(redOf(colour)) * level / 255,
                                    static_cast<int>(greenOf(colour)) * level / 255,
                                    static_cast<int>(blueOf(colour)) * level / 255);
    }
  }
}

void makeLogoSprite(VLM_Surface& image) {
  image.allocate(256, 48);
  const std::string title = "VELMOR";
  drawText(image.pixels, image.width, image.height, (256 - textWidth(title, 6)) / 2, 3, title, 0xFFFFFFu, 6);
  // Colour the letters with a vertical gradient; the background stays 0.
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      // The letters are recognised by being nonzero, so the surface must be black before the text
      // is drawn.
      if (image.at(x, y) != 0) image.at(x, y) = clampedPixel(80 + y * 3, 200, 255 - y * 2);
    }
  }
}

void makeFilmStrip(VLM_Surface& image) {
  constexpr int kFrame = 64;
  constexpr int kFrames = 16;
  image.allocate(kFrame, kFrame * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    for (int32_t y = 0; y < kFrame; ++y) {
      for (int32_t x = 0; x < kFrame; ++x) {
        const int dx = x - kFrame / 2;
        const int dy = y - kFrame / 2;
        const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        // A ring with four bright spokes turning by 1/64 of a turn a frame.
        const int angle = static_cast<int>(std::lround(std::atan2(dy, dx) * 256 / 6.283185307179586)) + f * 4;
        const int spoke = std::max(0, sine256(angle * 4));
        const int ring = r > 18 && r < 28 ? 180 : 0;
        const int level = r < 30 ? std::min(255, ring + spoke * (r > 6 ? 1 : 0)) : 0;
        image.at(x, f * kFrame + y) = clampedPixel(level, level * 3 / 4, level / 3);
      }
    }
  }
}

std::vector<uint8_t> makeFirePalette() {
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) {
    // Red is full from index 85, green starts after 64 and is full from 192, and blue follows
    // after 160 at half strength, with a faint blue added below 32. Index 200 gives 255, 255, 60.
    palette[i * 3] = static_cast<uint8_t>(std::min(255, i * 3));
    palette[i * 3 + 1] = static_cast<uint8_t>(std::clamp((i - 64) * 2, 0, 255));
    palette[i * 3 + 2] = static_cast<uint8_t>(std::clamp((i - 160) * 3, 0, 255) / 2 + (i < 32 ? i : 0));
  }
  return palette;
}
