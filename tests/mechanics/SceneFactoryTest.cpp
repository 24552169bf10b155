// The Scene's factory and its scripts: agents are made from their type's prototype with a mesh
// of their own and go back to the pool whole, buildings from the build catalogue, ore with its
// grade in its own textures, and the primitive script reads what it knows, passes over what it
// does not, and leaves everything as it was when the file is missing. (The sound scripts load
// into the sound manager: tests/interface/WorldSoundsTest.cpp.)
#include "mechanics/Scene.h"

#include "host/Log.h"
#include "host/System.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Item.h"
#include "world/WeaponDef.h"
#include "tests/mechanics/SceneTestSupport.h"
#include "tests/support/Scoped.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// The Scene's world with a mesh library over the shipped meshes (data/mesh.pkb).
class SceneFactoryTest : public SceneTest {
protected:
    // The library is made after the Scene's own set-up and published through TheMeshLibrary, which
    // the tests' GetMesh and IsLoaded calls read.
    void SetUp() override
    {
        SceneTest::SetUp();
        library = std::make_unique<MeshLibrary>();
        TheMeshLibrary = library.get();
    }
    void TearDown() override
    {
        // The Scene is torn down while the library is still installed; only then is the global
        // cleared and the library freed, so TheMeshLibrary never points at a freed library.
        SceneTest::TearDown();
        TheMeshLibrary = nullptr;
        library.reset();
    }
    // A unit type whose prototype walks on the shipped walker mesh.
    AgentType* DefineWalker(const char* name, int alignment)
    {
        // The prototype is taken from the same free pool the made agents come from, so a test that
        // counts the pool must count after defining its types.
        Agent* prototype = game.agentTypes->TakeFreeAgent();
        CopyText(prototype->name, sizeof prototype->name, name);
        prototype->mesh = TheMeshLibrary->GetMesh("data/mesh/walker.txt", 0, true, false);
        // The first mesh state is the walker mesh itself, and meshCount of 1 matches the one state
        // filled.
        prototype->meshStates[0] = prototype->mesh;
        prototype->meshCount = 1;
        prototype->alignment = alignment;
        prototype->SetMaxHealth(150.0f);
        prototype->SetHealth(120.0f);
        prototype->speed = 12.0f;
        prototype->classWord = AGENT_CLASS_MINER;
        prototype->commandWord = COMMAND_MINE;
        game.agentTypes->prototypes.PushBack(prototype);
        return game.agentTypes->DefineType(prototype, name);
    }
    std::string Script(const char* name, const std::string& text)
    {
        // EXPECT rather than ASSERT lets the helper return the path even if writing failed;
        // reading that file then fails in the test that asked for it.
        std::string path = MakeTempFolder("scenescripts") + "/" + name;
        EXPECT_TRUE(WriteTextFile(path, text));
        return path;
    }

    std::unique_ptr<MeshLibrary> library;
};

}  // namespace

TEST_F(SceneFactoryTest, AgentsComeFromTheirTypeWithAMeshOfTheirOwnAndGoBackWhole)
{
    AgentType* type = DefineWalker("Miner", ALIGN_PLAYER);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->AddAttachment("data/mesh/hopper_full.txt", "BackPack"), nullptr);
    ASSERT_NE(type->AddAttachment("data/mesh/no_such_mesh.txt", "Head"), nullptr);
    Agent* prototype = type->prototype;
    // This is counted after DefineWalker has taken the prototype, so the checks below see only
    // what CreateAgent takes and gives back.
    int free = game.agentTypes->FreeCount();

    // The captured text is dropped; it only keeps whatever creation logs out of the output.
    LogCaptureBegin();
    // The agent is asked for by the lower-case name of the type defined as Miner, and true puts it
    // in the level.
    Agent* miner = TheScene.CreateAgent("miner", true);
    LogCaptureEnd();
    ASSERT_NE(miner, nullptr) << "prototypes are found without regard to case";
    EXPECT_STREQ(miner->name, "miner");
    EXPECT_EQ(miner->agentType, type);
    EXPECT_TRUE(miner->flags & ENTITY_AGENT);
    EXPECT_TRUE(miner->flags & ENTITY_AI);
    // The prototype has only AGENT_CLASS_MINER; the player's alignment given to DefineWalker adds
    // AGENT_CLASS_LEVELLING.
    EXPECT_EQ(miner->classWord & (AGENT_CLASS_MINER | AGENT_CLASS_LEVELLING), AGENT_CLASS_MINER | AGENT_CLASS_LEVELLING)
        << "a player's bot levels up";
    // Likewise, the prototype's COMMAND_MINE alone becomes that command with move, attack and stop
    // added.
    EXPECT_EQ(miner->commandWord, COMMAND_MINE | COMMAND_MOVE | COMMAND_ATTACK | COMMAND_STOP);
    EXPECT_FLOAT_EQ(miner->GetHealth(), 120.0f);
    EXPECT_FLOAT_EQ(miner->GetMaxHealth(), 150.0f);
    EXPECT_FLOAT_EQ(miner->speed, 12.0f);
    ASSERT_NE(miner->mesh, nullptr);
    // The pointers differ but the joint counts are equal: the agent's mesh has the prototype's
    // skeleton but is not the prototype's object.
    EXPECT_NE(miner->mesh, prototype->mesh) << "each agent poses a mesh of its own";
    EXPECT_EQ(miner->mesh->JointCount(), prototype->mesh->JointCount());
    // Two attachments were asked for, one on a mesh file that does not exist, so only BackPack is
    // hung.
    ASSERT_EQ(miner->AttachmentCount(), 1) << "an attachment whose mesh is missing is left out";
    ASSERT_NE(miner->GetAttachedEntity("BackPack"), nullptr);
    EXPECT_STREQ(miner->GetAttachedEntity("BackPack")->name, "BackPack");
    EXPECT_EQ(TheScene.FirstInList(SEGMENT_UNIT)->value, miner);
    EXPECT_EQ(game.agentTypes->FreeCount(), free - 1);

    // Back to the pool: its mesh and attachments go with it (the leak checker watches), its id
    // changes.
    unsigned id = miner->id;
    // REMOVE_MASTER returns the agent to the pool, so the free count is back to what it was; the
    // pointer is still read afterwards to check what was cleared.
    TheScene.RemoveEntity(miner, REMOVE_MASTER);
    EXPECT_EQ(game.agentTypes->FreeCount(), free);
    EXPECT_EQ(miner->mesh, nullptr);
    EXPECT_EQ(miner->AttachmentCount(), 0);
    EXPECT_NE(miner->id, id);
    EXPECT_EQ(TheScene.FirstInList(SEGMENT_UNIT), nullptr);

    // Made but not put in the level (a unit waiting inside a building).
    Agent* waiting = TheScene.CreateAgent("Miner", false);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(TheScene.FirstInList(SEGMENT_UNIT), nullptr);
    // Taken from the pool but never put on the unit list, it goes back by ReturnAgent rather than
    // RemoveEntity, and that return must succeed.
    EXPECT_TRUE(game.agentTypes->ReturnAgent(waiting));

    // Names nobody defined make nothing.
    EXPECT_EQ(TheScene.CreateAgent("Dragon", true), nullptr);
    // A failed creation takes nothing from the pool.
    EXPECT_EQ(game.agentTypes->FreeCount(), free);
}

TEST_F(SceneFactoryTest, AUnitHoldsItsWeaponOnItsRightWeaponBone)
{
    AgentType* type = DefineWalker("gunner", ALIGN_PLAYER);
    ASSERT_NE(type, nullptr);
    // The unit's weapon comes from a weapon item of the catalogue, with the item's mesh.
    Item gun;
    gun.mesh = TheMeshLibrary->GetMesh("data/mesh/weapons/weapon_laser.txt", 0, true, false);
    ASSERT_NE(gun.mesh, nullptr);
    // The WeaponDef is held by the prototype and deleted by the test below; its owner points at
    // the local item, so the item must outlive every agent made while it is set.
    type->prototype->weapon = new WeaponDef();
    type->prototype->weapon->owner = &gun;

    Agent* gunner = TheScene.CreateAgent("gunner", true);
    ASSERT_NE(gunner, nullptr);
    Entity* held = gunner->GetAttachedEntity("rightweapon");
    ASSERT_NE(held, nullptr) << "the weapon's mesh hangs on the hand";
    EXPECT_EQ(held->mesh, gun.mesh);
    // The value stays -1 if no attachment is named rightweapon, and the EXPECT_GE below then fails
    // even if FindJoint also returns -1.
    int bone = -1;
    for (int i = 0; i < gunner->AttachmentCount(); ++i)
        if (strcmp(gunner->Attachment(i).name, "rightweapon") == 0) bone = gunner->Attachment(i).boneIndex;
    // The attachment is named in lower case while the mesh's joint is RightWeapon; the bone must
    // be that joint's index.
    EXPECT_EQ(bone, gunner->mesh->FindJoint("RightWeapon"));
    EXPECT_GE(bone, 0);
    TheScene.RemoveEntity(gunner, REMOVE_MASTER);

    // Without a weapon, or a weapon without an item, nothing is hung there.
    delete type->prototype->weapon;
    type->prototype->weapon = nullptr;
    Agent* bare = TheScene.CreateAgent("gunner", true);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetAttachedEntity("rightweapon"), nullptr);
    TheScene.RemoveEntity(bare, REMOVE_MASTER);
    gun.mesh = nullptr;
}

TEST_F(SceneFactoryTest, BuildingsOreAndSplatsFromTheirTemplates)
{
    // A building is a copy of its catalogue entry's prototype, sharing its mesh.
    Entity* depot = TheScene.AddPrimitive("data/mesh/hopper_empty.txt", "depot", 0, nullptr, ENTITY_BUILDING, 1, false);
    ASSERT_NE(depot, nullptr);
    ASSERT_TRUE(depot->flags & ENTITY_BUILDING);
    // The enemy alignment is set on the primitive before it is catalogued, and the building made
    // from it lands in the enemy building list.
    depot->alignment = ALIGN_ENEMY;
    // The catalogue entry takes the primitive's name, depot, which CreateBuilding must match
    // exactly, unlike the agent and splat lookups.
    BuildItem* item = game.buildItems->Add(depot, nullptr);
    ASSERT_STREQ(item->name, "depot");
    Building* building = TheScene.CreateBuilding("depot");
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->definition, item);
    // The building gets the same mesh pointer, where agents get meshes of their own.
    EXPECT_EQ(building->mesh, depot->mesh);
    EXPECT_NE(building->buildQueue, nullptr);
    EXPECT_EQ(TheScene.FirstInList(SEGMENT_ENEMY_BUILDING)->value, building);
    EXPECT_EQ(TheScene.CreateBuilding("Depot"), nullptr) << "catalogue names keep their case";
    TheScene.RemoveEntity(building, REMOVE_MASTER);
    // Removal marks the building DELETED but leaves the object alive, so the test frees it itself.
    EXPECT_STREQ(building->statusText, "DELETED");
    delete building;

    // Ore: its stages are copies of the template's, painted with the grade.
    Entity* rock = TheScene.AddPrimitive("data/mesh/debris_rock_0.txt", "Ore", 0, nullptr, ENTITY_RESOURCE, 1, false);
    // The template starts with the one mesh from AddPrimitive; two more make three, so a fourth is
    // refused.
    ASSERT_TRUE(TheScene.AddMeshToTemplate(rock, "data/mesh/debris_rock_1.txt", 0));
    ASSERT_TRUE(TheScene.AddMeshToTemplate(rock, "data/mesh/debris_rock_2.txt", 0));
    EXPECT_FALSE(TheScene.AddMeshToTemplate(rock, "data/mesh/debris_bio_0.txt", 0)) << "three meshes at most";
    // ORE is looked up against the primitive named Ore; grade 2 is kept in kills and, for this
    // grade, paints the copied stages with ore_blue.dds.
    Entity* ore = TheScene.AddResource("ORE", Vec3(4, 0, 4), 2);
    ASSERT_NE(ore, nullptr);
    EXPECT_EQ(TheScene.FirstInList(SEGMENT_RESOURCE)->value, ore);
    EXPECT_EQ(ore->kills, 2) << "the ore type";
    // The ore shows the template's mesh object while every one of its stages is a copy, which is
    // why the template's texture checked below is unchanged.
    EXPECT_EQ(ore->mesh, rock->mesh);
    for (int i = 0; i < ENTITY_MESH_STATES; ++i) {
        ASSERT_NE(ore->meshStates[i], nullptr);
        EXPECT_NE(ore->meshStates[i], rock->meshStates[i]);
    }
    EXPECT_STREQ(ore->meshStates[1]->materials[0].textureName, "data/textures/ore_blue.dds");
    EXPECT_STREQ(ore->meshStates[2]->materials[0].textureName, "data/textures/ore_blue.dds");
    EXPECT_STRNE(rock->meshStates[1]->materials[0].textureName, "data/textures/ore_blue.dds");
    EXPECT_EQ(ore->flags & (ENTITY_RESOURCE | ENTITY_PLACED | ENTITY_SNAP_TO_GROUND),
              ENTITY_RESOURCE | ENTITY_PLACED | ENTITY_SNAP_TO_GROUND);

    // A splat of a template nobody made: one line, nothing made.
    LogCaptureBegin();
    EXPECT_EQ(TheScene.AddSplat("scorch", "data/textures/white.dds", nullptr, Vec3(), 0), nullptr);
    EXPECT_EQ(LogCaptureEnd(), "ERROR couldn't find splat primitive scorch\n");
    EXPECT_EQ(TheScene.splats.count, 0);
    ASSERT_NE(TheScene.AddPrimitive("data/mesh/splat.txt", "splat", 0, nullptr, 0, 1, false), nullptr);
    // SPLAT finds the template named splat, so splat lookups ignore case.
    Entity* splat = TheScene.AddSplat("SPLAT", "data/textures/white.dds", nullptr, Vec3(1, 2, 3), 0);
    ASSERT_NE(splat, nullptr);
    EXPECT_TRUE(splat->flags & ENTITY_SPLAT);
    EXPECT_EQ(splat->GetPosition(), Vec3(1, 2, 3));
    ASSERT_NE(splat->mesh, nullptr);
    EXPECT_STREQ(splat->mesh->materials[0].normalMapName, "data/textures/normalMapNone.dds");

    // A vent: a terrain object, a little above the ground it was given.
    ASSERT_NE(TheScene.AddPrimitive("data/mesh/splat.txt", "res_fuel", 0, nullptr, ENTITY_FUEL, 1, false), nullptr);
    LogCaptureBegin();
    // Given y 12, the vent stands at 12.1, a tenth above; its log is captured and dropped.
    Entity* vent = TheScene.AddFuelVent("res_fuel", Vec3(0, 12, 0));
    LogCaptureEnd();
    ASSERT_NE(vent, nullptr);
    EXPECT_EQ(TheScene.FirstInCategory(CATEGORY_TERRAIN, ENTITY_FUEL), vent);
    EXPECT_FLOAT_EQ(vent->GetPosition().y, 12.1f);

    // Removal by list: from the terrain list it leaves that list only.
    TheScene.RemoveEntity(vent, REMOVE_TERRAIN);
    EXPECT_EQ(TheScene.FirstInCategory(CATEGORY_TERRAIN, 0), nullptr);
    // REMOVE_TERRAIN took the vent off the terrain list only and left the object alive, so the
    // test frees it.
    delete vent;
}

TEST_F(SceneFactoryTest, ThePrimitiveScriptReadsWhatItKnows)
{
    // The script writes all five of these Scene fields, which are held in ScopedGlobal for this
    // test.
    ScopedGlobal<char[256]> height(TheScene.heightmapName), colour(TheScene.colourMapName);
    ScopedGlobal<char[128]> kind(TheScene.sceneKind);
    ScopedGlobal<char[32]> version(TheScene.sceneVersion);
    ScopedGlobal<uint32_t> flags(TheScene.sceneFlags);
    std::string path = Script("primitives.cgs",
                              "// templates\n"
                              "SCENE primitives Beta_1.1\n"
                              "MeshType Default\n"
                              "Bogus 1 2 three /* a comment with AddPrimitive skipped ENTITY x.txt */\n"
                              "AddPrimitive flag ENTITY data/mesh/flag.txt\n"
                              "addprimitive lower ENTITY data/mesh/flag.txt\n"
                              "AddPrimitive hopper ENTITY data/mesh/hopper_empty.txt\n"
                              "  AddMeshState data/mesh/hopper_half.txt AddMeshState data/mesh/hopper_full.txt\n"
                              "  SetHealth 40 SetFlag ENTITY_STATIC SetAlignment ENEMY SetName hopper_empty\n"
                              "AddPrimitive crate building data/mesh/debris_wood_0.txt SetHealth notanumber\n"
                              "RemapPrimitive rock data/mesh/debris_rock_0.txt tex/rock 1 3\n"
                              "RemapPrimitive pebble data/mesh/debris_rock_1.txt tex/pebble 3 1\n"
                              "Heightmap data\\heightmaps\\ridge.bmp Colormap data/textures/colormaps/red.dds\n"
                              "SceneFlag level_has_water\n"
                              "end_of_file\n"
                              "AddPrimitive late ENTITY data/mesh/flag.txt\n");
    LogCaptureBegin();
    ASSERT_TRUE(TheScene.ReadSceneFile(path.c_str()));
    std::string log = LogCaptureEnd();
    // The unknown words, the lower-case keyword and the bad number all pass without an ERROR line.
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    EXPECT_STREQ(TheScene.sceneKind, "primitives");
    EXPECT_STREQ(TheScene.sceneVersion, "Beta_1.1");
    ASSERT_NE(TheScene.FindPrimitive("FLAG"), nullptr);
    EXPECT_EQ(TheScene.FindPrimitive("skipped"), nullptr) << "commented out";
    EXPECT_EQ(TheScene.FindPrimitive("lower"), nullptr) << "keywords keep their case";
    EXPECT_EQ(TheScene.FindPrimitive("late"), nullptr) << "the end marker ends the file in any case";

    Entity* hopper = TheScene.FindPrimitive("hopper_empty");
    ASSERT_NE(hopper, nullptr) << "renamed after it was made";
    // The count is the first mesh plus the two AddMeshState files.
    EXPECT_EQ(hopper->meshCount, 3);
    EXPECT_FLOAT_EQ(hopper->health, 40.0f);
    EXPECT_TRUE(hopper->flags & ENTITY_STATIC);
    EXPECT_EQ(hopper->alignment, ALIGN_ENEMY);
    EXPECT_TRUE(TheMeshLibrary->IsLoaded("data/mesh/hopper_full.txt"));

    Entity* crate = TheScene.FindPrimitive("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->flags & ENTITY_BUILDING) << "kind words in any case";
    // 100 is the health the primitive already had, and SetHealth notanumber leaves it there.
    EXPECT_FLOAT_EQ(crate->health, 100.0f) << "a value that is no number changes nothing";

    // rock 1 3 makes rock1, rock2 and rock3 as well as the base rock.
    for (const char* name : {"rock1", "rock2", "rock3", "rock", "pebble"})
        EXPECT_NE(TheScene.FindPrimitive(name), nullptr) << name;
    EXPECT_EQ(TheScene.FindPrimitive("pebble1"), nullptr) << "an empty range makes the base only";
    // The backslashes of the script's Heightmap path come back as forward slashes.
    EXPECT_STREQ(TheScene.heightmapName, "data/heightmaps/ridge.bmp");
    EXPECT_STREQ(TheScene.colourMapName, "data/textures/colormaps/red.dds");
    EXPECT_TRUE(TheScene.sceneFlags & SCENE_HAS_WATER);

    // A file that is not there changes nothing.
    int primitives = TheScene.primitives.count;
    LogCaptureBegin();
    EXPECT_FALSE(TheScene.ReadSceneFile("data/scripts/no_such_scene.cgs"));
    EXPECT_NE(LogCaptureEnd().find("ERROR opening file data/scripts/no_such_scene.cgs for READING"), std::string::npos);
    // Failure shows as the false return and an ERROR line, with no primitive added.
    EXPECT_EQ(TheScene.primitives.count, primitives);
}

TEST_F(SceneFactoryTest, APrimitiveIsFoundByItsNameThroughEveryChangeOfTheList)
{
    // Looked up after each change: the index of their names answers as a walk of the list would.
    Entity* first = TheScene.AddPrimitive("data/mesh/flag.txt", "Ore", 0, nullptr, ENTITY_RESOURCE, 1, false);
    Entity* second = TheScene.AddPrimitive("data/mesh/flag.txt", "ORE", 0, nullptr, ENTITY_RESOURCE, 1, false);
    Entity* splat = TheScene.AddPrimitive("data/mesh/splat.txt", "splat", 0, nullptr, 0, 1, false);
    ASSERT_TRUE(first && second && splat);
    // This is a named null, so the step whose name matches no primitive can bind its found
    // reference like the others.
    Entity* none = nullptr;
    const struct {
        const char* what;
        std::function<void()> change;
        const char* name;
        // This is a reference to the test's locals, read when the step is checked.
        Entity* const& found;
    } steps[] = {
        {"the first of a name wins, whatever the case", [] {}, "ore", first},
        {"another name", [] {}, "SPLAT", splat},
        {"a name no primitive has", [] {}, "rock", none},
        {"the first taken out: the next of its name", [&] { TheScene.primitives.Remove(first); }, "Ore", second},
        {"renamed: found by its new name", [&] {
             CopyText(second->name, sizeof second->name, "rock");
             // After CopyText rewrites the name in place, NoteRenamed updates the name index,
             // which the next two steps check from both sides.
             TheScene.NoteRenamed(second);
         }, "Rock", second},
        {"and no longer by its old one", [] {}, "ore", none},
        {"put back at the end: the only one of its name", [&] { TheScene.primitives.PushBack(first); }, "ORE", first},
        {"put in at the head: the first of its name", [&] {
             // The splat is renamed while out of the list and then put at the head, so no
             // NoteRenamed is needed for it to be found as ore.
             TheScene.primitives.Remove(splat);
             CopyText(splat->name, sizeof splat->name, "ore");
             TheScene.primitives.InsertAfter(nullptr, splat);
         }, "ore", splat},
    };
    // Changes are not undone between steps: each lookup sees every change before it, as when
    // first, put back while second is named rock, is the only ore.
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(TheScene.FindPrimitive(step.name), step.found) << step.what;
    }
}
