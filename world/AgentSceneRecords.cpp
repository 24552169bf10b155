// An agent's lines in scene and save files: the writer and the reader of what an agent adds
// to the entity's lines (its type, orders, load, brain and progress). Cells are the level
// grid's (column, row); -1 -1 stands for none.
#include "world/AgentSceneRecords.h"

#include "host/Lexer.h"
#include "host/Log.h"
#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "platform/SceneText.h"
#include "render/IndexedMesh.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/AiBrain.h"
#include "world/Building.h"
#include "world/Grid.h"
#include "world/PathFinder.h"
#include "world/ProjectileSystem.h"
#include "world/TaskManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The cell of a position; false (with -1 -1) off the grid or without one.
bool CellOf(const Vec3& position, int* column, int* row)
{
    *column = *row = -1;
    // Both outputs are set to -1 before the lookup, so with no current grid the caller still reads
    // -1 -1.
    const Grid* grid = CurrentGrid();
    return grid && grid->WorldToCell(position, column, row);
}

// The world position of a cell on the current grid. With no grid loaded yet, a local Grid built
// from fixed arguments converts the cell instead, so a cell line read early still yields a
// position.
Vec3 CellPosition(int column, int row)
{
    const Grid* grid = CurrentGrid();
    if (grid) return grid->CellToWorld(column, row);
    Grid level(128, 2.5f);
    return level.CellToWorld(column, row);
}

bool IsCell(int column, int row)
{
    // Only the pair -1 -1 means none. A pair with one coordinate -1, such as (-1, 5), still counts
    // as a cell and gets linked or converted.
    return column != -1 || row != -1;
}

// The keyword and the entity's cell, "column row", as a line; nothing off the grid.
void WriteCellLine(SceneText& out, const char* keyword, Entity* entity)
{
    int column, row;
    // Nothing is written for a null entity or one off the grid, so the reader never sees this
    // keyword with -1 -1 from here.
    if (entity && CellOf(entity->GetPosition(), &column, &row)) out.Text(keyword).Int(column).Char(' ').Int(row).Char('\n');
}

int BrainMode(const Agent* agent)
{
    // AI_MODE_NONE for an agent without a brain, so the build, repair, mining and idle tests in
    // the writer are all false for it.
    return agent->brain ? agent->brain->mode : AI_MODE_NONE;
}

// A shot's link to an entity that was set but has left the level.
constexpr int SHOT_GONE = -2;

// The values of a save's state lines: numbers whole, entities by their save numbers.
struct StateLine {
    // The constructor writes the keyword and a tab and the destructor writes the newline. A
    // temporary StateLine therefore closes its line at the end of its full expression, and a named
    // one closes at the end of its block. SaveStateToScene opens braces around the variable-length
    // lines for exactly this reason.
    SceneText& out;
    explicit StateLine(SceneText& text, const char* keyword) : out(text) { out.Text(keyword).Char('\t'); }
    ~StateLine() { out.Char('\n'); }
    StateLine& F(float value)
    {
        // Every value is preceded by one space. A line therefore reads as the keyword, a tab, and
        // space-separated values in the fixed order the matching reader in ReadAgentState or
        // ReadShotLine expects.
        out.Char(' ').Exact(value);
        return *this;
    }
    StateLine& V(const Vec3& value) { return F(value.x).F(value.y).F(value.z); }
    StateLine& I(long value)
    {
        out.Char(' ').Int(value);
        return *this;
    }
    StateLine& W(const char* word)
    {
        // A null or empty word is written as "-" so the reader always finds a token in its place.
        // ReadShotWord turns "-" back into empty text.
        out.Char(' ').Text(word && *word ? word : "-");
        return *this;
    }
    // Entities are written by the save number the scene gives them, never by pointer. On load
    // these are turned back into entities through EntityOfSaveNumber.
    StateLine& E(const Entity* entity) { return I(TheScene.SaveNumberOf(entity)); }
    StateLine& R(const EntityRef& ref) { return E(ref.Get()); }
    // An entity kept by its id alone (0 for none).
    StateLine& Id(unsigned id) { return E(id ? TheScene.FindEntityById((int)id, SEGMENTS_ALL) : nullptr); }
    // A shot's link: as R, and SHOT_GONE for an entity it was fired by or at that has left the
    // level since (a shell still flies on to where its target stood).
    StateLine& S(const EntityRef& ref) { return ref.IsSet() && !ref.Get() ? I(SHOT_GONE) : R(ref); }
    // What a shot carries of its weapon: 0, or 1 and the weapon whole but for its item (a shot
    // leaves its muzzle without one). Its words are the catalogue's names, single words.
    StateLine& Weapon(bool has, const WeaponDef& weapon)
    {
        // A shot without a weapon writes only this 0, and ReadShotWeapon then reads nothing
        // further for it.
        I(has ? 1 : 0);
        if (!has) return *this;
        return W(weapon.name)
            .I(weapon.type)
            .I((long)(int32_t)weapon.flags)
            .F(weapon.damage)
            .F(weapon.shotTime)
            .F(weapon.range)
            .F(weapon.interval)
            .F(weapon.windUp)
            .I((long)(int32_t)weapon.colour)
            .W(weapon.texts[0])
            .W(weapon.texts[1])
            .W(weapon.soundName)
            .W(weapon.hitAnimation)
            .V(weapon.shootOffset);
    }
    StateLine& P(const ProgressClock& clock)
    {
        // Seven values in this order: standing, closest, the three of wayEnd, wayPoints, measured.
        // RecordReader::Clock reads them back in the same order.
        const ProgressClock::Held held = clock.Hold();
        return F(held.standing).F(held.closest).V(held.wayEnd).I(held.wayPoints).I(held.measured);
    }
};

}  // namespace

void Agent::SaveStateToScene(FILE* file)
{
    // A null file writes nothing. Otherwise the text writer wraps the file and the SceneText
    // overload does the work.
    if (!file) return;
    SceneText out(file);
    SaveStateToScene(out);
}

void Agent::SaveStateToScene(SceneText& out)
{
    // The agent's own save number comes first. Other entities' lines and shots name this agent by
    // that number.
    out.Text("SaveId\t\t\t\t").Int(TheScene.SaveNumberOf(this)).Char('\n');
    // Twenty-two values. The order must stay in step with the UnitMotion reader. Of classWord only
    // the level bits go out, because the other class bits come back from the scene lines such as
    // SetAgentObjective.
    StateLine(out, "UnitMotion")
        .V(GetPosition())
        .F(yaw)
        .F(targetYaw)
        .F(previousYaw)
        .V(velocity)
        .V(moveTarget)
        .V(stepTarget)
        .V(previousTarget)
        .F(currentSpeed)
        .F(waitTime)
        .F(blockedTime)
        .I((long)(classWord & AGENT_LEVEL_BITS));
    // Seventeen values, read back field for field by the UnitClocks reader. The three counters
    // fireToggle, walkRoundFailed and mines are written as whole numbers among the floats.
    StateLine(out, "UnitClocks")
        .F(ageTimers[0])
        .F(ageTimers[1])
        .F(sinceReset)
        .F(thinkOffset)
        .F(attackTimer)
        .I(fireToggle)
        .F(engagedTime)
        .F(processTimer)
        .F(pathRetryTime)
        .F(goalBlockedTime)
        .I(walkRoundFailed)
        .F(freezeTime)
        .F(cloakTime)
        .F(mineTimer)
        .I(mines)
        .F(shield)
        .F(maxShield);
    // The entity links are written as save numbers. ownShotMissedFoe is held as a bare id, so Id
    // looks the entity up to write its save number as well. The reader turns it back into an id
    // with IdOf.
    StateLine(out, "UnitWork")
        .I(aiMode)
        .R(target)
        .R(spawner)
        .V(spawnPoint)
        .R(activeBuilding)
        .R(activeObject)
        .R(mine)
        .R(dropOff)
        .V(lastMinePosition)
        .I(rememberMine)
        .F(oreLoad)
        .F(loadValue)
        .F(workTimer)
        .Id(ownShotMissedFoe)
        .I(kills)
        .I(stance);
    StateLine(out, "UnitProgress").P(moveProgress);
    {
        // A lone -1 means the agent has no path, and the reader then stops at that value.
        // Otherwise the line holds the current index, the count and the points. At most
        // PATH_POINTS points are written, and a larger count is refused on reading.
        StateLine line(out, "UnitPath");
        if (!path) {
            line.I(-1);
        } else {
            line.I(path->current).I(path->count);
            for (int i = 0; i < path->count && i < PATH_POINTS; ++i) line.V(path->points[i]);
        }
    }
    {
        StateLine line(out, "UnitQueue");
        // The count first and then each queued point as three whole floats. These replace the
        // cell-rounded MoveCommand and MoveWaypoint lines when the state is put back.
        line.I(moveQueue.Count());
        for (const PooledList<Vec3>::Node* node = moveQueue.Points().head; node; node = node->next) line.V(node->value);
    }
    {
        StateLine line(out, "UnitMounts");
        // One clock and one missed foe for each attachment, by index. On reading they go to the
        // same indices of the loaded agent, up to however many attachments it has.
        line.I(attachmentCount);
        for (int i = 0; i < attachmentCount; ++i) line.F(attachments[i].clock).Id(attachments[i].missedFoe);
    }
    {
        // Each threat is its attacker link, its threat amount and its last hit time, capped at
        // AGENT_THREATS entries.
        StateLine line(out, "UnitThreats");
        line.I(threatCount);
        for (int i = 0; i < threatCount && i < AGENT_THREATS; ++i)
            line.R(threats[i].attacker).F(threats[i].threat).F(threats[i].lastHit);
    }
    {
        // Six values per effect, the last being its source entity by save number. The reader
        // relinks the source separately from the rest of the effect.
        StateLine line(out, "UnitStatus");
        line.I(statusCount);
        for (int i = 0; i < statusCount && i < AGENT_STATUS_EFFECTS; ++i) {
            const StatusEffect& effect = statusEffects[i];
            line.I(effect.kind).F(effect.amount).F(effect.interval).F(effect.tickTimer).F(effect.timeLeft).R(effect.source);
        }
    }
    // Only an agent with a mesh writes a pose, as a length followed by that many floats. The
    // reader refuses a length above MAX_POSE_VALUES.
    if (mesh) {
        const std::vector<float> pose = mesh->HoldAnimation();
        StateLine line(out, "UnitPose");
        line.I((long)pose.size());
        for (float value : pose) line.F(value);
    }
    // An agent without a brain ends here: it writes no UnitBrain or UnitJob line.
    if (!brain) return;
    {
        StateLine line(out, "UnitBrain");
        // Thirteen fixed fields, including a seven-value progress clock. After them comes the
        // count of resume legs, and then that many points capped at RESUME_LEGS.
        line.I(brain->mode)
            .I(brain->ownFight)
            .I(brain->resumeMode)
            .R(brain->resumeTarget)
            .V(brain->fightOrigin)
            .I(brain->holdsPlace)
            .I(brain->resumeAttackMove)
            .I(brain->moveHeldUp)
            .F(brain->wayLookedAt)
            .R(brain->fightFoe)
            .R(brain->noSpotFoe)
            .F(brain->noSpotAt)
            .P(brain->fightProgress)
            .I(brain->resumeLegCount);
        for (int i = 0; i < brain->resumeLegCount && i < AIBrain::RESUME_LEGS; ++i) line.V(brain->resumeLegs[i]);
    }
    // UnitJob is always written for an agent with a brain. A lone "-" means no job.
    const Job* job = brain->job;
    StateLine line(out, "UnitJob");
    if (!job) {
        line.W("-");
        return;
    }
    // The current step is saved as its position in the job's step list, found by walking from
    // firstStep. For example, a currentStep that is the third step gives 2. The loop stops once
    // found. A null currentStep, or one not in the list, leaves -1.
    int step = -1, index = 0;
    for (const TaskStep* at = job->firstStep; at && step < 0; at = at->next, ++index)
        if (at == job->currentStep) step = index;
    // After the name come the step index, timer, step state, the path's name or "-", the path
    // index, the loop warning and the flags. The UnitJob reader expects this order.
    line.W(job->name)
        .I(step)
        .F(job->timer)
        .I(job->stepState)
        .W(job->path ? job->path->name : "-")
        .I(job->pathIndex)
        .I(job->warnedLoop)
        .I((long)job->flags);
}

void Agent::SaveToScene(FILE* file)
{
    // As the other file overload: nothing for a null file.
    if (!file) return;
    SceneText out(file);
    SaveToScene(out);
}

void Agent::SaveToScene(SceneText& out)
{
    // The player's rig writes only its build or repair order and the cell of what it works on. It
    // writes no AddAgent or state lines. RestoreRigOrder later turns the mode read back into a
    // job.
    if (flags & ENTITY_PLAYER) {
        if (BrainMode(this) == AI_MODE_BUILD) out.Text("PlayerState\t\tBuild\n");
        if (BrainMode(this) == AI_MODE_REPAIR) out.Text("PlayerState\t\tRepair\n");
        if (Entity* building = activeBuilding.Get())
            WriteCellLine(out, "PlayerActiveBuilding\t\t", building);
        else if (Entity* object = activeObject.Get())
            WriteCellLine(out, "PlayerActiveObject\t\t", object);
        return;
    }
    const AgentType* type = TheGame && TheGame->agentTypes ? TheGame->agentTypes->FindTypeFor(this) : nullptr;
    // An agent whose type cannot be found writes nothing at all, not even its AddAgent line.
    if (!type) return;

    // Inside an upgrader or recycler: at work there, or held by it and waiting.
    Entity* building = activeBuilding.Get();
    // An agent counts as inside when its active building is a Building and the building is
    // processing it, recycling, or holding it.
    const bool inside = building && (building->flags & ENTITY_BUILDING) &&
                        (processTimer > 0.0f || static_cast<Building*>(building)->recycleTimer > 0.0f ||
                         static_cast<Building*>(building)->HeldUnit() == this);
    // An inside agent is written with CreateAgent and gets no map cell or position lines below.
    // Any other agent is written with AddAgent.
    out.Text(inside ? "CreateAgent\t\t\t" : "AddAgent\t\t\t\t").Text(type->name).Char('\n');
    // A unit on another side than its type's (an enemy bot, a scavenger won over) says so
    // before the lines that are read by side.
    if (!type->prototype || alignment != type->prototype->alignment)
        out.Text("SetAlignment\t\t").Text(AlignmentWord(alignment)).Char('\n');
    // The own maximum: upgrades are saved apart and add to it again when read back.
    const float hull[] = {health, maxHealth}, scales[] = {scale, scale, scale};
    // Current health first, then maximum health, in one line.
    out.Exacts("SetBothHealth\t\t\t", hull, 2, "\n");
    // The rotation line appears only for a nonzero yaw. The turning line appears only while the
    // unit is still turning toward another yaw.
    if (yaw != 0.0f) out.Exacts("SetRotate\t\t\t\t\t", &yaw, 1, "\n");
    if (targetYaw != yaw) out.Exacts("TurningTo\t\t\t\t", &targetYaw, 1, "\n");
    // The one scale is written three times, once per axis.
    out.Exacts("SetScale\t\t\t\t", scales, 3, "\n");
    int column, row;
    if (!inside) {
        // The return value is ignored: a unit off the grid is written with -1 -1.
        CellOf(GetPosition(), &column, &row);
        out.Text("SetMapCoord\t\t\t").Int(column).Char(' ').Int(row).Char('\n');
        // The cell for a reader that knows no more; the place itself, where the unit stood in it.
        const Vec3 at = GetPosition();
        const float place[] = {at.x, at.y, at.z};
        out.Exacts("SetPosition\t\t\t", place, 3, "\n");
    }
    // Only a group id of 0 or more is written. Reading it back also sets the raider class bit.
    if (groupId > -1) out.Text("SetGroupId\t\t\t").Int(groupId).Char('\n');
    // Kills are written only for a unit with bot experience.
    if (botExperience > 0) out.Text("Kills\t\t\t\t\t").Int(kills).Char('\n');
    // Each line ends: a number running into the next keyword would be read as one word.
    if (classWord & AGENT_CLASS_MINE_LAYER) out.Text("Mines\t\t\t\t\t").Int(mines).Char('\t').Fixed(mineTimer, 2).Char('\n');
    if (flags & ENTITY_OBJECT_OF_INTEREST) out.Text("SetFlag\t\t\t\tENTITY_OBJECT_OF_INTEREST\n");
    if (classWord & AGENT_OBJECTIVE) out.Text("SetAgentObjective\n");
    if (classWord & AGENT_CLOAKED) out.Text("CloakedTime\t\t\t\t").Fixed(cloakTime, 2).Char('\n');
    if (freezeTime > 0.0f) out.Text("FreezeTime\t\t\t\t").Fixed(freezeTime, 2).Char('\n');
    if (classWord & AGENT_SPAWNED) out.Text("SetAgentIsSpawned\n");
    if (classWord & AGENT_DISCOVERED) out.Text("SetAgentDiscovered\n");
    // Seen by the player: the fog does not find it again.
    if (discovered) out.Text("SetVisited\t\t").Int(discovered).Char('\n');
    // The cell of the active building. There is no line when the agent has none or the building is
    // off the grid.
    WriteCellLine(out, "ActiveBuilding\t\t", building);

    if (alignment == ALIGN_PLAYER) {
        // The "AIMode" line keeps how the unit was told to fight (its stance).
        if (stance != AGENT_STANCE_DEFAULT) out.Text("AIMode\t\t\t\t\t").Int(stance).Char('\n');
        if (upgradeFlags != 0) out.Text("SetUpgradeFlags\t\t\t").Int((int)upgradeFlags).Char('\n');
        if (botExperience > 0) out.Text("BotExperience\t\t\t\t").Int(botExperience).Char('\n');
        // The game writes the control groups this unit belongs to, into the same text.
        if (TheGame) TheGame->WriteControlGroups(this, out);
        // A move order is written only for an idle unit with stance bits whose target is on the
        // grid. It is written as a cell, so the reader places it at the cell's position rather
        // than at the exact target.
        if (HasStanceBits() && BrainMode(this) == AI_MODE_IDLE && CellOf(moveTarget, &column, &row))
            out.Text("MoveCommand\t\t").Int(column).Char(' ').Int(row).Char('\n');
        // Each queued point on the grid becomes a MoveWaypoint cell line, and points off the grid
        // are left out. The reader pushes MoveCommand and MoveWaypoint into the same queue.
        for (const PooledList<Vec3>::Node* node = moveQueue.Points().head; node; node = node->next)
            if (CellOf(node->value, &column, &row)) out.Text("MoveWaypoint\t\t").Int(column).Char(' ').Int(row).Char('\n');
        if (classWord & AGENT_CLASS_MINER) {
            // The miner's load line appears only when one of the three values is nonzero. Each is
            // written with two decimals.
            if (oreLoad > 0.0f || loadValue > 0.0f || workTimer > 0.0f) {
                out.Text("MinerData\t\t\t").Fixed(oreLoad, 2).Char(' ').Fixed(loadValue, 2).Char(' ');
                out.Fixed(workTimer, 2).Char('\n');
            }
            Entity* ore = mine.Get();
            Entity* home = dropOff.Get();
            // Mine cell then drop-off cell, four numbers in one line. A missing half stays -1 -1,
            // which Link on the reading side skips.
            if (ore || home) {
                int mineColumn = -1, mineRow = -1, homeColumn = -1, homeRow = -1;
                if (ore) CellOf(ore->GetPosition(), &mineColumn, &mineRow);
                if (home) CellOf(home->GetPosition(), &homeColumn, &homeRow);
                out.Text("MinerCoords\t\t").Int(mineColumn).Char(' ').Int(mineRow).Char(' ').Int(homeColumn);
                out.Char(' ').Int(homeRow).Char('\n');
            }
            // Only the two mining modes are saved as a named brain state. The reader finds a mode
            // by name with AIBrain::FindMode.
            if (BrainMode(this) == AI_MODE_MINING) out.Text("BrainState\t\tMining\n");
            if (BrainMode(this) == AI_MODE_MINING_RETURN_TO_DROPOFF) out.Text("BrainState\t\tMiningReturnToDropoff\n");
        }
    } else {
        // The experience first: it sets a level, which the saved level then overrides. Without
        // it the next save would drop the kills that go with it.
        if (botExperience > 0) out.Text("BotExperience\t\t\t\t").Int(botExperience).Char('\n');
        // Enemies save where they spawn. A spawnPoint with x at or below -900 counts as unset and
        // is written as -1 -1. The reader sets a spawnPoint of -1000 on each axis for that pair.
        if (alignment == ALIGN_ENEMY) {
            column = row = -1;
            if (spawnPoint.x > -900.0f) CellOf(spawnPoint, &column, &row);
            out.Text("SpawnCoord\t\t\t").Int(column).Char(' ').Int(row).Char('\n');
            // BotExperience, written earlier, already sets the level the experience implies.
            // BotLevel is written only when the level is positive or differs from that implied
            // level, so the saved level wins. For example, experience implying level 3 with
            // botLevel 0 writes BotLevel 0.
            if (botLevel > 0 || (botExperience > 0 && LevelForExperience(botExperience) != botLevel))
                out.Text("BotLevel\t\t\t\t").Int(botLevel).Char('\n');
        }
    }
    // The state lines come after all scene lines of the agent. The reader holds their values until
    // the level has settled, so links to entities written later still resolve.
    SaveStateToScene(out);
}

namespace {

// The mount a shot left from, as the index of the shooter's attachment it is: the mount is a
// place in the shooter's own array, which a load makes anew, and the shooter is in the save.
// (The weapon's item is not: for the rig it is equipment the profile holds, and a shot carries
// none anyway.) -1 for none, or a shooter gone.
int MountIndex(const EntityRef& shooter, const AgentAttachment* mount)
{
    // A mount is found by pointer identity among the shooter's attachments. A null mount, a
    // shooter gone, or a shooter that is not an agent all give -1.
    Entity* entity = mount ? shooter.Get() : nullptr;
    if (!entity || !(entity->flags & ENTITY_AGENT)) return -1;
    const Agent* agent = static_cast<const Agent*>(entity);
    for (int i = 0; i < agent->attachmentCount; ++i)
        if (&agent->attachments[i] == mount) return i;
    return -1;
}

}  // namespace

void WriteShotsToScene(FILE* file, const ProjectileSystem& shots)
{
    // Projectiles, then beams, then melee hits, each as one line under its own keyword.
    // ReadShotLine reads each back and queues it until the level stands.
    if (!file) return;
    SceneText out(file);
    for (const auto* node = shots.projectiles.head; node; node = node->next) {
        const Projectile& p = *node->value;
        // The shooter and target are written through S, so an entity that has left the level is
        // written as SHOT_GONE rather than as none. The mount is written as an attachment index
        // and the flags as a whole number.
        StateLine(out, "ShotProjectile")
            .S(p.shooter)
            .S(p.target)
            .I(MountIndex(p.shooter, p.mount))
            .I((long)p.flags)
            .V(p.position)
            .V(p.previousPosition)
            .V(p.launchPosition)
            .V(p.aimPoint)
            .V(p.direction)
            .F(p.speed)
            .F(p.splashRadius)
            .F(p.damage)
            .F(p.age)
            .I(p.targetHit ? 1 : 0)
            .I(p.alignment)
            .I(p.explosionKind)
            .Weapon(p.hasWeapon, p.weapon);
    }
    for (const auto* node = shots.beams.head; node; node = node->next) {
        const Beam& b = *node->value;
        StateLine line(out, "ShotBeam");
        // Thirteen fixed values, then one link per chained entity up to BEAM_CHAIN_MAX, then the
        // weapon. The reader checks the chain count against BEAM_CHAIN_MAX before reading the
        // links.
        line.S(b.shooter)
            .S(b.target)
            .I(MountIndex(b.shooter, b.mount))
            .I(b.weaponType)
            .F(b.damage)
            .F(b.duration)
            .F(b.age)
            .F(b.frameTimer)
            .F(b.accumulated)
            .I((long)(int32_t)b.colour)
            .I(b.alignment)
            .F(b.lastDealt)
            .I(b.chainCount);
        for (int i = 0; i < b.chainCount && i < BEAM_CHAIN_MAX; ++i) line.S(b.chain[i]);
        line.Weapon(b.hasWeapon, b.weapon);
    }
    for (const auto* node = shots.meleeHits.head; node; node = node->next) {
        const MeleeHit& hit = *node->value;
        // A melee hit is just its attacker, its target and the delay before it lands.
        StateLine(out, "ShotMelee").S(hit.attacker).S(hit.target).F(hit.delay);
    }
}

namespace {

// The reading side for one scene record. agent is the unit whose lines are being read and may be
// null, in which case values are read and dropped. glued, when given, receives a keyword that was
// found stuck to a number.
struct RecordReader {
    Lexer& in;
    Scene& scene;
    Agent* agent;
    std::string* glued;

    bool Int(int* out)
    {
        // The token is only peeked at and is consumed on success. A token that is not a whole
        // number stays in place for the next reader.
        const char* token = in.Peek();
        int value = 0;
        if (!token || in.ToInt(token, &value) != NumberStatus::OK) return false;
        in.Next();
        *out = value;
        return true;
    }
    // A number, or a number with the next keyword glued to it (the keyword is kept for the
    // reader to read next).
    bool Float(float* out)
    {
        // Peek only, as in Int, so a failed read leaves the token for the next reader.
        const char* token = in.Peek();
        if (!token) return false;
        float value = 0.0f;
        // The length of the number at the front of the token. When a letter follows it, the token
        // is split. For example, "1.5Mines" gives the number 1.5, and "Mines" goes to glued for
        // the caller to handle as the next keyword.
        size_t length = ScanNumber(token, true, true);
        // No number prefix, or one not followed by a letter: the whole token must parse as a
        // float.
        if (length == 0 || !isalpha((unsigned char)token[length])) {
            if (in.ToFloat(token, &value) != NumberStatus::OK) return false;
            in.Next();
            *out = value;
            return true;
        }
        std::string number(token, length), rest(token + length);
        if (in.ToFloat(number.c_str(), &value) != NumberStatus::OK) return false;
        in.Next();
        *out = value;
        // Without glued, the keyword text stuck to the number is dropped.
        if (glued) *glued = rest;
        return true;
    }
    // Column first, then row, as every cell line writes them.
    bool Cell(int* column, int* row) { return Int(column) && Int(row); }
    bool Vec(Vec3* out) { return Float(&out->x) && Float(&out->y) && Float(&out->z); }
    bool Flag(bool* out)
    {
        int value = 0;
        if (!Int(&value)) return false;
        *out = value != 0;
        return true;
    }
    bool Clock(ProgressClock::Held* out)
    {
        // Mirrors StateLine::P: standing, closest, the way end, the way point count and the
        // measured flag.
        return Float(&out->standing) && Float(&out->closest) && Vec(&out->wayEnd) && Int(&out->wayPoints) &&
               Flag(&out->measured);
    }
    // A count of what follows, never more than the room it goes into.
    bool Count(int* out, int room)
    {
        // A count below zero or above the room fails after a warning. The arrays filled from it
        // are sized by that room, so a too-large count is never used to index them.
        if (!Int(out)) return false;
        if (*out < 0 || *out > room) {
            in.Warn(in.Line(), "a count of %d where %d fit: the line is passed over", *out, room);
            return false;
        }
        return true;
    }

    // The entity standing in a cell now, or, when the level is still being read, a link made
    // once it stands.
    void Link(int kind, int column, int row)
    {
        // Nothing happens without an agent or for -1 -1.
        if (!agent || !IsCell(column, row)) return;
        // An agent in none of the lists waits inside the building: it is handed to the building
        // once the level stands.
        const bool held = kind == LINK_ACTIVE_BUILDING && !scene.Resolve(agent, agent->id);
        // The active building and the drop-off are looked up among buildings only. The active
        // object and the mine accept any entity at the cell.
        const bool toBuilding = kind == LINK_ACTIVE_BUILDING || kind == LINK_DROP_OFF;
        Entity* found = held         ? nullptr
                        : toBuilding ? scene.FindBuildingAtCell(column, row)
                                     : scene.FindEntityAtCell(column, row);
        // Nothing found, or a held agent, falls through to the default case. The link is then kept
        // pending and made once the entity stands.
        switch (found ? kind : 0) {
        case LINK_ACTIVE_BUILDING: agent->activeBuilding.Set(found); return;
        case LINK_ACTIVE_OBJECT: agent->activeObject.Set(found); return;
        case LINK_MINE: agent->mine.Set(found); return;
        case LINK_DROP_OFF: agent->dropOff.Set(found); return;
        default: break;
        }
        // The scene's pending links have limited room. A link that does not fit is logged and
        // lost.
        if (!scene.AddPendingLink(agent, kind, column, row))
            Log("ERROR Scene: no room for the link of %s to cell %d %d\n", agent->name, column, row);
    }
};

// Room for a mesh's pose in a save: its clock, a blend's samples and a base for every joint.
constexpr int MAX_POSE_VALUES = 4096;

// The entity a save number names once the level stands.
Entity* Named(int number)
{
    // Null for a number the save gave no entity.
    return TheScene.EntityOfSaveNumber(number);
}

// A number the save gave an entity it does not hold (the unit's lines written alone) leaves
// the link the unit's scene lines made (a miner's refinery by its cell).
void SetRef(EntityRef* ref, int number)
{
    // A negative number clears the link, and a number naming an entity sets it. A number that
    // names nothing leaves the existing link as it is. For example, -1 clears the link, while 57
    // with no entity 57 keeps the refinery that MinerCoords linked by cell.
    Entity* named = Named(number);
    if (named || number < 0) ref->Set(named);
}

unsigned IdOf(int number)
{
    // 0 stands for no entity, as the writer's Id expects.
    const Entity* entity = Named(number);
    return entity ? entity->id : 0;
}

// A state line of the agent the reader stands on: its values read whole (or the line passed
// over, logged), then put back once the level has settled.
template <class Values, class Read, class Put>
void ReadState(RecordReader& r, const char* keyword, Read read, Put put)
{
    // The values are read in full right away, so the lexer moves past the line. They are only
    // applied once PutBackOnceSettled calls back with the agent.
    Values values;
    if (!read(values)) {
        // Tokens already taken by the failed read stay consumed. The rest of the line is left for
        // the caller.
        r.in.Warn(r.in.Line(), "%s is cut short: the unit goes on without it", keyword);
        return;
    }
    // Without an agent the line is still consumed, but its values go nowhere.
    if (!r.agent) return;
    // The values are captured by copy because the reader and its locals are gone by the time the
    // level settles.
    r.scene.PutBackOnceSettled(r.agent, [values, put](Entity* entity) { put(static_cast<Agent*>(entity), values); });
}

struct MotionValues {
    Vec3 position, velocity, moveTarget, stepTarget, previousTarget;
    // The UnitMotion values. bits carries only the agent's level bits.
    float yaw = 0.0f, targetYaw = 0.0f, previousYaw = 0.0f, speed = 0.0f, waitTime = 0.0f, blockedTime = 0.0f;
    int bits = 0;
};
struct ClockValues {
    // Every clock, the timers and the shield, for the UnitClocks line.
    float age[2] = {}, sinceReset = 0.0f, thinkOffset = 0.0f, attackTimer = 0.0f, engagedTime = 0.0f,
          processTimer = 0.0f, pathRetryTime = 0.0f, goalBlockedTime = 0.0f, freezeTime = 0.0f, cloakTime = 0.0f,
          mineTimer = 0.0f, shield = 0.0f, maxShield = 0.0f;
    int fireToggle = 0, walkRoundFailed = 0, mines = 0;
};
struct WorkValues {
    // The entity links are held as save numbers here. -1 means none, and SetRef clears a link
    // given it.
    int aiMode = 0, target = -1, spawner = -1, activeBuilding = -1, activeObject = -1, mine = -1, dropOff = -1,
        missedFoe = -1, kills = 0, stance = 0;
    Vec3 spawnPoint, lastMinePosition;
    bool rememberMine = false;
    float oreLoad = 0.0f, loadValue = 0.0f, workTimer = 0.0f;
};
struct PathValues {
    // Used by both UnitPath and UnitQueue. Only UnitPath reads current, and a current below zero
    // means there was no path.
    int current = -1, count = -1;
    std::vector<Vec3> points;
};
struct MountValues {
    // Sized to AGENT_ATTACHMENTS, the room Count checks the saved count against.
    int count = 0;
    float clock[AGENT_ATTACHMENTS] = {};
    int missedFoe[AGENT_ATTACHMENTS] = {};
};
struct ThreatValues {
    // Each attacker is a save number, turned back into a link when applied.
    int count = 0;
    int attacker[AGENT_THREATS] = {};
    float threat[AGENT_THREATS] = {}, lastHit[AGENT_THREATS] = {};
};
struct StatusValues {
    // The source of each effect is a save number kept beside the effect.
    int count = 0;
    StatusEffect effects[AGENT_STATUS_EFFECTS] = {};
    int source[AGENT_STATUS_EFFECTS] = {};
};
struct BrainValues {
    // The resume target and both foes are save numbers. legs holds legCount points, never more
    // than RESUME_LEGS.
    int mode = AI_MODE_NONE, resumeMode = AI_MODE_NONE, resumeTarget = -1, fightFoe = -1, noSpotFoe = -1, legCount = 0;
    bool ownFight = false, holdsPlace = false, resumeAttackMove = false, moveHeldUp = false;
    Vec3 fightOrigin;
    float wayLookedAt = 0.0f, noSpotAt = 0.0f;
    ProgressClock::Held fightProgress;
    Vec3 legs[AIBrain::RESUME_LEGS];
};
struct JobValues {
    // The job name and the path name, each "-" when absent.
    std::string name, path;
    int step = -1, stepState = 0, pathIndex = 0, flags = 0;
    float timer = 0.0f;
    bool warnedLoop = false;
};

// The lines of what an agent is doing (Agent::SaveStateToScene); false for another keyword.
bool ReadAgentState(const std::string& word, RecordReader& r)
{
    if (word == "UnitMotion") {
        ReadState<MotionValues>(
            r, "UnitMotion",
            [&](MotionValues& v) {
                // Twenty-two values in the order StateLine wrote them. A short line fails at the
                // first missing value.
                return r.Vec(&v.position) && r.Float(&v.yaw) && r.Float(&v.targetYaw) && r.Float(&v.previousYaw) &&
                       r.Vec(&v.velocity) && r.Vec(&v.moveTarget) && r.Vec(&v.stepTarget) && r.Vec(&v.previousTarget) &&
                       r.Float(&v.speed) && r.Float(&v.waitTime) && r.Float(&v.blockedTime) && r.Int(&v.bits);
            },
            [](Agent* a, const MotionValues& v) {
                // A place off the map (a damaged save) leaves the unit where its scene lines
                // stood it, its move started afresh.
                int column = 0, row = 0;
                const Grid* grid = CurrentGrid();
                // Without a grid, the position is taken as it is.
                if (grid && !grid->WorldToCell(v.position, &column, &row)) {
                    Log("WARNING: the save puts %s off the map: it stays where its lines stood it\n", a->name);
                    // An off-map position skips the whole line, yaw and targets included.
                    return;
                }
                a->yaw = v.yaw;
                a->targetYaw = v.targetYaw;
                a->previousYaw = v.previousYaw;
                // The rotation matrix is rebuilt from yaw, which is kept in degrees.
                MatrixRotationY(&a->rotation, DegreesToRadians(v.yaw));
                a->SetPosition(v.position);
                a->velocity = v.velocity;
                a->moveTarget = v.moveTarget;
                a->stepTarget = v.stepTarget;
                a->previousTarget = v.previousTarget;
                a->currentSpeed = v.speed;
                a->waitTime = v.waitTime;
                a->blockedTime = v.blockedTime;
                // Only the level bits are replaced. The other class bits keep what the scene lines
                // set.
                a->classWord = (a->classWord & ~AGENT_LEVEL_BITS) | ((uint32_t)v.bits & AGENT_LEVEL_BITS);
            });
        return true;
    }
    if (word == "UnitClocks") {
        ReadState<ClockValues>(
            r, "UnitClocks",
            [&](ClockValues& v) {
                return r.Float(&v.age[0]) && r.Float(&v.age[1]) && r.Float(&v.sinceReset) && r.Float(&v.thinkOffset) &&
                       r.Float(&v.attackTimer) && r.Int(&v.fireToggle) && r.Float(&v.engagedTime) &&
                       r.Float(&v.processTimer) && r.Float(&v.pathRetryTime) && r.Float(&v.goalBlockedTime) &&
                       r.Int(&v.walkRoundFailed) && r.Float(&v.freezeTime) && r.Float(&v.cloakTime) &&
                       r.Float(&v.mineTimer) && r.Int(&v.mines) && r.Float(&v.shield) && r.Float(&v.maxShield);
            },
            [](Agent* a, const ClockValues& v) {
                // Each clock goes back to the field it was written from.
                a->ageTimers[0] = v.age[0];
                a->ageTimers[1] = v.age[1];
                a->sinceReset = v.sinceReset;
                a->thinkOffset = v.thinkOffset;
                a->attackTimer = v.attackTimer;
                a->fireToggle = v.fireToggle;
                a->engagedTime = v.engagedTime;
                a->processTimer = v.processTimer;
                a->pathRetryTime = v.pathRetryTime;
                a->goalBlockedTime = v.goalBlockedTime;
                a->walkRoundFailed = v.walkRoundFailed;
                a->freezeTime = v.freezeTime;
                a->cloakTime = v.cloakTime;
                a->mineTimer = v.mineTimer;
                a->mines = v.mines;
                a->shield = v.shield;
                a->maxShield = v.maxShield;
            });
        return true;
    }
    if (word == "UnitWork") {
        ReadState<WorkValues>(
            r, "UnitWork",
            [&](WorkValues& v) {
                return r.Int(&v.aiMode) && r.Int(&v.target) && r.Int(&v.spawner) && r.Vec(&v.spawnPoint) &&
                       r.Int(&v.activeBuilding) && r.Int(&v.activeObject) && r.Int(&v.mine) && r.Int(&v.dropOff) &&
                       r.Vec(&v.lastMinePosition) && r.Flag(&v.rememberMine) && r.Float(&v.oreLoad) &&
                       r.Float(&v.loadValue) && r.Float(&v.workTimer) && r.Int(&v.missedFoe) && r.Int(&v.kills) &&
                       r.Int(&v.stance);
            },
            [](Agent* a, const WorkValues& v) {
                a->aiMode = v.aiMode;
                // The links go through SetRef, so a number the save does not hold keeps any link
                // the scene lines made by cell.
                SetRef(&a->target, v.target);
                SetRef(&a->spawner, v.spawner);
                a->spawnPoint = v.spawnPoint;
                SetRef(&a->activeBuilding, v.activeBuilding);
                SetRef(&a->activeObject, v.activeObject);
                SetRef(&a->mine, v.mine);
                SetRef(&a->dropOff, v.dropOff);
                a->lastMinePosition = v.lastMinePosition;
                a->rememberMine = v.rememberMine;
                a->oreLoad = v.oreLoad;
                a->loadValue = v.loadValue;
                a->workTimer = v.workTimer;
                // The missed foe is stored as an id, 0 when the save number names nothing.
                a->ownShotMissedFoe = IdOf(v.missedFoe);
                a->kills = v.kills;
                a->stance = v.stance;
            });
        return true;
    }
    if (word == "UnitProgress") {
        ReadState<ProgressClock::Held>(
            r, "UnitProgress", [&](ProgressClock::Held& v) { return r.Clock(&v); },
            [](Agent* a, const ProgressClock::Held& v) { a->moveProgress.TakeBack(v); });
        return true;
    }
    if (word == "UnitPath") {
        ReadState<PathValues>(
            r, "UnitPath",
            [&](PathValues& v) {
                if (!r.Int(&v.current)) return false;
                // A negative current ends the line here, as the writer wrote a lone -1.
                if (v.current < 0) return true;
                if (!r.Count(&v.count, PATH_POINTS)) return false;
                v.points.resize((size_t)v.count);
                for (Vec3& point : v.points)
                    if (!r.Vec(&point)) return false;
                return true;
            },
            [](Agent* a, const PathValues& v) {
                // Any path made before is released first. A saved "no path" then leaves the agent
                // with none, and a saved path replaces it.
                a->ForgetPath();
                if (v.current < 0 || !TheGame || !TheGame->pathPool) return;
                a->path = TheGame->pathPool->Acquire();
                if (!a->path) {
                    Log("WARNING: no path is free for %s read from the save: it plans its way again\n", a->name);
                    return;
                }
                for (const Vec3& point : v.points) a->path->AddPoint(point);
                // The index is kept within the points added. For example, current 7 with 5 points
                // becomes 5.
                a->path->current = std::clamp(v.current, 0, a->path->count);
            });
        return true;
    }
    if (word == "UnitQueue") {
        ReadState<PathValues>(
            r, "UnitQueue",
            [&](PathValues& v) {
                if (!r.Count(&v.count, AGENT_MOVE_QUEUE_SIZE)) return false;
                v.points.resize((size_t)v.count);
                for (Vec3& point : v.points)
                    if (!r.Vec(&point)) return false;
                return true;
            },
            [](Agent* a, const PathValues& v) {
                // The points whole, in place of the cells the lines before named them by.
                a->moveQueue.Clear();
                for (const Vec3& point : v.points) a->moveQueue.Push(point);
            });
        return true;
    }
    if (word == "UnitMounts") {
        ReadState<MountValues>(
            r, "UnitMounts",
            [&](MountValues& v) {
                if (!r.Count(&v.count, AGENT_ATTACHMENTS)) return false;
                for (int i = 0; i < v.count; ++i)
                    if (!r.Float(&v.clock[i]) || !r.Int(&v.missedFoe[i])) return false;
                return true;
            },
            [](Agent* a, const MountValues& v) {
                // Saved clocks beyond the loaded agent's attachment count are ignored. Attachments
                // beyond the saved count keep their values.
                for (int i = 0; i < v.count && i < a->attachmentCount; ++i) {
                    a->attachments[i].clock = v.clock[i];
                    a->attachments[i].missedFoe = IdOf(v.missedFoe[i]);
                }
            });
        return true;
    }
    if (word == "UnitThreats") {
        ReadState<ThreatValues>(
            r, "UnitThreats",
            [&](ThreatValues& v) {
                if (!r.Count(&v.count, AGENT_THREATS)) return false;
                for (int i = 0; i < v.count; ++i)
                    if (!r.Int(&v.attacker[i]) || !r.Float(&v.threat[i]) || !r.Float(&v.lastHit[i])) return false;
                return true;
            },
            [](Agent* a, const ThreatValues& v) {
                // Every slot is reset, and only the first count are filled from the save.
                a->threatCount = v.count;
                for (int i = 0; i < AGENT_THREATS; ++i) {
                    ThreatRecord& threat = a->threats[i];
                    threat = ThreatRecord{EntityRef(), 0.0f, 0.0f};
                    if (i >= v.count) continue;
                    SetRef(&threat.attacker, v.attacker[i]);
                    threat.threat = v.threat[i];
                    threat.lastHit = v.lastHit[i];
                }
            });
        return true;
    }
    if (word == "UnitStatus") {
        ReadState<StatusValues>(
            r, "UnitStatus",
            [&](StatusValues& v) {
                if (!r.Count(&v.count, AGENT_STATUS_EFFECTS)) return false;
                for (int i = 0; i < v.count; ++i) {
                    StatusEffect& e = v.effects[i];
                    if (!(r.Int(&e.kind) && r.Float(&e.amount) && r.Float(&e.interval) && r.Float(&e.tickTimer) &&
                          r.Float(&e.timeLeft) && r.Int(&v.source[i])))
                        return false;
                }
                return true;
            },
            [](Agent* a, const StatusValues& v) {
                a->statusCount = v.count;
                for (int i = 0; i < AGENT_STATUS_EFFECTS; ++i) {
                    // The effect is copied whole and its source then cleared. The read never fills
                    // the EntityRef, so the source comes only from the saved number.
                    a->statusEffects[i] = i < v.count ? v.effects[i] : StatusEffect{0, 0.0f, 0.0f, 0.0f, 0.0f, EntityRef()};
                    a->statusEffects[i].source.Clear();
                    if (i < v.count) SetRef(&a->statusEffects[i].source, v.source[i]);
                }
            });
        return true;
    }
    if (word == "UnitPose") {
        ReadState<std::vector<float>>(
            r, "UnitPose",
            [&](std::vector<float>& v) {
                int count = 0;
                // The pose is refused above MAX_POSE_VALUES values.
                if (!r.Count(&count, MAX_POSE_VALUES)) return false;
                v.resize((size_t)count);
                for (float& value : v)
                    if (!r.Float(&value)) return false;
                return true;
            },
            [](Agent* a, const std::vector<float>& v) {
                // A pose the mesh refuses is logged, and the mesh's own animation carries on.
                if (a->mesh && !a->mesh->TakeBackAnimation(v))
                    Log("WARNING: the pose of %s in the save does not fit its mesh: its animation starts again\n", a->name);
            });
        return true;
    }
    if (word == "UnitBrain") {
        ReadState<BrainValues>(
            r, "UnitBrain",
            [&](BrainValues& v) {
                if (!(r.Int(&v.mode) && r.Flag(&v.ownFight) && r.Int(&v.resumeMode) && r.Int(&v.resumeTarget) &&
                      r.Vec(&v.fightOrigin) && r.Flag(&v.holdsPlace) && r.Flag(&v.resumeAttackMove) &&
                      r.Flag(&v.moveHeldUp) && r.Float(&v.wayLookedAt) && r.Int(&v.fightFoe) && r.Int(&v.noSpotFoe) &&
                      r.Float(&v.noSpotAt) && r.Clock(&v.fightProgress) && r.Count(&v.legCount, AIBrain::RESUME_LEGS)))
                    return false;
                for (int i = 0; i < v.legCount; ++i)
                    if (!r.Vec(&v.legs[i])) return false;
                return true;
            },
            [](Agent* a, const BrainValues& v) {
                AIBrain* brain = a->brain;
                // Brain values for an agent without a brain are dropped.
                if (!brain) return;
                brain->mode = v.mode;
                brain->ownFight = v.ownFight;
                brain->resumeMode = v.resumeMode;
                SetRef(&brain->resumeTarget, v.resumeTarget);
                brain->fightOrigin = v.fightOrigin;
                brain->holdsPlace = v.holdsPlace;
                brain->resumeAttackMove = v.resumeAttackMove;
                brain->moveHeldUp = v.moveHeldUp;
                brain->wayLookedAt = v.wayLookedAt;
                SetRef(&brain->fightFoe, v.fightFoe);
                SetRef(&brain->noSpotFoe, v.noSpotFoe);
                brain->noSpotAt = v.noSpotAt;
                brain->fightProgress.TakeBack(v.fightProgress);
                brain->resumeLegCount = v.legCount;
                // Legs past the saved count are zeroed.
                for (int i = 0; i < AIBrain::RESUME_LEGS; ++i) brain->resumeLegs[i] = i < v.legCount ? v.legs[i] : Vec3();
            });
        return true;
    }
    if (word == "UnitJob") {
        ReadState<JobValues>(
            r, "UnitJob",
            [&](JobValues& v) {
                // An empty value means the line ended before the name. "-" stands for no job, and
                // nothing further is read.
                v.name = r.in.NextValue();
                if (v.name.empty()) return false;
                if (v.name == "-") return true;
                if (!(r.Int(&v.step) && r.Float(&v.timer) && r.Int(&v.stepState))) return false;
                v.path = r.in.NextValue();
                // The path name must be present as "-" or a name, followed by the path index, the
                // loop flag and the flags.
                return !v.path.empty() && r.Int(&v.pathIndex) && r.Flag(&v.warnedLoop) && r.Int(&v.flags);
            },
            [](Agent* a, const JobValues& v) {
                AIBrain* brain = a->brain;
                if (!brain) return;
                // Whatever job the level's start gave it (a rig's work taken up) goes back first.
                if (brain->job) TaskManager::Get()->ReleaseJob(brain->job);
                brain->job = nullptr;
                // A saved "-" leaves the agent without a job.
                if (v.name == "-") return;
                Job* job = TaskManager::Get()->NewJob();
                if (!job) {
                    Log("WARNING: no job is free for %s read from the save: it stands idle\n", a->name);
                    return;
                }
                // A task name the tasks do not know is logged. The job is still set up with the
                // rest of the saved values.
                if (!job->SetTask(v.name.c_str()) && v.name != job->name)
                    Log("WARNING: %s read from the save had the job %s, which the tasks do not hold\n", a->name,
                        v.name.c_str());
                job->agent.Set(a);
                job->currentStep = job->firstStep;
                // The step is found again by walking as many links from firstStep as its saved
                // index. A walk past the end leaves no current step.
                for (int i = 0; i < v.step && job->currentStep; ++i) job->currentStep = job->currentStep->next;
                if (v.step < 0) job->currentStep = nullptr;
                job->timer = v.timer;
                job->stepState = v.stepState;
                job->path = nullptr;
                // The path is matched by name among the scene's paths, and "-" leaves none. With
                // two paths of one name, the last match is kept, since the loop does not stop
                // early.
                for (auto* node = TheScene.paths.head; node && v.path != "-"; node = node->next)
                    if (v.path == node->value.name) job->path = &node->value;
                job->pathIndex = v.pathIndex;
                job->warnedLoop = v.warnedLoop;
                job->flags = (uint32_t)v.flags;
                brain->job = job;
            });
        return true;
    }
    return false;
}

// ---- The shots in the air (WriteShotsToScene)

struct ShotLinks {
    // The save numbers and the mount index of a shot, held until the level stands and they can be
    // turned back into links.
    int shooter = -1, target = -1, mount = -1;
    int chain[BEAM_CHAIN_MAX] = {};
};

// An entity a shot names by a save number, -1 none, SHOT_GONE gone; any other is damage.
bool ReadShotLink(RecordReader& r, int* out)
{
    // Accepts SHOT_GONE, -1 and any save number of 0 or more. Anything below SHOT_GONE fails the
    // line.
    return r.Int(out) && *out >= SHOT_GONE;
}

bool ReadShotWord(RecordReader& r, char* out, size_t size)
{
    // "-" reads back as empty text, the inverse of StateLine::W.
    const std::string word = r.in.NextValue();
    if (word.empty()) return false;
    CopyText(out, size, word == "-" ? "" : word.c_str());
    return true;
}

bool ReadShotWeapon(RecordReader& r, bool* has, WeaponDef* weapon)
{
    // A 0 flag means the shot carries no weapon and ends the weapon's values.
    if (!r.Flag(has)) return false;
    if (!*has) return true;
    int flags = 0, colour = 0;
    const bool whole = ReadShotWord(r, weapon->name, sizeof weapon->name) && r.Int(&weapon->type) && r.Int(&flags) &&
                       r.Float(&weapon->damage) && r.Float(&weapon->shotTime) && r.Float(&weapon->range) &&
                       r.Float(&weapon->interval) && r.Float(&weapon->windUp) && r.Int(&colour) &&
                       ReadShotWord(r, weapon->texts[0], sizeof weapon->texts[0]) &&
                       ReadShotWord(r, weapon->texts[1], sizeof weapon->texts[1]) &&
                       ReadShotWord(r, weapon->soundName, sizeof weapon->soundName) &&
                       ReadShotWord(r, weapon->hitAnimation, sizeof weapon->hitAnimation) && r.Vec(&weapon->shootOffset);
    // The flags and colour were written as signed 32-bit numbers and are cast back to unsigned
    // here.
    weapon->flags = (uint32_t)flags;
    weapon->colour = (uint32_t)colour;
    weapon->owner = nullptr;
    // A weapon type outside 0 to WEAPON_TYPE_COUNT fails the line even when every value was read.
    return whole && weapon->type >= 0 && weapon->type < WEAPON_TYPE_COUNT;
}

// The entity a shot's link names once the level stands; false (logged) for a number the save
// holds no entity of: the shot would strike or credit no one the game it came from knew.
bool Relink(EntityRef* ref, int number, const char* keyword)
{
    // Never in the level's lists: a link to it is set, and finds nothing.
    static Entity gone;
    // -1 leaves the link cleared.
    ref->Clear();
    if (number == -1) return true;
    if (number == SHOT_GONE) {
        // A shot's link to an entity gone from the level points at the static entity with id 0.
        // The link reads as set but leads nowhere, matching what the writer saw.
        ref->entity = &gone;
        ref->id = 0;
        return true;
    }
    Entity* named = TheScene.EntityOfSaveNumber(number);
    // A save number the save holds no entity for drops the whole shot.
    if (!named) {
        Log("WARNING: a %s line of the save names entity %d, which the save does not hold: the shot is dropped\n",
            keyword, number);
        return false;
    }
    ref->Set(named);
    return true;
}

bool Remount(const AgentAttachment** mount, const EntityRef& shooter, int index, const char* keyword)
{
    *mount = nullptr;
    // -1 means the shot left from no mount.
    if (index == -1) return true;
    Entity* entity = shooter.Get();
    Agent* agent = entity && (entity->flags & ENTITY_AGENT) ? static_cast<Agent*>(entity) : nullptr;
    // The shooter must be an agent with at least index plus one attachments, or the shot is
    // dropped.
    if (!agent || index < 0 || index >= agent->attachmentCount) {
        Log("WARNING: a %s line of the save fires from mount %d, which its shooter does not have: the shot is dropped\n",
            keyword, index);
        return false;
    }
    *mount = &agent->attachments[index];
    return true;
}

void FlyOn(bool taken, const char* keyword)
{
    // Logs a shot the projectile system would not take back.
    if (!taken) Log("WARNING: no room for a %s of the save: the shot is dropped\n", keyword);
}

// A shot line read whole (or passed over, logged), flown on once the level stands.
bool ReadShotLine(const std::string& word, RecordReader& r)
{
    // Any other keyword is left for ReadAgentState.
    if (word != "ShotProjectile" && word != "ShotBeam" && word != "ShotMelee") return false;
    // A string literal, not word, because the deferred lambdas below keep the keyword after word
    // is gone.
    const char* keyword = word == "ShotProjectile" ? "ShotProjectile" : word == "ShotBeam" ? "ShotBeam" : "ShotMelee";
    ShotLinks links;
    bool whole = ReadShotLink(r, &links.shooter) && ReadShotLink(r, &links.target);
    if (word == "ShotMelee") {
        MeleeHit hit{};
        whole = whole && r.Float(&hit.delay);
        if (!whole) {
            r.in.Warn(r.in.Line(), "%s is cut short or damaged: the shot is dropped", keyword);
            return true;
        }
        // Queued with no agent, so it runs once the level stands. A failed relink drops the hit
        // without adding it.
        r.scene.PutBackOnceSettled(nullptr, [hit, links, keyword](Entity*) mutable {
            if (!Relink(&hit.attacker, links.shooter, keyword) || !Relink(&hit.target, links.target, keyword)) return;
            FlyOn(TheProjectiles && TheProjectiles->TakeBack(hit), keyword);
        });
        return true;
    }
    if (word == "ShotProjectile") {
        Projectile p = Projectile();
        int flags = 0;
        // The same order as the writer: links, mount, flags, the five vectors, the scalars, the
        // hit flag, alignment, explosion kind and weapon.
        whole = whole && r.Int(&links.mount) && r.Int(&flags) && r.Vec(&p.position) && r.Vec(&p.previousPosition) &&
                r.Vec(&p.launchPosition) && r.Vec(&p.aimPoint) && r.Vec(&p.direction) && r.Float(&p.speed) &&
                r.Float(&p.splashRadius) && r.Float(&p.damage) && r.Float(&p.age) && r.Flag(&p.targetHit) &&
                r.Int(&p.alignment) && r.Int(&p.explosionKind) && ReadShotWeapon(r, &p.hasWeapon, &p.weapon);
        p.flags = (uint32_t)flags;
        if (!whole) {
            r.in.Warn(r.in.Line(), "%s is cut short or damaged: the shot is dropped", keyword);
            return true;
        }
        // The shooter is relinked before Remount, which looks the mount up on it.
        r.scene.PutBackOnceSettled(nullptr, [p, links, keyword](Entity*) mutable {
            if (!Relink(&p.shooter, links.shooter, keyword) || !Relink(&p.target, links.target, keyword) ||
                !Remount(&p.mount, p.shooter, links.mount, keyword))
                return;
            FlyOn(TheProjectiles && TheProjectiles->TakeBack(p), keyword);
        });
        return true;
    }
    Beam b = Beam();
    int colour = 0;
    whole = whole && r.Int(&links.mount) && r.Int(&b.weaponType) && r.Float(&b.damage) && r.Float(&b.duration) &&
            r.Float(&b.age) && r.Float(&b.frameTimer) && r.Float(&b.accumulated) && r.Int(&colour) &&
            r.Int(&b.alignment) && r.Float(&b.lastDealt) && r.Count(&b.chainCount, BEAM_CHAIN_MAX);
    // Each chain link is read only while the line is still whole, and at most chainCount of them.
    for (int i = 0; whole && i < b.chainCount; ++i) whole = ReadShotLink(r, &links.chain[i]);
    // A beam whose weapon type has no beam kind is dropped.
    whole = whole && ReadShotWeapon(r, &b.hasWeapon, &b.weapon) && BeamKindOfWeaponType(b.weaponType) >= 0;
    b.colour = (uint32_t)colour;
    if (!whole) {
        r.in.Warn(r.in.Line(), "%s is cut short or damaged: the shot is dropped", keyword);
        return true;
    }
    r.scene.PutBackOnceSettled(nullptr, [b, links, keyword](Entity*) mutable {
        bool linked = Relink(&b.shooter, links.shooter, keyword) && Relink(&b.target, links.target, keyword) &&
                      Remount(&b.mount, b.shooter, links.mount, keyword);
        // Any chain link naming an entity the save does not hold drops the whole beam.
        for (int i = 0; linked && i < b.chainCount; ++i) linked = Relink(&b.chain[i], links.chain[i], keyword);
        if (linked) FlyOn(TheProjectiles && TheProjectiles->TakeBack(b), keyword);
    });
    return true;
}

// The player's rig in the scene.
Agent* FindRig(Scene& scene)
{
    // The ground unit list is searched first, then the air unit list. The first entity flagged as
    // the player is returned.
    for (int segment : {SEGMENT_UNIT, SEGMENT_AIR_UNIT})
        for (Scene::Node* node = scene.FirstInList(segment); node; node = scene.NextInList(node))
            if (node->value && (node->value->flags & ENTITY_PLAYER)) return static_cast<Agent*>(node->value);
    return nullptr;
}

}  // namespace

bool ReadAgentSceneRecord(const char* keyword, Lexer& in, Scene& scene, Agent* agent, std::string* glued)
{
    // Cleared first, so glued holds text only when this record's last number had a keyword stuck
    // to it.
    if (glued) glued->clear();
    const std::string word = keyword ? keyword : "";
    // The reader is shared by all the branches. It holds the agent, which may be null, for lines
    // that belong to the current unit.
    RecordReader r{in, scene, agent, glued};
    int column = -1, row = -1, value = 0;
    float number = 0.0f;

    // Only the mode is set here. RestoreRigOrder later gives the rig its matching job. Any word
    // other than Build or Repair is read and ignored.
    if (word == "PlayerState") {
        std::string state = in.NextValue();
        Agent* rig = FindRig(scene);
        int mode = state == "Build" ? AI_MODE_BUILD : state == "Repair" ? AI_MODE_REPAIR : -1;
        if (rig && rig->brain && mode >= 0) rig->brain->mode = mode;
        return true;
    }
    if (word == "PlayerActiveBuilding" || word == "PlayerActiveObject") {
        if (!r.Cell(&column, &row)) return true;
        // These lines belong to the rig, not to the agent being read, so the reader is pointed at
        // the rig before linking.
        r.agent = FindRig(scene);
        r.Link(word == "PlayerActiveBuilding" ? LINK_ACTIVE_BUILDING : LINK_ACTIVE_OBJECT, column, row);
        return true;
    }
    if (word == "SetGroupId") {
        if (r.Int(&value) && agent) {
            agent->groupId = value;
            // A unit with a group id is also marked as a raider.
            agent->classWord |= AGENT_CLASS_RAIDER;
        }
    } else if (word == "Mines") {
        // The count and the timer are read separately, so a line missing the timer still sets the
        // count.
        if (r.Int(&value) && agent) agent->mines = value;
        if (r.Float(&number) && agent) agent->mineTimer = number;
    } else if (word == "CloakedTime") {
        if (r.Float(&number) && agent) {
            agent->cloakTime = number;
            // Reading a cloak time also marks the unit as cloaked.
            agent->classWord |= AGENT_CLOAKED;
        }
    } else if (word == "FreezeTime") {
        if (r.Float(&number) && agent) agent->freezeTime = number;
    } else if (word == "SetAgentObjective") {
        if (agent) agent->classWord |= AGENT_OBJECTIVE;
    } else if (word == "SetAgentIsSpawned") {
        if (agent) agent->classWord |= AGENT_SPAWNED;
    } else if (word == "SetAgentDiscovered") {
        if (agent) agent->classWord |= AGENT_DISCOVERED;
    } else if (word == "ActiveBuilding") {
        // Linked by cell, or kept pending until the building stands.
        if (r.Cell(&column, &row)) r.Link(LINK_ACTIVE_BUILDING, column, row);
    } else if (word == "MinerCoords") {
        int homeColumn = -1, homeRow = -1;
        // Both cells must be read before either link is made. A -1 -1 half is skipped by Link.
        if (r.Cell(&column, &row) && r.Cell(&homeColumn, &homeRow)) {
            r.Link(LINK_MINE, column, row);
            r.Link(LINK_DROP_OFF, homeColumn, homeRow);
        }
    } else if (word == "SpawnCoord") {
        // -1 -1: the agent has no spawn point yet, not the cell in the corner.
        if (r.Cell(&column, &row) && agent)
            agent->spawnPoint = IsCell(column, row) ? CellPosition(column, row) : Vec3(-1000.0f, -1000.0f, -1000.0f);
    } else if (word == "BotLevel") {
        // Kept within 0 to 10. BotLevel follows BotExperience in the file, so it overrides the
        // level set from experience.
        if (r.Int(&value) && agent) agent->botLevel = value < 0 ? 0 : value > 10 ? 10 : value;
    } else if (word == "BotExperience") {
        if (r.Int(&value) && agent) {
            // A negative value is read as 0, and the level is recomputed from the experience at
            // once.
            agent->botExperience = value < 0 ? 0 : value;
            agent->botLevel = Agent::LevelForExperience(agent->botExperience);
        }
    } else if (word == "AIMode") {
        // How the unit was told to fight; a number no stance has leaves it as it comes.
        if (r.Int(&value) && agent)
            agent->stance = value >= AGENT_STANCE_DEFAULT && value <= AGENT_STANCE_STOP ? value : AGENT_STANCE_DEFAULT;
    } else if (word == "SetUpgradeFlags") {
        // Written as an int and stored back as unsigned flags.
        if (r.Int(&value) && agent) agent->upgradeFlags = (uint32_t)value;
    } else if (word == "MoveCommand" || word == "MoveWaypoint") {
        // Each cell becomes the position of that cell on the grid, and a full queue is logged. A
        // later UnitQueue line replaces these with the exact points.
        if (r.Cell(&column, &row) && agent && !agent->moveQueue.Push(CellPosition(column, row)))
            Log("ERROR Scene: the move queue of %s is full\n", agent->name);
    } else if (word == "MinerData") {
        float load = 0.0f, worth = 0.0f, timer = 0.0f;
        if (r.Float(&load) && r.Float(&worth) && r.Float(&timer) && agent) {
            agent->oreLoad = load;
            agent->loadValue = worth;
            agent->workTimer = timer;
        }
    } else if (word == "BrainState") {
        std::string state = in.NextValue();
        // A state name the brain does not know is warned about and leaves the mode as it was.
        int mode = AIBrain::FindMode(state.c_str());
        if (mode < 0)
            in.Warn(in.Line(), "unknown brain state '%s'", state.c_str());
        else if (agent && agent->brain)
            agent->brain->mode = mode;
    } else if (!ReadShotLine(word, r) && !ReadAgentState(word, r)) {
        // The keyword is none of this file's. The caller reads it elsewhere.
        return false;
    }
    return true;
}

void RestoreRigOrder(Agent* rig)
{
    // Turns the mode that PlayerState left into the matching job. Any mode other than build or
    // repair is left as it is.
    if (!rig || !rig->brain) return;
    const int mode = rig->brain->mode;
    if (mode == AI_MODE_BUILD) rig->brain->SetJob("Build", rig, AI_MODE_BUILD);
    if (mode == AI_MODE_REPAIR) rig->brain->SetJob("Repair", rig, AI_MODE_REPAIR);
}
