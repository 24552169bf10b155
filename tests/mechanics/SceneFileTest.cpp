// The scene file: the keywords that place, turn and scale what they read, the bounds on what a
// file may ask for, damaged files, and a save that fails before it is complete.
#include "campaign/PlayerProfile.h"
#include "host/Log.h"
#include "host/Random.h"
#include "host/System.h"
#include "mechanics/Scene.h"
#include "mechanics/Selection.h"
#include "render/AnimLibrary.h"
#include "render/Animation.h"
#include "mechanics/ViewHooks.h"
#include "platform/MathUtil.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "tests/support/Scoped.h"
#include "tests/support/TestSupport.h"
#include "tests/world/WorldTestSupport.h"
#include "world/Agent.h"
#include "world/AgentCombat.h"
#include "world/AgentTypeRegistry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

// Fixture for scene-file tests: it gives each test its own mesh library and scratch folder, and
// defines the agent types "walker" (enemy) and "bot" (player) that the files below name after
// AddAgent and CreateAgent.
class SceneFileTest : public WorldTest {
protected:
    // Order matters here: the mesh library must be installed as the global before Define runs,
    // because Define loads each type's mesh through TheMeshLibrary.
    void SetUp() override
    {
        WorldTest::SetUp();
        library = std::make_unique<MeshLibrary>();
        TheMeshLibrary = library.get();
        folder = MakeTempFolder("scenefile");
        Define("walker", ALIGN_ENEMY);
        Define("bot", ALIGN_PLAYER);
    }
    // Takes an agent from the pool as the type's prototype: one mesh state and 150 of 150 health.
    // It then registers that prototype under the name, so a scene line can find it by that name.
    void Define(const char* name, int alignment)
    {
        Agent* prototype = game.agentTypes->TakeFreeAgent();
        CopyText(prototype->name, sizeof prototype->name, name);
        prototype->mesh = TheMeshLibrary->GetMesh("data/mesh/walker.txt", 0, true, false);
        prototype->meshStates[0] = prototype->mesh;
        prototype->meshCount = 1;
        prototype->alignment = alignment;
        prototype->SetMaxHealth(150.0f);
        prototype->SetHealth(150.0f);
        game.agentTypes->prototypes.PushBack(prototype);
        game.agentTypes->DefineType(prototype, name);
    }
    // The world is torn down while the library still exists. The global is then cleared before the
    // library is freed, so it never points at a freed library.
    void TearDown() override
    {
        WorldTest::TearDown();
        TheMeshLibrary = nullptr;
        library.reset();
    }
    // Every call overwrites the same scene.txt. Reads add to the scene already loaded, so a test
    // that reads twice sees the entities of both files. A failed write is only recorded as a
    // failure, and the read still runs.
    bool Read(const std::string& text)
    {
        std::string path = folder + "/scene.txt";
        EXPECT_TRUE(WriteTextFile(path, text));
        return TheScene.ReadSceneFile(path.c_str());
    }
    // Yields null when the segment is empty or its first entity lacks ENTITY_AGENT. Callers
    // therefore guard it with ASSERT_NE.
    Agent* Newest(int segment)
    {
        Scene::Node* node = TheScene.FirstInList(segment);
        return node && node->value && (node->value->flags & ENTITY_AGENT) ? static_cast<Agent*>(node->value) : nullptr;
    }

    // Owned here, and exposed through TheMeshLibrary only between SetUp and TearDown.
    std::unique_ptr<MeshLibrary> library;
    std::string folder;
};

TEST_F(SceneFileTest, TurnScaleAndPlaceAsWritten)
{
    // SetRotate is given twice: the expected yaw of 90 rather than 180 shows that it sets the yaw
    // and does not add to it.
    ASSERT_TRUE(Read("AddAgent walker SetMapCoord 10 12 SetRotate 90 SetRotate 90 SetScale 2.5 2.5 2.5\n"));
    Agent* agent = Newest(SEGMENT_ENEMY_UNIT);
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->yaw, 90.0f);
    // Turned once, not twice: the x axis points where a single quarter turn puts it.
    Matrix once;
    // 0.0174532924 is pi/180, so this is 90 degrees in radians (about 1.5708). A second quarter
    // turn would make _11 equal to -1 instead of 0.
    MatrixRotationY(&once, 90.0f * 0.0174532924f);
    EXPECT_NEAR(agent->world._11, once._11, 1e-5f);
    EXPECT_NEAR(agent->world._13, once._13, 1e-5f);
    EXPECT_EQ(agent->GetPosition(), Corner(10, 12)) << "turning keeps the place";
    EXPECT_FLOAT_EQ(agent->scale, 2.5f);

    // Off the grid is written -1 -1: no cell is taken for it.
    ASSERT_TRUE(Read("AddAgent walker SetPosition 7 0 9 SetMapCoord -1 -1\n"));
    // With map coordinates -1 -1, the position comes only from SetPosition.
    EXPECT_EQ(Newest(SEGMENT_ENEMY_UNIT)->GetPosition(), Vec3(7.0f, 0.0f, 9.0f));
}

TEST_F(SceneFileTest, RoleAnimationsTakeTheirSlotsAndADeathPlaysOnce)
{
    AnimLibrary animations;
    // Swaps the global animation library for the local one, and puts the old one back when the
    // test leaves scope.
    ScopedGlobal<AnimLibrary*> shared(TheAnimLibrary, &animations);
    ASSERT_TRUE(Read("AddAgent walker ANIM_WALK walker_walk.txt ANIM_DEATH walker_death.txt\n"));
    Agent* walker = Newest(SEGMENT_ENEMY_UNIT);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->mesh, nullptr);
    const IndexedMesh& mesh = *walker->mesh;
    // Each entry maps an animation role to its slot in the mesh. A negative entry means the role
    // has no slot, hence the checks below.
    const int walk = mesh.animationSlot[ANIM_WALK], death = mesh.animationSlot[ANIM_DEATH];
    ASSERT_GE(walk, 0);
    ASSERT_GE(death, 0);
    EXPECT_EQ(mesh.slotAnimationId[death], ANIM_DEATH);
    EXPECT_EQ(mesh.slotFlags[walk] & SLOT_RETURN_TO_IDLE, 0u) << "a walk loops";
    EXPECT_NE(mesh.slotFlags[death] & SLOT_RETURN_TO_IDLE, 0u) << "a death plays once";
}

TEST_F(SceneFileTest, AUseAnimationHoldsItsLastKey)
{
    AnimLibrary animations;
    ScopedGlobal<AnimLibrary*> shared(TheAnimLibrary, &animations);
    ASSERT_TRUE(Read("AddAgent walker ANIM_IDLE walker_idle.txt ANIM_USE walker_use.txt\n"));
    Agent* walker = Newest(SEGMENT_ENEMY_UNIT);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->mesh, nullptr);
    const IndexedMesh& mesh = *walker->mesh;
    const int idle = mesh.animationSlot[ANIM_IDLE], use = mesh.animationSlot[ANIM_USE];
    ASSERT_GE(idle, 0);
    ASSERT_GE(use, 0);
    ASSERT_NE(mesh.animations[use], nullptr);
    // A nonzero hold keeps the last key after the animation ends. Zero lets it loop.
    EXPECT_NE(mesh.animations[use]->hold, 0) << "the use mark is kept";
    EXPECT_EQ(mesh.animations[idle]->hold, 0) << "an idle loops";
}

TEST_F(SceneFileTest, TheSideOfAnEntityMovesItToItsSegment)
{
    // The type is an enemy, but the line's SetAlignment decides the segment the agent ends up in.
    ASSERT_TRUE(Read("AddAgent walker SetAlignment PLAYER\n"));
    Agent* agent = Newest(SEGMENT_UNIT);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->alignment, ALIGN_PLAYER);
    EXPECT_EQ(Newest(SEGMENT_ENEMY_UNIT), nullptr) << "no longer among the enemy's";

    // One that is in no list (waiting inside a building) stays out of them.
    ASSERT_TRUE(Read("CreateAgent walker SetAlignment PLAYER\n"));
    int count = 0;
    for (Scene::Node* node = TheScene.FirstInList(SEGMENT_UNIT); node; node = TheScene.NextInList(node)) ++count;
    EXPECT_EQ(count, 1);
}

// A save read by a game just started finds a level without the rig: the profile's rig joins
// it where the save left it. A rig already in the level is only moved.
TEST_F(SceneFileTest, ThePlayerStartBringsTheProfilesRigIntoTheLevel)
{
    Agent* rig = game.agentTypes->TakeFreeAgent();
    ASSERT_NE(rig, nullptr);
    // Marked as the player's rig, but never added to the scene. Only the PlayerStart line may
    // bring it in.
    rig->flags |= ENTITY_PLAYER;
    rig->alignment = ALIGN_PLAYER;
    ScopedGlobal<Agent*> profileRig(GetPlayerProfile()->rig, rig);
    // Counts how often the rig appears in the unit segment, so a second insertion would show up as
    // 2 rather than pass unnoticed.
    auto listed = [&] {
        int count = 0;
        for (Scene::Node* node = TheScene.FirstInList(SEGMENT_UNIT); node; node = TheScene.NextInList(node))
            count += node->value == rig;
        return count;
    };
    ASSERT_EQ(listed(), 0);
    // The first line brings the rig in; the second only moves it. Both positions and move targets
    // must follow the latest line.
    for (const char* text : {"PlayerStart 50.00 0.00 60.00\n", "PlayerStart 70.00 0.00 80.00\n"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(Read(text));
        EXPECT_EQ(listed(), 1) << "in the level once";
        Vec3 expected;
        // Parsing the same text gives exactly the floats the reader got from it.
        sscanf(text, "PlayerStart %f %f %f", &expected.x, &expected.y, &expected.z);
        EXPECT_EQ(rig->GetPosition(), expected);
        EXPECT_EQ(rig->moveTarget, expected);
    }
}

TEST_F(SceneFileTest, HealthOfAnUpgradedBotReadsBackTheSame)
{
    ASSERT_TRUE(Read("AddAgent bot\n"));
    Agent* agent = Newest(SEGMENT_UNIT);
    ASSERT_NE(agent, nullptr);
    agent->SetPosition(Corner(5, 5));
    // The upgrade raises GetMaxHealth above the stored maxHealth. If the saved form carried the
    // raised value as the base, each round would add the upgrade once more.
    agent->upgradeFlags = BU_HULL_1;
    const float base = agent->maxHealth, most = agent->GetMaxHealth();
    ASSERT_GT(most, base);
    agent->health = most;
    // Saved and read back three times: neither the maximum nor health grows.
    for (int round = 0; round < 3; ++round) {
        std::string path = folder + "/bot.txt";
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        agent->SaveToScene(file);
        fclose(file);
        // The agent is taken out and returned to the pool before reading. The read must then build
        // a fresh one, and Newest finds that one.
        TheScene.RemoveEntity(agent, REMOVE_EVERYWHERE);
        game.agentTypes->ReturnAgent(agent);
        ASSERT_TRUE(TheScene.ReadSceneFile(path.c_str()));
        agent = Newest(SEGMENT_UNIT);
        ASSERT_NE(agent, nullptr);
        EXPECT_FLOAT_EQ(agent->maxHealth, base);
        EXPECT_FLOAT_EQ(agent->GetMaxHealth(), most);
        EXPECT_FLOAT_EQ(agent->health, most);
    }
}

// The level asks the view to stand where the file says (the player's camera then goes there,
// and keeps its pitch within its range: ViewAnswers' test).
TEST_F(SceneFileTest, TheCameraIsRestoredAsItWasLeft)
{
    ASSERT_TRUE(Read("Camera    100.0  40.0  -20.0   135.0  -50.0\n"));
    const LevelView view = TheViewHooks->CurrentView();
    EXPECT_EQ(view.eye, Vec3(100.0f, 40.0f, -20.0f));
    // 57.2957795 is 180/pi. The view holds its angles in radians, and the file gives them in
    // degrees.
    EXPECT_NEAR(view.yaw * 57.2957795f, 135.0f, 1e-3f);
    EXPECT_NEAR(view.pitch * 57.2957795f, -50.0f, 1e-3f);
}

TEST_F(SceneFileTest, CountsFromTheFileAreBounded)
{
    // A grid larger than the level's: its cells are set, the rest read and passed over, and
    // the keyword after it is read as one.
    std::string text = "GRID 130 2";
    for (int i = 0; i < 260; ++i) text += " 2";
    text += " AddAgent walker\n";
    LogCaptureBegin();
    ASSERT_TRUE(Read(text));
    EXPECT_NE(LogCaptureEnd().find("GRID 130 x 2"), std::string::npos);
    EXPECT_EQ(Cell(0, 0)->flags, CELL_BUILDABLE);
    EXPECT_EQ(Cell(127, 1)->flags, CELL_BUILDABLE);
    // Row 2 is outside the file's rows, so it keeps its default flags.
    EXPECT_EQ(Cell(0, 2)->flags, CELL_WALKABLE | CELL_BUILDABLE);
    // Proves the values past the grid were skipped exactly, so AddAgent was read as a keyword.
    EXPECT_NE(Newest(SEGMENT_ENEMY_UNIT), nullptr);

    // Paths: a negative count makes none, an eleventh is refused.
    text = "Path broken -5 1 2 3\n";
    for (int i = 0; i < 11; ++i) text += "Path p" + std::to_string(i) + " 1 1 2 3\n";
    LogCaptureBegin();
    ASSERT_TRUE(Read(text));
    EXPECT_NE(LogCaptureEnd().find("p10 is not added"), std::string::npos);
    EXPECT_EQ(TheScene.paths.count, Scene::PATH_NODES);
    // The head is p0, so paths stay in file order.
    EXPECT_STREQ(TheScene.paths.head->value.name, "p0");
}

TEST_F(SceneFileTest, TruncatedAndCorruptedFilesNeverBreakTheReader)
{
    const std::string good =
        "SCENE savefile Beta_1.1\nCamera 1 2 3 180 -45\nGRID 3 2 1 2 3 0 1 2\n"
        "Path road 3 1 2 3 4 5 6 7 8 9\nAddAgent walker SetBothHealth 50 150 SetRotate 45\n"
        "SetMapCoord 4 4 SetGroupId 3 Mines 2 1.5 MinerCoords 1 1 2 2 ActiveBuilding 3 3\n"
        "AddLight POINT 1 1 1 1 0 0 0 0 0 0 0 0 1 2 3 0 -1 0 10 1 1 0 0\n"
        "AddAgent bot SetMapCoord 6 6 ControlGroup 3 1 2 9 PlayerControlGroup 2 0 4\n"
        "CreateAgent bot ActiveBuilding 8 8 AddBuilding hut BuildQueue 2 1.5 bot walker\n"
        "AddItem crate SetItemAction 1 2 SetItemFlag ITEM_FLAG_USED item_upgradeDamage 2.45 item_pattern bot\n"
        "item_stackCount 3 AIManagerData 1 2 3 4 5 6 7 1 AIManagerPath 1 2 3\n/* comment */ END_OF_FILE\n";
    // A fixed seed makes every damaged file the same on each run.
    SRand(7);
    for (int trial = 0; trial < 300; ++trial) {
        std::string text = good;
        // Every third trial cuts the file at a random length, often mid-token or mid-line.
        if (trial % 3 == 0) text.resize(Rand() % text.size());
        for (int flips = Rand() % 6; flips > 0; --flips) text[Rand() % text.size()] = (char)(Rand() & 0xff);
        // Every fifth trial inserts a 300-character token, longer than any sensible word buffer.
        if (trial % 5 == 0) text.insert(Rand() % text.size(), std::string(300, 'x'));
        // Every seventh trial ends with counts at the int maximum.
        if (trial % 7 == 0) text += " Path huge 2147483647 GRID 2147483647 2147483647";
        LogCaptureBegin();
        // Whatever the damage, the reader must return true.
        EXPECT_TRUE(Read(text));
        // Links are resolved as well, since damaged link lines may still be pending after the
        // read.
        TheScene.ResolveLinks();
        LogCaptureEnd();
    }
    // Clears what 300 reads left behind, both groups and entities.
    game.ClearControlGroups();
    TheScene.ReleaseEntities();
}

TEST_F(SceneFileTest, DamagedLinesAreLoggedAndPassedOver)
{
    const struct {
        const char* text;
        const char* logged;
    } rows[] = {
        {"AddItem no_such_item SetItemAction 1 2 item_pattern bot\n", "no item 'no_such_item'"},
        {"AddAgent bot SetMapCoord 6 6 ControlGroup 12 0 1 2 3 4 5 6 7 8 9 10 11\n", "12 control groups"},
        {"CreateAgent bot SetAlignment PLAYER ActiveBuilding 70 70\n", "waited inside a building that is not there"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The pool size before the row. If an agent made for a passed-over line were not returned,
        // the check at the end would fail.
        const int free = game.agentTypes->FreeCount();
        LogCaptureBegin();
        ASSERT_TRUE(Read(row.text));
        TheScene.ResolveLinks();
        EXPECT_NE(LogCaptureEnd().find(row.logged), std::string::npos);
        // Of the three rows, only the ControlGroup one leaves an agent in the unit segment.
        // CreateAgent agents are not listed.
        Agent* agent = Newest(SEGMENT_UNIT);
        if (agent) {
            // Ten groups, each once: the line's first ten numbers.
            for (int group = 0; group < CONTROL_GROUP_COUNT; ++group)
                EXPECT_TRUE(PlayerSelection::Lists(game.hand.groups[group], agent)) << group;
            // Groups and agent are cleared so the next row starts from an empty selection and
            // scene.
            game.ClearControlGroups();
            TheScene.RemoveEntity(agent, REMOVE_EVERYWHERE);
        }
        EXPECT_EQ(game.agentTypes->FreeCount(), free) << "no unit is kept by a line that was passed over";
    }
}

TEST_F(SceneFileTest, ASaveThatFailsLeavesTheOldOneWhole)
{
    std::string path = folder + "/savefiles/pilot/slot1.sav";
    ASSERT_TRUE(Read("AddAgent walker SetMapCoord 3 3\n"));
    ASSERT_TRUE(TheScene.WriteSceneFile(path.c_str()));
    const std::string old = ReadTextFile(path);
    // The saved form uses tabs between keyword and value.
    ASSERT_NE(old.find("AddAgent\t\t\t\twalker\n"), std::string::npos);
    // 14 is the length of "\n\nEND_OF_FILE\n", so the file ends exactly with that marker.
    EXPECT_EQ(old.rfind("\n\nEND_OF_FILE\n"), old.size() - 14);
    struct stat info;
    // stat fails when nothing exists at the path, so the temporary file was renamed or removed.
    EXPECT_NE(stat((path + ".tmp").c_str(), &info), 0) << "no temporary file stays behind";

    // A second save that cannot be completed (its temporary file cannot be made) is logged
    // and changes nothing.
    ASSERT_TRUE(Read("AddAgent walker SetMapCoord 4 4\n"));
    // A directory at the temporary path makes opening it for writing fail, before any byte of the
    // new save exists.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    LogCaptureBegin();
    EXPECT_FALSE(TheScene.WriteSceneFile(path.c_str()));
    EXPECT_NE(LogCaptureEnd().find("for WRITING"), std::string::npos);
    // The failed save left the first save byte for byte.
    EXPECT_EQ(ReadTextFile(path), old);
    // The directory is removed so later writes to this path can succeed.
    rmdir((path + ".tmp").c_str());

    // The save path of a profile.
    char name[512];
    // Case and spaces in the profile and slot names are kept in the path.
    SaveGamePath(name, sizeof name, "Pilot", "Slot 1");
    EXPECT_NE(std::string(name).find("/savefiles/Pilot/Slot 1.sav"), std::string::npos);
}

TEST_F(SceneFileTest, ASaveNumbersEachEntityOnceInTheOrderItComesToIt)
{
    // More than the numbers' table first has room for: it grows, and every number stays. (The
    // entities are only told apart by their addresses.)
    constexpr int COUNT = 300;
    // Gives 300 distinct, aligned addresses without building any entity. SaveNumberOf only
    // compares addresses here.
    std::vector<std::max_align_t> places(COUNT);
    auto entity = [&](int i) { return reinterpret_cast<const Entity*>(&places[(size_t)i]); };
    TheScene.saveNumbers.clear();
    // The second round must return the same numbers, so a lookup never assigns a new number to an
    // entity already seen.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < COUNT; ++i) ASSERT_EQ(TheScene.SaveNumberOf(entity(i)), i) << "round " << round;
    EXPECT_EQ(TheScene.SaveNumberOf(nullptr), -1);
    TheScene.saveNumbers.clear();
    // After the clear, the first entity asked for gets 0 again, whatever number it held before.
    EXPECT_EQ(TheScene.SaveNumberOf(entity(COUNT - 1)), 0) << "the next save numbers from the first";
    TheScene.saveNumbers.clear();
}

}  // namespace
