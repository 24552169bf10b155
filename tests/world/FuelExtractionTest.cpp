// Drawing from a fuel vent with the extraction beam: a vent gives fuel, not ore, only to the
// player's own units, and is never drawn dry.
#include "campaign/PlayerProfile.h"
#include "tests/campaign/ProfileTestSupport.h"
#include "tests/world/AgentTestSupport.h"
#include "tests/support/Scoped.h"
#include "tests/world/ToldLines.h"
#include "world/TaskManager.h"

#include <gtest/gtest.h>

namespace {

class FuelExtraction : public AgentWorld {
protected:
    Entity* Vent(int column, int row, float fuel)
    {
        // The vent's health is its fuel, and stamping the grid puts it in its cell for the
        // extractor to find.
        Entity* vent = Standing(NewEntity(ENTITY_FUEL | ENTITY_STATIC), column, row);
        vent->health = vent->maxHealth = fuel;
        EXPECT_NE(TheScene.AddEntity(vent), nullptr);
        vent->StampGrid();
        return vent;
    }
    // An extractor of the side beside the vent, facing it, with its job.
    Job* Extractor(Entity* vent, int alignment)
    {
        // The unit stands at 29,30 next to a vent at 30,30, turned to yaw 90 toward it.
        Agent* agent = Unit(29, 30, alignment);
        agent->mine = vent;
        agent->yaw = 90.0f;
        Job* job = TaskManager::Get()->NewJob();
        job->agent.Set(agent);
        return job;
    }
    // The profile is cleared for every test, and told lines are caught in place of the message
    // bar.
    ScopedClearProfile clearProfile;
    PlayerProfile& player = *GetPlayerProfile();
    ToldLines told;
    ScopedGlobal<CombatHooks*> listening{TheCombatHooks, &told};
};

}  // namespace

TEST_F(FuelExtraction, AVentGivesFuelToThePlayersUnitsOnly)
{
    for (int alignment : {ALIGN_PLAYER, ALIGN_ENEMY}) {
        SCOPED_TRACE(alignment);
        // Totals start at zero for each side so the player's fuel after the loop is only this
        // vent's draw.
        player.ore = player.fuel = player.fuelGained = 0.0f;
        Entity* vent = Vent(30, 30, 100.0f);
        Job* job = Extractor(vent, alignment);
        // Eleven frames of a tenth: the first second's draw.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(TaskStep::ExtractOre(0.1f, "0", job), STEP_RUNNING);
        EXPECT_FLOAT_EQ(player.ore, 0.0f) << "a vent holds no ore";
        // A player's unit gains 1 fuel in these draws, also counted as fuel gained; an enemy's
        // gains nothing for the player.
        EXPECT_FLOAT_EQ(player.fuel, alignment == ALIGN_PLAYER ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(player.fuelGained, player.fuel);
        // Either way the vent drops from 100 to 98.
        EXPECT_FLOAT_EQ(vent->health, 98.0f) << "the vent loses what an ore node of its grade would";
        TaskManager::Get()->ReleaseJob(job);
        TheScene.ReleaseEntities();
    }
}

TEST_F(FuelExtraction, AVentIsNeverDrawnDryAndTheStepEndsWhenItIsSpent)
{
    Entity* vent = Vent(30, 30, 3.0f);
    Job* job = Extractor(vent, ALIGN_PLAYER);
    int steps = 0, result = STEP_RUNNING;
    // The step stops after 100 calls at most, and every call must leave the vent above zero.
    while (result == STEP_RUNNING && steps < 100) {
        result = TaskStep::ExtractOre(0.1f, "0", job);
        ++steps;
        EXPECT_GT(vent->health, 0.0f);
    }
    EXPECT_EQ(result, STEP_DONE) << "a spent vent ends the step";
    EXPECT_FLOAT_EQ(vent->health, 0.1f) << "a tenth is left in the spent vent";
    // From 3 fuel: one draw leaves 1, a second leaves the vent spent with 0.1, and the step ends
    // with 2 fuel gained and the unit's mine cleared.
    EXPECT_FLOAT_EQ(player.fuel, 2.0f) << "two draws: 3 then 1 left, then spent";
    EXPECT_EQ(job->GetAgent()->mine.Get(), nullptr);
    TaskManager::Get()->ReleaseJob(job);
}

TEST_F(FuelExtraction, ThePlayersUnitLeftIdleByAnEmptyDepositSaysWhy)
{
    const struct {
        const char* what;
        bool vent;
        int alignment;
        const char* said;  // null: nothing
    } cases[] = {
        {"the rig cuts a deposit to its end", false, ALIGN_PLAYER, ORE_USED_UP_MESSAGE},
        {"the rig draws a vent until it is spent", true, ALIGN_PLAYER, VENT_SPENT_MESSAGE},
        {"an enemy's cutter", false, ALIGN_ENEMY, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.lines.clear();
        // A vent or an ore deposit, each with 3 to draw, so each is used up within the 100-step
        // bound.
        Entity* node = c.vent ? Vent(30, 30, 3.0f) : Standing(NewEntity(ENTITY_RESOURCE | ENTITY_STATIC), 30, 30);
        if (!c.vent) {
            node->health = node->maxHealth = 3.0f;
            ASSERT_NE(TheScene.AddEntity(node), nullptr);
            node->StampGrid();
        }
        Job* job = Extractor(node, c.alignment);
        int steps = 0;
        while (TaskStep::ExtractOre(0.1f, "0", job) == STEP_RUNNING && ++steps < 100) {
        }
        // The player's unit hears the matching message once; an enemy's unit leaves the player
        // told nothing.
        if (c.said) {
            ASSERT_EQ(told.lines.size(), 1u);
            EXPECT_EQ(told.lines[0], c.said);
        } else {
            EXPECT_TRUE(told.lines.empty());
        }
        TaskManager::Get()->ReleaseJob(job);
        TheScene.ReleaseEntities();
    }
}
