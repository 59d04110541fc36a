// The double-double series of the vector tiers, written once for every
// width. Included inside a level region, after that level's `Width`: the
// vector types and the operations on them, each one intrinsic, so that the
// two levels run the very same operations four or eight lanes at a time
// (and hi, lo and the lanes left to the scalar function agree); the plain
// tier includes it after a one-lane `Width` of plain doubles and std::fma.
//
// Width::Doubles, Width::Words   vectors of doubles and of 64-bit words;
// Width::Lanes                   a choice of lanes (sign bits or a mask);
// Width::LaneBits, kLanes        a choice as bits, kLanes per vector.
// No include guard: each level compiles its own copy in its namespace.

// The sine's coefficient in lanes not in `cosineLanes`, the cosine's in
// the others.
inline Width::Doubles pick(Width::Lanes cosineLanes, const Coefficient& c) {
  return Width::blend(cosineLanes, Width::constant(c.sine), Width::constant(c.cosine));
}

// sin x (quadrantShift 0) or cos x (quadrantShift 1) of kVectors vectors of
// arguments as hi + lo; returns the lanes (bit Width::kLanes * j + i for
// lane i of vector j) whose double-double is not to be used (see
// doubleDoubleFour in vector_trig.h). Each step is written once for all
// vectors.
template <int32_t kVectors>
inline Width::LaneBits evaluateVectors(const Width::Doubles (&x)[kVectors], Width::Words quadrantShift,
                                       Width::Doubles (&hi)[kVectors], Width::Doubles (&lo)[kVectors]) {
  Width::Doubles k[kVectors], rh[kVectors], rl[kVectors], z[kVectors], zl[kVectors];
  Width::Words quadrant[kVectors];
  Width::Lanes cosineLanes[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const Width::Doubles shifted =
        Width::fmadd(x[j], Width::constant(kTwoOverPiSplat), Width::constant(kRoundingShiftSplat));
    k[j] = Width::sub(shifted, Width::constant(kRoundingShiftSplat));
    quadrant[j] = Width::addWords(Width::wordsOf(shifted), quadrantShift);
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const Width::Doubles exact = Width::fnmadd(k[j], Width::constant(kHalfPi1Splat), x[j]);
    const Width::Doubles second = Width::mul(k[j], Width::constant(kHalfPi2Splat));
    // |exact| > |second| in every lane that is used (|r| >= 2^-12 there).
    rh[j] = Width::sub(exact, second);
    rl[j] = Width::sub(Width::sub(exact, rh[j]), second);
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    // Odd quadrants take the cosine series.
    cosineLanes[j] = Width::oddLanes(quadrant[j]);
    z[j] = Width::mul(rh[j], rh[j]);
    zl[j] = Width::fmadd(Width::add(rh[j], rh[j]), rl[j], Width::fmsub(rh[j], rh[j], z[j]));
  }
  Width::Doubles ah[kVectors], al[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) ah[j] = pick(cosineLanes[j], kTail[kTailTerms - 1]);
  for (int32_t i = kTailTerms - 2; i >= 0; --i) {
    _Pragma("GCC unroll 4")
    for (int32_t j = 0; j < kVectors; ++j) ah[j] = Width::fmadd(ah[j], z[j], pick(cosineLanes[j], kTail[i]));
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    // a = c7 + z * a (c6 for the cosine): z times the tail is below 2^-18
    // of the value, so its rounding does not count.
    const Width::Doubles ph = Width::mul(z[j], ah[j]);
    const Width::Doubles ch = pick(cosineLanes[j], kLeadHi[2]);
    const Width::Doubles sh = Width::add(ch, ph);
    al[j] = Width::add(Width::add(Width::sub(ch, sh), ph), pick(cosineLanes[j], kLeadLo[2]));
    ah[j] = sh;
  }
  for (int32_t i = 1; i >= 0; --i) {
    _Pragma("GCC unroll 4")
    for (int32_t j = 0; j < kVectors; ++j) {
      // a = c + z * a; |c| is well above |z * a| for every step.
      const Width::Doubles ph = Width::mul(z[j], ah[j]);
      const Width::Doubles pl =
          Width::add(Width::fmsub(z[j], ah[j], ph), Width::fmadd(z[j], al[j], Width::mul(zl[j], ah[j])));
      const Width::Doubles ch = pick(cosineLanes[j], kLeadHi[i]);
      const Width::Doubles cl = pick(cosineLanes[j], kLeadLo[i]);
      const Width::Doubles sh = Width::add(ch, ph);
      al[j] = Width::add(Width::add(Width::sub(ch, sh), ph), Width::add(cl, pl));
      ah[j] = sh;
    }
  }
  Width::LaneBits unusable = 0;
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    // The leading term and the factor before the series: r and r z for the
    // sine, 1 and z for the cosine.
    const Width::Doubles lead = Width::blend(cosineLanes[j], rh[j], Width::constant(kOne));
    const Width::Doubles leadLow = Width::blend(cosineLanes[j], rl[j], Width::zero());
    const Width::Doubles mh = Width::mul(lead, z[j]);
    const Width::Doubles ml =
        Width::fmadd(leadLow, z[j], Width::fmadd(lead, zl[j], Width::fmsub(lead, z[j], mh)));
    const Width::Doubles dh = Width::mul(mh, ah[j]);
    const Width::Doubles dl =
        Width::add(Width::fmsub(mh, ah[j], dh), Width::fmadd(mh, al[j], Width::mul(ml, ah[j])));

    const Width::Doubles yh = Width::add(lead, dh);
    const Width::Doubles yl = Width::add(Width::add(Width::sub(lead, yh), dh), Width::add(dl, leadLow));
    const Width::Doubles h = Width::add(yh, yl);
    const Width::Doubles l = Width::sub(yl, Width::sub(h, yh));
    // Quadrants 2 and 3 negate.
    const Width::Doubles negate = Width::signOfSecondBit(quadrant[j]);
    hi[j] = Width::flipSigns(h, negate);
    lo[j] = Width::flipSigns(l, negate);

    const Width::Lanes outside =
        Width::notBelowOrEqual(Width::magnitude(x[j]), Width::constant(kLargestArgumentSplat));
    const Width::Lanes nearZero = Width::below(Width::magnitude(rh[j]), Width::constant(kSmallestSineArgumentSplat));
    // The cosine lanes are never near a zero of theirs.
    unusable |= Width::bitsOf(Width::either(outside, Width::butNot(nearZero, cosineLanes[j]))) << (Width::kLanes * j);
  }
  return unusable;
}

// The lanes whose hi is not surely the nearest double: those
// evaluateVectors rules out and those where hi + lo, widened by the error
// bound, is not within kUlpFraction of the spacing between hi and the next
// double towards zero (the smaller spacing when hi is a power of two).
template <int32_t kVectors>
inline Width::LaneBits lanesForTheScalar(const Width::Doubles (&x)[kVectors], Width::Words quadrantShift,
                                         Width::Doubles (&hi)[kVectors]) {
  Width::Doubles lo[kVectors];
  Width::LaneBits scalar = evaluateVectors<kVectors>(x, quadrantShift, hi, lo);
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const Width::Doubles magnitude = Width::magnitude(hi[j]);
    const Width::Doubles below = Width::previous(magnitude);
    const Width::Doubles spacing = Width::sub(magnitude, below);
    const Width::Doubles reach = Width::fmadd(magnitude, Width::constant(kErrorBoundSplat), Width::magnitude(lo[j]));
    const Width::Lanes safe = Width::below(reach, Width::mul(spacing, Width::constant(kUlpFractionSplat)));
    scalar |= Width::bitsNotOf(safe) << (Width::kLanes * j);
  }
  return scalar;
}
