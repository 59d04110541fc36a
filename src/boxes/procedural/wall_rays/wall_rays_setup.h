#pragma once
// The wall's height field, shared by its ray and the vector tiers.

namespace wall_rays {

// The height field's wave number (one radian per 330 units) and phase.
constexpr double kWave = 0.0030303030303030303;
constexpr double kPhase = 0.0;

}  // namespace wall_rays
