#pragma once
// What the author mode shows over the picture: a status line (demo time,
// order and row or beat, frame rate, the frame's render time, paused,
// looping, and how many errors and warnings the demo has) and below it the
// findings, errors first, wrapped at word boundaries and scrolled when they
// are longer than the list's room. It is drawn into a copy of the frame, so
// screenshots never contain it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timing/music_position.h"

class VLM_Surface;

struct AuthorStatus {
  double time = 0.0;
  bool module = true;
  MusicPosition position;
  double streamTempo = 0.0;  // beats per minute, for a stream
  double framesPerSecond = 0.0;
  double renderMilliseconds = 0.0;
  bool paused = false;
  bool looping = false;
};

// "t 12.34 s  order 3 row 12  60.0 fps  2.10 ms" (a stream: "beat 45.25"),
// then "  paused" and "  loop" when they hold.
std::string authorStatusLine(const AuthorStatus& status);

// The findings as the overlay shows them: `lines` errors first, the first
// `errors` of them errors and the rest warnings.
struct OverlayFindings {
  std::vector<std::string> lines;
  size_t errors = 0;
  size_t warnings() const { return lines.size() - errors; }
};

// How the list is shown: hidden (the counts stay in the status line), and
// the first wrapped line on view.
struct FindingsView {
  bool listShown = true;
  size_t firstLine = 0;
};

// Wrapped lines of the list on view at once.
constexpr size_t kMaxFindingLines = 12;

// The findings cut into lines of the picture's width at word boundaries.
std::vector<std::string> wrappedFindingLines(const OverlayFindings& findings);
// The largest useful FindingsView::firstLine for these findings.
size_t lastFindingScroll(const OverlayFindings& findings);

// The frame with the status line at the top and the findings below it:
// 512 x 256 pixels.
void composeAuthorPicture(const VLM_Surface& screen, const std::string& status, const OverlayFindings& findings,
                          const FindingsView& view, std::vector<uint32_t>& picture);
