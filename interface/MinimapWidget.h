#pragma once
// The HUD's minimap: the map view of the screen's bottom-left corner. Ten times a second it
// draws a picture of the ground from above darkened by the fog (drawing/FogDrawing.h), with
// dots for units, buildings and resources, radar circles, objective icons and the alert pings
// (terrain/MinimapPings.h); every frame the picture, its frame and the outline of what the
// camera sees. Clicks on it (interface/Picking.cpp, interface/MouseOrders.cpp) are read against
// its layout. Its sprites and picture are made on the HUD's first frame and let go with the
// player's game (PlayerGame::ReleaseHud). Main thread only; nothing is drawn without the device.
#include "drawing/FogDrawing.h"
#include "host/GfxTypes.h"
#include "host/Maths.h"
#include "terrain/Minimap.h"

#include <cstdint>
#include <vector>

class Entity;
class Sprite;
struct TextureRecord;

// Where a map point (x, z) lies on the minimap, as fractions of its width from the left and of
// its height from the top. The minimap shows the map as the camera shows it from its starting
// heading (looking toward -z): world x runs to the left, z downward. The fog targets and the
// mini terrain keep the world's own layout (x to the right), which the world's shaders sample;
// the picture turns them round when it is put together.
inline float MinimapU(float x)
{
    return (0.5f * MINIMAP_WORLD_SIZE - x) / MINIMAP_WORLD_SIZE;
}
inline float MinimapV(float z)
{
    return (z + 0.5f * MINIMAP_WORLD_SIZE) / MINIMAP_WORLD_SIZE;
}

// Where the minimap lies on a screen of height H: a square of trunc(150 H / 768) with a
// margin of trunc(8 H / 768) from the left and bottom edges, inside a frame of
// trunc(166 H / 768) in the corner.
struct MinimapLayout {
    int x = 0, y = 0, width = 0, height = 0;
    int frameY = 0, frameSize = 0;
    int margin = 0;
};
MinimapLayout ComputeMinimapLayout(int screenHeight);

constexpr int MINIMAP_DOT_LISTS = 5;
// The dots of each list (friendly, enemy, fuel, resource, neutral) beyond which none is drawn.
constexpr int MINIMAP_DOT_LIMITS[MINIMAP_DOT_LISTS] = {64, 64, 64, 128, 64};
constexpr uint32_t MINIMAP_DOT_COLOURS[MINIMAP_DOT_LISTS] = {0xff00ff00, 0xffff0000, 0xffce68ff, 0xffff9999,
                                                             0xff33cc33};

// The dots of one minimap picture, as rectangles of its 256 x 256 target by list (friendly,
// enemy, fuel, resource, neutral), each list filled in one clear.
struct MinimapDots {
    std::vector<GfxRect> lists[MINIMAP_DOT_LISTS];
    // A dot of half size s around (u, v) in map fractions; false when its list is full or the
    // mark is no dot.
    bool Add(MinimapMark mark, float u, float v, int s);
    void Clear();
};

class MinimapWidget {
public:
    // The minimap of that fog (its grids, its pings and its pictures).
    explicit MinimapWidget(Minimap& fog);
    MinimapWidget(const MinimapWidget&) = delete;
    MinimapWidget& operator=(const MinimapWidget&) = delete;

    // Every HUD frame: once, the picture's target, the sprites and the layout; then the ground
    // from above while it has not been drawn for this level. Nothing before the fog's pictures
    // are made.
    void CreateTextures();
    // The picture (ten times a second), its frame and the camera's outline.
    void Draw();
    bool ContainsPoint(int x, int y) const;
    void RenderMinimapImage();
    // Writes the picture as "minimap.bmp" into the user folder; false (logged) on failure.
    bool SaveBitmap();
    // The sprites let go, the picture forgotten (the texture manager's), the layout's step out of
    // the device's list.
    void Release();
    // After a device reset: the layout for the screen's height.
    void OnResetDevice();

    Minimap& minimap;
    TextureRecord* pictureTarget = nullptr;  // "rt_minimap"
    Sprite* frameSprite = nullptr;
    Sprite* pictureQuad = nullptr;
    Sprite* circleSprite = nullptr;
    Sprite* objectiveSprite = nullptr;
    Sprite* rigMarkerSprite = nullptr;
    Sprite* pingSprite = nullptr;
    float iconTimer = 0.0f;
    MinimapLayout layout;
    bool texturesCreated = false;
    // The HUD's radar-range switch: every radar circle is drawn, not only the selected ones.
    bool radarRangesShown = false;

private:
    // Draws the pings into the current target (a screen of ws x hs), then, while shiftHeld,
    // where the selected entity sends its units, then the rig's marker (without a rig, none).
    // Steps the list first.
    void DrawPings(int ws, int hs, Entity* rig, Entity* selected, bool shiftHeld);
    // The level whose fog's pictures the picture was last drawn for.
    int levelShown_ = 0;
};

// The player's minimap, of TheMinimap.
extern MinimapWidget TheMinimapWidget;
