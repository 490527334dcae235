#pragma once
// Seedable random source. The game draws from the process-wide one so a seed reproduces a run.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx {

class Random {
 public:
  explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  float Value();  // [0, 1]

  template <class T>
  const T* Pick(const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    return &items[static_cast<size_t>(Range(0, static_cast<int>(items.size())))];
  }

  static Random& Global();

 private:
  uint64_t state_[2] = {};
};

}  // namespace kx
