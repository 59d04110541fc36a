#pragma once
// What the vector tiers of the blur loops share, compiled for no particular
// level: how much of a 32-bit weight the products need, and the sizes that
// get loops of their own.

#include <cstdint>
#include <type_traits>

namespace blur_loops {

// How much of a 32-bit weight the products need.
enum class Span {
  kNarrow,    // every weight below 65536: no high halves
  kModerate,  // every weight below 2^22: no 32-bit wrap, sums stay below 32768
  kFull,      // anything, with 32-bit wrap-around and the unsigned clamp
};

inline Span spanOf(uint32_t weight) {
  if (weight <= 0xFFFFu) return Span::kNarrow;
  if (weight < (1u << 22)) return Span::kModerate;
  return Span::kFull;
}

inline Span widerSpan(Span a, Span b) { return static_cast<int>(a) > static_cast<int>(b) ? a : b; }

// The widest span among a row of per-column weights.
inline Span spanOfAll(const uint32_t* weights, int32_t width) {
  Span span = Span::kNarrow;
  for (int32_t x = 0; x < width; ++x) span = widerSpan(span, spanOf(weights[x]));
  return span;
}

// Calls body with the span as a compile-time constant.
template <class Body>
void withSpan(Span span, Body body) {
  switch (span) {
    case Span::kNarrow:
      body(std::integral_constant<Span, Span::kNarrow>{});
      break;
    case Span::kModerate:
      body(std::integral_constant<Span, Span::kModerate>{});
      break;
    case Span::kFull:
      body(std::integral_constant<Span, Span::kFull>{});
      break;
  }
}

// Per-column weights for up to this many columns live on the stack; wider
// surfaces take the plain column loop.
constexpr int32_t kMaxVectorColumns = 512;
// The blur boxes' grid width, which gets a row loop of its own.
constexpr int32_t kFrameWidth = 512;

}  // namespace blur_loops
