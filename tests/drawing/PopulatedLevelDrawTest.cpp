// A generated forest level filled from the shipped data and drawn: the terrain from its height
// image with the river, and on it the rig, the mission objects, guards, ore, spawners, bridges,
// the grown forests and grass, all placed where the population put them.
#include "drawing/GrowthDrawing.h"
#include "drawing/TerrainDrawing.h"
#include "drawing/WorldFrame.h"
#include "platform/RandomUtil.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/GraphicsDevice.h"
#include "render/RenderStateCache.h"
#include "render/TextureManager.h"
#include "render/ViewFrustum.h"
#include "terrain/TerrainHooks.h"
#include "terrain/Water.h"
#include "tests/levelgen/PopulationTestSupport.h"
#include "tests/drawing/GameScreenSupport.h"
#include "tests/support/GfxFixture.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/Scoped.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// The effects' texture lookup: null while no texture manager is installed, otherwise the texture
// held by the manager's record for that name.
GfxBaseTexture* PopulatedLevelTexture(const char* name)
{
    return Textures ? Textures->GetTexture(name)->texture : nullptr;
}

// Draws a level filled from the shipped data; SetUp builds the screen, textures, effects and
// frustum, and TearDown takes them down in reverse.
class PopulatedLevelDraw : public ShippedPopulationTest {
protected:
    void SetUp() override
    {
        PopulationTest::SetUp();
        screen = std::make_unique<GameScreen>(WIDTH, HEIGHT, false);
        // Without a display SetUp stops here, and TearDown checks the same condition so that it
        // undoes only what was set up.
        if (!screen->HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(screen->Initialised());
        Config->terrainDetail = true;
        // The cached render states start from their reset values, with no target set.
        RenderStates.SetTarget(nullptr);
        RenderStates.Reset();
        // Each manager is owned by its unique_ptr, and its global points into it; TearDown clears
        // the global before resetting the pointer.
        textures = std::make_unique<TextureManager>();
        Textures = textures.get();
        effects = std::make_unique<EffectManager>(Graphics->device);
        TheEffectManager = effects.get();
        // The bindings are cleared first so that none are left from an earlier test, and then only
        // the texture lookup is set.
        EffectValues = EffectBindingValues();
        EffectValues.getTexture = PopulatedLevelTexture;
        Frustum = new ViewFrustum();
        LoadShipped();
    }
    // When SetUp was skipped, only the base teardown runs, because none of the drawing objects
    // were made.
    void TearDown() override
    {
        if (!screen || !screen->HasDisplay()) {
            PopulationTest::TearDown();
            return;
        }
        // The terrain's pointer to the water is cleared before the water set is freed.
        TheTerrain.waterSet = nullptr;
        water.reset();
        ShippedPopulationTest::TearDown();
        delete Frustum;
        Frustum = nullptr;
        library.reset();
        TheMeshLibrary = nullptr;
        TheEffectManager = nullptr;
        effects.reset();
        EffectValues = EffectBindingValues();
        ReleaseMeshVertexDeclaration();
        Textures = nullptr;
        textures.reset();
        // The screen goes last, after everything that was made on its device.
        screen.reset();
    }
    // The view looks from the eye to the target with y up, through a 45 degree vertical field at
    // 320/240 = 1.33 aspect, from 1 to 1000 units. A view with no inverse leaves the identity
    // matrix; the frustum and the cached mesh scene parameters follow the new view.
    void LookAt(const Vec3& eye, const Vec3& target)
    {
        Vec3 up(0.0f, 1.0f, 0.0f);
        MatrixLookAtLH(&ViewMatrix, &eye, &target, &up);
        MatrixPerspectiveFovLH(&ProjectionMatrix, 0.7853982f, (float)WIDTH / (float)HEIGHT, 1.0f, 1000.0f);
        if (!MatrixInverse(&InverseViewMatrix, nullptr, &ViewMatrix)) MatrixIdentity(&InverseViewMatrix);
        MatrixIdentity(&WorldMatrix);
        Graphics->SetTransform(TS_WORLD, &WorldMatrix);
        Graphics->SetTransform(TS_VIEW, &ViewMatrix);
        Graphics->SetTransform(TS_PROJECTION, &ProjectionMatrix);
        Frustum->Update(ViewMatrix);
        ForgetMeshSceneParameters();
    }
    // Entities without a mesh, or flagged ENTITY_NODRAW, are passed over; the others are drawn at
    // their own world matrix.
    void DrawEntity(Entity* e)
    {
        if (!e->mesh || (e->flags & ENTITY_NODRAW)) return;
        WorldMatrix = e->world;
        MeshRenderPosition = e->GetPosition();
        Graphics->SetTransform(TS_WORLD, &WorldMatrix);
        DrawEntityMesh(e, 0);
    }

    // The ground is drawn as the game draws it: its alpha map and colours made by the drawing.
    ScopedGlobal<TerrainHooks*> drawnGround{TheTerrainHooks, DrawingTerrainAnswers()};
    std::unique_ptr<GameScreen> screen;
    std::unique_ptr<TextureManager> textures;
    std::unique_ptr<EffectManager> effects;
    std::unique_ptr<WaterSet> water = std::make_unique<WaterSet>();
};

}  // namespace

TEST_F(PopulatedLevelDraw, AForestLevelIsFilledAndDrawn)
{
    Agent* rig = game.agentTypes->TakeFreeAgent();
    Agent* prototype = game.agentTypes->FindPrototype("Builder");
    ASSERT_NE(prototype, nullptr);
    // The rig borrows the Builder prototype's mesh so that it shows in the picture.
    rig->mesh = prototype->mesh;
    CopyText(rig->name, sizeof rig->name, "rig");
    maps.rig = rig;
    // A built forest mission on the river template, with two enemies, two creatures and one relic
    // to recover at the map's centre.
    MissionRecord* mission = MissionCatalogue::InitRandomMission();
    mission->flags |= MISSION_DATA_BUILT | MISSION_DATA_OWN_ENVIRONMENT;
    CopyText(mission->environment, sizeof mission->environment, "forest");
    mission->levelTemplate = LEVEL_TEMPLATE_RIVER_DIVIDES;
    mission->level = 2;
    mission->enemyCount = 2;
    mission->creatureCount = 2;
    Objective* relic = new Objective();
    relic->type = OBJECTIVE_RECOVER_OBJECT;
    CopyText(relic->target, sizeof relic->target, "relic");
    relic->targetCount = 1;
    relic->flags |= OBJECTIVE_MAP_CENTER;
    mission->AddObjective(relic);

    // Each stage has its own fixed seed, so the layout and the population come out the same on
    // every run and the shot can match its reference.
    SRand(2024);
    TheLevelGenerator.Layout(mission);
    maps.BuildHeightmap(TheLevelGenerator);
    SRand(77);
    // Any WARNING or ERROR logged while the level is populated fails the test, and the whole log
    // is printed.
    LogCaptureBegin();
    maps.Populate(false);
    std::string log = LogCaptureEnd();
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    // The ground from the height image, as the level start builds it, then everything set on it.
    TheTerrain.Free();
    // The terrain reads its cells from the population's own vector, which has to outlive the
    // terrain.
    TheTerrain.mapCells = maps.kinds.data();
    ResetRandomMWC();
    TheTerrain.Create(128, 128);
    ASSERT_TRUE(TheTerrain.created);
    water->Build(TheTerrain);
    water->BuildZones();
    TheTerrain.waterSet = water.get();
    growth.RegrowAll();
    int grown = 0;
    for (GrowthInstance* g : growth.instances) grown += (int)g->objects.size();
    EXPECT_GT(grown, 20);
    // Scene entities from all segments and the terrain objects are gathered together; EndIteration
    // closes the scene walk before the terrain list is read.
    std::vector<Entity*> standing;
    for (Entity* e = TheScene.FirstEntity(SEGMENTS_ALL); e; e = TheScene.NextEntity()) standing.push_back(e);
    TheScene.EndIteration();
    for (Scene::Node* node = TheScene.terrainObjects.head; node; node = node->next) standing.push_back(node->value);
    // Each object is set down at the ground's height under it before being conformed to the
    // terrain.
    for (Entity* e : standing) {
        Vec3 p = e->GetPosition();
        p.y = TheTerrain.GetHeight(p, nullptr, true);
        e->SetPosition(p);
    }
    TheScene.ConformEntitiesToTerrain();

    // From behind the rig towards the middle of the level.
    const Vec3 start = rig->GetPosition();
    // A level direction from the rig towards the world's middle; for a rig at (40, y, 0) it is
    // (-1, 0, 0), putting the eye at (70, y + 34, 0) and the target at (28, y, 0).
    Vec3 across = Vec3(0.0f, 0.0f, 0.0f) - Vec3(start.x, 0.0f, start.z);
    Vec3Normalize(&across, &across);
    LookAt(start - across * 30.0f + Vec3(0.0f, 34.0f, 0.0f), start + across * 12.0f);
    RenderStates.Reset();
    Graphics->Clear(7, 1.0f, 0.0f, 1.0f, 1.0f);
    Graphics->BeginScene();
    // The ground and the water go first, then the splats, the standing objects and the grown
    // plants; the back buffer is read before the scene ends.
    DrawTerrain(TheTerrain, 0, true);
    DrawWater(*water, 0, true);
    for (Scene::Node* node = TheScene.splats.head; node; node = node->next) DrawEntity(node->value);
    for (Entity* e : standing) DrawEntity(e);
    Growth::DrawAll(0, true);
    Pixels shot = ReadBackBuffer(Graphics->device);
    EndTestScene(Graphics->device);
    EXPECT_TRUE(MatchesReference(shot, "populated_level"));
    // The rig is unhooked so that the population no longer points at it after the test.
    maps.rig = nullptr;
}
