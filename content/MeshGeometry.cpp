// Imported triangle meshes in GL buffers: per-corner positions, normals and uvs with a vertex
// array, drawn with one indexed call.
#include "content/Content.h"

#include <assimp/mesh.h>

namespace brelt {

GLuint uploadBuffer(GLenum target, GLsizeiptr bytes, const void* data) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, bytes, data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

namespace {

// The mesh shaders' inputs, at the places their sources give them (layout locations).
enum Attribute : GLuint { positionAttribute = 0, normalAttribute = 1, uvAttribute = 2 };

void bindAttribute(Attribute location, GLuint buffer, GLint components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

} // namespace

void MeshGeometry::build(const aiMesh* source) {
    if (!source) return; // nothing to draw: a level played unseen
    const unsigned faces = source->mNumFaces;
    vertexCount = indexCount = int(3 * faces);
    positions = new float[9 * faces]();
    normals = new float[9 * faces]();
    indices = new std::uint32_t[3 * faces]();
    uvs = new float[6 * faces]();
    const bool hasUvs = source->HasTextureCoords(0) && source->mNumVertices > 0;
    const bool hasNormals = source->HasNormals();

    for (unsigned f = 0; f < faces; ++f) {
        const aiFace& face = source->mFaces[f];
        for (unsigned c = 0; c < 3; ++c) {
            const unsigned k = 3 * f + c;
            const unsigned v = c < face.mNumIndices ? face.mIndices[c] : 0;
            if (hasUvs) {
                uvs[2 * k] = source->mTextureCoords[0][v].x;
                uvs[2 * k + 1] = source->mTextureCoords[0][v].y;
            }
            if (hasNormals) {
                normals[3 * k] = source->mNormals[v].x;
                normals[3 * k + 1] = source->mNormals[v].y;
                normals[3 * k + 2] = source->mNormals[v].z;
            }
            positions[3 * k] = source->mVertices[v].x;
            positions[3 * k + 1] = source->mVertices[v].y;
            positions[3 * k + 2] = source->mVertices[v].z;
            // The attribute arrays are per corner, so the corner number is what draws them
            // right, also for meshes whose triangles share vertices.
            indices[k] = k;
        }
    }

    const GLsizeiptr corners = vertexCount;
    positionBuffer = uploadBuffer(GL_ARRAY_BUFFER, 12 * corners, positions);
    uvBuffer = uploadBuffer(GL_ARRAY_BUFFER, 8 * corners, uvs);
    normalBuffer = uploadBuffer(GL_ARRAY_BUFFER, 12 * corners, normals);
    indexBuffer = uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, 4 * corners, indices);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    bindAttribute(positionAttribute, positionBuffer, 3);
    bindAttribute(normalAttribute, normalBuffer, 3);
    bindAttribute(uvAttribute, uvBuffer, 2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshGeometry::draw() const {
    glBindVertexArray(vertexArray);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void MeshGeometry::release() {
    delete[] positions;
    delete[] normals;
    delete[] uvs;
    delete[] indices;
    positions = normals = uvs = nullptr;
    indices = nullptr;
    releaseBuffer(positionBuffer);
    releaseBuffer(indexBuffer);
    releaseBuffer(normalBuffer);
    releaseBuffer(uvBuffer);
    releaseVertexArray(vertexArray);
}

SharedGeometry shareGeometry(const aiMesh* source) {
    SharedGeometry geometry(new MeshGeometry, [](MeshGeometry* unused) {
        unused->release();
        delete unused;
    });
    geometry->build(source);
    return geometry;
}

} // namespace brelt
