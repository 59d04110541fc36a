#pragma once
// The recursive blur passes over whole frames. Each has a plain loop, which
// states the arithmetic (blurBlend per pixel), and a fast version (AVX2 or
// SSE2, whichever the processor has) that a test holds to the same pixels.

#include <cstdint>

namespace blur_loops {

// Every row is smeared to the right: pixel 0 becomes black, then each pixel
// becomes blurBlend(left, weightLeft, pixel, weightCurrent), where left is
// the already smeared pixel before it.
void smearRowsPlain(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent);
void smearRows(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent);

// Every row below the first is blended with the already smeared row above
// it, with weights per column: pixel = blurBlend(pixel, weightOwn[x], up,
// weightUp[x]). Row 0 is left as it is.
void smearColumnsPlain(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                       const uint32_t* weightUp);
void smearColumns(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                  const uint32_t* weightUp);

}  // namespace blur_loops
