// Imported triangle meshes as per-corner positions, normals and uvs, in pieces with the boxes that
// hold them, so that a view can leave out what it cannot show.
#include "content/Content.h"

#include <assimp/mesh.h>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <utility>

namespace brelt {

void MeshGeometry::build(const aiMesh* source, bool inPieces) {
    if (!source) return; // nothing to draw: a level played unseen
    const unsigned faces = source->mNumFaces;
    vertexCount = indexCount = int(3 * faces);
    positions = new float[9 * faces]();
    normals = new float[9 * faces]();
    indices = new std::uint32_t[3 * faces]();
    uvs = new float[6 * faces]();
    const bool hasUvs = source->HasTextureCoords(0) && source->mNumVertices > 0;
    const bool hasNormals = source->HasNormals();

    // The faces square by square (rows of squares along z, each along x), each square's in the
    // file's order; all one piece in the file's order when not in pieces. A face longer than a
    // square (a maze's long merged wall) makes a piece of its own square apart, so that its long
    // box does not make the short faces' piece show wherever it shows.
    using Square = std::tuple<float, float, bool>;
    const auto squareOf = [source, inPieces](const aiFace& face) {
        if (!inPieces || face.mNumIndices == 0) return Square(0.0f, 0.0f, false);
        aiVector3D middle(0.0f, 0.0f, 0.0f), low = source->mVertices[face.mIndices[0]], high = low;
        for (unsigned c = 0; c < face.mNumIndices; ++c) {
            const aiVector3D& p = source->mVertices[face.mIndices[c]];
            middle += p;
            low = aiVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = aiVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        middle /= float(face.mNumIndices);
        // Corners that are no numbers (a broken file) cannot be ordered: such faces go together.
        if (!std::isfinite(middle.x) || !std::isfinite(middle.z)) return Square(0.0f, 0.0f, true);
        const bool longFace = high.x - low.x > pieceSide || high.z - low.z > pieceSide;
        return Square(std::floor(middle.z / pieceSide), std::floor(middle.x / pieceSide), longFace);
    };
    std::vector<Square> squares(faces);
    for (unsigned f = 0; f < faces; ++f) squares[f] = squareOf(source->mFaces[f]);
    std::vector<unsigned> order(faces);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&squares](unsigned a, unsigned b) { return squares[a] < squares[b]; });

    pieces.clear();
    for (unsigned placed = 0; placed < faces; ++placed) {
        const unsigned f = order[placed];
        const aiFace& face = source->mFaces[f];
        if (placed == 0 || squares[f] != squares[order[placed - 1]])
            pieces.push_back(Piece{int(3 * placed), 0, glm::vec3(INFINITY), glm::vec3(-INFINITY)});
        Piece& piece = pieces.back();
        piece.indexCount += 3;
        for (unsigned c = 0; c < 3; ++c) {
            const unsigned k = 3 * placed + c;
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
            const glm::vec3 corner(positions[3 * k], positions[3 * k + 1], positions[3 * k + 2]);
            piece.low = glm::min(piece.low, corner);
            piece.high = glm::max(piece.high, corner);
            // The attribute arrays are per corner, so the corner number is what draws them
            // right, also for meshes whose triangles share vertices.
            indices[k] = k;
        }
    }

}

bool boxMayShow(const glm::mat4& modelViewProjection, glm::vec3 low, glm::vec3 high) {
    // In clip space a point is inside when -w <= x, y, z <= w: outside all on one side of one of
    // those six planes, the box is outside.
    int beyond[6] = {0, 0, 0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p = modelViewProjection * glm::vec4(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                                            corner & 4 ? high.z : low.z, 1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            beyond[2 * axis] += p[axis] < -p.w;
            beyond[2 * axis + 1] += p[axis] > p.w;
        }
    }
    return std::none_of(std::begin(beyond), std::end(beyond), [](int corners) { return corners == 8; });
}

bool MeshGeometry::mayShow(const glm::mat4& modelViewProjection) const {
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const Piece& piece) { return boxMayShow(modelViewProjection, piece.low, piece.high); });
}

void MeshGeometry::release() {
    delete[] positions;
    delete[] normals;
    delete[] uvs;
    delete[] indices;
    positions = normals = uvs = nullptr;
    indices = nullptr;
    buffers.reset();
    pieces.clear();
}

SharedGeometry shareGeometry(const aiMesh* source, bool inPieces) {
    SharedGeometry geometry(new MeshGeometry, [](MeshGeometry* unused) {
        unused->release();
        delete unused;
    });
    geometry->build(source, inPieces);
    return geometry;
}

} // namespace brelt
