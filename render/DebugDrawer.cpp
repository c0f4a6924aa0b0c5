// The physics debug line drawer: collects the segments the world hands over and draws them as
// one batch of GL lines with the line program.
#include "render/Render.h"
#include "gpu/Gpu.h"

#include <cstdio>
#include <glm/gtc/type_ptr.hpp>

namespace brelt {

// Segments gather in a CPU-side float array until drawCollected uploads them, draws them and
// empties the array, so each picture needs its lines collected anew beforehand. The vertex array
// and buffer are made at the first draw that has lines and kept for later ones, so drawing needs a
// current GL context.
GLDebugDrawer::~GLDebugDrawer() {
    releaseBuffer(buffer);
    releaseVertexArray(vertexArray);
}

void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    // Both ends carry the segment's colour, so one call adds twelve floats.
    for (const btVector3* end : {&from, &to})
        vertices.insert(vertices.end(), {float(end->x()), float(end->y()), float(end->z()), float(color.x()),
                                         float(color.y()), float(color.z())});
}

size_t GLDebugDrawer::drawCollected(GLuint lineProgram, const glm::mat4& viewProjection) {
    const size_t ends = vertices.size() / 6;
    if (ends == 0) return 0;
    // The vertex array remembers the attribute layout, so later draws only bind it and refill the
    // buffer.
    if (!vertexArray) {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &buffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        // Colour follows position: 12 bytes into each 24-byte vertex.
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    glUseProgram(lineProgram);
    glUniformMatrix4fv(glGetUniformLocation(lineProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glDrawArrays(GL_LINES, 0, GLsizei(ends));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Without this, old segments would be drawn again and the batch would keep growing.
    vertices.clear();
    return ends / 2;
}

void GLDebugDrawer::drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) {}

void GLDebugDrawer::reportErrorWarning(const char* warningString) {
    // Printed as it is: a '%' in the text is not a format directive.
    std::fputs(warningString, stdout);
}

void GLDebugDrawer::draw3dText(const btVector3&, const char*) {}

// The mode filters nothing here; Bullet reads it through getDebugMode to choose what it draws.
void GLDebugDrawer::setDebugMode(int mode) {
    debugMode = mode;
}

int GLDebugDrawer::getDebugMode() const {
    return debugMode;
}

} // namespace brelt
