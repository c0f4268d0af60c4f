/*
 * Turns a plan file into an ordered list of measured puzzles and formats that list as a Markdown
 * table. MakeCampaign takes the plan line by line, gets a puzzle from a drawing or from the
 * generator, checks it against those before it and measures it. A puzzle's position in the plan
 * fixes its scene file name, so inserting or moving a line renumbers the ones after it.
 * CampaignTable works from the stored measures and computes nothing anew.
 */
#include "campaign.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include "drawing.h"
#include "generator.h"
#include "model/errors.h"
#include "model/text_fields.h"
#include "text_file.h"

namespace vumo::datagen {
namespace {

// The stream counts a carriage return as a blank, so the CR kept at the end of a line never sticks
// to the last word.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A whole number of at most nine digits; -1 when the word is none.
long long WholeNumber(const std::string& word) {
    // Nine digits end at 999999999, so the conversion cannot overflow. Signs are refused, which
    // leaves -1 free to mean failure.
    if (word.empty() || word.size() > 9 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(word);
}

}  // namespace

// Places count from 1: 7 gives scene007.vum. Three digits are a minimum, so 1000 would give
// scene1000.vum.
std::string CampaignFile(size_t place) {
    char name[32];
    std::snprintf(name, sizeof name, "scene%03zu.vum", place);
    return name;
}

std::vector<CampaignPuzzle> MakeCampaign(const std::string& folder, const PuzzleChecker& checker) {
    namespace fs = std::filesystem;
    const std::string plan = (fs::path(folder) / kCampaignPlan).string();
    const std::string text = ReadTextFile(plan);

    std::vector<CampaignPuzzle> campaign;
    // Used twice: to refuse a drawing named again, and after the loop to find drawings the plan
    // leaves out.
    std::set<std::string> drawn;
    std::set<std::string> titles;
    // The CR of a CR LF plan stays in the line: it counts towards the line's length.
    const std::vector<std::string_view> lines = TextLines(text, LineCr::kKeep);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        const int number = static_cast<int>(index) + 1;
        // Checked before comments are skipped, so the limit holds for them too.
        if (line.size() > kMaxDrawingLine)
            FailAt(plan, number, "line longer than " + std::to_string(kMaxDrawingLine));
        const std::vector<std::string> words = Words(line);
        // Blank and comment lines leave before a place is given out, so they do not shift the
        // numbering. A # counts as a comment mark at the start of the first word, even after
        // blanks.
        if (words.empty() || words.front().front() == '#') continue;
        if (campaign.size() == kMaxCampaignPuzzles)
            FailAt(plan, number, "more than " + std::to_string(kMaxCampaignPuzzles) + " puzzles");
        // The place is one more than the puzzles accepted so far, not the line number.
        const std::string file = CampaignFile(campaign.size() + 1);
        CampaignPuzzle entry;
        if (words.front() == "draw" && words.size() == 2) {
            const std::string& name = words[1];
            // Without a slash the name is a bare file name, which is also what the folder scan at
            // the end compares with.
            if (name.find('/') != std::string::npos || fs::path(name).extension() != ".txt")
                FailAt(plan, number, "a drawing is a *.txt file of this folder: " + Excerpt(name));
            if (!drawn.insert(name).second)
                FailAt(plan, number, "the drawing " + Excerpt(name) + " is drawn twice");
            entry.puzzle = ReadDrawing((fs::path(folder) / name).string());
            // A drawing carries its own scene name, and it must agree with the plan: the third
            // puzzle's drawing has to name scene003.vum. Reordering the plan therefore means
            // editing the drawings as well.
            if (entry.puzzle.file != file)
                FailAt(plan, number,
                       name + " names " + entry.puzzle.file + ", its place is " + file);
            entry.source = name;
        } else if (words.front() == "generate" && words.size() >= 4) {
            const long long level = WholeNumber(words[1]);
            const long long seed = WholeNumber(words[2]);
            // The -1 of a word that is no number fails both range tests. Seed 0 is allowed, level
            // 0 is not.
            if (level < 1 || level > kCampaignLevels || seed < 0)
                FailAt(plan, number,
                       "generate takes a level of 1 to " + std::to_string(kCampaignLevels) +
                           " and a seed of at most nine digits");
            // The words are joined by single blanks, so wider gaps in the plan do not reach the
            // title or count towards its length.
            std::string title = words[3];
            for (size_t w = 4; w < words.size(); ++w) title += " " + words[w];
            if (title.size() > kMaxDrawingName || title.find(',') != std::string::npos)
                FailAt(plan, number,
                       "a title holds no comma and at most " + std::to_string(kMaxDrawingName) +
                           " characters");
            entry.puzzle = GeneratePuzzle(static_cast<int>(level), static_cast<uint64_t>(seed),
                                          title, file, checker)
                               .puzzle;
            entry.source = "level " + std::to_string(level) + ", seed " + std::to_string(seed);
        } else {
            FailAt(
                plan, number,
                "expected \"draw DRAWING\" or \"generate LEVEL SEED TITLE\", not " + Excerpt(line));
        }
        // Drawn and generated puzzles share one set of titles. The test waits until here because a
        // drawing's title is known only once it has been read.
        if (!titles.insert(entry.puzzle.title).second)
            FailAt(plan, number, "the title " + entry.puzzle.title + " is taken");
        entry.measure = checker.Measure(entry.puzzle);
        campaign.push_back(std::move(entry));
    }
    if (campaign.empty()) throw VumoError(plan + ": no puzzle");

    // Every drawing of the folder is in the campaign: none is left behind unseen.
    std::error_code ec;
    // An error ends the loop instead of throwing, and the test after it tells that apart from a
    // finished scan.
    for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The plan lies in the same folder, so its own name must not end in .txt.
        if (it->path().extension() == ".txt" && !drawn.count(name))
            throw VumoError(plan + ": the drawing " + Excerpt(name) + " is not in the campaign");
    }
    if (ec) throw VumoError(folder + ": cannot read the puzzle folder (" + ec.message() + ")");
    return campaign;
}

std::string CampaignTable(const std::vector<CampaignPuzzle>& campaign) {
    std::string table =
        "| Scene | Title | N | Pieces | Cubes | Turn keys | Par | Packings | Difficulty | Made |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const CampaignPuzzle& c : campaign) {
        const PuzzleMeasure& m = c.measure;
        table += "| `" + c.puzzle.file + "` | " + c.puzzle.title + " | " +
                 std::to_string(c.puzzle.gridSize) + " | " + std::to_string(m.pieces) + " | " +
                 std::to_string(m.cubes) + " | " + std::to_string(m.turnKeys) + " | " +
                 std::to_string(m.par) + " | " + std::to_string(m.packings) +
                 (m.packingsCapped ? "+" : "") + " | " + std::to_string(m.difficulty) + " | " +
                 (c.source.find(".txt") != std::string::npos ? "drawn (`" + c.source + "`)"
                                                             : "generated (" + c.source + ")") +
                 " |\n";
    }
    return table;
}

}  // namespace vumo::datagen
