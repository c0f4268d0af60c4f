#pragma once
// Pictures in linear-ish RGB doubles (0 to 1) and their conversion to the game's raw images:
// RGB565, 16 bits a pixel, least significant byte first, rows top down, no header.

#include <cstdint>
#include <string>
#include <vector>

namespace vumo::datagen {

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

inline Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Colour operator*(Colour a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}
inline Colour Mix(Colour a, Colour b, double t) {
    return a * (1 - t) + b * t;
}
inline Colour Rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Colour& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Adds light at (x, y); positions outside the picture are ignored.
    void Add(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < width && y < height) At(x, y) = At(x, y) + c;
    }
};

// RGB565 words with an ordered dither, so that faint gradients do not break into bands.
std::vector<uint16_t> ToRgb565(const Picture& picture);

// The words as raw file bytes, least significant byte first.
std::string Rgb565Bytes(const std::vector<uint16_t>& words);

}  // namespace vumo::datagen
