#pragma once
// Shared by the tests that draw the terrain: the terrain tests' world (TerrainTestSupport.h)
// with the game's graphics device and its managers, a camera, and pictures read back.
#include "render/EffectManager.h"
#include "render/MeshLibrary.h"
#include "render/TextureManager.h"
#include "tests/drawing/GameScreenSupport.h"
#include "tests/support/GfxFixture.h"
#include "tests/terrain/TerrainTestSupport.h"

#include <functional>
#include <memory>

// The drawing tests: the graphics device (the game's, on a window of the test's own, on the
// shipped packages) at width x height, a texture manager, the effect manager and mesh library, a view
// frustum, and a camera looking at the map.
class TerrainDrawTest : public TerrainTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // View from eye to target (45 degrees, the screen's shape); world identity.
    void LookAt(const Vec3& eye, const Vec3& target);
    // Clears to a colour no ground has, runs draw inside a scene and reads the back buffer.
    Pixels Draw(const std::function<void()>& draw, uint32_t clear = 0xFFFF00FFu);

    int width = 320;
    int height = 240;
    GfxDevice* device = nullptr;
    std::unique_ptr<TextureManager> textures;
    std::unique_ptr<EffectManager> effects;
    std::unique_ptr<MeshLibrary> meshes;
    std::unique_ptr<GameScreen> screen;
};
