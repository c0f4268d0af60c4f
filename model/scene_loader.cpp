#include "model/scene_loader.h"

#include <cstdlib>
#include <new>

#include "model/errors.h"
#include "model/numeric.h"
#include "model/solution.h"
#include "model/text_fields.h"

namespace vumo {

namespace {

// The six sides in the order a cube line names them: the slot each fills, the direction of its
// reference point from the cube's centre, and the signed axis selectors that place the
// template (a template's -z always points out of the cube).
struct SidePlacement {
    FaceSlot slot;
    int32_t dx, dy, dz;
    int32_t mapX, mapY, mapZ;
};
constexpr SidePlacement kSidesInLineOrder[6] = {
    {kXMinus, -1, 0, 0, 3, 2, 1}, {kXPlus, 1, 0, 0, -3, -2, 1},  {kYPlus, 0, 1, 0, -1, -3, 2},
    {kYMinus, 0, -1, 0, 1, 3, 2}, {kZMinus, 0, 0, -1, 1, -2, 3}, {kZPlus, 0, 0, 1, 1, 2, -3},
};

// The template's x, y or z for a selector of 1, 2 or 3, negated for a negative selector.
// Negation wraps: a normal read from the file may be INT32_MIN.
int32_t Pick(const TVektor& v, int32_t selector) {
    const int32_t magnitude = selector < 0 ? -selector : selector;
    const int32_t value = magnitude == 1 ? v.x : magnitude == 2 ? v.y : magnitude == 3 ? v.z : 0;
    return selector < 0 ? WrapSub(0, value) : value;
}

TVektor MapPoint(const TVektor& t, int32_t x, int32_t y, int32_t z, int32_t mapX, int32_t mapY,
                 int32_t mapZ) {
    return {WrapAdd(x, Pick(t, mapX)), WrapAdd(y, Pick(t, mapY)), WrapAdd(z, Pick(t, mapZ))};
}

TVektor MapDirection(const TVektor& t, int32_t mapX, int32_t mapY, int32_t mapZ) {
    return {Pick(t, mapX), Pick(t, mapY), Pick(t, mapZ)};
}

// Adds problem to list unless the trace keeps keepAtMost of its kind already; then only counts
// it.
void Keep(SceneLoadTrace& trace, std::vector<LoadProblem>& list, LoadProblem problem) {
    size_t& kept = trace.kept[problem.kind];
    if (kept < trace.keepAtMost) {
        ++kept;
        list.push_back(std::move(problem));
    } else {
        ++trace.leftOut[problem.kind];
    }
}

class SceneReader {
  public:
    SceneReader(Scene& scene, const FaceLibrary& library, const std::string& name, std::string text,
                SceneLoadTrace* trace)
        : scene_(scene), library_(library), name_(name), reader_(std::move(text)), trace_(trace) {}

    void Load();
    int32_t LineNumber() const { return reader_.LineNumber(); }

  private:
    // The number on a section's first line ("grundsteine,3"); throws KeywordError when the
    // line does not start with the keyword.
    int32_t SectionCount(const char* keyword);
    void CreateGrid(uint16_t n);
    void ReadSolution();
    void NoteSolution(int32_t line, const std::string& message, const char* kind);
    void ReadTitle();
    void NoteTextAfterSolution(std::optional<std::string> first);
    void ReadStones(int32_t count, bool ground, TStein*& head, int32_t& total);
    TWuerfel* ReadCube(std::string line, const std::string& stoneName, bool ground,
                       int32_t& stoneTriangles);

    Scene& scene_;
    const FaceLibrary& library_;
    const std::string& name_;
    TextReader reader_;
    SceneLoadTrace* trace_;
    int32_t skipped_ = 0;  // cube lines skipped so far
};

int32_t SceneReader::SectionCount(const char* keyword) {
    std::string line = reader_.ReadLine();
    std::string field;
    NextField(line, field);
    if (field != keyword) {
        throw vumo::KeywordError("Error reading scenefile (" + name_ +
                                 "): " + std::string(keyword) + " expected");
    }
    return StrToInt(line);
}

void SceneReader::CreateGrid(uint16_t n) {
    const uint64_t extent = static_cast<uint64_t>(n) + 1;
    const uint64_t cells = extent * extent * extent;
    const std::string refusal = "Out of memory: scenefile (" + name_ + ") asks for grid size " +
                                std::to_string(n) + ", " + std::to_string(cells) +
                                " cells; the largest grid size is " + std::to_string(kMaxGridSize);
    // Refuse before asking for the memory: an oversized grid must never reach the system's
    // out-of-memory killer.
    if (n > kMaxGridSize) throw OutOfMemoryError(refusal);
    try {
        scene_.grid.cells.assign(static_cast<size_t>(cells), nullptr);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError(refusal);
    }
    scene_.grid.extent = static_cast<int32_t>(extent);
    scene_.gridSize = n;
}

void SceneReader::Load() {
    CreateGrid(static_cast<uint16_t>(SectionCount("spielraumgroesse")));

    scene_.groundStones = nullptr;
    const int32_t groundCount = SectionCount("grundsteine");
    scene_.groundTriangleCount = 0;
    ReadStones(groundCount, true, scene_.groundStones, scene_.groundTriangleCount);

    scene_.pieces = nullptr;
    const int32_t pieceCount = SectionCount("spielsteine");
    scene_.pieceTriangleCount = 0;
    ReadStones(pieceCount, false, scene_.pieces, scene_.pieceTriangleCount);
    ReadSolution();
    PrepareSolution(scene_);

    scene_.gridFaceList.assign(static_cast<size_t>(scene_.groundTriangleCount), nullptr);
    scene_.pieceFaceList.assign(static_cast<size_t>(scene_.pieceTriangleCount), nullptr);
}

void SceneReader::ReadSolution() {
    if (reader_.AtEnd()) return;
    std::string line = reader_.ReadLine();
    std::string field;
    NextField(line, field);
    if (field != "loesung") return;  // anything else after the pieces is not read, as ever

    SceneSolution solution;
    solution.line = reader_.LineNumber();
    // Every count is bounded by the lines that exist: each cell and header takes one.
    const auto nextLine = [&](const char* what) {
        if (reader_.AtEnd())
            throw VumoError("the text ends where " + std::string(what) + " belongs");
        return reader_.ReadLine();
    };
    try {
        const int32_t pieceCount = StrToInt(line);
        // Each entry costs its record even without a cell; no scene has more pieces than this.
        if (pieceCount > kMaxSceneStones) {
            throw VumoError(std::to_string(pieceCount) + " pieces, more than the " +
                            std::to_string(kMaxSceneStones) + " stones a scene may have");
        }
        for (int32_t n = 0; n < pieceCount; ++n) {
            std::string header = nextLine("a piece's header line");
            PieceSolution& piece = solution.pieces.emplace_back();
            piece.line = reader_.LineNumber();
            NextField(header, piece.name);
            const int32_t cellCount = StrToInt(header);
            for (int32_t c = 0; c < cellCount; ++c) {
                std::string cellLine = nextLine("a cell line");
                GridCell cell;
                cell.i = NextInt(cellLine);
                cell.j = NextInt(cellLine);
                // The game reads the third field up to its comma and passes over the rest.
                const size_t comma = cellLine.find(',');
                if (comma != std::string::npos) {
                    if (comma + 1 == cellLine.size()) {
                        NoteSolution(reader_.LineNumber(),
                                     "solution block: the cell line ends in a comma",
                                     kCellLineCommaKind);
                    } else {
                        NoteSolution(reader_.LineNumber(),
                                     "solution block: the cell line has more than three fields; "
                                     "the game reads the first three",
                                     kCellLineFieldsKind);
                    }
                }
                cell.k = NextInt(cellLine);
                piece.cells.push_back(cell);
            }
        }
    } catch (const VumoError& e) {
        NoteSolution(reader_.LineNumber(),
                     "solution block: " + std::string(e.what()) + "; the game ignores the block",
                     kUnreadableBlockKind);
        return;
    }
    scene_.solution = std::move(solution);
    ReadTitle();
}

// Only a block that was read has a title: without one the line would be the base format's
// unread tail, which never meant anything.
void SceneReader::ReadTitle() {
    if (reader_.AtEnd()) return;
    std::string line = reader_.ReadLine();
    std::string rest = line, field;
    NextField(rest, field);
    if (field != "titel") {
        NoteTextAfterSolution(std::move(line));
        return;
    }
    scene_.title = TitleOfLine(std::move(line));
    NoteTextAfterSolution(std::nullopt);
}

void SceneReader::NoteSolution(int32_t line, const std::string& message, const char* kind) {
    if (trace_) Keep(*trace_, trace_->solutionProblems, {name_, line, message, kind});
}

// The game reads nothing after the block (and its title); an author who wrote more meant
// something by it. first: a line already read that comes first.
void SceneReader::NoteTextAfterSolution(std::optional<std::string> first) {
    if (!trace_) return;
    while (first || !reader_.AtEnd()) {
        std::string line = first ? std::move(*first) : reader_.ReadLine();
        first.reset();
        if (line.empty()) continue;
        std::string field;
        NextField(line, field);
        NoteSolution(reader_.LineNumber(),
                     field == "loesung"
                         ? "a second solution block: the game reads only the first"
                         : "text after the solution block, which the game does not read",
                     kTextAfterBlockKind);
        return;
    }
}

void SceneReader::ReadStones(int32_t count, bool ground, TStein*& head, int32_t& total) {
    for (int32_t n = 0; n < count; ++n) {
        std::string line = reader_.ReadLine();
        const int32_t headerLine = reader_.LineNumber();
        std::string stoneName;
        NextField(line, stoneName);
        if (stoneName.size() > kMaxStoneNameLength) {
            throw VumoError("Error reading scenefile (" + name_ + "): a stone's name has " +
                            std::to_string(stoneName.size()) + " characters, more than the " +
                            std::to_string(kMaxStoneNameLength) + " a name may have: '" +
                            Excerpt(stoneName) + "'");
        }
        if (scene_.stoneStore.size() >= static_cast<size_t>(kMaxSceneStones)) {
            throw OutOfMemoryError("Out of memory: scenefile (" + name_ + ") has more than " +
                                   std::to_string(kMaxSceneStones) +
                                   " stones, the most a scene may have");
        }
        const int32_t cubeCount = StrToInt(line);
        TWuerfel* cubes = nullptr;
        int32_t stoneTriangles = 0;
        for (int32_t c = 0; c < cubeCount; ++c) {
            const bool lineExists = !reader_.AtEnd();
            std::string cubeLine = reader_.ReadLine();
            // PlaceFace counts into total as it goes; a skipped line takes its count back.
            const int32_t totalBefore = total, stoneBefore = stoneTriangles;
            TWuerfel* cube = nullptr;
            try {
                cube = ReadCube(std::move(cubeLine), stoneName, ground, stoneTriangles);
            } catch (const OutOfMemoryError&) {
                throw;  // a scene past a limit is read no further
            } catch (VumoError& e) {
                // A text that ends inside a block cannot be read on from; stop there.
                if (!trace_ || !trace_->keepGoing || !lineExists) throw;
                if (++skipped_ > kMaxSkippedLines) {
                    throw VumoError(
                        "more than " + std::to_string(kMaxSkippedLines) +
                        " lines the game cannot read; the check stops here: " + e.what());
                }
                e.Locate(name_, reader_.LineNumber());
                Keep(*trace_, trace_->errors, {e.File(), e.Line(), e.what(), kUnreadableLineKind});
                total = totalBefore;
                stoneTriangles = stoneBefore;
                continue;
            }
            cube->next = cubes;
            if (cubes) cubes->prev = cube;
            cubes = cube;
        }
        TStein& stone = scene_.stoneStore.emplace_back();
        stone.name = std::move(stoneName);
        stone.cubes = cubes;
        stone.triangleCount = stoneTriangles;
        stone.next = head;
        if (head) head->prev = &stone;
        head = &stone;
        if (trace_) trace_->stones.push_back({headerLine, ground, &stone});
    }
}

TWuerfel* SceneReader::ReadCube(std::string line, const std::string& stoneName, bool ground,
                                int32_t& stoneTriangles) {
    const int32_t fileI = NextInt(line), fileJ = NextInt(line), fileK = NextInt(line);
    const uint16_t i = static_cast<uint16_t>(fileI);
    const uint16_t j = static_cast<uint16_t>(fileJ);
    const uint16_t k = static_cast<uint16_t>(fileK);
    const uint16_t n = scene_.gridSize;
    if (ground && (i > n || j > n || k > n)) {
        throw VumoError("Error reading scenefile (" + name_ + "): ground stone '" + stoneName +
                        "' has a cube at (" + std::to_string(fileI) + ", " + std::to_string(fileJ) +
                        ", " + std::to_string(fileK) + "), outside the grid's indices 0 to " +
                        std::to_string(n));
    }

    const TVektor centre = CellCentre(GridCell{i, j, k}, n);
    const int32_t cx = centre.x, cy = centre.y, cz = centre.z;

    if (scene_.cubeStore.size() >= static_cast<size_t>(kMaxSceneCubes)) {
        throw OutOfMemoryError("Out of memory: scenefile (" + name_ + ") has more than " +
                               std::to_string(kMaxSceneCubes) +
                               " cubes, the most a scene may have");
    }

    // Build the sides before the cube joins the scene, so that a failing line leaves no cube;
    // every template is looked up before the first side is placed, so that it leaves no
    // triangle either.
    TWuerfel built;
    built.name = stoneName;
    built.cell = {i, j, k};
    uint32_t colours[6][2];
    for (size_t s = 0; s < 6; ++s) {
        TWSeite& face = built.Face(kSidesInLineOrder[s].slot);
        NextField(line, face.name);
        FindFace(library_, face.name);
        std::string colour;
        NextField(line, colour);
        colours[s][0] = HexValue(colour);
        NextField(line, colour);
        colours[s][1] = HexValue(colour);
    }
    for (size_t s = 0; s < 6; ++s) {
        const SidePlacement& side = kSidesInLineOrder[s];
        PlaceFace(scene_, library_, cx + side.dx * kSideDistance, cy + side.dy * kSideDistance,
                  cz + side.dz * kSideDistance, side.mapX, side.mapY, side.mapZ,
                  built.Face(side.slot), colours[s][0], colours[s][1], ground, stoneTriangles);
    }

    TWuerfel& cube = scene_.cubeStore.emplace_back(std::move(built));
    if (ground) scene_.grid.At(i, j, k) = &cube;
    if (trace_) trace_->cubes.push_back({reader_.LineNumber(), ground, &cube, i, j, k});
    return &cube;
}

}  // namespace

void PlaceFace(Scene& scene, const FaceLibrary& library, int32_t x, int32_t y, int32_t z,
               int32_t mapX, int32_t mapY, int32_t mapZ, TWSeite& face, uint32_t colour1,
               uint32_t colour2, bool ground, int32_t& stoneTriangleCount) {
    face.triangles = nullptr;
    const TDreieck* templateHead = FindFace(library, face.name);
    uint8_t red1, green1, blue1, red2, green2, blue2;
    SplitColor(colour1, red1, green1, blue1);
    SplitColor(colour2, red2, green2, blue2);
    for (const TDreieck* t = templateHead; t; t = t->next) {
        if (scene.groundTriangleCount + scene.pieceTriangleCount >= kMaxSceneTriangles) {
            throw OutOfMemoryError("Out of memory: the scene asks for more than " +
                                   std::to_string(kMaxSceneTriangles) +
                                   " triangles (each cube side takes its template's triangles), "
                                   "the most a scene may have");
        }
        TDreieck& s = scene.triangleStore.emplace_back();
        ++(ground ? scene.groundTriangleCount : scene.pieceTriangleCount);
        ++stoneTriangleCount;
        // Only two colours exist per side; a template slot other than 1 or 2 draws black.
        if (t->slot == 1) {
            s.red = red1, s.green = green1, s.blue = blue1;
        } else if (t->slot == 2) {
            s.red = red2, s.green = green2, s.blue = blue2;
        }
        s.p1 = MapPoint(t->p1, x, y, z, mapX, mapY, mapZ);
        s.p2 = MapPoint(t->p2, x, y, z, mapX, mapY, mapZ);
        s.p3 = MapPoint(t->p3, x, y, z, mapX, mapY, mapZ);
        s.faceNormal = MapDirection(t->faceNormal, mapX, mapY, mapZ);
        s.normal1 = MapDirection(t->normal1, mapX, mapY, mapZ);
        s.normal2 = MapDirection(t->normal2, mapX, mapY, mapZ);
        s.normal3 = MapDirection(t->normal3, mapX, mapY, mapZ);
        s.next = face.triangles;
        face.triangles = &s;
    }
}

std::optional<std::string> TitleOfLine(std::string line) {
    std::string field;
    NextField(line, field);
    if (field != "titel" || line.empty()) return std::nullopt;
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    if (line.size() <= kMaxTitleLength) return line;
    constexpr std::string_view kCut = "...";
    size_t end = kMaxTitleLength - kCut.size();
    // Never end inside a UTF-8 character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0u) == 0x80u) --end;
    line.resize(end);
    return line + std::string(kCut);
}

void LoadSceneText(Scene& scene, const FaceLibrary& library, const std::string& name,
                   std::string text, SceneLoadTrace* trace) {
    FreeScene(scene);
    SceneReader reader(scene, library, name, std::move(text), trace);
    try {
        reader.Load();
    } catch (VumoError& e) {
        e.Locate(name, reader.LineNumber());
        throw;
    }
}

void LoadScene(Scene& scene, const FaceLibrary& library, const std::string& name,
               SceneLoadTrace* trace) {
    FreeScene(scene);
    Result<std::string> text = ReadFileText(name);
    if (!text) {
        InOutError error("Cannot read scenefile (" + name + "): " + text.Error().message);
        error.Locate(name, 0);
        throw error;
    }
    LoadSceneText(scene, library, name, std::move(*text), trace);
}

}  // namespace vumo
