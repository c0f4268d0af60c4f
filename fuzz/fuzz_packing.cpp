// Arbitrary bytes as a packing problem: free cells in a 4x4x4 box and up to 12 pieces of up to
// 6 cubes. A problem is refused only for a piece with two cubes in one cell; a packing found
// fills the free cells exactly with each piece in its own shape; the count agrees with the
// find and does not change when the pieces come in another order; the fast search and the
// reference agree on the packings and on the packings up to symmetry.
//
// Bytes: 8 bytes a bit per cell of the box (i fastest), then for each piece a byte whose low 3
// bits (mod 6, plus 1) give its cubes and a byte per cube whose low 6 bits give its cell.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "puzzle/fit.h"
#include "puzzle/packing.h"
#include "puzzle/region.h"

namespace {

using vumo::GridCell;
using Cells = std::vector<GridCell>;

constexpr size_t kMaxPieces = 12;
// Enough for every problem this input can pose to end quickly either way.
constexpr uint64_t kBudget = 20000;

GridCell CellOf(unsigned bits) {
    return {static_cast<int32_t>(1 + (bits & 3)), static_cast<int32_t>(1 + ((bits >> 2) & 3)),
            static_cast<int32_t>(1 + ((bits >> 4) & 3))};
}

bool HasTwoCubesInOneCell(Cells cells) {
    std::sort(cells.begin(), cells.end(), vumo::CellLess);
    return std::adjacent_find(cells.begin(), cells.end()) != cells.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    Cells region;
    for (unsigned bit = 0; bit < 64; ++bit) {
        if ((data[bit / 8] >> (bit % 8)) & 1) region.push_back(CellOf(bit));
    }
    std::vector<Cells> pieces;
    size_t at = 8;
    while (at < size && pieces.size() < kMaxPieces) {
        const size_t cubes = 1 + data[at++] % 6;
        if (size - at < cubes) break;
        Cells& piece = pieces.emplace_back();
        for (size_t n = 0; n < cubes; ++n) piece.push_back(CellOf(data[at++]));
    }

    const vumo::PackingBuild build = vumo::MakePackingProblem(5, region, pieces);
    const bool faulty = std::any_of(pieces.begin(), pieces.end(), HasTwoCubesInOneCell);
    if (build.problem.has_value() == faulty) vumo::fuzz::Fail("refused the wrong problem");
    if (!build.problem) {
        if (build.error.empty()) vumo::fuzz::Fail("refused without a reason");
        return 0;
    }
    const vumo::PackingProblem& problem = *build.problem;

    const vumo::PackingFound found = vumo::FindPacking(problem, vumo::PackingBound::Nodes(kBudget));
    if (found.pieces) {
        if (found.pieces->size() != pieces.size()) vumo::fuzz::Fail("a piece without its cells");
        Cells all;
        for (size_t n = 0; n < pieces.size(); ++n) {
            const Cells& cells = (*found.pieces)[n];
            if (vumo::FittingPoses(5, pieces[n], cells).empty()) {
                vumo::fuzz::Fail("a piece placed in another shape");
            }
            all.insert(all.end(), cells.begin(), cells.end());
        }
        std::sort(all.begin(), all.end(), vumo::CellLess);
        if (all != problem.cells) vumo::fuzz::Fail("the packing does not fill the free cells");
    }

    const vumo::PackingCount count =
        vumo::CountPackings(problem, vumo::PackingBound::Nodes(kBudget), 100);
    if (!found.stopped && !count.stopped && (count.count > 0) != found.pieces.has_value()) {
        vumo::fuzz::Fail("the count and the find disagree");
    }
    const vumo::PackingCount reference = vumo::CountPackings(
        problem, vumo::PackingBound::Nodes(kBudget), 100, vumo::PackingSearch::kReference);
    if (!count.stopped && !reference.stopped && !count.capped && !reference.capped &&
        (count.count != reference.count || count.distinct != reference.distinct)) {
        vumo::fuzz::Fail("the fast search and the reference disagree");
    }
    std::vector<Cells> reversed(pieces.rbegin(), pieces.rend());
    const vumo::PackingCount again =
        vumo::CountPackings(*vumo::MakePackingProblem(5, region, reversed).problem,
                            vumo::PackingBound::Nodes(kBudget), 100);
    if (!count.stopped && !again.stopped && !count.capped && !again.capped &&
        count.count != again.count) {
        vumo::fuzz::Fail("the count depends on the order of the pieces");
    }
    return 0;
}
