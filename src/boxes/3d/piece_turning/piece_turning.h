#pragma once
// The explosion's pieces turned and their corners projected, all pieces of
// a frame at once. Every array is in lanes, one entry per piece, for
// `count` pieces (a multiple of 8):
//   cosines, sines   [axis * count + piece], the three turning angles'
//                    (alpha, beta, gamma), rounded to floats;
//   whole            [(3 * corner + axis) * count + piece], the corners'
//                    offsets from the piece's centre, in whole pixels;
//   positions        [axis * count + piece], the pieces' centres;
//   screen (out)     [(2 * corner + axis) * count + piece], the turned
//                    corners' screen positions;
//   drawable (out)   [piece], 1 when every corner lies farther than 10
//                    units from the eye and strictly inside the guard band
//                    around the frame, else 0.
// A piece's screen entries are only defined where it is drawable.
//
// Tiers: Plain (piece_turning_plain.cpp, one piece and one corner at a
// time), Sse2 (the three corners of a piece projected side by side), Avx2
// (eight pieces at a time). Each forms every product, quotient and sum of
// the plain tier in the same order, so they give the same floats.

#include <cstdint>

#include "simd/kernel_table.h"

namespace piece_turning {

void turnPieces(const float* cosines, const float* sines, const float* whole, const float* positions, int32_t count,
                float* screen, uint8_t* drawable);

using TurnPiecesEntry = void (*)(const float* cosines, const float* sines, const float* whole,
                                 const float* positions, int32_t count, float* screen, uint8_t* drawable);
void turnPiecesPlain(const float* cosines, const float* sines, const float* whole, const float* positions,
                     int32_t count, float* screen, uint8_t* drawable);
namespace sse2 {
void turnPiecesSse2(const float* cosines, const float* sines, const float* whole, const float* positions,
                    int32_t count, float* screen, uint8_t* drawable);
}
namespace avx2 {
void turnPiecesAvx2(const float* cosines, const float* sines, const float* whole, const float* positions,
                    int32_t count, float* screen, uint8_t* drawable);
}
const simd::KernelTable<TurnPiecesEntry>& turnPiecesTable();

}  // namespace piece_turning
