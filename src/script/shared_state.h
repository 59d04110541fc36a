#pragma once
// Everything the engine shares between objects: the one random generator,
// the music position of the current frame, and the class-level state that
// several box types share between their instances. It lives here, in one
// place, so that tests can put it back to its start-of-process values.

#include <cstdint>

#include "boxes/procedural/grid_box_state.h"
#include "timing/music_position.h"

struct SharedState {
  // The engine's single random generator; 1 at process start, never reseeded.
  uint32_t randomState = 1;

  // Rewritten at the start of every frame by the music source.
  MusicPosition music;
  // Frames are presented only once this is set; never cleared.
  bool presentEnabled = false;

  // Class-level state of box types, one member per type that has some.
  FDTunnelClassState fdTunnel;
  FDBouleClassState fdBoule;
  FDVoxelClassState fdVoxel;
  // VLM_BoxEclair: phase of the last bolt and the phase that must pass
  // before the next one, shared by every lightning box.
  struct EclairState {
    float last = 0.0f;
    float interval = 0.0f;
  } eclair;
  // VLM_BoxObjet3D: the view direction of the last frame (of any 3D-object
  // box) whose eye and target differed, used when they coincide.
  struct Objet3DState {
    float lastViewX = 1.0f;
    float lastViewY = 0.0f;
    float lastViewZ = 0.0f;
  } objet3D;
  // VLM_BoxSprite: the wave table of "vague", built by the first waveWarp
  // call and shared by every sprite box.
  struct SpriteState {
    bool waveBuilt = false;
    int8_t wave[256] = {};
  } sprite;
};

SharedState& sharedState();

// Back to the values of a newly started process.
void resetSharedState();

// state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 0x7FFF.
int32_t nextRandom();
