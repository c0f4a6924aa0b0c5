// The textures and end pictures, painted procedurally and saved with FreeImage.
#include "Gen.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace gen {

namespace {

// Paints each picture by asking a function for the colour of one pixel at a time, then saves the
// result through FreeImage. The painters combine lattice noise, integer tile arithmetic and a
// small bitmap font, and keep no state between pixels. Channels are meant for 0..1 but may go
// beyond while colours are mixed and scaled; paint clamps them at the very end. Painters have
// their image size built in, so a size passed to paint in generateTextures must change together
// with its painter.
struct Rgb {
    double r, g, b;
};
// Gives a at t = 0 and b at t = 1. t is not clamped, so values outside that range extrapolate.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }

using Painter = std::function<Rgb(int x, int y)>;

// Paints a 24-bit image (y = 0 is the bottom row) and saves it in the given format.
bool paint(const std::string& path, int width, int height, FREE_IMAGE_FORMAT format, int flags, const Painter& painter) {
    // Owned by this function and released after the save, whether that succeeded or not.
    FIBITMAP* image = FreeImage_Allocate(width, height, 24);
    if (!image) return false;
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = painter(x, y);
            // The clamp keeps over-bright colours from wrapping round in the cast, and adding 0.5
            // rounds to the nearest step: 0.5 becomes 128.
            auto byte = [](double v) { return BYTE(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
            // The channel order in memory depends on the platform, so FreeImage's offsets are used
            // instead of fixed ones.
            line[3 * x + FI_RGBA_RED] = byte(c.r);
            line[3 * x + FI_RGBA_GREEN] = byte(c.g);
            line[3 * x + FI_RGBA_BLUE] = byte(c.b);
        }
    }
    const bool saved = FreeImage_Save(format, image, path.c_str(), flags);
    FreeImage_Unload(image);
    if (!saved) std::fprintf(stderr, "cannot save %s\n", path.c_str());
    return saved;
}

// 5 x 7 capitals for the end pictures, top row first.
const std::map<char, std::vector<const char*>> font = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

// True where the text, centred at (cx, cy) from the top-left with pixel size s, has ink.
bool ink(const std::string& text, int cx, int cy, int s, int x, int yFromTop) {
    // A letter takes 5 columns and a blank one, and the last blank is left off. "DEAD!" at s = 13
    // is 5 * 78 - 13 = 377 pixels wide and starts at 512 - 188 = 324. Nothing wraps or shrinks: on
    // a 1024-pixel picture 13 letters fit at that size, and 28 at s = 6.
    const int width = int(text.size()) * 6 * s - s, left = cx - width / 2, top = cy - 7 * s / 2;
    const int gx = (x - left), gy = (yFromTop - top);
    // Must come before the divisions, which round toward zero and would count pixels just left of
    // the text as its first column. Empty text has a negative width and so never has ink.
    if (gx < 0 || gy < 0 || gx >= width || gy >= 7 * s) return false;
    // With s = 13, gx = 200 falls in letter 2, since 200 / 78 = 2, and the remaining 44 pixels
    // give column 3.
    const int index = gx / (6 * s), column = (gx % (6 * s)) / s, row = gy / s;
    // The sixth column is the gap between letters and has no entry in the glyph's 5-character
    // rows. A character that the font lacks is left blank, so new texts may need new glyphs.
    if (column >= 5) return false;
    auto glyph = font.find(text[size_t(index)]);
    return glyph != font.end() && glyph->second[size_t(row)][column] == '#';
}

// Returns a painter for a 1024 x 768 picture. The lambda copies its arguments, as it is called
// after the strings and colours passed in may be gone.
Painter picture(const std::string& headline, const std::string& line2, Rgb background, Rgb glow, Rgb letters,
                std::uint32_t seed) {
    return [=](int x, int y) {
        // Images are painted from the bottom row up, while ink counts from the top.
        const int yTop = 767 - y;
        const double dx = (x - 512) / 512.0, dy = (yTop - 384) / 384.0;
        // Full at the centre and falling with the squared distance. Near the corners, where dx *
        // dx + dy * dy approaches 2, it would go negative, so the max holds it at black.
        const double vignette = std::max(0.0, 1.0 - 0.7 * (dx * dx + dy * dy));
        Rgb c = scale(mix(background, glow, 0.6 * fractalNoise(x / 64.0, y / 64.0, 16, 4, seed)), vignette);
        // A soft halo behind the headline keeps it readable.
        bool near = false;
        // Looks for ink at up to 25 points within 6 pixels each way and stops at the first hit.
        // The step of 3 is well below the 13-pixel strokes, so none slips between the points.
        for (int oy = -6; oy <= 6 && !near; oy += 3)
            for (int ox = -6; ox <= 6 && !near; ox += 3) near = ink(headline, 512, 300, 13, x + ox, yTop + oy);
        if (near) c = mix(c, glow, 0.7);
        // The order matters: letters replace the halo under them, and the texts come after the
        // vignette, so they are not dimmed by it.
        if (ink(headline, 512, 300, 13, x, yTop)) c = letters;
        if (ink(line2, 512, 520, 6, x, yTop)) c = mix(letters, glow, 0.3);
        if (ink("PRESS ESC TO QUIT", 512, 700, 4, x, yTop)) c = {0.75, 0.75, 0.75};
        return c;
    };
}

} // namespace

bool generateTextures(const std::string& outDir) {
    const std::string tex = outDir + "/TEX/";
    const int jpeg = JPEG_QUALITYGOOD | JPEG_OPTIMIZE;

    // Masonry: staggered bricks with dark mortar and weathering.
    auto wall = [](int x, int y) {
        const int brickH = 64, brickW = 128, mortar = 6;
        const int row = y / brickH;
        const int shift = (row % 2) * (brickW / 2);
        const int bx = (x + shift) % brickW, by = y % brickH;
        const int brick = ((x + shift) / brickW) * 31 + row * 17;
        const double n = fractalNoise(x / 32.0, y / 32.0, 16, 4, 11);
        if (bx < mortar || by < mortar) return Rgb{0.18 + 0.1 * n, 0.17 + 0.1 * n, 0.15 + 0.1 * n};
        const double tone = 0.85 + 0.3 * ((brick * 2654435761u) % 100) / 100.0;
        const Rgb base{0.55 * tone, 0.30 * tone, 0.22 * tone};
        const double grain = fractalNoise(x / 8.0, y / 8.0, 64, 3, 12);
        return scale(base, 0.7 + 0.5 * grain * n + 0.2 * n);
    };
    // Floor tiles: grey stone squares with grout and scratches.
    auto floorTiles = [](int x, int y) {
        const int tile = 128, grout = 5;
        const int tx = x % tile, ty = y % tile;
        const double n = fractalNoise(x / 24.0, y / 24.0, 512 / 24 + 1, 4, 21);
        if (tx < grout || ty < grout) return Rgb{0.12, 0.12, 0.13};
        const int index = (x / tile) + 7 * (y / tile);
        const double tone = 0.8 + 0.2 * ((index * 40503u) % 97) / 97.0;
        const double speck = fractalNoise(x / 3.0, y / 3.0, 171, 2, 22) > 0.78 ? 0.75 : 1.0;
        return scale(Rgb{0.47, 0.47, 0.50}, tone * (0.75 + 0.4 * n) * speck);
    };
    // Wooden crate: planks, a frame and a diagonal brace.
    auto crate = [](int x, int y) {
        const double n = fractalNoise(x / 6.0, y / 64.0, 86, 3, 31);
        const Rgb wood = scale(Rgb{0.62, 0.42, 0.20}, 0.75 + 0.45 * n);
        const Rgb dark = scale(wood, 0.55);
        const int border = 48;
        const bool frame = x < border || y < border || x >= 512 - border || y >= 512 - border;
        const bool brace = std::abs(x - y) < border / 2 || std::abs(x + y - 511) < border / 2;
        if (frame) return scale(wood, 1.1);
        if (brace) return scale(wood, 1.0);
        return (x / 64) % 2 ? dark : scale(dark, 1.15);
    };
    // Enemy skin: sickly green scales with dark veins, far from the walls' red-brown brick, so that
    // a creature stands out wherever light falls on it; not so pale that the lamp close up turns it
    // white, where the white hit mark would not show on it.
    auto skin = [](int x, int y) {
        const double cellular = fractalNoise(x / 16.0, y / 16.0, 32, 2, 41);
        const double veins = std::fabs(fractalNoise(x / 48.0, y / 48.0, 11, 4, 42) - 0.5);
        Rgb c = mix(Rgb{0.15, 0.30, 0.17}, Rgb{0.36, 0.56, 0.34}, cellular);
        if (veins < 0.03) c = Rgb{0.06, 0.10, 0.06};
        return c;
    };
    // The gun: dark, worn gunmetal, brushed along its length, with lighter scratches; every face of
    // it is the whole picture, so its machined edges darken round the picture's border and a worn
    // bright line runs just inside them, and each part of the gun reads as a part.
    auto gunmetal = [](int x, int y) {
        const double brushed = fractalNoise(x / 2.0, y / 96.0, 256, 3, 61);
        const double scratch = std::fabs(fractalNoise(x / 40.0, y / 12.0, 13, 3, 62) - 0.5);
        const double edge = std::min(std::min(x, 511 - x), std::min(y, 511 - y)) / 512.0;
        const double bevel = 0.45 + 0.55 * std::min(1.0, edge / 0.08);
        Rgb metal = scale(Rgb{0.30, 0.31, 0.34}, (0.65 + 0.7 * brushed) * bevel);
        if (edge > 0.09 && edge < 0.11) metal = scale(metal, 1.5);
        return scratch < 0.015 ? scale(metal, 1.6) : metal;
    };
    // Finish: glowing rings of light.
    auto finish = [](int x, int y) {
        const double dx = x - 255.5, dy = y - 255.5;
        const double r = std::sqrt(dx * dx + dy * dy) / 256.0;
        const double rings = 0.5 + 0.5 * std::cos(r * 40.0);
        const double n = fractalNoise(x / 32.0, y / 32.0, 16, 3, 51);
        return mix(Rgb{0.2, 0.9, 0.5}, Rgb{1.0, 1.0, 0.7}, rings * (0.6 + 0.4 * n));
    };

    // The desktop icon: the flashlight's spot on a brick wall in the dark, with a "B".
    auto icon = [wall](int x, int y) {
        const double dx = (x - 128) / 128.0, dy = (y - 128) / 128.0;
        const double spot = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 0.9);
        Rgb c = scale(wall(x * 2, y * 2), 0.2 + 2.6 * spot * spot);
        if (ink("B", 128, 128, 22, x, 255 - y)) c = {0.05, 0.04, 0.04};
        return c;
    };
    return paint(tex + "wall.jpg", 512, 512, FIF_JPEG, jpeg, wall) &&
           paint(tex + "floor.jpg", 512, 512, FIF_JPEG, jpeg, floorTiles) &&
           paint(tex + "crate.jpg", 512, 512, FIF_JPEG, jpeg, crate) &&
           paint(tex + "enemy.jpg", 512, 512, FIF_JPEG, jpeg, skin) &&
           paint(tex + "finish.jpg", 512, 512, FIF_JPEG, jpeg, finish) &&
           paint(tex + "gun.jpg", 512, 512, FIF_JPEG, jpeg, gunmetal) &&
           paint(tex + "black.bmp", 64, 64, FIF_BMP, BMP_DEFAULT, [](int, int) { return Rgb{0, 0, 0}; }) &&
           paint(tex + "icon.png", 256, 256, FIF_PNG, PNG_DEFAULT, icon) &&
           paint(tex + "pics/win.jpg", 1024, 768, FIF_JPEG, jpeg,
                 picture("YOU ESCAPED!", "THE DARKNESS IS BEHIND YOU", {0.05, 0.12, 0.08}, {0.3, 0.8, 0.4},
                         {1.0, 1.0, 0.85}, 61)) &&
           paint(tex + "pics/lose.jpg", 1024, 768, FIF_JPEG, jpeg,
                 picture("DEAD!", "LOST IN THE DARK", {0.02, 0.0, 0.02}, {0.45, 0.02, 0.05},
                         {0.95, 0.9, 0.9}, 71)) &&
           paint(tex + "pics/lose-enemies.jpg", 1024, 768, FIF_JPEG, jpeg,
                 picture("DEAD!", "THE CREATURES GOT YOU", {0.03, 0.01, 0.0}, {0.5, 0.15, 0.02},
                         {0.95, 0.9, 0.85}, 72)) &&
           paint(tex + "pics/lose-fall.jpg", 1024, 768, FIF_JPEG, jpeg,
                 picture("DEAD!", "SWALLOWED BY THE PIT", {0.0, 0.01, 0.03}, {0.05, 0.15, 0.45},
                         {0.9, 0.92, 0.95}, 73));
}

} // namespace gen
