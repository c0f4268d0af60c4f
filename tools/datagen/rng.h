#pragma once
// A small, fully specified pseudo-random generator (SplitMix64), so that every generated file
// comes out the same on every machine and with every standard library.

#include <cstdint>

namespace vumo::datagen {

class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), 53 bits.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

    // Uniform in 0 .. n-1 (n > 0); the tiny modulo bias does not matter for pictures.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

  private:
    uint64_t state_;
};

}  // namespace vumo::datagen
