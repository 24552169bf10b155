// Every shipped scene script reads cleanly, and every name in it resolves: the primitives'
// meshes are in data/mesh.pkb, and every primitive the game asks for by name is there. New
// lines are covered without new tests. (The sound scripts, heard through the sound manager:
// tests/interface/WorldSoundsTest.cpp.)
#include "mechanics/Scene.h"

#include "host/Log.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "terrain/Skybox.h"
#include "tests/mechanics/SceneTestSupport.h"
#include "tests/support/Scoped.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST_F(SceneTest, ShippedPrimitivesNameMeshesWeShip)
{
    auto library = std::make_unique<MeshLibrary>();
    TheMeshLibrary = library.get();
    LogCaptureBegin();
    ASSERT_TRUE(TheScene.ReadSceneFile("data/scripts/primitives.cgs"));
    std::string log = LogCaptureEnd();
    EXPECT_FALSE(HasProblem(log)) << log;

    ASSERT_GT(TheScene.primitives.count, 0);
    for (Scene::Node* node = TheScene.primitives.head; node; node = node->next) {
        const Entity* primitive = node->value;
        SCOPED_TRACE(primitive->name);
        ASSERT_NE(primitive->mesh, nullptr);
        EXPECT_TRUE(primitive->mesh->IsAnimated()) << "its mesh was read and built";
        EXPECT_EQ(TheScene.FindPrimitive(primitive->name), primitive) << "every name once";
    }
    for (const char* name : {"flag", "splat", "hopper_empty", "hopper_half", "hopper_full"})
        EXPECT_NE(TheScene.FindPrimitive(name), nullptr) << name;
    // What the level generator lays: ore deposits with their three stages, vents, large splats.
    for (const char* name : {"res_ore_1", "res_ore_2", "res_ore_3", "res_ore_4"}) {
        ASSERT_NE(TheScene.FindPrimitive(name), nullptr) << name;
        EXPECT_EQ(TheScene.FindPrimitive(name)->meshCount, 3) << name;
    }
    for (const char* name : {"res_fuel", "splatXLarge", "splat3x3"}) EXPECT_NE(TheScene.FindPrimitive(name), nullptr) << name;
    // Every kind of debris has pieces numbered from 0 without a gap.
    for (const char* kind : {"bio", "mech", "biomech", "rock", "plant", "building", "wood", "genericbot", "generichvy",
                             "miner"}) {
        SCOPED_TRACE(kind);
        int pieces = 0;
        while (TheScene.FindPrimitive(("part_" + std::string(kind) + "_" + std::to_string(pieces)).c_str())) ++pieces;
        EXPECT_GE(pieces, 1);
        EXPECT_LE(pieces, 8);
        for (int later = pieces + 1; later < 8; ++later)
            EXPECT_EQ(TheScene.FindPrimitive(("part_" + std::string(kind) + "_" + std::to_string(later)).c_str()), nullptr);
    }

    TheScene.ReleaseEntities();
    // The sky read with the primitives is one of this library's meshes.
    Skybox::mesh = nullptr;
    Skybox::texture = nullptr;
    TheMeshLibrary = nullptr;
}
