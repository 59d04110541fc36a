/*
 * Brings a script to the state just before a target time in three passes over the same frames and
 * calls. The first notes in `plan` which calls are switched on and which overwrite their output,
 * the second goes backward and turns those notes into skip, draw or advance, and the third carries
 * them out. Both forward passes call beginFrame with the same times, because the plan holds only
 * if the function values come out the same.
 */
#include "author/seek_replay.h"

#include <unordered_map>
#include <vector>

#include "author/replay_traits.h"
#include "script/VLM_Script.h"
#include "timing/MusicSource.h"

namespace {

// Per call and frame: what the first pass found, then what to do.
enum CallPlan : uint8_t { kSkip = 0, kOverwrites = 1, kSwitchedOn = 2, kDraw = 4, kAdvance = 8 };

}  // namespace

ReplayCount replayBefore(VLM_Script& script, VLM_Surface& screen, double target, MusicSource& clock) {
  ReplayCount count;
  // Counted with replayFrameTime itself, so that rounding to float cannot make the count disagree
  // with the times replayed. A target of 0.05 gives 3 frames, at 0, 1/60 and 2/60; a target of 0
  // gives none.
  int64_t frames = 0;
  while (static_cast<double>(replayFrameTime(frames)) < target) ++frames;
  count.frames = frames;
  const std::vector<WiredCall> calls = script.wiredCalls(screen);
  if (frames == 0 || calls.empty()) return count;

  // Surfaces by number: the screen, then the script's in order.
  std::unordered_map<const VLM_Surface*, int32_t> numberOf;
  numberOf[&screen] = 0;
  for (size_t i = 0; i < script.surfaceCount(); ++i) numberOf.emplace(script.surfaceAt(i), static_cast<int32_t>(i + 1));
  std::vector<ReplayTraits> traits;
  for (const WiredCall& call : calls) traits.push_back(replayTraitsOf(*call.box));

  const size_t width = calls.size();
  // One byte for each call of each frame, a row of `width` bytes per frame.
  std::vector<uint8_t> plan(static_cast<size_t>(frames) * width, kSkip);

  for (int64_t k = 0; k < frames; ++k) {
    script.beginFrame(replayFrameTime(k), &clock);
    for (size_t j = 0; j < width; ++j) {
      const WiredCall& call = calls[j];
      if (!switchedOn(traits[j], call.functions)) continue;
      const auto overwrites = traits[j].overwritesOutput;
      const bool whole = overwrites != nullptr && overwrites(*call.out, call.functions, call.inputs);
      plan[static_cast<size_t>(k) * width + j] = whole ? kSwitchedOn | kOverwrites : kSwitchedOn;
    }
  }

  // Backward: which surfaces a later call still reads. A switched-off call
  // does nothing at all and is skipped. After the last
  // replayed frame every one is, since the frames that follow may read any.
  std::vector<uint8_t> read(script.surfaceCount() + 1, 1);
  for (int64_t k = frames - 1; k >= 0; --k) {
    for (size_t j = width; j-- > 0;) {
      const WiredCall& call = calls[j];
      uint8_t& step = plan[static_cast<size_t>(k) * width + j];
      const int32_t out = numberOf.at(call.out);
      const bool pixelsNeeded = read[out] != 0;
      // A call whose output is not read later still has to run if it keeps state.
      if ((step & kSwitchedOn) == 0 || (!pixelsNeeded && !traits[j].keepsState)) {
        step = kSkip;
        continue;
      }
      const bool overwrites = (step & kOverwrites) != 0;
      step = pixelsNeeded ? kDraw : kAdvance;
      // Cleared before the inputs are marked, so an output that is also an input stays needed. If
      // a frame only clears the screen and then draws a stateless box on it, both calls run in the
      // last replayed frame and neither in the earlier ones.
      if (overwrites) read[out] = 0;
      if (pixelsNeeded || traits[j].stateFromPixels) {
        for (const VLM_Surface* input : call.inputs) {
          if (input != nullptr) read[numberOf.at(input)] = 1;
        }
        // Pixels the call may leave untouched or read come from earlier calls, so those are still
        // needed.
        if (!overwrites) read[out] = 1;
      }
    }
  }

  for (int64_t k = 0; k < frames; ++k) {
    script.beginFrame(replayFrameTime(k), &clock);
    for (size_t j = 0; j < width; ++j) {
      const WiredCall& call = calls[j];
      const uint8_t step = plan[static_cast<size_t>(k) * width + j];
      if (step == kDraw) {
        call.box->process(*call.out, call.functions, call.inputs);
        ++count.drawn;
      } else if (step == kAdvance) {
        call.box->advanceState(*call.out, call.functions, call.inputs);
        ++count.advanced;
      }
    }
  }
  // Skipped calls count too.
  count.calls = frames * static_cast<int64_t>(width);
  return count;
}
