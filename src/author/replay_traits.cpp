#include "author/replay_traits.h"

#include <typeindex>
#include <unordered_map>

#include "boxes/3d/VLM_BoxAnimator.h"
#include "boxes/3d/VLM_BoxObjet3D.h"
#include "boxes/3d/VLM_BoxParticules.h"
#include "boxes/3d/VLM_BoxParticules3D.h"
#include "boxes/3d/VLM_Box_Explosion.h"
#include "boxes/image/VLM_BoxClearSurface.h"
#include "boxes/image/VLM_BoxCopier.h"
#include "boxes/image/VLM_BoxDispersion.h"
#include "boxes/image/VLM_BoxFader.h"
#include "boxes/image/VLM_BoxInverseVideo.h"
#include "boxes/image/VLM_BoxParasitize.h"
#include "boxes/image/VLM_BoxRadialBlur.h"
#include "boxes/image/VLM_BoxXBlur.h"
#include "boxes/image/VLM_BoxYBlur.h"
#include "boxes/image/VLM_BoxZoomer.h"
#include "boxes/procedural/VLM_BouleDeforme.h"
#include "boxes/procedural/VLM_BoxDeformation.h"
#include "boxes/procedural/VLM_BoxEclair.h"
#include "boxes/procedural/VLM_BoxFDBoule.h"
#include "boxes/procedural/VLM_BoxFDTunnel.h"
#include "boxes/procedural/VLM_BoxFDVoxel.h"
#include "boxes/procedural/VLM_BoxSprite.h"
#include "boxes/procedural/VLM_BoxVoxelEffect.h"
#include "boxes/procedural/VLM_BoxVoxelTunnel.h"
#include "boxes/procedural/VLM_BoxVoxelTwist.h"
#include "boxes/procedural/node_grid.h"
#include "script/box_contract.h"

namespace {

// Each predicate is the opening of that box's process, which must let the
// call through for it to draw; the frame is 512 x 256 wherever a box needs it.
bool frameSized(const VLM_Surface& out) { return out.pixels != nullptr && out.hasSize(512, 256); }

bool clearOverwrites(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs&) {
  return out.pixels != nullptr && switchesOn(functions, {0, 1});
}

// A copy from a surface at least as large covers the whole output; a copy
// onto itself changes nothing.
bool copyOverwrites(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  return out.pixels != nullptr && switchesOn(functions, {0, 1}) && hasInputs(inputs, {0}) &&
         inputs[0]->pixels != out.pixels && inputs[0]->pixelCount() >= out.pixelCount();
}

template <int32_t kMinTexels>
bool gridOverwrites(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  return switchesOn(functions, {1, 2}) && hasFunctions(functions, {0}) && hasInputs(inputs, {0}) &&
         frameSized(out) && inputs[0]->pixelCount() >= kMinTexels;
}

bool tunnelGridOverwrites(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  return switchesOn(functions, {1}) && hasFunctions(functions, {0}) && hasInputs(inputs, {0}) && frameSized(out) &&
         inputs[0]->pixelCount() >= SignedShading::kMinTexels;
}

bool deformationOverwrites(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  return switchesOn(functions, {3, 4}) && hasFunctions(functions, {0, 1, 2}) && hasInputs(inputs, {0}) &&
         frameSized(out) && inputs[0]->pixelCount() >= WideTextureShading::kMinTexels;
}

bool fogOverwrites(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs&) {
  return switchesOn(functions, {1}) && hasFunctions(functions, {0}) && frameSized(out);
}

// Stateless: only `out` changes.
constexpr ReplayTraits stateless(std::initializer_list<int> switches) {
  return ReplayTraits{false, false, switchSlots(switches), nullptr};
}
// State of its own that no pixel enters.
constexpr ReplayTraits stateOfItsOwn(std::initializer_list<int> switches) {
  return ReplayTraits{true, false, switchSlots(switches), nullptr};
}

const std::unordered_map<std::type_index, ReplayTraits>& traitsTable() {
  static const std::unordered_map<std::type_index, ReplayTraits> table = {
      {typeid(VLM_BoxClearSurface), {false, false, switchSlots({0, 1}), clearOverwrites}},
      {typeid(VLM_BoxCopier), {false, false, switchSlots({0, 1}), copyOverwrites}},
      // Its class grid is rewritten whole every frame.
      {typeid(VLM_BoxFDTunnel), {false, false, switchSlots({1}), tunnelGridOverwrites}},
      {typeid(VLM_BoxDeformation), {false, false, switchSlots({3, 4}), deformationOverwrites}},
      // The volume never changes after init.
      {typeid(VLM_BoxVoxelEffect), {false, false, switchSlots({1}), fogOverwrites}},
      {typeid(VLM_BoxFader), stateless({1, 2})},
      {typeid(VLM_BoxInverseVideo), stateless({0, 1})},
      {typeid(VLM_BoxXBlur), stateless({1, 2})},
      {typeid(VLM_BoxYBlur), stateless({1, 2})},
      {typeid(VLM_BoxRadialBlur), stateless({2, 3})},
      {typeid(VLM_BoxDispersion), stateless({1})},
      {typeid(VLM_BoxParasitize), stateless({1, 2})},
      {typeid(VLM_BoxZoomer), stateless({})},
      {typeid(VLM_BouleDeforme), stateless({3})},
      {typeid(VLM_BoxVoxelTwist), stateless({2})},
      // The wave table is built once, the same whenever that happens.
      {typeid(VLM_BoxSprite), stateless({3, 4})},
      {typeid(VLM_BoxAnimator), stateless({3, 4})},  // its sprite's switches
      // The camera bases: state of the type, made from the phase alone.
      {typeid(VLM_BoxFDBoule), {true, false, switchSlots({1, 2}), gridOverwrites<SaturatingShading::kMinTexels>}},
      {typeid(VLM_BoxFDVoxel), {true, false, switchSlots({1, 2}), gridOverwrites<SaturatingShading::kMinTexels>}},
      // The shared last view direction.
      {typeid(VLM_BoxObjet3D), stateOfItsOwn({6, 7})},
      // The bolts' clock and the random generator.
      {typeid(VLM_BoxEclair), stateOfItsOwn({1, 2})},
      {typeid(VLM_BoxParticules), stateOfItsOwn({2, 3})},
      {typeid(VLM_BoxParticules3D), stateOfItsOwn({3})},
      // The blast reads the input's size, not its pixels; the pieces' order
      // carries from frame to frame.
      {typeid(VLM_Box_Explosion), stateOfItsOwn({1, 2})},
  };
  return table;
}

}  // namespace

ReplayTraits replayTraitsOf(const VLM_Box& box) {
  // The voxel tunnel's work image is made from its texture; it covers the
  // frame only once init has built its tables.
  if (const auto* tunnel = dynamic_cast<const VLM_BoxVoxelTunnel*>(&box)) {
    const uint16_t switches = switchSlots({1, 2});
    if (!tunnel->ready()) return ReplayTraits{true, true, switches, nullptr};
    return ReplayTraits{true, true, switches, [](const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
                          return switchesOn(functions, {1, 2}) && hasFunctions(functions, {0}) &&
                                 hasInputs(inputs, {0}) && frameSized(out) &&
                                 inputs[0]->pixelCount() >= int64_t{512} * 512;
                        }};
  }
  const auto& table = traitsTable();
  const auto found = table.find(typeid(box));
  return found != table.end() ? found->second : ReplayTraits{};
}

bool switchedOn(const ReplayTraits& traits, const FunctionArgs& functions) {
  for (int slot = 0; slot < kMaxWiringArguments; ++slot) {
    if (((traits.switches >> slot) & 1u) == 0) continue;
    if (functions[slot] == nullptr || !(functions[slot]->value() > 0.0f)) return false;
  }
  return true;
}
