/*
 * Draws one glow line as a batch of one.
 */
#include "boxes/3d/glow_line.h"

#include "boxes/3d/glow_lines/glow_lines.h"
#include "raster/VLM_Surface.h"

void drawGlowLine(VLM_Surface& dst, float x0, float y0, float x1, float y1, int32_t intensity) {
  // The kernels get only a pixel pointer, so the size is checked here.
  if (!dst.hasSize(glow_lines::kFrameWidth, glow_lines::kFrameHeight)) return;
  const glow_lines::GlowLine line{x0, y0, x1, y1, intensity};
  glow_lines::drawGlowLines(dst.pixels, &line, 1);
}
