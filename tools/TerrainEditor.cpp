// The terrain editor's brushes, placing and drawing. Its windows are TerrainEditorWindows.cpp.
#include "tools/TerrainEditor.h"
#include "tools/SculptBrush.h"
#include "tools/SculptUndoRing.h"

#include "gui/Button.h"
#include "gui/FileBrowser.h"
#include "gui/ScrollList.h"
#include "gui/WindowManager.h"
#include "host/InputKeys.h"
#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "drawing/HeightmapTexture.h"
#include "drawing/WorldFrame.h"
#include "mechanics/OrderQueue.h"
#include "mechanics/Scene.h"
#include "mechanics/Selection.h"
#include "gui/Window.h"
#include "platform/Files.h"
#include "platform/InputState.h"
#include "render/Camera.h"
#include "render/GraphicsDevice.h"
#include "render/HintBox.h"
#include "render/IndexedMesh.h"
#include "render/RenderStateCache.h"
#include "render/Sprite.h"
#include "render/TextureManager.h"
#include "terrain/Heightmap.h"
#include "terrain/SplatPool.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/Entity.h"

#include <cstring>

// The single editor instance; the destructor clears it only when it points at the editor being
// destroyed, and ReleaseTerrainEditor deletes it and clears it.
TerrainEditor* TheTerrainEditor = nullptr;

// Splat pictures, always indexed modulo EDITOR_SPLAT_TEXTURES by PutSplat and DrawGui, so an
// out-of-range selection wraps around instead of reading past the array.
const char* const EditorSplatTextures[EDITOR_SPLAT_TEXTURES] = {
    "data/textures/splats/crackedground.dds", "data/textures/splats/splat_building.dds",
    "data/textures/splats/splat_camp.dds"};
// Normal maps parallel to the pictures, but picked by their own index, so any picture can be
// paired with any normal map.
const char* const EditorSplatNormals[EDITOR_SPLAT_TEXTURES] = {
    "data/textures/splats/crackedground_sn.dds", "data/textures/splats/splat_building_sn.dds",
    "data/textures/splats/splat_camp_sn.dds"};

// True only while an editor exists and its active flag is set.
bool TerrainEditorIsActive() { return TheTerrainEditor && TheTerrainEditor->active; }

namespace {

// With no keyboard device every key reads as up, so the sculpt modifiers fall back to the plain
// brush.
bool KeyDown(int key) { return Input.keyboard && Input.keyboard->IsKeyDown(key); }
// Placements become orders only in GAME_STATE_PLAYING; in any other state they are made at once.
bool Playing() { return TheGame && TheGame->state == GAME_STATE_PLAYING; }

// What an editor placement order puts down (its args[0]).
enum EditorPlacement { EDITOR_PLACE_SCENERY = 0, EDITOR_PLACE_ORE = 1, EDITOR_PLACE_AGENT = 2, EDITOR_PLACE_SPLAT = 3 };

void GiveEditorPlacement(const char* what, const Vec3& at, int kind, int argument);

// Keeps the global WorldMatrix and MeshRenderPosition in step with the device transform; the
// position is the matrix's translation row (_41, _42, _43), and the device is only told when
// Graphics exists.
void SetWorld(const Matrix& world)
{
    WorldMatrix = world;
    MeshRenderPosition = Vec3(world._41, world._42, world._43);
    if (Graphics) Graphics->SetTransform(TS_WORLD, &world);
}

// A mesh whose first material draws with the water's reflection effect.
bool ReflectsWater(const IndexedMesh* mesh)
{
    // A null mesh or one without materials never reflects.
    if (!mesh || mesh->materials.empty()) return false;
    // The effect path is cut to its file stem and compared without case, so "fx/WaterReflect.fx"
    // becomes "WaterReflect" and matches.
    char stem[MAX_PATH_TEXT];
    GetFileName(mesh->materials[0].effectName, stem);
    if (char* dot = strrchr(stem, '.')) *dot = 0;
    return StrICmp(stem, "waterReflect") == 0;
}

Matrix Translation(const Vec3& at)
{
    Matrix m;
    MatrixTranslation(&m, at.x, at.y, at.z);
    return m;
}

}  // namespace

// Exact comparisons: only sizes 2, 4, 8 and 16 map to slots 0 to 3 of sculptBrushes, and any other
// size gives -1, for which Render draws no brush outline.
int TerrainEditor::BrushIndex(float size)
{
    if (size == 2.0f) return 0;
    if (size == 4.0f) return 1;
    if (size == 8.0f) return 2;
    if (size == 16.0f) return 3;
    return -1;
}

TerrainEditor::~TerrainEditor()
{
    // Each list's window is taken out of the window manager's list before the list itself is
    // deleted.
    if (browser) {
        if (WindowMgr && browser->listWindow) WindowMgr->windows.Remove(browser->listWindow);
        delete browser;
    }
    if (meshList) {
        if (WindowMgr && meshList->listWindow) WindowMgr->windows.Remove(meshList->listWindow);
        delete meshList;
    }
    for (auto* node = meshEntries.head; node; node = node->next) delete node->value;
    ReleaseTopLevelWindow(window);
    ReleaseTopLevelWindow(showButton);
    delete hint;
    for (Sprite* swatch : swatches) delete swatch;
    delete objectTemplate;
    // The global and TerrainEditorActive are reset only when this is the registered editor, so a
    // second editor being destroyed leaves the registered one in place.
    if (TheTerrainEditor == this) {
        TheTerrainEditor = nullptr;
        TerrainEditorActive = false;
    }
}

void ReleaseTerrainEditor()
{
    // Deleting a null editor does nothing, so this may be called whether or not an editor was
    // made.
    delete TheTerrainEditor;
    TheTerrainEditor = nullptr;
}

void TerrainEditor::Update(bool held)
{
    if (!active || !TheGame) return;
    // The hit point is refreshed on every call, even when the stroke is skipped below, so
    // placement and drawing see the current cursor cell.
    hitPoint = SnapToCellCentre(TheGame->pickedPoint);
    const int mouseX = Input.mouse ? Input.mouse->cursorX : 0, mouseY = Input.mouse ? Input.mouse->cursorY : 0;
    // A held button with an unmoved cursor does nothing: a drag acts once per cursor move, not
    // once per frame, while a press always acts. With no mouse the cursor reads as 0,0.
    if (held && mouseX == lastMouseX && mouseY == lastMouseY) return;
    lastMouseX = mouseX;
    lastMouseY = mouseY;
    switch (mode) {
    case MODE_PAINT: PaintByteMap(); break;
    case MODE_SPLAT:
        if (!held) PlaceSplat();
        break;
    case MODE_OBJECT:
        if (!held && objectTemplate) PlaceObject();
        break;
    case MODE_PALETTE: break;
    // Every mode not named above is a sculpt mode.
    default: ApplySculpt(held); break;
    }
}

void TerrainEditor::ApplySculpt(bool held)
{
    Heightmap* map = TheTerrain.heightmap.get();
    if (!map || map->data.empty()) return;
    const IntPoint cell = TheTerrain.WorldToCell(hitPoint);
    // The height under the cursor is read before any change, for the single-cell step and for the
    // level height.
    const float h = map->GetHeightAt(cell.x, cell.y);
    RefreshHeightTexture(*map);
    // The undo ring is sized to the map here, before the first snapshot is pushed.
    TheSculptUndoRing.Allocate(map->width, map->height);

    // Lowering is raising by the negated strength; brush shapes 1 and 2 are the soft ones.
    const float amount = mode == MODE_LOWER ? -strength : strength;
    const bool soft = brushShape == 1 || brushShape == 2;
    const int size = (int)brushSize;
    const bool alt = KeyDown(DIK_LMENU), ctrl = KeyDown(DIK_LCONTROL), shift = KeyDown(DIK_LSHIFT);
    // One snapshot per stroke: at its press.
    if (!held) TheSculptUndoRing.Push(map->data.data(), map->width, map->height);

    // Alt+Ctrl smooths the whole map and refreshes everything, including alpha and the tile map;
    // the snapshot was already pushed, so this can be undone.
    if (alt && ctrl) {
        map->Smooth(1.0f);
        RefreshGround(0, 0, 0, true);
        return;
    }
    // The brushes draw on the height texture, the ground's own picture of the heights, and the
    // square is read back into the heights from there: what the stroke shows is what it leaves.
    // Without a texture they can draw on (no device, or one that will not lock) they work on
    // the heights alone.
    bool textureDrawn = false;
    if (alt) {
        if (map->IsInside(cell.x, cell.y)) {
            float& centre = map->data[(size_t)cell.y * map->width + cell.x];
            centre = std::min(std::max(h + amount, 0.0f), map->verticalScale);
            textureDrawn = SetHeightTexel(*map, cell.x, cell.y, centre);
        }
    } else if (ctrl) {
        // Region smoothing works on the heights alone, so textureDrawn stays false and the heights
        // are uploaded afterwards.
        map->SmoothRegion(size, cell.x, cell.y);
    } else if (shift) {
        // The level height is taken only at the press, so a drag flattens everything to the same
        // plane; soft levelling never draws on the texture.
        if (!held) levelHeight = h;
        textureDrawn = !soft && BrushHeightTexture(*map, levelHeight, size, cell.x, cell.y, 1);
        if (!textureDrawn) LevelHeights(*map, levelHeight, size, cell.x, cell.y, soft);
    } else {
        textureDrawn = BrushHeightTexture(*map, amount, size, cell.x, cell.y, soft ? 0 : 2);
        if (!textureDrawn) BrushHeights(*map, amount, size, cell.x, cell.y, soft);
    }
    if (textureDrawn && !alt) ReadHeightTextureBack(*map, size, cell.x, cell.y);
    // The refreshed square is the brush plus a border of one cell each side; the heights are
    // uploaded into the texture only when the texture was not the thing drawn on.
    RefreshGround(size + 2, cell.x, cell.y, false, !textureDrawn);
}

void TerrainEditor::PaintByteMap()
{
    // The :: call reaches the free function of the same name, not this member.
    const IntPoint cell = TheTerrain.WorldToCell(hitPoint);
    ::PaintByteMap(paintMap, PAINT_MAP_SIDE, strength, (int)brushSize, cell.x, cell.y);
}

namespace {

// Scenery or ore of the template's mesh at that place; blocking marks its cells for the walkers.
void PutObject(const Entity& shape, const Vec3& at, bool resource, bool blocking)
{
    if (!shape.mesh) return;
    const bool reflects = ReflectsWater(shape.mesh);
    // Resources get no list and are linked into the scene; water-reflecting meshes go to the
    // translucent list, every other mesh to the terrain objects. A full list drops the placement
    // silently.
    Scene::EntityList* list = resource ? nullptr : reflects ? &TheScene.translucent : &TheScene.terrainObjects;
    if (list && list->IsFull()) return;
    Entity* object = new Entity();
    CopyText(object->name, sizeof object->name, shape.name);
    // The new entity shares the template's mesh pointer rather than loading its own.
    object->mesh = shape.mesh;
    object->meshStates[0] = shape.mesh;
    object->meshCount = 1;
    object->scale = shape.scale;
    object->world = shape.world;
    // The template's world matrix is copied first, then its position is replaced by the placement
    // point.
    object->SetPosition(at);
    object->flags |= ENTITY_PLACED | (resource ? ENTITY_RESOURCE : ENTITY_STATIC);
    // A mirror at the water's edge must never close the shore to the walkers.
    if (blocking && !reflects) object->flags |= ENTITY_GRID_BLOCKER;
    // Resources live in the level's own list, where the ore patches are.
    if (list ? !list->PushBack(object) : !TheScene.LinkEntity(object)) {
        // An entity that could not be added is freed here; one that was added is left to its list
        // or the scene.
        delete object;
        return;
    }
    // The tile map is rebuilt only when a blocker was actually placed and a grid exists.
    if ((object->flags & ENTITY_GRID_BLOCKER) && TheGame && TheGame->grid) TheGame->BuildTileMap();
}

void PutSplat(const char* brush, int picture, int normals, const Vec3& at)
{
    // A picture equal to EDITOR_SPLAT_TEXTURES wraps to 0. The splat is put just above zero height
    // and each sub-mesh is then bent onto the ground at the point.
    const int a = picture % EDITOR_SPLAT_TEXTURES, b = normals % EDITOR_SPLAT_TEXTURES;
    Entity* splat = TheScene.AddSplat(brush, EditorSplatTextures[a], EditorSplatNormals[b], Vec3(at.x, 0.04f, at.z), 0);
    if (!splat || !splat->mesh) return;
    for (int i = 0; i < splat->mesh->SubMeshCount(); ++i) splat->mesh->ConformToTerrain(i, at, false, 0);
}

void PutAgent(const char* type, const Vec3& at)
{
    Agent* agent = TheScene.CreateAgent(type, true);
    if (!agent) return;
    agent->SetPosition(at);
    agent->flags |= ENTITY_PLACED;
    // Only player-aligned agents carrying ENTITY_AGENT get the AGENT_CLASS_LEVELLING class bit.
    if (agent->alignment == ALIGN_PLAYER && (agent->flags & ENTITY_AGENT)) agent->classWord |= AGENT_CLASS_LEVELLING;
}

void GiveEditorPlacement(const char* what, const Vec3& at, int kind, int argument)
{
    // The order carries the name as text, the kind in args[0] and its argument in args[1];
    // ApplyEditorPlacement reads them back the same way.
    PlayerOrder order;
    order.kind = ORDER_EDITOR_PLACE;
    order.text = what;
    order.point = at;
    order.args[0] = kind;
    order.args[1] = argument;
    TheOrders.Give(order);
}

}  // namespace

void ApplyEditorPlacement(const PlayerOrder& order)
{
    const char* what = order.text.c_str();
    switch (order.args[0]) {
    case EDITOR_PLACE_SCENERY:
    case EDITOR_PLACE_ORE: {
        // A temporary shape is loaded from the mesh path and named after its file; PutObject
        // copies what it needs, and the shape is then deleted. args[1] equal to 1 means blocking.
        Entity* shape = TheScene.CreateMeshEntity(what, nullptr, 0);
        if (shape && shape->mesh) {
            char name[MAX_PATH_TEXT];
            GetFileName(what, name);
            CopyText(shape->name, sizeof shape->name, name);
            shape->scale = 1.0f;
            PutObject(*shape, order.point, order.args[0] == EDITOR_PLACE_ORE, order.args[1] == 1);
        }
        delete shape;
        break;
    }
    case EDITOR_PLACE_AGENT: PutAgent(what, order.point); break;
    // args[1] carries two bytes, the picture in the low byte and the normals in the next one:
    // 0x0201 gives picture 1, normals 2.
    case EDITOR_PLACE_SPLAT: PutSplat(what, order.args[1] & 0xff, order.args[1] >> 8 & 0xff, order.point); break;
    default: break;
    }
}

// The editor's placements change the level: in play they are orders, made at the next tick.
void TerrainEditor::PlaceObject()
{
    if (!objectTemplate || !objectTemplate->mesh) return;
    Vec3 at = hitPoint;
    // Without left Shift the object sits on the cell's ground height; with it the snapped hit
    // point's height is kept.
    if (!KeyDown(DIK_LSHIFT)) at.y = TheTerrain.GetCellHeight(at);
    const bool resource = objectCategory == 1;
    // The order can carry only a mesh path, so in play with no path the template is placed
    // directly instead.
    if (Playing() && !objectMesh.empty()) {
        GiveEditorPlacement(objectMesh.c_str(), at, resource ? EDITOR_PLACE_ORE : EDITOR_PLACE_SCENERY, blockGrid ? 1 : 0);
        return;
    }
    PutObject(*objectTemplate, at, resource, blockGrid);
}

void TerrainEditor::PlaceSplat()
{
    if (!splatBrush) return;
    if (Playing()) {
        // Packs the two selections a byte each, mirroring the unpacking in ApplyEditorPlacement:
        // selections 1 and 2 give 0x201, which is 513.
        GiveEditorPlacement(splatBrush->name, hitPoint, EDITOR_PLACE_SPLAT, (splatTexture[0] & 0xff) | (splatTexture[1] & 0xff) << 8);
        return;
    }
    PutSplat(splatBrush->name, splatTexture[0], splatTexture[1], hitPoint);
}

void TerrainEditor::PlaceAgent(const char* type)
{
    if (!type || !TheGame) return;
    // The point is taken here from the game's picked point, so it does not depend on Update having
    // run.
    const Vec3 at = SnapToCellCentre(TheGame->pickedPoint);
    if (Playing())
        GiveEditorPlacement(type, at, EDITOR_PLACE_AGENT, 0);
    else
        PutAgent(type, at);
}

void TerrainEditor::OnUndoKey()
{
    Heightmap* map = TheTerrain.heightmap.get();
    // Undo works only in a sculpt mode and once the ring has been allocated by a first stroke;
    // Undo writes straight into the heights, and the ground is refreshed only when it reports
    // success.
    if (!active || !map || !TheSculptUndoRing.IsAllocated() || !IsSculptMode(mode)) return;
    if (TheSculptUndoRing.Undo(map->data.data(), map->width, map->height)) RefreshGround(0, 0, 0, false);
}

void TerrainEditor::OnRedoKey()
{
    Heightmap* map = TheTerrain.heightmap.get();
    if (!active || !map || !TheSculptUndoRing.IsAllocated() || !IsSculptMode(mode)) return;
    if (TheSculptUndoRing.Redo(map->data.data(), map->width, map->height)) RefreshGround(0, 0, 0, false);
}

void TerrainEditor::RefreshGround(int size, int x, int z, bool whole, bool upload)
{
    Heightmap* map = TheTerrain.heightmap.get();
    if (!map) return;
    // The order matters: height texture first, then an optional upload, then the normals and the
    // meshes built from them. A whole refresh adds alpha and the tile map.
    RefreshHeightTexture(*map);
    if (upload) UploadHeightTexture(*map);
    TheTerrain.UpdateNormals(size, x, z);
    TheTerrain.RebuildMeshes(size, x, z);
    if (whole) {
        TheTerrain.RefreshAlpha(false);
        if (TheGame && TheGame->grid) TheGame->BuildTileMap();
    }
}

void TerrainEditor::Render()
{
    if (!TheGame) return;
    // The object about to be placed, where it would stand.
    if (active && mode == MODE_OBJECT && objectTemplate && objectTemplate->mesh) {
        // Snapped and lifted exactly as in PlaceObject, so the preview stands where a click would
        // put it.
        Vec3 at = SnapToCellCentre(TheGame->pickedPoint);
        if (!KeyDown(DIK_LSHIFT)) at.y = TheTerrain.GetCellHeight(at);
        objectTemplate->SetPosition(at);
        SetWorld(Translation(at));
        DrawEntityMesh(objectTemplate, PASS_COLOUR);
    }
    for (auto* node = drawn.head; node; node = node->next) {
        Entity* entity = node->value;
        if (!entity) continue;
        SetWorld(Translation(entity->GetPosition()));
        DrawEntityMesh(entity, PASS_COLOUR);
    }
    // The brush outline draws only for modes up to MODE_SCULPT_ALT.
    if (!active || mode > MODE_SCULPT_ALT) return;
    const int index = BrushIndex(brushSize);
    Entity* brush = index >= 0 ? sculptBrushes[index] : nullptr;
    if (!brush || !brush->mesh) return;
    const Vec3 at = SnapToCellCentre(TheGame->pickedPoint);
    // The outline is conformed to the ground only when the snapped cell changes; brushX and brushZ
    // cache the last one.
    if (at.x != brushX || at.z != brushZ) {
        for (int i = 0; i < brush->mesh->SubMeshCount(); ++i) brush->mesh->ConformToTerrain(i, at, false, 0);
        brushX = at.x;
        brushZ = at.z;
    }
    // The outline blends over the ground without writing depth; the states are then set back to
    // opaque drawing and the world to identity, so later draws do not inherit them.
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    SetWorld(Translation(Vec3(at.x, 0.2f, at.z)));
    brush->mesh->Render(PASS_COLOUR, false);
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_ONE);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_ZERO);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);
    Matrix identity;
    MatrixIdentity(&identity);
    SetWorld(identity);
}

void TerrainEditor::DrawGui()
{
    if (!active) return;
    if (mode == MODE_SPLAT) {
        for (int i = 0; i < 2; ++i) {
            if (!swatches[i] || !Textures) continue;
            // The swatches show the chosen picture and normal map, looked up by name every frame,
            // with the same wrap-around as PutSplat.
            const char* name = i == 0 ? EditorSplatTextures[splatTexture[0] % EDITOR_SPLAT_TEXTURES]
                                      : EditorSplatNormals[splatTexture[1] % EDITOR_SPLAT_TEXTURES];
            swatches[i]->texture = Textures->GetTexture(name);
            swatches[i]->Draw();
        }
    }
    if (browser && browser->IsVisible()) browser->Draw();
    // The mesh list draws only in object mode, while the file browser draws whenever it is
    // visible.
    if (mode == MODE_OBJECT && meshList && meshList->IsVisible()) meshList->Draw();
    // The palette's hint stands over the palette's buttons, which show in the palette mode.
    if (mode == MODE_PALETTE && hintShown && hint && Input.mouse)
        hint->Draw(Input.mouse->cursorX, Input.mouse->cursorY - 16, nullptr);
}
