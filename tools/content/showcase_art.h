#pragma once
// The pictures of the showcase demo, computed from integer waves so that
// every run gives the same pixels. Textures that boxes wrap around repeat
// seamlessly at their edges.

#include <cstdint>
#include <vector>

#include "raster/VLM_Surface.h"

// Sine in -127..127 over a 256-step turn.
int sine256(int step);

void makeStartImage(VLM_Surface& image);        // 512 x 256, the engine's name
void makeBackdrop(VLM_Surface& image);          // 512 x 256 plasma
void makeTunnelTexture(VLM_Surface& image);     // 256 x 256 tiles
void makeEnvironmentMap(VLM_Surface& image);    // 256 x 256 chrome light
void makeVoxelTexture(VLM_Surface& image);      // 512 x 512 coloured rock
void makeHeightMap512(VLM_Surface& image);      // 512 x 512 grey hills
void makeHeightMap256(VLM_Surface& image);      // 256 x 256 grey ridges
void makeTwistTexture(VLM_Surface& image);      // 256 x 256, coloured by the ridges
void makePostcard(VLM_Surface& image);          // 512 x 256 scene with text, to shatter and ripple
void makeDisplacementMap(VLM_Surface& image);   // 512 x 256, blue channel = pull
void makeGlowSprite(VLM_Surface& image, int32_t size, uint32_t colour);  // round glow, black = transparent
void makeLogoSprite(VLM_Surface& image);        // 256 x 48 "VELMOR"
void makeFilmStrip(VLM_Surface& image);         // 64 x (64 x 16): a spinning ring
std::vector<uint8_t> makeFirePalette();         // 768 bytes
