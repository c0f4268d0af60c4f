// The sample data as the game reads it: line ends, the face library, the puzzles, the film.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "measure.h"
#include "model/errors.h"
#include "model/face_library.h"
#include "model/matrix.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "puzzle/fit.h"
#include "puzzle/solver.h"
#include "render/frame.h"
#include "render/images.h"
#include "render/raster.h"
#include "render/screen_layout.h"
#include "scenes.h"
#include "tests/support/key_playback.h"

namespace vumo {
namespace {

const std::string kData = VUMO_DATA_DIR;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> SceneFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kData)) {
        if (entry.path().extension() == ".vum") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

FaceLibrary SampleLibrary() {
    FaceLibrary library;
    LoadFaceLibrary(library, kData + "/seiten.dat");
    return library;
}

TEST(SampleData, TextFilesEndEveryLineWithCrLf) {
    auto files = SceneFiles();
    files.push_back(kData + "/seiten.dat");
    for (const auto& file : files) {
        const std::string text = ReadAll(file);
        ASSERT_GE(text.size(), 2u) << file;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << file;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << file << " at " << i;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << file << " at " << i;
            }
            ASSERT_NE(text[i], '\x1a') << file << " at " << i;
        }
    }
}

TEST(SampleFaceLibrary, TemplatesSpanTheirSideExactlyInTwoSlots) {
    const FaceLibrary library = SampleLibrary();
    EXPECT_GE(library.templates.size(), 8u);
    for (const auto& t : library.templates) {
        ASSERT_NE(t.triangles, nullptr) << t.name;
        int32_t low = 0, high = 0;
        for (const TDreieck* tri = t.triangles; tri; tri = tri->next) {
            EXPECT_TRUE(tri->slot == 1 || tri->slot == 2) << t.name;
            for (const TVektor* p : {&tri->p1, &tri->p2, &tri->p3}) {
                low = std::min({low, p->x, p->y});
                high = std::max({high, p->x, p->y});
            }
        }
        EXPECT_EQ(low, -17) << t.name;
        EXPECT_EQ(high, 17) << t.name;
    }
}

// The outward direction of each side slot (1 zMinus, 2 xPlus, 3 zPlus, 4 xMinus, 5 yPlus,
// 6 yMinus) in model space.
constexpr int kOutward[6][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1},
                                {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};

// How squarely a side with outward direction d faces the eye after the board turn: the view-space
// z of the turned direction (1 faces the eye, -1 faces away).
double Facing(const TrigTables& trig, const std::array<int32_t, 3>& turn, const int d[3]) {
    const TMatrix board = BuildMatrix(trig, turn[0], turn[1], turn[2], 1, 1, 1, 0, 0, 0);
    const TMatrix camera = BuildMatrix(trig, 305, 45, 0, 1, 1, 1, 0, 0, 0);
    double x = d[0], y = d[1], z = d[2];
    ApplyAsDirection(board, x, y, z);
    ApplyAsDirection(camera, x, y, z);
    return z;
}

// Renders the given triangles alone over a black backdrop and counts the pixels drawn.
int PixelsDrawn(const std::vector<TDreieck*>& triangles, const std::array<int32_t, 3>& turn) {
    static std::vector<uint16_t> buffer(static_cast<size_t>(kBufferWidth) * kBufferHeight);
    static const std::vector<uint16_t> black(600 * 600, 0);
    Scene view;
    view.gridFaceList = triangles;
    view.gridFaceCount = static_cast<int32_t>(triangles.size());
    ViewState state;
    state.turnAngles = turn;
    Renderer renderer;
    bool redraw = true;
    const ImageView target(buffer, kBufferWidth, kBufferHeight);
    const FrameTargets targets{target, ConstImageView(black, kBackdropWidth, kBackdropHeight),
                               ConstImageView(black, kPanelWidth, kPanelHeight)};
    RenderFrame(renderer, view, StandardTrigTables(), state, targets, redraw);
    int drawn = 0;
    for (int y = 100; y < 700; ++y)
        for (int x = 300; x < 900; ++x) drawn += target.At(x, y) != 0;
    return drawn;
}

// Every template on every side of a lone cube: each triangle is drawn when its side faces the
// eye, culled when the side faces away, and its corner normals lean out of the cube.
TEST(SampleFaceLibrary, EverySideIsSeenAndLitFromOutside) {
    const FaceLibrary library = SampleLibrary();
    const TrigTables& trig = StandardTrigTables();
    // Board turns to choose from; for every side one faces it to the eye and one away.
    std::vector<std::array<int32_t, 3>> turns;
    for (int32_t a : {0, 90, 180, 270})
        for (int32_t c : {0, 90, 180, 270}) turns.push_back({a, 0, c});
    for (const auto& t : library.templates) {
        std::string sides;
        for (int s = 0; s < 6; ++s) sides += "," + t.name + ",FFFFFF,FFFFFF";
        Scene scene;
        ASSERT_NO_THROW(LoadSceneText(scene, library, "cube.vum",
                                      "spielraumgroesse,2\r\ngrundsteine,1\r\nWuerfel,1\r\n1,1,1" +
                                          sides + "\r\nspielsteine,0\r\n"));
        const TWuerfel* cube = scene.grid.At(1, 1, 1);
        ASSERT_NE(cube, nullptr);
        for (int slot = 1; slot <= 6; ++slot) {
            const int* d = kOutward[slot - 1];
            auto toward = std::max_element(turns.begin(), turns.end(), [&](auto& a, auto& b) {
                return Facing(trig, a, d) < Facing(trig, b, d);
            });
            auto away = std::min_element(turns.begin(), turns.end(), [&](auto& a, auto& b) {
                return Facing(trig, a, d) < Facing(trig, b, d);
            });
            ASSERT_GT(Facing(trig, *toward, d), 0.8);
            ASSERT_LT(Facing(trig, *away, d), -0.8);
            for (TDreieck* tri = cube->faces[slot - 1].triangles; tri; tri = tri->next) {
                SCOPED_TRACE(t.name + " on side slot " + std::to_string(slot));
                for (const TVektor* n : {&tri->normal1, &tri->normal2, &tri->normal3}) {
                    EXPECT_GT(n->x * d[0] + n->y * d[1] + n->z * d[2], 0);
                }
                EXPECT_GT(PixelsDrawn({tri}, *toward), 0);
                EXPECT_EQ(PixelsDrawn({tri}, *away), 0);
            }
        }
    }
}

TEST(SampleScenes, LoadAsPuzzlesFromFourToTen) {
    const FaceLibrary library = SampleLibrary();
    const auto files = SceneFiles();
    ASSERT_GE(files.size(), 6u);
    std::vector<int> sizes;
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        Scene scene;
        ASSERT_NO_THROW(LoadScene(scene, library, file));
        const int n = scene.gridSize;
        sizes.push_back(n);
        ASSERT_NE(scene.groundStones, nullptr);
        int pieces = 0;
        for (const TStein* s = scene.pieces; s; s = s->next) ++pieces;
        EXPECT_GE(pieces, 1);
        // Every ground cube is drawn: none lies on the rim of the grid.
        for (const TStein* s = scene.groundStones; s; s = s->next) {
            for (const TWuerfel* c = s->cubes; c; c = c->next) {
                bool found = false;
                for (int i = 1; i < n && !found; ++i)
                    for (int j = 1; j < n && !found; ++j)
                        for (int k = 1; k < n && !found; ++k) found = scene.grid.At(i, j, k) == c;
                EXPECT_TRUE(found) << "a ground cube of " << c->name << " lies outside 1..N-1";
            }
        }
    }
    EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), 4);
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), 10);
}

// Every sample puzzle's block puts each piece on its cavity, and the solver's keys, played as
// the game plays them, set every piece.
TEST(SampleScenes, EveryPuzzleHasItsSolutionAndSolves) {
    const FaceLibrary library = SampleLibrary();
    for (const auto& file : SceneFiles()) {
        SCOPED_TRACE(file);
        Scene scene;
        ASSERT_NO_THROW(LoadScene(scene, library, file));
        ASSERT_TRUE(scene.solution);
        const std::vector<const TStein*> pieces = PiecesInFileOrder(scene);
        ASSERT_EQ(scene.solution->pieces.size(), pieces.size());
        for (size_t n = 0; n < pieces.size(); ++n) {
            const PieceSolution& entry = scene.solution->pieces[n];
            EXPECT_EQ(entry.name, pieces[n]->name);
            for (const GridCell& cell : entry.cells) {
                EXPECT_EQ(scene.grid.At(cell.i, cell.j, cell.k), nullptr) << entry.name;
            }
            EXPECT_FALSE(FittingPoses(scene.gridSize, PieceCells(*pieces[n]), entry.cells).empty())
                << entry.name;
        }
        const std::optional<std::string> keys = SolvePuzzle(scene);
        ASSERT_TRUE(keys);
        const testing::Playback played = testing::PlayKeys(scene, *keys);
        EXPECT_TRUE(played.solved) << played.failure << " in " << *keys;
        EXPECT_EQ(played.sets, static_cast<int>(pieces.size()));
    }
}

// At its start every puzzle of the data lies wholly in the view window and below the status line,
// whichever of its pieces is current: the board and the pieces leave the window's outermost rows
// and columns, and the status rows, as the backdrop has them.
TEST(SampleScenes, EveryPuzzleLiesWhollyInTheViewWindowAtItsStart) {
    const datagen::PuzzleChecker checker;
    for (const auto& file : SceneFiles()) {
        EXPECT_TRUE(checker.StartsInView(file, ReadAll(file)))
            << file << ": pixels of the puzzle on the window's edge or under the status line";
    }
}

// The view check against scenes whose answer is known by how they are drawn: on a grid of 14 a
// piece in the middle of the board lies in view, one raised to the top back corner is drawn
// under the status line (rows 124-183 of the buffer, clear of the window's edges), and one at
// the left end of the middle row crosses the window's left edge.
TEST(ViewCheck, APieceUnderTheStatusLineOrOnTheWindowsEdgeIsOutOfView) {
    const auto scene = [](const char* piece) {
        const auto cube = [](const std::string& cell, const char* colour) {
            std::string line = cell;
            for (int side = 0; side < 6; ++side)
                line += std::string(",flach,") + colour + ",000000";
            return line + "\r\n";
        };
        return "spielraumgroesse,14\r\ngrundsteine,1\r\nboden,1\r\n" + cube("8,7,6", "C08040") +
               "spielsteine,1\r\nA,1\r\n" + cube(piece, "00FF00");
    };
    struct Case {
        const char* what;
        const char* piece;
        bool inView;
    };
    const Case cases[] = {
        {"in the middle", "8,7,7", true},
        {"under the status line", "12,13,13", false},
        {"on the left edge", "1,8,13", false},
    };
    const datagen::PuzzleChecker checker;
    for (const Case& c : cases) {
        EXPECT_EQ(checker.StartsInView("view.vum", scene(c.piece)), c.inView) << c.what;
    }
}

// The generator refuses maps that are no puzzle.
TEST(PuzzleMaps, FaultyMapsAreRefused) {
    using datagen::PuzzleDef;
    const datagen::GroundStoneDef ground{
        '#', "Sockel", {"flach", 0, 0}, {"flach", 0, 0}, {"flach", 0, 0}};
    const datagen::PieceDef piece{'A', "Stein", {"flach", 0, 0}};
    const std::vector<std::pair<const char*, std::vector<std::vector<std::string>>>> faulty = {
        {"row too short", {{"###", "##", "###"}}},
        {"piece in two parts", {{"###", "###", "###"}, {"A#A", "###", "###"}}},
        {"ground above a cavity",
         {{"###", "###", "###"}, {"A##", "###", "###"}, {"#..", "...", "..."}}},
        {"cube in the air", {{"###", "###", "##."}, {"A##", "###", "###"}}},
        {"unknown symbol", {{"###", "#?#", "###"}, {"A..", "...", "..."}}},
    };
    for (const auto& [what, layers] : faulty) {
        const PuzzleDef puzzle{"bad.vum", "bad", "none", 4, layers, {ground}, {piece}};
        EXPECT_THROW(datagen::ValidatePuzzle(puzzle), VumoError) << what;
    }
    const PuzzleDef good{
        "good.vum", "good", "none", 4, {{"###", "###", "###"}, {"AA#", "#A#", "###"}},
        {ground},   {piece}};
    EXPECT_NO_THROW(datagen::ValidatePuzzle(good));
}

struct FormatClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};

TEST(IntroFilm, DecodesToEightSecondsOf640x480WithSound) {
    AVFormatContext* raw = nullptr;
    ASSERT_EQ(avformat_open_input(&raw, (kData + "/Vumo.avi").c_str(), nullptr, nullptr), 0);
    std::unique_ptr<AVFormatContext, FormatClose> format(raw);
    ASSERT_GE(avformat_find_stream_info(format.get(), nullptr), 0);
    EXPECT_GE(av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0), 0);
    const AVCodec* codec = nullptr;
    const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    ASSERT_GE(video, 0);
    std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    ASSERT_GE(avcodec_parameters_to_context(decoder.get(), format->streams[video]->codecpar), 0);
    ASSERT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int frames = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame) == 0) {
            EXPECT_EQ(frame->width, 640);
            EXPECT_EQ(frame->height, 480);
            ++frames;
        }
    };
    while (av_read_frame(format.get(), packet) >= 0) {
        if (packet->stream_index == video) {
            EXPECT_EQ(avcodec_send_packet(decoder.get(), packet), 0);
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    const AVRational rate = format->streams[video]->avg_frame_rate;
    ASSERT_GT(rate.num, 0);
    EXPECT_EQ(frames, 8 * rate.num / rate.den);  // eight seconds, every frame decodable
}

}  // namespace
}  // namespace vumo
