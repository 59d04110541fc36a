#pragma once
// Class-level state of the grid boxes, shared by all instances of a type.

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"

// VLM_BoxFDTunnel keeps its grid at class level; every frame rewrites it
// completely before drawing, so instances never see each other's values.
struct FDTunnelClassState {
  NodeGrid grid;
};

// VLM_BoxFDBoule and VLM_BoxFDVoxel each keep one camera basis per type.
struct FDBouleClassState {
  CameraBasisState basis;
};
struct FDVoxelClassState {
  CameraBasisState basis;
};
