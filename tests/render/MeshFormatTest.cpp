// The mesh and animation text formats: every generated file reads back the same, the keywords
// do what the files rely on, and broken files are refused without touching memory they do not
// own (the sanitizer build runs these).
#include "content/meshgen/Catalogue.h"
#include "content/meshgen/Models.h"
#include "content/pkbtool/PackageWriter.h"
#include "host/Log.h"
#include "render/AnimLibrary.h"
#include "render/Animation.h"
#include "render/IndexedMesh.h"
#include "render/GraphicsDevice.h"
#include "render/MeshFormat.h"
#include "tests/support/Scoped.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the text by value, so the parser gets a writable buffer owned by this call and the
// caller's string is left alone.
bool Parse(IndexedMesh& mesh, std::string text, MeshReading reading = MeshReading::WHOLE)
{
    return mesh.ParseMesh(&text[0], reading);
}

// With a mesh given, channel names are looked up among its joints; without one, or when a name is
// not found, the channel's joint index is -1.
bool ParseAnim(Animation& animation, std::string text, const IndexedMesh* mesh = nullptr)
{
    return ParseAnimation(&text[0], &animation, mesh, "test");
}

// A one-triangle material with two joints, the smallest file that uses every record.
const char* const SMALL_MESH =
    "nummeshes 1\n"
    "numjoints 2\n"
    "joint -1 root 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
    "joint 0 tip 1 0 0 0 0 1 0 0 0 0 1 0 0 1 0 1\n"
    "mesh 0\n"
    "numverts 3\n"
    "vert 0 0 0 0 0 0 0 1 1 1 1\n"
    "vert 1 0 0 1 0 0 0 1 1 1 1\n"
    "vert 0 1 0 0 1 0 0 1 1 1 1\n"
    "numtris 1\n"
    "tri 0 0 1 2\n"
    "numweights 3\n"
    "weight 1 0 1\n"
    "weight 1 1 1\n"
    "weight 2 0 0.5 1 0.5\n";

}  // namespace

// Each generated file is parsed and compared, material by material, with the mesh its catalogue
// recipe builds directly. The parsed mesh is then built, and its skinning and bounds are checked
// against the table.
TEST(MeshFormat, GeneratedMeshesReadBackWithTheirCountsAndBounds)
{
    struct Expected {
        const char* fileName;
        bool skinned;
        Vec3 min, max;  // bounds on the screen's side of the mirror, to 0.05
    };
    // One row per generated file. The bounds are given to two decimals, which matches the 0.05
    // tolerance used below.
    const Expected table[] = {
        {"walker.txt", true, Vec3(-0.65f, 0.0f, -0.45f), Vec3(0.65f, 2.07f, 0.7f)},
        {"skybox.txt", false, Vec3(-30, -30, -30), Vec3(30, 30, 30)},
        {"hopper_empty.txt", false, Vec3(-0.31f, 0.0f, -0.26f), Vec3(0.31f, 0.32f, 0.26f)},
        {"hopper_half.txt", false, Vec3(-0.31f, 0.0f, -0.26f), Vec3(0.31f, 0.32f, 0.26f)},
        {"hopper_full.txt", false, Vec3(-0.31f, 0.0f, -0.26f), Vec3(0.31f, 0.45f, 0.26f)},
        {"splat.txt", false, Vec3(-1.0f, 0.02f, -1.0f), Vec3(1.0f, 0.02f, 1.0f)},
        // The move flag stands on the ground, its cloth out to one side.
        {"flag.txt", false, Vec3(-0.86f, 0.0f, -0.35f), Vec3(0.33f, 2.56f, 0.35f)},
        // Debris: small pieces, none much wider than half a unit.
        {"debris_metal_0.txt", false, Vec3(-0.44f, -0.02f, -0.15f), Vec3(0.25f, 0.18f, 0.15f)},
        {"debris_metal_1.txt", false, Vec3(-0.17f, 0.0f, -0.18f), Vec3(0.17f, 0.38f, 0.18f)},
        {"debris_metal_2.txt", false, Vec3(-0.06f, -0.13f, -0.27f), Vec3(0.06f, 0.13f, 0.27f)},
        {"debris_bio_0.txt", false, Vec3(-0.21f, -0.14f, -0.2f), Vec3(0.21f, 0.14f, 0.2f)},
        {"debris_bio_1.txt", false, Vec3(-0.19f, -0.12f, -0.21f), Vec3(0.13f, 0.13f, 0.21f)},
        {"debris_bio_2.txt", false, Vec3(-0.08f, -0.07f, -0.03f), Vec3(0.08f, 0.12f, 0.33f)},
        {"debris_rock_0.txt", false, Vec3(-0.25f, -0.18f, -0.22f), Vec3(0.25f, 0.18f, 0.22f)},
        {"debris_rock_1.txt", false, Vec3(-0.2f, -0.15f, -0.21f), Vec3(0.2f, 0.15f, 0.21f)},
        {"debris_rock_2.txt", false, Vec3(-0.11f, -0.17f, -0.11f), Vec3(0.11f, 0.17f, 0.11f)},
        {"debris_plant_0.txt", false, Vec3(-0.12f, -0.01f, 0.0f), Vec3(0.12f, 0.09f, 0.45f)},
        {"debris_plant_1.txt", false, Vec3(-0.01f, -0.03f, -0.03f), Vec3(0.39f, 0.13f, 0.03f)},
        {"debris_wood_0.txt", false, Vec3(-0.28f, -0.03f, -0.07f), Vec3(0.28f, 0.03f, 0.07f)},
        {"debris_wood_1.txt", false, Vec3(0.0f, -0.05f, -0.04f), Vec3(0.4f, 0.05f, 0.05f)},
        // The overlays of play: tiles from their corner (a cell, or one unit), rings of radius 1
        // lying on the ground, a unit cube standing on it.
        {"overlay_red.txt", false, Vec3(0.0f, 0.0f, 0.0f), Vec3(2.5f, 0.0f, 2.5f)},
        {"overlay_green.txt", false, Vec3(0.0f, 0.0f, 0.0f), Vec3(2.5f, 0.0f, 2.5f)},
        {"overlay_blue.txt", false, Vec3(0.0f, 0.0f, 0.0f), Vec3(2.5f, 0.0f, 2.5f)},
        {"overlay_yellow.txt", false, Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 1.0f)},
        {"overlay_redtile.txt", false, Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 1.0f)},
        {"overlay_greentile.txt", false, Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 1.0f)},
        {"overlay_bluetile.txt", false, Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 1.0f)},
        {"selection.txt", false, Vec3(-1.0f, 0.02f, -1.0f), Vec3(1.0f, 0.02f, 1.0f)},
        {"selectsq.txt", false, Vec3(-1.0f, 0.01f, -1.0f), Vec3(1.0f, 0.03f, 1.0f)},
        {"attack_circle.txt", false, Vec3(-1.0f, 0.02f, -1.0f), Vec3(1.0f, 0.02f, 1.0f)},
        {"cube.txt", false, Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.5f, 1.0f, 0.5f)},
        // The terrain editor's brush rings (2, 4, 8, 16 cells of 2.5 units across) and splats.
        {"sculpt_brush_0.txt", false, Vec3(-2.5f, 0.02f, -2.5f), Vec3(2.5f, 0.02f, 2.5f)},
        {"sculpt_brush_1.txt", false, Vec3(-5.0f, 0.02f, -5.0f), Vec3(5.0f, 0.02f, 5.0f)},
        {"sculpt_brush_2.txt", false, Vec3(-10.0f, 0.02f, -10.0f), Vec3(10.0f, 0.02f, 10.0f)},
        {"sculpt_brush_3.txt", false, Vec3(-20.0f, 0.02f, -20.0f), Vec3(20.0f, 0.02f, 20.0f)},
        {"splat_small.txt", false, Vec3(-0.625f, 0.02f, -0.625f), Vec3(0.625f, 0.02f, 0.625f)},
        {"splat_large.txt", false, Vec3(-2.5f, 0.02f, -2.5f), Vec3(2.5f, 0.02f, 2.5f)},
        // The galaxy of the start screen: a flat disc one unit up.
        {"galaxy.txt", false, Vec3(-4.33f, 0.88f, -4.52f), Vec3(4.4f, 1.12f, 4.52f)},
        // The galaxy map's bodies: the unit sphere, the rings tipped towards the viewer, the
        // bracket round a chosen body in the orbital plane.
        {"planet_0.txt", false, Vec3(-1.0f, -1.0f, -1.0f), Vec3(1.0f, 1.0f, 1.0f)},
        {"rings.txt", false, Vec3(-2.3f, -0.94f, -2.1f), Vec3(2.3f, 0.94f, 2.1f)},
        {"planet_selected.txt", false, Vec3(-1.12f, -1.12f, 0.0f), Vec3(1.12f, 1.12f, 0.0f)},
    };
    std::vector<GeneratedFile> files = GenerateMeshFiles();
    // The sizes must match, so any new generated file has to be given a row here.
    ASSERT_EQ(files.size(), sizeof table / sizeof table[0]);
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.fileName);
        IndexedMesh made;
        // The recipe is found by file name; if none matches, made stays empty and the counts no
        // longer agree with the parsed mesh.
        for (const MeshRecipe& recipe : MeshCatalogue())
            if (std::string(recipe.fileName) == expected.fileName) recipe.make(&made);
        IndexedMesh read;
        std::string text;
        for (const GeneratedFile& file : files)
            if (file.fileName == expected.fileName) text = file.text;
        ASSERT_TRUE(Parse(read, text));
        ASSERT_EQ(read.MaterialCount(), made.MaterialCount());
        EXPECT_EQ(read.JointCount(), made.JointCount());
        for (int m = 0; m < read.MaterialCount(); ++m) {
            EXPECT_EQ(read.materials[m].VertexCount(), made.materials[m].VertexCount());
            EXPECT_EQ(read.materials[m].TriangleCount(), made.materials[m].TriangleCount());
            EXPECT_EQ(read.materials[m].WeightCount(), made.materials[m].WeightCount());
            EXPECT_STREQ(read.materials[m].effectName, made.materials[m].effectName);
            EXPECT_STREQ(read.materials[m].normalMapName, made.materials[m].normalMapName);
        }
        // Skinning and the bounds are read only after BuildBuffers has run on the parsed mesh.
        ASSERT_TRUE(read.BuildBuffers(nullptr, false));
        EXPECT_EQ(read.IsSkinned(), expected.skinned);
        const float tolerance = 0.05f;
        EXPECT_NEAR(read.boundsMin.x, expected.min.x, tolerance);
        EXPECT_NEAR(read.boundsMin.y, expected.min.y, tolerance);
        EXPECT_NEAR(read.boundsMin.z, expected.min.z, tolerance);
        EXPECT_NEAR(read.boundsMax.x, expected.max.x, tolerance);
        EXPECT_NEAR(read.boundsMax.y, expected.max.y, tolerance);
        EXPECT_NEAR(read.boundsMax.z, expected.max.z, tolerance);
    }
}

TEST(MeshFormat, EveryGeneratedFileWritesBackTheSame)
{
    // Writing a parsed file must give back its text byte for byte, for every generated mesh and
    // animation.
    for (const GeneratedFile& file : GenerateMeshFiles()) {
        SCOPED_TRACE(file.fileName);
        IndexedMesh mesh;
        ASSERT_TRUE(Parse(mesh, file.text));
        EXPECT_EQ(WriteMeshText(mesh), file.text);
    }
    for (const GeneratedFile& file : GenerateAnimationFiles()) {
        SCOPED_TRACE(file.fileName);
        Animation animation;
        ASSERT_TRUE(ParseAnim(animation, file.text));
        EXPECT_EQ(WriteAnimationText(animation), file.text);
    }
    // Every material keyword, quoted names with blanks, and a joint named like a keyword.
    std::string text =
        "Version 1\nnummeshes 2\nnumjoints 1\njoint -1 mesh 1 0 0 0 0 1 0 0 0 0 1 0 0.5 -2 3 1\n"
        "mesh 0\ntexture \"data/textures/my rock.dds\"\ncubemap data/textures/sky.dds\n"
        "normalmap data/textures/n.dds\nspecularmap data/textures/s.dds\nblendTexture data/textures/b.dds\n"
        "blendNormalmap data/textures/bn.dds\nalpha data/textures/a.dds\nrepeatUV 2 0.5\n"
        "effect data/shaders/terrain.fx\ntechnique main\nnumverts 1\nvert 1 2 3 0.25 0.75 0 1 0 1 0.501961 0\n"
        "numtris 0\nnumweights 1\nweight 1 0 1\nmesh 1\nnumverts 0\nnumtris 0\nEND_OF_FILE\n";
    IndexedMesh mesh;
    ASSERT_TRUE(Parse(mesh, text));
    // The first write need not match the hand-written input. Parsing that write again must
    // reproduce it exactly, so the writer reaches a fixed point after one pass.
    std::string first = WriteMeshText(mesh);
    IndexedMesh again;
    ASSERT_TRUE(Parse(again, first));
    EXPECT_EQ(WriteMeshText(again), first);
    EXPECT_STREQ(again.materials[0].textureName, "data/textures/my rock.dds");
    // The joint named mesh is read as a name and does not start a material.
    EXPECT_STREQ(again.joints[0].name, "mesh");
}

TEST(MeshFormat, KeywordsReadAsTheFilesExpect)
{
    IndexedMesh mesh;
    // The NO_TEXTURE placeholder becomes the default texture, and the old specular effect becomes
    // the flat shader.
    ASSERT_TRUE(Parse(mesh, SMALL_MESH + std::string("texture NO_TEXTURE\neffect data/shaders/old_specular_pixel.fx\n")));
    EXPECT_STREQ(mesh.materials[0].textureName, "data/textures/default.dds");
    EXPECT_STREQ(mesh.materials[0].effectName, "Data/shaders/flat.fx");
    // The placeholder is matched in lower case as well.
    ASSERT_TRUE(Parse(mesh, SMALL_MESH + std::string("texture no_texture\n")));
    EXPECT_STREQ(mesh.materials[0].textureName, "data/textures/default.dds");

    // Colours: 1.0 is 255 and 0.5 is 128 (0.5 x 255 + 0.5), alpha always 255.
    ASSERT_TRUE(Parse(mesh, "nummeshes 1 mesh 0 numverts 1 vert 0 0 0 0 0 0 1 0 1.0 0.5 -3\n"));
    // Alpha FF, red FF, green 80 (128) and blue 00, so the -3 comes out as 0.
    EXPECT_EQ(mesh.materials[0].Vertices()[0].colour, 0xFFFF8000u);

    // Weights of 0.01 or less are dropped, the rest keep their order.
    ASSERT_TRUE(Parse(mesh, "nummeshes 1 numjoints 5 joint -1 a 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                            "joint 0 b 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 joint 0 c 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                            "joint 0 d 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 joint 0 e 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                            "mesh 0 numverts 1 vert 0 0 0 0 0 0 1 0 1 1 1 numweights 1 weight 2 3 0.005 4 0.995"));
    const SkinWeight& weight = mesh.materials[0].Weights()[0];
    EXPECT_EQ(weight.count, 1);
    EXPECT_EQ(weight.joint[0], 4);

    // END_OF_FILE ends the file even inside a comment; keywords in another case are words.
    ASSERT_TRUE(Parse(mesh, "nummeshes 1 mesh 0 /* END_OF_FILE */ numverts 5"));
    EXPECT_EQ(mesh.materials[0].VertexCount(), 0);
    // Vert and TEXTURE in capitals are skipped as plain words, so the position stays zero and the
    // texture keeps its unset name, NO_TEXTURE, without being mapped to the default file.
    ASSERT_TRUE(
        Parse(mesh, "nummeshes 1 mesh 0 numverts 1 vert 0 0 0 0 0 0 1 0 1 1 1 Vert 9 9 9 TEXTURE x.dds"));
    EXPECT_EQ(mesh.materials[0].Vertices()[0].position, Vec3());
    EXPECT_STREQ(mesh.materials[0].textureName, "NO_TEXTURE");

    // The joint tree comes out of the parents in file order; "wheel" alone marks a wheel.
    ASSERT_TRUE(Parse(mesh, "numjoints 4 joint -1 root 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                            "joint 3 wheel 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 joint 0 Wheel 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                            "joint 0 axle 1 0 0 0 0 1 0 0 0 0 1 0 7 8 9 1"));
    // Root's children are linked in file order, Wheel (2) then axle (3), and axle's child is wheel
    // (1).
    EXPECT_EQ(mesh.joints[0].firstChild, 2);
    EXPECT_EQ(mesh.joints[2].nextSibling, 3);
    EXPECT_EQ(mesh.joints[3].firstChild, 1);
    // Only the lower-case name wheel sets the wheel flag.
    EXPECT_EQ(mesh.joints[1].flags, JOINT_WHEEL);
    EXPECT_EQ(mesh.joints[2].flags, 0u);
    // The bind translation is read from the last row of the joint's matrix, 7 8 9 1.
    EXPECT_EQ(mesh.joints[3].bindTranslation, Vec3(7, 8, 9));

    // Channel types: the first 7 or 10 characters, any case; unknown types are kept but inert.
    Animation animation;
    ASSERT_TRUE(ParseAnim(animation, "channelCount 3 "
                                     "channel TIP rotatex a 0 b 4 c 30 d 1 0.5 "
                                     "channel tip translate a 0 b 4 c 30 d 1 0.5 "
                                     "channel nobody translateZed a 0 b 4 c 30 d 2 1 2", &mesh));
    ASSERT_EQ(animation.ChannelCount(), 3);
    EXPECT_EQ(animation.channels[0].type, CHANNEL_ROTATE_X);
    EXPECT_EQ(animation.channels[1].type, CHANNEL_UNKNOWN);
    EXPECT_EQ(animation.channels[2].type, CHANNEL_TRANSLATE_Z);
    // nobody names no joint of the mesh, so the channel is tied to no joint.
    EXPECT_EQ(animation.channels[2].jointIndex, -1);
    EXPECT_FLOAT_EQ(animation.channels[0].frameRate, 15.0f);
    // The rate of 30 in the file is read as 15, and the duration comes to the last frame, 4, over
    // that rate: 4 / 15.
    EXPECT_FLOAT_EQ(animation.Duration(), 4.0f / 15.0f);
}

TEST(MeshFormat, BrokenMeshFilesAreRefusedWhole)
{
    // Declares two joints but gives only one, so cases can add a second joint or leave it out.
    const std::string joints2 = "numjoints 2 joint -1 a 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ";
    // Declares three vertices but gives only the first, so a case adds the records under test
    // after it.
    const std::string material = "nummeshes 1 mesh 0 numverts 3 vert 0 0 0 0 0 0 1 0 1 1 1 ";
    // The material with all three of its vertices.
    const std::string whole = material + "vert 1 1 1 0 0 0 1 0 1 1 1 vert 2 2 2 0 0 0 1 0 1 1 1 ";
    struct Case {
        const char* what;
        std::string text;
    };
    // Each of these texts must be refused by both readings.
    const Case refused[] = {
        {"triangle past the vertices", material + "numtris 1 tri 0 0 1 3"},
        {"negative triangle index", material + "numtris 1 tri 0 0 -1 2"},
        {"weight on an undeclared joint", material + "numweights 1 weight 1 2 1.0"},
        {"weight on a negative joint", joints2 + material + "numweights 1 weight 1 -1 1.0"},
        {"five weight pairs", material + "numweights 1 weight 5 0 1 0 1 0 1 0 1 0 1"},
        {"negative weight pairs", material + "numweights 1 weight -1"},
        {"parent outside the joints", joints2 + "joint 2 b 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"parent below -1", joints2 + "joint -2 b 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"joint its own parent", joints2 + "joint 1 b 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"first joint has a parent",
         "numjoints 2 joint 1 a 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 joint -1 b 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"more joints than declared", joints2 + "joint 0 b 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                                                "joint 0 c 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"joint before numjoints", "joint -1 a 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"huge vertex count", "nummeshes 1 mesh 0 numverts 2000000000"},
        {"vertex count past 16-bit indices", "nummeshes 1 mesh 0 numverts 70000" + std::string(200000, ' ')},
        {"huge material count", "nummeshes 99999999"},
        {"count overflowing int", "nummeshes 1 mesh 0 numtris 99999999999999999999"},
        {"negative count", "nummeshes 1 mesh 0 numverts -5"},
        {"count the text cannot hold", "nummeshes 1 mesh 0 numtris 1000 tri 0 0 0 0"},
        {"huge joint count", "numjoints 100000000"},
        {"vert before any mesh", "nummeshes 1 vert 0 0 0 0 0 0 1 0 1 1 1"},
        {"texture before any mesh", "nummeshes 1 texture a.dds"},
        {"negative mesh id", "nummeshes 1 mesh -1"},
        {"cut inside a vert", whole.substr(0, whole.size() - 6)},
        {"cut inside a joint", joints2.substr(0, 30)},
        // A file keeps what it promises: no record more, none less.
        {"more verts than declared", whole + "vert 3 3 3 0 0 0 1 0 1 1 1"},
        {"mesh id past the count", whole + "mesh 1"},
        {"fewer verts than declared", whole.substr(0, whole.size() - 28) + std::string(40, ' ')},
        {"fewer triangles than declared", "nummeshes 1 mesh 0 numverts 1 vert 0 0 0 0 0 0 1 0 1 1 1 numtris 2 "
                                          "tri 0 0 0 0" + std::string(40, ' ')},
        {"fewer weights than declared", "nummeshes 1 mesh 0 numweights 2 weight 0" + std::string(40, ' ')},
        // Counts are summed over the materials: each fits the text, all of them do not.
        {"counts that only fit one by one", "nummeshes 2 mesh 0 numtris 3 mesh 1 numtris 3 " + std::string(40, ' ')},
    };
    // Read for the world alone, a file is refused alike, with the same words: the values the
    // world passes over are still read as values.
    const Case refusedWhileReadingValues[] = {
        {"end marker among a vert's values", material + "vert 1 1 1 0 0 0 1 EOF 1 1"},
        {"quote among a vert's values", material + "vert 1 1 1 0 0 \"0 1 0 1 1 1\""},
    };
    // The two lists are run through the same loop below.
    std::vector<Case> allRefused(std::begin(refused), std::end(refused));
    allRefused.insert(allRefused.end(), std::begin(refusedWhileReadingValues), std::end(refusedWhileReadingValues));
    for (const Case& c : allRefused) {
        SCOPED_TRACE(c.what);
        std::string logs[2];
        // Each reading gets a fresh mesh. A refusal must log an ERROR and leave no materials and
        // no joints, so BuildBuffers has nothing to build.
        for (MeshReading reading : {MeshReading::WHOLE, MeshReading::WORLD}) {
            IndexedMesh mesh;
            LogCaptureBegin();
            EXPECT_FALSE(Parse(mesh, c.text, reading));
            // Indexes the logs by the reading cast to int, so WHOLE and WORLD must convert to 0
            // and 1.
            logs[(int)reading] = LogCaptureEnd();
            EXPECT_NE(logs[(int)reading].find("ERROR"), std::string::npos) << logs[(int)reading];
            EXPECT_EQ(mesh.MaterialCount(), 0);
            EXPECT_EQ(mesh.JointCount(), 0);
            EXPECT_FALSE(mesh.BuildBuffers(nullptr, false));
        }
        // Both readings must refuse with exactly the same log text.
        EXPECT_EQ(logs[0], logs[1]);
    }

    // A file may end without its end marker, even inside a comment.
    const Case kept[] = {
        {"no END_OF_FILE", whole},
        {"comment left open", whole + "/* numverts 9"},
        {"comment among a vert's values", "nummeshes 1 mesh 0 numverts 3 vert 0 0 0 0 /* 9 */ 0 0 1 0 1 1 1 "
                                          "vert 1 1 1 0 0 0 1 0 1 1 1 vert 2 2 2 0 0 0 1 0 1 1 1"},
    };
    for (const Case& c : kept)
        for (MeshReading reading : {MeshReading::WHOLE, MeshReading::WORLD}) {
            SCOPED_TRACE(c.what);
            IndexedMesh mesh;
            LogCaptureBegin();
            EXPECT_TRUE(Parse(mesh, c.text, reading));
            // The log is discarded because warnings are allowed here.
            LogCaptureEnd();
            ASSERT_EQ(mesh.MaterialCount(), 1);
            ASSERT_EQ(mesh.materials[0].VertexCount(), 3);
            EXPECT_EQ(mesh.materials[0].Vertices()[2].position, Vec3(2, 2, 2));
        }
}

// Where nothing is drawn a mesh is read and built for the world alone: its positions,
// triangles, weights, joints, bounds and centre are those of the whole mesh to the last bit; the
// texture coordinates, normals and colours are not read, no tangent is made, and the drawn
// arrays wait until something asks for them, when they come out as a device's building writes
// them (but for the tangents).
TEST(MeshFormat, WithoutADeviceAMeshIsReadAndBuiltForTheWorld)
{
    // Covers the generated files and the model mesh files together.
    std::vector<GeneratedFile> files = GenerateMeshFiles();
    for (const GeneratedFile& file : GenerateModelMeshFiles()) files.push_back(file);
    // An empty hooks object stands in for the device; installed as TheMeshDeviceHooks, it makes
    // building run as if nothing were drawn.
    MeshDeviceHooks modelsOwn;
    // Compares bytes, so values such as 0.0 and -0.0 count as different and nothing passes by
    // rounding.
    auto same = [](const auto& a, const auto& b) { return memcmp(&a, &b, sizeof a) == 0; };
    // Whole arrays of plain records, to the bit.
    auto sameRun = [](const auto* a, const auto* b, int count) { return count == 0 || memcmp(a, b, sizeof *a * count) == 0; };
    for (const GeneratedFile& file : files) {
        SCOPED_TRACE(file.fileName);
        // Three reads: whole with a device, world-only, and whole but later built without a
        // device.
        IndexedMesh whole, world, wholeWithoutDevice;
        ASSERT_TRUE(Parse(whole, file.text));
        ASSERT_TRUE(Parse(world, file.text, MeshReading::WORLD));
        ASSERT_TRUE(Parse(wholeWithoutDevice, file.text));
        ASSERT_EQ(world.MaterialCount(), whole.MaterialCount());
        ASSERT_EQ(world.JointCount(), whole.JointCount());
        for (int m = 0; m < whole.MaterialCount(); ++m) {
            const MeshMaterial &a = whole.materials[m], &b = world.materials[m];
            ASSERT_EQ(b.VertexCount(), a.VertexCount());
            ASSERT_EQ(b.TriangleCount(), a.TriangleCount());
            ASSERT_EQ(b.WeightCount(), a.WeightCount());
            for (int v = 0; v < a.VertexCount(); ++v) {
                EXPECT_TRUE(same(b.Vertices()[v].position, a.Vertices()[v].position)) << "vertex " << v;
                MeshVertex positionAlone;
                positionAlone.position = b.Vertices()[v].position;
                // The world read must leave every field other than the position exactly as in a
                // default-constructed vertex.
                EXPECT_TRUE(same(b.Vertices()[v], positionAlone)) << "vertex " << v;
            }
            EXPECT_TRUE(sameRun(b.Triangles().data(), a.Triangles().data(), a.TriangleCount()));
            EXPECT_TRUE(sameRun(b.Weights().data(), a.Weights().data(), a.WeightCount()));
            EXPECT_STREQ(b.textureName, a.textureName);
            EXPECT_STREQ(b.effectName, a.effectName);
        }
        for (int j = 0; j < whole.JointCount(); ++j) {
            const MeshJoint &a = whole.joints[j], &b = world.joints[j];
            EXPECT_STREQ(b.name, a.name);
            EXPECT_TRUE(same(b.bindMatrix, a.bindMatrix));
            EXPECT_EQ(b.parent, a.parent);
        }

        ASSERT_TRUE(whole.BuildBuffers(nullptr, false));
        {
            ScopedGlobal<MeshDeviceHooks*> alone(TheMeshDeviceHooks, &modelsOwn);
            ASSERT_TRUE(world.BuildBuffers(nullptr, false));
            ASSERT_TRUE(wholeWithoutDevice.BuildBuffers(nullptr, false));
        }
        EXPECT_EQ(world.IsSkinned(), whole.IsSkinned());
        const Vec3 box[] = {world.boundsMin, world.boundsMax, world.centre}, wholeBox[] = {whole.boundsMin, whole.boundsMax, whole.centre};
        // The bounds, centre and radius of the world build must match the whole build bit for bit.
        EXPECT_TRUE(sameRun(box, wholeBox, 3) && same(world.radius, whole.radius));
        for (int j = 0; j < whole.JointCount(); ++j)
            EXPECT_TRUE(same(world.joints[j].inverseBindMatrix, whole.joints[j].inverseBindMatrix)) << "joint " << j;
        for (int i = 0; i < whole.SubMeshCount(); ++i) {
            SubMesh& drawn = whole.subMeshes[i];
            EXPECT_TRUE(same(world.subMeshes[i].boundsMin, drawn.boundsMin) && same(world.subMeshes[i].boundsMax, drawn.boundsMax));
            SubMesh& waiting = wholeWithoutDevice.subMeshes[i];
            // A build without a device leaves the drawn arrays empty and marked as deferred.
            EXPECT_TRUE(waiting.vertices.empty() && waiting.indices.empty() && waiting.arraysDeferred);
            // Asking for the sub-mesh fills the deferred arrays, which must then match the device
            // build exactly except that the tangents stay zero.
            SubMesh& asked = wholeWithoutDevice.DrawnSubMesh(i);
            EXPECT_FALSE(asked.arraysDeferred);
            ASSERT_EQ(asked.vertices.size(), drawn.vertices.size());
            EXPECT_EQ(asked.indices, drawn.indices);
            for (size_t v = 0; v < drawn.vertices.size(); ++v) {
                MeshGpuVertex expected = drawn.vertices[v];
                for (float& t : expected.tangent) t = 0.0f;
                EXPECT_TRUE(same(asked.vertices[v], expected)) << "vertex " << v;
            }
        }
    }
}

TEST(MeshFormat, JointsOutsideTheFirstJointsTreeAreKeptAndNeverMove)
{
    // A joint matrix whose last row is 0 2 0 1, so a posed joint shows 2 in _42.
    const std::string moved = " 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1 ";
    struct Case {
        const char* what;
        std::string text;
        int joints;
    };
    // In each case some joints are unreachable from joint 0 (a loop, two joints never given, or a
    // second root). Each text must still be accepted.
    const Case kept[] = {
        {"joints in a loop",
         "numjoints 3 joint -1 a" + moved + "joint 2 b" + moved + "joint 1 c" + moved, 3},
        {"fewer joints than declared", "numjoints 4 joint -1 a" + moved + "joint 0 b" + moved, 4},
        {"a second root", "numjoints 2 joint -1 a" + moved + "joint -1 b" + moved, 2},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.what);
        IndexedMesh mesh;
        LogCaptureBegin();
        // The weight record puts one pair on joint 1, which exists in every case, so the joint
        // count given in each case is the one kept.
        EXPECT_TRUE(Parse(mesh, c.text + "nummeshes 1 mesh 0 numverts 1 vert 0 0 0 0 0 0 1 0 1 1 1 "
                                         "numweights 1 weight 1 1 1.0"));
        std::string log = LogCaptureEnd();
        // Unreachable joints draw a WARNING and never an ERROR.
        EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        ASSERT_EQ(mesh.JointCount(), c.joints);
        // Posing from the root reaches the joints below it only; the others keep their place.
        mesh.UpdateJointMatrices(0, -1, true);
        // Joint 0 takes its own bind translation of 2.
        EXPECT_FLOAT_EQ(mesh.joints[0].worldMatrix._42, 2.0f);
        for (int j = 1; j < mesh.JointCount(); ++j) {
            // Children of joint 0 are skipped because posing moves them. Every other joint must
            // keep 0 in _42.
            if (mesh.joints[j].parent == 0) continue;
            EXPECT_FLOAT_EQ(mesh.joints[j].worldMatrix._42, 0.0f) << j;
        }
    }
}

TEST(MeshFormat, BrokenAnimationFilesAreRefusedWhole)
{
    struct Case {
        const char* what;
        const char* text;
    };
    // The text between the channel name and k gives the channel's type and its three f, l and r
    // values; k gives the key count, which must be at least 1 and below 4096 and must fit in the
    // text.
    const Case refused[] = {
        {"no keys", "channelCount 1 channel a rotateX f 0 l 1 r 30 k 0"},
        {"4096 keys", "channelCount 1 channel a rotateX f 0 l 1 r 30 k 4096"},
        {"negative keys", "channelCount 1 channel a rotateX f 0 l 1 r 30 k -3"},
        {"more keys than the text holds", "channelCount 1 channel a rotateX f 0 l 1 r 30 k 4000 1 2 3"},
        {"channel before channelCount", "channel a rotateX f 0 l 1 r 30 k 1 0"},
        {"more channels than declared",
         "channelCount 1 channel a rotateX f 0 l 1 r 30 k 1 0 channel a rotateY f 0 l 1 r 30 k 1 0"},
        {"huge channel count", "channelCount 2000000000"},
        {"cut inside the keys", "channelCount 1 channel a rotateX f 0 l 1 r 30 k 3 0 1"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Animation animation;
        LogCaptureBegin();
        EXPECT_FALSE(ParseAnim(animation, c.text));
        EXPECT_NE(LogCaptureEnd().find("ERROR"), std::string::npos);
        // A refused file leaves no channels behind.
        EXPECT_EQ(animation.ChannelCount(), 0);
    }
    // Declared channels that never come are not kept.
    Animation animation;
    // Declares five channels and gives one; unlike missing mesh records, this is accepted with the
    // one channel that is given.
    ASSERT_TRUE(ParseAnim(animation, "channelCount 5 channel a rotateX f 0 l 1 r 30 k 2 0 1"));
    EXPECT_EQ(animation.ChannelCount(), 1);
}

TEST(MeshFormat, MeshesAndAnimationsComeFromTheirPackages)
{
    std::string folder = MakeTempFolder("meshpackages");
    // Turns text into the byte vector that WritePackage stores.
    auto bytes = [](const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); };
    // A patch entry that declares two materials and gives nothing else.
    std::string patched = "nummeshes 2\n";
    std::string animationText = "channelCount 1 channel tip rotateZ f 0 l 2 r 2 k 1 1.5";
    ASSERT_TRUE(WritePackage(folder + "/mesh.pkb", {{"small.txt", "a", bytes(SMALL_MESH)},
                                                    {"both.txt", "b", bytes(SMALL_MESH)},
                                                    {"hollow.txt", "c", {}}}));
    ASSERT_TRUE(WritePackage(folder + "/patch.pkb", {{"both.txt", "d", bytes(patched)}}));
    ASSERT_TRUE(WritePackage(folder + "/anims.pkb", {{"bend.txt", "e", bytes(animationText)}}));
    // Points the loaders at the temporary packages; the paths are put back at the end of the test.
    SetMeshPackagePaths((folder + "/mesh.pkb").c_str(), (folder + "/patch.pkb").c_str());
    SetAnimPackagePath((folder + "/anims.pkb").c_str());

    IndexedMesh mesh;
    // The package entry is small.txt, yet it is found under this path with directories in front of
    // it.
    EXPECT_TRUE(mesh.LoadMeshFile("data/mesh/units/small.txt"));
    EXPECT_EQ(mesh.JointCount(), 2);
    // A skinned mesh read again is what the first read gave, with geometry of its own.
    ASSERT_TRUE(mesh.BuildBuffers(nullptr, false));
    IndexedMesh again;
    ASSERT_TRUE(again.LoadMeshFile("data/mesh/units/small.txt"));
    IndexedMesh fresh;
    ASSERT_TRUE(Parse(fresh, SMALL_MESH));
    EXPECT_EQ(WriteMeshText(again), WriteMeshText(fresh));
    // The second load gets geometry of its own and is not served from the first mesh.
    EXPECT_NE(again.materials[0].geometry, mesh.materials[0].geometry);
    // BuildBuffers posed the first mesh's joints: the tip joint's bind translation of 1 shows in
    // its inverse bind matrix.
    EXPECT_NE(mesh.joints[1].inverseBindMatrix._42, 0.0f) << "building poses the first mesh's joints";
    EXPECT_EQ(again.joints[1].inverseBindMatrix._42, 0.0f) << "the copy is of the mesh as read";
    {
        // Where nothing is drawn the file is read for the world alone, and the meshes of one name
        // share its geometry (building writes nothing into it); one read whole is never served
        // from such a read.
        SetMeshPackagePaths((folder + "/mesh.pkb").c_str(), (folder + "/patch.pkb").c_str());
        MeshDeviceHooks modelsOwn;
        IndexedMesh first, second;
        {
            ScopedGlobal<MeshDeviceHooks*> alone(TheMeshDeviceHooks, &modelsOwn);
            ASSERT_TRUE(first.LoadMeshFile("small.txt"));
            ASSERT_TRUE(first.BuildBuffers(nullptr, false));
            ASSERT_TRUE(second.LoadMeshFile("small.txt"));
        }
        // Without a device, the two reads of one name share a single geometry, even after the
        // first has been built.
        EXPECT_EQ(second.materials[0].geometry, first.materials[0].geometry);
        // Vertex 1 of SMALL_MESH is at (1, 0, 0).
        EXPECT_EQ(second.materials[0].Vertices()[1].position, Vec3(1, 0, 0));
        IndexedMesh drawn;
        ASSERT_TRUE(drawn.LoadMeshFile("small.txt"));
        // A load made with the device present gets geometry of its own and not the shared
        // world-only geometry.
        EXPECT_NE(drawn.materials[0].geometry, first.materials[0].geometry);
        // Its normal (0, 0, 1) has been read, which a world-only read skips.
        EXPECT_EQ(drawn.materials[0].Vertices()[1].normal, Vec3(0, 0, 1));
    }
    // Backslash separators are accepted as well.
    EXPECT_TRUE(mesh.LoadMeshFile("data\\mesh\\both.txt"));
    // both.txt is taken from the patch package, whose text declares two materials.
    EXPECT_EQ(mesh.MaterialCount(), 2) << "the patch package comes first";
    for (const char* missing : {"data/mesh/hollow.txt", "data/mesh/nothing.txt"}) {
        LogCaptureBegin();
        // An empty entry and an absent entry both fail with the same one-line log, and the mesh is
        // left empty although it held a mesh before.
        EXPECT_FALSE(mesh.LoadMeshFile(missing));
        EXPECT_EQ(LogCaptureEnd(), std::string("ERROR: trying to load mesh ") + missing + "\n");
        EXPECT_EQ(mesh.MaterialCount(), 0);
    }

    ASSERT_TRUE(mesh.LoadMeshFile("small.txt"));
    Animation animation;
    // The channel named tip resolves to joint 1 of SMALL_MESH.
    EXPECT_TRUE(AnimLibrary::LoadAnimation("data/anims/bend.txt", &animation, &mesh));
    ASSERT_EQ(animation.ChannelCount(), 1);
    EXPECT_EQ(animation.channels[0].jointIndex, 1);
    // A failed animation load leaves the animation with no channels.
    EXPECT_FALSE(AnimLibrary::LoadAnimation("data/anims/none.txt", &animation, &mesh));
    EXPECT_EQ(animation.ChannelCount(), 0);

    // The graphics device closes the mesh packages with the texture packages at its end; the
    // next read opens them again.
    EXPECT_TRUE(MeshPackagesOpen());
    {
        // Another device's texture packages (the drawing tests') stay out of it.
        ScopedGlobal<PackageFile*> textures(TexturePackage, nullptr), low(LowTexturePackage, nullptr),
            gui(GuiPackage, nullptr), patch(TexturePatchPackage, nullptr);
        // Builds and destroys a whole graphics device only for its destruction, which closes the
        // mesh packages. The texture package globals are nulled for this scope so that the drawing
        // tests' packages stay out of it.
        delete new GraphicsDevice();
    }
    EXPECT_FALSE(MeshPackagesOpen());
    // The next read opens the packages again.
    EXPECT_TRUE(mesh.LoadMeshFile("small.txt"));

    // Puts back the package paths that the test replaced.
    SetMeshPackagePaths("data/mesh.pkb", "data/mesh_patch.pkb");
    SetAnimPackagePath("data/anims.pkb");
}
