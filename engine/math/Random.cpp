/*
 * Expands one seed into two state words that each draw advances, with integer and float ranges
 * built on that draw.
 */
#include "engine/math/Random.h"

namespace kx {

static uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Successive mixes give two different words, so the state is never all zero, which would yield
// only zeros.
void Random::Seed(uint64_t seed) {
  state_[0] = SplitMix(seed);
  state_[1] = SplitMix(seed);
}

uint32_t Random::NextU32() {
  // xorshift128+
  uint64_t s1 = state_[0];
  const uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

int Random::Range(int lo, int hi) {
  // An empty range consumes no draw.
  if (hi <= lo) return lo;
  uint32_t span = static_cast<uint32_t>(hi - lo);
  return lo + static_cast<int>(NextU32() % span);
}

// The largest draws round up to give exactly 1.
float Random::Value() { return static_cast<float>(NextU32()) / 4294967295.0f; }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

Random& Random::Global() {
  static Random r;
  return r;
}

}  // namespace kx
