/*
 * Turns the text of a drawing into a PuzzleDef in one pass over its lines. Parse hands each
 * trimmed line to Line, which sends header lines through a table of keys to their readers and
 * treats what follows the first `layer` line as rows. The header has to come first, because rows
 * are checked against the grid size and the symbols it declares. Ground stones and pieces gather
 * in blocks that remember their starting line, so that Finish can blame the right place for a look
 * that never came. Finish closes the last layer, asks for the required keys and passes the whole
 * puzzle to ValidatePuzzle. The members are not reset between texts, so each text needs a Parser
 * of its own.
 */
#include "drawing.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "faces.h"
#include "model/errors.h"
#include "model/text_fields.h"
#include "text_file.h"

namespace vumo::datagen {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the same characters, not a copy; Column relies on this when it
// measures how far a row's character lies from the start of the line. A line of blanks alone comes
// back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A drawing is UTF-8 text: a message quotes its characters, and escapes any other byte.
std::string Quoted(std::string_view s) {
    return "\"" + Excerpt(s, HighBytes::kUtf8) + "\"";
}
std::string Symbol(char c) {
    return "'" + Excerpt(std::string_view(&c, 1), HighBytes::kUtf8) + "'";
}

// A drawing's ground stone or piece while its lines are read: where it began, and which of its
// looks have been given.
struct GroundBlock {
    int line = 0;
    GroundStoneDef def;
    bool top = false, side = false, bottom = false;
};
struct PieceBlock {
    int line = 0;
    PieceDef def;
    bool look = false, turn = false;
};

class Parser {
  public:
    // The face names come from the templates themselves, so a template added to FaceTemplates is
    // known to the `look:`, `top:`, `side:` and `bottom:` lines without a change here.
    explicit Parser(const std::string& source) : source_(source) {
        for (const auto& face : FaceTemplates()) faces_.push_back(face.name);
    }

    PuzzleDef Parse(std::string_view text) {
        const std::vector<std::string_view> lines = TextLines(text);
        for (size_t index = 0; index < lines.size(); ++index) {
            const std::string_view line = lines[index];
            // Both members are set before the first check, since Fail reads line_ and Column reads
            // text_.
            line_ = static_cast<int>(index) + 1;
            text_ = line;
            if (line.size() > kMaxDrawingLine)
                Fail("line has " + std::to_string(line.size()) + " characters, at most " +
                     std::to_string(kMaxDrawingLine) + " are allowed");
            // The cast matters: where char is signed, the bytes of a UTF-8 character are negative
            // and would count as below 32.
            if (std::any_of(line.begin(), line.end(), [](char c) {
                    const auto u = static_cast<unsigned char>(c);
                    return c != '\t' && (u < 32 || u == 127);
                }))
                Fail("control character in " + Quoted(line));
            Line(Trim(line));
        }
        return Finish();
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const { FailAt(line_, what); }
    [[noreturn]] void FailAt(int line, const std::string& what) const {
        datagen::FailAt(source_, line, what);
    }

    // Expects a trimmed line. Whatever follows the word and a blank is ignored, so "layer 2"
    // starts a layer just as "layer" does, while "layers" does not.
    static bool IsLayerLine(std::string_view line) {
        return line == "layer" ||
               (line.size() > 5 && line.substr(0, 5) == "layer" && IsBlank(line[5]));
    }

    void Line(std::string_view line) {
        if (IsLayerLine(line)) return StartLayer();
        // layerLine_ leaves 0 at the first `layer` and never returns to it, so the header cannot
        // be reopened. From then on a line starting with '#' is a row, which lets '#' serve as a
        // ground symbol.
        if (layerLine_ == 0) {
            // The header: comments and `key: value` lines.
            if (line.empty() || line.front() == '#') return;
            // Only the first colon splits the line, so a title may hold further colons.
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                Fail("expected `key: value` or `layer`, found " + Quoted(line));
            return Entry(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        // The layers: nothing but rows, a blank line ending a block of them.
        if (line.empty()) {
            // Only the block is closed here. Its number of rows is checked by EndLayer, at the
            // next `layer` line or at the end of the text.
            inLayer_ = false;
            return;
        }
        // No symbol is a colon, so this is a header line out of place.
        if (line.find(':') != std::string_view::npos)
            Fail("`key: value` lines belong before the first layer");
        if (!inLayer_) {
            Fail("row " + Quoted(line) + " outside a layer (write `layer` before it)");
        }
        Row(line);
    }

    void StartLayer() {
        if (!grid_) Fail("a layer before the `grid:` line");
        // The previous layer is checked before layerLine_ moves on, because EndLayer reports a
        // short layer at the line where that layer began.
        EndLayer();
        // A grid of N has N - 1 layers, each of N - 1 rows with N - 1 symbols: with `grid: 4` a
        // fourth layer fails here, as does a fourth row in Row.
        const int size = *grid_ - 1;
        if (static_cast<int>(puzzle_.layers.size()) == size)
            Fail("layer " + std::to_string(size + 1) + ", the grid holds " + std::to_string(size));
        puzzle_.layers.emplace_back();
        layerLine_ = line_;
        inLayer_ = true;
    }

    void EndLayer() const {
        if (puzzle_.layers.empty()) return;
        const int size = *grid_ - 1;
        const int rows = static_cast<int>(puzzle_.layers.back().size());
        // In practice this finds layers that are too short, since Row refuses a surplus row as
        // soon as it appears.
        if (rows != size)
            FailAt(layerLine_, "layer has " + std::to_string(rows) +
                                   (rows == 1 ? " row" : " rows") + ", the grid needs " +
                                   std::to_string(size));
    }

    void Row(std::string_view row) {
        const int size = *grid_ - 1;
        auto& layer = puzzle_.layers.back();
        if (static_cast<int>(layer.size()) == size)
            Fail("row " + std::to_string(size + 1) + " of a layer, the grid needs " +
                 std::to_string(size));
        // This scan runs before the length check, because row.size() counts bytes: in a grid of 4,
        // the row "Aä." has four bytes and would otherwise be reported as too long instead of
        // naming the odd character.
        for (size_t at = 0; at < row.size(); ++at) {
            if (IsBlank(row[at])) Fail("row " + Quoted(row) + " holds a blank");
            if (static_cast<unsigned char>(row[at]) >= 128) {
                // At least one byte is quoted, even if the sequence length comes back as 0.
                const size_t length = std::max<size_t>(Utf8SequenceLength(row, at), 1);
                Fail("column " + std::to_string(Column(row.data() + at)) + ": symbol " +
                     Quoted(row.substr(at, length)) +
                     " is no ASCII character (a row holds '.', ground symbols and piece letters)");
            }
        }
        if (static_cast<int>(row.size()) != size)
            Fail("row has " + std::to_string(row.size()) + " symbols, the grid needs " +
                 std::to_string(size));
        for (char c : row) {
            // All symbols are declared by now, as no header line is accepted after the first
            // layer.
            if (c != '.' && !KnownSymbol(c))
                Fail("unknown symbol " + Symbol(c) + " in row " + Quoted(row));
        }
        layer.emplace_back(row);
    }

    // The 1-based column of the character at `at` in the current line, counted in UTF-8
    // characters.
    int Column(const char* at) const {
        // `at` has to point into text_. Rows are trimmed views of that line, so their indentation
        // is counted too: the second symbol of a row indented by two blanks is in column 4.
        const auto before = text_.substr(0, static_cast<size_t>(at - text_.data()));
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so leaving them out counts each
        // character once.
        return 1 + static_cast<int>(std::count_if(before.begin(), before.end(), [](char c) {
                   return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
               }));
    }

    bool KnownSymbol(char c) const {
        return std::any_of(ground_.begin(), ground_.end(),
                           [c](const GroundBlock& g) { return g.def.symbol == c; }) ||
               std::any_of(pieces_.begin(), pieces_.end(),
                           [c](const PieceBlock& p) { return p.def.letter == c; });
    }

    // Checks and sets the flag in one step; a reader calls it before it stores its value, so a
    // repeated line cannot overwrite the first.
    void Once(bool& seen, std::string_view key) const {
        if (seen) Fail("a second `" + std::string(key) + ":` line");
        seen = true;
    }

    // Free text: a name, a title, a difficulty. A comma would split the scene file's fields.
    std::string Text(std::string_view key, std::string_view value) const {
        if (value.empty()) Fail("`" + std::string(key) + ":` needs a value");
        if (value.size() > kMaxDrawingName)
            Fail(std::string(key) + " " + Quoted(value) + " is longer than " +
                 std::to_string(kMaxDrawingName) + " characters");
        if (value.find(',') != std::string_view::npos)
            Fail(std::string(key) + " " + Quoted(value) + " holds a comma");
        return std::string(value);
    }

    int Number(std::string_view key, std::string_view value, int low, int high) const {
        // Three digits at most keep std::stoi from overflowing. Other text, such as "", "+5" or
        // "1000", becomes -1, which lies below the `low` of each caller (0 or 2) and so fails the
        // same range check.
        const bool digits =
            !value.empty() && value.size() <= 3 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int n = digits ? std::stoi(std::string(value)) : -1;
        if (n < low || n > high)
            Fail(std::string(key) + " " + Quoted(value) + " is no whole number from " +
                 std::to_string(low) + " to " + std::to_string(high));
        return n;
    }

    static std::vector<std::string_view> Words(std::string_view value) {
        std::vector<std::string_view> words;
        // The condition trims as it tests, so runs of blanks yield no empty words and trailing
        // blanks end the loop: "x  2" gives "x" and "2". The words are views into value's text.
        while (!(value = Trim(value)).empty()) {
            size_t end = 0;
            while (end < value.size() && !IsBlank(value[end])) ++end;
            words.push_back(value.substr(0, end));
            value.remove_prefix(end);
        }
        return words;
    }

    unsigned Colour(std::string_view text) const {
        if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            }))
            Fail("colour " + Quoted(text) + " is not six hexadecimal digits (RRGGBB)");
        return HexValue(text);
    }

    // Expects the face first, then the two colours, as in "kachel C04020 802010". The braces
    // evaluate from left to right, so if both colours are wrong the first one is reported.
    SideLook Look(std::string_view key, std::string_view value) const {
        const auto words = Words(value);
        if (words.size() != 3)
            Fail("`" + std::string(key) + ":` needs a face and two colours, found " +
                 Quoted(value));
        if (std::find(faces_.begin(), faces_.end(), words[0]) == faces_.end())
            Fail("unknown face " + Quoted(words[0]));
        return SideLook{std::string(words[0]), Colour(words[1]), Colour(words[2])};
    }

    // "SYMBOL NAME": the symbol, and the name after the blanks that follow it.
    std::pair<char, std::string> SymbolAndName(std::string_view key, std::string_view value) const {
        // The value arrives trimmed, so three characters with a blank in second place guarantee a
        // name that is not empty. A symbol of several bytes fails here as well, since its second
        // byte is no blank.
        if (value.size() < 3 || !IsBlank(value[1]))
            Fail("`" + std::string(key) + ":` needs a symbol and a name, found " + Quoted(value));
        return {value[0], Text("name", Trim(value.substr(1)))};
    }

    // One `key: value` line of the header, by its key.
    void Entry(std::string_view key, std::string_view value) {
        using Reader = void (Parser::*)(std::string_view key, std::string_view value);
        // A new header key needs a row here and a reader with this signature. Keys are compared
        // exactly, so "Grid" is unknown.
        static constexpr std::pair<std::string_view, Reader> kReaders[] = {
            {"file", &Parser::FileEntry},
            {"title", &Parser::TitleEntry},
            {"difficulty", &Parser::DifficultyEntry},
            {"grid", &Parser::GridEntry},
            {"lift", &Parser::LiftEntry},
            {"ground", &Parser::GroundEntry},
            {"top", &Parser::TopEntry},
            {"side", &Parser::SideEntry},
            {"bottom", &Parser::BottomEntry},
            {"piece", &Parser::PieceEntry},
            {"look", &Parser::LookEntry},
            {"turn", &Parser::TurnEntry},
        };
        for (const auto& [name, reader] : kReaders) {
            if (name == key) return (this->*reader)(key, value);
        }
        Fail("unknown key " + Quoted(key));
    }

    void FileEntry(std::string_view key, std::string_view value) {
        Once(seen_.file, key);
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' ||
                   c == '.';
        });
        // The size tests come before front() and substr(), which need characters to work on; an
        // empty value passes the test for plain characters and is stopped here. Five is one
        // character plus ".vum".
        if (!plain || value.size() < 5 || value.size() > kMaxDrawingName || value.front() == '.' ||
            value.substr(value.size() - 4) != ".vum")
            Fail("file " + Quoted(value) +
                 " is no plain name ending in .vum (letters, digits, _ - .)");
        puzzle_.file = value;
    }

    void TitleEntry(std::string_view key, std::string_view value) {
        Once(seen_.title, key);
        puzzle_.title = Text(key, value);
    }

    void DifficultyEntry(std::string_view key, std::string_view value) {
        Once(seen_.difficulty, key);
        puzzle_.difficulty = Text(key, value);
    }

    void GridEntry(std::string_view key, std::string_view value) {
        // grid_ itself records whether the line came, so Once gets a local copy of that fact and
        // there is no flag for the grid in Seen.
        bool seen = grid_.has_value();
        Once(seen, key);
        // The lower limit of 2 leaves at least one cell, as a layer is one smaller than the grid
        // each way.
        grid_ = Number(key, value, 2, kMaxDrawingGrid);
        puzzle_.gridSize = *grid_;
    }

    void LiftEntry(std::string_view key, std::string_view value) {
        // `lift:` is optional: this flag only catches a second line, and Finish does not ask for
        // it.
        Once(seen_.lift, key);
        puzzle_.lift = Number(key, value, 0, kMaxDrawingGrid);
    }

    void GroundEntry(std::string_view key, std::string_view value) {
        const auto [symbol, name] = SymbolAndName(key, value);
        const auto u = static_cast<unsigned char>(symbol);
        if (u < 33 || u > 126)
            Fail("ground symbol " + Quoted(std::string(1, symbol)) +
                 " is no visible ASCII character");
        // Keeping letters out of the ground symbols separates them from pieces, so KnownSymbol can
        // search both lists and still find only true duplicates in either reader.
        if (symbol == '.' || symbol == ':' || std::isalpha(u))
            Fail("ground symbol '" + std::string(1, symbol) +
                 "' is taken ('.' is empty, letters are pieces, ':' marks keys)");
        if (KnownSymbol(symbol)) Fail("a second ground stone '" + std::string(1, symbol) + "'");
        // The three looks start empty and are filled by the lines that follow; line_ is kept for
        // Finish.
        ground_.push_back(GroundBlock{line_, GroundStoneDef{symbol, name, {}, {}, {}}});
    }

    // A look of the last ground stone: `given` tells whether its line came already.
    void GroundLook(std::string_view key, std::string_view value, bool GroundBlock::*given,
                    SideLook GroundStoneDef::*look) {
        if (ground_.empty()) Fail("`" + std::string(key) + ":` before any `ground:` line");
        // The look goes to the latest `ground:` line, even if `piece:` lines stand between. The
        // two member pointers must name the same side, or the flag would vouch for the wrong look.
        GroundBlock& g = ground_.back();
        Once(g.*given, key);
        g.def.*look = Look(key, value);
    }
    void TopEntry(std::string_view key, std::string_view value) {
        GroundLook(key, value, &GroundBlock::top, &GroundStoneDef::top);
    }
    void SideEntry(std::string_view key, std::string_view value) {
        GroundLook(key, value, &GroundBlock::side, &GroundStoneDef::side);
    }
    void BottomEntry(std::string_view key, std::string_view value) {
        GroundLook(key, value, &GroundBlock::bottom, &GroundStoneDef::bottom);
    }

    void PieceEntry(std::string_view key, std::string_view value) {
        const auto [letter, name] = SymbolAndName(key, value);
        if (letter < 'A' || letter > 'Z')
            Fail("piece letter " + Symbol(letter) + " is not one of A to Z");
        if (KnownSymbol(letter)) Fail("a second piece '" + std::string(1, letter) + "'");
        // The zeros stand for a piece without a `turn:` line, which is optional; its look is not,
        // and Finish checks for it.
        pieces_.push_back(PieceBlock{line_, PieceDef{letter, name, {}, 0, 0}});
    }

    // The last piece, for a line that belongs to it.
    PieceBlock& LastPiece(std::string_view key) {
        if (pieces_.empty()) Fail("`" + std::string(key) + ":` before any `piece:` line");
        return pieces_.back();
    }

    void LookEntry(std::string_view key, std::string_view value) {
        PieceBlock& p = LastPiece(key);
        Once(p.look, key);
        p.def.look = Look(key, value);
    }

    void TurnEntry(std::string_view key, std::string_view value) {
        PieceBlock& p = LastPiece(key);
        Once(p.turn, key);
        const auto words = Words(value);
        // The axis is compared as a whole word, so "xy" is refused and taking its first character
        // below loses nothing. "z 1" is stored as axis 'z' with 1 quarter turn.
        if (words.size() != 2 || (words[0] != "x" && words[0] != "y" && words[0] != "z"))
            Fail("`turn:` needs an axis (x, y or z) and a number of quarter turns, found " +
                 Quoted(value));
        p.def.axis = words[0][0];
        p.def.quarterTurns = Number("quarter turns", words[1], 0, 3);
    }

    PuzzleDef Finish() {
        // This may run before the check for `grid:`, because a layer exists only if StartLayer
        // found a grid; without layers EndLayer returns before it reads grid_.
        EndLayer();
        // Something missing from the whole drawing has no line of its own, so it is reported at
        // the last line read.
        const auto missing = [this](bool seen, const char* key) {
            if (!seen) FailAt(line_, std::string("no `") + key + ":` line");
        };
        missing(seen_.file, "file");
        missing(seen_.title, "title");
        missing(seen_.difficulty, "difficulty");
        missing(grid_.has_value(), "grid");
        if (puzzle_.layers.empty()) FailAt(line_, "no layer");
        if (pieces_.empty())
            FailAt(line_, "no `piece:` line: a puzzle without a piece is never solved");
        // The blocks are copied in the order of the header. An empty ground list passes this loop,
        // whereas a drawing without pieces was refused above.
        for (const auto& g : ground_) {
            const std::string which = "ground stone '" + std::string(1, g.def.symbol) + "'";
            if (!g.top) FailAt(g.line, which + " has no `top:` line");
            if (!g.side) FailAt(g.line, which + " has no `side:` line");
            if (!g.bottom) FailAt(g.line, which + " has no `bottom:` line");
            puzzle_.ground.push_back(g.def);
        }
        for (const auto& p : pieces_) {
            if (!p.look)
                FailAt(p.line, "piece '" + std::string(1, p.def.letter) + "' has no `look:` line");
            puzzle_.pieces.push_back(p.def);
        }
        ValidatePuzzle(puzzle_);
        return puzzle_;
    }

    struct Seen {
        bool file = false, title = false, difficulty = false, lift = false;
    };

    std::string source_;
    std::vector<std::string> faces_;
    PuzzleDef puzzle_;
    std::optional<int> grid_;
    Seen seen_;
    std::vector<GroundBlock> ground_;
    std::vector<PieceBlock> pieces_;
    int line_ = 0;
    std::string_view text_;  // the current line, as written
    int layerLine_ = 0;      // the line of the last `layer`; 0 in the header
    // False again after a blank line, while layerLine_ keeps its value; this is how a row between
    // two layers is told from a header line.
    bool inLayer_ = false;
};

}  // namespace

PuzzleDef ParseDrawing(std::string_view text, const std::string& source) {
    return Parser(source).Parse(text);
}

// The path doubles as the source name, so messages begin with the file they are about.
PuzzleDef ReadDrawing(const std::string& path) {
    return ParseDrawing(ReadTextFile(path), path);
}

}  // namespace vumo::datagen
