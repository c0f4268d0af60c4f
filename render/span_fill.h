#pragma once
// The pixel loops of a span: opaque writes and 50% blends of a Gouraud-stepped colour.
// Pixel i of a span takes the colour start + i * step (16.16 per channel, modulo 2^32), exactly
// what i repeated additions give, so the pixels can be computed side by side.

#include <cstdint>

namespace vumo {

// Colour channels in 16.16 fixed point; all arithmetic on them wraps modulo 2^32.
struct Colour {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

// Channel whole parts to their RGB565 fields: red bits 16-20 to 11-15, green bits 16-21 to
// 5-10, blue bits 16-20 to 0-4. Masking keeps an out-of-range channel inside its own field.
inline uint32_t Pack565(uint32_t red, uint32_t green, uint32_t blue) {
    return ((red >> 5) & 0xF800u) | ((green >> 11) & 0x07E0u) | ((blue >> 16) & 0x001Fu);
}

// The floor of the mean of the source (with its fraction) and the destination channel,
// (source + destination * 65536) >> 17 in unsigned 32-bit arithmetic, for all three channels.
inline uint32_t Blend565(uint32_t red, uint32_t green, uint32_t blue, uint32_t d) {
    const uint32_t r = (red + ((d >> 11) << 16)) >> 17;
    const uint32_t g = (green + (((d >> 5) & 0x3Fu) << 16)) >> 17;
    const uint32_t b = (blue + ((d & 0x1Fu) << 16)) >> 17;
    return ((r & 0x1Fu) << 11) | ((g & 0x3Fu) << 5) | (b & 0x1Fu);
}

// Short spans: plain loops, inlined where the span is set up.
inline void FillOpaqueShort(uint16_t* out, int32_t count, Colour c, Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint16_t>(Pack565(c.red, c.green, c.blue));
        c.red += step.red;
        c.green += step.green;
        c.blue += step.blue;
    }
}

inline void FillTranslucentShort(uint16_t* out, int32_t count, Colour c, Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint16_t>(Blend565(c.red, c.green, c.blue, out[i]));
        c.red += step.red;
        c.green += step.green;
        c.blue += step.blue;
    }
}

// Pixels the wide loops handle at a time. A span's last, partial block is written as a whole
// block with the pixels beyond the span put back as they were, when room (the pixels from out
// to the end of its row) allows, or under a lane mask where the processor has one; otherwise
// one pixel at a time.
inline constexpr int32_t kWideBlock = 16;

// The instruction sets the span loops and the rasterizer's row loop are compiled for, chosen
// once for the processor the program runs on.
enum class VectorIsa { kBaseline, kAvx2, kAvx512 };

// The best one this processor runs.
VectorIsa BestVectorIsa();
bool VectorIsaSupported(VectorIsa isa);

// True when the wide loops run vector code on this processor; short spans then go to them too.
bool WideLoopsPreferred();

// The same loops written for the compiler's vectorizer on the baseline instruction set.
void FillOpaquePortable(uint16_t* out, int32_t count, Colour c, Colour step);
void FillTranslucentPortable(uint16_t* out, int32_t count, Colour c, Colour step);

// The wide loops of the best instruction set.
void FillOpaqueWide(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step);
void FillTranslucentWide(uint16_t* out, int32_t count, int32_t room, Colour c, Colour step);

// The wide loops of one instruction set, which must be supported.
void FillSpanWith(VectorIsa isa, bool translucent, uint16_t* out, int32_t count, int32_t room,
                  Colour c, Colour step);

}  // namespace vumo
