// The reference search: Algorithm X over dancing links. The free cell with the fewest placements
// left is covered first, and the pieces of one shape form one kind with a count, so identical
// pieces are never tried in swapped order. It takes any problem within the limits.

#include <climits>

#include "puzzle/packing_search.h"

namespace vumo::packing {
namespace {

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

Links BuildLinks(const PackingProblem& p, const std::vector<bool>& rowAllowed) {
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
        if (!rowAllowed.empty() && !rowAllowed[ru]) continue;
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
    Search(const PackingProblem& p, const std::vector<bool>& rowAllowed, const PackingBound& bound,
           const Visitor& visit)
        : links_(BuildLinks(p, rowAllowed)), bound_(bound), visit_(visit) {}

    void Run() { Descend(); }

    std::vector<int32_t> solution;  // the rows of the packing so far
    uint64_t nodes = 0;
    bool stopped = false;
    bool ended = false;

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

    // True when the search is to end (by the visitor or the bound); the links are then left as
    // they stand.
    bool Descend() {
        Links& l = links_;
        if (l.right[0] == 0) {
            ended = visit_(solution);
            return ended;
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
            if (OutOfBound(bound_, nodes)) {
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
    const Visitor& visit_;
};

}  // namespace

SearchEnd LinkSearch(const PackingProblem& problem, const std::vector<bool>& rowAllowed,
                     const PackingBound& bound, const Visitor& visit) {
    Search search(problem, rowAllowed, bound, visit);
    search.Run();
    return {search.nodes, search.stopped, search.ended};
}

}  // namespace vumo::packing
