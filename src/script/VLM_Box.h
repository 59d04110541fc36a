#pragma once
// Interface of every effect box. The script creates boxes by keyword, hands
// each its parameter text once through init, and runs process once for every
// wiring line that names the box, every frame.

#include <array>
#include <cstdint>
#include <string>

class VLM_Surface;
class VLM_Fonction;
struct BoxContract;
struct ReplayFacts;

// Room for 10 entries each. The wiring interpreter clears both arrays before
// each line, so an entry the line did not name is nullptr.
constexpr int kMaxWiringArguments = 10;
using FunctionArgs = std::array<VLM_Fonction*, kMaxWiringArguments>;
using InputArgs = std::array<VLM_Surface*, kMaxWiringArguments>;

class VLM_Box {
 public:
  virtual ~VLM_Box() = default;
  virtual void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs);
  // Everything process would change that outlives the frame (the box's own
  // state, class-level state, the random generator), exactly as process
  // changes it, without necessarily drawing: seeking replays earlier frames
  // through it. By default process itself; `out` may be drawn on or not.
  virtual void advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs);
  // 0 when the parameter text was accepted. A type that rejects it shows its
  // own "Erreur!!!!" message; loading goes on either way.
  virtual int32_t init(const std::string& params);

  // The box type's kContract and kReplay (box_contract.h), through which
  // seeking in author mode decides what to replay; every box type has them
  // by deriving from ContractedBox. nullptr: nothing is known, and every
  // call is replayed in full.
  virtual const BoxContract* contract() const { return nullptr; }
  virtual const ReplayFacts* replayFacts() const { return nullptr; }
  // False when one of the call's switches is off (or missing): the call
  // neither reads nor writes.
  bool switchedOn(const FunctionArgs& functions) const;
  // True only when the call will certainly write every pixel of `out`
  // without reading any of them first: by default, when kReplay says so of
  // a call that passes the contract's opening.
  virtual bool overwritesOutput(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) const;
};
