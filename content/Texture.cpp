// Textures: images loaded by content with FreeImage into mipmapped GL textures, and the
// sampling modes the tuning bar switches by name.
#include "content/Content.h"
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

Texture::Texture(const std::string& path) {
    glGenTextures(1, &id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);

    FreeImage_Initialise(FALSE);
    FreeImage_SetOutputMessage(noteDecodeProblem);
    decodeProblem.clear();
    // A picture that is no file to read (a pipe would block the window for ever) or too large to be
    // a texture is refused as one that cannot be decoded: the texture stays blank.
    // (A missing one is told as always, by its format.)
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
    // The upload is 3 bytes per pixel in BGR order; other depths (grey, palette, 32-bit)
    // are converted first so that they are not read with the wrong layout.
    if (bitmap && (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 24)) {
        FIBITMAP* converted = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = converted;
    }
    const BYTE* pixels = bitmap ? FreeImage_GetBits(bitmap) : nullptr;
    const GLsizei width = bitmap ? GLsizei(FreeImage_GetWidth(bitmap)) : 0;
    const GLsizei height = bitmap ? GLsizei(FreeImage_GetHeight(bitmap)) : 0;

    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    if (bitmap) FreeImage_Unload(bitmap);
    FreeImage_DeInitialise();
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
