#pragma once
// The floor the packing count is measured against: a plain bitboard search that always fills
// the lowest free cell (in the problem's cell order) with each placement whose lowest cell it
// is, identical pieces as one kind. No symmetry, no choice of cell: what a short solver does.

#include <cstdint>
#include <vector>

#include "puzzle/packing.h"

namespace vumo::bench {

class PlainPacking {
  public:
    // For problems of at most 64 free cells.
    explicit PlainPacking(const PackingProblem& p) : byLowest_(p.cells.size()) {
        for (const PackingKind& kind : p.kinds) {
            left_.push_back(static_cast<int32_t>(kind.pieces.size()));
        }
        for (size_t r = 0; r < p.rowKind.size(); ++r) {
            uint64_t mask = 0;
            for (int32_t n = p.rowStart[r]; n < p.rowStart[r + 1]; ++n) {
                mask |= uint64_t{1} << p.rowCells[static_cast<size_t>(n)];
            }
            byLowest_[static_cast<size_t>(__builtin_ctzll(mask))].push_back({mask, p.rowKind[r]});
        }
        full_ = p.cells.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << p.cells.size()) - 1;
    }

    uint64_t Count() { return Fill(0); }

  private:
    struct Placement {
        uint64_t mask;
        int32_t kind;
    };

    uint64_t Fill(uint64_t taken) {
        if (taken == full_) return 1;
        const auto cell = static_cast<size_t>(__builtin_ctzll(~taken));
        uint64_t count = 0;
        for (const Placement& p : byLowest_[cell]) {
            int32_t& left = left_[static_cast<size_t>(p.kind)];
            if ((p.mask & taken) != 0 || left == 0) continue;
            --left;
            count += Fill(taken | p.mask);
            ++left;
        }
        return count;
    }

    std::vector<std::vector<Placement>> byLowest_;
    std::vector<int32_t> left_;
    uint64_t full_ = 0;
};

}  // namespace vumo::bench
