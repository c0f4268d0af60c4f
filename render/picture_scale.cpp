/*
 * Two ways to the same picture: a plain loop that works out both source indices for each pixel,
 * and a scaler that keeps its tables between calls. Both take rows and columns from SourceIndex,
 * which is what makes their pixels agree, so a change to the rounding belongs there. Scale first
 * rejects empty sizes, then brings its tables up to date, and only then lets ScaleRows walk the
 * target. Since Scale writes to the scaler's members, two threads must not share one scaler
 * without a lock.
 */
#include "render/picture_scale.h"

#include <cstddef>
#include <cstring>
#include <span>

namespace vumo {
namespace {

// The source row or column shown at target position t of a target n long, for a source size
// long: rounded down, so that the n positions share the source evenly and the first shows 0.
int32_t SourceIndex(int32_t t, int32_t size, int32_t n) {
    // The product is taken in 64 bits because t * size can pass 2^31. With 0 <= t < n the result
    // stays below size. For size 3 and n 5, t = 0..4 gives 0, 0, 1, 1, 2.
    return static_cast<int32_t>(static_cast<int64_t>(t) * size / n);
}

// Must come before the column table is sized: a negative width cast to size_t would ask for a huge
// vector.
bool NothingToScale(ConstImageView source, int32_t targetWidth, int32_t targetHeight) {
    return source.Width() <= 0 || source.Height() <= 0 || targetWidth <= 0 || targetHeight <= 0;
}

template <class Pixel, class Convert>
void Reference(ConstImageView source, BasicImageView<Pixel> target, Convert convert) {
    if (NothingToScale(source, target.Width(), target.Height())) return;
    for (int32_t y = 0; y < target.Height(); ++y) {
        const int32_t sourceY = SourceIndex(y, source.Height(), target.Height());
        for (int32_t x = 0; x < target.Width(); ++x) {
            const int32_t sourceX = SourceIndex(x, source.Width(), target.Width());
            target.At(x, y) = convert(source.At(sourceX, sourceY));
        }
    }
}

// Each target row from its source row by spread(source row, target row), or as a copy of the
// row above when that shows the same source row.
template <class Pixel, class Spread>
void ScaleRows(ConstImageView source, BasicImageView<Pixel> target, Spread spread) {
    // No source row is -1, so row 0 is spread and the copy from y - 1 never reaches above the
    // target.
    int32_t shown = -1;
    for (int32_t y = 0; y < target.Height(); ++y) {
        const int32_t sourceY = SourceIndex(y, source.Height(), target.Height());
        const std::span<Pixel> row = target.Row(y);
        // Source rows never decrease as y grows, so equal ones are adjacent and remembering the
        // last is enough. With 3 rows shown on 5, rows 1 and 3 are copies.
        if (sourceY == shown) {
            std::memcpy(row.data(), target.Row(y - 1).data(), row.size_bytes());
        } else {
            spread(source.Row(sourceY), row);
            shown = sourceY;
        }
    }
}

}  // namespace

void ScaleNearestReference(ConstImageView source, ImageView target) {
    Reference(source, target, [](uint16_t p) { return p; });
}

void ScaleNearestReference(ConstImageView source, ImageView32 target, const Rgb32Layout& layout) {
    Reference(source, target, [&](uint16_t p) { return ToRgb32(p, layout); });
}

void PictureScaler::PrepareColumns(int32_t sourceWidth, int32_t targetWidth) {
    // Heights play no part in the table, so a change of height alone keeps it.
    if (columnsSourceWidth_ == sourceWidth && columns_.size() == static_cast<size_t>(targetWidth)) {
        return;
    }
    columns_.resize(static_cast<size_t>(targetWidth));
    for (int32_t x = 0; x < targetWidth; ++x) {
        columns_[static_cast<size_t>(x)] = SourceIndex(x, sourceWidth, targetWidth);
    }
    columnsSourceWidth_ = sourceWidth;
}

void PictureScaler::Scale(ConstImageView source, ImageView target) {
    if (NothingToScale(source, target.Width(), target.Height())) return;
    PrepareColumns(source.Width(), target.Width());
    // Taken after PrepareColumns, whose resize may move the storage.
    const int32_t* columns = columns_.data();
    ScaleRows(source, target, [&](std::span<const uint16_t> from, std::span<uint16_t> to) {
        const uint16_t* in = from.data();
        uint16_t* out = to.data();
        for (size_t x = 0; x < to.size(); ++x) out[x] = in[columns[x]];
    });
}

void PictureScaler::Scale(ConstImageView source, ImageView32 target, const Rgb32Layout& layout) {
    if (NothingToScale(source, target.Width(), target.Height())) return;
    PrepareColumns(source.Width(), target.Width());
    // The empty test is needed for the first call: tableLayout_ starts out equal to a default
    // layout, though no table exists yet.
    if (toRgb32_.empty() || !(tableLayout_ == layout)) {
        toRgb32_.resize(65536);
        // The counter is wider than the pixel, as a uint16_t would wrap to 0 before reaching
        // 65536.
        for (uint32_t p = 0; p < 65536; ++p)
            toRgb32_[p] = ToRgb32(static_cast<uint16_t>(p), layout);
        tableLayout_ = layout;
    }
    row32_.resize(static_cast<size_t>(source.Width()));
    const int32_t* columns = columns_.data();
    const uint32_t* table = toRgb32_.data();
    uint32_t* converted = row32_.data();
    ScaleRows(source, target, [&](std::span<const uint16_t> from, std::span<uint32_t> to) {
        // Converting before spreading costs one lookup per source pixel, however many target
        // columns repeat it.
        for (size_t x = 0; x < from.size(); ++x) converted[x] = table[from[x]];
        uint32_t* out = to.data();
        for (size_t x = 0; x < to.size(); ++x) out[x] = converted[columns[x]];
    });
}

}  // namespace vumo
