// The world's sums, as a replay takes them: every field an entity is summed by moves the sum a
// replay keeps at a check, in every way of summing a replay may hold, and the digests name the
// entity and the field; the sum of a tick without a check is the same game's or not as the
// check's would be, and the older sums do not depend on whether the entities' digests were kept.
#include "host/WorldGuard.h"
#include "mechanics/Bag.h"
#include "mechanics/EventManager.h"
#include "mechanics/Objectives.h"
#include "mechanics/WorldChecksum.h"
#include "render/IndexedMesh.h"
#include "terrain/Minimap.h"
#include "world/Item.h"
#include "tests/mechanics/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

namespace {

class WorldChecksumTest : public SceneTest {};

TEST_F(WorldChecksumTest, EveryFieldOfAnEntityMovesTheSumAndTheDigestNamesIt)
{
    const WorldChangeScope staging;
    Entity* first = Place(NewEntity(ENTITY_STATIC), 4.0f);
    Entity* second = Place(NewEntity(ENTITY_STATIC), 8.0f);
    strcpy(first->name, "boulder");
    strcpy(second->name, "rock_with_a_long_name_of_its_own");
    ASSERT_NE(TheScene.AddEntity(first), nullptr);
    ASSERT_NE(TheScene.AddEntity(second), nullptr);
    // The level lists the newest first: the first rock is the second entity.
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        const char* named;
        bool seenEveryTick;  // by the wide sum of a tick without a check too
    } table[] = {
        {"a letter of the name", [&] { first->name[3] = 'Z'; }, [&] { first->name[3] = 'l'; }, "name and flags", false},
        {"a letter of a long name past its first words", [&] { second->name[20] = 'X'; },
         [&] { second->name[20] = 'e'; }, "name and flags", false},
        {"a flag", [&] { first->flags |= ENTITY_COLLISION; }, [&] { first->flags &= ~ENTITY_COLLISION; }, "name and flags",
         true},
        {"the place, by a hair", [&] { first->SetPosition(Vec3(std::nextafter(4.0f, 5.0f), 0.0f, 0.0f)); },
         [&] { first->SetPosition(Vec3(4.0f, 0.0f, 0.0f)); }, "place", true},
        {"the height", [&] { first->SetPosition(Vec3(4.0f, 1.0f, 0.0f)); }, [&] { first->SetPosition(Vec3(4.0f, 0.0f, 0.0f)); },
         "place", true},
        {"the hull", [&] { first->health += 1.0f; }, [&] { first->health -= 1.0f; }, "health", true},
        {"the shield", [&] { first->shield += 1.0f; }, [&] { first->shield -= 1.0f; }, "health", true},
        {"found by the player", [&] { first->discovered = 1; }, [&] { first->discovered = 0; }, "found", false},
    };
    for (const WorldSumKind kind : {WORLD_SUM_BYTES, WORLD_SUM_WORDS, WORLD_SUM_WIDE, WORLD_SUM_MARKED, WORLD_SUM_NAMES_AT_CHECKS}) {
        const bool wide = kind >= WORLD_SUM_WIDE;
        const WorldDigest before = DigestWorld(kind);
        ASSERT_EQ(before.EntityCount(), 2u);
        WorldDigest tick;
        DigestWorld(&tick, kind, false);
        // The sums by bytes and by words are what older replays hold at every tick, with the
        // entities' digests or without.
        if (!wide) {
            EXPECT_EQ(tick.sum, before.sum) << kind;
        }
        EXPECT_TRUE(tick.entities.empty());
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.what) + ", sum kind " + std::to_string(kind));
            row.change();
            const WorldDigest after = DigestWorld(kind);
            WorldDigest afterTick;
            DigestWorld(&afterTick, kind, false);
            row.undo();
            EXPECT_NE(after.sum, before.sum);
            EXPECT_EQ(afterTick.sum != tick.sum, !wide || row.seenEveryTick);
            const std::string where = FirstDifference(before, after);
            // Four bits a field: one change in sixteen would slip by, not these.
            EXPECT_NE(where.find(std::string("): ") + row.named), std::string::npos) << where;
        }
        EXPECT_EQ(DigestWorld(kind).sum, before.sum) << "each change undone";
    }
    // Two entities the same but for their order in the list (their numbers in the level) are
    // another level.
    strcpy(second->name, "boulder");
    second->SetPosition(first->GetPosition());
    for (const WorldSumKind kind : {WORLD_SUM_WIDE, WORLD_SUM_MARKED, WORLD_SUM_NAMES_AT_CHECKS}) {
        SCOPED_TRACE(kind);
        const uint64_t same = DigestWorld(kind).sum;
        second->flags |= ENTITY_COLLISION;
        const uint64_t secondFlagged = DigestWorld(kind).sum;
        second->flags &= ~ENTITY_COLLISION;
        first->flags |= ENTITY_COLLISION;
        EXPECT_NE(DigestWorld(kind).sum, secondFlagged);
        first->flags &= ~ENTITY_COLLISION;
        EXPECT_EQ(DigestWorld(kind).sum, same);
    }
}

// A tick's wide sum keeps each place's part of it while the entity there keeps its bits: after
// any change (a field by a hair, an entity gone from the list's middle so that those after it
// move up, a new one, the bag filled), the sum taken with the parts kept is the sum a thread
// that kept none takes afresh, and it moves.
TEST_F(WorldChecksumTest, TheTicksSumWithItsKeptPartsIsTheSumTakenAfresh)
{
    const WorldChangeScope staging;
    std::vector<Entity*> added;
    for (int i = 0; i < 6; ++i) {
        added.push_back(Place(i % 2 ? static_cast<Entity*>(NewAgent(ALIGN_ENEMY)) : NewEntity(ENTITY_STATIC), 4.0f * (float)(i + 1)));
        ASSERT_NE(TheScene.AddEntity(added.back()), nullptr);
    }
    MeshJoint bone;
    MatrixIdentity(&bone.worldMatrix);
    bone.worldMatrix._41 = -3.0f;
    // The wide sum keeps its parts on the thread that took them: one taken on another thread
    // is taken whole. The marked sum keeps one total for the level: every entity marked, it is
    // taken whole.
    auto afresh = [&](WorldSumKind kind) {
        WorldDigest taken;
        if (kind >= WORLD_SUM_MARKED) {
            std::vector<Entity*> listed;
            TheScene.ListEntities(&listed);
            for (Entity* e : listed) e->MarkForSum();
            DigestWorld(&taken, kind, false);
        } else {
            std::thread([&] { DigestWorld(&taken, kind, false); }).join();
        }
        return taken.sum;
    };
    auto moveBy = [](Entity* e, const Vec3& by) { e->SetPosition(e->GetPosition() + by); };
    Entity* extra = nullptr;
    const struct {
        const char* what;
        std::function<void()> change;
    } table[] = {
        {"nothing", [] {}},
        {"a flag", [&] { added[2]->flags ^= ENTITY_COLLISION; }},
        {"the selection, which is the hand's", [&] { added[2]->flags |= ENTITY_SELECTION; }},
        {"the place, by a hair", [&] {
             const Vec3 at = added[3]->GetPosition();
             added[3]->SetPosition(Vec3(std::nextafter(at.x, 1e9f), at.y, at.z));
         }},
        {"the height", [&] { moveBy(added[0], Vec3(0.0f, 1.0f, 0.0f)); }},
        {"the depth", [&] { moveBy(added[5], Vec3(0.0f, 0.0f, -1.0f)); }},
        {"the world matrix put whole", [&] {
             Matrix turned = added[1]->world;
             turned._43 += 0.5f;
             added[1]->world = turned;
         }},
        {"the hull", [&] { added[1]->health -= 1.0f; }},
        {"the hull to nought", [&] { added[2]->health = 0.0f; }},
        {"the hull to minus nought, another bit", [&] { added[2]->health = -0.0f; }},
        {"the shield", [&] { added[4]->shield += 1.0f; }},
        {"a new number", [&] { added[4]->id = NextEntityId++; }},
        {"an entity gone from the middle", [&] { TheScene.RemoveEntity(added[3], REMOVE_EVERYWHERE); }},
        {"a new entity", [&] { ASSERT_NE(TheScene.AddEntity(extra = Place(NewEntity(ENTITY_STATIC), 40.0f)), nullptr); }},
        {"an entity back", [&] { ASSERT_NE(TheScene.AddEntity(added[3]), nullptr); }},
        {"two entities changed in one tick", [&] { added[0]->health += 2.0f; added[5]->flags ^= ENTITY_COLLISION; }},
        {"hung on a parent's bone", [&] {
             added[2]->attachBone = &bone;
             added[2]->attachParent = added[0];
         }},
        {"its parent moved, the hanging entity with it", [&] { moveBy(added[0], Vec3(2.0f, 0.0f, 0.0f)); }},
        {"let go", [&] {
             added[2]->attachBone = nullptr;
             added[2]->attachParent = nullptr;
         }},
    };
    for (WorldSumKind kind : {WORLD_SUM_WIDE, WORLD_SUM_MARKED, WORLD_SUM_NAMES_AT_CHECKS}) {
        SCOPED_TRACE(kind);
        WorldDigest kept;
        DigestWorld(&kept, kind, false);
        ASSERT_EQ(kept.sum, afresh(kind));
        for (const auto& row : table) {
            SCOPED_TRACE(row.what);
            const uint64_t before = kept.sum;
            row.change();
            DigestWorld(&kept, kind, false);
            EXPECT_EQ(kept.sum, afresh(kind));
            // The number in the level keys an entity's part of the marked sum alone; the wide
            // sum keys it by its place in the list.
            const bool moves = strcmp(row.what, "nothing") != 0 && strcmp(row.what, "the selection, which is the hand's") != 0 &&
                               (strcmp(row.what, "a new number") != 0 || kind >= WORLD_SUM_MARKED);
            EXPECT_EQ(kept.sum != before, moves);
        }
        if (extra) TheScene.RemoveEntity(extra, REMOVE_EVERYWHERE);
        delete extra;
        extra = nullptr;
    }
}

// The fog's grids are summed with the entities' digests; they count their own changes, and the
// sum reads them again only when the count moved: every change moves the check's sum, and what
// changes nothing moves it not. The save's hash of the visited map is kept the same way.
TEST_F(WorldChecksumTest, EveryChangeOfTheFogMovesTheChecksSum)
{
    const WorldChangeScope staging;
    FogGrids& fog = TheMinimap.fog;
    fog.Allocate(16);
    auto reveal = [&] { fog.Reveal(5, 5, 1, 1, 1.0f, Vec3(5.0f, 0.0f, 5.0f), 1.0f, Vec3()); };
    const struct {
        const char* what;
        std::function<void()> change;
        bool moves;
    } table[] = {
        {"cells seen", reveal, true},
        {"the same cells seen again", reveal, false},
        {"a unit's marker", [&] { fog.Mark(3, 3, FOG_MARK_UNIT); }, true},
        {"the rig's marker over it", [&] { fog.Mark(3, 3, FOG_MARK_RIG); }, true},
        {"a unit's marker where the rig's stands", [&] { fog.Mark(3, 3, FOG_MARK_UNIT); }, false},
        {"a marker on the map's edge", [&] { fog.Mark(0, 3, FOG_MARK_RIG); }, false},
        {"the grids made anew", [&] { fog.Allocate(16); }, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const WorldDigest before = DigestWorld(WORLD_SUM_MARKED);
        const std::vector<uint8_t> markers = fog.markers;
        const uint64_t visited = DigestSave().parts[SAVE_VISITED];
        row.change();
        const WorldDigest after = DigestWorld(WORLD_SUM_MARKED);
        EXPECT_EQ(after.sum != before.sum, row.moves);
        EXPECT_EQ(WorldGroupDifference(before.world, after), row.moves ? "the fog of war" : "");
        // A save's hash of the visited map is kept with the same count: it follows the markers.
        EXPECT_EQ(DigestSave().parts[SAVE_VISITED] != visited, fog.markers != markers);
    }
    fog.Free();
}

// The tick's sum lists the level straight off the master list: the same entities in the same
// order as the typed walk, whatever segments they stand in and after any removal.
TEST_F(WorldChecksumTest, TheTicksListIsTheTypedWalk)
{
    const WorldChangeScope staging;
    std::vector<Entity*> added = {NewAgent(ALIGN_PLAYER), NewAgent(ALIGN_ENEMY, true), NewBuilding(ALIGN_PLAYER),
                                  NewBuilding(ALIGN_ENEMY), NewEntity(ENTITY_STATIC), NewAgent(ALIGN_PLAYER, true),
                                  NewEntity(ENTITY_STATIC), NewAgent(ALIGN_ENEMY)};
    for (Entity* entity : added) ASSERT_NE(TheScene.AddEntity(entity), nullptr);
    // Taken out of the level, a building is its maker's again.
    TheScene.RemoveEntity(added[3], REMOVE_EVERYWHERE);
    delete added[3];
    std::vector<Entity*> walked, listed;
    for (Entity* e = TheScene.FirstEntity(SEGMENTS_ALL); e; e = TheScene.NextEntity()) walked.push_back(e);
    TheScene.ListEntities(&listed);
    EXPECT_GE(listed.size(), added.size() - 1);
    EXPECT_EQ(listed, walked);
}

// What the player has, outside the entities: every tick's sum moves with it, in every way of
// summing, and the world's groups name it.
TEST_F(WorldChecksumTest, ThePlayersResourcesAndPatternsMoveEveryTicksSum)
{
    const WorldChangeScope staging;
    // The catalogue filled, whatever it held: the last pattern of the most there can be.
    AgentType* last = nullptr;
    while (!game.agentTypes->types.IsFull())
        last = game.agentTypes->DefineType(NewAgent(ALIGN_PLAYER), ("pattern" + std::to_string(game.agentTypes->types.count)).c_str());
    ASSERT_NE(last, nullptr);
    last->SetOwned(true);
    PlayerProfile* profile = GetPlayerProfile();
    ASSERT_NE(profile, nullptr);
    const struct {
        const char* what;
        std::function<void()> change;
    } table[] = {
        {"the ore, by a hair", [&] { profile->ore = std::nextafter(profile->ore, 1e9f); }},
        {"the credits", [&] { profile->credits += 1; }},
        {"the last pattern learnt", [&] { last->SetOwned(!last->Owned()); }},
        {"the player's patterns all given", [&] { game.agentTypes->SetPlayerTypesBit4(); }},
        {"the player's patterns all taken", [&] { game.agentTypes->ClearPlayerTypesBit4(); }},
    };
    for (const WorldSumKind kind : {WORLD_SUM_BYTES, WORLD_SUM_WORDS, WORLD_SUM_WIDE, WORLD_SUM_MARKED, WORLD_SUM_NAMES_AT_CHECKS})
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.what) + ", sum kind " + std::to_string(kind));
            WorldDigest before, after;
            DigestWorld(&before, kind, false);
            const float ore = profile->ore;
            const int credits = profile->credits;
            std::vector<bool> owned;
            for (auto* node = game.agentTypes->types.head; node; node = node->next) owned.push_back(node->value->Owned());
            row.change();
            DigestWorld(&after, kind, false);
            profile->ore = ore;
            profile->credits = credits;
            size_t at = 0;
            for (auto* node = game.agentTypes->types.head; node; node = node->next) node->value->SetOwned(owned[at++]);
            EXPECT_NE(after.sum, before.sum);
            EXPECT_EQ(WorldGroupDifference(before.world, after), "the player's resources, bag or patterns");
        }
}

// A tick's marked sum keeps the level's own groups between ticks, and takes the bag and the
// events' retired names again only when their counts of writes moved: every change moves the
// tick's sum and names its group, whichever road wrote it, and a write of the same value or a
// change undone leaves the sum where it was. The sum recorded now leaves a held item's name to
// the checks: there, and only there, it moves the sum.
TEST_F(WorldChecksumTest, EveryChangeOfTheLevelsOwnStateMovesTheTicksSum)
{
    const WorldChangeScope staging;
    Bag* bag = WorldBag();
    const ScopedGlobal<Bag*> worldBag{PlayerBag, bag};
    // A level of one entity: the checks take the entities' digests, and the bag's names with them.
    ASSERT_NE(TheScene.AddEntity(Place(NewEntity(ENTITY_STATIC), 4.0f)), nullptr);
    // Each sum from the same start.
    for (const WorldSumKind kind : {WORLD_SUM_MARKED, WORLD_SUM_NAMES_AT_CHECKS}) {
        bag->Clear();
        auto item = [](const char* name, int stack) {
            Item* made = new Item();
            snprintf(made->name, sizeof made->name, "%s", name);
            made->kind = ITEM_KIND_PICKUP;
            made->itemFlags |= ITEM_FLAG_STACKABLE;
            made->stackCount = stack;
            return made;
        };
        ASSERT_TRUE(bag->PutAway(item("kit", 5), false, 4));
        ASSERT_TRUE(bag->PutAway(item("rock", 1), false, 6));
        Objectives objectives;
        const ScopedGlobal<Objectives*> listed{TheObjectives, &objectives};
        Objective* build = objectives.AddObjective("Build a refinery", OBJECTIVE_BUILD, "refinery");
        ASSERT_NE(build, nullptr);
        EventManager events;
        const ScopedGlobal<EventManager*> running{TheEvents, &events};
        MissionEvent warning, later;
        snprintf(warning.name, sizeof warning.name, "warning");
        snprintf(later.name, sizeof later.name, "later");
        ASSERT_TRUE(events.Add(&warning));
        ASSERT_TRUE(events.Add(&later));
        const char* const BAG = "the player's resources, bag or patterns";
        const struct {
            const char* what;
            std::function<void()> change;
            const char* group;  // null: the sum stays
            bool nameAtChecks = false;
        } table[] = {
            {"a stack by one", [&] { ++bag->slots[4].item->stackCount; }, BAG},
            {"the same stack written again", [&] { bag->slots[4].item->stackCount = 6; }, nullptr},
            {"a stack split onto an empty slot", [&] { ASSERT_TRUE(bag->MoveItem(4, 9, 2, "kit")); }, BAG},
            {"two items swapped", [&] { ASSERT_TRUE(bag->MoveItem(6, 9, 0, "rock")); }, BAG},
            {"swapped back", [&] { ASSERT_TRUE(bag->MoveItem(9, 6, 0, "rock")); }, BAG},
            {"a held item's name, written in place", [&] { bag->slots[4].item->name[0] ^= 'K' ^ 'k'; }, BAG, true},
            {"an objective's progress", [&] { ++build->count; }, "the objectives' progress"},
            {"an objective done", [&] { build->flags |= OBJECTIVE_DONE; }, "the objectives' progress"},
            {"another objective listed", [&] { ASSERT_NE(objectives.AddObjective("Collect", OBJECTIVE_MINING, "ore"), nullptr); },
             "the objectives' progress"},
            {"an enemy found", [&] { events.enemyDiscovered = true; }, "the events"},
            {"an event retired", [&] { events.Retire("warning"); }, "the events"},
            {"another retired", [&] { events.Retire("later"); }, "the events"},
            {"the events cleared", [&] { events.Clear(); }, "the events"},
            {"nothing", [] {}, nullptr},
        };
        WorldDigest before, after, checkBefore, checkAfter;
        DigestWorld(&before, kind, false);
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.what) + ", sum kind " + std::to_string(kind));
            DigestWorld(&checkBefore, kind, true);
            row.change();
            DigestWorld(&after, kind, false);
            DigestWorld(&checkAfter, kind, true);
            const bool seenEveryTick = row.group && !(row.nameAtChecks && kind == WORLD_SUM_NAMES_AT_CHECKS);
            EXPECT_EQ(after.sum != before.sum, seenEveryTick);
            EXPECT_EQ(WorldGroupDifference(before.world, after), seenEveryTick ? row.group : "");
            EXPECT_EQ(checkAfter.sum != checkBefore.sum, row.group != nullptr);
            EXPECT_EQ(WorldGroupDifference(checkBefore.world, checkAfter), row.group ? row.group : "");
            before = after;
        }
        bag->Clear();
        objectives.Clear();
    }
}

// The world's sum reads the owned patterns from the registry's kept word, which follows
// AgentType::SetOwned: a road that set the bit itself would leave the sum blind to it.
TEST(PatternsLearnt, OnlySetOwnedChangesTheOwnedBit)
{
    // "flags |= AGENT_TYPE_OWNED", "&= ~AGENT_TYPE_OWNED", "^= ...", "flags = flags | AGENT_TYPE_OWNED".
    const std::regex write(R"(([|&^]=\s*~?\s*AGENT_TYPE_OWNED)|(flags\s*=\s*[^=;]*[|^]\s*AGENT_TYPE_OWNED))");
    int files = 0;
    for (const std::string& file : SourceFiles({"terrain", "world", "mechanics", "levelgen", "campaign", "interface", "gui", "tools", "app", "tests", "fuzz"})) {
        ++files;
        if (file == "world/AgentTypeRegistry.cpp" || file == "tests/mechanics/WorldChecksumTest.cpp") continue;
        std::ifstream in(SourcePath(file));
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.find("AGENT_TYPE_OWNED") == std::string::npos) continue;
            EXPECT_FALSE(std::regex_search(line, write)) << file << ":" << number << " sets a type's owned bit itself: use SetOwned\n" << line;
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace
