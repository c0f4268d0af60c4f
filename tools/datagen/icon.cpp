/*
 * Draws one solved puzzle twice with the game's renderer, over black and over white, and keeps the
 * pixels that agree as a cut-out. Bounds then finds the square round that cut-out, and Scale
 * averages the square down to each icon size before WritePng stores it through libpng. The board
 * is rendered once, and every size is scaled from the same full-size cut-out and square. A board
 * that covers nothing or touches the edge of the view window ends the run with a VumoError.
 */
#include "icon.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "model/errors.h"
#include "model/numeric.h"
#include "render/frame.h"
#include "render/raster.h"
#include "render/screen_layout.h"
#include "solved_puzzle.h"

namespace vumo::datagen {
namespace {

const char* kIconPuzzle = "Drei Steine";
constexpr int32_t kIconTurn = 20;  // degrees about the upright, to show two sides of the board
constexpr int32_t kIconScale = 2;  // the board fills most of the view window
constexpr double kMargin = 0.04;   // of the icon's side, left free all round

// The view window of the render buffer, where the board is drawn.
constexpr int kViewLeft = 300;
constexpr int kViewTop = 100;
constexpr int kViewSize = 600;

// A straight-alpha RGBA picture, 8 bits a channel.
struct Rgba {
    int size = 0;
    // size * size * 4 bytes: rows top down, each pixel as red, green, blue, alpha.
    std::vector<uint8_t> bytes;
};

// Pixel coverage and colour of the board, from two frames over a black and a white backdrop:
// a pixel the board covers is the same in both.
struct Cutout {
    // Both vectors hold kViewSize * kViewSize entries, indexed y * kViewSize + x.
    std::vector<std::array<double, 3>> colour;  // 0..1 per channel
    std::vector<uint8_t> covered;
};

// Divides by the largest value the bits can hold, so 31 of 5 bits and 63 of 6 bits both give
// exactly 1.
double Widen(unsigned value, unsigned bits) {
    return static_cast<double>(value) / static_cast<double>((1u << bits) - 1);
}

Cutout RenderBoard(const std::vector<PuzzleDef>& puzzles) {
    const TrigTables& trig = StandardTrigTables();
    const std::unique_ptr<SolvedPuzzle> solved = LoadSolvedPuzzle(puzzles, kIconPuzzle, trig);
    const Scene& scene = solved->scene;
    // The board's visible faces and every piece in its cavity, all opaque.
    Scene view;
    // view borrows triangle pointers that belong to solved, which therefore has to outlive both
    // RenderFrame calls. gridFaceCount, not the length of the list, says how many entries are
    // taken.
    view.gridFaceList.assign(scene.gridFaceList.begin(),
                             scene.gridFaceList.begin() + scene.gridFaceCount);
    for (TStein* s = scene.pieces; s; s = s->next) {
        for (TWuerfel* c = s->cubes; c; c = c->next) {
            for (TWSeite& side : c->faces) {
                for (TDreieck* t = side.triangles; t; t = t->next) view.gridFaceList.push_back(t);
            }
        }
    }
    // Set after the last push_back, so that the count takes in the pieces' triangles too.
    view.gridFaceCount = static_cast<int32_t>(view.gridFaceList.size());

    ViewState state;
    state.cameraScale = {kIconScale, kIconScale, kIconScale};
    state.turnAngles = {0, kIconTurn, 0};
    std::array<std::vector<uint16_t>, 2> frames;
    for (size_t n = 0; n < frames.size(); ++n) {
        // The two backdrop words differ in every bit, so a pixel that shows the bare backdrop
        // cannot compare equal.
        const std::vector<uint16_t> backdrop(static_cast<size_t>(kViewSize) * kViewSize,
                                             n == 0 ? 0x0000 : 0xFFFF);
        frames[n].assign(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
        // A new Renderer and a set redraw flag for each pass, so that no state of the black pass
        // reaches the white one.
        Renderer renderer;
        bool redraw = true;
        const FrameTargets targets{ImageView(frames[n], kBufferWidth, kBufferHeight),
                                   ConstImageView(backdrop, kViewSize, kViewSize), std::nullopt};
        RenderFrame(renderer, view, trig, state, targets, redraw);
    }
    Cutout cut;
    cut.colour.resize(static_cast<size_t>(kViewSize) * kViewSize);
    cut.covered.resize(cut.colour.size());
    // Only the view window is compared. Both frames start out filled with 0, so untouched pixels
    // outside the window would match and count as covered.
    const auto window = [&](size_t n) {
        return ConstImageView(frames[n], kBufferWidth, kBufferHeight)
            .Sub(kViewLeft, kViewTop, kViewSize, kViewSize);
    };
    const ConstImageView black = window(0), white = window(1);
    for (int y = 0; y < kViewSize; ++y) {
        for (int x = 0; x < kViewSize; ++x) {
            const size_t i = static_cast<size_t>(y) * kViewSize + x;
            const uint16_t w = black.At(x, y);
            cut.covered[i] = w == white.At(x, y);
            cut.colour[i] = {Widen(w >> 11, 5), Widen((w >> 5) & 63, 6), Widen(w & 31, 5)};
        }
    }
    return cut;
}

// The square round everything covered, with the margin; it may reach past the view window,
// where nothing is covered.
struct Square {
    double left = 0;
    double top = 0;
    double side = 0;
};

Square Bounds(const Cutout& cut) {
    // The limits start inside out: the first covered pixel sets all four, and x1 is still -1 if
    // there is none.
    int x0 = kViewSize, y0 = kViewSize, x1 = -1, y1 = -1;
    for (int y = 0; y < kViewSize; ++y) {
        for (int x = 0; x < kViewSize; ++x) {
            if (!cut.covered[static_cast<size_t>(y) * kViewSize + x]) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) throw VumoError("the icon's board covers no pixel");
    // A board touching the window's edge may have been cut off there, so at least one free pixel
    // is required on each side.
    if (x0 == 0 || y0 == 0 || x1 == kViewSize - 1 || y1 == kViewSize - 1)
        throw VumoError("the icon's board does not fit into the view window");
    const double inner = std::max(x1 + 1 - x0, y1 + 1 - y0);
    // The margin is a share of the finished side, hence the division by 0.92: a board 460 pixels
    // wide gives a side of 500 with 20 free at each end.
    const double side = inner / (1 - 2 * kMargin);
    return {(x0 + x1 + 1 - side) / 2, (y0 + y1 + 1 - side) / 2, side};
}

// Box filter: every icon pixel averages the part of the square it covers, colour weighted by
// coverage.
Rgba Scale(const Cutout& cut, const Square& sq, int size) {
    Rgba out{size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
    // Window pixels per icon pixel: a side of 500 gives 31.25 at size 16.
    const double step = sq.side / size;
    for (int v = 0; v < size; ++v) {
        const double sy0 = sq.top + v * step, sy1 = sy0 + step;
        for (int u = 0; u < size; ++u) {
            const double sx0 = sq.left + u * step, sx1 = sx0 + step;
            double alpha = 0;
            std::array<double, 3> sum{};
            // The upper bound takes in a last row that is only partly covered; when sy1 is a whole
            // number that row has no height and the hy test drops it.
            for (int y = std::max(0, static_cast<int>(sy0));
                 y < std::min(kViewSize, static_cast<int>(sy1) + 1); ++y) {
                // The part of this row inside the icon pixel: from 31.25 to 62.5, row 31 counts
                // 0.75 and row 62 counts 0.5.
                const double hy = std::min<double>(y + 1, sy1) - std::max<double>(y, sy0);
                if (hy <= 0) continue;
                for (int x = std::max(0, static_cast<int>(sx0));
                     x < std::min(kViewSize, static_cast<int>(sx1) + 1); ++x) {
                    const double wx = std::min<double>(x + 1, sx1) - std::max<double>(x, sx0);
                    if (wx <= 0) continue;
                    const size_t i = static_cast<size_t>(y) * kViewSize + x;
                    if (!cut.covered[i]) continue;
                    const double w = wx * hy;
                    alpha += w;
                    for (int c = 0; c < 3; ++c) sum[c] += cut.colour[i][c] * w;
                }
            }
            const double area = step * step;
            uint8_t* px = &out.bytes[(static_cast<size_t>(v) * size + u) * 4];
            // Skips the division by zero below and leaves the pixel at its initial transparent
            // black.
            if (alpha <= 0) continue;
            // Dividing by the covered area instead of the whole keeps edges from darkening: a
            // pixel half covered by pure red stays at red 255, with alpha 128.
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<uint8_t>(RoundHalfEven(sum[c] / alpha * 255));
            // Rounding in the overlaps can lift alpha slightly above area; without the limit the
            // byte could overflow.
            px[3] = static_cast<uint8_t>(RoundHalfEven(std::min(1.0, alpha / area) * 255));
        }
    }
    return out;
}

// The row stride of 0 tells libpng that the rows are packed without gaps. On failure libpng leaves
// its reason in image.message.
void WritePng(const std::string& path, const Rgba& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.size);
    image.height = static_cast<png_uint_32>(picture.size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.bytes.data(), 0, nullptr))
        throw VumoError("cannot write " + path + ": " + image.message);
}

}  // namespace

void WriteIcons(const std::string& folder, const std::vector<PuzzleDef>& puzzles) {
    const Cutout cut = RenderBoard(puzzles);
    const Square square = Bounds(cut);
    for (int size : kIconSizes) {
        WritePng(folder + "/vumo-" + std::to_string(size) + ".png", Scale(cut, square, size));
    }
}

}  // namespace vumo::datagen
