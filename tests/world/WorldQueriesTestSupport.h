#pragma once
// The world queries' tests' level: buildings placed on a line and ore, found or not.
#include "tests/world/WorldTestSupport.h"

class WorldQueries : public WorldTest {
protected:
    Building* At(Building* building, float x)
    {
        building->SetPosition(Vec3(x, 0.0f, 0.0f));
        return building;
    }
    Entity* Ore(float x, bool revealed, float health = 100.0f)
    {
        Entity* ore = NewEntity(ENTITY_RESOURCE | (revealed ? ENTITY_RESOURCE_REVEALED : 0));
        ore->SetPosition(Vec3(x, 0.0f, 0.0f));
        ore->health = health;
        EXPECT_NE(TheScene.AddEntity(ore), nullptr);
        return ore;
    }
};
