/*
 * Works out when each wiring line is switched on, by evaluating the script's functions at the
 * replay's frame times without drawing. Lanes and calls are gathered separately and paired by
 * index, so both must list the same lines in the same order. laneOnAt then searches the finished
 * ranges, which are in time order and never overlap.
 */
#include "author/timeline_lanes.h"

#include <algorithm>
#include <cstdint>

#include "author/seek_replay.h"
#include "base/messages.h"
#include "script/VLM_Script.h"
#include "script/box_contract.h"

std::vector<WiringLane> computeLanes(VLM_Script& script, VLM_Surface& screen, MusicSource& clock, double length) {
  std::vector<WiringLane> lanes;
  std::vector<WiredCall> calls;
  try {
    calls = script.wiredCalls(screen);
  } catch (const EngineStop&) {
    return lanes;
  }
  // The lines that run a box, as wiredCalls found them, with their places.
  script.readWiring(screen, [&](size_t lineAt, const WiringLine& parsed) {
    if (parsed.skipped || parsed.boxObject == nullptr || parsed.outSurface == nullptr) return;
    const std::string& text = script.text();
    // On a last line without a newline, find returns npos and min turns it into the text's end.
    const size_t end = std::min(text.find('\n', lineAt), text.size());
    lanes.push_back(WiringLane{lineAt, text.substr(lineAt, end - lineAt), {}});
  });
  // Unequal counts would pair lanes with the wrong calls, so no lanes are returned.
  if (lanes.size() != calls.size()) return {};

  // A box without a contract has no switches: it is on whenever it runs.
  std::vector<Slots> switches;
  switches.reserve(calls.size());
  for (const WiredCall& call : calls) {
    const BoxContract* contract = call.box->contract();
    switches.push_back(contract != nullptr ? contract->switches : Slots{});
  }
  std::vector<uint8_t> wasOn(calls.size(), 0);
  for (int64_t k = 0;; ++k) {
    const double time = replayFrameTime(k);
    if (time >= length) break;
    script.beginFrame(static_cast<float>(time), &clock);
    const double next = replayFrameTime(k + 1);
    for (size_t j = 0; j < calls.size(); ++j) {
      const bool on = switchesOn(calls[j].functions, switches[j]);
      std::vector<TimeRange>& ranges = lanes[j].on;
      if (on && wasOn[j] != 0) {
        // A range exists here because wasOn is set only after one was pushed. On in frames 3, 4
        // and 5 gives a single range from 3/60 to 6/60.
        ranges.back().end = next;
      } else if (on) {
        ranges.push_back(TimeRange{time, next});
      }
      wasOn[j] = on ? 1 : 0;
    }
  }
  return lanes;
}

bool laneOnAt(const WiringLane& lane, double time) {
  // Finds the first range that starts after `time`; only the one before it can contain it. The end
  // is excluded: with ranges 1 to 2 and 3 to 4, time 2 is off and time 3 is on.
  const auto after = std::upper_bound(lane.on.begin(), lane.on.end(), time,
                                      [](double t, const TimeRange& range) { return t < range.start; });
  return after != lane.on.begin() && time < std::prev(after)->end;
}
