#pragma once
// What both tiers of tunnel_rays share, compiled for no particular level.

#include <cstdint>

#include "boxes/procedural/node_grid.h"
#include "math/fixed_point.h"

namespace tunnel_rays {

// Integer brightness (before the 24.8 shift) for a hit at `dist` along the
// dominant axis; brighter near, darker beyond 5000. Inline: every tier
// calls it once per node.
inline int32_t brightnessForDistance(double dist) {
  if (dist < 5000.0) {
    const int32_t b = truncateToInt32(255.0 - 0.1 * dist);
    return b > 0 ? b : 0;
  }
  // Through a 64-bit integer: a miss (largest float distance) falls outside
  // its range and comes out as 0, far hits darken.
  return lowWordOfTruncation(-0.02 * (dist - 5000.0));
}

}  // namespace tunnel_rays
