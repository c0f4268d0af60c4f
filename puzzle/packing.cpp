#include "puzzle/packing.h"

#include <algorithm>
#include <array>
#include <climits>

#include "model/scene_loader.h"
#include "puzzle/fit.h"
#include "puzzle/region.h"

namespace vumo {
namespace {

// Cell keys hold 9 bits an index; cell indices into a row are 16 bits.
static_assert(kMaxGridSize < 512 && kMaxPackingCells <= 65536);

// A cube of a shape. 64 bits: a piece's cells may be any int32 values.
using Cube = std::array<int64_t, 3>;
using Shape = std::vector<Cube>;

uint32_t Key(int64_t i, int64_t j, int64_t k) {
    return static_cast<uint32_t>((i << 18) | (j << 9) | k);
}

// Shifted so that each axis starts at 0, and sorted: equal shapes compare equal.
Shape Normalized(Shape shape) {
    Cube low = shape.front();
    for (const Cube& c : shape) {
        for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], c[a]);
    }
    for (Cube& c : shape) {
        for (int a = 0; a < 3; ++a) c[a] -= low[a];
    }
    std::sort(shape.begin(), shape.end());
    return shape;
}

// The distinct orientations of a piece under the board's 24 turns, sorted. The turns act on
// model directions, where the third index runs against z.
std::vector<Shape> Orientations(const std::vector<GridCell>& cells) {
    std::vector<Shape> all;
    for (const BoardTurn& t : AllBoardTurns()) {
        Shape turned;
        for (const GridCell& c : cells) {
            const Cube v{c.i, c.j, -int64_t{c.k}};
            Cube w{};
            for (int r = 0; r < 3; ++r) w[r] = t[r][0] * v[0] + t[r][1] * v[1] + t[r][2] * v[2];
            turned.push_back({w[0], w[1], -w[2]});
        }
        all.push_back(Normalized(std::move(turned)));
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

PackingBuild Refuse(std::string why) {
    return {std::nullopt, std::move(why)};
}

std::string PieceName(size_t index) {
    return "piece " + std::to_string(index + 1);
}

// The link table of Algorithm X. Node 0 is the root of the free cells' column headers (nodes
// 1..C); the kinds' headers follow (covered once a kind's count runs out, and chosen like a
// cell while it has one piece left), then the rows, each its cells' nodes and last its kind's
// node. Rows never leave their own range, so a row's nodes are found through row and
// firstNode rather than sideways links. A node's links share one cache line.
struct Node {
    int32_t up = 0, down = 0, column = 0, row = -1;
};

struct Links {
    int32_t cellColumns = 0;
    std::vector<int32_t> left, right;  // the free cells' headers and the root
    std::vector<Node> node;
    std::vector<int32_t> size;  // per header
    std::vector<int32_t> firstNode;
    std::vector<int32_t> kindLeft;
};

Links BuildLinks(const PackingProblem& p) {
    Links l;
    const int32_t cellCount = static_cast<int32_t>(p.cells.size());
    const int32_t headers = 1 + cellCount + static_cast<int32_t>(p.kinds.size());
    const int32_t rows = static_cast<int32_t>(p.rowKind.size());
    l.cellColumns = cellCount;
    l.left.resize(static_cast<size_t>(cellCount) + 1);
    l.right.resize(static_cast<size_t>(cellCount) + 1);
    for (int32_t c = 0; c <= cellCount; ++c) {
        l.left[static_cast<size_t>(c)] = c == 0 ? cellCount : c - 1;
        l.right[static_cast<size_t>(c)] = c == cellCount ? 0 : c + 1;
    }
    l.node.resize(static_cast<size_t>(headers) + p.rowCells.size() + p.rowKind.size());
    l.size.assign(static_cast<size_t>(headers), 0);
    for (int32_t h = 0; h < headers; ++h) l.node[static_cast<size_t>(h)] = {h, h, h, -1};
    const auto append = [&l](int32_t at, int32_t header, int32_t row) {
        Node& head = l.node[static_cast<size_t>(header)];
        l.node[static_cast<size_t>(at)] = {head.up, header, header, row};
        l.node[static_cast<size_t>(head.up)].down = at;
        head.up = at;
        ++l.size[static_cast<size_t>(header)];
    };
    int32_t at = headers;
    for (int32_t r = 0; r < rows; ++r) {
        l.firstNode.push_back(at);
        const auto ru = static_cast<size_t>(r);
        for (int32_t n = p.rowStart[ru]; n < p.rowStart[ru + 1]; ++n) {
            append(at++, 1 + p.rowCells[static_cast<size_t>(n)], r);
        }
        append(at++, 1 + cellCount + p.rowKind[ru], r);
    }
    l.firstNode.push_back(at);
    for (const PackingKind& kind : p.kinds) {
        l.kindLeft.push_back(static_cast<int32_t>(kind.pieces.size()));
    }
    return l;
}

class Search {
  public:
    Search(const PackingProblem& p, const PackingBound& bound, bool findOne, uint64_t cap)
        : links_(BuildLinks(p)), bound_(bound), findOne_(findOne), cap_(cap) {}

    void Run() { Descend(); }

    std::vector<int32_t> solution;  // the rows of the packing found
    bool found = false;
    uint64_t count = 0;
    uint64_t nodes = 0;
    bool stopped = false;
    bool capped = false;

  private:
    bool Primary(int32_t header) const { return header <= links_.cellColumns; }
    Node& At(int32_t n) { return links_.node[static_cast<size_t>(n)]; }

    void Cover(int32_t c) {
        Links& l = links_;
        if (Primary(c)) {
            l.right[static_cast<size_t>(l.left[c])] = l.right[c];
            l.left[static_cast<size_t>(l.right[c])] = l.left[c];
        }
        for (int32_t i = At(c).down; i != c; i = At(i).down) {
            const int32_t row = At(i).row;
            for (int32_t j = l.firstNode[row]; j < l.firstNode[row + 1]; ++j) {
                if (j == i) continue;
                const Node& n = At(j);
                At(n.up).down = n.down;
                At(n.down).up = n.up;
                --l.size[static_cast<size_t>(n.column)];
            }
        }
    }

    // Exactly the reverse of Cover: the rows upwards, so that each node finds its neighbours
    // as they were when it left.
    void Uncover(int32_t c) {
        Links& l = links_;
        for (int32_t i = At(c).up; i != c; i = At(i).up) {
            const int32_t row = At(i).row;
            for (int32_t j = l.firstNode[row + 1] - 1; j >= l.firstNode[row]; --j) {
                if (j == i) continue;
                const Node& n = At(j);
                ++l.size[static_cast<size_t>(n.column)];
                At(n.up).down = j;
                At(n.down).up = j;
            }
        }
        if (Primary(c)) {
            l.right[static_cast<size_t>(l.left[c])] = c;
            l.left[static_cast<size_t>(l.right[c])] = c;
        }
    }

    // A kind leaves the search once its last piece is placed.
    void Take(int32_t node) {
        const int32_t c = links_.node[static_cast<size_t>(node)].column;
        if (Primary(c)) {
            Cover(c);
        } else if (--links_.kindLeft[static_cast<size_t>(c - 1 - links_.cellColumns)] == 0) {
            Cover(c);
        }
    }

    void Give(int32_t node) {
        const int32_t c = links_.node[static_cast<size_t>(node)].column;
        if (Primary(c)) {
            Uncover(c);
        } else if (links_.kindLeft[static_cast<size_t>(c - 1 - links_.cellColumns)]++ == 0) {
            Uncover(c);
        }
    }

    bool OutOfBound() const {
        if (nodes >= bound_.nodeBudget) return true;
        // The clock costs about as much as a node: look at it now and then.
        return nodes % 256 == 0 && std::chrono::steady_clock::now() >= bound_.deadline;
    }

    // True when the search is to end (found, capped or out of bound); the links are then left
    // as they stand.
    bool Descend() {
        Links& l = links_;
        if (l.right[0] == 0) {
            if (findOne_) {
                found = true;
                return true;
            }
            capped = ++count >= cap_;
            return capped;
        }
        int32_t best = 0, bestSize = INT32_MAX;
        for (int32_t c = l.right[0]; c != 0 && bestSize > 1; c = l.right[c]) {
            if (l.size[static_cast<size_t>(c)] < bestSize) {
                best = c;
                bestSize = l.size[static_cast<size_t>(c)];
            }
        }
        // A kind with one piece left must take exactly one of its placements, so it may be
        // branched on like a cell; a kind with pieces left and no placement is a dead end.
        const auto kinds = static_cast<int32_t>(l.kindLeft.size());
        for (int32_t k = 0; k < kinds && bestSize > 1; ++k) {
            const int32_t left = l.kindLeft[static_cast<size_t>(k)];
            const int32_t c = 1 + l.cellColumns + k;
            const int32_t size = l.size[static_cast<size_t>(c)];
            if (left > 0 && (size == 0 || (left == 1 && size < bestSize))) {
                best = c;
                bestSize = size;
            }
        }
        if (bestSize == 0) return false;
        const bool onKind = !Primary(best);
        int32_t* const kindLeft =
            onKind ? &l.kindLeft[static_cast<size_t>(best - 1 - l.cellColumns)] : nullptr;
        Cover(best);
        if (kindLeft) *kindLeft = 0;
        for (int32_t r = At(best).down; r != best; r = At(r).down) {
            if (OutOfBound()) {
                stopped = true;
                return true;
            }
            ++nodes;
            const int32_t row = At(r).row;
            solution.push_back(row);
            for (int32_t j = l.firstNode[row]; j < l.firstNode[row + 1]; ++j) {
                if (j != r) Take(j);
            }
            if (Descend()) return true;
            for (int32_t j = l.firstNode[row + 1] - 1; j >= l.firstNode[row]; --j) {
                if (j != r) Give(j);
            }
            solution.pop_back();
        }
        if (kindLeft) *kindLeft = 1;
        Uncover(best);
        return false;
    }

    Links links_;
    PackingBound bound_;
    bool findOne_;
    uint64_t cap_;
};

}  // namespace

PackingBuild MakePackingProblem(int32_t gridSize, const std::vector<GridCell>& freeCells,
                                const std::vector<std::vector<GridCell>>& pieces,
                                const PackingBound& bound) {
    if (gridSize < 1 || gridSize > kMaxGridSize) {
        return Refuse("the grid size " + std::to_string(gridSize) + " is outside 1.." +
                      std::to_string(kMaxGridSize));
    }
    if (pieces.size() > static_cast<size_t>(kMaxPackingPieces)) {
        return Refuse(std::to_string(pieces.size()) + " pieces; at most " +
                      std::to_string(kMaxPackingPieces) + " are searched");
    }
    const auto inGrid = [gridSize](int64_t x) { return x >= 0 && x <= gridSize; };
    for (const GridCell& c : freeCells) {
        if (!inGrid(c.i) || !inGrid(c.j) || !inGrid(c.k)) {
            return Refuse("the free cell " + std::to_string(c.i) + "," + std::to_string(c.j) + "," +
                          std::to_string(c.k) + " lies outside the grid");
        }
    }
    PackingProblem p;
    p.gridSize = gridSize;
    p.cells = freeCells;
    std::sort(p.cells.begin(), p.cells.end(), CellLess);
    p.cells.erase(std::unique(p.cells.begin(), p.cells.end()), p.cells.end());
    if (p.cells.size() > static_cast<size_t>(kMaxPackingCells)) {
        return Refuse(std::to_string(p.cells.size()) + " free cells; at most " +
                      std::to_string(kMaxPackingCells) + " are searched");
    }
    p.pieceCount = static_cast<int32_t>(pieces.size());

    std::vector<std::vector<Shape>> kindOrientations;
    size_t volume = 0;
    for (size_t n = 0; n < pieces.size(); ++n) {
        const std::vector<GridCell>& cells = pieces[n];
        if (cells.empty() || cells.size() > static_cast<size_t>(kMaxPieceCubes)) {
            return Refuse(PieceName(n) + " has " + std::to_string(cells.size()) +
                          " cubes; a piece has 1.." + std::to_string(kMaxPieceCubes));
        }
        std::vector<Shape> orientations = Orientations(cells);
        const Shape& shape = orientations.front();
        if (std::adjacent_find(shape.begin(), shape.end()) != shape.end()) {
            return Refuse(PieceName(n) + " has two cubes in one cell");
        }
        volume += cells.size();
        // The smallest orientation names the shape: pieces of one shape share it.
        size_t k = 0;
        while (k < kindOrientations.size() && kindOrientations[k].front() != shape) ++k;
        if (k == kindOrientations.size()) {
            kindOrientations.push_back(std::move(orientations));
            p.kinds.push_back({{}, static_cast<int32_t>(cells.size())});
        }
        p.kinds[k].pieces.push_back(static_cast<int32_t>(n));
    }
    p.volumeMatches = volume == p.cells.size();
    if (!p.volumeMatches) return {std::move(p), {}};

    std::vector<uint32_t> keys;
    for (const GridCell& c : p.cells) keys.push_back(Key(c.i, c.j, c.k));
    // Headers: the root, one per free cell and one per kind.
    int64_t links = 1 + static_cast<int64_t>(p.cells.size() + p.kinds.size());
    // The free cells' bounding box: a placement whose box leaves it is not looked up.
    Cube low{INT64_MAX, INT64_MAX, INT64_MAX}, high{INT64_MIN, INT64_MIN, INT64_MIN};
    for (const GridCell& c : p.cells) {
        const Cube at{c.i, c.j, c.k};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], at[a]);
            high[a] = std::max(high[a], at[a]);
        }
    }
    std::vector<uint16_t> row;
    uint64_t lookups = 0;
    for (size_t k = 0; k < p.kinds.size(); ++k) {
        for (const Shape& shape : kindOrientations[k]) {
            Cube extent{};  // a normalized shape starts at 0 on each axis
            for (const Cube& c : shape) {
                for (int a = 0; a < 3; ++a) extent[a] = std::max(extent[a], c[a]);
            }
            // Every placement puts the shape's first cube on some free cell.
            for (const GridCell& anchor : p.cells) {
                const Cube shift{anchor.i - shape[0][0], anchor.j - shape[0][1],
                                 anchor.k - shape[0][2]};
                bool inBox = true;
                for (int a = 0; a < 3; ++a) {
                    inBox = inBox && shift[a] >= low[a] && shift[a] + extent[a] <= high[a];
                }
                if (!inBox) continue;
                row.clear();
                for (const Cube& c : shape) {
                    // The clock costs more than a look-up: look at it now and then.
                    if (lookups >= bound.lookupBudget ||
                        (lookups % 4096 == 0 &&
                         std::chrono::steady_clock::now() >= bound.deadline)) {
                        PackingBuild stopped = Refuse("building the placements stopped after " +
                                                      std::to_string(lookups) + " cube look-ups");
                        stopped.stopped = true;
                        stopped.lookups = lookups;
                        return stopped;
                    }
                    ++lookups;
                    const Cube at{c[0] + shift[0], c[1] + shift[1], c[2] + shift[2]};
                    const uint32_t key = Key(at[0], at[1], at[2]);
                    const auto found = std::lower_bound(keys.begin(), keys.end(), key);
                    if (found == keys.end() || *found != key) break;
                    row.push_back(static_cast<uint16_t>(found - keys.begin()));
                }
                if (row.size() != shape.size()) continue;
                links += static_cast<int64_t>(row.size()) + 1;
                if (links > kMaxPackingNodes) {
                    return Refuse("the pieces have too many placements in the free cells (over " +
                                  std::to_string(kMaxPackingNodes) + " links)");
                }
                p.rowKind.push_back(static_cast<int32_t>(k));
                p.rowCells.insert(p.rowCells.end(), row.begin(), row.end());
                p.rowStart.push_back(static_cast<int32_t>(p.rowCells.size()));
            }
        }
    }
    return {std::move(p), {}, false, lookups};
}

PackingFound FindPacking(const PackingProblem& problem, const PackingBound& bound) {
    PackingFound found;
    if (!problem.volumeMatches) return found;
    Search search(problem, bound, true, 1);
    search.Run();
    found.nodes = search.nodes;
    found.stopped = search.stopped;
    if (!search.found) return found;
    std::vector<std::vector<GridCell>> pieces(static_cast<size_t>(problem.pieceCount));
    std::vector<size_t> used(problem.kinds.size(), 0);
    for (int32_t row : search.solution) {
        const auto r = static_cast<size_t>(row);
        const PackingKind& kind = problem.kinds[static_cast<size_t>(problem.rowKind[r])];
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

PackingCount CountPackings(const PackingProblem& problem, const PackingBound& bound, uint64_t cap) {
    PackingCount result;
    if (cap == 0) {
        result.capped = true;
        return result;
    }
    if (!problem.volumeMatches) return result;
    Search search(problem, bound, false, cap);
    search.Run();
    result.count = search.count;
    result.capped = search.capped;
    result.stopped = search.stopped;
    result.nodes = search.nodes;
    return result;
}

}  // namespace vumo
