// Model import: OBJ files through Assimp with the game's fixed post-processing flags.
#include "content/Content.h"
#include "state/State.h"

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <atomic>
#include <glm/glm.hpp>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

namespace brelt {

namespace {

// Every importer this thread made so far; each keeps its scene (and so its meshes) alive until
// releaseImporters, so imported data stays valid across later imports. A level loaded on another
// thread (a maze proven beside the game) imports with importers of its own.
thread_local std::vector<std::unique_ptr<Assimp::Importer>> importers;

// Assimp's OBJ reader takes a line buffer of 16 MB for every file it reads. The allocator would
// map each of the first ones afresh, and first touching that many pages costs about 45 ms here
// (a fifth of the level's load at start-up): such buffers are kept in the heap for the next read.
constexpr int largestFreshlyMapped = 64 << 20;
constexpr int heapKeptBeforeTrimming = 128 << 20;
// A model file larger than this (about a million triangles as OBJ) or with more triangles than
// this is none the game would draw at a frame's pace: refused before the window waits on it.
constexpr std::uintmax_t largestModelFile = 64u << 20;
constexpr unsigned mostModelTriangles = 1000000;

// One model file imported: its importer (which owns the scene), or why it could not be.
struct ImportedModel {
    std::string path;
    std::unique_ptr<Assimp::Importer> importer;
    std::string fault;
};

ImportedModel importModel(const std::string& path) {
    static const bool heapKept = mallopt(M_MMAP_THRESHOLD, largestFreshlyMapped) == 1 &&
                                 mallopt(M_TRIM_THRESHOLD, heapKeptBeforeTrimming) == 1;
    (void)heapKept;
    ImportedModel model{path, nullptr, contentFileRefusal(path, largestModelFile)};
    if (!model.fault.empty()) return model;
    model.importer = std::make_unique<Assimp::Importer>();
    const aiScene* imported = model.importer->ReadFile(path, importFlags);
    if (!imported) {
        model.fault = model.importer->GetErrorString();
        return model;
    }
    std::uint64_t triangles = 0;
    for (unsigned i = 0; i < imported->mNumMeshes; ++i) triangles += imported->mMeshes[i]->mNumFaces;
    if (triangles > mostModelTriangles)
        model.fault = std::to_string(triangles) + " triangles, more than " + std::to_string(mostModelTriangles);
    return model;
}

// The models of the level about to be loaded, imported on a thread of their own while the window
// goes on answering; the import that follows takes them from here. Each thread that loads levels
// reads ahead for itself (a maze proven beside the game loads its own).
struct ReadAhead {
    std::thread thread;
    std::atomic<bool> done{false};
    std::vector<ImportedModel> models;
};
thread_local ReadAhead* readAhead = nullptr;

void finishReadingAhead() {
    if (readAhead && readAhead->thread.joinable()) readAhead->thread.join();
}

const aiScene* importFile(const std::string& path) {
    ImportedModel model;
    finishReadingAhead();
    if (readAhead) {
        auto& ahead = readAhead->models;
        const auto found = std::find_if(ahead.begin(), ahead.end(), [&path](const ImportedModel& m) { return m.path == path; });
        if (found != ahead.end()) {
            model = std::move(*found);
            ahead.erase(found);
        }
    }
    if (model.path.empty()) model = importModel(path);
    if (!model.fault.empty()) fatalError("Failed to import model " + path + ": " + model.fault);
    importers.push_back(std::move(model.importer));
    return importers.back()->GetScene();
}

bool isTriangleMesh(const aiMesh* mesh) {
    // Point and line meshes split off by sorting are not triangles and are skipped.
    if (!mesh || mesh->mNumFaces == 0 || !(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) return false;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        if (mesh->mFaces[f].mNumIndices != 3) return false;
    return true;
}

} // namespace

std::vector<const aiMesh*> loadTriangleMeshes(const std::string& path) {
    const aiScene* sceneData = importFile(path);
    std::vector<const aiMesh*> meshes;
    for (unsigned i = 0; i < sceneData->mNumMeshes; ++i)
        if (isTriangleMesh(sceneData->mMeshes[i])) meshes.push_back(sceneData->mMeshes[i]);
    return meshes;
}

const aiMesh* loadFirstMesh(const std::string& path) {
    const aiScene* sceneData = importFile(path);
    for (unsigned i = 0; i < sceneData->mNumMeshes; ++i)
        if (isTriangleMesh(sceneData->mMeshes[i])) return sceneData->mMeshes[i];
    fatalError("Model " + path + " has no triangle mesh");
}

void releaseImporters() {
    importers.clear();
}

void readModelsAhead(const std::vector<std::string>& paths) {
    forgetModelsReadAhead();
    readAhead = new ReadAhead();
    readAhead->thread = std::thread([paths, ahead = readAhead] {
        for (const std::string& path : paths) ahead->models.push_back(importModel(path));
        ahead->done = true;
    });
}

bool modelsReadAhead() {
    return !readAhead || readAhead->done;
}

void forgetModelsReadAhead() {
    finishReadingAhead();
    delete readAhead;
    readAhead = nullptr;
}

} // namespace brelt
