/*
 * Builds test terrains from a height function and keeps the Scene's map names and the environments
 * table from carrying between tests. BuildTerrain writes the heights as an image, points
 * TheScene.heightmapName at it and creates the terrain, then overwrites the grid with the exact
 * values before refreshing normals, colour map, meshes and alpha in that order. TerrainTest saves
 * both map names and sets them to "none", restoring them afterwards and clearing the environments
 * on both sides.
 */
#include "tests/terrain/TerrainTestSupport.h"

#include "host/System.h"
#include "mechanics/Scene.h"
#include "terrain/Environment.h"
#include "terrain/Heightmap.h"
#include "tests/support/TestSupport.h"

#include <cstring>


std::string WriteHeightImage(const char* name, int width, int height, const HeightFunction& heights)
{
    Heightmap image(width, height, TERRAIN_VERTICAL_SCALE);
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x) image.data[(size_t)z * width + x] = heights(x, z);
    std::string path = MakeTempFolder(name) + "/" + name + ".bmp";
    EXPECT_TRUE(image.SaveTexture(path.c_str())) << path;
    return path;
}

void BuildTerrain(Terrain& terrain, int width, int height, const HeightFunction& heights)
{
    std::string path = WriteHeightImage("heights", width, height, heights);
    CopyText(TheScene.heightmapName, sizeof TheScene.heightmapName, path.c_str());
    terrain.Create(width, height);
    // The grid is rewritten after Create so queries see the function's values rather than the
    // image's.
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x) terrain.heightmap->data[(size_t)z * width + x] = heights(x, z);
    terrain.UpdateNormals(0, 0, 0);
    terrain.LoadColourMap(TheScene.colourMapName, false);
    terrain.RebuildMeshes(0, 0, 0);
    terrain.RefreshAlpha(true);
}

std::string LoadEnvironments(const char* name, const std::string& blocks)
{
    std::string path = MakeTempFolder(name) + "/environments.cgs";
    EXPECT_TRUE(WriteTextFile(path, blocks));
    Environment::LoadScript(path.c_str());
    return path;
}

void TerrainTest::SetUp()
{
    // The saved names are copied back whole in TearDown.
    memcpy(savedHeightmap_, TheScene.heightmapName, sizeof savedHeightmap_);
    memcpy(savedColourMap_, TheScene.colourMapName, sizeof savedColourMap_);
    CopyText(TheScene.heightmapName, sizeof TheScene.heightmapName, "none");
    CopyText(TheScene.colourMapName, sizeof TheScene.colourMapName, "none");
    Environment::ClearAll();
}

void TerrainTest::TearDown()
{
    Environment::ClearAll();
    memcpy(TheScene.heightmapName, savedHeightmap_, sizeof savedHeightmap_);
    memcpy(TheScene.colourMapName, savedColourMap_, sizeof savedColourMap_);
}
