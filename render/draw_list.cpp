/*
 * Turns model triangles into rounded view-space entries and puts them in depth order for drawing.
 * AddToDrawList appends one batch at a time, and the caller's drawCount carries the write position
 * from batch to batch. SortDrawList then orders the whole vector, whatever drawCount says, by
 * sorting small key and index pairs and moving the entries afterwards.
 */
#include "render/draw_list.h"

#include <algorithm>
#include <array>
#include <utility>

#include "model/numeric.h"

namespace vumo {
namespace {

void StorePoint(TVektor& out, const TVektor& in, const TMatrix& objectMatrix,
                const TMatrix& cameraMatrix, bool board) {
    double x = in.x, y = in.y, z = in.z;
    TransformPoint(objectMatrix, cameraMatrix, x, y, z, board);
    // All three values are rounded before out is assigned, so a throw here leaves out as it was.
    out = {RoundHalfEven(x), RoundHalfEven(y), RoundHalfEven(z)};
}

void StoreDirection(TVektor& out, const TVektor& in, const TMatrix& objectMatrix,
                    const TMatrix& cameraMatrix, bool board) {
    double x = in.x, y = in.y, z = in.z;
    TransformDirection(objectMatrix, cameraMatrix, x, y, z, board);
    out = {RoundHalfEven(x), RoundHalfEven(y), RoundHalfEven(z)};
}

// Pivot scan of one range; returns the pivot's final position.
int32_t Partition(SortItem* items, int32_t lo, int32_t hi) {
    // With keys 4, 7, 2, 9 the pivot is 4: the scans stop at 7 and 2 and exchange them, then
    // cross, and the last exchange gives 2, 4, 7, 9 and returns 1.
    const int32_t pk = items[lo].key;
    int32_t i = lo;
    int32_t j = hi + 1;
    do {
        // The bound on i is needed because a pivot with the range's largest key has nothing to its
        // right that would stop the scan.
        do {
            ++i;
        } while (i <= hi && items[i].key < pk);
        do {
            --j;
        } while (items[j].key > pk);  // stops at lo at the latest
        if (i < j) std::swap(items[i], items[j]);
    } while (i < j);
    // Once the scans have crossed, items[j] is no larger than the pivot and everything after it no
    // smaller, so this exchange puts the pivot in its final place.
    std::swap(items[lo], items[j]);
    return j;
}

// log2 of the largest list plus one: each deferred range is at least as large as the one that
// continues, so no more than this many are ever waiting.
constexpr size_t kMaxPendingRanges = 64;

}  // namespace

void TransformPoint(const TMatrix& objectMatrix, const TMatrix& cameraMatrix, double& x, double& y,
                    double& z, bool board) {
    if (board) ApplyAsPoint(objectMatrix, x, y, z);
    ApplyAsPoint(cameraMatrix, x, y, z);
}

void TransformDirection(const TMatrix& objectMatrix, const TMatrix& cameraMatrix, double& x,
                        double& y, double& z, bool board) {
    if (board) ApplyAsDirection(objectMatrix, x, y, z);
    ApplyAsDirection(cameraMatrix, x, y, z);
}

void AddToDrawList(std::span<TDrawEntry> drawList, int32_t& drawCount,
                   std::span<TDreieck* const> list, int32_t count, bool board,
                   const TMatrix& objectMatrix, const TMatrix& cameraMatrix, bool pieceOpaque) {
    if (count <= 0 || drawCount < 0) return;
    // The sizes are unsigned, so subtracting a drawCount beyond the end would wrap to a huge room.
    const size_t room = drawList.size() > static_cast<size_t>(drawCount)
                            ? drawList.size() - static_cast<size_t>(drawCount)
                            : 0;
    // Triangles that don't fit are dropped silently: with 10 entries, drawCount 8 and count 5, two
    // are copied.
    const size_t n = std::min({static_cast<size_t>(count), list.size(), room});
    for (size_t i = 0; i < n; ++i) {
        const TDreieck& src = *list[i];
        TDrawEntry& e = drawList[static_cast<size_t>(drawCount)];
        e = src;  // every field but the link
        StorePoint(e.p1, src.p1, objectMatrix, cameraMatrix, board);
        StorePoint(e.p2, src.p2, objectMatrix, cameraMatrix, board);
        StorePoint(e.p3, src.p3, objectMatrix, cameraMatrix, board);
        StoreDirection(e.faceNormal, src.faceNormal, objectMatrix, cameraMatrix, board);
        StoreDirection(e.normal1, src.normal1, objectMatrix, cameraMatrix, board);
        StoreDirection(e.normal2, src.normal2, objectMatrix, cameraMatrix, board);
        StoreDirection(e.normal3, src.normal3, objectMatrix, cameraMatrix, board);
        e.translucent = board || pieceOpaque ? 0 : 1;
        // Counted only once complete, so an entry whose rounding throws stays outside drawCount.
        ++drawCount;
    }
}

void PrepareSortScratch(SortScratch& scratch, size_t n) {
    scratch.items.resize(n);
    scratch.sorted.resize(n);
}

void SortKeys(std::span<SortItem> items) {
    // Also keeps size() - 1 below from wrapping on an empty span.
    if (items.size() < 2) return;
    struct Range {
        int32_t lo, hi;
    };
    std::array<Range, kMaxPendingRanges> pending;
    size_t pendingCount = 0;
    Range r{0, static_cast<int32_t>(items.size() - 1)};
    for (;;) {
        // A range of one item is already in order; the plain recursion never enters it.
        while (r.lo < r.hi) {
            const int32_t j = Partition(items.data(), r.lo, r.hi);
            Range left{r.lo, j - 1}, right{j + 1, r.hi};
            // For range 0 to 9 with the pivot at 7, 8 to 9 continues and 0 to 6 waits. Either side
            // may be empty (hi below lo); the inner loop then skips it.
            if (left.hi - left.lo > right.hi - right.lo) std::swap(left, right);
            pending[pendingCount++] = right;
            r = left;
        }
        if (pendingCount == 0) return;
        r = pending[--pendingCount];
    }
}

void SortDrawList(std::vector<TDrawEntry>& drawList, SortScratch& scratch) {
    const size_t n = drawList.size();
    if (n < 2) return;
    PrepareSortScratch(scratch, n);
    for (size_t i = 0; i < n; ++i) {
        scratch.items[i] = {DepthKey(drawList[i]), static_cast<int32_t>(i)};
    }
    SortKeys(scratch.items);
    for (size_t i = 0; i < n; ++i) {
        // Position i takes the entry its item came from: indices 2, 0, 1 put the old third entry
        // first.
        scratch.sorted[i] = drawList[static_cast<size_t>(scratch.items[i].index)];
    }
    // Exchanges the buffers without copying entries; the unsorted list becomes the scratch that
    // the next sort overwrites.
    drawList.swap(scratch.sorted);
}

}  // namespace vumo
