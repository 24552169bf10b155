#pragma once
// A world under the fog of war for the tests of what the player sees and finds: the fog's grids
// made, the mission's hooks quiet, an event manager of the test's own, no camera's view, and
// ticks that work out the fog and look at every entity.
#include "mechanics/EventManager.h"
#include "platform/Timer.h"
#include "mechanics/ViewHooks.h"
#include "terrain/Minimap.h"
#include "tests/support/Scoped.h"
#include "tests/world/WorldTestSupport.h"
#include "world/MissionHooks.h"

class EntityVisibility : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        TheMinimap.AllocateFogGrids();
        InstallMissionHooks();
    }
    void TearDown() override
    {
        TheMinimap.fog.Free();
        WorldTest::TearDown();
    }
    // A tick: the fog is worked out again and, unless the frame is drawn before the tick looks,
    // every entity looked at as the tick looks; then a frame, which forgets every answer the
    // drawing had.
    void NextFrame(bool looked = true)
    {
        {
            const WorldTickScope tick(WorldClock::TICK);
            TheMinimap.UpdateVisibility();
            if (looked) {
                for (Entity* entity = TheScene.FirstEntity(SEGMENTS_ALL); entity; entity = TheScene.NextEntity())
                    entity->UpdateVisibility();
                TheScene.EndIteration();
            }
        }
        ++FrameTimer.frameCount;
    }
    template <class T> T* Place(T* entity, int column, int row)
    {
        Standing(entity, column, row);
        EXPECT_NE(TheScene.AddEntity(entity), nullptr);
        return entity;
    }

    ScopedGlobal<bool> fogOn{TheMinimap.fogEnabled, true};
    ScopedGlobal<MissionHooks*> hooks{TheMissionHooks, nullptr};
    ScopedGlobal<EventManager*> events{TheEvents, &eventManager};
    EventManager eventManager;
};
