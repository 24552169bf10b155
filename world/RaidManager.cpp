/*
 * Launches and leads timed raids on the player. Update counts down every half second, and once the
 * raid timer has run out, Launch picks a target and a source building. It stores a route of at
 * most two points and spawns a group of raiders stamped with a fresh raid id. While state is 1,
 * Update hands each evaluation to Lead, which walks the group point by point and calls EndRaid
 * once the route is used up or no member is left. All of these share elapsed, raidTimer, state,
 * raidId and the route, and Save, ReadSceneRecord and OnSceneLoaded carry them across a saved
 * scene.
 */
#include "world/RaidManager.h"

#include "campaign/MissionCatalogue.h"
#include "campaign/MissionRecord.h"
#include "campaign/PlayerProfile.h"
#include "host/Log.h"
#include "host/Random.h"
#include "host/System.h"
#include "levelgen/LevelGenerator.h"
#include "mechanics/Game.h"
#include "mechanics/Scene.h"
#include "platform/ConfigFile.h"
#include "platform/RandomUtil.h"
#include "platform/SceneText.h"
#include "terrain/Environment.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Grid.h"
#include "world/GridQueries.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>

// Next raid id to hand out. Ids start at 1, and a raidId of 0 means no raid is being led, so Lead
// does nothing.
int NextRaidId = 1;

namespace {

// Seconds between evaluations; the frames in between only advance the clocks.
constexpr float EVALUATION_PERIOD = 0.5f;
// Horizontal (x/z) distance within which a member counts as having reached the current route
// point.
constexpr float ARRIVAL_DISTANCE = 8.0f;
// Size of the members array in Lead; members past it are neither collected nor led.
constexpr int MAX_MEMBERS = 64;
// The brain's mode while it fights.
constexpr int BRAIN_ATTACKING = 1;

// Raider kinds for a non-nest source, taken in turn by spawn index: the first raider is always the
// first kind, and the tenth starts the cycle again.
const char* const RAIDER_TYPES[] = {"scav_melee",  "scav_small",  "scav_leader", "scav_brute",     "scav_flamer",
                                    "scav_boss_a", "scav_boss_b", "scav_boss_c", "scav_superMelee"};
// Extra raiders by strength, indexed 0 to 10 once Launch has clamped the strength.
const int GROUP_BONUS[11] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3};

// where is a fixed tag of the call site, printed with the out-of-range route count.
void LogRouteCount(int where, int count)
{
    Log("ERROR: AIManager (%d) path count = %d\n", where, count);
}

// First entity of the unit segment flagged as the player, or null when there is none, which leaves
// the default target in place.
Entity* PlayerRig()
{
    for (Scene::Node* node = TheScene.FirstInList(SEGMENT_UNIT); node; node = TheScene.NextInList(node))
        if (node->value && (node->value->flags & ENTITY_PLAYER)) return node->value;
    return nullptr;
}

// Each qualifying building of the segment equally likely: the n-th replaces the choice when
// rand() % n is 0.
template <class Qualifies>
Building* PickBuilding(int segment, Qualifies qualifies)
{
    Building* chosen = nullptr;
    int n = 0;
    for (Scene::Node* node = TheScene.FirstInList(segment); node; node = TheScene.NextInList(node)) {
        Entity* entity = node->value;
        if (!entity || !(entity->flags & ENTITY_BUILDING) || !entity->IsAlive()) continue;
        Building* building = static_cast<Building*>(entity);
        // Buildings without a definition are dropped before the predicate is called, so a
        // predicate may read definition without a check.
        if (!building->definition || !qualifies(building)) continue;
        ++n;
        if (Rand() % n == 0) chosen = building;
    }
    // Null when no building qualifies.
    return chosen;
}

}  // namespace

// True when the lowest bit of Rand() is clear.
bool CoinFlip()
{
    return (Rand() & 1) == 0;
}

// Also clears the stored route points; ResetTimers only sets their count back to 0.
void AIManager::Reset()
{
    ResetTimers();
    for (Vec3& point : points) point = Vec3();
}

void AIManager::ResetTimers()
{
    // The first evaluation comes half a second in, and the raid timer is left unset so that
    // evaluation computes it from the difficulty.
    tick = EVALUATION_PERIOD;
    elapsed = 0.0f;
    raidTimer = RAID_TIMER_UNSET;
    state = 0;
    reserved = 0;
    pointCount = 0;
    raidId = 0;
    launchSecond = 0;
    // The manager runs again after a reset, whatever active was before.
    active = 1;
}

void AIManager::Update(float dt)
{
    if (!active) return;
    tick -= dt;
    // elapsed keeps growing while a raid is led. Launch and EndRaid both set it back to 0, so the
    // next raid waits a full raidTimer counted from the end of the last one.
    elapsed += dt;
    // A long frame still yields a single evaluation, not one for each missed period.
    if (tick > 0.0f) return;
    tick = EVALUATION_PERIOD;

    const PlayerProfile* profile = GetPlayerProfile();
    int playerLevel = profile ? profile->level : 0;
    int seconds = MissionTime > 0.0f ? (int)MissionTime : 0;
    int minutes = seconds / 60;
    int second = seconds - 60 * minutes;
    int difficulty = Config ? Config->Difficulty : 1;
    const MissionRecord* mission = MissionCatalogue::GetCurrentMission();
    int missionLevel = mission ? mission->level : 0;

    bool timerJustSet = false;
    if (raidTimer < 0.0f) {
        // A negative raidTimer means unset. It becomes (5 − difficulty) minutes, plus one more
        // minute for a player below level 1; difficulty 1 and level 0 give 240 + 60 = 300 s. Only
        // this first timer carries the extra minute, because Launch sets the plain one.
        raidTimer = (float)(5 - difficulty) * 60.0f + (playerLevel < 1 ? 60.0f : 0.0f);
        timerJustSet = true;
    }
    // While a raid is out, the timer is not checked; only Lead decides when the raid ends.
    if (state == 1) {
        Lead();
        return;
    }
    if (elapsed < raidTimer) return;
    Launch(minutes, second, difficulty, playerLevel, missionLevel, timerJustSet);
}

void AIManager::Launch(int minutes, int second, int difficulty, int playerLevel, int missionLevel, bool timerJustSet)
{
    // The clock and timer restart before a source is sought, so a launch that finds no source
    // still waits a full raidTimer before trying again.
    elapsed = 0.0f;
    pointCount = 0;
    raidTimer = (float)(5 - difficulty) * 60.0f;

    Vec3 target;
    if (Entity* rig = PlayerRig()) target = rig->GetPosition();
    // A randomly picked qualifying resource building wins over the player's rig, and the rig wins
    // over a default Vec3.
    if (Building* building = PickBuilding(SEGMENT_BUILDING, [](Building* b) {
            const BuildItem* d = b->definition;
            return (d->flags & BUILD_RESOURCE_DROP) || ((d->flags & BUILD_RESOURCE) && d->resourcePower > 0);
        }))
        target = building->GetPosition();

    const Environment* environment = Environment::GetCurrent();
    bool moon = environment && StrICmp(environment->name, "moon") == 0;
    // A source is a dropship, matched by name, or a creature nest when the environment is not the
    // moon. A turret under 500 max health is never a source, even if it also qualifies.
    Building* source = PickBuilding(SEGMENT_ENEMY_BUILDING, [moon](Building* b) {
        const BuildItem* d = b->definition;
        if ((d->flags & BUILD_TURRET) && b->GetMaxHealth() < 500.0f) return false;
        return strcmp(b->name, "Scavenger_dropship") == 0 || (!moon && (d->flags & BUILD_CREATURE_NEST));
    });
    if (!source) return;
    // A creature nest that is not the dropship sends a single raider of its own spawn type.
    bool nest = (source->definition->flags & BUILD_CREATURE_NEST) && strcmp(source->name, "Scavenger_dropship") != 0;
    Vec3 from = source->GetPosition();

    state = 1;
    launchSecond = second;
    if (pointCount != 0) LogRouteCount(366, pointCount);
    // The route is stored backwards. points[0] is the target, and a crossing, when found, goes
    // after it, so the group walks to the last point first and Lead works down to index 0.
    points[pointCount++] = target;
    Vec3 crossing;
    if (TheLevelGenerator.FindCrossing(from, target, &crossing)) points[pointCount++] = crossing;
    if (pointCount < 0 || pointCount > 2) {
        LogRouteCount(393, pointCount);
        return;
    }
    Vec3 waypoint = points[pointCount - 1];
    raidId = NextRaidId++;

    // Example: player level 3 and mission level 4 give strength 3. At difficulty 2, a raid not
    // launched on a freshly set timer gets 1 + 2 + GROUP_BONUS[3] = 4 raiders. Strength 0 adds
    // nothing for difficulty, and a nest overrides everything to 1.
    int strength = std::clamp((playerLevel + missionLevel) / 2, 0, 10);
    int size = 1;
    if (strength >= 1) size += difficulty;
    if (!timerJustSet) size += GROUP_BONUS[strength];
    if (nest) size = 1;

    bool wheelerMade = false;
    for (int i = 0; i < size; ++i) {
        int tier = missionLevel;
        // Past minute 4, a raider goes one tier up when RandomInt(0, minutes / 3) is not 0.
        if (minutes > 4 && RandomInt(0, minutes / 3) > 0) ++tier;
        Vec3 cell;
        // A raider with no free cell near the source is skipped, not retried, so a raid can come
        // out smaller than size.
        if (!FindFreeCellNear(&cell, source, target, 0.0f, nullptr)) continue;

        Agent* raider = nullptr;
        if (nest) {
            char name[96];
            snprintf(name, sizeof name, "%s_raider", source->definition->spawnType);
            raider = TheScene.CreateAgent(name, false);
            // The nest first tries a type named after its spawn type with a _raider suffix, and
            // only then the spawn type itself.
            if (!raider && (raider = TheScene.CreateAgent(source->definition->spawnType, false))) {
                // A nest without raiders of its own sends one of its brood, larger and tougher.
                float grown = raider->scale + 0.2f;
                // factor rescales the first three entries of the matrix's first three rows in step
                // with the new scale; for example, scale 1.0 becomes 1.2 and each entry is
                // multiplied by 1.2. A scale of 0 leaves the matrix unchanged rather than dividing
                // by zero.
                float factor = raider->scale > 0.0f ? grown / raider->scale : 1.0f;
                raider->scale = grown;
                for (float* row : {&raider->world._11, &raider->world._21, &raider->world._31})
                    for (int k = 0; k < 3; ++k) row[k] *= factor;
                raider->SetHealth(3.0f * raider->GetMaxHealth());
            }
        } else {
            const char* type = RAIDER_TYPES[i % 9];
            // When Rand() % 5 is 0, the raider becomes an air probe instead. Above mission level
            // 4, a coin flip may make it the raid's only wheeler.
            if (Rand() % 5 + 1 == 1) {
                type = "scav_air_probe";
                if (missionLevel > 4 && !wheelerMade && CoinFlip()) {
                    type = "scav_wheeler";
                    wheelerMade = true;
                }
            }
            raider = TheScene.CreateAgent(type, false);
        }
        if (!raider) continue;

        raider->flags |= ENTITY_PLACED;
        Vec3 position = cell;
        // The raider stands on the terrain surface at the free cell's x and z.
        position.y = TheTerrain.GetHeight(position);
        raider->SetPosition(position);
        // A raider the scene does not take is given neither the raid's id nor its route.
        if (!TheScene.AddEntity(raider)) continue;
        raider->ClaimGridCell(position);
        raider->classWord |= AGENT_CLASS_RAIDER;
        // groupId ties the raider to this raid; Lead finds members only through it.
        raider->groupId = raidId;
        // Made this frame: it settles first, then takes up the point waiting in its queue.
        raider->moveQueue.Clear();
        raider->moveQueue.Push(waypoint);
        // Each tier adds 20% over max health; tier 2, for example, starts at 1.4 × max health,
        // before the difficulty scaling is applied.
        raider->SetHealth(raider->GetMaxHealth() * (1.0f + 0.2f * (float)tier));
        ScaleEnemyForDifficulty(raider);
        raider->botLevel = tier;
    }
}

void AIManager::EndRaid()
{
    // state 0 returns Update to waiting on raidTimer, which keeps the value Launch gave it. The
    // raiders keep their groupId.
    raidId = 0;
    elapsed = 0.0f;
    state = 0;
}

void AIManager::Lead()
{
    // No raid id means there is nothing to lead.
    if (raidId <= 0) return;
    Agent* members[MAX_MEMBERS];
    int count = 0;
    bool busy = false;
    // Members are found anew at each evaluation in the enemy unit, enemy air unit and enemy
    // building segments, and dead ones drop out.
    for (int segment : {SEGMENT_ENEMY_UNIT, SEGMENT_ENEMY_AIR_UNIT, SEGMENT_ENEMY_BUILDING})
        for (Scene::Node* node = TheScene.FirstInList(segment); node && count < MAX_MEMBERS;
             node = TheScene.NextInList(node)) {
            Entity* entity = node->value;
            if (!entity || !(entity->flags & ENTITY_AGENT) || !entity->IsAlive()) continue;
            Agent* agent = static_cast<Agent*>(entity);
            if (agent->groupId != raidId) continue;
            // On the move (or about to be, with a point waiting) or fighting.
            if (agent->HasStanceBits() || !agent->moveQueue.IsEmpty() || agent->CurrentAiMode() == BRAIN_ATTACKING) busy = true;
            members[count++] = agent;
        }
    if (count == 0) {
        EndRaid();
        return;
    }
    // One busy member holds the whole group, so nobody is sent on until all have stopped.
    if (busy) return;
    // A raid with no route left ends.
    if (pointCount == 0) {
        EndRaid();
        return;
    }
    if (pointCount < 0 || pointCount > 2) {
        LogRouteCount(664, pointCount);
        return;
    }
    Vec3 waypoint = points[pointCount - 1];
    bool sent = false;
    // Only members still farther than ARRIVAL_DISTANCE from the point are sent. If any is sent,
    // the group waits another evaluation.
    for (int i = 0; i < count; ++i) {
        Vec3 at = members[i]->GetPosition();
        float dx = at.x - waypoint.x, dz = at.z - waypoint.z;
        if (std::sqrt(dx * dx + dz * dz) > ARRIVAL_DISTANCE) {
            members[i]->MoveTo(waypoint, true);
            sent = true;
        }
    }
    if (sent) return;
    // All members have arrived, so the last point is dropped. With two points, arriving at the
    // crossing (points[1]) leads on to the target (points[0]); arriving at the target empties the
    // route and ends the raid.
    --pointCount;
    if (pointCount < 0 || pointCount > 2) {
        LogRouteCount(694, pointCount);
        return;
    }
    if (pointCount == 0) {
        EndRaid();
        return;
    }
    waypoint = points[pointCount - 1];
    // Every member, arrived or not, is ordered to the next point.
    for (int i = 0; i < count; ++i) members[i]->MoveTo(waypoint, true);
}

void AIManager::Save(FILE* file)
{
    // Writes one AIManagerData line, then one AIManagerPath line per route point up to
    // RAID_POINTS; ReadSceneRecord expects them in this order.
    if (!file) return;
    SceneText out(file);
    // Whole: the raids' clock and route go on from the very tenth of a second they stood at.
    const float clocks[] = {tick, elapsed, raidTimer};
    out.Exacts("AIManagerData\t\t", clocks, 3, "   ").Int(state).Text("  ").Int(reserved).Text("   ").Int(raidId);
    out.Char(' ').Int(launchSecond).Char(' ').Int(active ? 1 : 0).Char('\n');
    for (int i = 0; i < pointCount && i < RAID_POINTS; ++i) {
        const float point[] = {points[i].x, points[i].y, points[i].z};
        out.Exacts("AIManagerPath\t\t", point, 3, "\n");
    }
}

bool AIManager::ReadSceneRecord(const char* keyword, SceneRecordInput& in)
{
    if (StrICmp(keyword, "AIManagerData") == 0) {
        // Fields are read in order, and reading stops at the first one that fails, so later fields
        // keep their current values. active becomes 1 for any non-zero value.
        int on = active;
        (void)(in.Float(&tick) && in.Float(&elapsed) && in.Float(&raidTimer) && in.Int(&state) && in.Int(&reserved) &&
            in.Int(&raidId) && in.Int(&launchSecond) && in.Int(&on));
        active = on != 0 ? 1 : 0;
        // The route is rebuilt from the AIManagerPath lines that follow.
        pointCount = 0;
        return true;
    }
    if (StrICmp(keyword, "AIManagerPath") == 0) {
        Vec3 point;
        // A point is kept only when all three coordinates are read.
        bool whole = in.Float(&point.x) && in.Float(&point.y) && in.Float(&point.z);
        // The route never holds more than its eight points, whatever the file says.
        if (whole && pointCount < RAID_POINTS) points[pointCount++] = point;
        // Both keywords are claimed even when their numbers are bad; any other keyword returns
        // false and is left to other readers.
        return true;
    }
    return false;
}

void AIManager::OnSceneLoaded()
{
    // Raiders read back keep their raid's id: a new raid must not take it and adopt them.
    int highest = raidId;
    for (int segment : {SEGMENT_ENEMY_UNIT, SEGMENT_ENEMY_AIR_UNIT, SEGMENT_ENEMY_BUILDING})
        for (Scene::Node* node = TheScene.FirstInList(segment); node; node = TheScene.NextInList(node)) {
            Entity* entity = node->value;
            if (entity && (entity->flags & ENTITY_AGENT)) highest = std::max(highest, static_cast<Agent*>(entity)->groupId);
        }
    // NextRaidId only ever rises here.
    if (NextRaidId <= highest) NextRaidId = highest + 1;
}
