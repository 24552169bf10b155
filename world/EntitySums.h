#pragma once
// What the world's sum of every tick keeps of the level's entities between ticks, so that a tick
// costs the sum only the entities it changed. Each entity listed in the level adds a part to one
// running total (a function of its summed fields and its number in the level); the fields the
// sum reads (the id, the flags, the place, the hull, the shield and the attachment) mark their
// entity when a write changes them, and the sum takes the parts of the marked entities again
// before it reads the total. An entity hanging on a parent's bone moves with the parent's
// pose: its part is taken again at every sum while it hangs.
//
// The Scene tells it which entities are listed (Listed, Unlisted); the sum (mechanics/
// WorldChecksum.cpp) works the parts out. The bookkeeping is the sum's alone: it changes nothing
// the world reads, and a mark made between ticks (the hand selecting a unit) costs the next sum
// one part taken again.
#include <cstdint>
#include <vector>

class Entity;

// An entity's own share of the bookkeeping.
struct EntitySumState {
    uint64_t part = 0;       // what it adds to the total, while counted
    bool listed = false;     // in the level's list: its writes mark it
    bool marked = false;     // waiting in the list of entities to take again
    bool counted = false;    // its part is in the total
    bool hanging = false;    // in the list of attached entities, taken again at every sum
};

struct EntitySums {
    uint64_t total = 0;
    uint32_t counted = 0;
    std::vector<Entity*> marked;
    std::vector<Entity*> hanging;
    // Writes that changed a slot of a bag or an item's stack (SummedInBag), counted; and those
    // that changed the level's own state the sum reads (SummedInLevel, and the objectives' and
    // events' lists).
    uint64_t bagWrites = 0;
    uint64_t levelWrites = 0;

    // The Scene listed the entity in the level, or took it out.
    void Listed(Entity* entity);
    void Unlisted(Entity* entity);
    // An entity that is freed is forgotten first, listed or not.
    void Forget(Entity* entity);
    // Queues a listed entity whose summed fields changed (Entity::MarkForSum).
    void Mark(Entity* entity);
    // The entity's part is `part` now (taken by the sum).
    void Take(Entity* entity, uint64_t part);
};

extern EntitySums TheEntitySums;
