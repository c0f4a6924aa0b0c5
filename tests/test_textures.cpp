// Textures: loading by content, conversion to 24 bits, row alignment and the sampling modes.
#include "support/TestSupport.h"

#include "gpu/Gpu.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace brelt;
using testing_support::GameFolder;

namespace {

// Reads back one sampling parameter from the texture object itself. The query goes through the
// GL_TEXTURE_2D binding, so the texture is bound first and stays bound afterwards.
GLint filter(const Texture& texture, GLenum which) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
    return value;
}

// Saves an image whose pixel (x, y) has the colour painter(x, y), y = 0 the bottom row.
void saveImage(const std::string& path, int w, int h, int bpp, FREE_IMAGE_FORMAT format,
               unsigned (*painter)(int, int)) {
    FIBITMAP* image = bpp == 8 ? FreeImage_AllocateT(FIT_BITMAP, w, h, 8) : FreeImage_Allocate(w, h, 24);
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(image);
        // Entry i of the palette is the grey of level i, so the byte stored per pixel is its
        // brightness: 0x80 is mid grey.
        for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(i);
    }
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < w; ++x) {
            const unsigned rgb = painter(x, y);
            if (bpp == 8) {
                line[x] = BYTE(rgb & 0xff);
            } else {
                // The FI_RGBA_ constants give each channel's place in FreeImage's pixel, which
                // differs by platform. The painter's value is 0xRRGGBB: 0x2040c0 gives red 0x20,
                // green 0x40, blue 0xc0.
                line[3 * x + FI_RGBA_RED] = BYTE(rgb >> 16);
                line[3 * x + FI_RGBA_GREEN] = BYTE(rgb >> 8);
                line[3 * x + FI_RGBA_BLUE] = BYTE(rgb);
            }
        }
    }
    // The format argument decides the encoding, not the path's extension, so a JPEG can be written
    // under a .bmp name.
    ASSERT_TRUE(FreeImage_Save(format, image, path.c_str(), format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0));
    FreeImage_Unload(image);
}

// Level 0 as tightly packed RGB, bottom row first. GL writes the whole level whatever the buffer
// holds, so w and h must be the texture's real size.
std::vector<unsigned char> texels(const Texture& texture, int w, int h) {
    std::vector<unsigned char> rgb(size_t(w * h * 3));
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // With the default alignment of 4, a 3-pixel row of 9 bytes would be spaced to 12 and a 3 by 2
    // image would overrun its 18-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return rgb;
}

// The width is 0 when level 0 was never given an image, which tells an empty texture from a loaded
// one.
GLint levelWidth(const Texture& texture) {
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    return w;
}

} // namespace

TEST(Textures, SamplingModesByName) {
    testing_support::glContext();
    Texture texture("Brelt/TEX/wall.jpg");
    EXPECT_EQ(filter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(filter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // Names match by exact case, and an unmatched one sets a fallback: nearest for magnifying,
    // trilinear for minifying.
    const struct {
        bool sampling;
        const char* mode;
        GLint expected;
    } cases[] = {
        {true, "Nearest Neighbor", GL_NEAREST}, {true, "Bilinear", GL_LINEAR},
        {true, "bilinear", GL_NEAREST},         {true, "anything", GL_NEAREST},
        {false, "Off", GL_LINEAR},              {false, "Nearest Neighbor", GL_NEAREST_MIPMAP_NEAREST},
        {false, "Linear", GL_LINEAR_MIPMAP_LINEAR}, {false, "off", GL_LINEAR_MIPMAP_LINEAR},
        {false, "Off", GL_LINEAR},              {false, "unknown", GL_LINEAR_MIPMAP_LINEAR},
    };
    // One texture takes the rows in order, so "bilinear" after "Bilinear" and "unknown" after
    // "Off" show that the fallback replaces the earlier mode.
    for (const auto& c : cases) {
        if (c.sampling) texture.setTextureSampling(c.mode);
        else texture.setMipMapping(c.mode);
        EXPECT_EQ(filter(texture, c.sampling ? GL_TEXTURE_MAG_FILTER : GL_TEXTURE_MIN_FILTER), c.expected) << c.mode;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(Textures, MissingImagePrintsItsLineAndTheNextStillLoads) {
    testing_support::glContext();
    std::unique_ptr<Texture> missing, next;
    const std::string out = testing_support::captureStdout([&] {
        missing = std::make_unique<Texture>("Brelt/TEX/no-such.jpg");
        next = std::make_unique<Texture>("Brelt/TEX/crate.jpg");
    });
    // Comparing the whole output also proves that the second load printed nothing.
    EXPECT_EQ(out, "Failed to get file format of Brelt/TEX/no-such.jpg\n");
    EXPECT_NE(missing->id, 0u);
    EXPECT_EQ(levelWidth(*missing), 0);
    EXPECT_EQ(levelWidth(*next), 512);
}

// A JPEG cut short, or cut to its first 100 bytes, is named on the console; the game goes on.
TEST(Textures, ImageCutShortIsNamed) {
    testing_support::glContext();
    GameFolder folder;
    std::ifstream whole("Brelt/TEX/crate.jpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    for (const size_t kept : {bytes.size() / 2, size_t(100)}) {
        const std::string path = folder.path() + "/cut.jpg";
        // The temporary stream closes at the end of this statement, so the cut file is fully
        // written before the texture reads it.
        std::ofstream(path, std::ios::binary) << bytes.substr(0, kept);
        std::unique_ptr<Texture> cut;
        const std::string out = testing_support::captureStdout([&] { cut = std::make_unique<Texture>(path); });
        // A search from position 0 backwards can match only at the start, so this checks the
        // prefix and leaves the reason free.
        EXPECT_EQ(out.rfind("Failed to decode image " + path + ": ", 0), 0u) << kept << ": " << out;
        EXPECT_NE(cut->id, 0u);
    }
    const std::string out = testing_support::captureStdout([] { Texture fine("Brelt/TEX/crate.jpg"); });
    EXPECT_EQ(out, "");
}

TEST(Textures, FormatByContentRowsUnskewedGreyConverted) {
    testing_support::glContext();
    GameFolder folder;
    // A JPEG under a .bmp name, a 3-pixel-wide image (rows padded to 12 bytes) and a grey JPEG.
    saveImage(folder.path() + "/jpeg.bmp", 8, 8, 24, FIF_JPEG, [](int, int) { return 0x2040c0u; });
    // Red varies by column and green by row, so a skewed or swapped row shows: pixel (2, 1) is 90,
    // 110, 200. BMP is lossless, so the checks can be exact.
    saveImage(folder.path() + "/narrow.bmp", 3, 2, 24, FIF_BMP,
              [](int x, int y) { return unsigned((10 + 40 * x) << 16 | (50 + 60 * y) << 8 | 200); });
    saveImage(folder.path() + "/grey.jpg", 4, 4, 8, FIF_JPEG, [](int, int) { return 0x80u; });

    Texture jpeg(folder.path() + "/jpeg.bmp");
    const auto j = texels(jpeg, 8, 8);
    EXPECT_NEAR(j[0], 0x20, 6);
    EXPECT_NEAR(j[1], 0x40, 6);
    EXPECT_NEAR(j[2], 0xc0, 6);

    Texture narrow(folder.path() + "/narrow.bmp");
    const auto n = texels(narrow, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const size_t i = size_t(3 * (3 * y + x));
            EXPECT_EQ(n[i], 10 + 40 * x) << x << "," << y;
            EXPECT_EQ(n[i + 1], 50 + 60 * y) << x << "," << y;
            EXPECT_EQ(n[i + 2], 200) << x << "," << y;
        }

    Texture grey(folder.path() + "/grey.jpg");
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, grey.id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB);
    const auto g = texels(grey, 4, 4);
    EXPECT_NEAR(g[0], 0x80, 3);
    // JPEG may shift the level slightly, but a grey widened to 24 bits must have three identical
    // channels.
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
