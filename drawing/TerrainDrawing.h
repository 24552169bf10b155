#pragma once
// The drawing of the ground, the sky and of what lies on the ground.
class ScanEffects;
class SplatPool;
class Terrain;
class TerrainHooks;
class WaterSet;

// The drawing's answers to the terrain's hooks (terrain/TerrainHooks.h): what the world makes
// that its picture follows. The game installs them with the player's answers.
TerrainHooks* DrawingTerrainAnswers();

// Ground the player has never seen is drawn black without shading it (the picture is the
// same); a developer's switch, to compare.
extern bool DrawUnseenGroundBlack;

// Draws the terrain's chunks for one render pass, each ground mesh with (terrainDetail on) its
// decoration splats over it; cull skips the chunks outside the view frustum.
void DrawTerrain(Terrain& terrain, int pass, bool cull);
// The level's water or lava surfaces (colour pass 0 only), blended over the ground; cull skips
// those outside the view frustum.
void DrawWater(WaterSet& water, int pass, bool cull);
// The growing scan rings, in every pass but the shadow and reflection passes (1 and 2): each
// pulse writes its ring into the shared ring mesh in the colour pass before it is drawn.
// Drawing changes nothing of the pulses.
void DrawScanRings(ScanEffects& scans, int pass);

// The splats in view, each a little higher the further it lies from the camera, fading through
// their vertex alpha without hiding the ground.
void DrawSplats(const SplatPool& splats, int pass);
// Draws the sky for a colour pass: scaled by 10, centred on the eye (the view without its
// translation), without depth test or depth writes. The depth and glow passes draw none. With
// draw false it draws nothing but leaves every state as a drawing would: a frame whose ground
// hides the sky draws the rest as if the sky had been drawn.
void DrawSky(int pass, bool draw = true);
