// Static meshes: per-corner geometry in GL buffers, drawn with one indexed call; the
// collision variant also puts the triangles into the physics world as a static body.
#include "scene/Scene.h"
#include "content/Content.h"

#include <assimp/mesh.h>
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <utility>
#include <vector>

namespace brelt::scene {

namespace {

GLuint uploadBuffer(GLenum target, GLsizeiptr bytes, const void* data) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, bytes, data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

void bindAttribute(GLuint program, const char* name, GLuint buffer, GLint components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLint location = glGetAttribLocation(program, name);
    // A program without this input gives -1; skipping it keeps the GL error state clean.
    if (location < 0) return;
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

} // namespace

// Everything a static level body consists of; the world only references them. Freed in reverse:
// the body before its shape, the shape before its triangles.
struct StaticBody {
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btDefaultMotionState> motionState;
    std::unique_ptr<btRigidBody> body;
};

void MeshGeometry::build(const aiMesh* source, const ShaderProgram* shader) {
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
    bindAttribute(shader->program, "position", positionBuffer, 3);
    bindAttribute(shader->program, "normal", normalBuffer, 3);
    bindAttribute(shader->program, "uv", uvBuffer, 2);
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

SharedGeometry shareGeometry(const aiMesh* source, const ShaderProgram* shader) {
    SharedGeometry geometry(new MeshGeometry, [](MeshGeometry* unused) {
        unused->release();
        delete unused;
    });
    geometry->build(source, shader);
    return geometry;
}

Mesh::Mesh(SharedGeometry shared, const glm::mat4& model, ShaderProgram* shaderProgram)
    : SceneObject(model), geometry(std::move(shared)), shader(shaderProgram) {}

Mesh::Mesh(const aiMesh* source, const glm::mat4& model, ShaderProgram* shaderProgram)
    : Mesh(shareGeometry(source, shaderProgram), model, shaderProgram) {}

Mesh::Mesh(const aiMesh* source, const glm::mat4& model, ShaderProgram* shaderProgram,
           btDiscreteDynamicsWorld* world)
    : Mesh(source, model, shaderProgram) {
    auto entry = std::make_unique<StaticBody>();
    entry->triangles = std::make_unique<btTriangleMesh>(true, true);
    for (unsigned f = 0; f < source->mNumFaces; ++f) {
        const aiFace& face = source->mFaces[f];
        if (face.mNumIndices < 3) continue;
        btVector3 corner[3];
        for (int c = 0; c < 3; ++c) {
            const aiVector3D& p = source->mVertices[face.mIndices[c]];
            corner[c] = btVector3(p.x, p.y, p.z);
        }
        entry->triangles->addTriangle(corner[0], corner[1], corner[2], false);
    }
    if (entry->triangles->getNumTriangles() == 0) return; // nothing to collide with
    entry->shape = std::make_unique<btBvhTriangleMeshShape>(entry->triangles.get(), true, true);
    entry->motionState = std::make_unique<btDefaultMotionState>(btTransform::getIdentity());
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, entry->motionState.get(), entry->shape.get(),
                                                  btVector3(0, 0, 0));
    entry->body = std::make_unique<btRigidBody>(info);
    staticBody = std::move(entry);
    attach(world);
}

Mesh::~Mesh() = default;

void Mesh::attach(btDiscreteDynamicsWorld* world) {
    if (staticBody && world) world->addRigidBody(staticBody->body.get());
}

void Mesh::detach(btDiscreteDynamicsWorld* world) {
    if (staticBody && world) world->removeRigidBody(staticBody->body.get());
}

void Mesh::update(double) {}

void Mesh::draw() {
    geometry->draw();
}

} // namespace brelt::scene
