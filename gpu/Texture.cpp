// Textures: images loaded by content with FreeImage into mipmapped GL textures, and the
// sampling modes the tuning bar switches by name.
#include "gpu/Gpu.h"
#include "state/State.h"

#include <FreeImage.h>
#include <filesystem>
#include <iostream>

namespace brelt {

namespace {
// A picture file larger than this is no texture of the game's (its largest is a few megabytes).
constexpr std::uintmax_t largestTextureFile = 64u << 20;
// The first complaint of FreeImage's decoders during a load (a cut or corrupt file): such an
// image is named on the console like a missing one, also when a part of it was decoded.
std::string decodeProblem;
void noteDecodeProblem(FREE_IMAGE_FORMAT, const char* message) {
    if (decodeProblem.empty()) decodeProblem = message ? message : "unknown error";
}
} // namespace

namespace {
// A picture file decoded into `bits` bits a pixel (24: BGR, 32: BGRA), rows bottom first; null,
// said on the console with its name, when it is no picture the game can read.
FIBITMAP* decodePicture(const std::string& path, unsigned bits) {
    FreeImage_SetOutputMessage(noteDecodeProblem);
    decodeProblem.clear();
    // A picture that is no file to read (a pipe would block the window for ever) or too large to be
    // a texture is refused as one that cannot be decoded. (A missing one is told as always, by its
    // format.)
    std::error_code missing;
    const std::string refused =
        std::filesystem::exists(path, missing) ? contentFileRefusal(path, largestTextureFile) : std::string();
    if (!refused.empty()) std::cout << "Failed to decode image " << path << ": " << refused << std::endl;
    FREE_IMAGE_FORMAT format = refused.empty() ? FreeImage_GetFileType(path.c_str(), 0) : FIF_UNKNOWN;
    if (format == FIF_UNKNOWN && refused.empty()) std::cout << "Failed to get file format of " << path << std::endl;
    FIBITMAP* bitmap = format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, path.c_str(), 0);
    if (format != FIF_UNKNOWN && (!bitmap || !decodeProblem.empty()))
        std::cout << "Failed to decode image " << path << ": "
                  << (decodeProblem.empty() ? std::string("no picture in it") : decodeProblem) << std::endl;
    // Other depths (grey, palette, 16 bits a channel) are converted first so that they are not
    // read with the wrong layout.
    if (bitmap && (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != bits)) {
        FIBITMAP* converted = bits == 32 ? FreeImage_ConvertTo32Bits(bitmap) : FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = converted;
    }
    return bitmap;
}
} // namespace

Texture::Texture(const std::string& path) {
    glGenTextures(1, &id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);

    FreeImage_Initialise(FALSE);
    // The upload is 3 bytes per pixel in BGR order.
    FIBITMAP* bitmap = decodePicture(path, 24);
    const BYTE* pixels = bitmap ? FreeImage_GetBits(bitmap) : nullptr;
    width = bitmap ? int(FreeImage_GetWidth(bitmap)) : 0;
    height = bitmap ? int(FreeImage_GetHeight(bitmap)) : 0;

    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    if (bitmap) FreeImage_Unload(bitmap);
    FreeImage_DeInitialise();
}

PicturePixels readPicturePixels(const std::string& path) {
    PicturePixels picture;
    FreeImage_Initialise(FALSE);
    if (FIBITMAP* bitmap = decodePicture(path, 32)) {
        picture.width = int(FreeImage_GetWidth(bitmap));
        picture.height = int(FreeImage_GetHeight(bitmap));
        picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
        for (int y = 0; y < picture.height; ++y) {
            const BYTE* row = FreeImage_GetScanLine(bitmap, picture.height - 1 - y); // top row first
            for (int x = 0; x < picture.width; ++x) {
                unsigned char* out = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
                out[0] = row[4 * x + FI_RGBA_RED];
                out[1] = row[4 * x + FI_RGBA_GREEN];
                out[2] = row[4 * x + FI_RGBA_BLUE];
                out[3] = row[4 * x + FI_RGBA_ALPHA];
            }
        }
        FreeImage_Unload(bitmap);
    }
    FreeImage_DeInitialise();
    return picture;
}

Texture::~Texture() {
    releaseTextureName(id);
}

void Texture::setTextureSampling(const std::string& mode) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode == "Bilinear" ? GL_LINEAR : GL_NEAREST);
}

void Texture::setMipMapping(const std::string& mode) {
    GLint filter = GL_LINEAR_MIPMAP_LINEAR;
    if (mode == "Off") filter = GL_LINEAR;
    else if (mode == "Nearest Neighbor") filter = GL_NEAREST_MIPMAP_NEAREST;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

void release(Texture*& texture) {
    delete texture;
    texture = nullptr;
}

} // namespace brelt
