// The plain tier of twist_spans: every row's samples placed one by one and
// every span drawn whole, in drawing order (the left sweep, then the right
// one), later spans overwriting earlier ones.

#include <algorithm>

#include "boxes/procedural/twist_spans/twist_spans.h"
#include "boxes/procedural/twist_spans/twist_spans_setup.h"

namespace twist_spans {

void drawTwistRowsPlain(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                        const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture) {
  int32_t x[kMaxSamples];
  int32_t light[kMaxSamples];
  for (int32_t i = 0; i < 256; ++i) {
    const double g = widths[i];
    const int32_t rowBase = (textureRows[i] & 255) * 256;
    for (int32_t k = 0; k < angles.count; ++k) {
      const int32_t idx = rowBase + angles.column[k];
      // Radius 64 .. 127.75 before the width factor, centred on column 256.
      const double radius = 0.25 * tables.height[idx] + 64.0;
      x[k] = std::clamp(truncateToInt32(g * angles.cosine[k] * radius + 256.0), 0, 511);
      light[k] = sampleLight(tables.normals + static_cast<size_t>(idx) * 3, angles.lightCos[k], angles.lightSin[k],
                             x[k], i);
    }
    uint32_t* line = pixels + static_cast<size_t>(i) * 512;
    for (int32_t k = 1; k < angles.count; ++k) {
      if (k == angles.rightStart || x[k - 1] == x[k]) continue;  // no span across the sweeps, none of no width
      const int32_t left = x[k - 1] < x[k] ? k - 1 : k;
      const int32_t right = 2 * k - 1 - left;
      drawSpanPlain(line, texture, rowBase, x[left], angles.u[left], light[left], x[right], angles.u[right],
                    light[right]);
    }
  }
}

}  // namespace twist_spans
