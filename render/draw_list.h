#pragma once
// The per-frame draw list: view-space copies of the visible triangles, sorted back to front.

#include <cstdint>
#include <span>
#include <vector>

#include "model/matrix.h"
#include "model/model.h"

namespace vumo {

// The board goes through objectMatrix and then cameraMatrix; the piece through the camera only.
// The value between the two matrices stays a double.
void TransformPoint(const TMatrix& objectMatrix, const TMatrix& cameraMatrix, double& x, double& y,
                    double& z, bool board);
void TransformDirection(const TMatrix& objectMatrix, const TMatrix& cameraMatrix, double& x,
                        double& y, double& z, bool board);

// Copies the first count triangles of list into drawList from drawCount on, vertices and normals
// transformed to view space and rounded half to even; translucent is 0 for the board, 1 for the
// piece unless pieceOpaque (a piece that fits). Throws ArithmeticError when a coordinate does not
// fit an int32; the entries written until then stay written. Never writes past the end of drawList
// nor reads past list's.
void AddToDrawList(std::span<TDrawEntry> drawList, int32_t& drawCount,
                   std::span<TDreieck* const> list, int32_t count, bool board,
                   const TMatrix& objectMatrix, const TMatrix& cameraMatrix,
                   bool pieceOpaque = false);

// The z of the entry's nearest vertex.
inline int32_t DepthKey(const TDrawEntry& e) {
    int32_t key = e.p1.z;
    if (e.p2.z > key) key = e.p2.z;
    if (e.p3.z > key) key = e.p3.z;
    return key;
}

// A depth key and the position its entry had before sorting.
struct SortItem {
    int32_t key = 0;
    int32_t index = 0;
};

// Storage the sort reuses from frame to frame so that a frame allocates nothing.
struct SortScratch {
    std::vector<SortItem> items;
    std::vector<TDrawEntry> sorted;
};

// Sizes the scratch for n entries (may throw std::bad_alloc; the sort itself never does).
void PrepareSortScratch(SortScratch& scratch, size_t n);

// Quicksort of items by key with the first item of each range as pivot, exchanging exactly as
// the game always has: equal keys stop both scans and are exchanged, so their final order
// depends on the input order. Ranges are disjoint, so taking the smaller one first gives the
// same result as the plain recursion with stack depth bounded by log2(n).
void SortKeys(std::span<SortItem> items);

// Sorts drawList in ascending DepthKey order with the exchanges of SortKeys. The entries are
// permuted once at the end instead of being exchanged whole at every step.
void SortDrawList(std::vector<TDrawEntry>& drawList, SortScratch& scratch);

}  // namespace vumo
