// Attacks on screen: a laser beam drawn as a glowing line between shooter and target, and the
// burst of an explosion, read back from the device.
#include "drawing/EffectDrawing.h"
#include "drawing/MeshEffects.h"
#include "drawing/ProjectileDrawing.h"
#include "drawing/TerrainDrawing.h"
#include "host/GfxDevice.h"
#include "host/Random.h"
#include "platform/PackageFile.h"
#include "platform/RandomUtil.h"
#include "mechanics/Scene.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/GraphicsDevice.h"
#include "render/MeshLibrary.h"
#include "render/ParticleManager.h"
#include "render/Sprite.h"
#include "render/TextureManager.h"
#include "render/ViewFrustum.h"
#include "terrain/SplatPool.h"
#include "tests/drawing/GameScreenSupport.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/Scoped.h"
#include "world/ProjectileSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Adds a colliding, visible entity to the scene with 100 health of 100 and 10 damage; the scene
// keeps it until ReleaseEntities at the end of the test.
Entity* Standing(const Vec3& at)
{
    Entity* entity = new Entity();
    entity->flags |= ENTITY_COLLISION;
    entity->SetPosition(at);
    entity->health = entity->maxHealth = 100.0f;
    entity->damage = 10.0f;
    entity->visible = 1;
    EXPECT_NE(TheScene.AddEntity(entity), nullptr);
    return entity;
}

// Projects a world point through the global projection and view matrices, with no world matrix,
// and counts the pixels above the threshold in the square of side 2 * half + 1 around it. For
// example, half = 1 counts a 3 by 3 box.
int Lit(const Pixels& p, const Vec3& point, int half, int threshold = 40)
{
    Vec3 screen;
    Viewport viewport{0, 0, (uint32_t)p.width, (uint32_t)p.height, 0.0f, 1.0f};
    Vec3Project(&screen, &point, &viewport, &ProjectionMatrix, &ViewMatrix, nullptr);
    int x = (int)screen.x, y = (int)screen.y;
    return p.CountLit(x - half, y - half, x + half + 1, y + half + 1, threshold);
}

// The view matrices from that eye to that target, and the frustum they give.
ViewFrustum LookFrom(const Vec3& eye, const Vec3& target, float aspect)
{
    Camera camera;
    camera.eye = eye;
    camera.target = target;
    camera.aspect = aspect;
    // The frustum is taken from the global ViewMatrix once the camera's matrices are built, and
    // Lit projects through those same globals.
    camera.BuildMatrices();
    ViewFrustum frustum;
    frustum.Update(ViewMatrix);
    return frustum;
}

}  // namespace

// Every frame of the beams' pictures ships in the textures' package.
TEST(ProjectileDraw, EveryBeamPictureShips)
{
    PackageFile textures;
    ASSERT_TRUE(textures.Open("data/textures.pkb", false));
    // Only the file name, after the last slash or backslash, is looked up in the package:
    // "fx/beam.tga" is looked up as "beam.tga". A negative index means the file was not found.
    for (const char* path : BEAM_PICTURE_PATHS) {
        const std::string name(path);
        const size_t slash = name.find_last_of("/\\");
        EXPECT_GE(textures.FindEntry((slash == std::string::npos ? name : name.substr(slash + 1)).c_str()), 0) << path;
    }
}

TEST(ProjectileDraw, ALaserBeamAndAnExplosionShowWhereTheyHappen)
{
    const int width = 160, height = 120;
    GameScreen screen(width, height, false);
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(screen.Initialised());
    GraphicsDevice* graphics = screen.graphics();
    auto textures = std::make_unique<TextureManager>();
    ScopedGlobal<TextureManager*> textureManager(Textures, textures.get());
    TheScene.Init();
    ASSERT_TRUE(StartMeshEffects());
    ASSERT_TRUE(StartParticles());
    ResetRandomMWC();  // the debris' spread

    // The camera is 14 up and 12 back, looking at (0, 0, 2) with the 160/120 aspect of the screen.
    ViewFrustum frustum = LookFrom(Vec3(0.0f, 14.0f, -12.0f), Vec3(0.0f, 0.0f, 2.0f), (float)width / height);
    ScopedGlobal<ViewFrustum*> view(Frustum, &frustum);

    {
        ProjectileSystem system;
        system.Init();
        system.LoadResources();
        ScopedGlobal<ProjectileSystem*> current(TheProjectiles, &system);
        ASSERT_TRUE(LoadBeamPictures()) << "every beam's picture, with its texture";

        Entity* shooter = Standing(Vec3(-6.0f, 0.0f, 0.0f));
        Entity* target = Standing(Vec3(6.0f, 0.0f, 0.0f));
        WeaponDef laser;
        laser.type = WEAPON_LASER;
        laser.colour = 0xFFFF4020;
        system.StartBeam(1.0f, shooter, target, &laser, BEAM_LASER, nullptr);
        // Lightning from an enemy: the red bolt.
        Entity* caster = Standing(Vec3(-6.0f, 0.0f, 2.5f));
        caster->alignment = ALIGN_ENEMY;
        Entity* struck = Standing(Vec3(6.0f, 0.0f, 2.5f));
        system.StartBeam(1.0f, caster, struck, nullptr, BEAM_ELECTRIC, nullptr);
        system.Explode(Vec3(0.0f, 0.0f, 6.0f), 50.0f, 3.0f, EXPLOSION_PLAIN, ALIGN_ENEMY);
        // Six steps of 0.05 seconds (0.3 seconds in all) move the beams, the explosion and its
        // particles on together; both beams still last after that.
        for (int frame = 0; frame < 6; ++frame) {
            system.Update(0.05f);
            TheParticles->UpdateWith(0.05f);
        }
        ASSERT_EQ(system.ActiveBeams(), 2);

        graphics->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
        graphics->BeginScene();
        TheParticles->Render();
        DrawProjectiles(system);
        graphics->device->EndScene();
        Pixels picture = ReadBackBuffer(graphics->device);

        // Points at x = -2 and x = 2 lie on the beam between the shooters at -6 and 6. The
        // lightning is checked on its own line z = 2.5, and the burst one unit above the blast, in
        // a 13 by 13 box.
        EXPECT_GT(Lit(picture, Vec3(-2.0f, 0.0f, 0.0f), 1), 0) << "the beam between them";
        EXPECT_GT(Lit(picture, Vec3(2.0f, 0.0f, 0.0f), 1), 0);
        EXPECT_GT(Lit(picture, Vec3(-3.0f, 0.0f, 2.5f), 2), 0) << "the lightning";
        EXPECT_EQ(Lit(picture, Vec3(0.0f, 0.0f, -4.0f), 2), 0) << "nothing where nothing happened";
        EXPECT_GT(Lit(picture, Vec3(0.0f, 1.0f, 6.0f), 6), 10) << "the burst";
        EXPECT_TRUE(MatchesReference(picture, "projectile_beam_and_explosion", PictureTolerance{6, 40}));
        // Clears the beams and shots before the system goes out of scope.
        system.Clear();
    }
    TheScene.ReleaseEntities();
    FreeMeshEffects();
    ReleaseBeamPictures();
    FreeParticles();
    TheScene.ReleaseLibraries();
    Textures = nullptr;
    textures.reset();
}

TEST(ProjectileDraw, ProjectilesAndDebrisDrawTheirMeshes)
{
    const int width = 160, height = 120;
    GameScreen screen(width, height, false);
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(screen.Initialised());
    GraphicsDevice* graphics = screen.graphics();
    auto textures = std::make_unique<TextureManager>();
    ScopedGlobal<TextureManager*> textureManager(Textures, textures.get());
    TheScene.Init();
    ASSERT_TRUE(StartMeshEffects());
    ASSERT_TRUE(StartParticles());
    ASSERT_TRUE(TheScene.ReadSceneFile("data/scripts/primitives.cgs"));
    ResetRandomMWC();
    // The debris' spread, from the generator of what is only seen, as from its start.
    ScopedGlobal<MwcGenerator> cosmetic(CosmeticRandom(), MwcGenerator());

    ViewFrustum frustum = LookFrom(Vec3(0.0f, 6.0f, -10.0f), Vec3(0.0f, 1.0f, 0.0f), (float)width / height);
    ScopedGlobal<ViewFrustum*> view(Frustum, &frustum);
    {
        ProjectileSystem system;
        system.Init();
        system.LoadResources();
        ScopedGlobal<ProjectileSystem*> current(TheProjectiles, &system);
        // After LoadResources, each shot kind needs its mesh and each debris kind at least one
        // mesh.
        for (IndexedMesh* mesh : {system.missileMesh, system.mortarMesh, system.plasmaMesh, system.pulseMesh})
            ASSERT_NE(mesh, nullptr);
        for (int kind = 0; kind < DEBRIS_KINDS; ++kind) EXPECT_GE(system.debris->meshCount[kind], 1) << kind;

        // Four shots hanging in the air (no speed), a missile flying left.
        Entity* target = Standing(Vec3(-30.0f, 1.0f, 0.0f));
        // The four shots sit at x = -4.5, -1.5, 1.5 and 4.5, at a height of 3.
        const uint32_t kinds[] = {PROJECTILE_MISSILE, PROJECTILE_SHELL, PROJECTILE_PLASMA, PROJECTILE_PULSE};
        for (int i = 0; i < 4; ++i)
            system.Fire(Vec3(-4.5f + 3.0f * i, 3.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f), 0.0f, nullptr, target, nullptr,
                        kinds[i], nullptr);
        system.debris->Spawn(DebrisField::MECH, Vec3(0.0f, 0.5f, -2.0f), 0.4f, true);
        system.Update(0.1f);
        // A red stain and cracked ground at the cell centres below.
        SplatPool splats;
        splats.Init();
        ASSERT_TRUE(splats.IsInitialised());
        splats.Add(Vec3(-4.0f, 0.0f, 4.0f), SPLAT_RED_BLOOD);
        splats.Add(Vec3(4.0f, 0.0f, 4.0f), SPLAT_CRACKED_GROUND);
        splats.Update(0.5f);
        // All four shots are still in flight after the 0.1 second update.
        ASSERT_EQ(system.ActiveProjectiles(), 4);

        graphics->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
        graphics->BeginScene();
        DrawProjectiles(system);
        DrawDebris(system, 0);
        DrawSplats(splats, 0);
        graphics->device->EndScene();
        Pixels picture = ReadBackBuffer(graphics->device);
        // Each shot is looked for in a 5 by 5 box where it was fired.
        for (int i = 0; i < 4; ++i) EXPECT_GT(Lit(picture, Vec3(-4.5f + 3.0f * i, 3.0f, 0.0f), 2), 0) << i;
        EXPECT_GT(Lit(picture, Vec3(0.0f, 0.5f, -2.0f), 8), 0) << "the debris";
        EXPECT_GT(Lit(picture, SnapToCellCentre(Vec3(-4.0f, 0.0f, 4.0f)), 3), 0) << "the blood";
        // The cracks are dark, so a threshold of 12 instead of 40 counts their pixels.
        EXPECT_GT(Lit(picture, SnapToCellCentre(Vec3(4.0f, 0.0f, 4.0f)), 3, 12), 0) << "the dark cracks";
        EXPECT_TRUE(MatchesReference(picture, "projectile_meshes_and_debris", PictureTolerance{6, 40}));
        system.Clear();
    }
    // Entities go before the effects, particles and libraries they draw with, and the texture
    // global is cleared before its manager is destroyed.
    TheScene.ReleaseEntities();
    FreeMeshEffects();
    FreeParticles();
    TheScene.ReleaseLibraries();
    Textures = nullptr;
    textures.reset();
}
