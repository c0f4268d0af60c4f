#include "render/raster_reference.h"

#include <algorithm>
#include <span>
#include <utility>

#include "model/numeric.h"

namespace vumo::reference {
namespace {

// What is stepped: a 16.16 column (edges only; spans leave it 0) and the three 16.16 colour
// channels. All of it wraps modulo 2^32, as the 32-bit registers it stands for do.
struct Stepped {
    uint32_t x = 0;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

void Add(Stepped& value, const Stepped& step) {
    value.x += step.x;
    value.red += step.red;
    value.green += step.green;
    value.blue += step.blue;
}

// k additions of step in one go: k * step modulo 2^32 is exactly what k repeated additions
// leave. Used only to pass over rows and columns outside the picture, where nothing is drawn, so
// that a triangle a billion rows tall costs no more than its visible rows.
void AddTimes(Stepped& value, const Stepped& step, int64_t k) {
    const auto times = static_cast<uint32_t>(k);
    value.x += times * step.x;
    value.red += times * step.red;
    value.green += times * step.green;
    value.blue += times * step.blue;
}

// The step that takes from to to in count steps: the 32-bit difference divided by count,
// truncating toward zero, taken as a wrapping value.
uint32_t StepOf(uint32_t from, uint32_t to, int32_t count) {
    return static_cast<uint32_t>(DivTruncate(static_cast<int32_t>(to - from), count));
}

// One pixel. Opaque: the channels' whole parts go to their fields and the pixel is not read.
// Translucent: each channel becomes (source + destination * 65536) >> 17, the floor of the mean
// of the source (with its fraction) and the pixel's own channel.
void Plot(uint16_t& pixel, const Stepped& c, bool translucent) {
    if (!translucent) {
        pixel = static_cast<uint16_t>((((c.red >> 16) & 31u) << 11) |
                                      (((c.green >> 16) & 63u) << 5) | ((c.blue >> 16) & 31u));
        return;
    }
    const uint32_t dr = pixel >> 11, dg = (pixel >> 5) & 63u, db = pixel & 31u;
    const uint32_t r = (c.red + dr * 65536u) >> 17;
    const uint32_t g = (c.green + dg * 65536u) >> 17;
    const uint32_t b = (c.blue + db * 65536u) >> 17;
    pixel = static_cast<uint16_t>(((r & 31u) << 11) | ((g & 63u) << 5) | (b & 31u));
}

// Row y from column x0 to column x1, both inclusive, with colour c0 at x0 and c1 at x1.
void Span(ImageView target, int32_t x0, int32_t x1, int64_t y, Stepped c0, Stepped c1,
          bool translucent) {
    // Left to right, each colour staying with its end.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(c0, c1);
    }
    // Both ends on one column: nothing (and no division by zero). The length is a 32-bit
    // difference, as the registers give it.
    const int32_t n = WrapSub(x1, x0);
    if (n == 0) return;
    // Per-pixel steps, truncated toward zero.
    const Stepped step{0, StepOf(c0.red, c1.red, n), StepOf(c0.green, c1.green, n),
                       StepOf(c0.blue, c1.blue, n)};
    if (y < 0 || y >= target.Height()) return;
    // n + 1 pixels from x0, the colour advanced after each; those outside the picture are
    // dropped (the ones left of column 0 stepped over at once).
    const std::span<uint16_t> row = target.Row(y);
    int64_t x = x0;
    Stepped c = c0;
    if (x < 0) {
        AddTimes(c, step, -x);
        x = 0;
    }
    for (; x <= x1 && x < target.Width(); ++x) {
        Plot(row[static_cast<size_t>(x)], c, translucent);
        Add(c, step);
    }
}

// The 16.16 column of an edge at the corner's column x, with the corner's colours.
Stepped EdgeAt(int32_t x, const TEckpunkt& corner) {
    return {static_cast<uint32_t>(ToFixed16(x)), static_cast<uint32_t>(corner.red),
            static_cast<uint32_t>(corner.green), static_cast<uint32_t>(corner.blue)};
}

// The per-row step of an edge from one corner to another, rows rows further down.
Stepped EdgeStep(const TEckpunkt& from, const TEckpunkt& to, int32_t rows) {
    const Stepped a = EdgeAt(from.x, from), b = EdgeAt(to.x, to);
    return {StepOf(a.x, b.x, rows), StepOf(a.red, b.red, rows), StepOf(a.green, b.green, rows),
            StepOf(a.blue, b.blue, rows)};
}

// The column an edge draws at: the whole part of its position, floored (not rounded).
int32_t Column(const Stepped& edge) {
    return FixedWhole(static_cast<int32_t>(edge.x));
}

// The rows after row from down to row to, inclusive: on each, both edges first take their step,
// then the span from edge a (first end) to edge b (second end) is drawn. The edges end as they
// stand on row to, also when rows outside the picture were stepped over at once.
void Rows(ImageView target, int64_t from, int64_t to, Stepped& a, const Stepped& aStep, Stepped& b,
          const Stepped& bStep, bool translucent) {
    int64_t y = from;
    const int64_t lastAbove = std::min<int64_t>(to, -1);
    if (y < lastAbove) {
        AddTimes(a, aStep, lastAbove - y);
        AddTimes(b, bStep, lastAbove - y);
        y = lastAbove;
    }
    while (y < to && y < target.Height() - 1) {
        ++y;
        Add(a, aStep);
        Add(b, bStep);
        Span(target, Column(a), Column(b), y, a, b, translucent);
    }
    AddTimes(a, aStep, to - y);
    AddTimes(b, bStep, to - y);
}

}  // namespace

void DrawSpan(ImageView target, int32_t x0, int32_t x1, int32_t y, int32_t red0, int32_t red1,
              int32_t green0, int32_t green1, int32_t blue0, int32_t blue1, uint8_t translucent) {
    Span(target, x0, x1, y, EdgeAt(0, {0, 0, red0, green0, blue0}),
         EdgeAt(0, {0, 0, red1, green1, blue1}), translucent != 0);
}

void DrawTriangle(ImageView target, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent) {
    const bool blend = translucent != 0;
    // Copies, sorted by row with three compare-exchange steps; equal rows exchange too, which
    // decides the corner that counts as V1.
    TEckpunkt v1 = a, v2 = b, v3 = c;
    if (v1.y >= v2.y) std::swap(v1, v2);
    if (v1.y >= v3.y) std::swap(v1, v3);
    if (v2.y >= v3.y) std::swap(v2, v3);
    if (v1.y == v3.y) return;  // all three on one row

    // The long edge V1 to V3. Heights are 32-bit differences (they wrap for corners more than
    // 2^31 rows apart); the rows walked are the true ones.
    const Stepped longStep = EdgeStep(v1, v3, WrapSub(v3.y, v1.y));
    Stepped longEdge = EdgeAt(v1.x, v1);
    Stepped shortEdge = longEdge;

    // Upper half. A flat top draws its top row from V1 to V2; otherwise row V1.y is a single
    // point, which the span rule leaves undrawn, and each row below it to V2.y is drawn.
    if (v1.y == v2.y) {
        Span(target, v1.x, v2.x, v1.y, EdgeAt(v1.x, v1), EdgeAt(v2.x, v2), blend);
        shortEdge = EdgeAt(v2.x, v2);
    } else {
        const Stepped upperStep = EdgeStep(v1, v2, WrapSub(v2.y, v1.y));
        Rows(target, v1.y, v2.y, longEdge, longStep, shortEdge, upperStep, blend);
    }

    // Lower half. A flat bottom draws row V2.y once more (a translucent triangle blends it
    // twice). Otherwise the lower edge takes V2's colours but keeps the column the short edge
    // reached, with its truncation shortfall, and the long edge goes on where it was.
    if (v2.y == v3.y) {
        Span(target, v2.x, v3.x, v2.y, EdgeAt(v2.x, v2), EdgeAt(v3.x, v3), blend);
        return;
    }
    Stepped lowerEdge = EdgeAt(v2.x, v2);
    lowerEdge.x = shortEdge.x;
    Rows(target, v2.y, v3.y, longEdge, longStep, lowerEdge, EdgeStep(v2, v3, WrapSub(v3.y, v2.y)),
         blend);
}

}  // namespace vumo::reference
