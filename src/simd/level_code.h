#pragma once
// Code for one instruction-set level lives in a file of its own, between
//
//   VELMOR_LEVEL_BEGIN(Avx2)
//   ...
//   VELMOR_LEVEL_END(Avx2)
//
// with one of the levels Sse2, Avx2 or Avx512. The pair compiles what lies
// between for that level (no global -m flags anywhere) and opens the
// level's namespace (sse2, avx2, avx512). The namespace matters: two inline
// helpers of the same name compiled for two levels would otherwise be
// merged by the linker, and a baseline caller could end up running AVX2.
//
// Include every header before VELMOR_LEVEL_BEGIN: only the kernel's own
// code is compiled for the level, never the standard library's.
//
// The level code exists on x86-64 only (VELMOR_X86); elsewhere the kernels
// keep their plain and scalar entries.
//
// Avx2 means AVX2 with FMA, Avx512 adds F, BW, DQ and VL: the same sets
// cpu_features reports as those levels. Fused multiply-adds are only ever
// written out as intrinsics; the compiler never contracts a * b + c
// (-ffp-contract=off holds inside the regions too).

#if defined(__x86_64__)
#define VELMOR_X86 1
#include <immintrin.h>
#endif

#define VELMOR_LEVEL_BEGIN(level) VELMOR_LEVEL_BEGIN_##level
#define VELMOR_LEVEL_END(level) VELMOR_LEVEL_END_##level

// SSE2 is part of x86-64 itself: only the namespace.
#define VELMOR_LEVEL_BEGIN_Sse2 namespace sse2 {
#define VELMOR_LEVEL_END_Sse2 }

#if defined(__clang__)
#define VELMOR_LEVEL_BEGIN_Avx2                                                                         \
  _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)") namespace avx2 {
#define VELMOR_LEVEL_END_Avx2 } _Pragma("clang attribute pop")
#define VELMOR_LEVEL_BEGIN_Avx512                                                                       \
  _Pragma("clang attribute push(__attribute__((target(\"avx2,fma,avx512f,avx512bw,avx512dq,avx512vl\"))), \
           apply_to = function)") namespace avx512 {
#define VELMOR_LEVEL_END_Avx512 } _Pragma("clang attribute pop")
#else
#define VELMOR_LEVEL_BEGIN_Avx2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")") namespace avx2 {
#define VELMOR_LEVEL_END_Avx2 } _Pragma("GCC pop_options")
// GCC 12 warns that the placeholder operands inside its own AVX-512
// intrinsics may be used uninitialised once they are inlined; they are not.
#define VELMOR_LEVEL_BEGIN_Avx512                                                                   \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma,avx512f,avx512bw,avx512dq,avx512vl\")") \
      _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")    \
          _Pragma("GCC diagnostic ignored \"-Wuninitialized\"") namespace avx512 {
#define VELMOR_LEVEL_END_Avx512 } _Pragma("GCC diagnostic pop") _Pragma("GCC pop_options")
#endif
