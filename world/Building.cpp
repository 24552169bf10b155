/*
 * Runs each building once per world step. Update settles a newly placed building on the terrain.
 * Then, each time the tick timer passes 0.1 s (restarted at a random jitter), Update either
 * advances construction or, once the building is ready, runs the behaviours its definition's flags
 * choose. On completion the building adds its power supply or demand and its unit control to the
 * shared ledgers and remembers exactly what it added, so that destruction takes back the same
 * amounts. Damage, death and firing go through Entity's versions, with building-specific scaling,
 * alerts, debris and explosions.
 */
#include "world/Building.h"
#include "host/SteadyMath.h"

#include "campaign/PlayerProfile.h"
#include "mechanics/Game.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "platform/RandomUtil.h"
#include "platform/SoundManager.h"
#include "platform/Timer.h"
#include "render/IndexedMesh.h"
#include "terrain/Minimap.h"
#include "terrain/MinimapPings.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/AgentCombat.h"
#include "world/BuildItem.h"
#include "world/Effects.h"
#include "world/Grid.h"
#include "world/GridQueries.h"
#include "world/MissionHooks.h"
#include "world/ProjectileSystem.h"
#include "world/WeaponDef.h"
#include "world/WorldQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

// When set, Construct finishes any building on its next tick whatever its progress.
bool InstantBuild = false;
// The step count of the last "under attack" alert; starting far below zero lets the first alert
// through at once.
int BuildingAlertFrame = -100000;
float FabricatorMessageCountdown = 0.0f;

namespace {

// Behaviours run once every 0.1 s of world time or more; the timer restarts at a random 0..0.05 s
// so buildings spread their ticks over different steps.
constexpr float TICK_LENGTH = 0.1f;
constexpr float TICK_JITTER = 0.05f;
constexpr int ALERT_FRAMES = 600;  // the world's ticks: a minute of play
constexpr float DEGREES_PER_RADIAN = 57.2957763671875f;

void PlaySoundNamed(const char* name)
{
    // Does nothing when there is no sound manager or the name is empty.
    if (SoundMgr && name && *name) SoundMgr->PlaySound(name);
}

// The debris kinds a building's fall throws, by its material.
constexpr int DEBRIS_OF_BIO = 0;
constexpr int DEBRIS_OF_ROCK = 3;
constexpr int DEBRIS_OF_PLANT = 4;
constexpr int DEBRIS_OF_BUILDING = 5;
constexpr int DEBRIS_OF_WOOD = 6;

void CountStatistic(const char* name)
{
    if (TheCombatHooks) TheCombatHooks->CountStatistic(name);
}

bool IsGenerator(const BuildItem* definition)
{
    // A generator is a resource building with positive power output; settling and destruction
    // refresh its neighbours' power.
    return definition && (definition->flags & BUILD_RESOURCE) && definition->resourcePower > 0;
}

}  // namespace

// The muzzle offset from the building's origin before turning: 3 up and 4 along +z at heading 0.
const Vec3 TURRET_MUZZLE(0.0f, 3.0f, 4.0f);

bool PowerIsShort()
{
    return TheScene.power.IsShort();
}

// buildQueue is nulled before ResetOwn because ResetOwn deletes it.
Building::Building() : buildQueue(nullptr)
{
    ResetOwn();
}

Building::~Building()
{
    // The agents a spawn point made outlive it: they forget their owner.
    for (PooledList<Entity*>::Node* node = agents.head; node; node = node->next) {
        // Only agents still pointing back at this building are detached; the others keep their
        // spawner.
        Agent* agent = node->value && (node->value->flags & ENTITY_AGENT) ? static_cast<Agent*>(node->value) : nullptr;
        if (agent && agent->spawner.entity == this) agent->spawner.Clear();
    }
    delete buildQueue;
}

void Building::Reset()
{
    // ResetOwn runs after Entity::Reset, so the building's flag and fields are set last.
    Entity::Reset();
    ResetOwn();
}

void Building::ResetOwn()
{
    flags |= ENTITY_BUILDING;
    stateFlags = 0;
    buildState = BUILD_STATE_READY;
    definition = nullptr;
    actionTimer = 0.0f;
    buildProgress = 0.0f;
    ventTimer = 0.0f;
    researchTimer = 0.0f;
    researchKind = 0;
    recycleTimer = 0.0f;
    chosenUpgrades = 0;
    upgradeTotalTime = 0.0f;
    headAngle = 0.0f;
    phaseAngle = 0.0f;
    bobOffset = 0.0f;
    linkedEntity.Clear();
    attachedEntity.Clear();
    agents.Init(BUILDING_AGENT_NODES);
    spawnedTotal = 0;
    productionTimer = 0.0f;
    // Drops any queue left from earlier; EnsureBuildQueue makes a new one on demand.
    delete buildQueue;
    buildQueue = nullptr;
    rallyPoint = Vec3();
    suppliedPower = 0.0f;
    addedDemand = 0.0f;
    providedUnitControl = 0;
    completed = false;
    tickTimer = 0.0f;
    tickJitter = 0.0f;
    lastUpdateFrame = -1;
}

PooledList<AgentType*>* Building::EnsureBuildQueue()
{
    // Made on first use; if the pool cannot be sized, the queue is freed and null is returned, so
    // callers must test the result.
    if (!buildQueue) {
        buildQueue = new (std::nothrow) PooledList<AgentType*>();
        if (buildQueue && !buildQueue->Init(BUILD_QUEUE_NODES)) {
            delete buildQueue;
            buildQueue = nullptr;
        }
    }
    return buildQueue;
}

// ---- Construction and power

float Building::RequiredBuildTime() const
{
    float time = definition ? definition->buildTime : 0.0f;
    int level = GetBestResearchLevel(4);
    // Each research level cuts 20% of the base time: a 10 s build at level 2 gives 10 - 2*10*0.2 =
    // 6 s, and level 5 would reach zero.
    return time - (float)level * time * 0.2f;
}

float Building::GetTypeRadius() const
{
    // Missile turrets reach 22, electric, flame and acid turrets 18, and everything else 20,
    // including a building with no definition.
    int type = definition ? definition->weapon : 0;
    if (type == WEAPON_MISSILE) return 22.0f;
    if (type == WEAPON_ELECTRIC || type == WEAPON_FLAME || type == WEAPON_ACID) return 18.0f;
    return 20.0f;
}

int Building::PowerNodeLevel() const
{
    return GetPowerLevel(this);
}

float Building::ScaledTick(float t) const
{
    if (PowerIsShort()) t *= 0.5f;
    int level = PowerNodeLevel();
    // Short power halves the tick, then each power-node level adds 10%: t = 0.1 with short power
    // at level 2 gives 0.05 + 2*0.05*0.1 = 0.06.
    if (level > 0) t += (float)level * t * 0.1f;
    return t;
}

bool Building::GetGridFootprint(int* x0, int* y0, int* x1, int* y1)
{
    // What the level lays out keeps the cells it was laid out on.
    if (!definition || !(definition->flags & BUILD_PLAYER_CAN_BUILD)) return Entity::GetGridFootprint(x0, y0, x1, y1);
    IntRect cells{};
    // Player-buildable buildings take their cells from the mesh at the current position, yaw and
    // scale.
    const bool found = GetBuildingFootprintCells(&cells, mesh, GetPosition(), yaw, scale);
    return GiveFootprint(found, cells, x0, y0, x1, y1);
}

void Building::GetFootprintBounds(Vec3* min, Vec3* max)
{
    // min and max start inverted at ±1000 so the first cell replaces both; with no grid or no
    // cells they stay that way.
    if (min) *min = Vec3(1000.0f, 1000.0f, 1000.0f);
    if (max) *max = Vec3(-1000.0f, -1000.0f, -1000.0f);
    Grid* grid = CurrentGrid();
    int width = 1, depth = 1, column, row;
    if (!grid) return;
    // An add-on takes only the one cell under its position; other buildings take their grid
    // rectangle of width by depth.
    if (definition && (definition->flags & BUILD_ADD_ON)) {
        if (!grid->WorldToCell(GetPosition(), &column, &row)) return;
    } else if (!Entity::GetGridRect(this, &width, &depth, &column, &row)) {
        return;
    }
    // The cells are occupied even when no bounds are asked for, which is how Settle registers the
    // footprint.
    grid->OccupyCells(this, column, row, column + width - 1, row + depth - 1);
    if (!min && !max) return;
    int links = 0;
    // Walks the cell chain on gridCell, at most MAX_CELL_CHAIN links; each cell spans cellSize in
    // x and z, flattened to the building's height.
    for (const GridCell* cell = gridCell; cell && links < MAX_CELL_CHAIN; cell = cell->next, ++links) {
        Vec3 corner = grid->CellToWorld(cell->column, cell->row);
        Vec3 far = corner + Vec3(grid->cellSize, 0.0f, grid->cellSize);
        Vec3 position = GetPosition();
        corner.y = far.y = position.y;
        if (min) *min = Vec3(std::min(min->x, corner.x), std::min(min->y, corner.y), std::min(min->z, corner.z));
        if (max) *max = Vec3(std::max(max->x, far.x), std::max(max->y, far.y), std::max(max->z, far.z));
    }
}

void Building::Construct()
{
    strcpy(statusText, "Constructing");
    // Finishes once progress reaches the research-shortened time; buildProgress is not advanced
    // here.
    if (buildProgress >= RequiredBuildTime() || InstantBuild) {
        buildState = BUILD_STATE_READY;
        OnCompleted(false);
    }
}

void Building::OnCompleted(bool restored)
{
    PlayerProfile* profile = GetPlayerProfile();
    if (alignment == ALIGN_PLAYER && !restored) CountStatistic("buildingsProduced");
    // The scaffold gives way to the finished building.
    if (definition && meshStates[0])
        for (int i = 0; i < definition->constructionMeshCount && i < BUILD_ITEM_MESHES; ++i)
            if (mesh == definition->constructionMeshes[i]) mesh = meshStates[0];
    // Set before the definition test, so a building without a definition still counts as
    // completed.
    completed = true;
    if (!definition) return;
    // Power: what goes into the ledger is remembered, so that destruction takes out exactly
    // that and nothing a building never put in.
    if (definition->resourcePower >= 1) {
        // A building with resourcePower of 1 or more only supplies; otherwise its costPower,
        // negative for a consumer, becomes positive demand: a costPower of -5 adds 5.
        suppliedPower = (float)definition->resourcePower;
        TheScene.power.supply += suppliedPower;
        // A restored building skips the neighbour refresh and the built notification.
        if (!restored) RefreshPowerNeighbours(this);
    } else {
        addedDemand = -(float)definition->costPower;
        TheScene.power.demand += addedDemand;
        if (!restored) UpdatePowerLevel(this);
    }
    if ((definition->flags & BUILD_UNIT_CONTROL) && profile) {
        // Below level 1 the building provides 5 places, otherwise 10; unitControl is never left
        // below the profile's base.
        providedUnitControl = definition->level < 1 ? 5 : 10;
        profile->unitControl += providedUnitControl;
        if (profile->unitControl < profile->baseUnitControl) profile->unitControl = profile->baseUnitControl;
    }
    // The effect starts only while no second effect is running.
    if ((definition->flags & BUILD_PARTICLES) && definition->particleSystem[0] && !secondEffect) {
        if (ParticleSystem* system = StartEffect(definition->particleSystem, this, definition->particleOffset))
            secondEffect = system;
    }
    if (!restored) NotifyEntityBuilt(this);
}

void Building::OnDestroyed()
{
    // What is left standing: the building's second look, when it has one.
    if (meshCount > 1 && meshStates[1]) mesh = meshStates[1];
    PlayerProfile* profile = GetPlayerProfile();
    // Only a completed building that is not under construction added to the ledgers, so only it
    // takes back; the fields are zeroed so a second call takes nothing.
    if (buildState != BUILD_STATE_CONSTRUCTING && completed) {
        TheScene.power.supply -= suppliedPower;
        TheScene.power.demand -= addedDemand;
        bool wasSource = suppliedPower > 0.0f;
        suppliedPower = 0.0f;
        addedDemand = 0.0f;
        completed = false;
        if (wasSource) {
            // The neighbours look again without this generator.
            flags |= ENTITY_DYING;
            RefreshPowerNeighbours(this);
        }
        if (providedUnitControl > 0 && profile) {
            profile->unitControl -= providedUnitControl;
            if (profile->unitControl < profile->baseUnitControl) profile->unitControl = profile->baseUnitControl;
            providedUnitControl = 0;
            // Warns when units in use exceed the lesser of the new unit control and the profile's
            // maximum.
            if (profile->unitsInUse > std::min((int)profile->unitControl, profile->maxUnitControl))
                TellPlayer("Warning: Insufficient unit control!", 4.0f);
        }

    }
    if (buildState != BUILD_STATE_CONSTRUCTING && alignment == ALIGN_PLAYER) CountStatistic("buildingsLost");
    if (definition && (definition->flags & BUILD_EXPLODE_ON_DEAD)) {
        StartEffect("exploring", nullptr, GetCenter(), EFFECT_ONCE);
        PlaySoundNamed("explo");
        // An unfinished building carries only the part of its charge built so far.
        if (buildState == BUILD_STATE_CONSTRUCTING)
            damage = definition->buildTime > 0.0f ? damage * buildProgress / definition->buildTime : 0.0f;
        if (damage > 0.0f && mesh && TheProjectiles) {
            // The radius is half the mesh's x extent times scale, at least 1.25; the blast covers
            // twice that.
            float radius = std::max(std::fabs(mesh->boundsMax.x - mesh->boundsMin.x) * 0.5f * scale, 1.25f);
            // Items whose name contains "barrel" use the barrel explosion.
            int kind = strstr(definition->name, "barrel") ? EXPLOSION_BARREL : EXPLOSION_PLAIN;
            TheProjectiles->Explode(GetCenter(), damage, radius * 2.0f, kind, -1);
        }
    }
    if (Entity* attached = attachedEntity.Get()) {
        TheScene.RemoveEntity(attached, REMOVE_EVERYWHERE);
        // Agents are only removed from the scene; any other attached entity is deleted here as
        // well.
        if (!(attached->flags & ENTITY_AGENT)) delete attached;
    }
    attachedEntity.Clear();
}

// ---- The frame

void Building::Settle()
{
    // Runs once after placement: the building drops to the terrain height, ENTITY_PLACED is
    // cleared, and then the building takes its grid cells.
    if (!(flags & ENTITY_PLACED)) return;
    Vec3 position = GetPosition();
    position.y = TheTerrain.GetHeight(position);
    SetPosition(position);
    flags &= ~ENTITY_PLACED;
    GetFootprintBounds(nullptr, nullptr);
    if (IsGenerator(definition)) RefreshPowerNeighbours(this);
}

void Building::Update()
{
    int frame = WorldStepCount();
    // Keeps a second call in the same world step from advancing anything.
    if (lastUpdateFrame == frame) return;
    lastUpdateFrame = frame;
    // While paused the timers stand still, but settling and animation still run.
    float dt = GamePaused ? 0.0f : WorldStep();
    actionTimer += dt;
    tickTimer += dt;
    ageTimers[0] += dt;

    Settle();
    // Dead buildings and previews stop here.
    if (!IsAlive() || (stateFlags & BUILDING_PREVIEW)) return;

    if (tickTimer > TICK_LENGTH) {
        // t is the time since the previous tick: the timer restarted at the jitter value, which is
        // subtracted back out.
        float t = tickTimer - tickJitter;
        float jitter = RandomFloat(0.0f, TICK_JITTER);
        tickTimer = jitter;
        tickJitter = jitter;
        if (buildState == BUILD_STATE_CONSTRUCTING) {
            Construct();
        } else if (buildState == BUILD_STATE_READY) {
            strcpy(statusText, "Ready");
            if (flags & ENTITY_SHIELD) shield = std::min(shield + GetShieldBonus() * dt, maxShield);
            // Damage smoke stops once health is back above half.
            if (damageSmoke && GetMaxHealth() > 0.0f && health / GetMaxHealth() > 0.5f) StopEffect(&damageSmoke);
            RunBehaviours(t);
        }
    }
    AnimateParts(dt);
    if (definition && (definition->flags & BUILD_TURRET)) UpdateTurretAim(dt);
    if (visible && mesh) mesh->AdvanceAnimation(0.0f);
}

void Building::RunBehaviours(float t)
{
    if (!definition) return;
    uint32_t kind = definition->flags;
    // Income runs alongside any other behaviour. The rest are exclusive, and the first flag in
    // this order wins; only spawn points also run turret targeting.
    if (kind & BUILD_RESOURCE) UpdateIncome(t);
    if (kind & BUILD_DEEP_MINE) {
        UpdateDeepMine(t);
    } else if (kind & BUILD_SPAWNPOINT) {
        UpdateSpawner(t);
        if (kind & BUILD_TURRET) UpdateTurretTargeting(t);
    } else if (kind & BUILD_UNIT_FACTORY) {
        UpdateFactory(t);
    } else if (kind & BUILD_TURRET) {
        UpdateTurretTargeting(t);
    } else if (kind & BUILD_HEALTH_NODE) {
        UpdateHealthNode(t);
    } else if (kind & BUILD_UNIT_UPGRADER) {
        UpdateUpgrader(t);
    } else if (kind & BUILD_UNIT_RECYCLER) {
        UpdateRecycler(t);
    } else if (kind & BUILD_RESEARCH_COMPUTER) {
        // A research computer only counts its timer down to zero.
        if (researchTimer > 0.0f) researchTimer = std::max(researchTimer - t, 0.0f);
    }
}

void Building::AnimateParts(float dt)
{
    if (!definition) return;
    // phaseAngle and headAngle are shared by all parts, so two bobbing parts advance the phase
    // twice in one step.
    for (int i = 0; i < definition->addedMeshCount && i < BUILD_ITEM_MESHES; ++i) {
        uint32_t partFlags = definition->addedMeshFlags[i];
        if (partFlags & BUILD_UPDOWN) {
            phaseAngle += 100.0f * dt;
            if (phaseAngle > 360.0f) phaseAngle -= 360.0f;
            // The bob is the sine of the phase less 0.2, so it stays in -1.2..0.8.
            bobOffset = Sin(phaseAngle / DEGREES_PER_RADIAN) - 0.2f;
        }
        if (partFlags & (BUILD_ROTATE | BUILD_ROTATE_X | BUILD_ROTATE_MINUS_X)) {
            bool recycler = (definition->flags & BUILD_UNIT_RECYCLER) != 0;
            // A recycler's head turns only while it is recycling.
            if (!recycler || recycleTimer > 0.0f) headAngle += 100.0f * dt;
        }
        if (partFlags & BUILD_OSC_Y) {
            phaseAngle += 10.0f * dt;
            if (phaseAngle > 360.0f) phaseAngle = std::fmod(phaseAngle, 360.0f);
            // The head swings between about -57.3 and +57.3 degrees: the sine times degrees per
            // radian.
            headAngle = Sin(phaseAngle / DEGREES_PER_RADIAN) * DEGREES_PER_RADIAN;
        }
    }
}

// ---- Damage and death

void Building::Die(Entity* killer)
{
    // Both effects stop before the building's death is handled.
    for (ParticleSystem** effect : {&damageSmoke, &secondEffect}) StopEffect(effect);
    // An upgrade still running is paid back as the unit comes out.
    if (definition && (definition->flags & BUILD_UNIT_UPGRADER)) LetUnitOut();
    if (definition && (definition->flags & BUILD_UNIT_RECYCLER)) {
        // The unit being taken apart goes down with the recycler.
        if (Agent* held = HeldUnit()) {
            linkedEntity.Clear();
            held->activeBuilding.Clear();
            held->health = 0.0f;
            held->flags |= ENTITY_DEAD;
            // The dead unit goes back into the scene if the scene no longer resolves it.
            if (!TheScene.Resolve(held, held->id)) TheScene.AddEntity(held);
        }
    }
    // Buildings flagged no-auto-attack throw no debris.
    if (definition && !(definition->flags & BUILD_NO_AUTO_ATTACK) && TheCombatHooks) {
        int kind = composition == COMPOSITION_BIOLOGICAL ? DEBRIS_OF_BIO
                   : composition == COMPOSITION_PLANT    ? DEBRIS_OF_PLANT
                   : composition == COMPOSITION_ROCK     ? DEBRIS_OF_ROCK
                   : composition == COMPOSITION_WOOD     ? DEBRIS_OF_WOOD
                                                         : DEBRIS_OF_BUILDING;
        TheCombatHooks->ThrowDebris(GetCenter(), kind, false, 4.0f);
    }
    OnDestroyed();
    Entity::Die(killer);
}

void Building::AddKill(Entity* victim)
{
    Entity::AddKill(victim);
    if (alignment == ALIGN_PLAYER && definition && (definition->flags & BUILD_TURRET)) CountStatistic("turretKills");
}

float Building::GetDamage(const WeaponDef*)
{
    if (!definition || !(definition->flags & BUILD_TURRET)) return 0.0f;
    // An under-powered turret hits with half its strength.
    bool playing = TheGame && TheGame->state == GAME_STATE_PLAYING;
    return playing && PowerIsShort() ? damage * 0.5f : damage;
}

float Building::GetDamagePerSecond(const WeaponDef* weapon_)
{
    float hit = GetDamage(weapon_);
    // With no weapon the hit counts once every 2 s; otherwise once per interval plus any wind-up:
    // 30 damage, a 1 s interval and a 0.5 s wind-up give 20 per second.
    if (!weapon_) return hit / 2.0f;
    float cycle = weapon_->windUp > 0.0f ? weapon_->interval + weapon_->windUp : weapon_->interval;
    return cycle > 0.0f ? hit / cycle : hit;
}

void Building::TakeDamage(float amount, Entity* attacker, const WeaponDef* weapon_, int damageType, bool hit)
{
    int type = weapon_ ? weapon_->type : damageType;
    if (type != WEAPON_NONE) {
        bool biological = composition == COMPOSITION_BIOLOGICAL;
        // Lasers against biological buildings, and missiles against all others, deal a third more.
        if ((type == WEAPON_LASER && biological) || (type == WEAPON_MISSILE && !biological)) amount *= 1.33f;
    }
    // Previews take no damage, although the scaling above has already run.
    if (stateFlags & BUILDING_PREVIEW) return;
    Entity::TakeDamage(amount, attacker, weapon_, damageType, hit);

    if (alignment == ALIGN_ENEMY && definition && (definition->flags & BUILD_SPAWNPOINT) && attacker) {
        // The camp's own come out to answer an attack on it.
        Vec3 where = attacker->GetPosition();
        for (PooledList<Entity*>::Node* node = agents.head; node; node = node->next) {
            Entity* entity = node->value;
            if (!entity || !(entity->flags & ENTITY_AGENT) || !entity->IsAlive()) continue;
            Agent* agent = static_cast<Agent*>(entity);
            // Agents that already have a live target, or are more than 25 units away, stay put.
            if (agent->target.GetLive() || agent->DistanceTo(GetCenter()) > 25.0f) continue;
            agent->MoveTo(where, true);
        }
    }
    if (alignment == ALIGN_PLAYER && !visible) {
        int frame = WorldStepCount();
        // At most one alert every 600 steps; a step count below the last alert also lets one
        // through.
        if (frame - BuildingAlertFrame >= ALERT_FRAMES || frame < BuildingAlertFrame) {
            BuildingAlertFrame = frame;
            TellPlayer("A building is under attack!", 4.0f);
            TheMinimap.pings.Add(GetCenter(), PING_DAMAGE, (int)id, 2.0f, FrameTimer.GetFrameCount());
            PlaySoundNamed("alert");
        }
    }
}

Vec3 TurnAboutY(const Vec3& v, float degrees)
{
    float radians = degrees / DEGREES_PER_RADIAN;
    float s, c;
    SinCos(radians, &s, &c);
    // Turns about y: at 90 degrees, (0,0,1) becomes (1,0,0).
    return Vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

Vec3 Building::GetFirePoint(int)
{
    Vec3 position = GetPosition();
    if (!definition || !(definition->flags & BUILD_TURRET)) return position;
    // The muzzle turns with the head, about the turret's pivot when it has turning parts.
    Vec3 pivot = definition->addedMeshCount > 0 ? definition->turretPivot : Vec3();
    return position + TurnAboutY(TURRET_MUZZLE - pivot, headAngle) + pivot;
}

void Building::FireAt(Entity* target)
{
    int type = definition ? definition->weapon : WEAPON_NONE;
    int beam = -1;
    float speed = 0.0f;
    uint32_t shotFlags = 0;
    switch (type) {
    case WEAPON_LASER: beam = BEAM_LASER; break;
    case WEAPON_ELECTRIC: beam = BEAM_ELECTRIC; break;
    case WEAPON_BALLISTIC: beam = BEAM_MACHINEGUN; break;
    case WEAPON_FLAME: beam = BEAM_FLAME; break;
    case WEAPON_ACID: beam = BEAM_ACID; break;
    default:
        // Shells, missiles and bolts, the pulse turret's among them.
        if (!TurretProjectile(type, &speed, &shotFlags)) return;
    }
    if (beam >= 0) {
        WeaponFx::SpawnMuzzleEffect(1.0f, this, target, nullptr, beam, nullptr);
        return;
    }
    if (!TheProjectiles) return;
    // The projectile leaves from TURRET_MUZZLE turned by the head's angle about the building's
    // origin.
    Vec3 muzzle = GetPosition() + TurnAboutY(TURRET_MUZZLE, headAngle);
    Vec3 toTarget = target->GetCenter() - muzzle, direction;
    Vec3Normalize(&direction, &toTarget);
    TheProjectiles->Fire(muzzle, direction, speed, this, target, nullptr, shotFlags, nullptr);
}
