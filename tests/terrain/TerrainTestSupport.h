#pragma once
// Shared by the terrain tests: a terrain of the test's own built from a height function, and
// the environments and the Scene's map names put back after each test. The terrain's drawing
// tests build on it (tests/drawing/TerrainDrawSupport.h).
#include "host/Maths.h"
#include "terrain/Terrain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class WaterSet;

using HeightFunction = std::function<float(int x, int z)>;

// Writes heights (in height units, 0..10) as the grey height image a level is loaded from;
// the path.
std::string WriteHeightImage(const char* name, int width, int height, const HeightFunction& heights);
// Creates a terrain of width x height from a height function the way a level does (through
// the height image), then puts the exact heights back into its grid and refreshes normals,
// meshes, colours and the alpha map, so queries see the function's values unrounded. The
// splats stay where the image's heights put them.
void BuildTerrain(Terrain& terrain, int width, int height, const HeightFunction& heights);
// An environments script of the given blocks, read into the table; returns its path.
std::string LoadEnvironments(const char* name, const std::string& blocks);

// Every terrain test: no environments, default slot textures, the Scene's map names "none",
// and all of it put back afterwards.
class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    char savedHeightmap_[256];
    char savedColourMap_[256];
};
