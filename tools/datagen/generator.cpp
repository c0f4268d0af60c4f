#include "generator.h"

#include <algorithm>
#include <array>
#include <set>

#include "model/errors.h"
#include "puzzle/shape.h"
#include "rng.h"

namespace vumo::datagen {
namespace {

// What a level asks for: the grid, the board's width (its base is a square of that many cells
// a side, in the middle of the grid), how deep the cavity goes, how many pieces of which sizes,
// and how many of them start turned.
struct LevelShape {
    int grid;
    int board;
    int depth;
    int pieces;
    int minCubes;
    int maxCubes;
    int turned;
};

constexpr std::array<LevelShape, kGeneratorLevels> kLevels{{
    {6, 5, 2, 3, 2, 4, 1},
    {6, 5, 2, 3, 3, 4, 2},
    {7, 6, 2, 4, 2, 4, 2},
    {7, 6, 2, 4, 3, 5, 3},
    {7, 6, 2, 5, 2, 5, 3},
    {8, 7, 2, 5, 3, 5, 4},
    {8, 7, 3, 5, 3, 6, 5},
    {8, 7, 3, 6, 3, 5, 5},
    {9, 7, 3, 6, 3, 6, 6},
    {9, 7, 3, 7, 3, 6, 7},
    {10, 7, 3, 7, 3, 6, 7},
    {10, 7, 3, 8, 3, 6, 8},
    // Beyond the campaign: up to twelve pieces on the largest grid.
    {11, 8, 3, 9, 3, 6, 8},
    {11, 8, 3, 10, 3, 6, 9},
    {11, 8, 3, 11, 3, 6, 10},
    {11, 8, 3, 12, 3, 6, 11},
}};

// Names the generator gives its puzzles, picked by the seed when the caller gives none.
constexpr const char* kTitles[] = {
    "Kammer",     "Graben",    "Zisterne",  "Bastion",   "Kreuzgang", "Gewoelbe",  "Speicher",
    "Bollwerk",   "Zitadelle", "Schanze",   "Kerker",    "Krypta",    "Arkade",    "Kapelle",
    "Palas",      "Bergfried", "Vorburg",   "Zwinger",   "Torhaus",   "Wehrgang",  "Pforte",
    "Erker",      "Brunnen",   "Rampe",     "Remise",    "Muehle",    "Schleuse",  "Stollen",
    "Steinbruch", "Magazin",   "Labyrinth", "Kaskade",   "Viadukt",   "Pavillon",  "Rotunde",
    "Obelisk",    "Tempel",    "Forum",     "Arena",     "Atrium",    "Grotte",    "Schlucht",
    "Klamm",      "Plateau",   "Sphinx",    "Gletscher", "Hafen",     "Leuchtturm"};

// Piece names by their cubes (2 to 6), taken in order within a puzzle.
constexpr std::array<std::array<const char*, 4>, 5> kPieceNames{{
    {"Riegel", "Klotz", "Zapfen", "Duebel"},
    {"Winkel", "Knie", "Stab", "Keil"},
    {"Haken", "Stufe", "Zinne", "Stiefel"},
    {"Hammer", "Brocken", "Torbogen", "Kralle"},
    {"Bruecke", "Sessel", "Anker", "Schlange"},
}};

// One look a piece, each its own colour, so that neighbouring pieces are told apart.
constexpr std::array<SideLook, 8> kPieceLooks{{
    {"kissen", 0xE84848, 0x9A2424},
    {"einlage", 0xF4C430, 0xA47A10},
    {"diagonal", 0x44C864, 0x207A38},
    {"sonne", 0x4488F4, 0x2052A8},
    {"schach", 0xB458E6, 0x6E2C96},
    {"kachel", 0x34D4D0, 0x168A88},
    {"rahmen", 0xF08C30, 0xA0521A},
    {"pyramide", 0xF07CC0, 0xA03C7C},
}};

// The ground: a base of grey stone and sandstone walls around the cavity, as the samples have.
const GroundStoneDef kBase{
    '#', "Sockel", {"kachel", 0x8C8C9A, 0x5E5E6E}, {"flach", 0x70707E, 0}, {"flach", 0x484854, 0}};
const GroundStoneDef kWall{'=',
                           "Mauer",
                           {"kachel", 0xCDB68E, 0x8E7A58},
                           {"rahmen", 0xB09A72, 0x74623F},
                           {"flach", 0x6A5A40, 0}};

// The most layers a generated board is raised by to lie wholly in the view window.
constexpr int kMaxLift = 2;

using Key = std::array<int, 3>;

bool HasSymmetry(const std::vector<Key>& cells) {
    CellShape shape;
    for (const Key& c : cells) shape.push_back({c[0], c[1], c[2]});
    const CellShape own = Normalised(shape);
    const std::vector<BoardTurn>& turns = CubeTurns();
    for (size_t t = 1; t < turns.size(); ++t) {
        if (Normalised(Transformed(turns[t], shape)) == own) return true;
    }
    return false;
}

// The first column (and row) of the board's base.
int BoardStart(const LevelShape& level) {
    return 1 + (level.grid - 1 - level.board) / 2;
}

class Candidate {
  public:
    Candidate(const LevelShape& level, Rng& rng) : level_(level), rng_(rng) {}

    // A cavity of the given cells: columns on the board's inner part (a wall rim stays around
    // it), each open from the top of the walls down to its depth, the columns joined side by
    // side.
    std::set<Key> Cavity(int cubes) {
        const int first = BoardStart(level_) + 1;  // a wall rim stays around the cavity
        const int last = first + level_.board - 3;
        const int top = 1 + level_.depth;
        std::set<std::array<int, 2>> columns;
        std::vector<std::array<int, 2>> order;
        std::set<Key> cells;
        int placed = 0;
        auto add = [&](std::array<int, 2> column) {
            const int depth =
                std::min(1 + static_cast<int>(rng_.Below(level_.depth)), cubes - placed);
            columns.insert(column);
            order.push_back(column);
            for (int d = 0; d < depth; ++d) cells.insert({column[0], top - d, column[1]});
            placed += depth;
        };
        const auto inner = static_cast<uint32_t>(last - first + 1);
        add({first + static_cast<int>(rng_.Below(inner)),
             first + static_cast<int>(rng_.Below(inner))});
        while (placed < cubes) {
            std::vector<std::array<int, 2>> next;
            for (const auto& c : order) {
                for (const auto& d : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const std::array<int, 2> n{c[0] + d[0], c[1] + d[1]};
                    if (n[0] < first || n[0] > last || n[1] < first || n[1] > last) continue;
                    if (!columns.count(n) && std::find(next.begin(), next.end(), n) == next.end())
                        next.push_back(n);
                }
            }
            if (next.empty()) return {};
            add(next[rng_.Below(static_cast<uint32_t>(next.size()))]);
        }
        return cells;
    }

    // The cavity cut into pieces of the sizes given, each in one part; empty when a cut leaves
    // a part no piece fits.
    std::vector<std::vector<Key>> Cut(std::set<Key> left, const std::vector<int>& sizes) {
        std::vector<std::vector<Key>> pieces;
        for (size_t p = 0; p < sizes.size(); ++p) {
            // Start where the cells left are most hemmed in, so that no cell is cut off.
            std::vector<Key> starts;
            int fewest = 7;
            for (const Key& c : left) {
                const int around = static_cast<int>(Around(c, left).size());
                if (around < fewest) starts.clear();
                if (around <= fewest) {
                    fewest = around;
                    starts.push_back(c);
                }
            }
            std::vector<Key> piece{starts[rng_.Below(static_cast<uint32_t>(starts.size()))]};
            left.erase(piece.front());
            while (static_cast<int>(piece.size()) < sizes[p]) {
                std::vector<Key> next;
                for (const Key& c : piece)
                    for (const Key& n : Around(c, left))
                        if (std::find(next.begin(), next.end(), n) == next.end()) next.push_back(n);
                if (next.empty()) return {};
                const Key chosen = next[rng_.Below(static_cast<uint32_t>(next.size()))];
                piece.push_back(chosen);
                left.erase(chosen);
            }
            pieces.push_back(piece);
            if (!PartsFit(left, level_.minCubes)) return {};
        }
        return left.empty() ? pieces : std::vector<std::vector<Key>>{};
    }

  private:
    static std::vector<Key> Around(const Key& c, const std::set<Key>& cells) {
        std::vector<Key> around;
        for (int a = 0; a < 3; ++a) {
            for (int step : {-1, 1}) {
                Key n = c;
                n[a] += step;
                if (cells.count(n)) around.push_back(n);
            }
        }
        return around;
    }

    // Every part of the cells left holds at least the smallest piece.
    static bool PartsFit(std::set<Key> left, int smallest) {
        while (!left.empty()) {
            std::vector<Key> part{*left.begin()};
            left.erase(left.begin());
            for (size_t n = 0; n < part.size(); ++n) {
                for (const Key& a : Around(part[n], left)) {
                    part.push_back(a);
                    left.erase(a);
                }
            }
            if (static_cast<int>(part.size()) < smallest) return false;
        }
        return true;
    }

    const LevelShape& level_;
    Rng& rng_;
};

template <typename T>
void Shuffle(std::vector<T>& items, Rng& rng) {
    for (size_t n = items.size(); n > 1; --n)
        std::swap(items[n - 1], items[rng.Below(static_cast<uint32_t>(n))]);
}

// The puzzle of the cut: base, walls around the cavity, the pieces in the order given, turned
// as chosen.
PuzzleDef Assemble(const LevelShape& level, const std::vector<std::vector<Key>>& pieces,
                   const std::string& title, const std::string& file, int levelNumber) {
    PuzzleDef p;
    p.file = file;
    p.title = title;
    p.difficulty = "generated at level " + std::to_string(levelNumber);
    p.gridSize = level.grid;
    p.ground = {kBase, kWall};
    const int size = level.grid - 1;
    const int top = 1 + level.depth;
    p.layers.assign(top, std::vector<std::string>(size, std::string(size, '.')));
    const int first = BoardStart(level);
    for (int j = 1; j <= top; ++j)
        for (int k = first; k < first + level.board; ++k)
            for (int i = first; i < first + level.board; ++i)
                p.layers[j - 1][size - k][i - 1] = j == 1 ? '#' : '=';
    std::array<int, 5> used{};
    for (size_t n = 0; n < pieces.size(); ++n) {
        const char letter = static_cast<char>('A' + n);
        for (const Key& c : pieces[n]) p.layers[c[1] - 1][size - c[2]][c[0] - 1] = letter;
        const int cubes = static_cast<int>(pieces[n].size());
        const auto& names = kPieceNames[cubes - 2];
        const int which = used[cubes - 2]++;
        std::string name = names[which % names.size()];
        if (which >= static_cast<int>(names.size()))
            name += " " + std::to_string(which / names.size() + 1);
        p.pieces.push_back(PieceDef{letter, name, kPieceLooks[n % kPieceLooks.size()]});
    }
    return p;
}

int PieceHeight(const PuzzleDef& puzzle, const PieceDef& piece) {
    const std::vector<Cell> cells = StartCells(puzzle, piece);
    int top = 0;
    for (const Cell& c : cells) top = std::max(top, c.j);
    return top;
}

}  // namespace

bool HasTurnSymmetry(const std::vector<GridCell>& cells) {
    if (cells.empty()) return true;
    std::vector<Key> keys;
    for (const GridCell& c : cells) keys.push_back({c.i, c.j, c.k});
    return HasSymmetry(keys);
}

GeneratedPuzzle GeneratePuzzle(int level, uint64_t seed, const std::string& title,
                               const std::string& file, const PuzzleChecker& checker) {
    if (level < 1 || level > kGeneratorLevels)
        throw VumoError("no generator level " + std::to_string(level) + " (levels are 1 to " +
                        std::to_string(kGeneratorLevels) + ")");
    const LevelShape& shape = kLevels[level - 1];
    Rng rng(seed);
    const std::string name =
        title.empty() ? kTitles[seed % (sizeof kTitles / sizeof kTitles[0])] : title;
    Candidate candidate(shape, rng);
    for (int attempt = 1; attempt <= kMaxCandidates; ++attempt) {
        std::vector<int> sizes;
        int cubes = 0;
        for (int n = 0; n < shape.pieces; ++n) {
            sizes.push_back(shape.minCubes +
                            static_cast<int>(rng.Below(shape.maxCubes - shape.minCubes + 1)));
            cubes += sizes.back();
        }
        const std::set<Key> cavity = candidate.Cavity(cubes);
        if (cavity.empty()) continue;
        if (HasSymmetry(std::vector<Key>(cavity.begin(), cavity.end()))) continue;
        std::vector<std::vector<Key>> pieces;
        for (int cut = 0; cut < 20 && pieces.empty(); ++cut) pieces = candidate.Cut(cavity, sizes);
        if (pieces.empty()) continue;
        Shuffle(pieces, rng);
        PuzzleDef puzzle = Assemble(shape, pieces, name, file, level);
        const PackingCount count = checker.CountCavity(puzzle, 2);
        if (count.count != 1 || count.stopped) continue;
        // Which pieces start turned, and how.
        std::vector<size_t> order(puzzle.pieces.size());
        for (size_t n = 0; n < order.size(); ++n) order[n] = n;
        Shuffle(order, rng);
        for (int n = 0; n < shape.turned && n < static_cast<int>(order.size()); ++n) {
            PieceDef& piece = puzzle.pieces[order[n]];
            piece.axis = "xyz"[rng.Below(3)];
            piece.quarterTurns = 1 + static_cast<int>(rng.Below(3));
        }
        bool fits = true;
        for (const PieceDef& piece : puzzle.pieces)
            fits = fits && PieceHeight(puzzle, piece) <= shape.grid - 1;
        if (!fits) continue;
        if (!checker.SolutionKeys(puzzle)) continue;
        bool inView = false;
        for (int lift = 0; lift <= kMaxLift && !inView; ++lift) {
            puzzle.lift = lift;
            bool onGrid = true;
            for (const PieceDef& piece : puzzle.pieces)
                onGrid = onGrid && PieceHeight(puzzle, piece) + lift <= shape.grid - 1;
            inView = onGrid && checker.StartsInView(puzzle);
        }
        if (!inView) continue;
        return GeneratedPuzzle{puzzle, checker.Measure(puzzle), attempt};
    }
    throw VumoError("level " + std::to_string(level) + ", seed " + std::to_string(seed) +
                    ": no puzzle in " + std::to_string(kMaxCandidates) + " candidates");
}

}  // namespace vumo::datagen
