// Public face of the game's GL records: shader programs, textures, buffers, a mesh's geometry made
// into buffers and drawn, and the one place each kind of GL object is released.
#pragma once

#include "content/Content.h"

#include <string>
#include <vector>
#include <GL/glew.h>
#include <glm/glm.hpp>

namespace brelt {

// One linked program of a vertex and a fragment shader read from files.
// Any failure is fatal (message on standard output, "PAUSE", exit -1).
struct ShaderProgram {
    GLuint program = 0;
    // Unique for the life of the process, unlike GL program names, which are reused once
    // released: caches of uniform locations are keyed by it.
    unsigned serial = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;

    // `defines`: preprocessor lines put after each stage's #version line (one file, several programs).
    ShaderProgram(const std::string& vertexPath, const std::string& fragmentPath, const std::string& defines = "");
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void compileShader(const std::string& path, GLenum stage, const std::string& defines);
    void link();
};

// One mipmapped 2D texture loaded from an image file (format detected by content).
struct Texture {
    GLuint id = 0;
    // The image's size in pixels (0 x 0 for a file that is no picture).
    int width = 0, height = 0;

    explicit Texture(const std::string& path);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void setTextureSampling(const std::string& mode);
    void setMipMapping(const std::string& mode);
    // Width over height; 4:3 for no picture.
    float shape() const { return width > 0 && height > 0 ? float(width) / float(height) : 4.0f / 3.0f; }
};

// A picture's pixels as the window system takes them (a window's icon): 8-bit RGBA, the top row
// first; empty (said on the console) for a file that is no picture.
struct PicturePixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};
PicturePixels readPicturePixels(const std::string& path);

// A new GL buffer (GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER) holding the bytes, for drawing.
GLuint uploadBuffer(GLenum target, GLsizeiptr bytes, const void* data);

// A geometry's GL buffers with the vertex array feeding them to the mesh shaders' inputs at their
// fixed places (position 0, normal 1, uv 2); released with the geometry's last holder.
struct GeometryBuffers {
    GLuint position = 0, index = 0, normal = 0, uv = 0, vertexArray = 0;
    GeometryBuffers() = default;
    GeometryBuffers(const GeometryBuffers&) = delete;
    GeometryBuffers& operator=(const GeometryBuffers&) = delete;
    ~GeometryBuffers();
};

// Draws a mesh's geometry whole with one indexed call (its buffers made when it is first drawn).
void drawGeometry(const MeshGeometry& geometry);
// Draws only the pieces that can show through `modelViewProjection` (model to clip space), in the
// pieces' order: what it leaves out lies wholly outside the view, so the picture is the one
// drawGeometry makes.
void drawGeometrySeen(const MeshGeometry& geometry, const glm::mat4& modelViewProjection);

// Releases a shader program or texture record held by a pointer and nulls it.
void release(ShaderProgram*& program);
void release(Texture*& texture);

} // namespace brelt

namespace brelt {
// The one place each kind of GL object is deleted: checks the name, deletes, zeroes it.
void releaseBuffer(GLuint& buffer);
void releaseVertexArray(GLuint& vertexArray);
void releaseTextureName(GLuint& texture);
void releaseFramebuffer(GLuint& framebuffer);
void releaseSampler(GLuint& sampler);
void releaseRenderbuffer(GLuint& renderbuffer);
void releaseQuery(GLuint& query);
void releaseProgramName(GLuint& program);
void releaseShaderName(GLuint& shader);
} // namespace brelt
