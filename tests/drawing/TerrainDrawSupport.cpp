#include "tests/drawing/TerrainDrawSupport.h"

#include "platform/ConfigFile.h"
#include "platform/Timer.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/FrameGraph.h"
#include "render/GraphicsDevice.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "render/RenderStateCache.h"
#include "render/TextureManager.h"
#include "render/ViewFrustum.h"
#include "terrain/Skybox.h"

namespace {

// The configuration the terrain is drawn with, on the screen's own: the full textures, the
// detail and the colour layers, no shadows and no waiting for the display.
void UseTestConfiguration()
{
    Config->useLowResTextures = false;
    Config->vsync = false;
    Config->shadows = false;
    Config->terrainDetail = true;
    Config->terrainColor = true;
}

GfxBaseTexture* NamedTexture(const char* name)
{
    return Textures ? Textures->GetTexture(name)->texture : nullptr;
}

}  // namespace

void TerrainDrawTest::SetUp()
{
    TerrainTest::SetUp();
    // A window and device of the test's own, as every drawing test of this program has: a
    // device kept from one test to the next would lose its context to the next test's window.
    screen = std::make_unique<GameScreen>(width, height, false);
    if (!screen->HasDisplay()) GTEST_SKIP() << "no display for the graphics device";
    ASSERT_TRUE(screen->Initialised());
    UseTestConfiguration();
    device = screen->graphics()->device;
    RenderStates.SetTarget(nullptr);
    RenderStates.Reset();
    textures = std::make_unique<TextureManager>();
    Textures = textures.get();
    effects = std::make_unique<EffectManager>(device);
    TheEffectManager = effects.get();
    EffectValues = EffectBindingValues();
    EffectValues.getTexture = NamedTexture;
    meshes = std::make_unique<MeshLibrary>();
    TheMeshLibrary = meshes.get();
    Frustum = new ViewFrustum();
    // No clock: the effects' time stands at 0, so water and lava are drawn the same every run.
    FrameTimer = Timer();
    MeshRenderPosition = Vec3();
    ForgetMeshSceneParameters();
    LookAt(Vec3(0, 120, -120), Vec3(0, 0, 0));
}

void TerrainDrawTest::TearDown()
{
    Skybox::mesh = nullptr;
    Skybox::texture = nullptr;
    delete Frustum;
    Frustum = nullptr;
    TheMeshLibrary = nullptr;
    meshes.reset();
    TheEffectManager = nullptr;
    effects.reset();
    EffectValues = EffectBindingValues();
    ReleaseMeshVertexDeclaration();
    Textures = nullptr;
    textures.reset();
    for (int step = 0; step < RELEASE_STEP_COUNT; ++step)
        if (step != RELEASE_TEXTURE_MANAGER) SetDeviceReleaseStep((DeviceReleaseStep)step, nullptr);
    for (int step = 0; step < RESTORE_STEP_COUNT; ++step)
        if (step != RESTORE_TEXTURE_MANAGER) SetDeviceRestoreStep((DeviceRestoreStep)step, nullptr);
    if (screen && screen->HasDisplay()) ReleaseFrameGraphBuffers();
    device = nullptr;
    screen.reset();
    TerrainTest::TearDown();
}

void TerrainDrawTest::LookAt(const Vec3& eye, const Vec3& target)
{
    Vec3 up(0.0f, 1.0f, 0.0f);
    MatrixLookAtLH(&ViewMatrix, &eye, &target, &up);
    MatrixPerspectiveFovLH(&ProjectionMatrix, 0.7853982f, (float)width / (float)height, 1.0f, 1000.0f);
    if (!MatrixInverse(&InverseViewMatrix, nullptr, &ViewMatrix)) MatrixIdentity(&InverseViewMatrix);
    MatrixIdentity(&WorldMatrix);
    Graphics->SetTransform(TS_WORLD, &WorldMatrix);
    Graphics->SetTransform(TS_VIEW, &ViewMatrix);
    Graphics->SetTransform(TS_PROJECTION, &ProjectionMatrix);
    if (Frustum) Frustum->Update(ViewMatrix);
    ForgetMeshSceneParameters();
}

Pixels TerrainDrawTest::Draw(const std::function<void()>& draw, uint32_t clear)
{
    RenderStates.Reset();
    Graphics->Clear(7, ((clear >> 16) & 0xFF) / 255.0f, ((clear >> 8) & 0xFF) / 255.0f, (clear & 0xFF) / 255.0f, 1.0f);
    Graphics->BeginScene();
    draw();
    Pixels pixels = ReadBackBuffer(device);
    EndTestScene(device);
    return pixels;
}
