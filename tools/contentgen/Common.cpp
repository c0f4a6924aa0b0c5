// Noise shared by the texture and sound generators.
#include "Gen.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace gen {

namespace {
// Repeatable noise that tiles: lattice hashes a grid corner and a seed to a value from 0 to 1,
// tileNoise blends the four corners around a point, and fractalNoise sums ever finer layers of it.
double lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xffffff) / double(0xffffff);
}
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
// The remainder of a negative number is negative in C++, so the period is added: -1 with period 4
// gives 3.
int wrap(int v, int period) { return ((v % period) + period) % period; }
} // namespace

double tileNoise(double x, double y, int period, std::uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    const double a = lattice(wrap(x0, period), wrap(y0, period), seed);
    const double b = lattice(wrap(x0 + 1, period), wrap(y0, period), seed);
    const double c = lattice(wrap(x0, period), wrap(y0 + 1, period), seed);
    const double d = lattice(wrap(x0 + 1, period), wrap(y0 + 1, period), seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double fractalNoise(double x, double y, int period, int octaves, std::uint32_t seed) {
    double sum = 0.0, amplitude = 0.5, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * tileNoise(x, y, period, seed + std::uint32_t(o) * 101u);
        total += amplitude;
        x *= 2.0;
        y *= 2.0;
        // The period doubles with the coordinates, so each octave still repeats over the original
        // tile.
        period *= 2;
        amplitude *= 0.5;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the result within 0 to 1;
    // octaves must be at least 1.
    return sum / total;
}

} // namespace gen
