// Static meshes: imported geometry drawn with one indexed call; the collision variant (the level's
// own meshes, drawn in pieces) also puts the triangles into the physics world as a static body.
#include "scene/Scene.h"
#include "content/Content.h"
#include "state/State.h"

#include <assimp/mesh.h>
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <utility>
#include <vector>

namespace brelt::scene {

// Builds level and figure meshes over shared geometry, and for the collision variant a fixed
// Bullet body as well. That constructor fills a BodyParts with triangles, shape, motion state and
// body, then attaches it to the world. The destructors take nothing out of the world, so detach
// has to run before a mesh is deleted, as unloadLevel does.
BodyParts::BodyParts() = default;
BodyParts::~BodyParts() = default;

void BodyParts::attach(btDiscreteDynamicsWorld* world) {
    if (body && world) world->addRigidBody(body.get());
}

void BodyParts::detach(btDiscreteDynamicsWorld* world) {
    if (body && world) world->removeRigidBody(body.get());
}

Mesh::Mesh(SharedGeometry shared, const glm::mat4& model) : SceneObject(model), geometry(std::move(shared)) {}

Mesh::Mesh(const aiMesh* source, const glm::mat4& model) : Mesh(shareGeometry(source), model) {}

// With `drawn` false the geometry gets no source, yet the collision triangles are still read from
// `source`, which must therefore not be null.
Mesh::Mesh(const aiMesh* source, const glm::mat4& model, btDiscreteDynamicsWorld* world, bool drawn)
    : Mesh(shareGeometry(drawn ? source : nullptr, true), model) {
    auto entry = std::make_unique<BodyParts>();
    auto triangles = std::make_unique<btTriangleMesh>(true, true);
    for (unsigned f = 0; f < source->mNumFaces; ++f) {
        const aiFace& face = source->mFaces[f];
        if (face.mNumIndices < 3) continue;
        btVector3 corner[3];
        for (int c = 0; c < 3; ++c) {
            const aiVector3D& p = source->mVertices[face.mIndices[c]];
            corner[c] = btVector3(p.x, p.y, p.z);
        }
        triangles->addTriangle(corner[0], corner[1], corner[2], false);
    }
    // Leaves `staticBody` empty, so attach and detach do nothing for this mesh.
    if (triangles->getNumTriangles() == 0) return; // nothing to collide with
    entry->shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true, true);
    // The shape refers to these triangles instead of copying them; moving the pointer keeps their
    // address and lets them live as long as the shape.
    entry->triangles = std::move(triangles);
    entry->motionState = std::make_unique<btDefaultMotionState>(btTransform::getIdentity());
    // Zero mass is what makes the body static in Bullet.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, entry->motionState.get(), entry->shape.get(),
                                                  btVector3(0, 0, 0));
    entry->body = std::make_unique<btRigidBody>(info);
    staticBody = std::move(entry);
    attach(world);
}

Mesh::~Mesh() = default;

void Mesh::attach(btDiscreteDynamicsWorld* world) {
    if (staticBody) staticBody->attach(world);
}

void Mesh::detach(btDiscreteDynamicsWorld* world) {
    if (staticBody) staticBody->detach(world);
}

void Mesh::update(double) {}

bool Mesh::mayShow(const glm::mat4& viewProjection) const {
    // The product takes the mesh's own coordinates straight to clip space.
    return geometry->mayShow(viewProjection * modelMatrix);
}

} // namespace brelt::scene
