// A mesh's geometry in GL buffers with a vertex array, made from its arrays when it is first drawn
// and released with it; drawn whole with one indexed call, or piece by piece as a view can hold it.
#include "gpu/Gpu.h"

#include <cstdint>
#include <vector>

namespace brelt {

GLuint uploadBuffer(GLenum target, GLsizeiptr bytes, const void* data) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, bytes, data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

GeometryBuffers::~GeometryBuffers() {
    releaseBuffer(position);
    releaseBuffer(index);
    releaseBuffer(normal);
    releaseBuffer(uv);
    releaseVertexArray(vertexArray);
}

namespace {

// The mesh shaders' inputs, at the places their sources give them (layout locations).
enum Attribute : GLuint { positionAttribute = 0, normalAttribute = 1, uvAttribute = 2 };

void bindAttribute(Attribute location, GLuint buffer, GLint components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// The geometry's vertex array, its buffers made the first time; 0 for a geometry with nothing to
// draw (a level played unseen).
GLuint vertexArrayOf(const MeshGeometry& geometry) {
    if (geometry.indexCount == 0) return 0;
    if (geometry.buffers) return geometry.buffers->vertexArray;
    auto made = std::make_shared<GeometryBuffers>();
    const GLsizeiptr corners = geometry.vertexCount;
    made->position = uploadBuffer(GL_ARRAY_BUFFER, 12 * corners, geometry.positions);
    made->uv = uploadBuffer(GL_ARRAY_BUFFER, 8 * corners, geometry.uvs);
    made->normal = uploadBuffer(GL_ARRAY_BUFFER, 12 * corners, geometry.normals);
    made->index = uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, 4 * corners, geometry.indices);

    glGenVertexArrays(1, &made->vertexArray);
    glBindVertexArray(made->vertexArray);
    bindAttribute(positionAttribute, made->position, 3);
    bindAttribute(normalAttribute, made->normal, 3);
    bindAttribute(uvAttribute, made->uv, 2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->index);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    geometry.buffers = made;
    return made->vertexArray;
}

} // namespace

void drawGeometry(const MeshGeometry& geometry) {
    const GLuint vertexArray = vertexArrayOf(geometry);
    if (!vertexArray) return;
    glBindVertexArray(vertexArray);
    glDrawElements(GL_TRIANGLES, geometry.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void drawGeometrySeen(const MeshGeometry& geometry, const glm::mat4& modelViewProjection) {
    // Neighbouring pieces seen are drawn as one run.
    std::vector<GLsizei> counts;
    std::vector<const void*> starts;
    GLsizei runEnd = -1;
    for (const MeshGeometry::Piece& piece : geometry.pieces) {
        if (!boxMayShow(modelViewProjection, piece.low, piece.high)) continue;
        if (piece.firstIndex == runEnd) {
            counts.back() += piece.indexCount;
        } else {
            counts.push_back(piece.indexCount);
            starts.push_back(reinterpret_cast<const void*>(std::uintptr_t(piece.firstIndex) * sizeof(std::uint32_t)));
        }
        runEnd = piece.firstIndex + piece.indexCount;
    }
    if (counts.empty()) return;
    const GLuint vertexArray = vertexArrayOf(geometry);
    if (!vertexArray) return;
    glBindVertexArray(vertexArray);
    glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, starts.data(), GLsizei(counts.size()));
    glBindVertexArray(0);
}

} // namespace brelt
