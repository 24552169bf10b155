// A level from the level generator, all the way to the screen: layout, kind grid, height
// image, the terrain built from it and drawn with its river.
#include "campaign/MissionRecord.h"
#include "drawing/TerrainDrawing.h"
#include "host/Random.h"
#include "host/System.h"
#include "levelgen/CellGrid.h"
#include "levelgen/LevelGenerator.h"
#include "levelgen/MapGenerator.h"
#include "mechanics/Scene.h"
#include "platform/RandomUtil.h"
#include "platform/UserFolders.h"
#include "terrain/Environment.h"
#include "terrain/Heightmap.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/Scoped.h"
#include "tests/drawing/TerrainDrawSupport.h"

#include <gtest/gtest.h>

namespace {

// Draws terrain with its river: the fixture owns the terrain, its water and a map generator, which
// stands in as TheMapGenerator for the length of each test.
class GeneratedLevel : public TerrainDrawTest {
protected:
    void TearDown() override
    {
        terrain.waterSet = nullptr;
        terrain.Free();
        // The level generator and the cell grid are shared singletons, so they are emptied here
        // for the next test.
        TheLevelGenerator.Clear();
        CellGrid::Instance().Reset();
        TerrainDrawTest::TearDown();
    }

    Terrain terrain;
    WaterSet water;
    MapGenerator maps;
    ScopedGlobal<MapGenerator*> currentMaps{TheMapGenerator, &maps};
};

}  // namespace

TEST_F(GeneratedLevel, ARiverLevelIsBuiltIntoTerrainAndDrawn)
{
    ASSERT_TRUE(InitUserFolders());
    Environment::LoadScript();
    MissionRecord mission;
    mission.flags = MISSION_DATA_BUILT | MISSION_DATA_OWN_ENVIRONMENT;
    CopyText(mission.environment, sizeof mission.environment, "forest");
    mission.levelTemplate = LEVEL_TEMPLATE_RIVER_DIVIDES;
    mission.playerStart = 3;
    mission.enemyCount = 2;
    // A fixed seed makes the layout repeat, so the drawn level can match its reference picture.
    SRand(2024);
    TheLevelGenerator.Layout(&mission);
    maps.BuildHeightmap(TheLevelGenerator);
    maps.GenerateHeightImage();
    EXPECT_STREQ(TheScene.heightmapName, (std::string(UserFolder) + "/" + GENERATED_HEIGHTMAP).c_str());

    // The terrain reads its kinds straight from the generator's grid, which the fixture keeps
    // alive.
    terrain.mapCells = maps.kinds.data();
    // The other random generator is reset too, so that building the terrain repeats as well.
    ResetRandomMWC();
    terrain.Create(128, 128);
    ASSERT_TRUE(terrain.created);
    // The rim stands high, the river runs low across the level, open ground between.
    EXPECT_GT(terrain.heightmap->GetHeightAt(0, 64), 6.0f);
    int low = 0;
    // The band from x 10 to 117 and y 50 to 69 holds 108 × 20 = 2160 cells; over 100 of them below
    // 0.6 shows the river crossing.
    for (int x = 10; x < 118; ++x)
        for (int y = 50; y < 70; ++y) low += terrain.heightmap->GetHeightAt(x, y) < 0.6f;
    EXPECT_GT(low, 100);
    water.Build(terrain);
    water.BuildZones();
    EXPECT_GT(water.count, 0);
    terrain.waterSet = &water;

    LookAt(Vec3(0, 230, -190), Vec3(0, 0, -10));
    Pixels shot = Draw([&] {
        DrawTerrain(terrain, 0, true);
        DrawWater(water, 0, true);
    });
    // The terrain lets go of the fixture's water once it is drawn, before the picture is compared.
    terrain.waterSet = nullptr;
    EXPECT_TRUE(MatchesReference(shot, "generated_level"));
}
