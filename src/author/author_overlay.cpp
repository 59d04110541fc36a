#include "author/author_overlay.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/bitmap_font.h"
#include "raster/VLM_Surface.h"

namespace {

constexpr int32_t kWidth = 512;
constexpr int32_t kHeight = 256;
constexpr int32_t kLineHeight = kGlyphHeight + 3;
constexpr size_t kCharsPerLine = (kWidth - 4) / kGlyphAdvance;
constexpr uint32_t kStatusInk = 0x0000FFFFu;   // cyan, as the engine's own overlay
constexpr uint32_t kFindingInk = 0x00FF6060u;  // errors in red
constexpr uint32_t kPaper = 0x00000000u;

void band(std::vector<uint32_t>& picture, int32_t y, int32_t rows) {
  const int32_t end = std::min(kHeight, y + rows);
  for (int32_t row = std::max(0, y); row < end; ++row) {
    std::fill_n(picture.begin() + static_cast<ptrdiff_t>(row) * kWidth, kWidth, kPaper);
  }
}

}  // namespace

std::string authorStatusLine(const AuthorStatus& status) {
  char text[160];
  int at = std::snprintf(text, sizeof text, "t %.2f s  ", status.time);
  if (status.module) {
    at += std::snprintf(text + at, sizeof text - at, "order %d row %d  ", status.position.pattern,
                        status.position.row);
  } else {
    at += std::snprintf(text + at, sizeof text - at, "beat %.2f  ", status.time * status.streamTempo / 60.0);
  }
  std::snprintf(text + at, sizeof text - at, "%.1f fps  %.2f ms%s%s", status.framesPerSecond,
                status.renderMilliseconds, status.paused ? "  paused" : "", status.looping ? "  loop" : "");
  return text;
}

void composeAuthorPicture(const VLM_Surface& screen, const std::string& status,
                          const std::vector<std::string>& findings, std::vector<uint32_t>& picture) {
  picture.resize(static_cast<size_t>(kWidth) * kHeight);
  if (screen.pixels != nullptr && screen.hasSize(kWidth, kHeight)) {
    std::memcpy(picture.data(), screen.pixels, picture.size() * sizeof(uint32_t));
  } else {
    std::fill(picture.begin(), picture.end(), kPaper);
  }
  band(picture, 0, kLineHeight);
  drawText(picture.data(), kWidth, kHeight, 2, 2, status, kStatusInk, 1);

  std::vector<std::string> lines;
  for (const std::string& finding : findings) {
    for (size_t at = 0; at < finding.size(); at += kCharsPerLine) lines.push_back(finding.substr(at, kCharsPerLine));
  }
  if (lines.size() > kMaxFindingLines) {
    const size_t hidden = lines.size() - (kMaxFindingLines - 1);
    lines.resize(kMaxFindingLines - 1);
    lines.push_back("... " + std::to_string(hidden) + " more lines");
  }
  int32_t y = kLineHeight + 2;
  band(picture, y, static_cast<int32_t>(lines.size()) * kLineHeight + (lines.empty() ? 0 : 2));
  for (const std::string& line : lines) {
    drawText(picture.data(), kWidth, kHeight, 2, y + 2, line, kFindingInk, 1);
    y += kLineHeight;
  }
}
