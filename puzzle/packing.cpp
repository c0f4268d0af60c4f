/*
 * Turns free cells and pieces into an exact-cover problem, then finds one filling or counts them
 * all. MakePackingProblem checks the input, sorts the cells, groups pieces by shape, finds the
 * region's symmetries and lists each possible placement as a row of cell indices. FindPacking and
 * CountPackings hand those rows to a bit-mask or a linked search and receive packings through a
 * callback. Counting may hold one piece to a single placement per symmetry class and weigh each
 * packing found to make up for it. Cell indices refer to the sorted cell list throughout, so its
 * order must not change once rows or symmetries exist.
 */
#include "puzzle/packing.h"

#include <algorithm>
#include <climits>
#include <map>

#include "model/scene_loader.h"
#include "puzzle/packing_search.h"
#include "puzzle/region.h"
#include "puzzle/shape.h"

namespace vumo {
namespace {

// Cell keys hold 9 bits an index; cell indices into a row are 16 bits.
static_assert(kMaxGridSize < 512 && kMaxPackingCells <= 65536);

// Puts i in the highest bits, then j, then k, so keys ascend in the order i, j, k: (1,2,3) gives
// 262144 + 1024 + 3 = 263171. Indices must lie in 0..511, or they spill into the neighbouring
// field.
uint32_t Key(int64_t i, int64_t j, int64_t k) {
    return static_cast<uint32_t>((i << 18) | (j << 9) | k);
}

// Leaves stopped false, which marks a final refusal. A caller that ran out of its bound has to set
// stopped itself.
PackingBuild Refuse(std::string why) {
    return {std::nullopt, std::move(why)};
}

// Messages number the pieces from 1, while the code's indices start at 0.
std::string PieceName(size_t index) {
    return "piece " + std::to_string(index + 1);
}

// Why the grid, the free cells or the number of pieces is beyond the search; empty when none.
std::string InputFault(int32_t gridSize, const std::vector<GridCell>& freeCells,
                       size_t pieceCount) {
    if (gridSize < 1 || gridSize > kMaxGridSize) {
        return "the grid size " + std::to_string(gridSize) + " is outside 1.." +
               std::to_string(kMaxGridSize);
    }
    if (pieceCount > static_cast<size_t>(kMaxPackingPieces)) {
        return std::to_string(pieceCount) + " pieces; at most " +
               std::to_string(kMaxPackingPieces) + " are searched";
    }
    // Both ends are allowed, so a grid size of 4 admits the five indices 0 to 4 on each axis. This
    // range is what lets Key hold an index in 9 bits.
    const auto inGrid = [gridSize](int64_t x) { return x >= 0 && x <= gridSize; };
    for (const GridCell& c : freeCells) {
        if (!inGrid(c.i) || !inGrid(c.j) || !inGrid(c.k)) {
            return "the free cell " + std::to_string(c.i) + "," + std::to_string(c.j) + "," +
                   std::to_string(c.k) + " lies outside the grid";
        }
    }
    return {};
}

// The pieces grouped into kinds of one shape, with each kind's orientations.
struct Grouping {
    // Runs parallel to orientations: index k means the same shape in both, and later in rowKind
    // and kindImage.
    std::vector<PackingKind> kinds;
    std::vector<std::vector<CellShape>> orientations;  // per kind
    std::string error;                                 // why a piece is refused
};

// Names each piece by the first of its orientations and looks that name up among the kinds seen so
// far. Three pieces of shapes L, I, L give kind 0 with pieces {0, 2} and kind 1 with {1}. The
// first bad piece ends the grouping with an error.
Grouping GroupKinds(const std::vector<std::vector<GridCell>>& pieces) {
    Grouping g;
    for (size_t n = 0; n < pieces.size(); ++n) {
        const std::vector<GridCell>& cells = pieces[n];
        // Checked before any orientation is built, so the work per piece is bounded and there is a
        // cube to read.
        if (cells.empty() || cells.size() > static_cast<size_t>(kMaxPieceCubes)) {
            g.error = PieceName(n) + " has " + std::to_string(cells.size()) +
                      " cubes; a piece has 1.." + std::to_string(kMaxPieceCubes);
            return g;
        }
        std::vector<CellShape> orientations = Orientations(ShapeOf(cells));
        const CellShape& shape = orientations.front();
        // Compares neighbours only, so it relies on the cubes of an orientation being in sorted
        // order.
        if (std::adjacent_find(shape.begin(), shape.end()) != shape.end()) {
            g.error = PieceName(n) + " has two cubes in one cell";
            return g;
        }
        // The smallest orientation names the shape: pieces of one shape share it.
        size_t k = 0;
        while (k < g.orientations.size() && g.orientations[k].front() != shape) ++k;
        if (k == g.orientations.size()) {
            g.orientations.push_back(std::move(orientations));
            g.kinds.push_back({{}, static_cast<int32_t>(cells.size())});
        }
        // Pieces are visited by rising index, which keeps each kind's list ascending.
        g.kinds[k].pieces.push_back(static_cast<int32_t>(n));
    }
    return g;
}

// At most 64 pieces of 64 cubes each reach this sum, so it cannot exceed 4096.
size_t Volume(const std::vector<PackingKind>& kinds) {
    size_t volume = 0;
    for (const PackingKind& kind : kinds) {
        volume += kind.pieces.size() * static_cast<size_t>(kind.cubes);
    }
    return volume;
}

struct Box {
    // The bounds start inside out, so the first cube sets both of them. Without cubes they stay
    // that way.
    ShapeCube low{INT64_MAX, INT64_MAX, INT64_MAX};
    ShapeCube high{INT64_MIN, INT64_MIN, INT64_MIN};
};

Box BoundingBox(const CellShape& cells) {
    Box box;
    for (const ShapeCube& c : cells) {
        for (int a = 0; a < 3; ++a) {
            box.low[a] = std::min(box.low[a], c[a]);
            box.high[a] = std::max(box.high[a], c[a]);
        }
    }
    return box;
}

// Adds every placement of every kind's orientations in the free cells as a row. Empty on
// success; otherwise a build that says why there is no problem.
std::optional<PackingBuild> AddPlacements(PackingProblem& p,
                                          const std::vector<std::vector<CellShape>>& orientations,
                                          const PackingBound& bound, uint64_t& lookups) {
    // One key per free cell at the same position, so where a key is found is the cell's index. The
    // binary search below needs these ascending, which the sorted cells provide.
    std::vector<uint32_t> keys;
    for (const GridCell& c : p.cells) keys.push_back(Key(c.i, c.j, c.k));
    // Headers: the root, one per free cell and one per kind.
    int64_t links = 1 + static_cast<int64_t>(p.cells.size() + p.kinds.size());
    // The free cells' bounding box: a placement whose box leaves it is not looked up.
    const Box box = BoundingBox(ShapeOf(p.cells));
    std::vector<uint16_t> row;
    for (size_t k = 0; k < p.kinds.size(); ++k) {
        for (const CellShape& shape : orientations[k]) {
            const ShapeCube extent = BoundingBox(shape).high;  // a normalised shape starts at 0
            // Every placement puts the shape's first cube on some free cell.
            for (const GridCell& anchor : p.cells) {
                // Tying just the first cube to the free cells produces each shift of an
                // orientation once. Trying every cube as the anchor would add the same placement
                // several times.
                const ShapeCube shift{anchor.i - shape[0][0], anchor.j - shape[0][1],
                                      anchor.k - shape[0][2]};
                bool inBox = true;
                for (int a = 0; a < 3; ++a) {
                    // Besides saving look-ups, this keeps every cube within the free cells' index
                    // range. Key would turn a negative index, or one past its 9 bits, into the key
                    // of some other cell.
                    inBox = inBox && shift[a] >= box.low[a] && shift[a] + extent[a] <= box.high[a];
                }
                if (!inBox) continue;
                row.clear();
                for (const ShapeCube& c : shape) {
                    // The clock costs more than a look-up: look at it now and then.
                    if (lookups >= bound.lookupBudget ||
                        (lookups % 4096 == 0 &&
                         std::chrono::steady_clock::now() >= bound.deadline)) {
                        PackingBuild stopped = Refuse("building the placements stopped after " +
                                                      std::to_string(lookups) + " cube look-ups");
                        // Tells the caller that time or budget ran out, so the result says nothing
                        // about whether a packing exists.
                        stopped.stopped = true;
                        stopped.lookups = lookups;
                        return stopped;
                    }
                    ++lookups;
                    const uint32_t key = Key(c[0] + shift[0], c[1] + shift[1], c[2] + shift[2]);
                    const auto found = std::lower_bound(keys.begin(), keys.end(), key);
                    // The first cube off the free cells ends the placement. The row is then
                    // shorter than the shape, and the size test after the loop drops it.
                    if (found == keys.end() || *found != key) break;
                    row.push_back(static_cast<uint16_t>(found - keys.begin()));
                }
                if (row.size() != shape.size()) continue;
                // A row costs one link per cube and one for its kind, so a four-cube piece adds 5.
                // The limit is tested before the row is stored, which bounds the memory.
                links += static_cast<int64_t>(row.size()) + 1;
                if (links > kMaxPackingNodes) {
                    return Refuse("the pieces have too many placements in the free cells (over " +
                                  std::to_string(kMaxPackingNodes) + " links)");
                }
                p.rowKind.push_back(static_cast<int32_t>(k));
                p.rowCells.insert(p.rowCells.end(), row.begin(), row.end());
                // Holds one entry more than there are rows, starting from 0: two rows of four
                // cubes give 0, 4, 8. Row r can therefore be read up to rowStart[r + 1] even when
                // it is the last.
                p.rowStart.push_back(static_cast<int32_t>(p.rowCells.size()));
            }
        }
    }
    return std::nullopt;
}

// Per kind, the kind of its mirror image (with as many pieces); none when one has no such kind.
std::optional<std::vector<int32_t>> MirrorKinds(
    const std::vector<PackingKind>& kinds,
    const std::vector<std::vector<CellShape>>& orientations) {
    // Takes the first entry after the turns, which relies on CubeSymmetries listing the turns
    // before the mirror images. One mirror image is enough, because Orientations covers its turns.
    const BoardTurn mirror = CubeSymmetries()[CubeTurns().size()];
    std::vector<int32_t> image;
    for (size_t k = 0; k < kinds.size(); ++k) {
        // Named the same way as in GroupKinds, so equal names mean equal shapes.
        const CellShape name = Orientations(Transformed(mirror, orientations[k].front())).front();
        size_t m = 0;
        while (m < kinds.size() && orientations[m].front() != name) ++m;
        // A mirrored packing needs as many pieces of the mirrored shape. With one left-handed
        // piece and two right-handed ones, the mirror image of a packing would call for pieces
        // that are not there.
        if (m == kinds.size() || kinds[m].pieces.size() != kinds[k].pieces.size()) {
            return std::nullopt;
        }
        image.push_back(static_cast<int32_t>(m));
    }
    return image;
}

// The symmetries of the free cells that carry packings into packings, the identity first.
std::vector<PackingSymmetry> RegionSymmetries(
    const PackingProblem& p, const std::vector<std::vector<CellShape>>& orientations) {
    // A turn leaves each piece's shape as it is, so every kind maps to itself.
    std::vector<int32_t> same(p.kinds.size());
    for (size_t k = 0; k < same.size(); ++k) same[k] = static_cast<int32_t>(k);
    const std::optional<std::vector<int32_t>> mirrored = MirrorKinds(p.kinds, orientations);
    const CellShape region = ShapeOf(p.cells);
    const CellShape own = Normalised(region);
    const ShapeCube low = BoundingBox(region).low;
    std::vector<PackingSymmetry> symmetries;
    for (const BoardTurn& m : CubeSymmetries()) {
        if (Mirrors(m) && !mirrored) continue;
        const CellShape moved = Transformed(m, region);
        // Compares the shapes with their position taken out, so a region that lands on itself
        // after a shift counts as symmetric too.
        if (Normalised(moved) != own) continue;
        const ShapeCube movedLow = BoundingBox(moved).low;
        PackingSymmetry s{{}, Mirrors(m) ? *mirrored : same};
        // Walks the moved cells before normalising, so that entry n of cellImage belongs to free
        // cell n. The shift brings the lowest corner back: with movedLow -5 and low 2, a
        // coordinate of -4 becomes 3.
        for (const ShapeCube& c : moved) {
            const GridCell image{static_cast<int32_t>(c[0] - movedLow[0] + low[0]),
                                 static_cast<int32_t>(c[1] - movedLow[1] + low[1]),
                                 static_cast<int32_t>(c[2] - movedLow[2] + low[2])};
            // Needs no test for a missing cell, since the comparison above has shown that the
            // moved region covers the same cells.
            const auto at = std::lower_bound(p.cells.begin(), p.cells.end(), image, CellLess);
            s.cellImage.push_back(static_cast<int32_t>(at - p.cells.begin()));
        }
        symmetries.push_back(std::move(s));
    }
    return symmetries;
}

}  // namespace

PackingBuild MakePackingProblem(int32_t gridSize, const std::vector<GridCell>& freeCells,
                                const std::vector<std::vector<GridCell>>& pieces,
                                const PackingBound& bound) {
    if (std::string fault = InputFault(gridSize, freeCells, pieces.size()); !fault.empty()) {
        return Refuse(std::move(fault));
    }
    PackingProblem p;
    p.gridSize = gridSize;
    p.cells = freeCells;
    // Sorting and dropping duplicates come before everything that stores a cell index or compares
    // volumes. A cell given twice would otherwise count as two to fill.
    std::sort(p.cells.begin(), p.cells.end(), CellLess);
    p.cells.erase(std::unique(p.cells.begin(), p.cells.end()), p.cells.end());
    if (p.cells.size() > static_cast<size_t>(kMaxPackingCells)) {
        return Refuse(std::to_string(p.cells.size()) + " free cells; at most " +
                      std::to_string(kMaxPackingCells) + " are searched");
    }
    p.pieceCount = static_cast<int32_t>(pieces.size());
    Grouping grouping = GroupKinds(pieces);
    if (!grouping.error.empty()) return Refuse(std::move(grouping.error));
    p.kinds = std::move(grouping.kinds);
    p.volumeMatches = Volume(p.kinds) == p.cells.size();
    p.symmetries = RegionSymmetries(p, grouping.orientations);
    // The problem returned here has symmetries but no rows. Both searches test volumeMatches first
    // and return without reading any.
    if (!p.volumeMatches) return {std::move(p), {}};
    uint64_t lookups = 0;
    if (std::optional<PackingBuild> refused =
            AddPlacements(p, grouping.orientations, bound, lookups)) {
        return std::move(*refused);
    }
    return {std::move(p), {}, false, lookups};
}

namespace {

using packing::Breaking;

packing::SearchEnd RunSearch(const PackingProblem& problem, PackingSearch search,
                             const Breaking& breaking, bool mostConstrained, bool prunePockets,
                             const PackingBound& bound, const packing::Visitor& visit) {
    // CountPackings chooses its breaking by this same condition, so the two must change together.
    // The linked search gets just the allowed rows; the branching and pocket options have no
    // effect there.
    if (search == PackingSearch::kFast && problem.cells.size() <= packing::kMaxBitCells) {
        return packing::BitSearch(problem, breaking, mostConstrained, prunePockets, bound, visit);
    }
    return packing::LinkSearch(problem, breaking.rowAllowed, bound, visit);
}

// The packings fixed by a symmetry are the ones with these rows counted once for each.
int32_t FixingSymmetries(const PackingProblem& p, const std::vector<int32_t>& rows) {
    // For each cell, the position in rows of the piece covering it. A packing covers every free
    // cell, so no -1 is left to be used as an index below.
    std::vector<int32_t> pieceAt(p.cells.size(), -1);
    for (size_t n = 0; n < rows.size(); ++n) {
        const auto r = static_cast<size_t>(rows[n]);
        for (int32_t c = p.rowStart[r]; c < p.rowStart[r + 1]; ++c) {
            pieceAt[p.rowCells[static_cast<size_t>(c)]] = static_cast<int32_t>(n);
        }
    }
    int32_t fixing = 0;
    for (const PackingSymmetry& s : p.symmetries) {
        bool fixes = true;
        for (size_t n = 0; fixes && n < rows.size(); ++n) {
            const auto r = static_cast<size_t>(rows[n]);
            const auto to = [&](int32_t c) {
                return pieceAt[static_cast<size_t>(
                    s.cellImage[p.rowCells[static_cast<size_t>(c)]])];
            };
            // The image of the piece's first cell picks the one piece it could land on. Its kind
            // must fit and every other cell must land on it too. Both have equally many cubes, so
            // the image then fills it exactly. Comparing kinds, not piece numbers, lets like
            // pieces swap places.
            const int32_t image = to(p.rowStart[r]);
            fixes = p.rowKind[static_cast<size_t>(rows[static_cast<size_t>(image)])] ==
                    s.kindImage[static_cast<size_t>(p.rowKind[r])];
            for (int32_t c = p.rowStart[r]; fixes && c < p.rowStart[r + 1]; ++c) {
                fixes = to(c) == image;
            }
        }
        fixing += fixes ? 1 : 0;
    }
    return fixing;
}

// Sorts the kind's placements into classes that the symmetries carry into each other. It allows
// the lowest row of each class and records how many symmetries leave each row in place. The
// symmetries must map this kind to itself.
Breaking BreakingFor(const PackingProblem& p, int32_t kind) {
    Breaking b{kind, std::vector<bool>(p.rowKind.size(), false),
               std::vector<int32_t>(p.rowKind.size(), 0)};
    std::map<std::vector<uint16_t>, int32_t> rowOf;
    for (size_t r = 0; r < p.rowKind.size(); ++r) {
        if (p.rowKind[r] != kind) continue;
        std::vector<uint16_t> cells(p.rowCells.begin() + p.rowStart[r],
                                    p.rowCells.begin() + p.rowStart[r + 1]);
        // Rows list their cells in the order of the shape's cubes, so the same cells can come in
        // another order. Sorting makes the set of cells the key.
        std::sort(cells.begin(), cells.end());
        rowOf.emplace(std::move(cells), static_cast<int32_t>(r));
    }
    for (const auto& [cells, row] : rowOf) {
        bool first = true;
        int32_t fixing = 0;
        for (const PackingSymmetry& s : p.symmetries) {
            std::vector<uint16_t> image;
            for (uint16_t c : cells) image.push_back(static_cast<uint16_t>(s.cellImage[c]));
            std::sort(image.begin(), image.end());
            // Each image is itself a placement of this kind and so has a row. For a kind mapped to
            // another one, at() would throw.
            const int32_t to = rowOf.at(image);
            // Holds to the end only if no symmetry leads to a lower row, which leaves exactly one
            // allowed row per class.
            first = first && row <= to;
            fixing += to == row ? 1 : 0;
        }
        b.rowAllowed[static_cast<size_t>(row)] = first;
        b.rowFixing[static_cast<size_t>(row)] = fixing;
    }
    return b;
}

// The piece to fix: alone of its kind, its kind mapped to itself by every symmetry, and with
// the fewest placements left once fixed. None when there are no symmetries but the identity or
// no such piece.
Breaking ChooseBreaking(const PackingProblem& p) {
    Breaking best;
    if (p.symmetries.size() < 2) return best;
    size_t bestRows = SIZE_MAX;
    for (size_t k = 0; k < p.kinds.size(); ++k) {
        // With two pieces of the kind, one packing could hold two allowed placements and would be
        // found once for each.
        if (p.kinds[k].pieces.size() != 1) continue;
        const bool own = std::all_of(
            p.symmetries.begin(), p.symmetries.end(),
            [k](const PackingSymmetry& s) { return s.kindImage[k] == static_cast<int32_t>(k); });
        if (!own) continue;
        Breaking b = BreakingFor(p, static_cast<int32_t>(k));
        const auto rows =
            static_cast<size_t>(std::count(b.rowAllowed.begin(), b.rowAllowed.end(), true));
        // On a tie the earlier kind stays, so the choice depends on the problem alone.
        if (rows < bestRows) {
            bestRows = rows;
            best = std::move(b);
        }
    }
    // The rows of the other kinds all stay.
    for (size_t r = 0; best.kind >= 0 && r < p.rowKind.size(); ++r) {
        // BreakingFor leaves the other kinds' rows disallowed, and a search without them could not
        // place those pieces.
        if (p.rowKind[r] != best.kind) best.rowAllowed[r] = true;
    }
    return best;
}

}  // namespace

PackingFound FindPacking(const PackingProblem& problem, const PackingBound& bound,
                         PackingSearch search) {
    PackingFound found;
    // Returns with stopped false: here the missing packing is a definite answer.
    if (!problem.volumeMatches) return found;
    std::vector<int32_t> solution;
    // Passes no breaking, as any packing will do. The callback copies the rows, because the list
    // belongs to the search, and returns true to end it.
    const packing::SearchEnd end = RunSearch(problem, search, {}, true, false, bound,
                                             [&solution](const std::vector<int32_t>& rows) {
                                                 solution = rows;
                                                 return true;
                                             });
    found.nodes = end.nodes;
    found.stopped = end.stopped;
    if (!end.ended) return found;
    std::vector<std::vector<GridCell>> pieces(static_cast<size_t>(problem.pieceCount));
    std::vector<size_t> used(problem.kinds.size(), 0);
    for (int32_t row : solution) {
        const auto r = static_cast<size_t>(row);
        const PackingKind& kind = problem.kinds[static_cast<size_t>(problem.rowKind[r])];
        // Rows name a kind, not a piece, so the kind's pieces are handed out in ascending order as
        // its rows appear.
        const int32_t piece = kind.pieces[used[static_cast<size_t>(problem.rowKind[r])]++];
        std::vector<int32_t> indices(problem.rowCells.begin() + problem.rowStart[r],
                                     problem.rowCells.begin() + problem.rowStart[r + 1]);
        // The free cells are sorted, so sorted indices give sorted cells.
        std::sort(indices.begin(), indices.end());
        std::vector<GridCell>& cells = pieces[static_cast<size_t>(piece)];
        for (int32_t i : indices) cells.push_back(problem.cells[static_cast<size_t>(i)]);
    }
    found.pieces = std::move(pieces);
    return found;
}

PackingCount CountPackings(const PackingProblem& problem, const PackingBound& bound, uint64_t cap,
                           PackingSearch search) {
    PackingCount result;
    result.symmetryOrder = static_cast<int32_t>(std::max<size_t>(1, problem.symmetries.size()));
    // Tested before the volumes, so a cap of 0 reports capped even where no packing can exist.
    if (cap == 0) {
        result.capped = true;
        return result;
    }
    if (!problem.volumeMatches) return result;
    const Breaking breaking =
        search == PackingSearch::kFast && problem.cells.size() <= packing::kMaxBitCells
            ? ChooseBreaking(problem)
            : Breaking{};
    const auto order = static_cast<uint64_t>(result.symmetryOrder);
    // Each packing found stands for order / (its fixed piece's fixing symmetries) packings;
    // the classes are counted times order, so that every step is a whole number.
    uint64_t distinctTimesOrder = 0;
    const packing::SearchEnd end = RunSearch(
        problem, search, breaking, false, true, bound, [&](const std::vector<int32_t>& rows) {
            // Without a fixed piece this stays at order, so each packing found stands for itself
            // alone.
            uint64_t pieceFixing = order;
            if (breaking.kind >= 0) {
                for (int32_t r : rows) {
                    const auto ru = static_cast<size_t>(r);
                    if (problem.rowKind[ru] == breaking.kind) {
                        pieceFixing = static_cast<uint64_t>(breaking.rowFixing[ru]);
                    }
                }
            }
            // The size of the fixed placement's class: with 8 symmetries, 2 of which leave the
            // placement where it is, the packing stands for 4.
            const uint64_t stands = order / pieceFixing;
            result.count += stands;
            const uint64_t fixing =
                order > 1 ? static_cast<uint64_t>(FixingSymmetries(problem, rows)) : 1;
            // Summed over all packings, the fixing symmetries come to order for each class. With
            // order 4, a packing fixed by 2 symmetries belongs to a class of 2, which adds 2 * 2 =
            // 4, or one class after the division.
            distinctTimesOrder += stands * fixing;
            result.capped = result.count >= cap;
            return result.capped;
        });
    // One step can add more than 1 and pass the cap: 998 + 4 gives 1002, reported as 1000 for a
    // cap of 1000.
    result.count = std::min(result.count, cap);
    // Exact after a full search. An early end can leave a class partly counted, and the division
    // then rounds down.
    result.distinct = distinctTimesOrder / order;
    result.stopped = end.stopped;
    result.nodes = end.nodes;
    return result;
}

}  // namespace vumo
