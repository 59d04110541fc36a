/*
 * Draws any intro frame from its number alone: each starts from a fresh copy of the start image,
 * so fades never add up.
 */
#include "demo/intro.h"

#include <cmath>

#include "raster/VLM_Surface.h"

void drawFadeStep(VLM_Surface& screen, const VLM_Surface& startImage, int32_t step) {
  screen.copy(startImage);
  screen.fade(kFadeSteps - step);
}

int64_t introStillFrames(double fps) { return static_cast<int64_t>(std::lround(kStartImageSeconds * fps)); }

int64_t introFrameCount(double fps) { return introStillFrames(fps) + kFadeSteps; }

void drawIntroFrame(VLM_Surface& screen, const VLM_Surface& startImage, int64_t frame, double fps) {
  const int64_t still = introStillFrames(fps);
  if (frame < still) {
    screen.copy(startImage);
    return;
  }
  // At 60 fps the still lasts 180 frames: frame 180 is step 0, frame 434 step 254.
  drawFadeStep(screen, startImage, static_cast<int32_t>(frame - still));
}
