/*
 * Keeps the running mission's objectives in a bounded list and moves them from open to done.
 * Objectives are added with the same type and target merging into one, which raises its target
 * count. Progress then arrives in two ways: the world's notifications count events as they happen,
 * and Tick, run by the world tick, polls the open ones once per interval. Complete marks an
 * objective done, plays its sound, tells the player and activates its follow-ups. BuildLines turns
 * the active objectives into HUD lines, and Clear deletes only the objectives the list made
 * itself.
 */
#include "mechanics/Objectives.h"

#include "campaign/PlayerProfile.h"
#include "host/Log.h"
#include "host/System.h"
#include "mechanics/EventManager.h"
#include "mechanics/Game.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "mechanics/ScreenHooks.h"
#include "platform/ConfigFile.h"
#include "platform/Files.h"
#include "platform/SoundManager.h"
#include "platform/Timer.h"
#include "world/Agent.h"
#include "world/AgentCombat.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Item.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

Objectives* TheObjectives = nullptr;

namespace {

// The colours of a HUD line, as red, green, blue and alpha: one for a done objective and one for
// an open one.
constexpr float DONE_COLOUR[4] = {0.66f, 0.666f, 0.66f, 1.0f};
constexpr float ACTIVE_COLOUR[4] = {0.486275f, 0.878431f, 0.537255f, 1.0f};
// These are segment masks for FirstEntity, where bit n stands for segment n, so the enemy's ground
// units, air units and buildings are walked together.
constexpr uint32_t ENEMY_SEGMENTS = (1u << SEGMENT_ENEMY_UNIT) | (1u << SEGMENT_ENEMY_AIR_UNIT) |
                                    (1u << SEGMENT_ENEMY_BUILDING);
constexpr uint32_t PLAYER_AGENT_SEGMENTS = (1u << SEGMENT_UNIT) | (1u << SEGMENT_AIR_UNIT);

// Only open objectives are polled by Tick or counted by the notifications.
bool IsOpen(const Objective* objective)
{
    return (objective->flags & OBJECTIVE_ACTIVE) && !(objective->flags & OBJECTIVE_DONE);
}

// With count 2 and targetCount 3 this is false, and the third counted event makes it true; >=
// still holds if the count runs past the target.
bool Reached(const Objective* objective)
{
    return objective->count >= objective->targetCount;
}

// An empty text gives false, so an empty id is pluralised in BuildLines.
bool EndsInS(const char* text)
{
    size_t length = strlen(text);
    return length > 0 && text[length - 1] == 's';
}

}  // namespace

Objectives::Objectives()
{
    // The list holds at most MAX_OBJECTIVES, and Add turns away any beyond that.
    list.Init(MAX_OBJECTIVES);
}

Objectives::~Objectives()
{
    Clear();
}

// A duplicate (same type and target as a listed one) raises that one's targetCount and returns
// true without listing the one passed, which stays the caller's. A new objective starts active
// unless it is flagged to start inactive; then only a finished objective naming it as a follow-up
// activates it.
bool Objectives::Add(Objective* objective)
{
    if (!objective) return false;
    for (auto* node = list.head; node; node = node->next) {
        Objective* listed = node->value;
        if (listed->type == objective->type && strcmp(listed->target, objective->target) == 0) {
            ++listed->targetCount;
            return true;
        }
    }
    if (list.IsFull()) {
        Log("WARNING: more than %d objectives; '%s' is left out\n", MAX_OBJECTIVES, objective->id);
        return false;
    }
    if (objective->flags & OBJECTIVE_STARTS_INACTIVE)
        objective->flags &= ~OBJECTIVE_ACTIVE;
    else
        objective->flags |= OBJECTIVE_ACTIVE;
    list.PushBack(objective);
    ++TheEntitySums.levelWrites;
    return true;
}

// Adding the same type and target three times gives one objective with targetCount 3, not three
// objectives. A null name or target is stored as "none". The new objective is marked owned so that
// Clear deletes it; if the list is full it is deleted here and nullptr is returned.
Objective* Objectives::AddObjective(const char* name, int type, const char* target)
{
    if (!target) target = "none";
    for (auto* node = list.head; node; node = node->next) {
        Objective* listed = node->value;
        if (listed->type == type && strcmp(listed->target, target) == 0) {
            ++listed->targetCount;
            return listed;
        }
    }
    Objective* objective = new Objective();
    objective->type = type;
    objective->targetCount = 1;
    CopyText(objective->id, sizeof objective->id, name ? name : "none");
    CopyText(objective->target, sizeof objective->target, target);
    objective->flags |= OBJECTIVE_OWNED;
    // Its index is its place in the list when it was added, and SetState finds it by that index.
    objective->index = list.count;
    if (!Add(objective)) {
        delete objective;
        return nullptr;
    }
    return objective;
}

Objective* Objectives::FindByName(int type, const char* target) const
{
    if (!target) return nullptr;
    for (auto* node = list.head; node; node = node->next) {
        Objective* objective = node->value;
        // Type 0 matches any type, and the first listed match is returned.
        if ((type == 0 || objective->type == type) && strcmp(objective->target, target) == 0) return objective;
    }
    return nullptr;
}

// An inactive objective that is not done counts as unfinished, and an empty list counts as all
// complete.
bool Objectives::AllComplete() const
{
    for (auto* node = list.head; node; node = node->next)
        if (!(node->value->flags & OBJECTIVE_DONE)) return false;
    return true;
}

void Objectives::SetState(int index, uint32_t flags, int count)
{
    // If several objectives share an index, the last one listed takes the saved state.
    Objective* last = nullptr;
    for (auto* node = list.head; node; node = node->next)
        if (node->value->index == index) last = node->value;
    if (!last) return;
    // Who frees the objective is not the save's to say.
    last->flags = (flags & ~OBJECTIVE_OWNED) | (last->flags & OBJECTIVE_OWNED);
    last->count = count;
    // The level made its objects again, marked as targets: what a done objective asked for is
    // one no more, as it was when the game was saved.
    if (!(last->flags & OBJECTIVE_DONE)) return;
    for (Entity* e = TheScene.FirstInCategory(CATEGORY_ALL, ENTITY_OBJECT_OF_INTEREST); e; e = TheScene.NextInCategory())
        if (strcmp(e->name, last->target) == 0) e->flags &= ~ENTITY_OBJECT_OF_INTEREST;
}

void Objectives::Clear()
{
    for (auto* node = list.head; node; node = node->next)
        if (node->value->flags & OBJECTIVE_OWNED) delete node->value;
    list.Clear();
    ++TheEntitySums.levelWrites;
    // The poll clock restarts, so the first Tick of the next level waits a full interval.
    accumulator = 0.0f;
    if (TheScreenHooks) TheScreenHooks->ShowObjectives(false);
}

void Objectives::Play(const char* sound)
{
    // The last sound and a running count of sounds are kept as well as played; without a sound
    // manager they are still recorded.
    lastSound = sound;
    ++soundCount;
    if (SoundMgr) SoundMgr->PlaySound(sound);
}

void Objectives::Complete(Objective* objective)
{
    // Follow-ups are chained through firstFollowUp and nextFollowUp, and each one becomes active,
    // so the next Tick polls it and the HUD lists it.
    objective->flags |= OBJECTIVE_DONE;
    Play("objective_all");
    TellPlayer("Objective Complete!", 4.0f);
    for (Objective* next = objective->firstFollowUp; next; next = next->nextFollowUp) next->flags |= OBJECTIVE_ACTIVE;
}

void Objectives::CountProgress(Objective* objective)
{
    // Each counted event short of the target plays "objective", and the event that reaches the
    // target plays Complete's sound instead.
    ++objective->count;
    if (Reached(objective))
        Complete(objective);
    else
        Play("objective");
}

void Objectives::Tick(bool force)
{
    // A check asked between ticks (a health set while the level loads) counts no time.
    if (WorldTicks.inTick && !GamePaused) accumulator += WorldStep();
    if (!force && accumulator < interval) return;
    accumulator = 0.0f;
    for (auto* node = list.head; node; node = node->next)
        if (IsOpen(node->value)) Update(node->value);
}

int Objectives::CountFaction(const char* name, const Entity* dying)
{
    int left = 0;
    for (Entity* entity = TheScene.FirstEntity(ENEMY_SEGMENTS); entity; entity = TheScene.NextEntity()) {
        if (entity == dying || !entity->IsAlive() || !(entity->flags & ENTITY_AGENT)) continue;
        if (strcmp(entity->name, name) == 0) ++left;
    }
    TheScene.EndIteration();
    return left;
}

int Objectives::CountScavengers()
{
    // The guards of an enemy objective that are not raiders must fall. Their brain kind is
    // checked as well once agents carry brains (the AI brains' issue fills that in).
    int left = 0;
    for (Entity* entity = TheScene.FirstEntity(ENEMY_SEGMENTS); entity; entity = TheScene.NextEntity()) {
        if (!(entity->flags & ENTITY_AGENT) || !entity->IsAlive()) continue;
        uint32_t word = static_cast<Agent*>(entity)->classWord;
        if ((word & AGENT_OBJECTIVE) && !(word & AGENT_CLASS_RAIDER)) ++left;
    }
    TheScene.EndIteration();
    return left;
}

void Objectives::Update(Objective* objective)
{
    switch (objective->type) {
    case OBJECTIVE_MINING: {
        // Mining compares what the profile holds (fuel when the target is "fuel", ore otherwise),
        // so spending can lower the count again. The count is truncated to an int after the check,
        // so 99.7 ore against 100 shows 99 and the objective stays open.
        PlayerProfile* profile = GetPlayerProfile();
        if (!profile) break;
        float stock = strcmp(objective->target, "fuel") == 0 ? profile->fuel : profile->ore;
        if (stock >= (float)objective->targetCount) Complete(objective);
        objective->count = (int)stock;
        break;
    }
    // Recovery is counted in OnObjectReached; this poll only catches a count that is already at
    // its target.
    case OBJECTIVE_RECOVER_OBJECT:
        if (Reached(objective)) Complete(objective);
        break;
    case OBJECTIVE_ELIMINATE_FACTION:
        // With no dying entity passed, the poll finds the faction gone even when a kill was never
        // notified.
        if (CountFaction(objective->target, nullptr) == 0) Complete(objective);
        break;
    case OBJECTIVE_ELIMINATE_ENEMIES:
        // Only the "scavengers" target is polled here; other targets of this type are counted as
        // their entities die.
        if (strcmp(objective->target, "scavengers") == 0 && CountScavengers() == 0) Complete(objective);
        break;
    case OBJECTIVE_DISCOVER_ENTITY: {
        // The target is looked up by name among the entities still flagged as of interest, and the
        // result is cached, so the scene is searched only while the cache yields nothing.
        Entity* target = objective->cachedEntity.Get();
        if (!target) {
            target = TheScene.FindEntityByName(objective->target, 0, ENTITY_OBJECT_OF_INTEREST);
            objective->cachedEntity.Set(target);
        }
        if (!target || !target->discovered || !target->FogLetsSee()) break;
        Vec3 min, max;
        if (!target->GetWorldBounds(&min, &max)) min = max = target->GetPosition();
        // The target's footprint is widened by 3.75 on each side in x and z, so bounds from x 10
        // to 14 become 6.25 to 17.75. A player agent whose centre lies strictly inside completes
        // the objective; height is not checked.
        min.x -= 3.75f, min.z -= 3.75f, max.x += 3.75f, max.z += 3.75f;
        bool near = false;
        for (Entity* agent = TheScene.FirstEntity(PLAYER_AGENT_SEGMENTS); agent && !near; agent = TheScene.NextEntity()) {
            Vec3 centre = agent->GetCenter();
            near = centre.x > min.x && centre.x < max.x && centre.z > min.z && centre.z < max.z;
        }
        TheScene.EndIteration();
        if (!near) break;
        Complete(objective);
        // Clearing the flag keeps the lookup above from finding this target again.
        target->flags &= ~ENTITY_OBJECT_OF_INTEREST;
        break;
    }
    case OBJECTIVE_HACK_COMPUTER: {
        bool hacked = false;
        for (Entity* building = TheScene.FirstEntity(1u << SEGMENT_BUILDING); building && !hacked;
             building = TheScene.NextEntity())
            hacked = (building->flags & ENTITY_OBJECT_OF_INTEREST) && strcmp(building->name, objective->target) == 0;
        TheScene.EndIteration();
        if (hacked) Complete(objective);
        break;
    }
    case OBJECTIVE_DISCOVER_ORE:
        // Ore discovery is tracked by the event manager, and this case only reads its flag.
        if (TheEvents && TheEvents->oreDiscovered) Complete(objective);
        break;
    case OBJECTIVE_EXCAVATE_OBJECT: {
        bool dug = false;
        // An entity counts as dug out when it carries the static or the object-of-interest flag,
        // its health is at least its maximum, and it bears the target's name.
        for (Entity* entity = TheScene.FirstInCategory(0, 0); entity && !dug; entity = TheScene.NextInCategory())
            dug = (entity->flags & (ENTITY_STATIC | ENTITY_OBJECT_OF_INTEREST)) &&
                  entity->GetMaxHealth() <= entity->GetHealth() && strcmp(entity->name, objective->target) == 0;
        if (dug) Complete(objective);
        break;
    }
    default:
        break;
    }
}

void Objectives::OnEntityDied(Entity* entity)
{
    if (!entity) return;
    for (auto* node = list.head; node; node = node->next) {
        Objective* objective = node->value;
        // Only open objectives listen here. The faction check completes an objective directly,
        // while the other cases count one step through CountProgress.
        if (!IsOpen(objective)) continue;
        bool counts = false;
        switch (objective->type) {
        case OBJECTIVE_ELIMINATE_FACTION:
            if (CountFaction(objective->target, entity) == 0) Complete(objective);
            break;
        case OBJECTIVE_ELIMINATE_ENEMIES:
            // A "creature_nest" target is matched by any building whose definition has the nest
            // flag, whatever its name, or by a non-building named creature_nest. Other targets
            // match by name.
            if (strcmp(objective->target, "creature_nest") == 0) {
                if (entity->flags & ENTITY_BUILDING) {
                    const BuildItem* definition = static_cast<Building*>(entity)->definition;
                    counts = definition && (definition->flags & BUILD_CREATURE_NEST);
                } else {
                    counts = strcmp(entity->name, "creature_nest") == 0;
                }
            } else {
                counts = strcmp(entity->name, objective->target) == 0;
            }
            break;
        case OBJECTIVE_DESTROY_BUILDING:
            counts = strcmp(entity->name, objective->target) == 0;
            break;
        case OBJECTIVE_DESTROY_TYPE:
            // Both "rocks" and "ice_blocks" are met by any item flagged as rock, so the two
            // targets count the same deaths.
            counts = (entity->flags & ENTITY_ITEM) &&
                     (strcmp(objective->target, "rocks") == 0 || strcmp(objective->target, "ice_blocks") == 0) &&
                     (static_cast<Item*>(entity)->itemFlags & ITEM_FLAG_ROCK);
            break;
        default:
            break;
        }
        if (counts) CountProgress(objective);
    }
}

void Objectives::OnEntityBuilt(Entity* entity)
{
    // Only agents and buildings count toward build objectives, matched by name; a building whose
    // buildState is 1 is passed over.
    if (!entity || !(entity->flags & (ENTITY_AGENT | ENTITY_BUILDING))) return;
    for (auto* node = list.head; node; node = node->next) {
        Objective* objective = node->value;
        if (!IsOpen(objective) || objective->type != OBJECTIVE_BUILD) continue;
        if (strcmp(entity->name, objective->target) != 0) continue;
        if ((entity->flags & ENTITY_BUILDING) && static_cast<Building*>(entity)->buildState == 1) continue;
        CountProgress(objective);
    }
}

void Objectives::OnObjectReached(Entity* entity)
{
    if (!entity) return;
    for (auto* node = list.head; node; node = node->next) {
        Objective* objective = node->value;
        // Every open objective whose target names the reached entity is handled, so one entity may
        // advance several objectives.
        if (!IsOpen(objective) || strcmp(objective->target, entity->name) != 0) continue;
        switch (objective->type) {
        case OBJECTIVE_RECOVER_OBJECT:
            // Recovered once: working on it again must not count it again.
            entity->flags &= ~ENTITY_OBJECT_OF_INTEREST;
            CountProgress(objective);
            break;
        case OBJECTIVE_REPAIR_OBJECT:
            // Clearing the flag likewise keeps a repair from counting twice.
            entity->flags &= ~ENTITY_OBJECT_OF_INTEREST;
            CountProgress(objective);
            break;
        case OBJECTIVE_DISCOVER_ENTITY:
            Complete(objective);
            entity->flags &= ~ENTITY_OBJECT_OF_INTEREST;
            // This plays after Complete's own sound, so lastSound ends as "blip".
            Play("blip");
            break;
        default:
            break;
        }
    }
}

int Objectives::BuildLines(Line* out, int max) const
{
    // Inactive objectives take no line, and filling stops at max, so out needs room for max lines.
    int lines = 0;
    for (auto* node = list.head; node && lines < max; node = node->next) {
        const Objective* objective = node->value;
        if (!(objective->flags & OBJECTIVE_ACTIVE)) continue;
        Line& line = out[lines++];
        bool done = (objective->flags & OBJECTIVE_DONE) != 0;
        char* text = line.text;
        size_t size = sizeof line.text;
        if (objective->type == OBJECTIVE_MINING) {
            // The count is what the player holds, not what was ever mined: paying for a
            // building takes from it, and the line says so by its name.
            char what[sizeof objective->target];
            CopyText(what, sizeof what, objective->target);
            // Only the first letter is raised, so the target "ore" reads as "  Ore held [40/100]".
            what[0] = (char)toupper((unsigned char)what[0]);
            if (done)
                snprintf(text, size, "  %s held [%d] ", what, objective->targetCount);
            else
                snprintf(text, size, "  %s held [%d/%d]", what, (int)objective->count, objective->targetCount);
        } else if (objective->type == OBJECTIVE_DISCOVER_ORE) {
            snprintf(text, size, "  Discover & scan ore");

        } else if (strncmp(objective->id, "Download probe", 14) == 0) {
            // "Data" has no plural: the level names the objective "Download probe_data".
            snprintf(text, size, "  Downloaded probe data [%d/%d]", (int)objective->count, objective->targetCount);
        } else if (objective->targetCount > 1 && !EndsInS(objective->id)) {
            // An id that does not end in s is pluralised by adding one, so "Destroy turret" with 1
            // of 3 reads "  Destroy turrets [1/3]". A target count of 1 shows the id alone.
            snprintf(text, size, "  %ss [%d/%d]", objective->id, (int)objective->count, objective->targetCount);
        } else if (objective->targetCount > 1) {
            snprintf(text, size, "  %s [%d/%d]", objective->id, (int)objective->count, objective->targetCount);
        } else {
            snprintf(text, size, "  %s", objective->id);
        }
        // Done lines other than mining get one trailing space, as the mining format for a done
        // line already ends in one; the length check leaves room for the terminator.
        if (done && objective->type != OBJECTIVE_MINING) {
            size_t length = strlen(text);
            if (length + 1 < size) text[length] = ' ', text[length + 1] = '\0';
        }
        FormatDisplayText(text, 0);
        memcpy(line.colour, done ? DONE_COLOUR : ACTIVE_COLOUR, sizeof line.colour);
        line.done = done;
    }
    return lines;
}
