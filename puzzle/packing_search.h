#pragma once
// The searches behind FindPacking and CountPackings, for the packing module alone. Both visit
// every packing of the problem's rows that rowAllowed lets through (all when it is empty), each
// as the rows it takes, until the visitor asks to end or the bound runs out.

#include <cstdint>
#include <functional>
#include <vector>

#include "puzzle/packing.h"

namespace vumo::packing {

// Returns true to end the search.
using Visitor = std::function<bool(const std::vector<int32_t>& rows)>;

struct SearchEnd {
    uint64_t nodes = 0;    // placements tried
    bool stopped = false;  // the bound ended it
    bool ended = false;    // the visitor ended it
};

// Algorithm X over dancing links, for any problem: the plain reference.
SearchEnd LinkSearch(const PackingProblem& problem, const std::vector<bool>& rowAllowed,
                     const PackingBound& bound, const Visitor& visit);

// The placements one piece keeps when the symmetries are broken: of each class of its
// placements that the symmetries carry into each other, the first row; and for each row kept,
// how many symmetries map it onto itself (0 for the rows of the other kinds).
struct Breaking {
    int32_t kind = -1;  // none: every row is kept
    std::vector<bool> rowAllowed;
    std::vector<int32_t> rowFixing;
};

// The most free cells BitSearch takes.
inline constexpr size_t kMaxBitCells = 128;

// The same search over bit masks of the free cells, for problems of at most kMaxBitCells cells.
// The piece breaking fixes is set first, in each of its placements kept. Then either the free
// cell with the fewest placements that fit is filled first (mostConstrained: few placements
// tried, as a bounded hint wants), or the first free cell in an order that fills the region
// across its longest axis (cheap steps, as a whole count wants).
// With prunePockets, a branch also ends as soon as the free cells fall apart into a pocket that
// no pieces can fill (too small, or of a size no sum of piece sizes reaches).
SearchEnd BitSearch(const PackingProblem& problem, const Breaking& breaking, bool mostConstrained,
                    bool prunePockets, const PackingBound& bound, const Visitor& visit);

// True when the bound is reached after nodes placements; the clock is read now and then.
inline bool OutOfBound(const PackingBound& bound, uint64_t nodes) {
    if (nodes >= bound.nodeBudget) return true;
    // The clock costs about as much as a node: look at it now and then.
    return nodes % 256 == 0 && std::chrono::steady_clock::now() >= bound.deadline;
}

}  // namespace vumo::packing
