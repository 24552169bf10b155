// The miner's round, one step of nine phases kept in the job: find ore, walk to it, dig until
// the hopper is full or the node is spent, find a drop-off, walk there, unload, and back.
#include "world/TaskManager.h"

#include "render/IndexedMesh.h"
#include "world/Agent.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/GridQueries.h"
#include "world/TaskStepsSupport.h"
#include "world/WorldQueries.h"

#include <algorithm>
#include <cstdio>

using namespace StepSupport;

namespace {

// Phase numbers kept in job->stepState between ticks. Mine dispatches on them, and any other value
// sends the job back to MINE_BEGIN and ends the step.
enum MinePhase : int {
    MINE_BEGIN = 0,
    MINE_FIND_NODE = 1,
    MINE_GOTO_NODE = 2,
    MINE_WALK_TO_NODE = 3,
    MINE_DIG = 4,
    MINE_FIND_DROP_OFF = 5,
    MINE_WALK_TO_DROP_OFF = 6,
    MINE_UNLOAD = 7,
    MINE_NODE_SPENT = 8,
};

// Radius for finding ore and drop-offs, and the distance beyond which a far drop-off makes the
// miner remember its mine.
constexpr float SEARCH_RADIUS = 50.0f;
// blockedTime beyond which a walk is abandoned and planned again.
constexpr float STUCK_LIMIT = 2.0f;
// workTimer seconds between two bites of ore.
constexpr float DIG_INTERVAL = 1.0f;
// Ids into the mesh's animationSlot table.
constexpr int ANIMATION_IDLE = 0;
constexpr int ANIMATION_DIG = 10;

// A node's ore is its health: Dig takes each bite out of it.
bool HasOre(const Entity* node)
{
    return node && node->IsAlive() && node->health > 0.0f;
}

// The node's kills, clamped to 0..2, serves as the ore grade that Dig weighs load value by.
int Grade(const Entity* node)
{
    return std::max(0, std::min(node->kills, 2));
}

// Does nothing without a mesh, for an id past the table, for a slot below 0, or when that slot is
// already playing, so calling it every tick does not restart the animation.
void PlayAnimation(Agent* agent, int id, bool loop)
{
    IndexedMesh* mesh = agent->mesh;
    if (!mesh || id >= ANIMATION_ID_COUNT) return;
    int slot = mesh->animationSlot[id];
    if (slot >= 0 && mesh->currentSlot != slot) mesh->SetAnimation(slot, loop, true);
}

// The hopper on the miner's back shows how full it is.
void ShowHopper(Agent* agent)
{
    // The fill ratio picks the mesh: below 1% is empty, below 50% is half, and anything else is
    // full. For example, 30 of 40 is 0.75, so full. No capacity counts as empty.
    float capacity = agent->GetOreCapacity();
    float ratio = capacity > 0.0f ? agent->oreLoad / capacity : 0.0f;
    const char* name = ratio < 0.01f ? "hopper_empty" : ratio < 0.5f ? "hopper_half" : "hopper_full";
    Entity* carried = agent->GetAttachedEntity("hopper");
    IndexedMesh* mesh = GetHopperMesh(name);
    // An existing hopper only changes mesh. A new one goes on BackPack for heavy miners and on
    // AttachLoad otherwise, and whatever it displaces there is deleted.
    if (carried) {
        if (mesh) carried->mesh = mesh;
        return;
    }
    if (!mesh) return;
    carried = new Entity();
    carried->mesh = mesh;
    Entity* old = agent->AddAttachment(carried, "hopper",
                                       (agent->classWord & AGENT_CLASS_HEAVY) ? "BackPack" : "AttachLoad", true);
    if (old && old != carried) delete old;
}

// With capacity 0, a miner is always full.
bool IsFull(const Agent* agent)
{
    return agent->oreLoad >= agent->GetOreCapacity();
}

// Only this phase ends the job. A miner with a mine and room goes back to it, a full one carrying
// ore goes to unload, and any other ends the step with STEP_DONE.
int Begin(Agent* agent, Job* job)
{
    if (agent->mine.Get() && !IsFull(agent)) {
        job->stepState = MINE_GOTO_NODE;
        return STEP_RUNNING;
    }
    if (agent->oreLoad > 0.0f && IsFull(agent)) {
        agent->dropOff.Clear();
        agent->rememberMine = false;
        agent->lastMinePosition = agent->GetPosition();
        job->stepState = MINE_FIND_DROP_OFF;
        return STEP_RUNNING;
    }
    return STEP_DONE;
}

void FindNode(Agent* agent, Job* job)
{
    // Searches near the miner first, then near the last mine if one is remembered; if both fail,
    // the remembered mine is forgotten.
    Entity* node = FindOreNode(agent->GetPosition(), SEARCH_RADIUS);
    if (!node && agent->rememberMine) {
        node = FindOreNode(agent->lastMinePosition, SEARCH_RADIUS);
        if (!node) {
            agent->lastMinePosition = agent->GetPosition();
            agent->rememberMine = false;
        }
    }
    if (node) {
        agent->mine = node;
        agent->lastMinePosition = node->GetPosition();
        job->stepState = MINE_GOTO_NODE;
    } else if (agent->oreLoad > 0.0f) {
        job->stepState = MINE_FIND_DROP_OFF;
    } else {
        agent->dropOff.Clear();
        job->stepState = MINE_BEGIN;
    }
}

void GotoNode(Agent* agent, Job* job)
{
    Entity* node = agent->mine.Get();
    if (!HasOre(node)) {
        job->stepState = MINE_FIND_NODE;
        return;
    }
    // Already beside the node, so digging starts with a fresh workTimer and the first bite waits a
    // full interval.
    if (IsBeside(agent->GetPosition(), node, false)) {
        agent->workTimer = 0.0f;
        job->stepState = MINE_DIG;
        return;
    }
    Vec3 cell;
    // No free cell beside this node, so the miner looks for another node.
    if (!FindFreeCellNear(&cell, node, agent->GetPosition(), 0.0f, nullptr)) {
        job->stepState = MINE_FIND_NODE;
        return;
    }
    OrderMove(agent, cell);
    job->stepState = MINE_WALK_TO_NODE;
}

void WalkToNode(Agent* agent, Job* job)
{
    Entity* node = agent->mine.Get();
    // While still moving, the miner only waits, and gives up the walk once blockedTime passes
    // STUCK_LIMIT.
    if (agent->HasStanceBits()) {
        if (agent->blockedTime > STUCK_LIMIT) {
            agent->StopMove();
            job->stepState = MINE_GOTO_NODE;
        }
        return;
    }
    // Stopped: close enough starts digging, otherwise the walk is planned again. Dig still checks
    // IsBeside and may send the miner back.
    if (node && IsWithinOneCell(agent->GetPosition(), node->GetPosition())) {
        agent->workTimer = 0.0f;
        job->stepState = MINE_DIG;
    } else {
        job->stepState = MINE_GOTO_NODE;
    }
}

void Dig(Agent* agent, Job* job, float dt)
{
    Entity* node = agent->mine.Get();
    if (!node) {
        // The node is gone from the level: look for another rather than dig at nothing.
        job->stepState = MINE_FIND_NODE;
        return;
    }
    TurnToward(agent, node->GetCenter());
    if (!HasOre(node)) {
        agent->mine.Clear();
        job->stepState = MINE_NODE_SPENT;
        return;
    }
    if (!IsBeside(agent->GetPosition(), node, false)) {
        job->stepState = MINE_GOTO_NODE;
        return;
    }
    PlayAnimation(agent, ANIMATION_DIG, true);
    // The first bite comes only after workTimer passes DIG_INTERVAL.
    if (agent->workTimer < DIG_INTERVAL) {
        agent->workTimer += dt;
        return;
    }
    agent->workTimer = 0.0f;
    float capacity = agent->GetOreCapacity();
    float room = std::max(0.0f, capacity - agent->oreLoad);
    // A bite is the least of the mining amount, the node's remaining health and the hopper's room.
    // For example, mining 5, node 3 and room 10 take 3, and the emptied node is found spent on the
    // next tick.
    float amount = std::min({agent->GetMiningAmount(), (float)node->health, room});
    float before = capacity > 0.0f ? agent->oreLoad / capacity : 0.0f;
    agent->oreLoad += amount;
    node->health -= amount;
    // Each unit is worth 0.5 + 0.25 × grade, so grade 2 ore with amount 3 adds 3 to loadValue.
    agent->loadValue += ((float)Grade(node) * 0.25f + 0.5f) * amount;
    ShowNodeStage(node);
    float after = capacity > 0.0f ? agent->oreLoad / capacity : 0.0f;
    // The hopper is redrawn only when the fill ratio has changed.
    if (after != before) ShowHopper(agent);
    if (IsFull(agent)) {
        job->stepState = MINE_FIND_DROP_OFF;
        PlayAnimation(agent, ANIMATION_IDLE, true);
    }
}

bool IsUsableDropOff(const Entity* building)
{
    return building && building->IsAlive() && building->health > 0.0f;
}

void FindDropOff(Agent* agent, Job* job)
{
    agent->rememberMine = false;
    Entity* dropOff = agent->dropOff.Get();
    if (dropOff && !IsUsableDropOff(dropOff)) {
        agent->dropOff.Clear();
        dropOff = nullptr;
    }
    // From a drop-off farther than SEARCH_RADIUS, a search around the miner may not reach the
    // mine. rememberMine therefore makes FindNode also search around lastMinePosition.
    if (dropOff && GetGroundDistance(dropOff->GetPosition(), agent->GetPosition()) > SEARCH_RADIUS)
        agent->rememberMine = true;
    if (!dropOff) {
        dropOff = FindNearestBuilding(BUILD_RESOURCE_DROP, agent->GetPosition(), SEARCH_RADIUS);
        agent->dropOff = dropOff;
    }
    // No drop-off in reach. MINE_BEGIN sends a full miner straight back here, so it keeps looking
    // on later ticks.
    if (!dropOff) {
        job->stepState = MINE_BEGIN;
        return;
    }
    if (IsBeside(agent->GetPosition(), dropOff, false)) {
        agent->workTimer = 0.0f;
        job->stepState = MINE_UNLOAD;
        return;
    }
    Vec3 cell;
    if (!FindFreeCellNear(&cell, dropOff, agent->GetPosition(), 0.0f, nullptr)) {
        job->stepState = MINE_BEGIN;
        return;
    }
    OrderMove(agent, cell);
    job->stepState = MINE_WALK_TO_DROP_OFF;
}

void WalkToDropOff(Agent* agent, Job* job)
{
    Entity* dropOff = agent->dropOff.Get();
    if (!IsUsableDropOff(dropOff)) {
        agent->StopMove();
        agent->dropOff.Clear();
        job->stepState = MINE_FIND_DROP_OFF;
        return;
    }
    bool next = IsBeside(agent->GetPosition(), dropOff, false);
    // Stopped: beside the drop-off it unloads, otherwise it makes a new approach. Still moving:
    // arriving cuts the walk short, and a block past STUCK_LIMIT sends it to plan again.
    if (!agent->HasStanceBits()) {
        job->stepState = next ? MINE_UNLOAD : MINE_FIND_DROP_OFF;
    } else if (next) {
        agent->StopMove();
        job->stepState = MINE_UNLOAD;
    } else if (agent->blockedTime > STUCK_LIMIT) {
        agent->StopMove();
        job->stepState = MINE_FIND_DROP_OFF;
    }
    if (job->stepState == MINE_UNLOAD) agent->workTimer = 0.0f;
}

void Unload(Agent* agent, Job* job, float dt)
{
    Entity* target = agent->dropOff.Get();
    if (!IsUsableDropOff(target)) {
        agent->dropOff.Clear();
        job->stepState = MINE_FIND_DROP_OFF;
        return;
    }
    TurnToward(agent, target->GetCenter());
    // Unloading takes one second of workTimer, or two when power is short.
    if (agent->workTimer < 1.0f) {
        agent->workTimer += PowerIsShort() ? dt * 0.5f : dt;
        return;
    }
    agent->workTimer = 0.0f;
    int level = 0;
    if ((target->flags & ENTITY_BUILDING) && static_cast<Building*>(target)->definition)
        level = static_cast<Building*>(target)->definition->level;
    // Example: loadValue 20 into a level 2 building gives 24. Power level 2 adds 2.4 and research
    // level 1 adds 4.8, for 31.2 in all, shown as +31.
    float value = agent->loadValue * (1.0f + 0.1f * (float)level);
    int research = GetBestResearchLevel(1);
    int power = GetPowerLevel(target);
    float total = value + 0.05f * (float)power * value + (research > 0 ? 0.2f * (float)research * value : 0.0f);
    // The load is emptied for miners of every side.
    agent->oreLoad = 0.0f;
    agent->loadValue = 0.0f;
    ShowHopper(agent);
    // A miner of another side unloads into its own camp: only the player's miners fill the
    // player's stock.
    if (agent->alignment == ALIGN_PLAYER && total > 0.0f) {
        AddPlayerOre(total);
        char text[32];
        snprintf(text, sizeof text, "+%.0f", total);
        FloatText(text, target->GetCenter());
    }
    // Back to the mine; GotoNode moves on to a search when the node has no ore left.
    job->stepState = MINE_GOTO_NODE;
}

}  // namespace

int TaskStep::Mine(float dt, const char*, Job* job)
{
    Agent* agent = job->GetAgent();
    if (!agent) return STEP_ABORT;
    // job->timer counts the whole time spent in this step.
    job->timer += dt;
    switch (job->stepState) {
    case MINE_BEGIN: return Begin(agent, job);
    case MINE_FIND_NODE: FindNode(agent, job); return STEP_RUNNING;
    case MINE_GOTO_NODE: GotoNode(agent, job); return STEP_RUNNING;
    case MINE_WALK_TO_NODE: WalkToNode(agent, job); return STEP_RUNNING;
    case MINE_DIG: Dig(agent, job, dt); return STEP_RUNNING;
    case MINE_FIND_DROP_OFF: FindDropOff(agent, job); return STEP_RUNNING;
    case MINE_WALK_TO_DROP_OFF: WalkToDropOff(agent, job); return STEP_RUNNING;
    case MINE_UNLOAD: Unload(agent, job, dt); return STEP_RUNNING;
    // A spent node: a full miner goes to unload, otherwise it looks for fresh ore.
    case MINE_NODE_SPENT: job->stepState = IsFull(agent) ? MINE_FIND_DROP_OFF : MINE_FIND_NODE; return STEP_RUNNING;
    default: job->stepState = MINE_BEGIN; return STEP_DONE;
    }
}
