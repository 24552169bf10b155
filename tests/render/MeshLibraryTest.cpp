// The mesh and animation libraries as their callers meet them: names compared with case,
// shared static meshes and private skinned ones, deferred loading, clones that share the file
// data and free only what is theirs, and instance batches that fit one draw.
#include "host/Log.h"
#include "platform/RandomUtil.h"
#include "render/AnimLibrary.h"
#include "render/IndexedMesh.h"
#include "render/MeshFormat.h"
#include "render/MeshLibrary.h"
#include "tests/support/Scoped.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A mesh package with the generated meshes and animations, and both libraries in place.
class MeshLibraryTest : public ::testing::Test {
protected:
    // Each test starts on the generated mesh packages with fresh libraries. The globals point at
    // this fixture's libraries, so GetMesh and AddAnimation reach them.
    void SetUp() override
    {
        UseGeneratedMeshPackages();
        meshes = std::make_unique<MeshLibrary>();
        animations = std::make_unique<AnimLibrary>();
        TheMeshLibrary = meshes.get();
        TheAnimLibrary = animations.get();
    }
    void TearDown() override
    {
        // Both libraries are destroyed before the shipped packages return, so the next test starts
        // from the shipped set.
        meshes.reset();
        animations.reset();
        UseShippedMeshPackages();
    }

    std::unique_ptr<MeshLibrary> meshes;
    std::unique_ptr<AnimLibrary> animations;
};

}  // namespace

// Library names compare with case but package lookup does not, so two spellings of one file give
// two built entries. That is why LoadedCount is 2.
TEST_F(MeshLibraryTest, NamesCompareWithCaseAndStaticMeshesAreShared)
{
    IndexedMesh* sky = meshes->GetMesh("data/skys/skybox.txt", 0, true, false);
    ASSERT_TRUE(sky->IsAnimated());
    EXPECT_EQ(meshes->GetMesh("data/skys/skybox.txt", 0, true, false), sky);
    IndexedMesh* other = meshes->GetMesh("data/Skys/skybox.txt", 0, true, false);
    EXPECT_NE(other, sky) << "another spelling is another entry";
    EXPECT_TRUE(other->IsAnimated()) << "the package itself finds names without regard to case";
    EXPECT_EQ(meshes->LoadedCount(), 2);
    EXPECT_TRUE(meshes->IsLoaded("data/skys/skybox.txt"));
    EXPECT_FALSE(meshes->IsLoaded("data/skys/SKYBOX.txt"));
}

TEST_F(MeshLibraryTest, EachUserOfABuiltSkinnedMeshGetsItsOwnAndHandsItBack)
{
    // The first request for a skinned mesh returns the shared prototype. Every later request
    // builds a private copy, so three calls give LoadedCount 3.
    IndexedMesh* prototype = meshes->GetMesh("walker.txt", 0, true, false);
    ASSERT_TRUE(prototype->IsSkinned());
    IndexedMesh* first = meshes->GetMesh("walker.txt", 0, true, false);
    IndexedMesh* second = meshes->GetMesh("walker.txt", 0, true, false);
    EXPECT_NE(first, prototype);
    EXPECT_NE(first, second);
    EXPECT_EQ(meshes->LoadedCount(), 3);
    EXPECT_EQ(first->materials[0].VertexCount(), prototype->materials[0].VertexCount());

    // Agents come and go all game long: their meshes must not pile up.
    for (int agent = 0; agent < 600; ++agent) {
        // Once the mesh is built, a request with false still yields a private copy that
        // ReleaseMesh accepts. After 600 rounds the count must be back where it was.
        IndexedMesh* own = meshes->GetMesh("walker.txt", 0, false, false);
        EXPECT_TRUE(meshes->ReleaseMesh(own));
    }
    EXPECT_TRUE(meshes->ReleaseMesh(first));
    EXPECT_FALSE(meshes->ReleaseMesh(prototype)) << "the first one is shared";
    EXPECT_FALSE(meshes->ReleaseMesh(first)) << "already handed back";
    // The prototype and `second` remain. Release refused the shared one and the duplicate
    // hand-back.
    EXPECT_EQ(meshes->LoadedCount(), 2);
}

TEST_F(MeshLibraryTest, DeferredMeshesLoadInOnePass)
{
    // Before a build, repeated requests share one entry. A name with no file still gets an entry.
    IndexedMesh* walker = meshes->GetMesh("walker.txt", 0, false, false);
    EXPECT_EQ(meshes->GetMesh("walker.txt", 0, false, false), walker) << "not built yet, so still shared";
    IndexedMesh* missing = meshes->GetMesh("data/mesh/nothing.txt", 0, false, false);
    meshes->GetMesh("splat.txt", 0, false, false);
    Animation* idle = walker->AddAnimation("data/anims/walker_idle.txt", false);
    ASSERT_NE(idle, nullptr);
    // An animation added to an unbuilt mesh is a record with no channels until its mesh loads.
    EXPECT_EQ(idle->ChannelCount(), 0) << "waits for its mesh";

    LogCaptureBegin();
    meshes->DumpList();
    std::string listing = LogCaptureEnd();
    EXPECT_NE(listing.find("MESH LIST: (count 3)"), std::string::npos);
    EXPECT_NE(listing.find("\twalker.txt    [NOT LOADED]\n"), std::string::npos);

    EXPECT_TRUE(meshes->IsLoaded("splat.txt"));
    LogCaptureBegin();
    std::vector<float> progress;
    // The lambda captures nothing, so it reaches `progress` through this static pointer instead.
    static std::vector<float>* shown;
    shown = &progress;
    meshes->LoadAll([](const char*, float value, bool) { shown->push_back(value); });
    std::string log = LogCaptureEnd();
    // A missing file is logged as an error but does not stop the pass. Afterwards no entry keeps
    // MESH_ENTRY_DEFERRED, the failed one included.
    EXPECT_NE(log.find("ERROR: trying to load mesh data/mesh/nothing.txt"), std::string::npos);
    EXPECT_NE(log.find("Total Mesh Loading : "), std::string::npos);
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(walker->IsSkinned());
    EXPECT_FALSE(missing->IsAnimated());
    for (int i = 0; i < meshes->LoadedCount(); ++i) EXPECT_EQ(meshes->LoadedEntry(i).flags & MESH_ENTRY_DEFERRED, 0u);

    // Pending animations fill only after LoadAll has built their meshes. Each channel's joint
    // index is looked up by joint name on the mesh.
    meshes->LoadPendingAnimations();
    EXPECT_GT(idle->ChannelCount(), 0);
    EXPECT_EQ(idle->channels[0].jointIndex, walker->FindJoint(idle->channels[0].jointName));
}

TEST_F(MeshLibraryTest, AnimationsAreSharedByName)
{
    IndexedMesh* walker = meshes->GetMesh("walker.txt", 0, true, false);
    Animation* walk = walker->AddAnimation("walker_walk.txt", true);
    ASSERT_NE(walk, nullptr);
    EXPECT_GT(walk->ChannelCount(), 0);
    IndexedMesh* other = meshes->GetMesh("walker.txt", 0, true, false);
    // The same name returns the same record even from another mesh copy. The capitalised name adds
    // a second record, making RecordCount 2.
    EXPECT_EQ(other->AddAnimation("walker_walk.txt", true), walk);
    EXPECT_NE(other->AddAnimation("Walker_Walk.txt", true), walk) << "names compare with case";
    EXPECT_EQ(animations->RecordCount(), 2);

    // A waiting record never matches, so a second request before loading makes a second one;
    // a record whose mesh went away waits for good instead of reading a dead mesh.
    IndexedMesh* third = meshes->GetMesh("walker.txt", 0, true, false);
    // The first record is still waiting, so the repeat request gets a new record.
    Animation* first = third->AddAnimation("walker_pain.txt", false);
    EXPECT_NE(third->AddAnimation("walker_pain.txt", false), first);
    EXPECT_TRUE(meshes->ReleaseMesh(third));
    // The mesh of `first` was released, so loading leaves it with zero channels.
    meshes->LoadPendingAnimations();
    EXPECT_EQ(first->ChannelCount(), 0);

    // `other` holds walk and Walk, and nine idle requests bring it to eleven. The next one is
    // refused, and the log capture swallows its message.
    for (int i = 0; i < 9; ++i) other->AddAnimation("walker_idle.txt", true);
    LogCaptureBegin();
    EXPECT_EQ(other->AddAnimation("walker_idle.txt", true), nullptr) << "eleven slots at most";
    LogCaptureEnd();
}

TEST_F(MeshLibraryTest, ClonesShareTheFileDataAndFreeOnlyTheirOwn)
{
    IndexedMesh* prototype = meshes->GetMesh("walker.txt", 0, true, false);
    prototype->AddAnimation("walker_idle.txt", true);
    // Pointing the idle slot at animation 0 gives Update something to play.
    prototype->animationSlot[ANIM_IDLE] = 0;
    {
        IndexedMesh clone;
        // Clone names the copy after its source with "_clone" and lists it among the library's
        // clones. It shares geometry and animations but gets its own joints.
        clone.Clone(*prototype);
        EXPECT_STREQ(clone.name, "walker_clone");
        EXPECT_EQ(meshes->ClonedCount(), 1);
        EXPECT_EQ(clone.materials[0].geometry, prototype->materials[0].geometry);
        EXPECT_NE(&clone.joints[0], &prototype->joints[0]);
        EXPECT_EQ(clone.animations[0], prototype->animations[0]);
        EXPECT_TRUE(clone.IsSkinned());

        // Posing the clone leaves the prototype where it was.
        clone.Update(0.3f);
        // Two steps of 0.3 move the clone's Turret joint. The prototype's joint stays at zero
        // because the joints are separate arrays.
        clone.Update(0.3f);
        EXPECT_EQ(prototype->joints[clone.FindJoint("Turret")].rotation, Vec3());
        EXPECT_NE(clone.joints[clone.FindJoint("Turret")].rotation, Vec3());

        // Changing a clone's geometry gives it its own copy first.
        clone.materials[0].EditGeometry().vertices[0].position.y += 1.0f;
        EXPECT_NE(clone.materials[0].geometry, prototype->materials[0].geometry);
    }
    EXPECT_EQ(meshes->ClonedCount(), 0) << "a destroyed clone leaves the list";
    // With the clone gone, the prototype is the only holder of its geometry.
    EXPECT_EQ(prototype->materials[0].geometry.use_count(), 1);

    auto survivor = std::make_unique<IndexedMesh>();
    survivor->Clone(*prototype);
    // Adding a clone under a name counts it a second time, so ClonedCount is 2. RemoveMesh then
    // clears both.
    meshes->Add(survivor.get(), "decal", 0);
    EXPECT_EQ(meshes->ClonedCount(), 2);
    meshes->RemoveMesh(survivor.get());
    EXPECT_EQ(meshes->ClonedCount(), 0);
    survivor->Clone(*prototype);
    meshes.reset();
    survivor.reset();  // the library went first: nothing to tell it
}

TEST_F(MeshLibraryTest, InstanceBatchesStayWithinSixteenBitIndices)
{
    IndexedMesh* splat = meshes->GetMesh("splat.txt", 0, true, false);
    IndexedMesh* walker = meshes->GetMesh("walker.txt", 0, true, false);
    Matrix identity;
    MatrixIdentity(&identity);

    // A debug grid keeps to one draw too: a rectangle that would not fit is left out.
    IndexedMesh grid;
    // Each rectangle is four ints. The 3 by 2 one gives 4 times 3 points, 12 vertices, and 6 cells
    // of two triangles, 12 triangles. The 300 by 300 one would need 301 times 301 vertices, past
    // 65536, so it is dropped with a warning.
    int rectangles[] = {0, 0, 3, 2, 0, 0, 300, 300};
    LogCaptureBegin();
    grid.CreateDebugGrid(Vec3(), rectangles, 2, 2.5f);
    EXPECT_NE(LogCaptureEnd().find("WARNING"), std::string::npos);
    EXPECT_EQ(grid.materials[0].VertexCount(), 12);
    EXPECT_EQ(grid.materials[0].TriangleCount(), 12);
    EXPECT_TRUE(grid.IsAnimated());

    IndexedMesh twoParts;
    twoParts.materials.resize(2);
    twoParts.materials[0] = splat->materials[0];
    twoParts.materials[1] = splat->materials[0];
    ASSERT_TRUE(twoParts.BuildBuffers(nullptr, false));
    IndexedMesh refused;
    // A source with two materials cannot be instanced. AddInstance returns -1 and records nothing.
    EXPECT_EQ(refused.AddInstance(identity, false, &twoParts), -1);
    EXPECT_EQ(refused.InstanceCount(), 0);

    // Placed copies: at most 128, fewer when their vertices would overflow 16-bit indices.
    const int vertexCount = walker->materials[0].VertexCount();
    IndexedMesh trees;
    int added = 0;
    for (int i = 0; i < 200; ++i) {
        Matrix at;
        MatrixTranslation(&at, (float)i, 0.0f, 0.0f);
        // Only the first instance names its source mesh; later ones pass null and reuse it. Copies
        // stop at 128 or at 65536 divided by the vertex count. With 600 vertices, for example, 109
        // copies fit.
        if (trees.AddInstance(at, false, i == 0 ? walker : nullptr) >= 0) ++added;
    }
    EXPECT_EQ(added, std::min(128, 65536 / vertexCount));
    trees.Skin(0, true, 0, false);
    const SubMesh& sub = trees.subMeshes[0];
    EXPECT_EQ(sub.vertices.size(), (size_t)added * vertexCount);
    uint16_t highest = 0;
    for (uint16_t index : sub.indices) highest = std::max(highest, index);
    // With 109 copies of 600 vertices, the highest index would be 65399, still inside 16 bits.
    EXPECT_EQ(highest, added * vertexCount - 1) << "indices reach the last copy and never wrap";
    // Copies step one unit along x from 0 to added-1. The box is therefore that span plus one
    // walker's width.
    EXPECT_NEAR(trees.boundsMax.x - trees.boundsMin.x, (added - 1) + (walker->boundsMax.x - walker->boundsMin.x), 1e-3f);

    // Where nothing is drawn the batch is worked out for its box alone: the same box to the last
    // bit, no arrays, and the colour presets drawn as a drawn batch draws them.
    const MwcGenerator before = CosmeticRandom();
    trees.instanceFlags[3] = 1;
    trees.Skin(0, true, 1, true);
    MwcGenerator afterDrawn = CosmeticRandom();
    CosmeticRandom() = before;
    MeshDeviceHooks modelsOwn;
    IndexedMesh worldTrees;
    {
        // The scoped swap installs this test's default hooks only for the block. The batch is then
        // skinned for its box alone, with no arrays filled.
        ScopedGlobal<MeshDeviceHooks*> alone(TheMeshDeviceHooks, &modelsOwn);
        for (int i = 0; i < added; ++i)
            worldTrees.AddInstance(trees.instanceMatrices[i], false, i == 0 ? walker : nullptr);
        worldTrees.instanceFlags[3] = 1;
        worldTrees.Skin(0, true, 1, true);
    }
    // memcmp demands identical bits, stricter than a float compare.
    EXPECT_EQ(memcmp(&worldTrees.boundsMin, &trees.boundsMin, sizeof(Vec3)), 0);
    EXPECT_EQ(memcmp(&worldTrees.boundsMax, &trees.boundsMax, sizeof(Vec3)), 0);
    EXPECT_TRUE(worldTrees.subMeshes[0].vertices.empty() && worldTrees.subMeshes[0].indices.empty());
    // Matching next draws show that both Skin calls used up the same random numbers.
    EXPECT_EQ(CosmeticRandom().Float(0.0f, 1.0f), afterDrawn.Float(0.0f, 1.0f));

    IndexedMesh splats;
    for (int i = 0; i < 130; ++i) splats.AddInstance(identity, false, i == 0 ? splat : nullptr);
    // Two of the 130 requests are refused at the 128 cap.
    EXPECT_EQ(splats.InstanceCount(), 128);
    splats.ClearInstances();
    EXPECT_EQ(splats.InstanceCount(), 0);
    // ClearInstances also drops the instanced flag, not just the count.
    EXPECT_FALSE(splats.flags & MESH_INSTANCED);
}
