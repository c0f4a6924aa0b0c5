// Shared pieces of the content generator: deterministic noise, OBJ meshes and file output.
#pragma once

#include "maze/Maze.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

// The level builder's pieces that the models and textures use too.
using brelt::maze::Corner;
using brelt::maze::fixed;
using brelt::maze::ObjMesh;
using brelt::maze::Random;
using brelt::maze::Vec3;
using brelt::maze::writeFile;
using brelt::maze::cross;
using brelt::maze::dot;
using brelt::maze::normalize;

// Smooth value noise on a periodic lattice, for textures that tile.
double tileNoise(double x, double y, int period, std::uint32_t seed);
double fractalNoise(double x, double y, int period, int octaves, std::uint32_t seed);

// The generator's parts. Each returns false after printing why it refused.
bool generateModels(const std::string& outDir);
bool generateTextures(const std::string& outDir);
bool generateSounds(const std::string& outDir);

} // namespace gen
