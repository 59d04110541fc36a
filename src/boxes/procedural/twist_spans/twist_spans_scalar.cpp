// The scalar tier of twist_spans: samples one by one, pixels one by one
// where they show.

#include <algorithm>
#include <utility>

#include "boxes/procedural/twist_spans/twist_spans.h"
#include "boxes/procedural/twist_spans/twist_spans_setup.h"

namespace twist_spans {

namespace {

// Samples one by one, pixels one by one.
struct ScalarSteps {
  static void placeSamples(const TwistTables& tables, const FrameAngles& angles, TwistRow& row) {
    const uint8_t* heights = tables.height + row.rowBase;
    for (int32_t k = 0; k < angles.count; ++k) {
      const double radius = 0.25 * heights[angles.column[k]] + 64.0;
      row.x[k] = std::clamp(truncateToInt32(row.g * angles.cosine[k] * radius + 256.0), 0, 511);
      row.light[k] = sampleLight(tables.normals + static_cast<size_t>(row.rowBase + angles.column[k]) * 3,
                                 angles.lightCos[k], angles.lightSin[k], row.x[k], row.i);
    }
  }

  static void placeSpans(const FrameAngles& angles, TwistRow& row) {
    for (int32_t k = 1; k < angles.count; ++k) {
      const int32_t left = row.x[k - 1] < row.x[k] ? k - 1 : k;
      const int32_t right = 2 * k - 1 - left;
      // Equal columns make no span; any width will do for its unused steps.
      const int32_t n = std::max(row.x[right] - row.x[left], 1);
      const int32_t du =
          quotientThroughDouble(wrapShiftLeft(wrapSub(angles.u[right], angles.u[left]), 8), n);
      const int32_t dl =
          quotientThroughDouble(wrapShiftLeft(wrapSub(row.light[right], row.light[left]), 8), n);
      row.stepU[k] = du;
      row.stepL[k] = dl;
      row.originU[k] = wrapSub(wrapShiftLeft(angles.u[left], 8), wrapMul(row.x[left], du));
      row.originL[k] = wrapSub(wrapShiftLeft(row.light[left], 8), wrapMul(row.x[left], dl));
    }
  }

  // Columns first .. first + count - 1 take span k's texture column and
  // light.
  static void spread(TwistRow& row, int32_t k, int32_t first, int32_t count) {
    for (int32_t c = first; c < first + count; ++c) {
      row.u[c] = wrapAdd(row.originU[k], wrapMul(c, row.stepU[k]));
      row.l[c] = wrapAdd(row.originL[k], wrapMul(c, row.stepL[k]));
    }
  }

  // Pixels first .. end - 1 of the output row from the spread columns.
  static void shade(uint32_t* line, const uint32_t* texture, const TwistRow& row, int32_t first, int32_t end) {
    for (int32_t c = first; c < end; ++c) {
      line[c] = litTexel(texture[((arithmeticShiftRight(row.u[c], 8) & 255) + row.rowBase) & 0xFFFF], row.l[c]);
    }
  }
};

#include "boxes/procedural/twist_spans/twist_spans_rows_walk.h"

}  // namespace

void drawTwistRowsScalar(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                         const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture) {
  drawRows<ScalarSteps>(tables, angles, widths, textureRows, pixels, texture);
}

}  // namespace twist_spans
