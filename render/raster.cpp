#include "render/raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>

#include "model/numeric.h"
#include "render/reciprocal.h"
#include "render/row_batch.h"
#include "render/span_fill.h"

namespace vumo {
namespace {

// ---------------------------------------------------------------------------------------------
// Any triangle, clipped to the picture. Positions and colours wrap modulo 2^32 as the integer
// rules say; rows and columns outside the picture are jumped over, not walked.

// An edge's 16.16 column and colours on the current row.
struct Edge {
    uint32_t x = 0;
    Colour colour;
};

Colour ColourOf(const TEckpunkt& v) {
    return {static_cast<uint32_t>(v.red), static_cast<uint32_t>(v.green),
            static_cast<uint32_t>(v.blue)};
}

// start + k * step, modulo 2^32: the value k repeated additions of step reach. Lets a clipped
// triangle jump over rows it does not draw and land on exactly the unclipped position.
Edge Advanced(const Edge& start, const Edge& step, uint32_t k) {
    return {start.x + k * step.x,
            {start.colour.red + k * step.colour.red, start.colour.green + k * step.colour.green,
             start.colour.blue + k * step.colour.blue}};
}

// The per-row step of an edge from a to b over height rows (a 32-bit height, non-zero).
Edge EdgeStep(const TEckpunkt& a, const TEckpunkt& b, int32_t height) {
    const Divisor div = PrepareDivisor(height);
    auto step = [&](int32_t from, int32_t to) {
        return static_cast<uint32_t>(Divide(WrapSub(to, from), div));
    };
    return {static_cast<uint32_t>(Divide(ToFixed16(WrapSub(b.x, a.x)), div)),
            {step(a.red, b.red), step(a.green, b.green), step(a.blue, b.blue)}};
}

// The whole part of a 16.16 position, floored as an arithmetic shift floors it.
int32_t Column(uint32_t fixed) {
    return FixedWhole(static_cast<int32_t>(fixed));
}

bool RowInside(ImageView target, int64_t y) {
    return y >= 0 && y < target.Height();
}

// Whether every channel value from c0 to c1 lies where the pixel loops take it (span_fill.h):
// red and blue below 2^21, green below 2^22. Stepping from c0 towards c1 stays between them.
bool Narrow(Colour c0, Colour c1) {
    return (c0.red | c1.red | c0.blue | c1.blue) < (uint32_t{1} << 21) &&
           (c0.green | c1.green) < (uint32_t{1} << 22);
}

// count pixels from out one at a time, as the integer rules state them: for the spans the pixel
// loops do not take, which only arbitrary callers make, never the shader.
template <bool kTranslucent>
void PlainSpan(uint16_t* out, int32_t count, Colour c, Colour step) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t red = c.red, green = c.green, blue = c.blue;
        if constexpr (kTranslucent) {
            red = (red + (static_cast<uint32_t>(out[i] >> 11) << 16)) >> 1;
            green = (green + (static_cast<uint32_t>((out[i] >> 5) & 63u) << 16)) >> 1;
            blue = (blue + (static_cast<uint32_t>(out[i] & 31u) << 16)) >> 1;
        }
        out[i] = static_cast<uint16_t>(((red >> 16) & 31u) << 11 | ((green >> 16) & 63u) << 5 |
                                       ((blue >> 16) & 31u));
        c = {c.red + step.red, c.green + step.green, c.blue + step.blue};
    }
}

// One span on a row of the picture. Ends are columns of any size; only the part inside the row
// is written, each pixel with the colour the full span gives it.
template <bool kTranslucent, class Widths>
void SpanOnRow(std::span<uint16_t> row, int32_t x0, int32_t x1, Colour c0, Colour c1) {
    const auto width = static_cast<int32_t>(row.size());
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(c0, c1);
    }
    if (x0 == x1) return;
    const int32_t first = std::max(x0, 0);
    const int32_t last = std::min(x1, width - 1);
    if (first > last) return;
    // The span's length as the 32-bit subtraction gives it (it wraps past 2^31 columns).
    const int32_t length = WrapSub(x1, x0);
    const Divisor div = PrepareDivisor(length);
    auto step = [&](uint32_t from, uint32_t to) {
        return static_cast<uint32_t>(Divide(static_cast<int32_t>(to - from), div));
    };
    const Colour d{step(c0.red, c1.red), step(c0.green, c1.green), step(c0.blue, c1.blue)};
    const uint32_t skip = static_cast<uint32_t>(first) - static_cast<uint32_t>(x0);
    const Colour start{c0.red + skip * d.red, c0.green + skip * d.green, c0.blue + skip * d.blue};
    // A wrapped length steps past the far end.
    if (length < 0 || !Narrow(c0, c1)) {
        return PlainSpan<kTranslucent>(row.data() + first, last - first + 1, start, d);
    }
    span::FillSpan<kTranslucent, typename Widths::Wide, typename Widths::Narrow>(
        row.data() + first, last - first + 1, width - first, span::Raised(start), span::Raised(d));
}

// Draws the rows y of (firstRow .. lastRow] that lie in the picture, with both edges advanced
// (y - firstRow) times from their starts before the row is drawn.
template <bool kTranslucent, class Widths>
void ClippedRows(ImageView target, int64_t firstRow, int64_t lastRow, const Edge& leftStart,
                 const Edge& leftStep, const Edge& rightStart, const Edge& rightStep) {
    const int64_t from = std::max<int64_t>(firstRow + 1, 0);
    const int64_t to = std::min<int64_t>(lastRow, target.Height() - 1);
    if (from > to) return;
    const auto k = static_cast<uint32_t>(from - firstRow);
    Edge a = Advanced(leftStart, leftStep, k);
    Edge b = Advanced(rightStart, rightStep, k);
    for (int64_t y = from;; ++y) {
        SpanOnRow<kTranslucent, Widths>(target.Row(y), Column(a.x), Column(b.x), a.colour,
                                        b.colour);
        if (y == to) break;
        a = Advanced(a, leftStep, 1);
        b = Advanced(b, rightStep, 1);
    }
}

// v1, v2, v3 sorted by row, not all on one row.
template <bool kTranslucent, class Widths>
void ClippedTriangle(ImageView target, const TEckpunkt& v1, const TEckpunkt& v2,
                     const TEckpunkt& v3) {
    // Heights as the 32-bit subtraction gives them (the divisors), while the row ranges use the
    // true rows, so a triangle with rows far outside the picture still steps as written.
    const Edge longStep = EdgeStep(v1, v3, WrapSub(v3.y, v1.y));
    const Edge longStart{static_cast<uint32_t>(ToFixed16(v1.x)), ColourOf(v1)};

    Edge longAtV2;       // the long edge on row V2.y
    uint32_t shortAtV2;  // the short edge's 16.16 column on row V2.y
    if (v1.y == v2.y) {
        if (RowInside(target, v1.y)) {
            SpanOnRow<kTranslucent, Widths>(target.Row(v1.y), v1.x, v2.x, ColourOf(v1),
                                            ColourOf(v2));
        }
        longAtV2 = longStart;
        shortAtV2 = static_cast<uint32_t>(ToFixed16(v2.x));
    } else {
        const int32_t hUpper = WrapSub(v2.y, v1.y);
        const Edge upperStep = EdgeStep(v1, v2, hUpper);
        ClippedRows<kTranslucent, Widths>(target, v1.y, v2.y, longStart, longStep, longStart,
                                          upperStep);
        const auto rows = static_cast<uint32_t>(hUpper);
        longAtV2 = Advanced(longStart, longStep, rows);
        shortAtV2 = longStart.x + rows * upperStep.x;
    }

    if (v2.y == v3.y) {
        // Row V2.y was the upper half's last row; it is drawn again, so a translucent
        // triangle blends it twice.
        if (RowInside(target, v2.y)) {
            SpanOnRow<kTranslucent, Widths>(target.Row(v2.y), v2.x, v3.x, ColourOf(v2),
                                            ColourOf(v3));
        }
        return;
    }
    // The lower edge takes V2's colours but keeps the short edge's position, with its
    // truncation shortfall.
    const Edge lowerStep = EdgeStep(v2, v3, WrapSub(v3.y, v2.y));
    ClippedRows<kTranslucent, Widths>(target, v2.y, v3.y, longAtV2, longStep,
                                      {shortAtV2, ColourOf(v2)}, lowerStep);
}

// ---------------------------------------------------------------------------------------------
// Triangles wholly inside the picture, the common case: every corner in columns 1 .. width - 1
// and rows 0 .. height - 1 (and below kLeanExtent in both), every colour channel where the pixel
// loops take it (see Narrow). Then no edge leaves the row (an edge trails its exact position by
// less than kLeanExtent/65536 of a pixel, so it reaches at most one column left of the leftmost
// corner and never right of the rightmost), and no span is longer than the row. Every edge
// value lies in 0 .. 2^26 and nothing wraps, so an edge on row t is simply start + t * step, and
// the rows are set up a batch at a time (row_batch.h).

// Columns and rows a lean triangle's corners may lie in: 16.16 columns then stay below 2^26 (as
// row_batch.h needs them), and the reciprocals of its heights are a table. The render buffer
// fits inside.
constexpr int32_t kLeanExtent = 1024;

bool Lean(ImageView target, const TEckpunkt& v1, const TEckpunkt& v2, const TEckpunkt& v3) {
    const auto columns = static_cast<uint32_t>(std::clamp(target.Width(), 1, kLeanExtent) - 1);
    const auto rows = static_cast<uint32_t>(std::min(target.Height(), kLeanExtent));
    auto inside = [&](const TEckpunkt& v) {
        return static_cast<uint32_t>(v.x) - 1u < columns && static_cast<uint32_t>(v.y) < rows;
    };
    return inside(v1) && inside(v2) && inside(v3) && Narrow(ColourOf(v1), ColourOf(v2)) &&
           Narrow(ColourOf(v3), ColourOf(v3));
}

// kNudgedOne / h for the heights h of lean triangles' edges, which are less than kLeanExtent: a
// triangle's first rows then wait for a load rather than for a division. Entry 0 is 0, so that
// an edge over no rows (a flat top or bottom) steps by nothing.
constexpr auto kHeightReciprocals = [] {
    std::array<double, kLeanExtent> r{};
    for (int32_t d = 1; d < kLeanExtent; ++d) r[static_cast<size_t>(d)] = rows::kNudgedOne / d;
    return r;
}();

rows::EdgeValues EdgeValuesAt(const TEckpunkt& c) {
    return {ToFixed16(c.x), c.red, c.green, c.blue};
}

// The rows of one batch, one at a time, the first row top of the picture: any span when Block
// is void, else one block of Block a row (every span fits one, with room for it in the row).
template <bool kTranslucent, class Widths, class Block>
void LeanBatchRows(ImageView target, int32_t top, int32_t count,
                   const rows::RowSpans<typename Widths::Rows>& spans) {
    uint16_t* row = target.Row(top).data();
    for (int32_t i = 0; i < count; ++i, row += target.Stride()) {
        const int32_t x0 = spans.x0[i];
        const Colour start{static_cast<uint32_t>(spans.red[i]),
                           static_cast<uint32_t>(spans.green[i]),
                           static_cast<uint32_t>(spans.blue[i])};
        const Colour step{static_cast<uint32_t>(spans.redStep[i]),
                          static_cast<uint32_t>(spans.greenStep[i]),
                          static_cast<uint32_t>(spans.blueStep[i])};
        if constexpr (std::is_void_v<Block>) {
            span::FillSpan<kTranslucent, typename Widths::Wide, typename Widths::Narrow>(
                row + x0, spans.count[i], target.Width() - x0, start, step);
        } else {
            span::FillOneBlock<kTranslucent, Block>(row + x0, spans.count[i],
                                                    span::EvenLanesOf<Block>(start, step), step);
        }
    }
}

// The rows t = 1 .. height of a lean triangle, row t on the picture's row top + t - 1, whose
// spans start at most at column right. Each batch takes the narrowest fill that holds its
// longest span: two rows to a vector, one block a row, or spans of any length.
template <bool kTranslucent, class Widths>
void LeanRows(ImageView target, int32_t top, int32_t height, const rows::TriangleEdges& edges,
              int32_t right) {
    using Batch = typename Widths::Rows;
    using Block = typename Widths::Block;
    const bool room = right + 2 * Block::kLanes <= target.Width();  // for a whole block, or half
    // The next batch is set up before this one is filled, so that the one's set-up and the
    // other's pixels overlap.
    rows::RowSpans<Batch> batches[2];
    rows::SetUpRows<Batch>(edges, 1, batches[0]);
    for (int32_t first = 1, k = 0; first <= height; first += Batch::kLanes, k ^= 1) {
        if (first + Batch::kLanes <= height) {
            rows::SetUpRows<Batch>(edges, first + Batch::kLanes, batches[k ^ 1]);
        }
        const rows::RowSpans<Batch>& spans = batches[k];
        const int32_t count = std::min(Batch::kLanes, height - first + 1);
        int32_t widest = 0;
        for (int32_t i = 0; i < count; ++i) widest = std::max(widest, spans.count[i]);
        if constexpr (Widths::kPairRows) {
            if (room && widest <= Batch::kLanes) {
                rows::FillRowPairs<kTranslucent, Batch>(target.Row(top).data(), target.Stride(),
                                                        count, spans);
                top += count;
                continue;
            }
        }
        if (room && widest <= 2 * Block::kLanes) {
            LeanBatchRows<kTranslucent, Widths, Block>(target, top, count, spans);
        } else {
            LeanBatchRows<kTranslucent, Widths, void>(target, top, count, spans);
        }
        top += count;
    }
}

// v1, v2, v3 sorted by row, not all on one row.
template <bool kTranslucent, class Widths>
void LeanTriangle(ImageView target, const TEckpunkt& v1, const TEckpunkt& v2, const TEckpunkt& v3) {
    const int32_t height = v3.y - v1.y;
    const int32_t hUpper = v2.y - v1.y;
    const int32_t hLower = v3.y - v2.y;
    const rows::EdgeValues corner1 = EdgeValuesAt(v1), corner2 = EdgeValuesAt(v2),
                           corner3 = EdgeValuesAt(v3);
    auto step = [](const rows::EdgeValues& a, const rows::EdgeValues& b, int32_t over) {
        return rows::EdgeStep(a, b, kHeightReciprocals[static_cast<size_t>(over)]);
    };
    const rows::EdgeValues upperStep = step(corner1, corner2, hUpper);
    // The lower edge keeps the upper edge's position on row V2.y, with its truncation shortfall,
    // and takes V2's colours.
    const rows::TriangleEdges edges{
        .longStart = corner1,
        .longStep = step(corner1, corner3, height),
        .upperStart = corner1,
        .upperStep = upperStep,
        .lowerStart = {hUpper == 0 ? corner2.x : corner1.x + hUpper * upperStep.x, corner2.red,
                       corner2.green, corner2.blue},
        .lowerStep = step(corner2, corner3, hLower),
        .split = hUpper,
    };
    if (hUpper == 0) {
        SpanOnRow<kTranslucent, Widths>(target.Row(v1.y), v1.x, v2.x, ColourOf(v1), ColourOf(v2));
    }

    LeanRows<kTranslucent, Widths>(target, v1.y + 1, height, edges, std::max({v1.x, v2.x, v3.x}));
    if (hLower == 0) {
        // Drawn a second time: a translucent triangle blends its bottom row twice.
        SpanOnRow<kTranslucent, Widths>(target.Row(v2.y), v2.x, v3.x, ColourOf(v2), ColourOf(v3));
    }
}

// ---------------------------------------------------------------------------------------------
// Entry points, one per instruction set and blend mode. Each has everything below it inlined
// (flatten), so the whole triangle, down to the pixel loops, is compiled for that one set.

// The corners ordered by row; false when all three share a row (nothing to draw). Equal rows
// exchange too; the order of the three steps decides which corner is V1. The steps exchange
// pointers, so no corner is copied.
bool SortByRow(const TEckpunkt*& v1, const TEckpunkt*& v2, const TEckpunkt*& v3) {
    auto compareExchange = [](const TEckpunkt*& first, const TEckpunkt*& second) {
        const bool exchange = first->y >= second->y;
        const TEckpunkt* low = exchange ? second : first;
        second = exchange ? first : second;
        first = low;
    };
    compareExchange(v1, v2);
    compareExchange(v1, v3);
    compareExchange(v2, v3);
    return v1->y != v3->y;
}

template <bool kTranslucent, class Widths>
void Triangle(ImageView target, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c) {
    const TEckpunkt *v1 = &a, *v2 = &b, *v3 = &c;
    if (!SortByRow(v1, v2, v3)) return;
    if (Lean(target, *v1, *v2, *v3)) {
        return LeanTriangle<kTranslucent, Widths>(target, *v1, *v2, *v3);
    }
    ClippedTriangle<kTranslucent, Widths>(target, *v1, *v2, *v3);
}

template <bool kTranslucent, class Widths>
void Span(ImageView target, int32_t x0, int32_t x1, int32_t y, Colour c0, Colour c1) {
    if (RowInside(target, y)) SpanOnRow<kTranslucent, Widths>(target.Row(y), x0, x1, c0, c1);
}

using TriangleEntry = void (*)(ImageView, const TEckpunkt&, const TEckpunkt&, const TEckpunkt&);
using SpanEntry = void (*)(ImageView, int32_t, int32_t, int32_t, Colour, Colour);

// Index 0 opaque, 1 translucent.
struct Entries {
    TriangleEntry triangle[2];
    SpanEntry span[2];
};

// The vector widths of an instruction set: long spans in blocks of 2 * Wide::kLanes pixels,
// short ones in one block of 2 * Narrow::kLanes; the rows of a lean triangle set up Rows::kLanes
// at a time, and filled one Block per row when their spans are short enough. These are the
// widths the set has registers for; with kPairRows, rows of at most Rows::kLanes pixels go two to
// a register.
template <class WideWidth, class NarrowWidth, class RowsWidth, bool kPairs>
struct Widths {
    using Wide = WideWidth;
    using Narrow = NarrowWidth;
    using Rows = RowsWidth;
    using Block = RowsWidth;
    static constexpr bool kPairRows = kPairs;
};
using FourLanes = Widths<span::Width8, span::Width4, span::Width4, false>;
using EightLanes = Widths<span::Width8, span::Width4, span::Width8, true>;
using SixteenLanes = Widths<span::Width16, span::Width4, span::Width16, true>;

#define VUMO_RASTER_ENTRIES(Name, Attributes, W)                                              \
    template <bool kTranslucent>                                                              \
    [[gnu::flatten]] Attributes void Name##Triangle(ImageView target, const TEckpunkt& a,     \
                                                    const TEckpunkt& b, const TEckpunkt& c) { \
        Triangle<kTranslucent, W>(target, a, b, c);                                           \
    }                                                                                         \
    template <bool kTranslucent>                                                              \
    [[gnu::flatten]] Attributes void Name##Span(ImageView target, int32_t x0, int32_t x1,     \
                                                int32_t y, Colour c0, Colour c1) {            \
        Span<kTranslucent, W>(target, x0, x1, y, c0, c1);                                     \
    }                                                                                         \
    constexpr Entries k##Name{{Name##Triangle<false>, Name##Triangle<true>},                  \
                              {Name##Span<false>, Name##Span<true>}};

VUMO_RASTER_ENTRIES(Portable, , FourLanes)
VUMO_RASTER_ENTRIES(Portable16, , SixteenLanes)
#if defined(__x86_64__) || defined(__i386__)
#define VUMO_HAVE_X86_VECTORS 1
VUMO_RASTER_ENTRIES(Avx2, __attribute__((target("avx2"))), EightLanes)
VUMO_RASTER_ENTRIES(Avx512, __attribute__((target("avx2,avx512f,avx512bw,avx512vl"))), SixteenLanes)
#endif
#undef VUMO_RASTER_ENTRIES

const Entries& LookUpEntries(RasterIsa isa) {
    if (isa == RasterIsa::kPortable16) return kPortable16;
#ifdef VUMO_HAVE_X86_VECTORS
    if (RasterIsaSupported(isa)) {
        if (isa == RasterIsa::kAvx512) return kAvx512;
        if (isa == RasterIsa::kAvx2) return kAvx2;
    }
#endif
    return kPortable;
}

// Each set's entries, looked up once: the tests, the fuzz target and the benchmarks draw every
// triangle through here.
const Entries& EntriesFor(RasterIsa isa) {
    static const auto table = [] {
        std::array<const Entries*, std::size(kRasterIsas)> entries{};
        for (const RasterIsa each : kRasterIsas) {
            entries.at(static_cast<size_t>(each)) = &LookUpEntries(each);
        }
        return entries;
    }();
    const auto index = static_cast<size_t>(isa);
    return index < table.size() ? *table[index] : kPortable;
}

const Entries& Best() {
    static const Entries& best = EntriesFor(BestRasterIsa());
    return best;
}

Colour ColourOf(int32_t red, int32_t green, int32_t blue) {
    return ColourOf(TEckpunkt{0, 0, red, green, blue});
}

}  // namespace

const char* RasterIsaName(RasterIsa isa) {
    switch (isa) {
        case RasterIsa::kAvx2:
            return "avx2";
        case RasterIsa::kAvx512:
            return "avx512";
        case RasterIsa::kPortable16:
            return "portable16";
        default:
            return "portable";
    }
}

namespace {

// The best set LimitRasterIsa allows: the one it named, else the best there is. Fixed from the
// first question on.
RasterIsa g_ceiling = kRasterIsas[std::size(kRasterIsas) - 1];
bool g_ceilingAsked = false;

RasterIsa Ceiling() {
    g_ceilingAsked = true;
    return g_ceiling;
}

}  // namespace

void LimitRasterIsa(std::string_view name) {
    if (g_ceilingAsked) return;
    for (const RasterIsa isa : kRasterIsas) {
        if (name == RasterIsaName(isa)) g_ceiling = isa;
    }
}

bool RasterIsaSupported(RasterIsa isa) {
    if (isa == RasterIsa::kPortable || isa == RasterIsa::kPortable16) return true;
    if (static_cast<int>(isa) > static_cast<int>(Ceiling())) return false;
    switch (isa) {
#ifdef VUMO_HAVE_X86_VECTORS
        case RasterIsa::kAvx2:
            return __builtin_cpu_supports("avx2");
        case RasterIsa::kAvx512:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#endif
        default:
            return false;
    }
}

RasterIsa BestRasterIsa() {
    static const RasterIsa best = [] {
        if (Ceiling() == RasterIsa::kPortable16) return Ceiling();
        RasterIsa chosen = RasterIsa::kPortable;
        for (const RasterIsa isa : {RasterIsa::kAvx2, RasterIsa::kAvx512}) {
            if (RasterIsaSupported(isa)) chosen = isa;
        }
        return chosen;
    }();
    return best;
}

void DrawSpan(ImageView target, int32_t x0, int32_t x1, int32_t y, int32_t red0, int32_t red1,
              int32_t green0, int32_t green1, int32_t blue0, int32_t blue1, uint8_t translucent) {
    Best().span[translucent != 0](target, x0, x1, y, ColourOf(red0, green0, blue0),
                                  ColourOf(red1, green1, blue1));
}

void DrawTriangle(ImageView target, const TEckpunkt& a, const TEckpunkt& b, const TEckpunkt& c,
                  uint8_t translucent) {
    Best().triangle[translucent != 0](target, a, b, c);
}

void DrawSpanWith(RasterIsa isa, ImageView target, int32_t x0, int32_t x1, int32_t y, int32_t red0,
                  int32_t red1, int32_t green0, int32_t green1, int32_t blue0, int32_t blue1,
                  uint8_t translucent) {
    EntriesFor(isa).span[translucent != 0](target, x0, x1, y, ColourOf(red0, green0, blue0),
                                           ColourOf(red1, green1, blue1));
}

void DrawTriangleWith(RasterIsa isa, ImageView target, const TEckpunkt& a, const TEckpunkt& b,
                      const TEckpunkt& c, uint8_t translucent) {
    EntriesFor(isa).triangle[translucent != 0](target, a, b, c);
}

}  // namespace vumo
