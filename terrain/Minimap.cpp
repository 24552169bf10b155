// What the minimap makes of the world: which entities get a dot, an icon or nothing, how far
// the player's radars reach, and the enemies they mark as seen. No device: the picture that
// shows them is the interface's (interface/MinimapWidget.h).
#include "terrain/Minimap.h"

#include "mechanics/Scene.h"
#include "platform/Timer.h"
#include "world/Agent.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Item.h"

#include <cmath>

namespace {

// Radar circles past this count are not gathered, because the scan of the player's lists stops
// once the array is full, so any further radar marks nothing.
constexpr int MAX_RADAR_CIRCLES = 64;

// The entity kinds that may get a mark at all; anything else shows only when it is a static object
// of interest (see ClassifyForMinimap).
constexpr uint32_t MAPPED = ENTITY_AGENT | ENTITY_ITEM | ENTITY_BUILDING | ENTITY_RESOURCE | ENTITY_FUEL;

bool IsHidden(Entity* entity)
{
    return (entity->flags & ENTITY_BUILDING) && (static_cast<Building*>(entity)->stateFlags & BUILDING_PREVIEW);
}

bool CarriesRadar(Entity* entity)
{
    // Only the agent's equipped items count, and any one with the radar upgrade gives radar; an
    // agent with no equipment array has none.
    if (!(entity->flags & ENTITY_AGENT)) return false;
    Agent* agent = static_cast<Agent*>(entity);
    for (int i = 0; agent->equipment && i < agent->equipmentCount; ++i) {
        Item* item = agent->equipment[i].item;
        if (item && (item->upgradeFlags & ITEM_UPGRADE_RADAR)) return true;
    }
    return false;
}

bool IsRadarBuilding(Entity* entity)
{
    // A radar building needs a definition with the radar flag and must not be a preview; its build
    // state is left to the caller, and MarkRadarContacts wants it ready.
    if (!(entity->flags & ENTITY_BUILDING) || IsHidden(entity)) return false;
    const BuildItem* definition = static_cast<Building*>(entity)->definition;
    return definition && (definition->flags & BUILD_RADAR);
}

bool UnderPowered()
{
    return TheScene.power.IsShort();
}

struct RadarCircle {
    Vec3 centre;
    float range;
};

}  // namespace

Entity* FindPlayerRig()
{
    if (!TheScene.IsReady()) return nullptr;
    // Ground units are searched before air units, and the first entity with the player flag is the
    // rig.
    for (int segment : {SEGMENT_UNIT, SEGMENT_AIR_UNIT})
        for (Scene::Node* node = TheScene.FirstInList(segment); node; node = TheScene.NextInList(node))
            if (node->value && (node->value->flags & ENTITY_PLAYER)) return node->value;
    return nullptr;
}

MinimapMark ClassifyForMinimap(const Minimap& minimap, Entity* e, int tick, bool showObjectiveIcons)
{
    if (!e) return MINIMAP_NOTHING;
    const bool interesting = (e->flags & ENTITY_OBJECT_OF_INTEREST) != 0;
    // An objective's own object (a beacon, a relic) is neither unit nor building, and it is
    // what the player came for: it shows with the rest, until it is dealt with.
    if (!(e->flags & MAPPED) && !(interesting && (e->flags & ENTITY_STATIC))) return MINIMAP_NOTHING;
    // The checks run in order and the first that decides wins; a dead object of interest vanishes
    // before anything else is asked.
    if (interesting && !e->IsAlive()) return MINIMAP_NOTHING;
    const bool player = e->alignment == ALIGN_PLAYER;
    // Entities that are not the player's, apart from resources and fuel, need a sighting in this
    // very tick, which the fog or MarkRadarContacts writes as fogSeenTick; one last seen a tick
    // earlier shows nothing.
    if (!player && !(e->flags & (ENTITY_RESOURCE | ENTITY_FUEL)) && e->fogSeenTick != tick && !interesting)
        return MINIMAP_NOTHING;
    if ((e->flags & ENTITY_ITEM) && !player && !interesting) return MINIMAP_NOTHING;
    // Fuel that was never seen, never discovered and is not visible now stays hidden while fog is
    // on; asking IsEntityVisible here also notes the sighting.
    if ((e->flags & ENTITY_FUEL) && e->fogSeenTick < 0 && !e->discovered && minimap.IsFogEnabled() &&
        !minimap.IsEntityVisible(e))
        return MINIMAP_NOTHING;
    // A quiet enemy building stays off the map, unless the player is sent to destroy it.
    if ((e->flags & ENTITY_BUILDING) && e->alignment == ALIGN_ENEMY && !interesting) {
        const BuildItem* definition = static_cast<Building*>(e)->definition;
        if (definition && (definition->flags & BUILD_NO_AUTO_ATTACK)) return MINIMAP_NOTHING;
    }
    // Objects of interest are settled before alignment, so an objective enemy building gets the
    // icon, or nothing when icons are off, and never a dot.
    if (interesting) return showObjectiveIcons ? MINIMAP_OBJECTIVE_ICON : MINIMAP_NOTHING;
    if (e->flags & ENTITY_PLAYER) return MINIMAP_NOTHING;
    if (player || e->alignment == ALIGN_FRIENDLY) return MINIMAP_DOT_FRIENDLY;
    if (e->alignment == ALIGN_ENEMY) return MINIMAP_DOT_ENEMY;
    if (e->flags & ENTITY_FUEL) return MINIMAP_DOT_FUEL;
    if (e->flags & ENTITY_RESOURCE)
        return (e->flags & ENTITY_RESOURCE_REVEALED) ? MINIMAP_DOT_RESOURCE : MINIMAP_NOTHING;
    return MINIMAP_DOT_NEUTRAL;
}

float MinimapRadarRange(Entity* e, bool underPowered, bool overUnitControl)
{
    // A radar building reaches 100, or 50 when underpowered. A radar-class agent, or a rig
    // carrying a radar item, reaches 50. A non-rig radar agent reaches 25 under unit control.
    // Anything else, or anything not the player's, reaches 0.
    if (!e || e->alignment != ALIGN_PLAYER) return 0.0f;
    if (e->flags & ENTITY_BUILDING) return IsRadarBuilding(e) ? (underPowered ? 50.0f : 100.0f) : 0.0f;
    if (!(e->flags & ENTITY_AGENT)) return 0.0f;
    const bool rig = (e->flags & ENTITY_PLAYER) != 0;
    const bool radar = (static_cast<Agent*>(e)->classWord & AGENT_CLASS_RADAR) || (rig && CarriesRadar(e));
    if (!radar) return 0.0f;
    return overUnitControl && !rig ? 25.0f : 50.0f;
}

void Minimap::MarkRadarContacts()
{
    if (!TheScene.IsReady()) return;
    RadarCircle circles[MAX_RADAR_CIRCLES];
    int count = 0;
    Entity* rig = FindPlayerRig();
    // Here the rig counts only through a carried radar item, not through its class word.
    if (rig && CarriesRadar(rig)) circles[count++] = {rig->GetPosition(), 50.0f};
    const bool underPowered = UnderPowered();
    // Further radars come only from the air-unit and building lists, and a building counts only
    // once it is ready.
    for (int segment : {SEGMENT_AIR_UNIT, SEGMENT_BUILDING})
        for (Scene::Node* node = TheScene.FirstInList(segment); node && count < MAX_RADAR_CIRCLES;
             node = TheScene.NextInList(node)) {
            Entity* e = node->value;
            if (!e || e->alignment != ALIGN_PLAYER) continue;
            if ((e->flags & ENTITY_AGENT) && (static_cast<Agent*>(e)->classWord & AGENT_CLASS_RADAR))
                circles[count++] = {e->GetPosition(), 50.0f};
            else if (IsRadarBuilding(e) && static_cast<Building*>(e)->buildState == BUILD_STATE_READY)
                circles[count++] = {e->GetCenter(), underPowered ? 50.0f : 100.0f};
        }
    // Without any radar no enemy can be marked.
    if (count == 0) return;
    const int tick = WorldTicks.count;
    for (int segment : {SEGMENT_ENEMY_UNIT, SEGMENT_ENEMY_AIR_UNIT, SEGMENT_ENEMY_BUILDING})
        for (Scene::Node* node = TheScene.FirstInList(segment); node; node = TheScene.NextInList(node)) {
            Entity* e = node->value;
            // Enemies already seen in this tick need no test, and the player's own are skipped.
            if (!e || e->alignment == ALIGN_PLAYER || e->fogSeenTick == tick) continue;
            Vec3 p = e->GetPosition();
            for (int i = 0; i < count; ++i) {
                const RadarCircle& c = circles[i];
                // Only x and z count, so height is ignored. The box test turns most far enemies
                // away before the square: with range 50, dx 40 and dz 40 pass the box, but 3200 >
                // 2500 leaves them unmarked.
                float dx = p.x - c.centre.x, dz = p.z - c.centre.z;
                if (std::fabs(dx) > c.range || std::fabs(dz) > c.range) continue;
                if (dx * dx + dz * dz <= c.range * c.range) {
                    // One circle is enough, and the fogSeenTick written here meets
                    // ClassifyForMinimap's test for this tick.
                    e->fogSeenTick = tick;
                    break;
                }
            }
        }
}
