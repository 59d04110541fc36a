/*
 * Marches each ray to its end before starting the next, keeping two running sums that
 * averageColour splits into channels once the ray is done.
 */
#include "boxes/procedural/voxel_march/voxel_march.h"

#include "boxes/procedural/voxel_march/voxel_march_setup.h"
#include "math/fixed_point.h"

namespace voxel_march {

void marchRaysPlain(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours) {
  for (int32_t r = 0; r < count; ++r) {
    Fixed16 px = rays[r];
    Fixed16 py = rays[count + r];
    Fixed16 pz = rays[2 * count + r];
    const int32_t stepX = rays[3 * count + r];
    const int32_t stepY = rays[4 * count + r];
    const int32_t stepZ = rays[5 * count + r];
    uint32_t sumRedBlue = 0;
    uint32_t sumAll = 0;
    // A coordinate of -0.5 has the whole part -1, which masks to 63, so a ray leaving at 0
    // re-enters at the far side.
    for (int32_t i = 0; i < kMarchSteps; ++i) {
      // Masked coordinates: the volume repeats, so the march needs no bounds.
      const int32_t index = ((fixed16ToInt(pz) & kVoxelMask) << 12) | ((fixed16ToInt(py) & kVoxelMask) << 6) |
                            (fixed16ToInt(px) & kVoxelMask);
      const uint32_t colour = volume[index];
      sumRedBlue += colour & kRedBlueMask;
      sumAll += colour;
      // The position advances only after its voxel is read, so the start point itself counts.
      px = wrapAdd(px, stepX);
      py = wrapAdd(py, stepY);
      pz = wrapAdd(pz, stepZ);
    }
    colours[r] = averageColour(sumRedBlue, sumAll);
  }
}

}  // namespace voxel_march
