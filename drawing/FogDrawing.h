#pragma once
// The fog of war's pictures. The world keeps the fog's grids (terrain/Minimap.h); on the frames
// drawn, sight stamps drawn around the player's units, buildings and items turn what they see
// into three targets: the visibility now, the area ever visited, and the combined fog texture
// that the terrain and effect shaders sample and the minimap multiplies into its picture. The
// ground is drawn from above once per level into a target of its own, the minimap's ground.
//
// The pictures are made by the drawing's answer to the world's FogOfWarMade
// (drawing/TerrainAnswers.cpp) when there is a device, and kept with the fog
// (Minimap::picture): they go with it, or with Minimap::Release before the device goes. They
// hold the fog's places in the device's lost and reset lists. Main thread only.
#include "host/Maths.h"
#include "terrain/TerrainHooks.h"

#include <cstdint>
#include <vector>

class Entity;
class GfxSurface;
class Minimap;
class Shader;
struct TextureRecord;

// The map's extent in world units, centred on the origin.
constexpr float MINIMAP_WORLD_SIZE = 320.0f;
// Side of every fog and minimap target, in pixels.
constexpr int MINIMAP_TARGET_SIZE = 256;
// Side of the sight texture whose stamps draw what each entity sees.
constexpr int SIGHT_TEXTURE_SIZE = 64;

// One texel of the sight texture: bright in the middle, fading to nothing at the edge.
uint8_t SightTexel(int x, int y);

// The half size, in world units, of the sight stamp drawn for an entity; 0 when it draws none.
int SightStampHalfSize(Entity* entity, int rigSightSkill);

// ---- Drawing helpers the fog and the minimap share
bool MinimapHasDevice();
// Makes the record's texture the render target; false when it has none.
bool MinimapUseTarget(TextureRecord* record);
void MinimapClearTarget(uint32_t argb);
// The whole of the current target covered by the bound textures, through whatever program is set;
// mirrored, their left edge lands on the target's right.
void MinimapDrawTargetQuad(float size, bool mirrored = false);
// Depth on, blending off, stage 0 modulating texture and diffuse: what the scene's draws expect.
void MinimapRestoreStates();
// How the sight stamps are drawn: each texel squared, added over what is there.
void MinimapSetStampStates(TextureRecord* sight);
// The render target the device had, given back when this goes.
class MinimapKeptTarget {
public:
    MinimapKeptTarget();
    ~MinimapKeptTarget();
    MinimapKeptTarget(const MinimapKeptTarget&) = delete;
    MinimapKeptTarget& operator=(const MinimapKeptTarget&) = delete;

private:
    GfxSurface* surface_ = nullptr;
};

// Stages 0 and 1 read texel for texel (clamped, point-sampled, no mip levels) while this lives,
// then get back the sampler states they had. The target quads land every pixel on a texel's
// middle, so any filter reads the same texels; without states of their own the minimap's
// programs would take whatever the last draw left, and the driver would make code again for
// each combination.
class MinimapExactSamplers {
public:
    MinimapExactSamplers();
    ~MinimapExactSamplers();
    MinimapExactSamplers(const MinimapExactSamplers&) = delete;
    MinimapExactSamplers& operator=(const MinimapExactSamplers&) = delete;

private:
    static constexpr int STAGES = 2, STATES = 5;
    uint32_t kept_[STAGES][STATES] = {};
};

class FogPicture final : public DrawingKeep {
public:
    explicit FogPicture(Minimap& minimap);
    // Everything of the device let go: the shaders, the fog texture the effects sample, the
    // fog's steps in the device's lists (the targets and the sight texture are the texture
    // manager's).
    ~FogPicture() override;
    FogPicture(const FogPicture&) = delete;
    FogPicture& operator=(const FogPicture&) = delete;

    // The shaders, the targets and the sight texture, and the fog's places in the device's
    // lists. Refused (logged) when a target cannot be made: then tried again at the next call,
    // and nothing is drawn meanwhile.
    bool Create();
    // The fog's and the minimap's ground programs, made with the fog so that the level's start
    // can warm the driver up for them.
    void CompileShaders();
    // Once a frame drawn: the fog's targets, which only the pictures read.
    void DrawFog();
    void RenderFogTargets();
    // The visited target drawn again from the grids' markers.
    void RenderVisitedMarks();
    // Makes the fog target the render target and clears it; it stays set.
    void ClearFogTarget(uint32_t colour);
    // The fog target white, the pings gone; the device's target kept.
    void Reset();
    // A level ended: the fog white, the visited area to be cleared and the ground from above
    // drawn again for the next level.
    void OnLevelEnd();
    void OnLostDevice();
    void OnResetDevice();
    void BeginTopDownView();
    void EndTopDownView();
    // True only when the fog texture is black over the whole box (x and z): the ground there
    // is drawn black whatever lies on it. False whenever that cannot be known.
    bool IsNeverSeen(const Vec3& min, const Vec3& max) const;
    void FillSightTexture();

    // ---- The ground from above, the minimap's ground
    // Its target ("rt_miniterrain"), made once; false when it cannot be.
    bool MakeTerrainTarget();
    // While it has not been drawn for this level: the ground from above, then the visited area
    // and the fog over it.
    void DrawTerrainWhileDue();
    void RenderMiniTerrain();
    // The ground under the fog into the current target, turned round as the minimap shows the
    // map; false (nothing drawn) without the program or the fog texture.
    bool DrawFoggedGround();

    Minimap& minimap;
    bool created = false;
    bool visitedClearPending = true;
    bool miniTerrainRendered = false;
    // Which making of the fog's pictures this level's is: every level start makes a new one
    // (the minimap draws its picture at once for a new level).
    int levelMade = 0;
    // A coarse grid over the fog targets, marked under every sight stamp drawn since the
    // visited area was last cleared: where it is unmarked, the fog texture is black. Only
    // meaningful while the fog texture holds what the stamps made of it.
    static constexpr int MAY_BE_SEEN_CELLS = 64;
    std::vector<uint8_t> mayBeSeen;
    bool fogFromStamps = false;

    TextureRecord* sightTexture = nullptr;
    TextureRecord* fogTarget = nullptr;         // "rt_fogofwar"
    TextureRecord* visibilityTarget = nullptr;  // "rt_visiblity"
    TextureRecord* visitedTarget = nullptr;     // "rt_visited"
    TextureRecord* miniTerrainTarget = nullptr;  // "rt_miniterrain"
    Shader* fogShader = nullptr;
    Shader* landscapeShader = nullptr;

private:
    // A sight stamp of half size s around (x, z): two triangles of the sight texture.
    void DrawSightStamp(float x, float z, float halfSize);
    // The three transforms the top-down view replaced.
    Matrix savedTransforms_[3];
    // The frame whose drawing last drew the fog's targets.
    int targetsFrame_ = -100;
};

// The pictures of a fog; none before its level made them, without a device, or after Release.
FogPicture* FogPictureOf(const Minimap& minimap);

// The drawing's answers to the world's fog hooks (TerrainHooks): the pictures made at a level's
// start (with a device), started again at its end, the visited area drawn again from markers
// read from a file.
void MakeFogPicture(Minimap& minimap);
void EndFogPicture(Minimap& minimap);
void RedrawVisitedArea(Minimap& minimap);

// What the frame's passes ask of the player's fog (TheMinimap): its targets drawn once a frame,
// and whether a box of the ground lies under black fog (FogPicture::IsNeverSeen).
void DrawFogOfWar();
bool IsGroundNeverSeen(const Vec3& min, const Vec3& max);
// The ground from above drawn again (the developer's console, after the ground changed).
void RedrawMinimapGround();
