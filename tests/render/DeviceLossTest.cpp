// The lost-device protocol run as the frame function runs it: a lost device is polled, reset
// when it can be, and everything the game drew with comes back.
#include "render/GraphicsDevice.h"

#include "host/GfxBuffers.h"
#include "host/GfxDevice.h"
#include "host/GfxTexture.h"
#include "host/Log.h"
#include "platform/ConfigFile.h"
#include "render/TextureManager.h"
#include "tests/render/RenderTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Another owner of device objects: one vertex buffer in the default pool.
struct BufferOwner {
    // The owner's vertex buffer. Release sets it back to null and Restore fills it again through
    // Make. The tests compare it with null to tell which of the two ran last.
    GfxVertexBuffer* buffer = nullptr;
    // Counts the runs of Release and Restore, which the tests check against how often the device's
    // release and restore lists ran.
    int releases = 0;
    int restores = 0;

    // Takes the owner through a void pointer so that it fits the signature SetDeviceReleaseStep
    // registers. The test that never registers a restore step later expects the buffer to be null
    // after this runs.
    static void Release(void* user)
    {
        BufferOwner* owner = static_cast<BufferOwner*>(user);
        ++owner->releases;
        SafeRelease(&owner->buffer);
    }
    // Rebuilds the buffer through Make, but the result of Make is dropped, so a failed rebuild
    // shows only as a null buffer.
    static void Restore(void* user)
    {
        BufferOwner* owner = static_cast<BufferOwner*>(user);
        ++owner->restores;
        owner->Make();
    }
    // Builds a four-vertex strip covering the 16 x 16 pixel square at the top-left corner, in
    // pretransformed coordinates and all one colour. Each vertex is four floats and a 32-bit
    // colour, 20 bytes, which is the stride the draw test passes to SetStreamSource.
    bool Make()
    {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
        };
        if (!Graphics->CreateVertexBuffer(4 * sizeof(Vertex), USAGE_WRITEONLY, FVF_XYZRHW | FVF_DIFFUSE, &buffer))
            return false;
        void* data = nullptr;
        // If the lock fails the buffer has already been created, so the caller still holds it even
        // though Make returns false.
        if (!Graphics->LockVertexBuffer(4 * sizeof(Vertex), &data, buffer)) return false;
        Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFF00FF00},
                          {16, 0, 0.5f, 1, 0xFF00FF00},
                          {0, 16, 0.5f, 1, 0xFF00FF00},
                          {16, 16, 0.5f, 1, 0xFF00FF00}};
        // Copies all 80 bytes of the quad, which is exactly the size the buffer was created and
        // locked with.
        memcpy(data, quad, sizeof quad);
        return Graphics->UnlockBuffer(buffer);
    }
};

// Polls as the frame function does; the state of each frame.
std::vector<int> PollUntilUsable(int frames)
{
    // Collects one state for each frame and stops at the first DEVICE_USABLE, so a loss forced for
    // two frames yields LOST, LOST, USABLE even when five frames are allowed.
    std::vector<int> states;
    for (int frame = 0; frame < frames; ++frame) {
        states.push_back(Graphics->CheckDeviceLost());
        if (states.back() == DEVICE_USABLE) break;
    }
    return states;
}

// Turns a braced list into a vector, so that EXPECT_EQ compares two vectors of the same type.
std::vector<int> Sequence(std::initializer_list<int> values)
{
    return std::vector<int>(values);
}

}  // namespace

// Loads ten textures and keeps one texel of each, makes two render targets and a dynamic texture,
// and hangs a vertex buffer on the mesh steps. It then checks that one forced loss brings all of
// them back.
TEST_F(RenderTest, AForcedLossIsSurvivedWithEveryTextureBack)
{
    const char* const files[] = {
        "data/textures/white.dds",         "data/textures/grid.dds",
        "data/textures/default.dds",       "data/textures/normalmapnone.dds",
        "data/textures/math/pow1d_30.dds", "data/textures/colormaps/defaultcolor.dds",
        "data/textures/particle.dds",      "Data/gui/story/presents_text.dds",
        "Data/gui/commandicons.dds",       "data/textures/units/missing.dds",
    };
    std::vector<TextureRecord*> records;
    std::vector<uint32_t> texels;
    for (const char* file : files) {
        records.push_back(textures->GetTexture(file));
        ASSERT_NE(records.back()->texture, nullptr) << file;
        // The texel at (1, 0) is kept so that the test later shows each texture was reloaded with
        // its content, not merely recreated empty.
        texels.push_back(TexelAt(records.back()->texture, 1, 0));
    }
    TextureRecord* screen = textures->CreateRenderTarget(kScreenWidth, kScreenHeight, FMT_A8R8G8B8, "RT_renderTarget");
    TextureRecord* glow = textures->CreateRenderTarget(32, 32, FMT_A8R8G8B8, "RT_glow");
    TextureRecord* fog = textures->CreateDynamicTexture(64, 64, FMT_A8R8G8B8, "rt_fogofwar_dynamic", 1);
    BufferOwner owner;
    ASSERT_TRUE(owner.Make());
    // Registering on the mesh slots makes every reset release this default-pool buffer and rebuild
    // it afterwards.
    SetDeviceReleaseStep(RELEASE_MESHES, BufferOwner::Release, &owner);
    SetDeviceRestoreStep(RESTORE_MESHES, BufferOwner::Restore, &owner);

    graphics->device->ForceDeviceLoss(2);
    EXPECT_EQ(PollUntilUsable(5), Sequence({DEVICE_LOST, DEVICE_LOST, DEVICE_USABLE}));
    EXPECT_EQ(owner.releases, 1);
    EXPECT_EQ(owner.restores, 1);

    // The same texel must come back from each file after the reset.
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_NE(records[i]->texture, nullptr) << files[i];
        EXPECT_EQ(TexelAt(records[i]->texture, 1, 0), texels[i]) << files[i];
    }
    for (TextureRecord* record : {screen, glow, fog}) EXPECT_TRUE(record->IsLoaded()) << record->key;

    // And the game draws with them: the white texture under a green vertex colour.
    graphics->Clear(7, 0, 0, 0, 1);
    graphics->BeginScene();
    // Texture 0 is white, so the green vertex colour should reach the pixels unchanged.
    graphics->SetTexture(records[0], 0);
    graphics->SetRenderState(false);
    graphics->device->SetRenderState(RS_FOGENABLE, 0);
    ASSERT_TRUE(graphics->SetStreamSource(owner.buffer, 20));
    graphics->SetFVF(FVF_XYZRHW | FVF_DIFFUSE);
    EXPECT_TRUE(graphics->DrawPrimitive(PT_TRIANGLESTRIP, 2));
    // Pixel (8, 8) lies inside the 16 x 16 quad and must be green; pixel (20, 20) lies outside it
    // and keeps the black clear colour.
    EXPECT_EQ(BackBufferPixel(8, 8), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(20, 20), 0xFF000000u);
    // Unbinds the texture and the stream and undoes the state changes made for the draw before
    // presenting.
    graphics->SetTexture(nullptr, 0);
    graphics->device->SetStreamSource(0, nullptr, 0, 0);
    graphics->SetRenderState(true);
    graphics->device->SetRenderState(RS_FOGENABLE, 1);
    EXPECT_TRUE(graphics->Present());

    // Frees the buffer, which the owner, being a plain local, never frees by itself.
    BufferOwner::Release(&owner);
}

TEST_F(RenderTest, AResetThatFindsTheDeviceStillLostIsRetried)
{
    TextureRecord* white = textures->GetTexture("data/textures/white.dds");
    TextureRecord* glow = textures->CreateRenderTarget(16, 16, FMT_A8R8G8B8, "RT_glow");
    BufferOwner owner;
    ASSERT_TRUE(owner.Make());
    SetDeviceReleaseStep(RELEASE_TERRAIN, BufferOwner::Release, &owner);
    SetDeviceRestoreStep(RESTORE_TERRAIN, BufferOwner::Restore, &owner);

    // No lost frames are forced, but the first Reset fails with DEVICELOST. The first poll
    // therefore reports LOST and the second poll retries the reset.
    graphics->device->ForceDeviceLoss(0);
    graphics->device->ForceResetFailure(ERR_DEVICELOST, 1);
    LogCaptureBegin();
    std::vector<int> states = PollUntilUsable(5);
    std::string log = LogCaptureEnd();
    EXPECT_EQ(states, Sequence({DEVICE_LOST, DEVICE_USABLE}));
    EXPECT_NE(log.find("IDirect3DDevice9::Reset D3DERR_DEVICELOST.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("IDirect3DDevice9::Reset OK!!!.\n"), std::string::npos) << log;
    // The release list ran twice, harmlessly; the restore list once.
    EXPECT_EQ(owner.releases, 2);
    EXPECT_EQ(owner.restores, 1);
    EXPECT_TRUE(white->IsLoaded());
    EXPECT_TRUE(glow->IsLoaded());
    // The single restore rebuilt the buffer.
    EXPECT_NE(owner.buffer, nullptr);
    BufferOwner::Release(&owner);
}

TEST_F(RenderTest, DriverErrorsAndRefusedResetsCountAsErrors)
{
    // One driver error makes one poll report DEVICE_ERROR, and the next poll finds the device
    // usable.
    graphics->device->ForceDriverError(1);
    LogCaptureBegin();
    EXPECT_EQ(PollUntilUsable(5), Sequence({DEVICE_ERROR, DEVICE_USABLE}));
    std::string log = LogCaptureEnd();
    EXPECT_NE(log.find("WARNING TestCooperativeLevel returned D3DERR_DRIVERINTERNALERROR\n"), std::string::npos);

    // An owner that forgot to register keeps the device from being reset.
    BufferOwner forgotten;
    // This buffer is in the default pool but is registered on no step, so the reset cannot release
    // it.
    ASSERT_TRUE(forgotten.Make());
    graphics->device->ForceDeviceLoss(0);
    LogCaptureBegin();
    // Reset is refused with INVALIDCALL, which the poll reports as DEVICE_ERROR rather than as
    // LOST.
    EXPECT_EQ(graphics->CheckDeviceLost(), DEVICE_ERROR);
    log = LogCaptureEnd();
    EXPECT_NE(log.find("IDirect3DDevice9::Reset returned D3DERR_INVALIDCALL.\n"), std::string::npos) << log;
    // With only a release step registered, the next reset frees the buffer and succeeds, and
    // nothing rebuilds it.
    SetDeviceReleaseStep(RELEASE_PARTICLES, BufferOwner::Release, &forgotten);
    EXPECT_EQ(PollUntilUsable(5), Sequence({DEVICE_USABLE}));
    EXPECT_EQ(forgotten.buffer, nullptr);
}

TEST_F(RenderTest, TheListsRunInTheirFixedOrder)
{
    // Static because the lambdas below capture nothing, which lets them convert to plain function
    // pointers, and a static local is still reachable from them.
    static std::vector<std::string> calls;
    calls.clear();
    // Every step except the texture manager's records its own index, passed as its user pointer.
    for (int step = 0; step < RELEASE_STEP_COUNT; ++step)
        if (step != RELEASE_TEXTURE_MANAGER)
            SetDeviceReleaseStep((DeviceReleaseStep)step,
                                 [](void* user) { calls.push_back("release " + std::to_string((intptr_t)user)); },
                                 (void*)(intptr_t)step);
    for (int step = 0; step < RESTORE_STEP_COUNT; ++step)
        if (step != RESTORE_TEXTURE_MANAGER)
            SetDeviceRestoreStep((DeviceRestoreStep)step,
                                 [](void* user) { calls.push_back("restore " + std::to_string((intptr_t)user)); },
                                 (void*)(intptr_t)step);
    ASSERT_EQ(graphics->ResetDevice(), DEVICE_USABLE);
    std::vector<std::string> expected;
    for (int step = 0; step < RELEASE_STEP_COUNT; ++step)
        if (step != RELEASE_TEXTURE_MANAGER) expected.push_back("release " + std::to_string(step));
    for (int step = 0; step < RESTORE_STEP_COUNT; ++step)
        if (step != RESTORE_TEXTURE_MANAGER) expected.push_back("restore " + std::to_string(step));
    // All the release steps must run in index order before any restore step runs.
    EXPECT_EQ(calls, expected);
    // Pins the number of steps, so adding or removing one has to update this test.
    EXPECT_EQ(RELEASE_STEP_COUNT, 15);
    EXPECT_EQ(RESTORE_STEP_COUNT, 16);
}
