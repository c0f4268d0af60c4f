/*
 * Paints a night sky of gas clouds and scattered stars from a seed. Noise holds random values for
 * lattice points, blends between them and sums ever finer copies; MakeSky uses three such fields
 * for the cloud's shape, its colour and the dust that thins it. Gas pixels are assigned while
 * stars are added to what is there, so the stars must come last. AddStars also works alone, on a
 * picture already painted.
 */
#include "sky.h"

#include <algorithm>
#include <cmath>

#include "model/numeric.h"
#include "rng.h"

namespace vumo::datagen {
namespace {

// A blend curve with zero slope at both ends, so neighbouring lattice squares join without a
// crease; 0, 0.5 and 1 map to themselves.
double Fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// A star's light at squared distance d2 from its centre: a soft disc that falls off like a
// rational bell, cheap and exactly reproducible.
double Bell(double d2, double radius) {
    // The light is 1 at the centre, 1/8 at one radius and 1/17576 at five, about where DrawStar's
    // square ends.
    const double q = 1.0 + d2 / (radius * radius);
    return 1.0 / (q * q * q);
}

Colour StarTint(Rng& rng) {
    const double pick = rng.Unit();
    if (pick < 0.45) return Rgb(225, 235, 255);  // blue-white
    if (pick < 0.75) return Rgb(255, 255, 255);
    if (pick < 0.92) return Rgb(255, 240, 200);  // yellow
    return Rgb(255, 200, 160);                   // orange
}

void DrawStar(Picture& picture, double cx, double cy, double radius, double brightness, Colour tint,
              bool spikes) {
    const int reach = TruncateTowardZero(radius * 5) + 2;
    const int x0 = TruncateTowardZero(cx);
    const int y0 = TruncateTowardZero(cy);
    for (int y = y0 - reach; y <= y0 + reach; ++y) {
        for (int x = x0 - reach; x <= x0 + reach; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            picture.Add(x, y, tint * (brightness * Bell(dx * dx + dy * dy, radius)));
        }
    }
    if (!spikes) return;
    const int length = TruncateTowardZero(radius * 14);
    for (int d = -length; d <= length; ++d) {
        // Falls from 1 at the centre to 1 / (length + 1) at the tips; the centre pixel gets light
        // from both arms.
        const double fall = 1.0 - std::abs(d) / static_cast<double>(length + 1);
        const double light = brightness * 0.35 * fall * fall;
        picture.Add(x0 + d, y0, tint * light);
        picture.Add(x0, y0 + d, tint * light);
    }
}

}  // namespace

Noise::Noise(uint64_t seed) {
    Rng rng(seed);
    for (int i = 0; i < 256; ++i) {
        perm_[i] = static_cast<uint8_t>(i);
        values_[i] = rng.Unit();
    }
    // Shuffles from the end; Below(i + 1) can return i, so an entry may stay where it is.
    for (int i = 255; i > 0; --i)
        std::swap(perm_[i], perm_[rng.Below(static_cast<uint32_t>(i + 1))]);
    // The second copy lets Lattice add two numbers of up to 255 and index as far as 510 without
    // wrapping.
    for (int i = 0; i < 256; ++i) perm_[256 + i] = perm_[i];
}

double Noise::Lattice(int x, int y) const {
    return values_[perm_[perm_[x & 255] + (y & 255)]];
}

double Noise::Smooth(double x, double y) const {
    // Floor comes first because truncation alone would round negative coordinates up: -0.3 belongs
    // to square -1, with a fraction of 0.7.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = TruncateTowardZero(fx);
    const int iy = TruncateTowardZero(fy);
    const double tx = Fade(x - fx);
    const double ty = Fade(y - fy);
    const double top = Lattice(ix, iy) + (Lattice(ix + 1, iy) - Lattice(ix, iy)) * tx;
    const double bottom =
        Lattice(ix, iy + 1) + (Lattice(ix + 1, iy + 1) - Lattice(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

double Noise::Fractal(double x, double y, int octaves) const {
    double sum = 0;
    double weight = 0;
    double amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += Smooth(x, y) * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
        x = x * 2 + 17.31;
        y = y * 2 + 5.77;
    }
    // Dividing by the summed weights, 1.75 for three octaves, keeps the result between 0 and 1;
    // octaves must be at least 1.
    return sum / weight;
}

void AddStars(Picture& picture, uint64_t seed, int count, double brightness) {
    Rng rng(seed);
    for (int s = 0; s < count; ++s) {
        const double x = rng.Range(0, picture.width);
        const double y = rng.Range(0, picture.height);
        const double kind = rng.Unit();
        const Colour tint = StarTint(rng);
        // The shares are 82, 17.4 and 0.6 percent, so of MakeSky's 2600 stars about 16 get spikes.
        if (kind < 0.82) {
            // Faint dust of single-pixel stars.
            DrawStar(picture, x, y, 0.35, brightness * rng.Range(0.15, 0.6), tint, false);
        } else if (kind < 0.994) {
            DrawStar(picture, x, y, rng.Range(0.5, 0.9), brightness * rng.Range(0.5, 1.0), tint,
                     false);
        } else {
            DrawStar(picture, x, y, rng.Range(1.0, 1.6), brightness * rng.Range(0.9, 1.4), tint,
                     true);
        }
    }
}

Picture MakeSky(int width, int height, uint64_t seed) {
    Picture sky(width, height);
    const Noise shape(seed ^ 0x1111);
    const Noise tone(seed ^ 0x2222);
    const Noise dust(seed ^ 0x3333);
    const Colour deepTop = Rgb(2, 3, 12);
    const Colour deepBottom = Rgb(8, 10, 30);
    const Colour violet = Rgb(120, 50, 150);
    const Colour teal = Rgb(30, 90, 150);
    const Colour rose = Rgb(170, 60, 100);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = x / 150.0;
            const double v = y / 150.0;
            // A band of cloud running diagonally, broken up by the noise.
            const double band = 1.0 - std::min(1.0, std::abs((x - y * 0.8) - 60.0) / 520.0);
            // Noise below 0.36 leaves clear sky, and from about 0.67 up the cloud is full.
            const double cloud = std::clamp((shape.Fractal(u, v, 6) - 0.36) * 3.2, 0.0, 1.0);
            const double lanes =
                std::clamp((dust.Fractal(u * 2.1, v * 2.1, 4) - 0.35) * 2.0, 0.0, 1.0);
            // The lanes dim the gas to 35 percent at most: cloud 0.5 in mid-band with lanes 0
            // gives 0.25 * 0.35 = 0.0875.
            const double density = cloud * cloud * band * (0.35 + 0.65 * lanes);
            const double hue = tone.Fractal(u * 0.7, v * 0.7, 3);
            // Both branches give violet at a hue of 0.5, so the colours meet without a seam.
            const Colour gas =
                hue < 0.5 ? Mix(teal, violet, hue * 2) : Mix(violet, rose, hue * 2 - 1);
            sky.At(x, y) =
                Mix(deepTop, deepBottom, y / static_cast<double>(height)) + gas * (0.42 * density);
        }
    }
    AddStars(sky, seed ^ 0x4444, 2600, 1.0);
    return sky;
}

}  // namespace vumo::datagen
