/*
 * A world for the player's order tests in which every order's job is scripted only to wait, so an
 * agent keeps the job an order gave it while a test reads it. SetUp writes that script and
 * installs a TaskManager the fixture owns as TheTaskManager. Tests fill the hand with SelectAll
 * and read jobs with JobOf.
 */
#pragma once
// The player's orders on open ground: the orders' jobs scripted to wait, play under way, and the
// hand's selection. (The world reads no keyboard and no mouse: the interface's tests add their
// own, tests/interface/MouseOrdersTest.cpp.)
#include "mechanics/GameMechanics.h"
#include "mechanics/Selection.h"

#include "levelgen/LevelGenerator.h"
#include "terrain/Minimap.h"
#include "tests/support/TestSupport.h"
#include "tests/world/AgentTestSupport.h"
#include "world/AiBrain.h"
#include "world/TaskManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

const char* const ORDER_JOBS[] = {"AttackEntity", "Build", "Repair", "ExtractOre", "UpgradeBot", "RecycleBot",
                                  "EnterWarpPlatform", "ItemMoveAndAction", "MoveAndAttack", "Heal", "InstantHeal"};

class PlayerOrdersWorld : public AgentWorld {
protected:
    using AgentWorld::AgentWorld;

    void SetUp() override
    {
        AgentWorld::SetUp();
        std::string script;
        // Each job's lines read, for example, "Job Build" then "WaitOnTime 100", and the file
        // closes with END_OF_FILE.
        for (const char* job : ORDER_JOBS) script += std::string("Job ") + job + "\nWaitOnTime 100\n";
        const std::string path = MakeTempFolder("orders") + "/tasks.cgs";
        ASSERT_TRUE(WriteTextFile(path, script + "END_OF_FILE\n"));
        tasks = std::make_unique<TaskManager>(path.c_str());
        TheTaskManager = tasks.get();
        game.state = GAME_STATE_PLAYING;
        TheLevelGenerator.Clear();
    }
    void TearDown() override
    {
        // The selection is emptied first so that it no longer points at agents the scene releases
        // next.
        game.ClearSelection();
        TheScene.ReleaseEntities();
        TheLevelGenerator.Clear();
        AgentWorld::TearDown();
    }
    void SelectAll(const std::vector<Agent*>& agents)
    {
        game.ClearSelection();
        for (Agent* agent : agents) game.hand.selected.PushBack(agent);
    }
    static const char* JobOf(const Agent* agent)
    {
        // An agent with no brain, or a brain with no job, reads as the empty string, so comparing
        // it with a job name simply fails.
        return agent->brain && agent->brain->job ? agent->brain->job->name : "";
    }

    std::unique_ptr<TaskManager> tasks;
    ScopedGlobal<TaskManager*> manager{TheTaskManager};
    ScopedGlobal<bool> minimapShown{MinimapShown, false};
    ScopedGlobal<const char*> heard{LastFeedbackSound, nullptr};
};
