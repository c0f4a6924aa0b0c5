// Release functions for GL object names: each glDelete* call of the game lives here.
#include "gpu/Gpu.h"

namespace brelt {

// Each function takes the caller's own variable by reference and leaves it 0, so releasing the
// same variable twice, or one that was never filled, makes no GL call. Copies of the name held
// elsewhere are not cleared. The GL context that owns the objects must be current.
void releaseBuffer(GLuint& buffer) {
    if (buffer) glDeleteBuffers(1, &buffer);
    buffer = 0;
}

void releaseVertexArray(GLuint& vertexArray) {
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
}

void releaseTextureName(GLuint& texture) {
    if (texture) glDeleteTextures(1, &texture);
    texture = 0;
}

void releaseFramebuffer(GLuint& framebuffer) {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
}

void releaseRenderbuffer(GLuint& renderbuffer) {
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = 0;
}

void releaseSampler(GLuint& sampler) {
    if (sampler) glDeleteSamplers(1, &sampler);
    sampler = 0;
}

void releaseProgramName(GLuint& program) {
    if (program) glDeleteProgram(program);
    program = 0;
}

// GL keeps a shader that is still attached to a program until that program lets go of it.
void releaseShaderName(GLuint& shader) {
    if (shader) glDeleteShader(shader);
    shader = 0;
}

void releaseQuery(GLuint& query) {
    if (query) glDeleteQueries(1, &query);
    query = 0;
}

} // namespace brelt
