/*
 * Draws the author's text over a copy of the frame. Findings are wrapped to the picture's width,
 * and a window of at most kMaxFindingLines rows goes under the status line; when lines are left
 * out above or below, a row of that window says how many. lastFindingScroll and
 * composeAuthorPicture wrap with the same kCharsPerLine, so a scroll position means the same line
 * in both.
 */
#include "author/author_overlay.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/bitmap_font.h"
#include "raster/VLM_Surface.h"

namespace {

constexpr int32_t kWidth = 512;
constexpr int32_t kHeight = 256;
constexpr int32_t kLineHeight = kGlyphHeight + 3;
// Text starts at x = 2 and leaves 2 pixels free on the right, hence the 4.
constexpr size_t kCharsPerLine = (kWidth - 4) / kGlyphAdvance;
constexpr uint32_t kStatusInk = 0x0000FFFFu;   // cyan, as the engine's own overlay
constexpr uint32_t kErrorInk = 0x00FF6060u;    // errors in red
constexpr uint32_t kWarningInk = 0x00FFD040u;  // warnings in amber
constexpr uint32_t kPaper = 0x00000000u;

// Blanks the rows from y on, clipped to the picture, which must already have its full size.
void band(std::vector<uint32_t>& picture, int32_t y, int32_t rows) {
  const int32_t end = std::min(kHeight, y + rows);
  for (int32_t row = std::max(0, y); row < end; ++row) {
    std::fill_n(picture.begin() + static_cast<ptrdiff_t>(row) * kWidth, kWidth, kPaper);
  }
}

// "1 error", "3 warnings".
std::string countText(size_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

std::string authorStatusLine(const AuthorStatus& status) {
  char text[160];
  // The running length in `at` makes each part start on the terminating zero of the one before.
  int at = std::snprintf(text, sizeof text, "t %.2f s  ", status.time);
  if (status.module) {
    at += std::snprintf(text + at, sizeof text - at, "order %d row %d  ", status.position.pattern,
                        status.position.row);
  } else {
    // Beats count from time 0: 21.72 s at 125 beats per minute gives 21.72 * 125 / 60 = 45.25.
    at += std::snprintf(text + at, sizeof text - at, "beat %.2f  ", status.time * status.streamTempo / 60.0);
  }
  std::snprintf(text + at, sizeof text - at, "%.1f fps  %.2f ms%s%s", status.framesPerSecond,
                status.renderMilliseconds, status.paused ? "  paused" : "", status.looping ? "  loop" : "");
  return text;
}

std::vector<std::string> wrappedFindingLines(const OverlayFindings& findings) {
  std::vector<std::string> lines;
  for (const std::string& finding : findings.lines) {
    for (std::string& line : wrapText(finding, kCharsPerLine)) lines.push_back(std::move(line));
  }
  return lines;
}

// At the end of a long list one row goes to the note about the lines above, which leaves 11 for
// findings: 30 wrapped lines give 30 - 11 = 19. Up to 12 lines fit without scrolling and give 0.
size_t lastFindingScroll(const OverlayFindings& findings) {
  const size_t count = wrappedFindingLines(findings).size();
  return count > kMaxFindingLines ? count - (kMaxFindingLines - 1) : 0;
}

void composeAuthorPicture(const VLM_Surface& screen, const std::string& status, const OverlayFindings& findings,
                          const FindingsView& view, std::vector<uint32_t>& picture) {
  picture.resize(static_cast<size_t>(kWidth) * kHeight);
  if (screen.pixels != nullptr && screen.hasSize(kWidth, kHeight)) {
    std::memcpy(picture.data(), screen.pixels, picture.size() * sizeof(uint32_t));
  } else {
    std::fill(picture.begin(), picture.end(), kPaper);
  }
  band(picture, 0, kLineHeight);
  drawText(picture.data(), kWidth, kHeight, 2, 2, status, kStatusInk, 1);
  // The counts stay in the status line's right end, the list shown or not.
  const std::string errors = countText(findings.errors, "error");
  const std::string warnings = countText(findings.warnings(), "warning");
  const int32_t warningsX = kWidth - 2 - textWidth(warnings, 1);
  drawText(picture.data(), kWidth, kHeight, warningsX, 2, warnings, kWarningInk, 1);
  drawText(picture.data(), kWidth, kHeight, warningsX - kGlyphAdvance * 2 - textWidth(errors, 1), 2, errors,
           kErrorInk, 1);
  if (!view.listShown || findings.lines.empty()) return;

  // Each wrapped line keeps the ink of its finding.
  std::vector<std::pair<std::string, uint32_t>> lines;
  for (size_t index = 0; index < findings.lines.size(); ++index) {
    const uint32_t ink = index < findings.errors ? kErrorInk : kWarningInk;
    for (std::string& line : wrapText(findings.lines[index], kCharsPerLine)) lines.emplace_back(std::move(line), ink);
  }
  // firstLine may lie past the end of a list that has become shorter. The clamp also keeps the
  // unsigned lines.size() - first below from wrapping round.
  const size_t first = std::min(view.firstLine, lastFindingScroll(findings));
  std::vector<std::pair<std::string, uint32_t>> shown;
  if (first > 0) shown.emplace_back("... " + std::to_string(first) + " lines above (Page Up)", kStatusInk);
  size_t room = kMaxFindingLines - shown.size();
  if (lines.size() - first > room) --room;  // for the line that says what is below
  const size_t end = std::min(lines.size(), first + room);
  shown.insert(shown.end(), lines.begin() + static_cast<ptrdiff_t>(first), lines.begin() + static_cast<ptrdiff_t>(end));
  if (end < lines.size()) {
    shown.emplace_back("... " + std::to_string(lines.size() - end) + " more lines (Page Down)", kStatusInk);
  }

  int32_t y = kLineHeight + 2;
  // The text sits 2 rows below y, so the band needs 2 rows beyond the lines' own.
  band(picture, y, static_cast<int32_t>(shown.size()) * kLineHeight + 2);
  for (const auto& [line, ink] : shown) {
    drawText(picture.data(), kWidth, kHeight, 2, y + 2, line, ink, 1);
    y += kLineHeight;
  }
}
