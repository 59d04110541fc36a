// The vector tiers' loop, written once for both widths. Included inside a
// level region, after that level's `Width`: the vector of doubles
// (Width::Doubles, Width::kLanes lanes) and one intrinsic per operation, so
// that both levels run the plain loop's operations a lane per particle.
// No include guard: each level compiles its own copy in its namespace.

// Particles first .. first + lanes - 1 (lanes <= kLanes); the lanes beyond
// repeat the last particle and are not written back.
inline void pullLanes(const float* positions, int32_t first, int32_t lanes, const float* attractors,
                      int32_t attractorCount, double* forces) {
  alignas(64) double px[Width::kLanes], py[Width::kLanes], pz[Width::kLanes];
  for (int32_t lane = 0; lane < Width::kLanes; ++lane) {
    const float* p = positions + 3 * (first + (lane < lanes ? lane : lanes - 1));
    px[lane] = p[0];
    py[lane] = p[1];
    pz[lane] = p[2];
  }
  const Width::Doubles x = Width::load(px), y = Width::load(py), z = Width::load(pz);
  const Width::Doubles one = Width::broadcast(1.0);
  Width::Doubles forceX = Width::broadcast(0.0), forceY = forceX, forceZ = forceX;
  for (int32_t j = 0; j < attractorCount; ++j) {
    const Width::Doubles dx = Width::sub(Width::broadcast(attractors[3 * j]), x);
    const Width::Doubles dy = Width::sub(Width::broadcast(attractors[3 * j + 1]), y);
    const Width::Doubles dz = Width::sub(Width::broadcast(attractors[3 * j + 2]), z);
    const Width::Doubles r2 =
        Width::add(Width::add(Width::mul(dx, dx), Width::mul(dy, dy)), Width::mul(dz, dz));
    const Width::Doubles weight = Width::roundedToFloat(Width::div(one, Width::mul(r2, r2)));
    forceX = Width::add(forceX, Width::mul(dx, weight));
    forceY = Width::add(forceY, Width::mul(dy, weight));
    forceZ = Width::add(forceZ, Width::mul(dz, weight));
  }
  Width::store(px, forceX);
  Width::store(py, forceY);
  Width::store(pz, forceZ);
  for (int32_t lane = 0; lane < lanes; ++lane) {
    double* f = forces + 3 * (first + lane);
    f[0] = px[lane];
    f[1] = py[lane];
    f[2] = pz[lane];
  }
}

inline void pullAll(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                    double* forces) {
  for (int32_t first = 0; first < count; first += Width::kLanes) {
    const int32_t lanes = count - first < Width::kLanes ? count - first : Width::kLanes;
    pullLanes(positions, first, lanes, attractors, attractorCount, forces);
  }
}
