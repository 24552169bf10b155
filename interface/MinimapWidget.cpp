// The HUD's minimap: its picture of the fogged ground with the dots, icons, radar circles and
// pings, its frame, the camera's outline, its layout for clicks, and the developer's copy of the
// picture.
#include "interface/MinimapWidget.h"

#include "drawing/FogDrawing.h"
#include "host/GfxDevice.h"
#include "host/GfxImage.h"
#include "host/ImageCodec.h"
#include "host/InputKeys.h"
#include "host/Log.h"
#include "host/System.h"
#include "mechanics/Game.h"
#include "mechanics/Scene.h"
#include "platform/ConfigFile.h"
#include "platform/GameSeam.h"
#include "platform/InputState.h"
#include "platform/Timer.h"
#include "platform/UserFolders.h"
#include "render/Camera.h"
#include "render/GraphicsDevice.h"
#include "render/RenderStateCache.h"
#include "render/Sprite.h"
#include "render/TextureManager.h"
#include "world/Building.h"

#include <cmath>
#include <string>

// Constructing the global only binds the reference to TheMinimap; no device work happens until
// CreateTextures runs.
MinimapWidget TheMinimapWidget(TheMinimap);

namespace {

// The texture manager keeps the picture's render target under this name.
const char* const PICTURE_TARGET = "rt_minimap";
const char* const FRAME_TEXTURE = "Data/gui/game/minimapframe.dds";
const char* const CIRCLE_TEXTURE = "Data/gui/circle.dds";
const char* const OBJECTIVE_TEXTURE = "Data/gui/planet_controls.dds";
const char* const RIG_MARKER_TEXTURE = "Data/gui/icons/cursors.dds";
constexpr int OBJECTIVE_CELL = 0x4040002;
constexpr int RIG_MARKER_CELL = 0x4040003;
// Seconds between two pictures.
constexpr float PICTURE_INTERVAL = 0.1f;

// The entity kinds the picture scans for, together with ENTITY_OBJECT_OF_INTEREST. Among them,
// buildings and fuel get the larger dots.
constexpr uint32_t MAPPED = ENTITY_AGENT | ENTITY_ITEM | ENTITY_BUILDING | ENTITY_RESOURCE | ENTITY_FUEL;

const char* const PING_TEXTURE = "Data/gui/planet_controls.dds";
constexpr int CELL_DAMAGE = 0x4040003;
constexpr int CELL_ORDER = 0x4040103;
constexpr int CELL_DESTINATION = 0x4040203;
constexpr int CELL_WAYPOINT = 0x4040303;
// Caps the waypoint array that FindDestination fills for the shift-held route.
constexpr int MAX_WAYPOINTS_SHOWN = 16;

// Without a Config the layout and sprite sizes fall back to a 1024 x 768 screen.
int ScreenWidth()
{
    return Config ? Config->width : 1024;
}

int ScreenHeight()
{
    return Config ? Config->height : 768;
}

bool UnderPowered()
{
    return TheScene.power.IsShort();
}

// Only a strict excess counts, so a used count equal to capacity is not over control.
// MinimapRadarRange receives the result.
bool OverUnitControl()
{
    return TheScene.unitControl.used > TheScene.unitControl.capacity;
}

// Screen pixels of a map point: the whole screen stands for the picture.
void MapToScreen(const Vec3& p, int ws, int hs, float* x, float* y)
{
    *x = MinimapU(p.x) * (float)ws;
    *y = MinimapV(p.z) * (float)hs;
}

// The half sizes use integer division. With x = 100 and w = 15, left = 93 and right = 108, so an
// odd width leans one pixel to the right.
void DrawCentred(Sprite* sprite, float x, float y, int w, int h)
{
    int left = (int)(x - w / 2);
    int top = (int)(y - h / 2);
    sprite->SetRect(left, top, left + w, top + h);
    sprite->Draw();
}

// The widget whose layout the device's restore list holds: the latest that made its picture.
MinimapWidget* Listed = nullptr;

}  // namespace

// Each size multiplies before it divides, so it truncates once. At h = 768 the square is 150 with
// margin 8, giving x = 8 and y = 610, and the frame is 166 at frameY = 602. At h = 1080 the square
// is 210 with margin 11, giving y = 859, and the frame is 233 at frameY = 847.
MinimapLayout ComputeMinimapLayout(int h)
{
    MinimapLayout layout;
    layout.width = layout.height = 150 * h / 768;
    layout.margin = 8 * h / 768;
    layout.x = layout.margin;
    layout.y = h - layout.margin - layout.height;
    layout.frameSize = 166 * h / 768;
    layout.frameY = h - layout.frameSize;
    return layout;
}

// Marks ordered before MINIMAP_DOT_FRIENDLY are no dots; the rest index the lists from it. With u
// = 0.5, v = 0.25 and s = 2 the rectangle is (125, 61)-(129, 65) in target pixels.
bool MinimapDots::Add(MinimapMark mark, float u, float v, int s)
{
    if (mark < MINIMAP_DOT_FRIENDLY) return false;
    std::vector<GfxRect>& list = lists[mark - MINIMAP_DOT_FRIENDLY];
    // A full list drops the dot silently, and the caller ignores the false.
    if ((int)list.size() >= MINIMAP_DOT_LIMITS[mark - MINIMAP_DOT_FRIENDLY]) return false;
    GfxRect r;
    r.left = (int)(u * 255.0f - s);
    r.top = (int)(v * 255.0f - s);
    r.right = (int)(u * 255.0f + s);
    r.bottom = (int)(v * 255.0f + s);
    list.push_back(r);
    return true;
}

void MinimapDots::Clear()
{
    for (std::vector<GfxRect>& list : lists) list.clear();
}

MinimapWidget::MinimapWidget(Minimap& fog) : minimap(fog) {}

bool MinimapWidget::ContainsPoint(int x, int y) const
{
    // Every pixel the picture covers takes a click, its outermost rows and columns too: those
    // are where a player clicks to look at the map's corners and edges.
    return x >= layout.x && x < layout.x + layout.width && y >= layout.y && y < layout.y + layout.height;
}

// The device's restore step calls this. Before CreateTextures has succeeded there is no layout to
// refresh, so the zero layout stays and ContainsPoint takes no click.
void MinimapWidget::OnResetDevice()
{
    if (texturesCreated) layout = ComputeMinimapLayout(ScreenHeight());
}

void MinimapWidget::Release()
{
    // The restore step is removed only if this widget registered it last, so releasing another
    // widget leaves the step in place.
    if (Listed == this) {
        SetDeviceRestoreStep(RESTORE_MINIMAP_LAYOUT, nullptr);
        Listed = nullptr;
    }
    for (Sprite** sprite : {&frameSprite, &pictureQuad, &circleSprite, &objectiveSprite, &rigMarkerSprite, &pingSprite})
        if (*sprite) {
            ReleaseSprite(*sprite);
            // Each pointer is nulled so that CreateTextures and RenderMinimapImage make the sprite
            // again.
            delete *sprite;
            *sprite = nullptr;
        }
    // The picture is the texture manager's.
    pictureTarget = nullptr;
    texturesCreated = false;
    // After a reset, the next CreateTextures treats any fog whose levelMade is not 0 as a new
    // level.
    levelShown_ = 0;
}

void MinimapWidget::CreateTextures()
{
    // Both the device and the fog's picture must exist. Otherwise the call does nothing and is
    // tried again next frame.
    if (!MinimapHasDevice()) return;
    FogPicture* fog = FogPictureOf(minimap);
    if (!fog) return;
    if (!texturesCreated) {
        fog->CompileShaders();
        // On failure texturesCreated stays false, so every later call retries and reports again.
        if (!fog->MakeTerrainTarget()) {
            if (Config && Config->messageBoxErrors) ShowMessageBox("ERROR", "Failed to create minimap textures");
            Log("    ERROR: Failed to create minimap textures\n");
            return;
        }
        pictureTarget =
            Textures->CreateRenderTarget(MINIMAP_TARGET_SIZE, MINIMAP_TARGET_SIZE, FMT_A8R8G8B8, PICTURE_TARGET);
        layout = ComputeMinimapLayout(ScreenHeight());
        if (!pictureQuad) {
            // The quad spans the full target (UV 0 to 1) and shows the render target as its
            // texture.
            pictureQuad = CreateSprite(layout.x, layout.y, layout.width, layout.height, nullptr, 0xFFFFFFFF, 0.0f,
                                       0.0f, 1.0f, 1.0f, false);
            if (pictureQuad) pictureQuad->texture = pictureTarget;
        }
        if (!frameSprite) {
            frameSprite = CreateSprite(0, layout.frameY, layout.frameSize, layout.frameSize, FRAME_TEXTURE,
                                       0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f, false);
            if (frameSprite) frameSprite->flags |= SPRITE_POINT_FILTER;
        }
        // The lambda gets this back as void* and casts it. Listed records the widget so that
        // Release can remove the step.
        SetDeviceRestoreStep(RESTORE_MINIMAP_LAYOUT, [](void* w) { static_cast<MinimapWidget*>(w)->OnResetDevice(); },
                             this);
        Listed = this;
        texturesCreated = true;
    }
    // A level's new fog: the pings' sprite if it is gone, and a picture at once.
    if (fog->levelMade != levelShown_) {
        levelShown_ = fog->levelMade;
        // Any value above PICTURE_INTERVAL makes the next Draw render a picture at once.
        iconTimer = 1.0f;
        if (!pingSprite) {
            // A screen height of 768 gives a 16-pixel ping sprite.
            const int side = ScreenHeight() / 48;
            pingSprite = CreateSprite(0, 0, side, side, PING_TEXTURE, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f, true);
            if (pingSprite) pingSprite->SetAtlasCell(CELL_DAMAGE);
        }
    }
    // This runs on every call after the level check, including calls where the textures already
    // existed.
    fog->DrawTerrainWhileDue();
}

void MinimapWidget::RenderMinimapImage()
{
    // Returning early leaves the previous picture in the target.
    if (!MinimapHasDevice() || !pictureTarget || !pictureTarget->texture) return;
    MinimapKeptTarget kept;
    MinimapUseTarget(pictureTarget);
    // The clear leaves transparent black with depth 1 before the fogged ground is drawn.
    Graphics->device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    RenderStates.SetRenderState(RS_ZENABLE, 0);
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    if (FogPicture* fog = FogPictureOf(minimap)) fog->DrawFoggedGround();

    // Sprites are placed in screen pixels, because the whole screen stands for the picture target.
    const int ws = ScreenWidth(), hs = ScreenHeight();
    if (!circleSprite)
        circleSprite = CreateSprite(0, 0, 32, 32, CIRCLE_TEXTURE, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f, true);
    if (!objectiveSprite) {
        objectiveSprite =
            CreateSprite(0, 0, hs / 48, hs / 48, OBJECTIVE_TEXTURE, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f, true);
        if (objectiveSprite) objectiveSprite->SetAtlasCell(OBJECTIVE_CELL);
    }
    if (!rigMarkerSprite) {
        rigMarkerSprite =
            CreateSprite(0, 0, hs / 48, hs / 48, RIG_MARKER_TEXTURE, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f, true);
        if (rigMarkerSprite) rigMarkerSprite->SetAtlasCell(RIG_MARKER_CELL);
    }

    // Dots are gathered during the scan and filled afterwards with one clear per list.
    MinimapDots dots;
    bool circleDrawn = false;
    // Seen now: in the world's latest tick, however many frames are drawn between ticks.
    const int tick = WorldTicks.count;
    // Objective icons are on when there is no Config.
    const bool icons = Config ? Config->showObjectiveIcons : true;
    const bool underPowered = UnderPowered(), overControl = OverUnitControl();
    if (TheScene.IsReady()) {
        for (Entity* e = TheScene.FirstInCategory(CATEGORY_ALL, (int)(MAPPED | ENTITY_OBJECT_OF_INTEREST)); e; e = TheScene.NextInCategory()) {
            MinimapMark mark = ClassifyForMinimap(minimap, e, tick, icons);
            const bool player = e->alignment == ALIGN_PLAYER;
            // A player-aligned entity flagged ENTITY_PLAYER goes on even without a mark, so it can
            // still get a radar circle.
            if (mark == MINIMAP_NOTHING && !(player && (e->flags & ENTITY_PLAYER))) continue;
            const Vec3 c = e->GetCenter();
            const float u = MinimapU(c.x), v = MinimapV(c.z);
            const float x = u * (float)ws, y = v * (float)hs;

            float range = player && (radarRangesShown || (e->flags & ENTITY_SELECTION))
                              ? MinimapRadarRange(e, underPowered, overControl)
                              : 0.0f;
            if (range > 0.0f && circleSprite) {
                // The diameter is 2 * range / 320 of each screen side. A range of 80 on 1024 x 768
                // gives a 512 x 384 circle.
                int w = (int)(2.0f * range / 320.0f * (float)ws), h = (int)(2.0f * range / 320.0f * (float)hs);
                circleSprite->SetRect((int)(x - w / 2), (int)(y - h / 2), (int)(x - w / 2) + w, (int)(y - h / 2) + h);
                circleSprite->Draw();
                circleDrawn = true;
            }
            if (mark == MINIMAP_OBJECTIVE_ICON && objectiveSprite) {
                // At hs = 768 the icon is 80 x 56. Entities drawn as icons get no dot.
                int w = (int)(hs * 0.104167f), h = (int)(hs * 0.0729167f);
                objectiveSprite->SetRect((int)(x - w / 2), (int)(y - h / 2), (int)(x - w / 2) + w,
                                         (int)(y - h / 2) + h);
                objectiveSprite->Draw();
                continue;
            }
            // The half size s is in target pixels, even though it derives from hs. At 768 a
            // building or fuel dot has s = 4 (8 pixels across) and any other dot has s = 2.
            int s = (e->flags & (ENTITY_BUILDING | ENTITY_FUEL)) ? hs / 192 : hs / 384;
            dots.Add(mark, u, v, s);
        }
    }
    // These states change only when a circle was drawn.
    if (circleDrawn) {
        RenderStates.SetRenderState(RS_ZENABLE, 1);
        RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);
        RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    }
    // Later clears overwrite earlier ones where they overlap. The order runs enemy, friendly,
    // neutral, resource, then fuel, so fuel dots end on top.
    for (int list : {1, 0, 4, 3, 2})
        if (!dots.lists[list].empty())
            Graphics->device->Clear((uint32_t)dots.lists[list].size(), dots.lists[list].data(),
                                    CLEAR_TARGET | CLEAR_ZBUFFER,
                                    MINIMAP_DOT_COLOURS[list], 1.0f, 0);

    // Either shift key counts; without a keyboard, shift is taken as released.
    bool shift = Input.keyboard && (Input.keyboard->IsKeyDown(DIK_LSHIFT) || Input.keyboard->IsKeyDown(DIK_RSHIFT));
    DrawPings(ws, hs, FindPlayerRig(), GetGameSeam().GetFirstSelected(), shift);
}

void MinimapWidget::Draw()
{
    if (!texturesCreated) return;
    // This runs every frame, even on frames that draw no new picture.
    minimap.MarkRadarContacts();
    // The timer stops while the game is paused, so the picture freezes. A picture is drawn only
    // once the timer strictly exceeds the interval.
    iconTimer += GamePaused ? 0.0f : FrameTimer.delta;
    if (iconTimer > PICTURE_INTERVAL) {
        RenderMinimapImage();
        iconTimer = 0.0f;
    }
    // The frame is drawn first so the picture lies over it.
    if (frameSprite) frameSprite->Draw();
    if (pictureQuad) pictureQuad->Draw();

    // The outline of what the camera sees: its four corner rays met with the ground.
    const float a = 0.3925f * (float)ScreenWidth() / (float)ScreenHeight();
    const Vec3 corners[4] = {{-a, 0.3925f, 1.0f}, {a, 0.3925f, 1.0f}, {a, -0.3925f, 1.0f}, {-a, -0.3925f, 1.0f}};
    // The eye position comes from the inverse view matrix's translation row.
    const Vec3 eye(InverseViewMatrix._41, InverseViewMatrix._42, InverseViewMatrix._43);
    struct LineVertex {
        float x, y, z, rhw;
        uint32_t colour;
    } line[5];
    for (int i = 0; i < 4; ++i) {
        Vec3 direction;
        Vec3TransformNormal(&direction, &corners[i], &InverseViewMatrix);
        Vec3Normalize(&direction, &direction);
        // A nearly horizontal ray never meets the ground. The outline is then skipped for this
        // frame, after the frame and picture are already drawn.
        if (std::fabs(direction.y) < 1e-6f) return;
        // The distance t places each corner ray on the plane y = 0.
        float t = -eye.y / direction.y;
        Vec3 p = eye + direction * t;
        // Placed as the picture shows the map.
        line[i] = {layout.x + MinimapU(p.x) * layout.width, layout.y + MinimapV(p.z) * layout.height, 0.0f, 1.0f,
                   0x99d6d6d6};
    }
    // Repeating the first corner closes the loop, so 5 vertices make the 4 segments drawn.
    line[4] = line[0];
    // Restricting the viewport to the square clips the outline at the minimap's edges; the saved
    // viewport is restored afterwards.
    Viewport saved, minimap;
    Graphics->GetViewport(&saved);
    minimap.X = (uint32_t)layout.x;
    minimap.Y = (uint32_t)layout.y;
    minimap.Width = (uint32_t)layout.width;
    minimap.Height = (uint32_t)layout.height;
    Graphics->SetViewport(&minimap);
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    // Colour and alpha come from the vertex diffuse, so the lines blend at alpha 0x99.
    RenderStates.SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    RenderStates.SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    RenderStates.SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    RenderStates.SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    Graphics->SetProgram(nullptr);
    Graphics->SetFVF(FVF_XYZRHW | FVF_DIFFUSE);
    Graphics->device->DrawPrimitiveUP(PT_LINESTRIP, 4, line, sizeof(LineVertex));
    MinimapRestoreStates();
    Graphics->SetViewport(&saved);
}

void MinimapWidget::DrawPings(int ws, int hs, Entity* rig, Entity* selected, bool shiftHeld)
{
    Sprite* sprite = pingSprite;
    if (!sprite) return;
    // This runs once per picture, so the pings advance ten times a second rather than every frame.
    minimap.pings.Step();
    RenderStates.SetRenderState(RS_LIGHTING, 0);
    RenderStates.SetRenderState(RS_ZENABLE, 0);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    for (PooledList<Ping>::Node* node = minimap.pings.list.head; node; node = node->next) {
        const Ping& ping = node->value;
        int w = 0, h = 0;
        PingList::PulseSize(ping.timeLeft, ws, hs, &w, &h);
        float x, y;
        MapToScreen(ping.position, ws, hs, &x, &y);
        // The pings share one sprite and switch its atlas cell for each ping.
        sprite->SetAtlasCell(ping.kind == PING_DAMAGE ? CELL_DAMAGE : CELL_ORDER);
        DrawCentred(sprite, x, y, w, h);
    }

    Vec3 destination, waypoints[MAX_WAYPOINTS_SHOWN];
    int count = 0;
    if (shiftHeld && PingList::FindDestination(selected, &destination, waypoints, MAX_WAYPOINTS_SHOWN, &count)) {
        // At 1024 x 768 the flag is 96 x 96.
        int w = (int)(0.09375f * (float)ws), h = (int)(0.125f * (float)hs);
        float x, y;
        MapToScreen(destination, ws, hs, &x, &y);
        // The flag stands on the point: its foot a quarter of its width in from the left.
        int left = (int)(x - w / 4), top = (int)(y - (int)(0.8f * (float)h));
        sprite->SetAtlasCell(CELL_DESTINATION);
        sprite->SetRect(left, top, left + w, top + h);
        sprite->Draw();
        // Waypoints reuse the flag's size, centred on each point.
        sprite->SetAtlasCell(CELL_WAYPOINT);
        for (int i = 0; i < count; ++i) {
            MapToScreen(waypoints[i], ws, hs, &x, &y);
            DrawCentred(sprite, x, y, w, h);
        }
    }

    if (rigMarkerSprite && rig) {
        float x, y;
        MapToScreen(rig->GetCenter(), ws, hs, &x, &y);
        // At hs = 768 the rig marker is 128 x 64.
        DrawCentred(rigMarkerSprite, x, y, hs / 6, hs / 12);
    }
}

bool MinimapWidget::SaveBitmap()
{
    if (!MinimapHasDevice() || !pictureTarget || !pictureTarget->texture) return false;
    std::string path = std::string(UserFolder) + "/minimap.bmp";
    GfxSurface* surface = nullptr;
    // A failure here returns false without logging; once the surface is obtained it is released on
    // every path.
    if (GfxFailed(static_cast<GfxTexture*>(pictureTarget->texture)->GetSurfaceLevel(0, &surface))) return false;
    Image image;
    // If the read fails, no file is written.
    bool saved = ReadSurfaceImage(Graphics->device, surface, image) &&
                 SaveImageFile(path.c_str(), ImageFileFormat::BMP, image);
    surface->Release();
    // Only a failed read or write reaches this log.
    if (!saved) Log("ERROR: could not write the minimap picture to %s\n", path.c_str());
    return saved;
}
