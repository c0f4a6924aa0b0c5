// Public face of the scene: the abstract object base, the static mesh, the player, the enemy, the
// darkness, the level they are built from and the camera that looks at them.
#pragma once

#include "content/Content.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <LinearMath/btVector3.h>
#include <glm/glm.hpp>

struct aiMesh;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;
class btCollisionShape;
class btMotionState;
class btStridingMeshInterface;
class btKinematicCharacterController;
class btPairCachingGhostObject;
class btCapsuleShape;

namespace brelt {

struct World;
struct LevelRecord;

namespace scene {

class Enemy;

class SceneObject {
public:
    explicit SceneObject(const glm::mat4& model) : modelMatrix(model) {}
    virtual ~SceneObject() {}
    virtual void update(double frameTime) = 0;
    // An object with a physics body owns it: attach puts the body into the world, detach takes it
    // out again, and the object frees it when it is deleted. Tear-down detaches every object,
    // deletes the world, then the objects. Objects without a body ignore both.
    virtual void attach(btDiscreteDynamicsWorld*) {}
    virtual void detach(btDiscreteDynamicsWorld*) {}

    glm::mat4 modelMatrix;
};

// A rigid body with everything it is made of, owned by its scene object (a level mesh, an enemy);
// the world only references the body. Freed in reverse: the body before its motion state and
// shape, the shape before its triangles.
struct BodyParts {
    std::unique_ptr<btStridingMeshInterface> triangles; // a triangle-mesh shape's triangles, or none
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btMotionState> motionState;
    std::unique_ptr<btRigidBody> body;
    BodyParts();
    ~BodyParts();
    void attach(btDiscreteDynamicsWorld* world);
    void detach(btDiscreteDynamicsWorld* world);
};

class Mesh : public SceneObject {
public:
    // Drawing only.
    Mesh(const aiMesh* source, const glm::mat4& model);
    // Drawing only, with geometry shared with other Meshes.
    Mesh(SharedGeometry shared, const glm::mat4& model);
    // Drawing in pieces (unless `drawn` is false: a level played unseen gets no geometry) plus a
    // static triangle-mesh body in the world (identity placement only): a level's own meshes.
    Mesh(const aiMesh* source, const glm::mat4& model, btDiscreteDynamicsWorld* world, bool drawn = true);
    ~Mesh() override;
    void update(double frameTime) override;
    // Whether any piece can show in the view `viewProjection` makes (see MeshGeometry).
    bool mayShow(const glm::mat4& viewProjection) const;
    void attach(btDiscreteDynamicsWorld* world) override;
    void detach(btDiscreteDynamicsWorld* world) override;

    SharedGeometry geometry;
    // The collision variant's body with its shape and triangles; null for drawing only.
    std::unique_ptr<BodyParts> staticBody;
};

// The player's capsule as a ghost object moved by a kinematic character controller; freed in
// reverse: the controller refers to the other two.
struct CharacterParts {
    std::unique_ptr<btCapsuleShape> shape;
    std::unique_ptr<btPairCachingGhostObject> ghostObject;
    std::unique_ptr<btKinematicCharacterController> controller;
    CharacterParts();
    ~CharacterParts();
};

class Player : public SceneObject {
public:
    // The player with its eye at (x, y, z) and its capsule there, put into the world if one is
    // given.
    Player(float x, float y, float z, btDiscreteDynamicsWorld* world = nullptr);
    ~Player() override;
    void update(double frameTime) override;
    void attach(btDiscreteDynamicsWorld* world) override;
    void detach(btDiscreteDynamicsWorld* world) override;
    virtual void setHealth(int value);
    btKinematicCharacterController* controller() const { return parts.controller.get(); }
    btPairCachingGhostObject* ghostObject() const { return parts.ghostObject.get(); }

    glm::vec3 position;
    glm::vec3 viewDirection;
    glm::vec3 upVector;
    int health;
    // Where the capsule stood at the end of the last frame, clear of walls and floors.
    glm::vec3 safePosition;

private:
    CharacterParts parts;
};

// True while the player's controller stands on the ground (a jump is allowed only then); false
// without a player.
bool playerOnGround(const Player* player);
// Makes the player jump if it stands on the ground.
void playerJump(Player& player);
// The first hit along a ray from `from` to `to` against the level's fixed bodies alone (walls,
// floors, crates), as a fraction of the way, 1 for none: what the world's own ray test with a
// fixed-only filter finds, without walking the tree of every moving body (a level of a thousand
// creatures makes that walk the dearest part of a look at the walls).
float fixedRayFraction(const LevelRecord& level, const btVector3& from, const btVector3& to);
// Where a body's centre may go from `from` towards `to` without its core (a sphere of
// `coreRadius` about the centre) crossing the level's fixed geometry: `to` itself, or a point just
// before the first crossing.
btVector3 clearOfWalls(const LevelRecord& level, const btVector3& from, const btVector3& to, float coreRadius);
// Once a frame, after all movement: if the capsule's core crossed level geometry since the last
// frame (pushed or slid through a wall's face), puts it back just before the crossing.
void keepPlayerOutOfWalls(const LevelRecord& level, Player& player);
// The same for every enemy's body: the player or other enemies can press one into a wall.
void keepEnemiesOutOfWalls(const LevelRecord& level);
// Whether a body is an enemy's.
bool isEnemyBody(const btCollisionObject* object);

class Enemy : public SceneObject {
public:
    // The figure with its eyes and the sphere above it, and its upright cylinder body standing
    // with its centre at `at`, put into the world. The figure turns to face the player it chases.
    Enemy(SharedGeometry figure, SharedGeometry eyes, SharedGeometry sphere, int number, glm::vec3 at,
          btDiscreteDynamicsWorld* world);
    ~Enemy() override;
    void update(double frameTime) override;
    void attach(btDiscreteDynamicsWorld* world) override;
    void detach(btDiscreteDynamicsWorld* world) override;
    virtual void move(double frameTime, glm::vec3 playerPosition);
    virtual void syncMeshes(btRigidBody* body, double frameTime);
    btRigidBody* body() const { return parts.body.get(); }
    // Where its body's centre stands in the world now.
    glm::vec3 centre() const;
    // Shot: its body already out of the world, it tips over away from `from` (where the shot came
    // from) and fades over fallSeconds.
    void startFalling(glm::vec3 from);
    // The fall's frame; false once it is over and the enemy can go.
    bool fall(double frameTime);
    // How far it has fallen and faded: 0 standing, 1 gone.
    float fallen() const;
    // A touch that cost the player a point: it slides a step `away` (a unit direction on the
    // floor) and stands staggering for `seconds` in all before it chases again.
    void knockBack(glm::vec3 away, float seconds);
    bool staggering() const { return staggerSeconds > 0.0f; }

    float speed = 0.0f;
    // Pressed into the player since the last frame (the contact callback), and how long it has
    // pressed since its last touch cost a point.
    bool touching = false;
    double pressSeconds = 0.0;
    Mesh* bodyMesh = nullptr;
    Mesh* eyesMesh = nullptr; // placed with the figure
    Mesh* sphereMesh = nullptr;
    int number;
    // Where the body stood at the end of the last frame, clear of walls and floors.
    btVector3 safeOrigin{0, 0, 0};

private:
    BodyParts parts;
    glm::mat4 standingMatrix{1.0f};
    glm::vec3 fallAxis{1.0f, 0.0f, 0.0f};
    float fallingSeconds = 0.0f;
    glm::vec3 knockAway{0.0f};
    float facing = 0.0f; // the heading the figure looks along, turned towards the player
    float staggerSeconds = 0.0f, staggerLength = 0.0f;
};

class Darkness : public SceneObject {
public:
    Darkness(const aiMesh* source, const glm::mat4& model, float x, float y, float z, float speed);
    ~Darkness() override;
    void update(double frameTime) override;
    // Glides towards the player at its speed times `pace` (the difficulty's).
    void move(double frameTime, glm::vec3 playerPosition, float pace);

    MeshGeometry geometry;
    glm::vec3 position;
    glm::vec3 target;
    float speed;
};

} // namespace scene

// Appends one collision Mesh per triangle mesh of the file to the list and returns it (without
// geometry to draw unless `drawn`).
std::vector<scene::Mesh*> loadMeshes(const std::string& path, btDiscreteDynamicsWorld* world,
                                     std::vector<scene::Mesh*> list, bool drawn = true);

// The description file of level N of the game: "Brelt/level" N ".blt".
std::string levelPath(int levelNumber);
// Builds the level of that description file and its models (named after it:
// maze::levelModelPrefix) into the World's level, its bodies into the World's physics world, and
// sets the view the file gives. Loading another level is the same call after unloadLevel.
void loadLevel(World& world, const std::string& levelFilePath);
// Every model file loading that level reads: its own four, then the figures every level shows.
std::vector<std::string> levelModelFiles(const std::string& levelFilePath);
// Takes out of the World's physics world and frees everything a level brought (walls, floor,
// crates, finish, enemies, the player, the darkness) and the imported models behind them; the
// physics world, the shader programs, the textures and the sounds stay for the next level. Safe
// on a half-built level.
void unloadLevel(World& world);

// ---- The camera ----
// The view from the player's eye.
glm::mat4 cameraView(const scene::Player& player);
glm::mat4 normalMatrixOf(const glm::mat4& model);
struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;
};
// The world-space ray through the screen centre.
Ray computePickRay(const glm::mat4& view, const glm::mat4& projection);

} // namespace brelt
