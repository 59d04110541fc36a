/*
 * Draws the tunnel by building a camera from the phase, casting one ray per node into a grid
 * shared by the type, and interpolating that grid over the output. cameraAt depends on the phase
 * alone, so no basis is carried between frames. process has to cast before it draws, since the
 * shared grid may still hold another instance's frame.
 */
#include "boxes/procedural/VLM_BoxFDTunnel.h"

#include <cmath>

#include "boxes/procedural/node_blocks/node_blocks.h"
#include "boxes/procedural/tunnel_rays/tunnel_rays.h"
#include "math/correctly_rounded.h"
#include "script/box_contract.h"
#include "script/class_state.h"

tunnel_rays::Camera VLM_BoxFDTunnel::cameraAt(float t) {
  // 8t is exact in single precision, so the angles need no extra rounding
  // of it before they are scaled.
  const double eightT = 8.0 * static_cast<double>(t);
  // The three angles are rounded to single precision before their sines are taken, while the zoom
  // below uses the unrounded product.
  const double a1 = static_cast<float>(eightT * 0.1);
  const double a2 = static_cast<float>(eightT * 0.13);
  const double a3 = static_cast<float>(eightT * 0.07);
  // Ranges from 0.15 to 1.35, so it never reaches zero or flips the forward axis.
  const double zoom = correctly_rounded::sin(eightT * 0.1) * 0.6 + 0.75;

  const double s1 = correctly_rounded::sin(a1), c1 = correctly_rounded::cos(a1);
  const double s2 = correctly_rounded::sin(a2), c2 = correctly_rounded::cos(a2);
  const double s3 = correctly_rounded::sin(a3), c3 = correctly_rounded::cos(a3);
  tunnel_rays::Camera camera;
  camera.right = {static_cast<float>(c2 * c3), static_cast<float>(c2 * s3), static_cast<float>(s2)};
  camera.up = {static_cast<float>(-s1 * s2 * c3 - c1 * s3), static_cast<float>(-s1 * s2 * s3 + c1 * c3),
               static_cast<float>(s1 * c2)};
  const Vec3f& r = camera.right;
  const Vec3f& u = camera.up;
  const double crossX = static_cast<double>(r.y) * u.z - static_cast<double>(r.z) * u.y;
  const double crossY = static_cast<double>(r.z) * u.x - static_cast<double>(r.x) * u.z;
  const double crossZ = static_cast<double>(r.x) * u.y - static_cast<double>(r.y) * u.x;
  // The forward axis is the negated cross product of the rounded right and up axes. Those are
  // perpendicular unit vectors, so its length is the zoom, not 1. At t = 0 they are (1, 0, 0) and
  // (0, 1, 0), which gives (0, 0, -0.75).
  camera.forward = {static_cast<float>(-zoom * crossX), static_cast<float>(-zoom * crossY),
                    static_cast<float>(-zoom * crossZ)};
  return camera;
}

void VLM_BoxFDTunnel::castRays(float t, NodeGrid& grid) { tunnel_rays::castTunnelNodes(cameraAt(t), grid); }

void VLM_BoxFDTunnel::castRaysPlain(float t, NodeGrid& grid) { tunnel_rays::castTunnelNodesPlain(cameraAt(t), grid); }

namespace {
// Every frame rewrites the whole grid before drawing, so instances never see
// each other's values.
ClassState<NodeGrid> tunnelGrid;
}  // namespace

// The reference is to the one shared grid, so its values last only until the next box of this type
// draws.
NodeGrid& VLM_BoxFDTunnel::classGrid() { return tunnelGrid.get(); }

void VLM_BoxFDTunnel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  NodeGrid& grid = classGrid();
  castRays(valueOf(functions, 0), grid);
  node_blocks::drawNodeGrid<SignedShading>(grid, inputs[0]->pixels, out);
}
