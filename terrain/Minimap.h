#pragma once
// The fog of war as the world keeps it, and what the minimap makes of the world.
//
// The fog of war (FogOfWar.cpp) decides what the player sees. Its grids (terrain/FogOfWar.h)
// are rebuilt from the player's units, buildings and items on every second frame of the game's
// update, drawn or not; the entities, objectives, events, orders, saves and the checksum read
// them. Entities ask it whether the player sees them. The visited-map file
// (terrain/VisitedMap.h) keeps the markers of a saved game; the alert pings
// (terrain/MinimapPings.h) are the list the world adds to when a player unit is hit.
//
// The pictures the fog is shown by (the targets the terrain and effect shaders sample, the
// sight stamps, the ground from above) are the drawing's (drawing/FogDrawing.h), and the HUD's
// minimap is the interface's (interface/MinimapWidget.h). The world tells them what they follow
// through TheTerrainHooks (a level's fog made, a level ended, markers read from a file); the
// drawing keeps its pictures with the fog (picture), and they go with it. Without a drawing
// side (the verifier, the simulation's tests) the grids and the queries work the same.
//
// Main thread only.
#include "host/Maths.h"
#include "terrain/FogOfWar.h"
#include "terrain/MinimapPings.h"
#include "terrain/TerrainHooks.h"

#include <memory>

class Entity;

// What the minimap makes of an entity in its picture.
enum MinimapMark : int {
    MINIMAP_NOTHING,
    MINIMAP_OBJECTIVE_ICON,
    MINIMAP_DOT_FRIENDLY,  // the player's and his friends'
    MINIMAP_DOT_ENEMY,
    MINIMAP_DOT_FUEL,
    MINIMAP_DOT_RESOURCE,
    MINIMAP_DOT_NEUTRAL,
};

class Minimap;

// What the picture shows of an entity (the fog's and the radars' sightings are read from its
// fog-seen tick: seen now is seen in the world's latest tick).
MinimapMark ClassifyForMinimap(const Minimap& minimap, Entity* entity, int tick, bool showObjectiveIcons);
// The radar range drawn around a player entity; 0 for one without radar.
float MinimapRadarRange(Entity* entity, bool underPowered, bool overUnitControl);
// The player's rig: the entity of his ground or air units that carries the player flag; none
// without a level.
Entity* FindPlayerRig();

class Minimap {
public:
    Minimap() = default;
    ~Minimap();
    Minimap(const Minimap&) = delete;
    Minimap& operator=(const Minimap&) = delete;

    // ---- The fog of war (FogOfWar.cpp)
    // At every level start: the grids for the level, and the drawing told (FogOfWarMade).
    void CreateFogOfWar();
    // The grids for the current level's grid size, all zero.
    void AllocateFogGrids();
    // Once a frame from the game's update, drawn or not: the grids of what the player's
    // units see, which the entities, objectives and events read.
    void Update();
    void UpdateVisibility();
    void RevealAround(Entity* entity);
    // True while fog is off.
    bool IsPositionVisible(const Vec3& position) const;
    // Also notes the frame in which the fog saw the entity.
    bool IsEntityVisible(Entity* entity) const;
    bool IsCellVisited(int column, int row) const;
    // A level ended: the grids and the pings cleared, and the drawing told (FogOfWarEnded).
    void OnLevelEnd();
    void SetFogEnabled(bool on) { fogEnabled = on; }
    bool IsFogEnabled() const { return fogEnabled; }
    // The drawing's pictures of the fog let go, before the device goes.
    void Release();
    // The radars' sightings: the enemies within reach of a player radar count as seen in the
    // world's latest tick (their fog-seen tick), as the minimap's picture shows them.
    void MarkRadarContacts();

    // ---- The visited-map file (VisitedMap.cpp)
    // The markers beside a saved game: the name's extension becomes ".vis". False (logged)
    // when the file cannot be written.
    bool SaveVisited(const char* name);
    // Missing files change nothing; a file of any length fills at most the grid, and the
    // drawing is told (VisitedMarksRead).
    bool LoadVisited(const char* name);

    // ---- Pings
    void AddPing(const Vec3& position, int kind, int entityId, float time);

    // ---- State
    FogGrids fog;
    PingList pings;
    bool fogEnabled = true;
    bool visibilityDue = true;  // the grids are worked out at the next update
    // A saved level's fog put back as it stood, its next evaluation where the save had it: the
    // level's stand-up (its first frame's tick of nothing) leaves it so.
    bool fogRestored = false;
    // The player's sight skill level: the rig sees farther with each.
    int rigSightSkill = 0;
    // The drawing's pictures of this fog (drawing/FogDrawing.h), made by its answer to
    // FogOfWarMade; none without a drawing side or a device.
    std::unique_ptr<DrawingKeep> picture;
};

extern Minimap TheMinimap;
