// The jobs of the shipped task script, run end to end by agents on open ground: a builder raises
// a building, a repairer mends one while the ore lasts, a healer heals, an extractor draws ore,
// a miner fills its hopper and unloads, a bot goes into a recycler; and the steps that move.
// However a unit at its work ends, its beam and its hum end with it.
#include "platform/Timer.h"
#include "world/TaskManager.h"

#include "campaign/PlayerProfile.h"
#include "host/AudioDevice.h"
#include "mechanics/EventManager.h"
#include "platform/SoundManager.h"
#include "tests/platform/SoundTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/world/AgentTestSupport.h"
#include "tests/world/TaskStepsTestSupport.h"
#include "tests/world/ToldLines.h"
#include "world/AiBrain.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/GridQueries.h"
#include "world/ProjectileSystem.h"
#include "world/TaskStepsSupport.h"
#include "world/WeaponDef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// WaitOnMove judges only whether the agent is still on the move, not whether it has reached
// moveTarget, so a walker that stopped off its mark must not hang the job.
TEST_F(TaskSteps, AnAgentThatStoppedShortEndsItsWait)
{
    Agent* walker = Unit(20, 20);
    // A bare job from the task manager, bound to the walker, lets the step be called directly
    // without a script; ReleaseJob hands it back at the end.
    Job* job = TaskManager::Get()->NewJob();
    job->agent.Set(walker);
    // Its destination is a point it will never stand on exactly (another holds the cell).
    walker->moveTarget = Corner(21, 20) + Vec3(0.3f, 0.0f, 0.0f);
    EXPECT_EQ(TaskStep::WaitOnMove(0.1f, "0", job), STEP_DONE) << "stopped: nothing more to wait for";
    // Setting AGENT_MOVING by hand, with no path behind it, is enough to turn the answer to
    // running: the step reads that bit.
    walker->classWord |= AGENT_MOVING;
    EXPECT_EQ(TaskStep::WaitOnMove(0.1f, "0", job), STEP_RUNNING) << "still on its way";
    TaskManager::Get()->ReleaseJob(job);
}

// Each case puts the spawn point a given distance east of the guard; the step is done at once
// every time, and only the stance bits show whether it set off walking.
TEST_F(TaskSteps, GoingHomeAndWalkingUpToATarget)
{
    struct Case {
        float away;
        bool walks;
    };
    // The threshold lies between 7.1 and 7.2: at 7.0 and 7.1 the guard counts as home, at 7.2 and
    // 20 it starts back.
    const Case table[] = {{7.0f, false}, {7.1f, false}, {7.2f, true}, {20.0f, true}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.away);
        Agent* guard = Unit(40, 40);
        guard->spawnPoint = guard->GetPosition() + Vec3(c.away, 0.0f, 0.0f);
        Give(guard, "ReturnToSpawnPoint", AI_MODE_IDLE);
        EXPECT_EQ(TaskStep::ReturnToSpawnPoint(0.1f, "0", guard->brain->job), STEP_DONE);
        EXPECT_EQ(guard->HasStanceBits(), c.walks);
        // Releasing the entities clears the guard, so each case spawns a fresh one at the same
        // cell.
        TheScene.ReleaseEntities();
    }

    Agent* walker = Unit(10, 10);
    Building* depot = Site(30, 30);
    walker->activeBuilding = depot;
    Give(walker, "UpgradeBot", AI_MODE_UPGRADE_MOVE);
    // The UpgradeBot job ends once the walk is over, so its end within 60 s stands for the walker
    // arriving beside the depot.
    float took = RunUntil(60.0f, 0.05f, [&] { return !HasJob(walker); });
    EXPECT_LT(took, 60.0f);
    EXPECT_TRUE(StepSupport::IsBeside(walker->GetPosition(), depot, false)) << "it walked up beside the building";
    // Already beside it: the walk ends where it stands.
    Job* again = TaskManager::Get()->NewJob();
    again->agent.Set(walker);
    Vec3 before = walker->GetPosition();
    // With the walker already beside its building, the step finishes in the same call, sets no
    // stance bits and leaves the position exactly as it was.
    EXPECT_EQ(TaskStep::MoveToLocation(0.1f, "activeBuilding", again), STEP_DONE);
    EXPECT_FALSE(walker->HasStanceBits());
    EXPECT_EQ(walker->GetPosition(), before);
    TaskManager::Get()->ReleaseJob(again);
}

// The creature starts 15 cells south of a nest whose radius is 12, so the first stroll has to
// bring it back before the closer bound applies.
TEST_F(TaskSteps, ACreatureWandersAroundItsNest)
{
    Building* nest = Site(60, 60, BUILD_SPAWNPOINT);
    nest->definition->spawnRadius = 12.0f;
    Agent* creature = Unit(60, 75, ALIGN_ENEMY);  // out beyond the radius
    creature->spawner = nest;
    creature->yaw = 0.0f;
    Vec3 centre = nest->GetCenter();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Give(creature, "Wander", AI_MODE_IDLE);
        float took = RunUntil(30.0f, 0.05f, [&] { return !HasJob(creature); });
        EXPECT_LT(took, 30.0f) << "each stroll ends";
        // Drawn back inside, it then keeps to the nest's surroundings.
        if (round > 0) {
            // The bound is the radius plus a 10-unit stroll plus 2.5 of slack: 12 + 10 + 2.5 =
            // 24.5.
            EXPECT_LT(Ground(creature->GetPosition(), centre), 12.0f + 10.0f + 2.5f);
        }
    }
    // Whatever the rounds did, it ends nearer the nest than where it was spawned.
    EXPECT_LT(Ground(creature->GetPosition(), centre), Ground(Corner(60, 75), centre));
}

TEST_F(TaskSteps, BuildersRaiseABuildingTogether)
{
    Building* site = Site(50, 50);
    // The site is put into construction by hand so the Build jobs have work; marking it ready
    // later is what ends them.
    site->buildState = BUILD_STATE_CONSTRUCTING;
    Agent* first = Unit(40, 50);
    Agent* second = Unit(60, 52);
    for (Agent* builder : {first, second}) {
        builder->activeBuilding = site;
        Give(builder, "Build", AI_MODE_BUILD);
    }
    // Both walk up; once both work, every second adds two seconds of building.
    RunUntil(30.0f, 0.05f, [&] {
        return StepSupport::IsBeside(first->GetPosition(), site, false) && StepSupport::IsBeside(second->GetPosition(), site, false) &&
               !first->HasStanceBits() && !second->HasStanceBits();
    });
    // A predicate that is always false makes RunUntil play out its whole time: one second to
    // settle, then two seconds measured.
    RunUntil(1.0f, 0.05f, [] { return false; });
    float before = site->buildProgress;
    RunUntil(2.0f, 0.05f, [] { return false; });
    // Two builders over about 2.05 s of frames give 2 × 2.05 = 4.1 of progress, with 0.4 allowed
    // either way.
    EXPECT_NEAR(site->buildProgress - before, 2.0f * 2.05f, 0.4f) << "two builders add up";
    EXPECT_TRUE(HasJob(first) && HasJob(second)) << "they keep building";

    site->buildState = BUILD_STATE_READY;  // the building is finished
    float took = RunUntil(5.0f, 0.05f, [&] { return !HasJob(first) && !HasJob(second); });
    EXPECT_LT(took, 5.0f) << "the job ends with the building";
    // Ending the job clears the builder's activeBuilding and removes its work effect.
    EXPECT_EQ(first->activeBuilding.Get(), nullptr);
    EXPECT_EQ(first->workEffect, nullptr) << "the beam is off";
}

TEST_F(TaskSteps, RepairPaysOreWhileItLasts)
{
    struct Case {
        const char* what;
        float stock;
        float health;
        bool mended;  // health rose
        bool ends;    // the job is over after the step
        const char* message;
    };
    // One think step of 0.1 s mends 1 hit point for 0.5 ore.
    const Case table[] = {
        {"plenty of ore", 50.0f, 50.0f, true, false, ""},
        {"exactly the cost, and whole", 0.5f, 99.0f, true, true, ""},
        {"short of the cost", 0.4f, 50.0f, false, true, "Not enough ore to complete repair!"},
        {"at full health", 50.0f, 100.0f, false, true, ""},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        told.lines.clear();
        profile->ore = c.stock;
        Building* hurt = Site(30, 30);
        hurt->health = c.health;
        Agent* repairer = Unit(29, 30);
        repairer->activeObject = hurt;
        Give(repairer, "Repair", AI_MODE_REPAIR);
        Job* job = repairer->brain->job;
        int result = JOB_RUNNING;
        // A single Run of 0.1 s is one think step of the Repair job.
        result = job->Run(0.1f);
        EXPECT_EQ(result, c.ends ? JOB_ENDED : JOB_RUNNING);
        EXPECT_EQ(hurt->health > c.health, c.mended);
        if (c.mended) {
            // The ore paid is always half the health gained.
            EXPECT_NEAR(profile->ore, c.stock - 0.5f * (hurt->health - c.health), 0.01f);
        }
        EXPECT_EQ(NewestMessage(), c.message);
        EXPECT_LE(hurt->health, 100.0f);
        TheScene.ReleaseEntities();
    }
}

TEST_F(TaskSteps, HealingStopsAtTheMaximum)
{
    Agent* healer = Unit(20, 20);
    Agent* patient = Unit(21, 20);
    patient->health = 80.0f;
    patient->maxHealth = 100.0f;
    healer->activeObject = patient;
    Give(healer, "Heal", AI_MODE_HEAL);
    // One step is enough: 80 + 50 would pass 100, so health is capped at the maximum and the job
    // ends.
    EXPECT_EQ(healer->brain->job->Run(0.1f), JOB_ENDED);
    EXPECT_FLOAT_EQ(patient->health, patient->GetMaxHealth()) << "50 more, but never above the maximum";
}

TEST_F(TaskSteps, ExtractionYieldsByGradeAndOnlyForThePlayer)
{
    struct Case {
        int grade;
        int alignment;
        float ore;   // gained per extraction
        float loss;  // node health lost per extraction
    };
    const Case table[] = {
        {0, ALIGN_PLAYER, 1.0f, 2.0f},
        {1, ALIGN_PLAYER, 1.0f, 3.0f},
        {2, ALIGN_PLAYER, 2.0f, 4.0f},
        {2, ALIGN_ENEMY, 0.0f, 4.0f},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.grade);
        profile->ore = 0.0f;
        Entity* node = OreNode(30, 30, 100.0f, c.grade);
        Agent* rig = Unit(29, 30, c.alignment);
        rig->mine = node;
        rig->yaw = 90.0f;  // facing the node
        Job* job = TaskManager::Get()->NewJob();
        job->agent.Set(rig);
        // Twelve calls of 0.1 s make 1.2 s of extraction, and every one of them keeps the step
        // running; the table gives the totals after them.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(TaskStep::ExtractOre(0.1f, "0", job), STEP_RUNNING);
        // An enemy rig still wears the node down by its grade but credits the player no ore.
        EXPECT_FLOAT_EQ(profile->ore, c.ore);
        EXPECT_FLOAT_EQ(node->health, 100.0f - c.loss);
        TaskManager::Get()->ReleaseJob(job);
        TheScene.ReleaseEntities();
    }
}

TEST_F(TaskSteps, AMinerFillsItsHopperAndUnloadsAtTheDropOff)
{
    struct Case {
        int alignment;
        bool credited;
    };
    for (const Case& c : {Case{ALIGN_PLAYER, true}, Case{ALIGN_ENEMY, false}}) {
        SCOPED_TRACE(c.alignment);
        profile->ore = 0.0f;
        Building* depot = Site(20, 20, BUILD_RESOURCE_DROP);
        Entity* node = OreNode(34, 22, 500.0f, 0);
        Agent* miner = Unit(26, 26, c.alignment);
        miner->classWord |= AGENT_CLASS_MINER;
        miner->mine = node;
        Give(miner, "Mine", AI_MODE_MINING);
        // The first wait ends as soon as the hopper reaches capacity, and the node has then lost
        // exactly that much health, one point per unit loaded.
        float took = RunUntil(120.0f, 0.05f, [&] { return miner->oreLoad >= miner->GetOreCapacity(); });
        EXPECT_LT(took, 120.0f) << "the hopper fills";
        EXPECT_FLOAT_EQ(node->health, 500.0f - miner->GetOreCapacity());
        // The second wait ends with an empty hopper, which happens only after the miner has walked
        // to the one drop-off site.
        took = RunUntil(120.0f, 0.05f, [&] { return miner->oreLoad == 0.0f; });
        EXPECT_LT(took, 120.0f) << "and empties at the drop-off";
        EXPECT_TRUE(StepSupport::IsBeside(miner->GetPosition(), depot, false));
        // A grade-0 load of 40 is worth 0.5 a unit.
        EXPECT_FLOAT_EQ(profile->ore, c.credited ? 20.0f : 0.0f);
        EXPECT_TRUE(HasJob(miner)) << "and goes back for more";
        TheScene.ReleaseEntities();
    }
}

TEST_F(TaskSteps, AMinerWhoseNodeVanishesLooksForAnother)
{
    Entity* gone = OreNode(30, 30, 100.0f, 0);
    Entity* other = OreNode(36, 30, 100.0f, 0);
    Agent* miner = Unit(29, 30);
    miner->classWord |= AGENT_CLASS_MINER;
    miner->mine = gone;
    Give(miner, "Mine", AI_MODE_MINING);
    Job* job = miner->brain->job;
    // Forcing the step state to digging and then deleting the node tests the dig step meeting a
    // node that no longer exists.
    job->stepState = 4;  // digging
    TheScene.RemoveEntity(gone, REMOVE_EVERYWHERE);
    delete gone;
    for (int i = 0; i < 3; ++i) job->Run(0.1f);
    // Within three runs the miner takes up the remaining node and leaves the digging step.
    EXPECT_EQ(miner->mine.Get(), other) << "it found the other node";
    EXPECT_NE(job->stepState, 4);
}

TEST_F(TaskSteps, TheAttackFollowsTheStanceAndEndsWithItsTarget)
{
    // A projectile system of its own is installed as the current one for the test, so
    // ActiveProjectiles counts only this attacker's shots.
    ProjectileSystem projectiles;
    projectiles.Init();
    projectiles.LoadResources();
    ScopedGlobal<ProjectileSystem*> current{TheProjectiles, &projectiles};
    struct Case {
        const char* what;
        int stance;
        int targetColumn;  // the attacker stands at column 10
        bool deadTarget;
        int result;
        bool fired;
        bool keepsTarget;
    };
    const Case table[] = {
        {"in range", AGENT_STANCE_DEFAULT, 14, false, STEP_RUNNING, true, true},
        {"out of range: it closes in", AGENT_STANCE_DEFAULT, 30, false, STEP_RUNNING, false, true},
        {"holding its place, out of range", AGENT_STANCE_HOLD_POSITION, 30, false, STEP_RUNNING, false, false},
        {"told to stop", AGENT_STANCE_STOP, 14, false, STEP_DONE, false, false},
        {"a dead target", AGENT_STANCE_DEFAULT, 14, true, STEP_DONE, false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        Agent* target = Unit(c.targetColumn, 10, ALIGN_ENEMY);
        target->AdoptMesh(BlockMesh(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 2.0f));
        target->health = target->maxHealth = 100.0f;
        if (c.deadTarget) target->flags |= ENTITY_DEAD;
        Agent* attacker = Unit(10, 10);
        attacker->AdoptMesh(BlockMesh(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 2.0f));
        attacker->yaw = attacker->targetYaw = 90.0f;  // facing along the row
        attacker->weapon = new WeaponDef();
        attacker->weapon->type = WEAPON_MISSILE;
        attacker->weapon->shotTime = 0.5f;
        attacker->attackTimer = 100.0f;
        // With a range of 15 the target at column 14 counts as in range and the one at column 30
        // as out of it, as the table expects.
        attacker->attackRange = 15.0f;
        attacker->stance = c.stance;
        attacker->activeObject = target;
        Job* job = TaskManager::Get()->NewJob();
        job->agent.Set(attacker);
        // One call of the step: the default stance fires in range and closes in out of range, hold
        // position drops the target, and stop or a dead target ends the step.
        EXPECT_EQ(TaskStep::AttackEntity(0.1f, "activeObject", job), c.result);
        EXPECT_EQ(projectiles.ActiveProjectiles() > 0, c.fired);
        EXPECT_EQ(attacker->target.Get() != nullptr, c.keepsTarget);
        TaskManager::Get()->ReleaseJob(job);
        // Clearing the projectiles and the entities lets each case start with no shots in flight
        // and no units left over.
        projectiles.Clear();
        TheScene.ReleaseEntities();
    }
}

TEST_F(TaskSteps, ABotGoesIntoARecyclerAndLeavesTheLevel)
{
    Building* recycler = Site(30, 30);
    Agent* bot = Unit(31, 28);
    bot->activeBuilding = recycler;
    bot->flags |= ENTITY_SELECTION;
    Give(bot, "RecycleBot", AI_MODE_RECYCLE_MOVE);
    // The bot leaves the lists in its own update: it is updated alone, not in a walk of them.
    for (int frame = 0; frame < 600 && HasJob(bot); ++frame) {
        const WorldTickScope tick(0.05f);
        bot->Update();
    }
    // The recycler's link records the bot that went in, and the bot gives up its cell and its
    // selection.
    EXPECT_EQ(recycler->linkedEntity.entity, bot);
    EXPECT_EQ(bot->gridCell, nullptr) << "it holds no cell";
    EXPECT_FALSE(bot->flags & ENTITY_SELECTION);
    EXPECT_EQ(TheScene.Resolve(bot, bot->id), nullptr) << "out of the level's lists";
    // Another bot finds it taken.
    Agent* late = Unit(28, 28);
    late->activeBuilding = recycler;
    Job* lateJob = TaskManager::Get()->NewJob();
    lateJob->agent.Set(late);
    // A second bot's EnterRecycler step is done at once and leaves the recycler linked to the
    // first bot.
    EXPECT_EQ(TaskStep::EnterRecycler(0.1f, "0", lateJob), STEP_DONE);
    EXPECT_EQ(recycler->linkedEntity.entity, bot);
    TaskManager::Get()->ReleaseJob(lateJob);
}

}  // namespace
