/*
 * Draws a frame call by call so that single calls can be left out, and copies a surface's corner
 * into a view. The filtered frame goes through beginFrame and wiredCalls, whose index also selects
 * the entry in `shown`.
 */
#include "author/inspect.h"

#include <algorithm>
#include <cstring>

#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"

void frameShowing(VLM_Script& script, VLM_Surface& screen, MusicSource& clock, double time,
                  const std::vector<uint8_t>& shown) {
  // Done before either path, since neither frameAt nor beginFrame is handed the clock below.
  refreshMusicPosition(clock, time);
  if (shown.empty()) {
    script.frameAt(screen, static_cast<float>(time));
    return;
  }
  script.beginFrame(static_cast<float>(time), nullptr);
  const std::vector<WiredCall> calls = script.wiredCalls(screen);
  for (size_t j = 0; j < calls.size(); ++j) {
    if (j < shown.size() && shown[j] == 0) continue;
    calls[j].box->process(*calls[j].out, calls[j].functions, calls[j].inputs);
  }
}

void viewOfSurface(const VLM_Surface& surface, VLM_Surface& view) {
  view.clear();
  if (surface.pixels == nullptr || view.pixels == nullptr) return;
  const int32_t width = std::min(surface.width, view.width);
  const int32_t height = std::min(surface.height, view.height);
  for (int32_t y = 0; y < height; ++y) {
    // Copied row by row, as the two surfaces may differ in width and each offset needs its own.
    std::memcpy(view.pixels + static_cast<size_t>(y) * view.width, surface.pixels + static_cast<size_t>(y) * surface.width,
                static_cast<size_t>(width) * sizeof(uint32_t));
  }
}
