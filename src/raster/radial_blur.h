#pragma once
// The radial blur pass over a 512 x 256 frame (see VLM_Surface::radialBlur).
// The plain loop states the arithmetic in its reference order; the fast
// version (AVX2 or SSE2, whichever the processor has) computes the same
// pixels in an order that leaves several pixels independent, and a test
// holds the two to the same pixels. The centre must already lie in
// 2..510 x 2..254.

#include <cstdint>

namespace radial_blur {

void blurFramePlain(uint32_t* pixels, int32_t cx, int32_t cy);
void blurFrame(uint32_t* pixels, int32_t cx, int32_t cy);

}  // namespace radial_blur
