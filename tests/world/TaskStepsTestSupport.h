#pragma once
// The task steps' tests' world: agents on open ground running the shipped task script, with
// building sites and ore nodes, what they tell the player listened to, and the player's ore and
// fuel kept apart from other tests'.
#include "campaign/PlayerProfile.h"
#include "tests/support/Scoped.h"
#include "tests/world/AgentTestSupport.h"
#include "tests/world/ToldLines.h"
#include "world/AiBrain.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/TaskManager.h"

#include <gtest/gtest.h>

#include <string>

class TaskSteps : public AgentWorld {
protected:
    void SetUp() override
    {
        AgentWorld::SetUp();
        ASSERT_NE(TaskManager::Get(), nullptr);
        ASSERT_NE(TaskManager::Get()->FindJob("Mine"), nullptr) << "the shipped script is read";
    }
    // The agent takes the job of that name and runs it through its own frames.
    void Give(Agent* agent, const char* job, int mode)
    {
        ASSERT_NE(agent->brain, nullptr);
        ASSERT_EQ(agent->brain->SetJob(job, agent, mode), 1) << job;
    }
    bool HasJob(const Agent* agent) const { return agent->brain && agent->brain->job; }

    // A player building of width x depth cells at (column, row), in the level.
    Building* Site(int column, int row, uint32_t buildFlags = 0, int width = 2, int depth = 2)
    {
        BuildItem* definition = Definition("site", buildFlags);
        Building* building = Standing(NewBuilding(ALIGN_PLAYER), column, row, width, depth);
        building->definition = definition;
        building->health = building->maxHealth = 100.0f;
        EXPECT_NE(TheScene.AddEntity(building), nullptr);
        building->StampGrid();
        return building;
    }
    Entity* OreNode(int column, int row, float ore, int grade)
    {
        Entity* node = Standing(NewEntity(ENTITY_RESOURCE | ENTITY_RESOURCE_REVEALED), column, row);
        node->health = node->maxHealth = ore;
        node->kills = grade;
        EXPECT_NE(TheScene.AddEntity(node), nullptr);
        node->StampGrid();
        return node;
    }
    std::string NewestMessage() const { return told.Newest(); }

    ToldLines told;
    ScopedGlobal<CombatHooks*> listening{TheCombatHooks, &told};
    PlayerProfile* profile = GetPlayerProfile();
    ScopedField<decltype(PlayerProfile::ore)> ore{profile->ore, 0.0f};
    ScopedField<decltype(PlayerProfile::fuel)> fuel{profile->fuel, 0.0f};
    ScopedField<decltype(PlayerProfile::oreGained)> oreGained{profile->oreGained, 0.0f};
    ScopedField<decltype(PlayerProfile::fuelGained)> fuelGained{profile->fuelGained, 0.0f};
};
