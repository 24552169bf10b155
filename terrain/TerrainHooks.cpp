/*
 * Default hook answers for a world with no drawing: queries get fixed values or refusals and every
 * notice is ignored, so the terrain runs unchanged without a renderer.
 */
#include "terrain/TerrainHooks.h"

// With no picture there is nothing to follow the world.
namespace {
TerrainHooks TerrainOwnAnswers;
}  // namespace

// Points at the file's own instance from the start, so callers find an object here until the game
// or a test installs one that must outlive its use.
TerrainHooks* TheTerrainHooks = &TerrainOwnAnswers;

// The light of every level.
Vec3 TerrainHooks::LightDirection()
{
    return Vec3(0.6154575f, -0.6154575f, -0.4923660f);
}

bool TerrainHooks::BoxInView(const Vec3&, const Vec3&)
{
    // Answering true culls nothing, so the water's visibility queries treat every box as seen.
    return true;
}

bool TerrainHooks::ReadColourMap(const char*, int, int, Image*)
{
    return false;
}

bool TerrainHooks::ReadHeightPicture(const char*, int, int, Image*)
{
    return false;
}

void TerrainHooks::GroundClassesMade(Terrain&, bool) {}

void TerrainHooks::EnvironmentChosen(const Environment&) {}

bool TerrainHooks::TakeGroundTexture(Terrain&, const char*, int)
{
    return false;
}

void TerrainHooks::GroundDressed(Terrain&, const Environment&) {}

void TerrainHooks::GroundCreated(Terrain&) {}

void TerrainHooks::FogOfWarMade(Minimap&) {}

void TerrainHooks::FogOfWarEnded(Minimap&) {}

void TerrainHooks::VisitedMarksRead(Minimap&) {}

void TerrainHooks::ScanRingMade(ScanEffects&) {}
