#include "scene_check.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "geometry/errors.h"
#include "geometry/puzzle.h"
#include "geometry/rotation.h"
#include "geometry/scene_loader.h"
#include "geometry/solver.h"
#include "geometry/text_fields.h"
#include "json.h"

namespace vumo {

namespace {

CheckProblem Error(const std::string& file, int32_t line, const std::string& message) {
    return {file, line, "error", message};
}

CheckProblem Warning(const std::string& file, int32_t line, const std::string& message) {
    return {file, line, "warning", message};
}

void CheckLineEnds(const std::string& file, const std::string& text,
                   std::vector<CheckProblem>& problems) {
    const int line = FirstBareLineFeedLine(text);
    if (line != 0) {
        problems.push_back(Warning(file, line,
                                   "line ends with LF only: the game ends lines at CR (CR LF), "
                                   "so it reads the LF as part of the line"));
    }
}

std::string Indices(const CubeRecord& cube) {
    return "(" + std::to_string(cube.i) + ", " + std::to_string(cube.j) + ", " +
           std::to_string(cube.k) + ")";
}

// The limits scene files must respect but the loader does not test.
void LintCubes(const FaceLibraryCheck& faces, const std::string& path, uint16_t n,
               const SceneLoadTrace& trace, std::vector<CheckProblem>& problems) {
    std::map<std::tuple<uint16_t, uint16_t, uint16_t>, const CubeRecord*> cells;
    std::vector<const TDreieck*> reportedTemplates;
    for (const CubeRecord& cube : trace.cubes) {
        if (cube.ground) {
            const std::string where =
                "ground stone '" + cube.cube->name + "': cube at " + Indices(cube);
            if (cube.i == 0 || cube.j == 0 || cube.k == 0 || cube.i == n || cube.j == n ||
                cube.k == n) {
                problems.push_back(
                    Warning(path, cube.line,
                            where + " lies on the grid's border (index 0 or " + std::to_string(n) +
                                "): it is never drawn and only hides the faces of its neighbours"));
            }
            auto [it, fresh] = cells.try_emplace({cube.i, cube.j, cube.k}, &cube);
            if (!fresh) {
                problems.push_back(Warning(path, cube.line,
                                           where + " takes the cell of the cube of ground stone '" +
                                               it->second->cube->name + "' on line " +
                                               std::to_string(it->second->line) +
                                               ", which is then never drawn"));
                it->second = &cube;
            }
        }
        for (const TWSeite& face : cube.cube->faces) {
            const TDreieck* head = FindFace(faces.library, face.name);
            const TDreieck* odd = head;
            while (odd && (odd->slot == 1 || odd->slot == 2)) odd = odd->next;
            if (!odd || std::find(reportedTemplates.begin(), reportedTemplates.end(), head) !=
                            reportedTemplates.end()) {
                continue;
            }
            reportedTemplates.push_back(head);
            int32_t templateLine = 0;
            for (const FaceTemplate& entry : faces.library.templates) {
                if (entry.triangles == head) {
                    templateLine = entry.line;
                    break;
                }
            }
            problems.push_back(Warning(
                path, cube.line,
                "template '" + face.name + "' (line " + std::to_string(templateLine) + " of " +
                    faces.path + ") has a triangle of colour slot " + std::to_string(odd->slot) +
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
std::vector<CheckProblem> CheckSolution(const Scene& scene, const SceneLoadTrace& trace,
                                        const std::string& path) {
    std::vector<CheckProblem> problems;
    for (const LoadProblem& p : trace.solutionProblems) {
        problems.push_back(Warning(p.file, p.line, p.message));
    }
    if (!scene.solution) return problems;
    const SceneSolution& solution = *scene.solution;
    const std::vector<const TStein*> pieces = PiecesInFileOrder(scene);
    if (solution.pieces.size() != pieces.size()) {
        problems.push_back(Warning(path, solution.line,
                                   "the solution block has " +
                                       std::to_string(solution.pieces.size()) +
                                       " pieces, the file has " + std::to_string(pieces.size())));
    }
    const int32_t n = scene.gridSize;
    struct Claim {
        const PieceSolution* entry;
        int32_t line;
    };
    std::map<std::tuple<int32_t, int32_t, int32_t>, Claim> claimed;
    for (size_t e = 0; e < solution.pieces.size(); ++e) {
        const PieceSolution& entry = solution.pieces[e];
        const std::string who = "solution of '" + entry.name + "'";
        if (e < pieces.size() && entry.name != pieces[e]->name) {
            problems.push_back(Warning(path, entry.line,
                                       who + ": piece block " + std::to_string(e + 1) +
                                           " of the file is named '" + pieces[e]->name + "'"));
        }
        for (size_t c = 0; c < entry.cells.size(); ++c) {
            const GridCell& cell = entry.cells[c];
            const int32_t line = entry.line + 1 + static_cast<int32_t>(c);
            const std::string where = who + ": cell " + CellText(cell);
            if (cell.i < 1 || cell.j < 1 || cell.k < 1 || cell.i >= n || cell.j >= n ||
                cell.k >= n) {
                problems.push_back(
                    Warning(path, line,
                            where + " lies outside the inner cells 1 to " + std::to_string(n - 1)));
                continue;
            }
            if (const TWuerfel* ground = scene.grid.At(cell.i, cell.j, cell.k)) {
                problems.push_back(Warning(
                    path, line, where + " holds a cube of ground stone '" + ground->name + "'"));
            }
            auto [it, fresh] = claimed.try_emplace({cell.i, cell.j, cell.k}, Claim{&entry, line});
            if (!fresh) {
                problems.push_back(Warning(path, line,
                                           where + " is also a cell of '" + it->second.entry->name +
                                               "' on line " + std::to_string(it->second.line)));
            }
        }
        if (e >= pieces.size()) continue;
        const std::vector<GridCell> cubes = PieceCells(*pieces[e]);
        if (cubes.size() != entry.cells.size()) {
            problems.push_back(Warning(path, entry.line,
                                       who + ": " + std::to_string(entry.cells.size()) +
                                           " cells for a piece of " + std::to_string(cubes.size()) +
                                           " cubes"));
        } else if (!cubes.empty() && FittingPoses(n, cubes, entry.cells).empty()) {
            problems.push_back(Warning(path, entry.line,
                                       who + ": the cells are not the piece's shape in any turn "
                                             "of the board and shift by whole cubes"));
        }
    }
    return problems;
}

}  // namespace

void CheckFaceLibrary(const std::string& path, FaceLibraryCheck& faces) {
    faces.path = path;
    faces.loaded = false;
    faces.problems.clear();
    FreeFaceLibrary(faces.library);
    std::string text, reason;
    if (!ReadFileText(path, text, reason)) {
        faces.problems.push_back(
            Error(path, 0, "cannot open the face library " + path + ": " + reason));
        return;
    }
    CheckLineEnds(path, text, faces.problems);
    try {
        ParseFaceLibrary(faces.library, std::move(text));
        faces.loaded = true;
    } catch (VumoError& e) {
        faces.problems.push_back(Error(path, e.Line(), e.what()));
    }
}

SceneReport CheckScene(const FaceLibraryCheck& faces, const std::string& path, bool solve) {
    std::string text, reason;
    if (faces.loaded && !ReadFileText(path, text, reason)) {
        SceneReport report;
        report.scene = path;
        report.solveAsked = solve;
        report.problems = faces.problems;
        report.problems.push_back(Error(path, 0, "cannot read the scene file: " + reason));
        return report;
    }
    return CheckSceneText(faces, path, std::move(text), solve);
}

SceneReport CheckSceneText(const FaceLibraryCheck& faces, const std::string& path, std::string text,
                           bool solve) {
    SceneReport report;
    report.scene = path;
    report.solveAsked = solve;
    report.problems = faces.problems;
    if (!faces.loaded) return report;

    std::vector<CheckProblem> problems;
    CheckLineEnds(path, text, problems);

    Scene scene;
    SceneLoadTrace trace;
    trace.keepGoing = true;
    try {
        LoadSceneText(scene, faces.library, path, std::move(text), &trace);
        report.loaded = true;
    } catch (VumoError& e) {
        problems.push_back(Error(e.File().empty() ? path : e.File(), e.Line(), e.what()));
    }
    for (const LoadProblem& p : trace.errors) problems.push_back(Error(p.file, p.line, p.message));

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
        scene.currentPiece = scene.pieces;
        SelectPiece(scene, StandardTrigTables());
        report.visibleGroundTriangles = scene.gridFaceCount;

        const std::vector<CheckProblem> blockProblems = CheckSolution(scene, trace, path);
        // Only a scene the game plays as written is solved: no line it would stop at.
        const bool playable =
            std::none_of(problems.begin(), problems.end(),
                         [](const CheckProblem& p) { return p.severity == "error"; });
        if (solve && playable && scene.solution && blockProblems.empty()) {
            report.solutionKeys = SolvePuzzle(scene);
        }
        problems.insert(problems.end(), blockProblems.begin(), blockProblems.end());
    }

    std::stable_sort(problems.begin(), problems.end(),
                     [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
    report.problems.insert(report.problems.end(), problems.begin(), problems.end());
    return report;
}

std::string ReportJson(const SceneReport& report) {
    std::string out = "{\"scene\":" + JsonString(report.scene);
    if (report.loaded) {
        out += ",\"gridSize\":" + std::to_string(report.gridSize);
        out += ",\"templates\":" + std::to_string(report.templates);
        out += ",\"groundStones\":" + std::to_string(report.groundStones);
        out += ",\"pieces\":[";
        for (size_t n = 0; n < report.pieces.size(); ++n) {
            const PieceSummary& p = report.pieces[n];
            if (n != 0) out += ',';
            out += "{\"name\":" + JsonString(p.name) + ",\"cubes\":" + std::to_string(p.cubes) +
                   ",\"triangles\":" + std::to_string(p.triangles) + "}";
        }
        out += "]";
        out += ",\"groundTriangles\":" + std::to_string(report.groundTriangles);
        out += ",\"pieceTriangles\":" + std::to_string(report.pieceTriangles);
        out += ",\"visibleGroundTriangles\":" + std::to_string(report.visibleGroundTriangles);
    }
    if (report.solveAsked) {
        out += ",\"solution\":";
        if (report.solutionKeys) {
            out += "{\"keys\":" + JsonString(*report.solutionKeys) +
                   ",\"keyCount\":" + std::to_string(report.solutionKeys->size()) + "}";
        } else {
            out += "null";
        }
    }
    out += ",\"problems\":[";
    for (size_t n = 0; n < report.problems.size(); ++n) {
        const CheckProblem& p = report.problems[n];
        if (n != 0) out += ',';
        out += "{\"file\":" + JsonString(p.file) + ",\"line\":" + std::to_string(p.line) +
               ",\"severity\":" + JsonString(p.severity) + ",\"message\":" + JsonString(p.message) +
               "}";
    }
    out += "]}";
    return out;
}

std::string SolutionScript(const std::string& keys) {
    // The game's steps: a move of 3 units a tick passes the cube edge of 35 in its 12th tick, a
    // turn of 7 degrees a tick reaches the quarter turn in its 13th, where it is baked.
    constexpr int kMoveTicks = 12;
    constexpr int kTurnTicks = 13;
    // The script drives the intro first; Escape ends it and the game reads on.
    std::string script = "key esc\n";
    for (char key : keys) {
        script += key == kSetKey ? std::string("key space\n") : "key " + std::string(1, key) + "\n";
        if (const BoardKey* board = FindBoardKey(key)) {
            const bool turn =
                board->angles[0] != 0 || board->angles[1] != 0 || board->angles[2] != 0;
            script += "tick " + std::to_string(turn ? kTurnTicks : kMoveTicks) + "\n";
        }
    }
    return script + "stats\n";
}

}  // namespace vumo
