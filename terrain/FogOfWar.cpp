/*
 * Keeps the three fog grids sized to the level's grid and fills them from the scene. Each
 * Minimap::Update call flips a parity flag, and on every second call UpdateVisibility clears what
 * is visible now. It then lets each sighted player entity mark its own cell and reveal the cells
 * within its sight, which also sets them as ever seen. The visibility queries read those grids,
 * and every query answers true while fogEnabled is off. Allocate, Free, Mark and Reveal bump
 * writes whenever everSeen or markers change.
 */
#include "terrain/FogOfWar.h"

#include "mechanics/Scene.h"
#include "platform/Timer.h"
#include "terrain/Minimap.h"
#include "terrain/TerrainHooks.h"
#include "world/Building.h"
#include "world/Grid.h"

#include <algorithm>
#include <cstring>

void FogGrids::Allocate(int cellsPerSide)
{
    // Zero or a negative count gives size 0 and empty vectors, so HasGrids is false and every read
    // answers "not seen".
    size = cellsPerSide > 0 ? cellsPerSide : 0;
    size_t cells = (size_t)size * (size_t)size;
    visibleNow.assign(cells, 0);
    everSeen.assign(cells, 0);
    markers.assign(cells, 0);
    // All three grids were replaced, so the counter moves even when the new bytes match the old.
    ++writes;
}

void FogGrids::Free()
{
    size = 0;
    visibleNow.clear();
    everSeen.clear();
    markers.clear();
    ++writes;
}

bool FogGrids::IsInner(int column, int row) const
{
    // The bounds are the grids' own size: a level whose grid is not 128 cells a side must
    // never read or write past them.
    return column >= 1 && row >= 1 && column <= size - 2 && row <= size - 2;
}

void FogGrids::ClearVisibleNow()
{
    // Only what is seen now is cleared; everSeen and markers persist across evaluations.
    if (!visibleNow.empty()) std::memset(visibleNow.data(), 0, visibleNow.size());
}

bool FogGrids::IsVisibleNow(int column, int row) const
{
    return IsInner(column, row) && visibleNow[(size_t)row * size + column] != 0;
}

bool FogGrids::IsEverSeen(int column, int row) const
{
    return IsInner(column, row) && everSeen[(size_t)row * size + column] != 0;
}

uint8_t FogGrids::GetMarker(int column, int row) const
{
    // Outer cells and cells out of range read as FOG_MARK_NONE.
    return IsInner(column, row) ? markers[(size_t)row * size + column] : (uint8_t)FOG_MARK_NONE;
}

void FogGrids::Mark(int column, int row, FogMarker marker)
{
    if (!IsInner(column, row)) return;
    uint8_t& cell = markers[(size_t)row * size + column];
    const uint8_t was = cell;
    switch (marker) {
        case FOG_MARK_BUILDING:
        case FOG_MARK_RIG:
            cell = marker;
            break;
        case FOG_MARK_UNIT:
            if (cell == FOG_MARK_NONE) cell = marker;
            break;
        case FOG_MARK_NONE:
            break;
    }
    // writes moves only when the byte changed. A unit marking a building's cell, for example,
    // leaves both the cell and the counter alone.
    writes += cell != was;
}

void FogGrids::Reveal(int column, int row, int width, int depth, float sight, const Vec3& point, float cellSize,
                      const Vec3& origin)
{
    if (!HasGrids()) return;
    const float reach = (1.0f + sight) * cellSize;
    const float reach2 = reach * reach;
    // For example, sight 7.25, a 1x1 rectangle at column 40 and a cell size of 2: k = 7 and span =
    // 15, so columns 33 to 48 are walked. The reach is 8.25 x 2 = 16.5 world units.
    const int k = (int)(sight + 0.5f);
    const int span = (int)(2.0f * sight + 1.0f);
    // Only inner cells can be seen: the square is cut to them before it is walked.
    const int c0 = std::max(column - k, 1), c1 = std::min(column - k + width + span - 1, size - 2);
    const int r0 = std::max(row - k, 1), r1 = std::min(row - k + depth + span - 1, size - 2);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            size_t at = (size_t)r * size + c;
            // A cell already made visible in this evaluation skips the distance test and cannot
            // count twice in writes.
            if (visibleNow[at]) continue;
            // The cell's corner, measured from the entity's position.
            float x = c * cellSize - origin.x - point.x;
            float z = r * cellSize - origin.z - point.z;
            if (x * x + z * z > reach2) continue;
            // This counts only cells seen for the first time, checked before the store sets them.
            writes += everSeen[at] == 0;
            visibleNow[at] = everSeen[at] = 1;
        }
}

// ---- The minimap's fog of war ------------------------------------------------------------------

namespace {

// The player's agents on the ground and in the air, his buildings and the items.
constexpr uint32_t FOG_SEGMENTS = (1u << SEGMENT_UNIT) | (1u << SEGMENT_AIR_UNIT) | (1u << SEGMENT_BUILDING) |
                                  (1u << SEGMENT_ITEM);
// An entity must carry one of these flags to see anything; the alignment check comes on top of
// that.
constexpr uint32_t SIGHTED = ENTITY_AGENT | ENTITY_ITEM | ENTITY_BUILDING;

bool IsHiddenBuilding(Entity* entity)
{
    // A building in preview reveals nothing and takes no marker.
    return (entity->flags & ENTITY_BUILDING) && (static_cast<Building*>(entity)->stateFlags & BUILDING_PREVIEW);
}

}  // namespace

Minimap TheMinimap;

// The pictures go first: they read the grids to the last.
Minimap::~Minimap()
{
    picture.reset();
}

void Minimap::AllocateFogGrids()
{
    // The grids are remade at the level grid's size. visibilityDue makes the next Update evaluate,
    // and fogRestored is dropped.
    fog.Allocate(GetGridSize());
    visibilityDue = true;
    fogRestored = false;
}

void Minimap::CreateFogOfWar()
{
    // The grids are the level's whether or not anything draws them: a level plays the same
    // with a device as without one.
    AllocateFogGrids();
    if (TheTerrainHooks) TheTerrainHooks->FogOfWarMade(*this);
}

void Minimap::OnLevelEnd()
{
    // The grids are remade, all zero, rather than freed: the fog stays allocated but empty at
    // level end.
    AllocateFogGrids();
    pings.RemoveAll();
    if (TheTerrainHooks) TheTerrainHooks->FogOfWarEnded(*this);
}

void Minimap::Release()
{
    picture.reset();
}

void Minimap::AddPing(const Vec3& position, int kind, int entityId, float time)
{
    pings.Add(position, kind, entityId, time, FrameTimer.frameCount);
}

void Minimap::Update()
{
    if (!fog.HasGrids()) return;
    // A frame right after a restore is skipped outright and does not flip the parity.
    if (fogRestored) {
        fogRestored = false;
        return;
    }
    // What the units see is worked out every second frame, and in the first frame after the
    // grids were made.
    if (visibilityDue) UpdateVisibility();
    // The calls go evaluate, skip, evaluate, skip, and so on.
    visibilityDue = !visibilityDue;
}

void Minimap::UpdateVisibility()
{
    // The clear comes before the readiness check, so while the scene is not ready nothing is
    // visible now.
    fog.ClearVisibleNow();
    if (!TheScene.IsReady()) return;
    for (Entity* entity = TheScene.FirstEntity(FOG_SEGMENTS); entity; entity = TheScene.NextEntity())
        if ((entity->flags & SIGHTED) && entity->alignment == ALIGN_PLAYER) RevealAround(entity);
    // Each FirstEntity walk ends with EndIteration, after the last entity.
    TheScene.EndIteration();
}

void Minimap::RevealAround(Entity* entity)
{
    Grid* grid = CurrentGrid();
    if (!entity || !grid || !fog.HasGrids()) return;
    const Vec3 p = entity->GetPosition();
    // A unit is a 1x1 rectangle at its own cell, seeing FOG_UNIT_SIGHT cells.
    int column = -1, row = -1, width = 1, depth = 1;
    float sight = FOG_UNIT_SIGHT;
    FogMarker marker = FOG_MARK_UNIT;
    if (entity->flags & ENTITY_BUILDING) {
        if (IsHiddenBuilding(entity)) return;
        // A building sees from its cell rectangle. Without one it neither marks nor reveals.
        if (!Entity::GetGridRect(entity, &width, &depth, &column, &row)) return;
        sight = FOG_BUILDING_SIGHT;
        marker = FOG_MARK_BUILDING;
    } else {
        // The entity's grid cell takes precedence over its world position; the position is used
        // only when the entity has no cell.
        if (entity->gridCell) {
            column = entity->gridCell->column;
            row = entity->gridCell->row;
        } else if (!grid->WorldToCell(p, &column, &row)) {
            return;
        }
        if (entity->flags & ENTITY_PLAYER) {
            // For example, sight skill 3 gives 7.25 x 1.3 = 9.425 cells.
            sight = FOG_UNIT_SIGHT * (1.0f + FOG_RIG_SIGHT_PER_LEVEL * (float)rigSightSkill);
            marker = FOG_MARK_RIG;
        }
    }
    // If the entity's own cell is on the outer ring, nothing is marked or revealed, even though
    // its sight would reach inner cells.
    if (!fog.IsInner(column, row)) return;
    fog.Mark(column, row, marker);
    fog.Reveal(column, row, width, depth, sight, p, grid->cellSize, grid->offset);
}

bool Minimap::IsPositionVisible(const Vec3& position) const
{
    if (!fogEnabled) return true;
    Grid* grid = CurrentGrid();
    int column = -1, row = -1;
    if (!grid || !fog.HasGrids() || !grid->WorldToCell(position, &column, &row)) return false;
    return fog.IsVisibleNow(column, row);
}

bool Minimap::IsEntityVisible(Entity* entity) const
{
    if (!fogEnabled) return true;
    if (!entity || !fog.HasGrids()) return false;
    Grid* grid = CurrentGrid();
    if (!grid) return false;
    bool seen = false;
    // Agents are judged by their position's cell alone. Buildings and items count as seen if any
    // one of their cells is visible now.
    if (!(entity->flags & (ENTITY_BUILDING | ENTITY_ITEM))) {
        int column = -1, row = -1;
        seen = grid->WorldToCell(entity->GetPosition(), &column, &row) && fog.IsVisibleNow(column, row);
    } else if (entity->gridCell) {
        int steps = 0;
        // The walk of the cell chain stops after MAX_CELL_CHAIN cells.
        for (const GridCell* cell = entity->gridCell; cell && !seen && steps < MAX_CELL_CHAIN;
             cell = cell->next, ++steps)
            seen = fog.IsVisibleNow(cell->column, cell->row);
    } else {
        int width = 0, depth = 0, column = 0, row = 0;
        if (!Entity::GetGridRect(entity, &width, &depth, &column, &row) || width < 1) return false;
        for (int r = row; r < row + depth && !seen; ++r)
            for (int c = column; c < column + width && !seen; ++c) seen = fog.IsVisibleNow(c, r);
    }
    // fogSeenTick is stamped only on a yes, so it keeps the last tick at which the entity was
    // seen.
    if (seen) entity->fogSeenTick = WorldTicks.count;
    return seen;
}

bool Minimap::IsCellVisited(int column, int row) const
{
    if (!fogEnabled) return true;
    // This reads everSeen, so outer cells answer false while the fog is on.
    return fog.IsEverSeen(column, row);
}
