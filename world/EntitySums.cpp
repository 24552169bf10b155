/*
 * Keeps the running total of entity parts in step with each entity's flags. Listed and Mark queue
 * an entity to be taken again. Take swaps its old part for the new one and files it as hanging
 * while it is attached. Unlisted subtracts its part and drops it from both lists.
 */
#include "world/EntitySums.h"

#include "world/Entity.h"

#include <algorithm>

EntitySums TheEntitySums;

namespace {

// Removes every copy of the entity from the list; a list that never held it is left as it was.
void Drop(std::vector<Entity*>* list, Entity* entity)
{
    list->erase(std::remove(list->begin(), list->end(), entity), list->end());
}

}  // namespace

void EntitySums::Listed(Entity* entity)
{
    entity->sumState.listed = true;
    Mark(entity);
}

void EntitySums::Unlisted(Entity* entity)
{
    EntitySumState& state = entity->sumState;
    if (state.counted) {
        total -= state.part;
        --counted;
        state.counted = false;
    }
    if (state.marked) Drop(&marked, entity);
    if (state.hanging) Drop(&hanging, entity);
    state.marked = state.hanging = state.listed = false;
}

void EntitySums::Forget(Entity* entity)
{
    if (entity->sumState.listed || entity->sumState.marked || entity->sumState.hanging) Unlisted(entity);
}

void EntitySums::Mark(Entity* entity)
{
    EntitySumState& state = entity->sumState;
    // An entity that is not listed is never queued, and the marked flag keeps an entity from
    // entering the list twice.
    if (!state.listed || state.marked) return;
    state.marked = true;
    marked.push_back(entity);
}

void EntitySums::Take(Entity* entity, uint64_t part)
{
    EntitySumState& state = entity->sumState;
    // Taking a part again replaces the old one: a counted entity at 5 taken at 7 moves the total
    // by +2, and counted stays the same.
    if (state.counted) {
        total -= state.part;
    } else {
        state.counted = true;
        ++counted;
    }
    total += part;
    state.part = part;
    const bool hangs = entity->IsAttached();
    if (hangs && !state.hanging) hanging.push_back(entity);
    if (!hangs && state.hanging) Drop(&hanging, entity);
    state.hanging = hangs;
}
