// The fast search: the free cells as a bit mask of one or two words, each cell's placements
// listed with it (grouped by kind, so that a kind whose pieces are all set is skipped whole),
// and at each step the free cell that the fewest placements still fit is filled first; a free
// cell that none fits ends the branch at once. A count fills the first free cell instead, which
// costs far less a step, and ends a branch as soon as the free cells fall apart into a pocket that
// no pieces can fill.

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <map>
#include <numeric>
#include <tuple>

#include "puzzle/packing_search.h"

namespace vumo::packing {
namespace {

template <size_t W>
struct Mask {
    std::array<uint64_t, W> w{};

    void Set(size_t bit) { w[bit / 64] |= uint64_t{1} << (bit % 64); }
    bool Empty() const {
        for (uint64_t x : w) {
            if (x != 0) return false;
        }
        return true;
    }
    // Every cell of this one is in free.
    bool Within(const Mask& free) const {
        for (size_t n = 0; n < W; ++n) {
            if ((w[n] & ~free.w[n]) != 0) return false;
        }
        return true;
    }
    Mask Without(const Mask& taken) const {
        Mask out;
        for (size_t n = 0; n < W; ++n) out.w[n] = w[n] & ~taken.w[n];
        return out;
    }
    void Add(const Mask& more) {
        for (size_t n = 0; n < W; ++n) w[n] |= more.w[n];
    }
    // Takes out the lowest cell and returns it; the mask must not be empty.
    size_t PopLowest() {
        size_t word = 0;
        while (w[word] == 0) ++word;
        const auto at = static_cast<size_t>(std::countr_zero(w[word]));
        w[word] &= w[word] - 1;
        return word * 64 + at;
    }
};

// The cells are filled along the region's longest axis, each cross-section before the next, so
// that the boundary between filled and free cells stays small. Per free cell, its bit.
std::vector<int32_t> FillOrder(const std::vector<GridCell>& cells) {
    std::array<int32_t, 3> low{INT32_MAX, INT32_MAX, INT32_MAX},
        high{INT32_MIN, INT32_MIN, INT32_MIN};
    const auto axes = [](const GridCell& c) { return std::array<int32_t, 3>{c.i, c.j, c.k}; };
    for (const GridCell& c : cells) {
        for (size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], axes(c)[a]);
            high[a] = std::max(high[a], axes(c)[a]);
        }
    }
    // Extents in 64 bits: without cells the bounds stay at the int32 range's ends.
    const auto extent = [&](size_t a) { return int64_t{high[a]} - int64_t{low[a]}; };
    std::array<size_t, 3> major{0, 1, 2};
    std::stable_sort(major.begin(), major.end(),
                     [&](size_t a, size_t b) { return extent(a) > extent(b); });
    std::vector<int32_t> order(cells.size());
    for (size_t n = 0; n < order.size(); ++n) order[n] = static_cast<int32_t>(n);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const auto ka = axes(cells[static_cast<size_t>(a)]),
                   kb = axes(cells[static_cast<size_t>(b)]);
        return std::tie(ka[major[0]], ka[major[1]], ka[major[2]]) <
               std::tie(kb[major[0]], kb[major[1]], kb[major[2]]);
    });
    std::vector<int32_t> bit(cells.size());
    for (size_t n = 0; n < order.size(); ++n)
        bit[static_cast<size_t>(order[n])] = static_cast<int32_t>(n);
    return bit;
}

template <size_t W>
class Search {
  public:
    Search(const PackingProblem& p, const Breaking& breaking, bool mostConstrained,
           bool prunePockets, const PackingBound& bound, const Visitor& visit)
        : bound_(bound),
          visit_(visit),
          mostConstrained_(mostConstrained),
          prunePockets_(prunePockets),
          fixedKind_(breaking.kind),
          byCell_(p.cells.size()),
          byFirst_(p.cells.size()) {
        const std::vector<int32_t> bit = FillOrder(p.cells);
        for (size_t c = 0; c < p.cells.size(); ++c) free_.Set(c);
        for (const PackingKind& kind : p.kinds) {
            kindLeft_.push_back(static_cast<int32_t>(kind.pieces.size()));
            pocketStep_ = std::gcd(pocketStep_, kind.cubes);
            smallestPiece_ = std::min(smallestPiece_, kind.cubes);
        }
        // Each cell's face neighbours among the free cells.
        std::map<std::tuple<int32_t, int32_t, int32_t>, size_t> cellAt;
        for (size_t c = 0; c < p.cells.size(); ++c) {
            cellAt[{p.cells[c].i, p.cells[c].j, p.cells[c].k}] = c;
        }
        neighbours_.resize(p.cells.size());
        for (size_t c = 0; c < p.cells.size(); ++c) {
            const GridCell& at = p.cells[c];
            for (const auto& [di, dj, dk] :
                 {std::tuple{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}) {
                const auto next = cellAt.find({at.i + di, at.j + dj, at.k + dk});
                if (next != cellAt.end()) {
                    neighbours_[static_cast<size_t>(bit[c])].Set(
                        static_cast<size_t>(bit[next->second]));
                }
            }
        }
        // Rows come grouped by kind, so each cell's lists are too.
        for (size_t r = 0; r < p.rowKind.size(); ++r) {
            if (!breaking.rowAllowed.empty() && !breaking.rowAllowed[r]) continue;
            Placement placement{{}, p.rowKind[r], static_cast<int32_t>(r)};
            size_t first = SIZE_MAX;
            std::vector<size_t> on;
            for (int32_t n = p.rowStart[r]; n < p.rowStart[r + 1]; ++n) {
                on.push_back(static_cast<size_t>(bit[p.rowCells[static_cast<size_t>(n)]]));
                placement.mask.Set(on.back());
                first = std::min(first, on.back());
            }
            for (size_t at : on) {
                if (mostConstrained_) byCell_.Add(at, placement);
            }
            if (placement.kind == fixedKind_) {
                fixed_.push_back(placement);
            } else {
                byFirst_.Add(first, placement);
            }
        }
    }

    void Run() {
        if (fixedKind_ < 0) {
            Descend(free_);
            return;
        }
        // The fixed piece first, in each of its placements left.
        int32_t& left = kindLeft_[static_cast<size_t>(fixedKind_)];
        for (const Placement& p : fixed_) {
            if (Place(p, free_, left)) return;
        }
    }

    uint64_t nodes = 0;
    bool stopped = false;
    bool ended = false;

  private:
    struct Placement {
        Mask<W> mask;
        int32_t kind = 0;
        int32_t row = 0;
    };
    struct Segment {
        int32_t kind = 0, begin = 0, end = 0;
    };
    // Placements listed by cell, each cell's grouped by kind.
    struct Lists {
        explicit Lists(size_t cells) : placements(cells), segments(cells) {}
        void Add(size_t cell, const Placement& p) {
            std::vector<Segment>& s = segments[cell];
            const auto at = static_cast<int32_t>(placements[cell].size());
            if (s.empty() || s.back().kind != p.kind) s.push_back({p.kind, at, at});
            ++s.back().end;
            placements[cell].push_back(p);
        }
        std::vector<std::vector<Placement>> placements;
        std::vector<std::vector<Segment>> segments;
    };

    // The placements on cell that fit the free cells, counted up to limit.
    int32_t Fits(size_t cell, const Mask<W>& free, int32_t limit) const {
        int32_t n = 0;
        const std::vector<Placement>& list = byCell_.placements[cell];
        for (const Segment& s : byCell_.segments[cell]) {
            if (kindLeft_[static_cast<size_t>(s.kind)] == 0) continue;
            for (int32_t at = s.begin; at < s.end; ++at) {
                if (list[static_cast<size_t>(at)].mask.Within(free) && ++n >= limit) return n;
            }
        }
        return n;
    }

    // The free cell with the fewest placements that fit; -1 when one has none.
    int32_t MostConstrained(const Mask<W>& free) const {
        int32_t best = -1, bestFits = INT32_MAX;
        for (size_t word = 0; word < W; ++word) {
            for (uint64_t bits = free.w[word]; bits != 0; bits &= bits - 1) {
                const size_t cell = word * 64 + static_cast<size_t>(std::countr_zero(bits));
                const int32_t fits = Fits(cell, free, bestFits);
                if (fits == 0) return -1;
                if (fits < bestFits) {
                    best = static_cast<int32_t>(cell);
                    bestFits = fits;
                    if (fits == 1) return best;
                }
            }
        }
        return best;
    }

    // False when the free cells fall apart into a pocket that no set of pieces fills: fewer
    // cells than the smallest piece, or a number that no sum of piece sizes reaches (not a
    // multiple of their greatest common divisor).
    bool PocketsFillable(const Mask<W>& free) const {
        Mask<W> rest = free;
        while (!rest.Empty()) {
            Mask<W> todo;
            todo.Set(rest.PopLowest());
            int32_t size = 0;
            while (!todo.Empty()) {
                const size_t cell = todo.PopLowest();
                ++size;
                Mask<W> reached;
                for (size_t n = 0; n < W; ++n) {
                    reached.w[n] = neighbours_[cell].w[n] & rest.w[n];
                    rest.w[n] &= ~reached.w[n];
                }
                todo.Add(reached);
            }
            if (size < smallestPiece_ || size % pocketStep_ != 0) return false;
        }
        return true;
    }

    static int32_t FirstFree(const Mask<W>& free) {
        for (size_t word = 0; word < W; ++word) {
            if (free.w[word] != 0) {
                return static_cast<int32_t>(word * 64 +
                                            static_cast<size_t>(std::countr_zero(free.w[word])));
            }
        }
        return -1;
    }

    // Sets the placement (which fits) and searches on; true when the search is to end.
    bool Place(const Placement& p, const Mask<W>& free, int32_t& left) {
        if (OutOfBound(bound_, nodes)) {
            stopped = true;
            return true;
        }
        ++nodes;
        --left;
        rows_.push_back(p.row);
        if (Descend(free.Without(p.mask))) return true;
        rows_.pop_back();
        ++left;
        return false;
    }

    // True when the search is to end (by the visitor or the bound).
    bool Descend(const Mask<W>& free) {
        if (free.Empty()) {
            ended = visit_(rows_);
            return ended;
        }
        if (prunePockets_ && !PocketsFillable(free)) return false;
        // Filling the first free cell, only the placements whose first cell it is can fit.
        const int32_t cell = mostConstrained_ ? MostConstrained(free) : FirstFree(free);
        if (cell < 0) return false;
        const Lists& lists = mostConstrained_ ? byCell_ : byFirst_;
        const std::vector<Placement>& list = lists.placements[static_cast<size_t>(cell)];
        for (const Segment& s : lists.segments[static_cast<size_t>(cell)]) {
            int32_t& left = kindLeft_[static_cast<size_t>(s.kind)];
            if (left == 0) continue;
            for (int32_t at = s.begin; at < s.end; ++at) {
                const Placement& p = list[static_cast<size_t>(at)];
                if (p.mask.Within(free) && Place(p, free, left)) return true;
            }
        }
        return false;
    }

    PackingBound bound_;
    const Visitor& visit_;
    bool mostConstrained_;
    bool prunePockets_;
    int32_t fixedKind_;
    int32_t pocketStep_ = 0;             // the greatest common divisor of the piece sizes
    int32_t smallestPiece_ = INT32_MAX;  // cubes
    std::vector<Mask<W>> neighbours_;    // per cell's bit, its face neighbours' bits
    Mask<W> free_;
    Lists byCell_;   // every placement on each cell (for choosing the most constrained)
    Lists byFirst_;  // each placement on its first cell in the fill order
    std::vector<Placement> fixed_;  // the fixed piece's placements
    std::vector<int32_t> kindLeft_;
    std::vector<int32_t> rows_;
};

template <size_t W>
SearchEnd Run(const PackingProblem& problem, const Breaking& breaking, bool mostConstrained,
              bool prunePockets, const PackingBound& bound, const Visitor& visit) {
    Search<W> search(problem, breaking, mostConstrained, prunePockets, bound, visit);
    search.Run();
    return {search.nodes, search.stopped, search.ended};
}

}  // namespace

SearchEnd BitSearch(const PackingProblem& problem, const Breaking& breaking, bool mostConstrained,
                    bool prunePockets, const PackingBound& bound, const Visitor& visit) {
    if (problem.cells.size() <= 64) {
        return Run<1>(problem, breaking, mostConstrained, prunePockets, bound, visit);
    }
    return Run<2>(problem, breaking, mostConstrained, prunePockets, bound, visit);
}

}  // namespace vumo::packing
