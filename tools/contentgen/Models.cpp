// The shared models: the darkness, the enemy figure with its eyes and the sphere that floats above
// it, the ghost, the gun in the player's hand.
#include "Gen.h"

#include <functional>

namespace gen {

namespace {

// A surface of revolution about the y axis from a profile of (radius, height) points, bottom
// to top; u runs around, v up the profile.
void lathe(ObjMesh& mesh, const std::vector<std::pair<double, double>>& profile, int segments) {
    for (size_t p = 0; p + 1 < profile.size(); ++p) {
        const auto [r0, y0] = profile[p];
        const auto [r1, y1] = profile[p + 1];
        for (int s = 0; s < segments; ++s) {
            const double a0 = 2 * M_PI * s / segments, a1 = 2 * M_PI * (s + 1) / segments;
            auto point = [](double r, double y, double a) { return Vec3{r * std::sin(a), y, r * std::cos(a)}; };
            // Normals from the profile's slope, so the figure shades smoothly round.
            const double dy = y1 - y0, dr = r1 - r0;
            const double len = std::hypot(dy, dr);
            auto normal = [&](double a) {
                return normalize(Vec3{dy / len * std::sin(a), -dr / len, dy / len * std::cos(a)});
            };
            const double u0 = double(s) / segments, u1 = double(s + 1) / segments;
            const double v0 = double(p) / double(profile.size() - 1), v1 = double(p + 1) / double(profile.size() - 1);
            const Corner c00{point(r0, y0, a0), u0, v0, normal(a0)}, c10{point(r0, y0, a1), u1, v0, normal(a1)};
            const Corner c01{point(r1, y1, a0), u0, v1, normal(a0)}, c11{point(r1, y1, a1), u1, v1, normal(a1)};
            if (r0 > 1e-9) mesh.triangle(c00, c10, c11);
            if (r1 > 1e-9) mesh.triangle(c00, c11, c01);
        }
    }
}

// A sphere of radius 1 with its points moved by `shape`; normals from the moved surface.
void sphere(ObjMesh& mesh, int rings, int segments, const std::function<Vec3(Vec3)>& shape) {
    auto at = [&](int ring, int segment) {
        const double theta = M_PI * ring / rings, phi = 2 * M_PI * segment / segments;
        return Vec3{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
    };
    auto normalAt = [&](int ring, int segment) {
        // Finite differences over the shaped surface.
        const double e = 1e-3;
        const double theta = M_PI * ring / rings, phi = 2 * M_PI * segment / segments;
        auto surface = [&](double t, double p) {
            return shape(Vec3{std::sin(t) * std::sin(p), std::cos(t), std::sin(t) * std::cos(p)});
        };
        const double t = std::min(std::max(theta, e), M_PI - e);
        const Vec3 dt = surface(t + e, phi) - surface(t - e, phi);
        const Vec3 dp = surface(t, phi + e) - surface(t, phi - e);
        Vec3 n = normalize(cross(dt, dp));
        if (dot(n, shape(at(ring, segment))) < 0) n = n * -1.0;
        return n;
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            auto corner = [&](int ring, int segment) {
                return Corner{shape(at(ring, segment)), double(segment) / segments, 1.0 - double(ring) / rings,
                              normalAt(ring, segment)};
            };
            const Corner a = corner(r, s), b = corner(r + 1, s), c = corner(r + 1, s + 1), d = corner(r, s + 1);
            if (r != 0) mesh.triangle(a, b, d);
            if (r != rings - 1) mesh.triangle(b, c, d);
        }
    }
}

} // namespace

bool generateModels(const std::string& outDir) {
    // The darkness: a lumpy, spiky mass about 8 units across.
    ObjMesh darkness;
    sphere(darkness, 18, 32, [](Vec3 p) {
        const double lumps = 0.18 * std::sin(5 * p.x + 1.3) * std::sin(4 * p.y + 0.7) * std::sin(6 * p.z + 2.1);
        const double spikes = 0.22 * std::pow(std::fabs(std::sin(7 * p.x) * std::cos(6 * p.z) * std::sin(5 * p.y)), 3.0);
        return p * (3.6 * (1.0 + lumps + spikes));
    });

    // The enemy: a hooded figure filling the body cylinder (radius 1.25, height 4, centred).
    ObjMesh enemy;
    lathe(enemy,
          {{0.0, -2.0}, {1.2, -2.0}, {1.25, -1.2}, {1.05, -0.2}, {0.85, 0.6}, {1.0, 0.9}, {0.55, 1.15},
           {0.7, 1.45}, {0.72, 1.75}, {0.45, 1.95}, {0.0, 2.0}},
          24);

    ObjMesh ball;
    sphere(ball, 12, 20, [](Vec3 p) { return p * 0.6; });

    // Its eyes: two small flat ovals on the front of the hood (+z, the way the figure looks),
    // drawn with a glow of their own so that a creature in the dark shows where it is.
    ObjMesh eyes;
    for (const double side : {-0.22, 0.22}) {
        // Shaped about its own centre (so that the normals point out), then put in place.
        ObjMesh eye;
        sphere(eye, 8, 12, [](Vec3 p) { return Vec3{0.13 * p.x, 0.075 * p.y, 0.06 * p.z}; });
        for (Corner& corner : eye.corners) corner.position = corner.position + Vec3{side, 1.5, 0.7};
        eyes.corners.insert(eyes.corners.end(), eye.corners.begin(), eye.corners.end());
    }

    // The ghost of the best run: a figure the size of the player's capsule (radius 1, 10 high,
    // centred where the player's place is), shoulders and a head.
    ObjMesh ghost;
    lathe(ghost,
          {{0.0, -5.0}, {0.75, -5.0}, {0.85, -1.0}, {1.0, 1.6}, {0.95, 2.4}, {0.5, 2.8}, {0.68, 3.4}, {0.72, 4.2},
           {0.45, 4.85}, {0.0, 5.0}},
          24);

    // The gun in the player's hand, as the view holds it: x to the right, y up, the barrel along -z,
    // the muzzle at the origin's -z end (z = -0.62) and the grip below the back of the slide.
    ObjMesh gun;
    gun.box({-0.035, 0.0, -0.62}, {0.035, 0.07, -0.1}, 0.1, false);     // barrel
    gun.box({-0.05, 0.05, -0.58}, {0.05, 0.14, 0.04}, 0.1, false);      // slide
    gun.box({-0.045, -0.02, -0.2}, {0.045, 0.06, 0.02}, 0.1, false);    // frame
    gun.box({-0.04, -0.3, -0.08}, {0.04, 0.0, 0.05}, 0.1, false);       // grip
    gun.box({-0.012, 0.14, -0.56}, {0.012, 0.165, -0.52}, 0.1, false);  // front sight

    return writeFile(outDir + "/OBJ/Darkness.obj", darkness.toObj("darkness")) &&
           writeFile(outDir + "/OBJ/enemy.obj", enemy.toObj("enemy")) &&
           writeFile(outDir + "/OBJ/sphere.obj", ball.toObj("sphere")) &&
           writeFile(outDir + "/OBJ/eyes.obj", eyes.toObj("eyes")) &&
           writeFile(outDir + "/OBJ/ghost.obj", ghost.toObj("ghost")) &&
           writeFile(outDir + "/OBJ/gun.obj", gun.toObj("gun"));
}

} // namespace gen
