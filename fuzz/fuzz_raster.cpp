// The rasterizer on arbitrary screen vertices (huge, clipped, degenerate, negative and wrapping
// coordinates and colours, opaque and translucent), and the shader on arbitrary view-space
// entries (corners near and behind the eye plane, huge coordinates, zero and wrapping normals).
// Every triangle and span is drawn by the plain reference rasterizer and by the fast one with
// every instruction set this processor runs, each on the same background; every pixel of every
// fast form must equal the reference's, and no pixel outside the 1000x800 buffer may be written.
// With coordinates small enough for exact 16.16 stepping, the reference may write nothing outside
// the shape's bounding box either (a write at a negative column would land at the end of the row
// above).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "model/errors.h"
#include "render/raster.h"
#include "render/raster_reference.h"
#include "render/shade.h"
#include "tests/support/guarded_buffer.h"

namespace {

// Beyond this the 16.16 edge positions wrap, and the box says nothing about where they land.
constexpr int32_t kExactLimit = 16000;

int32_t Coordinate(FuzzedDataProvider& in, uint8_t range) {
    switch (range % 4) {
        case 0:  // around the buffer, edges included
            return in.ConsumeIntegralInRange<int32_t>(-40, 1040);
        case 1:
            return in.ConsumeIntegralInRange<int32_t>(-kExactLimit, kExactLimit);
        case 2:  // where ToFixed16 starts to wrap
            return in.ConsumeIntegralInRange<int32_t>(-40000, 40000);
        default:
            return in.ConsumeIntegral<int32_t>();
    }
}

int32_t Channel(FuzzedDataProvider& in, bool wild, int32_t whole) {
    return wild ? in.ConsumeIntegral<int32_t>()
                : in.ConsumeIntegralInRange<int32_t>(0, whole << 16);
}

vumo::TEckpunkt Corner(FuzzedDataProvider& in) {
    const uint8_t range = in.ConsumeIntegral<uint8_t>();
    const bool wild = in.ConsumeBool();
    vumo::TEckpunkt p;
    p.x = Coordinate(in, range);
    p.y = Coordinate(in, range >> 2);
    p.red = Channel(in, wild, 31);
    p.green = Channel(in, wild, 63);
    p.blue = Channel(in, wild, 31);
    return p;
}

int32_t ViewCoordinate(FuzzedDataProvider& in, uint8_t range) {
    switch (range % 4) {
        case 0:  // the scene's usual depth
            return in.ConsumeIntegralInRange<int32_t>(-2000, 2000);
        case 1:  // at the eye plane z = 1500, where the projection divides by zero
            return in.ConsumeIntegralInRange<int32_t>(1490, 1510);
        case 2:
            return in.ConsumeIntegralInRange<int32_t>(-100000, 100000);
        default:
            return in.ConsumeIntegral<int32_t>();
    }
}

vumo::TVektor Vector(FuzzedDataProvider& in) {
    const uint8_t range = in.ConsumeIntegral<uint8_t>();
    return {ViewCoordinate(in, range), ViewCoordinate(in, range >> 2),
            ViewCoordinate(in, range >> 4)};
}

// Normals: zero, tiny, or anything up to values whose squared length wraps.
vumo::TVektor Normal(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegral<uint8_t>() % 3) {
        case 0:
            return {};
        case 1:
            return {in.ConsumeIntegralInRange<int32_t>(-2, 2),
                    in.ConsumeIntegralInRange<int32_t>(-2, 2),
                    in.ConsumeIntegralInRange<int32_t>(-2, 2)};
        default:
            return {in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(),
                    in.ConsumeIntegral<int32_t>()};
    }
}

void FuzzFace(FuzzedDataProvider& in, vumo::ImageView pixels) {
    vumo::TDrawEntry e;
    e.p1 = Vector(in);
    e.p2 = Vector(in);
    e.p3 = Vector(in);
    e.normal1 = Normal(in);
    e.normal2 = Normal(in);
    e.normal3 = Normal(in);
    e.faceNormal = Normal(in);
    e.red = in.ConsumeIntegral<uint8_t>();  // out-of-range channels too
    e.green = in.ConsumeIntegral<uint8_t>();
    e.blue = in.ConsumeIntegral<uint8_t>();
    e.translucent = in.ConsumeIntegral<uint8_t>();
    try {
        vumo::DrawFace(pixels, e);
    } catch (const vumo::ArithmeticError&) {
        // A corner that projects past int32: the frame's guard ends the pass here.
    }
}

// Every pixel that differs from the background must lie in the rows y0..y1 and columns x0..x1.
// Rows are compared as blocks, so that the check costs little more than the fill.
void CheckInside(vumo::ConstImageView pixels, uint16_t background, int64_t x0, int64_t y0,
                 int64_t x1, int64_t y1) {
    const int32_t width = pixels.Width();
    const std::vector<uint16_t> clean(static_cast<size_t>(width), background);
    const auto same = [&](const uint16_t* from, int32_t count) {
        return count <= 0 || std::memcmp(from, clean.data(), count * sizeof(uint16_t)) == 0;
    };
    const auto left = static_cast<int32_t>(std::clamp<int64_t>(x0, 0, width));
    const auto right = static_cast<int32_t>(std::clamp<int64_t>(x1 + 1, 0, width));
    for (int32_t y = 0; y < pixels.Height(); ++y) {
        const uint16_t* row = pixels.Row(y).data();
        const bool ok = (y < y0 || y > y1) ? same(row, width)
                                           : same(row, left) && same(row + right, width - right);
        if (!ok) {
            std::fprintf(stderr, "row %d written outside (%lld, %lld)-(%lld, %lld)\n", y,
                         static_cast<long long>(x0), static_cast<long long>(y0),
                         static_cast<long long>(x1), static_cast<long long>(y1));
            vumo::fuzz::Fail("write outside the drawn shape's box");
        }
    }
}

// The instruction sets this processor runs, each with a buffer of its own.
struct FastForm {
    vumo::RasterIsa isa = vumo::RasterIsa::kPortable;
    vumo::test::GuardedBuffer buffer;
};

std::vector<std::unique_ptr<FastForm>>& FastForms() {
    static std::vector<std::unique_ptr<FastForm>> forms = [] {
        std::vector<std::unique_ptr<FastForm>> all;
        for (const vumo::RasterIsa isa : vumo::kRasterIsas) {
            if (vumo::RasterIsaSupported(isa)) {
                all.push_back(std::make_unique<FastForm>());
                all.back()->isa = isa;
            }
        }
        return all;
    }();
    return forms;
}

// draw(isa, pixels) draws with the fast form of isa, or with the reference when isa is empty.
// Every fast form's buffer must equal the reference's, guards included.
template <class Draw>
void CompareWithReference(vumo::test::GuardedBuffer& reference, uint16_t background,
                          const Draw& draw) {
    reference.Reset(background);
    draw(std::optional<vumo::RasterIsa>{}, reference.View());
    if (!reference.GuardsIntact()) vumo::fuzz::Fail("the reference wrote before the buffer");
    for (auto& form : FastForms()) {
        form->buffer.Reset(background);
        draw(std::optional<vumo::RasterIsa>{form->isa}, form->buffer.View());
        if (!form->buffer.GuardsIntact()) vumo::fuzz::Fail("write before the render buffer");
        if (!(form->buffer == reference)) {
            const vumo::ConstImageView ours = std::as_const(form->buffer).View();
            const vumo::ConstImageView theirs = std::as_const(reference).View();
            [&] {
                for (int32_t y = 0; y < ours.Height(); ++y) {
                    for (int32_t x = 0; x < ours.Width(); ++x) {
                        if (ours.At(x, y) == theirs.At(x, y)) continue;
                        std::fprintf(stderr,
                                     "instruction set %s: pixel (%d, %d) 0x%04x, reference "
                                     "0x%04x\n",
                                     vumo::RasterIsaName(form->isa), x, y, ours.At(x, y),
                                     theirs.At(x, y));
                        return;
                    }
                }
            }();
            vumo::fuzz::Fail("a fast rasterizer differs from the reference");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vumo::test::GuardedBuffer reference;
    FuzzedDataProvider in(data, size);
    const uint8_t mode = in.ConsumeIntegral<uint8_t>() % 3;
    const auto background = in.ConsumeIntegral<uint16_t>();

    if (mode == 2) {
        reference.Reset(background);
        FuzzFace(in, reference.View());
        if (!reference.GuardsIntact()) vumo::fuzz::Fail("write before the render buffer");
    } else if (mode == 0) {
        const vumo::TEckpunkt a = Corner(in);
        const vumo::TEckpunkt b = Corner(in);
        const vumo::TEckpunkt c = Corner(in);
        const uint8_t translucent = in.ConsumeIntegral<uint8_t>();
        CompareWithReference(reference, background,
                             [&](std::optional<vumo::RasterIsa> isa, vumo::ImageView pixels) {
                                 if (isa) {
                                     vumo::DrawTriangleWith(*isa, pixels, a, b, c, translucent);
                                 } else {
                                     vumo::reference::DrawTriangle(pixels, a, b, c, translucent);
                                 }
                             });
        const auto exact = [](const vumo::TEckpunkt& p) {
            return std::abs(p.x) <= kExactLimit && std::abs(p.y) <= kExactLimit;
        };
        if (exact(a) && exact(b) && exact(c)) {
            // One column of slack each side: an edge's truncated position may fall just left of
            // the leftmost corner.
            CheckInside(std::as_const(reference).View(), background,
                        int64_t{std::min({a.x, b.x, c.x})} - 1, std::min({a.y, b.y, c.y}),
                        int64_t{std::max({a.x, b.x, c.x})} + 1, std::max({a.y, b.y, c.y}));
        }
    } else {
        const uint8_t range = in.ConsumeIntegral<uint8_t>();
        const int32_t x0 = Coordinate(in, range);
        const int32_t x1 = Coordinate(in, range);
        const int32_t y = Coordinate(in, range >> 2);
        const bool wild = in.ConsumeBool();
        const int32_t r0 = Channel(in, wild, 31), r1 = Channel(in, wild, 31);
        const int32_t g0 = Channel(in, wild, 63), g1 = Channel(in, wild, 63);
        const int32_t b0 = Channel(in, wild, 31), b1 = Channel(in, wild, 31);
        const uint8_t translucent = in.ConsumeIntegral<uint8_t>();
        CompareWithReference(reference, background,
                             [&](std::optional<vumo::RasterIsa> isa, vumo::ImageView pixels) {
                                 if (isa) {
                                     vumo::DrawSpanWith(*isa, pixels, x0, x1, y, r0, r1, g0, g1, b0,
                                                        b1, translucent);
                                 } else {
                                     vumo::reference::DrawSpan(pixels, x0, x1, y, r0, r1, g0, g1,
                                                               b0, b1, translucent);
                                 }
                             });
        CheckInside(std::as_const(reference).View(), background, std::min(x0, x1), y,
                    std::max(x0, x1), y);
    }
    return 0;
}
