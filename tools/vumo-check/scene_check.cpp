/*
 * Checks face libraries and scenes with the game's own loaders and turns the findings into a JSON
 * report or a key script. CheckFaceLibrary has to run first: its result is handed to the scene
 * checks, and a library that did not load ends them early. CheckScene reads the file and passes
 * its text to CheckSceneText, which loads it, lints the cubes, compares the solution block with
 * the pieces and, when asked, solves the puzzle and counts packings. Findings pass through
 * ProblemList, which limits each kind, and reach the SceneReport that ReportJson prints.
 */
#include "scene_check.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>
#include <utility>

#include "json.h"
#include "model/errors.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "model/text_fields.h"
#include "puzzle/fit.h"
#include "puzzle/packing.h"
#include "puzzle/region.h"
#include "puzzle/solver.h"

namespace vumo {

namespace {

CheckProblem Error(const std::string& file, int32_t line, const std::string& message) {
    return {file, line, "error", message};
}

CheckProblem Warning(const std::string& file, int32_t line, const std::string& message) {
    return {file, line, "warning", message};
}

CheckProblem LineEndWarning(const std::string& file, int line) {
    return Warning(file, line,
                   "line ends with LF only: the game ends lines at CR (CR LF), so it reads the LF "
                   "as part of the line");
}

// The problems of one scene, at most kMaxProblemsPerKind of each kind; of the rest, only their
// number and where the first lies.
class ProblemList {
  public:
    // The kind is both the key of the limit and the text of the closing "... and N more" message,
    // so problems that should share one limit must pass exactly the same string.
    void Add(const std::string& kind, CheckProblem problem) {
        Kind& k = kinds_[kind];
        if (k.listed < kMaxProblemsPerKind) {
            ++k.listed;
            // Copied before the move below, so that a kind with only uncounted extras still has a
            // place and a severity to show in Take.
            k.at = problem;
            problems_.push_back(std::move(problem));
        } else if (k.leftOut++ == 0) {
            // Only the first problem over the limit is kept, for its line; later ones just raise
            // the number. With three problems over the limit, leftOut ends at 3 and at stays on
            // the first of them.
            k.at = std::move(problem);
        }
    }

    // count more problems of kind that the loader only counted: they follow the ones listed.
    void AddUncounted(const std::string& kind, size_t count) {
        // To be called after Add has listed the kind's problems: this sets no place, so Take would
        // otherwise print an empty file and severity. A count of zero is dropped here, before the
        // map lookup can create an entry.
        if (count > 0) kinds_[kind].leftOut += count;
    }

    // Looks at the listed problems only; those merely counted in leftOut are not examined.
    bool AnyError() const {
        return std::any_of(problems_.begin(), problems_.end(),
                           [](const CheckProblem& p) { return p.severity == "error"; });
    }
    bool Empty() const { return problems_.empty(); }

    // The problems listed, and for each kind with more one problem that counts them, on the line
    // of the first one left out.
    std::vector<CheckProblem> Take() {
        // The summaries are appended in the alphabetical order of their kinds, after all listed
        // problems. CheckSceneText sorts by line afterwards, which moves each one to its place.
        for (auto& [kind, k] : kinds_) {
            if (k.leftOut == 0) continue;
            problems_.push_back(
                {k.at.file, k.at.line, k.at.severity,
                 "... and " + std::to_string(k.leftOut) + " more like this, not listed: " + kind});
        }
        // The counts go with the problems that are moved out, so the list is not meant to be read
        // again after this.
        kinds_.clear();
        return std::move(problems_);
    }

  private:
    // Tally of one kind. Once listed reaches kMaxProblemsPerKind it stays there and further
    // problems raise leftOut.
    struct Kind {
        size_t listed = 0;
        size_t leftOut = 0;
        CheckProblem at;  // the first left out, or else the last listed
    };
    std::map<std::string, Kind> kinds_;
    std::vector<CheckProblem> problems_;
};

std::string Indices(const CubeRecord& cube) {
    return "(" + std::to_string(cube.i) + ", " + std::to_string(cube.j) + ", " +
           std::to_string(cube.k) + ")";
}

// The limits scene files must respect but the loader does not test.
void LintCubes(const FaceLibraryCheck& faces, const std::string& path, uint16_t n,
               const SceneLoadTrace& trace, ProblemList& problems) {
    // The latest ground cube seen in each cell. The pointers lead into trace.cubes, which must not
    // change while this function runs.
    std::map<std::tuple<uint16_t, uint16_t, uint16_t>, const CubeRecord*> cells;
    // Many cubes can share one template, so each faulty template is reported once, on the first
    // cube that uses it.
    std::set<const FaceTemplate*> oddTemplatesSeen;
    for (const StoneRecord& stone : trace.stones) {
        if (!stone.ground && !stone.stone->cubes) {
            problems.Add("pieces without a cube",
                         Warning(path, stone.line,
                                 "piece '" + Excerpt(stone.stone->name) +
                                     "' has no cube: there is nothing to set"));
        }
    }
    for (const CubeRecord& cube : trace.cubes) {
        if (cube.ground) {
            const std::string where =
                "ground stone '" + Excerpt(cube.cube->name) + "': cube at " + Indices(cube);
            // Ground is held to the inner indices 1 to n - 1, while the piece test further down
            // accepts 0 and n as well. With n = 10, a ground cube at index 10 gets a warning and a
            // piece cube at 10 does not.
            if (cube.i == 0 || cube.j == 0 || cube.k == 0 || cube.i == n || cube.j == n ||
                cube.k == n) {
                problems.Add(
                    "ground cubes on the grid's border",
                    Warning(path, cube.line,
                            where + " lies on the grid's border (index 0 or " + std::to_string(n) +
                                "): it is never drawn and only hides the faces of its neighbours"));
            }
            auto [it, fresh] = cells.try_emplace({cube.i, cube.j, cube.k}, &cube);
            if (!fresh) {
                problems.Add(
                    "ground cubes sharing a cell",
                    Warning(path, cube.line,
                            where + " takes the cell of the cube of ground stone '" +
                                Excerpt(it->second->cube->name) + "' on line " +
                                std::to_string(it->second->line) + ", which is then never drawn"));
                it->second = &cube;
            }
        } else if (cube.i > n || cube.j > n || cube.k > n) {
            problems.Add(
                "piece cubes outside the grid",
                Warning(path, cube.line,
                        "piece '" + Excerpt(cube.cube->name) + "': cube at " + Indices(cube) +
                            " lies outside the grid's indices 0 to " + std::to_string(n)));
        }
        for (const TWSeite& face : cube.cube->faces) {
            const FaceTemplate* entry = FindTemplate(faces.library, face.name);
            // A face whose template is not found is passed over here, as is a template already
            // reported.
            if (!entry || oddTemplatesSeen.count(entry) != 0) continue;
            // Walks the template's triangle list up to the first slot that is neither 1 nor 2;
            // reaching the end leaves odd null and the template passes.
            const TDreieck* odd = entry->triangles;
            while (odd && (odd->slot == 1 || odd->slot == 2)) odd = odd->next;
            if (!odd) continue;
            oddTemplatesSeen.insert(entry);
            problems.Add(
                "templates of colour slots other than 1 and 2",
                Warning(path, cube.line,
                        "template '" + Excerpt(face.name) + "' (line " +
                            std::to_string(entry->line) + " of " + faces.path +
                            ") has a triangle of colour slot " + std::to_string(odd->slot) +
                            ": only slots 1 and 2 take a colour of the side"));
        }
    }
}

std::string CellText(const GridCell& c) {
    return "(" + std::to_string(c.i) + ", " + std::to_string(c.j) + ", " + std::to_string(c.k) +
           ")";
}

// The faults of the solution block, each on its line: the block's count against the pieces, each
// entry's name, cells outside the inner cells or on ground, cells that two entries share, and
// cells that are not the piece's shape in a turn of the board and a shift.
void CheckSolution(const Scene& scene, const SceneLoadTrace& trace, const std::string& path,
                   ProblemList& problems) {
    // What the loader noted about the block goes in first, so that the left-out counts added next
    // find a place to refer to. Both happen before the test for a block, so these notes are
    // reported even when scene.solution is empty.
    for (const LoadProblem& p : trace.solutionProblems) {
        problems.Add(p.kind, Warning(p.file, p.line, p.message));
    }
    // CheckSceneText has already taken the unreadable lines out of leftOut; the counts still in it
    // are charged to the block.
    for (const auto& [kind, count] : trace.leftOut) problems.AddUncounted(kind, count);
    if (!scene.solution) return;
    const SceneSolution& solution = *scene.solution;
    // Entry e of the block is compared with piece e of this list. The order therefore carries
    // meaning: swapping two entries gives name warnings even if their cells are right.
    const std::vector<const TStein*> pieces = PiecesInFileOrder(scene);
    if (pieces.empty()) {
        problems.Add("puzzles without a piece",
                     Warning(path, solution.line,
                             "the scene has a solution block but no piece: the puzzle is never "
                             "solved"));
    }
    if (solution.pieces.size() != pieces.size()) {
        problems.Add("solution blocks of the wrong count",
                     Warning(path, solution.line,
                             "the solution block has " + std::to_string(solution.pieces.size()) +
                                 " pieces, the file has " + std::to_string(pieces.size())));
    }
    const int32_t n = scene.gridSize;
    // The entry and line that claimed each grid cell first (entry -1: none). Indexed like the
    // grid, so that a block of millions of cells costs no more than the grid does.
    struct Claim {
        int32_t entry = -1;
        int32_t line = 0;
    };
    // One slot for each grid cell, addressed with the same TGitter::Index as the grid itself, so a
    // claim is found without a search.
    std::vector<Claim> claimed(scene.grid.cells.size());
    for (size_t e = 0; e < solution.pieces.size(); ++e) {
        const PieceSolution& entry = solution.pieces[e];
        const std::string who = "solution of '" + Excerpt(entry.name) + "'";
        // Entries beyond the last piece have no name to compare, but their cells are still tested
        // below.
        if (e < pieces.size() && entry.name != pieces[e]->name) {
            problems.Add("solution names that differ from their piece's",
                         Warning(path, entry.line,
                                 who + ": piece block " + std::to_string(e + 1) +
                                     " of the file is named '" + Excerpt(pieces[e]->name) + "'"));
        }
        for (size_t c = 0; c < entry.cells.size(); ++c) {
            const GridCell& cell = entry.cells[c];
            const int32_t line = entry.line + 1 + static_cast<int32_t>(c);
            // A lambda, so the text is put together only for a cell that has a problem and not for
            // every cell of a large block.
            const auto where = [&] { return who + ": cell " + CellText(cell); };
            if (cell.i < 1 || cell.j < 1 || cell.k < 1 || cell.i >= n || cell.j >= n ||
                cell.k >= n) {
                problems.Add("solution cells outside the inner cells",
                             Warning(path, line,
                                     where() + " lies outside the inner cells 1 to " +
                                         std::to_string(n - 1)));
                // Such a cell must not reach the grid lookup or the claimed index below, which
                // both take coordinates inside the grid. It still counts toward the entry's size
                // and shape further down.
                continue;
            }
            // A cell on ground is reported but goes on to claim its place, so it can also get a
            // warning for being shared.
            if (const TWuerfel* ground = scene.grid.At(cell.i, cell.j, cell.k)) {
                problems.Add("solution cells on ground",
                             Warning(path, line,
                                     where() + " holds a cube of ground stone '" +
                                         Excerpt(ground->name) + "'"));
            }
            Claim& claim = claimed[TGitter::Index(scene.grid.extent, cell.i, cell.j, cell.k)];
            if (claim.entry < 0) {
                // The first claim stays for good, so every later cell names that first owner. An
                // entry that lists one cell twice is caught as well and is then named as its own
                // rival.
                claim = {static_cast<int32_t>(e), line};
            } else {
                problems.Add("solution cells of two pieces",
                             Warning(path, line,
                                     where() + " is also a cell of '" +
                                         Excerpt(solution.pieces[claim.entry].name) + "' on line " +
                                         std::to_string(claim.line)));
            }
        }
        // An entry without a piece has no shape to be compared with.
        if (e >= pieces.size()) continue;
        const std::vector<GridCell> cubes = PieceCells(*pieces[e]);
        // The shape is compared only when the sizes agree, so an entry with a missing cell gets
        // one warning and not two. A piece without cubes against an entry without cells passes
        // without a shape test.
        if (cubes.size() != entry.cells.size()) {
            problems.Add(
                "solution entries of the wrong size",
                Warning(path, entry.line,
                        who + ": " + std::to_string(entry.cells.size()) + " cells for a piece of " +
                            std::to_string(cubes.size()) + " cubes"));
        } else if (!cubes.empty() && FittingPoses(n, cubes, entry.cells).empty()) {
            problems.Add("solution entries not of their piece's shape",
                         Warning(path, entry.line,
                                 who + ": the cells are not the piece's shape in any turn of the "
                                       "board and shift by whole cubes"));
        }
    }
}

// The distinct packings of the block's region by all the pieces, in any of the 24 turns and any
// shift, identical pieces counted once, up to the cap, and up to the region's symmetries; a
// problem when they cannot be counted or the time ran out.
void CountRegionPackings(const Scene& scene, const std::string& path, const CountRequest& request,
                         SceneReport& report, ProblemList& problems) {
    std::vector<std::vector<GridCell>> pieces;
    for (const TStein* piece : PiecesInFileOrder(scene)) pieces.push_back(PieceCells(*piece));
    // Building the placements and counting share the time.
    const PackingBound bound = PackingBound::Within(request.time);
    const PackingBuild build =
        MakePackingProblem(scene.gridSize, FreeRegionCells(scene, {}), pieces, bound);
    // The build ends in one of three ways: a problem to count, a stop because the time ran out, or
    // neither, which is a refusal with its reason in build.error. A refusal returns with
    // report.packings unset, and ReportJson then leaves out the packing fields.
    if (!build.problem && !build.stopped) {
        problems.Add("scenes the counter refuses",
                     Warning(path, 0, "no packings counted: " + build.error));
        return;
    }
    PackingCount count;
    // Holds when the build itself ran out of time: nothing is counted, yet the warning below must
    // appear. Otherwise CountPackings overwrites the whole result, this flag included.
    count.stopped = true;
    if (build.problem) count = CountPackings(*build.problem, bound, request.cap);
    report.packings = count.count;
    report.packingsCapped = count.capped;
    report.packingsDistinct = count.distinct;
    report.symmetryOrder = count.symmetryOrder;
    // Reaching the cap is no problem and only sets packingsCapped. Running out of time is a
    // warning, because the number is then just a lower bound.
    if (count.stopped) {
        const std::string seconds = std::to_string(request.time.count()) + " s";
        problems.Add(
            "counts cut short",
            Warning(path, 0,
                    build.problem
                        ? "counting stopped after " + seconds + " (" + std::to_string(count.nodes) +
                              " placements tried): at least " + std::to_string(count.count) +
                              " packings, " + std::to_string(count.distinct) + " up to symmetry"
                        : "counting stopped after " + seconds + " while building the placements (" +
                              std::to_string(build.lookups) + " cube look-ups)"));
    }
}

}  // namespace

// The result object can be used again for another library: the old problems and templates are
// dropped before the new file is read. When reading or parsing fails, loaded stays false and
// scenes are not checked against it.
void CheckFaceLibrary(const std::string& path, FaceLibraryCheck& faces) {
    faces.path = path;
    faces.loaded = false;
    faces.problems.clear();
    FreeFaceLibrary(faces.library);
    Result<std::string> read = ReadFileText(path);
    if (!read) {
        faces.problems.push_back(
            Error(path, 0, "cannot open the face library " + path + ": " + read.Error().message));
        return;
    }
    std::string& text = *read;
    // Has to come before the parse, which takes the text by move. Zero means there is no such
    // line, and only the first one is reported; the warning does not keep the library from
    // loading.
    if (const int line = FirstBareLineFeedLine(text)) {
        faces.problems.push_back(LineEndWarning(path, line));
    }
    try {
        ParseFaceLibrary(faces.library, std::move(text));
        // Reached only when the parse did not throw.
        faces.loaded = true;
    } catch (VumoError& e) {
        faces.problems.push_back(Error(path, e.Line(), e.what()));
    }
}

SceneReport CheckScene(const FaceLibraryCheck& faces, const std::string& path, bool solve,
                       std::optional<CountRequest> count) {
    // Without the faces the scene is not read: its check reports theirs.
    Result<std::string> text =
        faces.loaded ? ReadFileText(path) : Result<std::string>(std::string());
    // Only a failed read ends here. Without a loaded library the text is an empty string, and
    // CheckSceneText returns before it looks at it.
    if (!text) {
        SceneReport report;
        report.scene = path;
        report.solveAsked = solve;
        report.problems = faces.problems;
        report.problems.push_back(
            Error(path, 0, "cannot read the scene file: " + text.Error().message));
        return report;
    }
    return CheckSceneText(faces, path, std::move(*text), solve, count);
}

SceneReport CheckSceneText(const FaceLibraryCheck& faces, const std::string& path, std::string text,
                           bool solve, std::optional<CountRequest> count) {
    SceneReport report;
    report.scene = path;
    report.solveAsked = solve;
    // Every scene's report starts with the library's problems, so even a mere warning about the
    // library makes each scene's problem list non-empty.
    report.problems = faces.problems;
    if (!faces.loaded) return report;

    ProblemList problems;
    // Tested while the text is still here; the load below moves it away.
    if (const int line = FirstBareLineFeedLine(text)) {
        problems.Add("LF line ends", LineEndWarning(path, line));
    }

    Scene scene;
    SceneLoadTrace trace;
    // The trace collects the problems it can continue past, holding at most as many of a kind as
    // ProblemList would list and counting the rest in leftOut.
    trace.keepGoing = true;
    trace.keepAtMost = kMaxProblemsPerKind;
    try {
        LoadSceneText(scene, faces.library, path, std::move(text), &trace);
        report.loaded = true;
    } catch (VumoError& e) {
        // The load was broken off, so report.loaded stays false and the checks that need a whole
        // scene are skipped. The errors traced before that point are still reported below.
        problems.Add("errors that stop the load",
                     Error(e.File().empty() ? path : e.File(), e.Line(), e.what()));
    }
    for (const LoadProblem& p : trace.errors) {
        problems.Add(p.kind, Error(p.file, p.line, p.message));
    }
    // Added after the traced errors, so that the count finds a listed problem to take its line
    // from. A kind missing from the map reads as zero and adds nothing.
    problems.AddUncounted(kUnreadableLineKind, trace.leftOut[kUnreadableLineKind]);

    // Kept apart from the other problems because its being empty is a condition for solving: a
    // lint warning about a cube must not prevent that, but any warning about the block must.
    ProblemList block;
    if (report.loaded) {
        LintCubes(faces, path, scene.gridSize, trace, problems);
        report.gridSize = scene.gridSize;
        report.templates = static_cast<int32_t>(faces.library.templates.size());
        for (const TStein* s = scene.groundStones; s; s = s->next) ++report.groundStones;
        for (const TStein* s = scene.pieces; s; s = s->next) {
            PieceSummary piece{s->name, 0, s->triangleCount};
            for (const TWuerfel* c = s->cubes; c; c = c->next) ++piece.cubes;
            report.pieces.push_back(piece);
        }
        report.groundTriangles = scene.groundTriangleCount;
        report.pieceTriangles = scene.pieceTriangleCount;
        // The first piece is made current before the faces are collected, and the visible ground
        // triangles are read only after that call.
        scene.currentPiece = scene.pieces;
        SelectPieceAndCollectFaces(scene, StandardTrigTables());
        report.visibleGroundTriangles = scene.gridFaceCount;

        // These lines were counted above already; left in the map, they would be counted again
        // with the block and would keep the scene from being solved.
        trace.leftOut.erase(kUnreadableLineKind);
        CheckSolution(scene, trace, path, block);
        // Only a scene the game plays as written is solved: no line it would stop at.
        if (solve && !problems.AnyError() && scene.solution && block.Empty()) {
            // A refusal becomes a warning and leaves solutionKeys unset, so the report shows a
            // null solution together with the reason.
            if (const std::optional<std::string> refusal = SolveRefusal(scene)) {
                problems.Add("scenes the solver refuses",
                             Warning(path, 0, "no solution worked out: " + *refusal));
            } else {
                report.solutionKeys = SolvePuzzle(scene);
            }
        }
        // Unlike solving, counting goes ahead when the block has warnings; it needs a block and no
        // errors.
        if (count && !problems.AnyError() && scene.solution) {
            CountRegionPackings(scene, path, *count, report, problems);
        }
    }

    std::vector<CheckProblem> all = problems.Take();
    std::vector<CheckProblem> blockProblems = block.Take();
    all.insert(all.end(), std::make_move_iterator(blockProblems.begin()),
               std::make_move_iterator(blockProblems.end()));
    std::stable_sort(all.begin(), all.end(),
                     [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
    // The library's problems stay ahead of the sorted ones, since their line numbers belong to
    // another file.
    report.problems.insert(report.problems.end(), std::make_move_iterator(all.begin()),
                           std::make_move_iterator(all.end()));
    return report;
}

std::string ReportJson(const SceneReport& report) {
    using Json = nlohmann::ordered_json;
    // An ordered object keeps the keys in the order they are set here. File names, piece names and
    // messages can hold 8-bit text, and dump throws on invalid UTF-8, hence the conversions.
    Json out;
    out["scene"] = Utf8OrLatin1(report.scene);
    if (report.loaded) {
        out["gridSize"] = report.gridSize;
        out["templates"] = report.templates;
        out["groundStones"] = report.groundStones;
        Json pieces = Json::array();
        for (const PieceSummary& p : report.pieces) {
            pieces.push_back(
                {{"name", Utf8OrLatin1(p.name)}, {"cubes", p.cubes}, {"triangles", p.triangles}});
        }
        out["pieces"] = std::move(pieces);
        out["groundTriangles"] = report.groundTriangles;
        out["pieceTriangles"] = report.pieceTriangles;
        out["visibleGroundTriangles"] = report.visibleGroundTriangles;
    }
    // Present only if a count was made; a count of zero is still printed.
    if (report.packings) {
        out["packings"] = *report.packings;
        if (report.packingsCapped) out["packingsCapped"] = true;
        out["packingsDistinct"] = report.packingsDistinct;
        out["symmetryOrder"] = report.symmetryOrder;
    }
    if (report.solveAsked) {
        // Set to null first, so that a solve without a result shows as null, while a report that
        // was not asked to solve has no such key at all.
        out["solution"] = nullptr;
        if (report.solutionKeys) {
            out["solution"] = {{"keys", *report.solutionKeys},
                               {"keyCount", report.solutionKeys->size()}};
        }
    }
    Json problems = Json::array();
    for (const CheckProblem& p : report.problems) {
        problems.push_back({{"file", Utf8OrLatin1(p.file)},
                            {"line", p.line},
                            {"severity", p.severity},
                            {"message", Utf8OrLatin1(p.message)}});
    }
    out["problems"] = std::move(problems);
    // Without an indent the object comes out as a single line, which the caller relies on to print
    // one scene per line.
    return out.dump();
}

std::string SolutionScript(const std::string& keys) {
    // The script drives the intro first; Escape ends it and the game reads on.
    std::string script = "key esc\n";
    for (char key : keys) {
        // The set key is written by name, every other key as its own character.
        script += key == kSetKey ? std::string("key space\n") : "key " + std::string(1, key) + "\n";
        // A board key is followed by a wait of its own length: one with 9 ticks adds "tick 9". For
        // other keys the lookup gives null and the next key follows at once. The cast keeps bytes
        // above 0x7F from turning negative.
        if (const BoardKey* board = FindBoardKey(static_cast<unsigned char>(key)))
            script += "tick " + std::to_string(board->ticks) + "\n";
    }
    return script + "stats\n";
}

}  // namespace vumo
