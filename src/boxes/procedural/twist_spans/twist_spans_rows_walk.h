// Included once per tier (inside the level region of a vector tier, which
// compiles its own copy): the walk over a frame's rows, with the tier's
// Steps (placeSamples, placeSpans, spread, shade) doing the work.

// Rows of the frame, with g and ro of each row worked out beforehand.
template <class Steps>
[[gnu::always_inline]] inline void drawRows(const TwistTables& tables, const FrameAngles& angles,
                                              const double* widths, const int32_t* textureRows, uint32_t* pixels,
                                              const uint32_t* texture) {
  TwistRow row{};
  for (int32_t i = 0; i < 256; ++i) {
    row.i = i;
    row.g = widths[i];
    row.rowBase = (textureRows[i] & 255) * 256;
    Steps::placeSamples(tables, angles, row);
    Steps::placeSpans(angles, row);
    const int32_t* x = row.x;
    uint32_t* line = pixels + static_cast<size_t>(i) * 512;
    // Columns lo .. hi - 1 of span k, minus the columns hideLo .. hideHi - 1,
    // are where it shows.
    const auto drawVisible = [&](int32_t k, int32_t lo, int32_t hi, int32_t hideLo, int32_t hideHi)
                                 __attribute__((always_inline)) {
      for (const auto& [first, end] : {std::pair{lo, std::min(hi, hideLo)}, std::pair{std::max(lo, hideHi), hi}}) {
        if (first < end) Steps::spread(row, k, first, end - first);
      }
    };
    // Samples first .. last of one sweep; returns the range its spans cover.
    const auto walkSweep = [&](int32_t first, int32_t last, int32_t hideLo, int32_t hideHi)
                               __attribute__((always_inline)) {
      int32_t lowest = x[last];
      int32_t highest = x[last];
      for (int32_t k = last; k > first; --k) {
        const int32_t p = x[k - 1];
        if (p < lowest) {
          drawVisible(k, p, lowest, hideLo, hideHi);
          lowest = p;
        } else if (p > highest) {
          drawVisible(k, highest, p, hideLo, hideHi);
          highest = p;
        }
      }
      return std::pair{lowest, highest};
    };
    // Nothing is hidden from the right sweep (columns stay below 512).
    const auto [coveredLo, coveredHi] = walkSweep(angles.rightStart, angles.count - 1, 512, 512);
    const auto [leftLo, leftHi] = walkSweep(0, angles.rightStart - 1, coveredLo, coveredHi);
    // Every column of the two ranges now holds the span that shows there.
    if (leftHi < coveredLo || leftLo > coveredHi) {
      Steps::shade(line, texture, row, leftLo, leftHi);
      Steps::shade(line, texture, row, coveredLo, coveredHi);
    } else {
      Steps::shade(line, texture, row, std::min(leftLo, coveredLo), std::max(leftHi, coveredHi));
    }
  }
}
