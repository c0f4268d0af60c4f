#pragma once
// The starry sky behind the scene (600x600) and the star field the other pictures share.

#include <cstdint>

#include "image.h"

namespace vumo::datagen {

inline constexpr int kSkySize = 600;
inline constexpr uint64_t kSkySeed = 0x56554D4F53544552ULL;

// Smooth value noise on a wrapped 256-cell lattice, summed over octaves; result in [0, 1].
class Noise {
  public:
    explicit Noise(uint64_t seed);
    double Fractal(double x, double y, int octaves) const;

  private:
    double Lattice(int x, int y) const;
    double Smooth(double x, double y) const;
    uint8_t perm_[512];
    double values_[256];
};

// The night sky: a dark blue gradient, a faint nebula and stars of many sizes.
Picture MakeSky(int width, int height, uint64_t seed);

// Scatters stars over the picture: count faint ones, with a share of brighter ones.
void AddStars(Picture& picture, uint64_t seed, int count, double brightness);

}  // namespace vumo::datagen
