// The drawing's answers to the terrain's hooks: what the picture of the ground follows when the
// world makes or changes it. The alpha map the ground's effects read (the ground classes in its
// colour channels, the sunlight baked into its alpha), the colour map read from the textures
// package, the light and the view the water's surfaces are shaded and picked by, the places
// of the ground's and the scan ring's buffers in the device's lists, and the fog of war's
// pictures (drawing/FogDrawing.h).
#include "drawing/FogDrawing.h"
#include "drawing/HeightmapTexture.h"
#include "drawing/TerrainDrawing.h"

#include "host/ImageCodec.h"
#include "platform/Files.h"
#include "platform/PackageFile.h"
#include "render/DeviceListing.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/GraphicsDevice.h"
#include "render/IndexedMesh.h"
#include "render/TextureLock.h"
#include "render/TextureManager.h"
#include "render/ViewFrustum.h"
#include "terrain/Environment.h"
#include "terrain/Heightmap.h"
#include "terrain/ScanPulses.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainHooks.h"
#include "terrain/Water.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* ALPHA_TEXTURE_NAME = "dyn_teralpha";
// Ground lower than this never lies in shadow (it is under water or lava anyway).
constexpr float SHADOW_MIN_HEIGHT = 1.1f;

// The alpha map at the grid's size (made anew when it is missing or of another size): B, G, R
// per texel hold the ground's class (0 in blue, 1 in green, 2 in red), A the sunlight; row j
// holds grid row height - 1 - j. clear zeroes what the texture held first.
void MakeAlphaMap(Terrain& terrain, bool clear)
{
    if (!terrain.heightmap || terrain.width <= 0 || terrain.height <= 0) return;
    const int width = terrain.width, height = terrain.height;
    TextureRecord*& alphaTexture = terrain.alphaTexture;
    if (Textures) {
        bool fits = alphaTexture && alphaTexture->texture && alphaTexture->texture->GetWidth(0) == (uint32_t)width &&
                    alphaTexture->texture->GetHeight(0) == (uint32_t)height;
        if (!fits)
            alphaTexture = Textures->CreateDynamicTexture((uint32_t)width, (uint32_t)height, FMT_A8R8G8B8,
                                                          ALPHA_TEXTURE_NAME, 1);
    }
    const size_t cells = (size_t)width * height;
    TextureLock lock(alphaTexture, 0);
    if (!lock.IsLocked() || lock.width != width || lock.height != height || terrain.classMap.size() != cells) return;
    std::vector<uint8_t> texels(cells * 4, 0);
    if (!clear)
        for (int j = 0; j < height; ++j) memcpy(&texels[(size_t)j * width * 4], lock.Row(j), (size_t)width * 4);
    for (size_t cell = 0; cell < cells; ++cell) texels[cell * 4 + (size_t)terrain.classMap[cell]] = 255;

    // Shadows: from each texel march toward the light; any ground at least as high as the
    // march on its way puts the texel in shadow. Heights out of the grid read as 0.
    const Heightmap& hm = *terrain.heightmap;
    const Vec4& light = EffectValues.lightDirection;
    float highest = 0.0f;
    for (float h : hm.data) highest = std::max(highest, h);
    const int longest = 4 * (width + height);
    std::vector<uint8_t> shadowed(cells, 0);
    for (int c = 0; c < height; ++c)
        for (int a = 0; a < width; ++a) {
            float h = hm.GetHeightAt(a, height - 1 - c);
            if (!(h >= SHADOW_MIN_HEIGHT) || a <= 0) continue;
            float x = (float)a, y = h, z = (float)c;
            for (int step = 0; step < longest; ++step) {
                if (x >= (float)width || z <= 0.0f || z >= (float)height || y >= 255.0f) break;
                // Above the highest ground nothing can hide the march any more.
                if (y > highest && -light.y >= 0.0f) break;
                x -= light.x, y -= light.y, z -= light.z;
                int ix = (int)std::floor(x + 0.5f), iz = (int)std::floor(z + 0.5f);
                if (hm.GetHeightAt(ix, height - 1 - iz) >= y) {
                    shadowed[(size_t)c * width + a] = 1;
                    break;
                }
                if (!(x > 0.0f)) break;
            }
        }

    // Erode the shadows by a texel, then blur them over 3 x 3, so their edges are soft.
    std::vector<float> eroded(cells, 0.0f);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            bool dark = false;
            for (int v = std::max(j - 1, 0); v <= std::min(j + 1, height - 1) && !dark; ++v)
                for (int u = std::max(i - 1, 0); u <= std::min(i + 1, width - 1) && !dark; ++u)
                    dark = shadowed[(size_t)v * width + u] != 0;
            eroded[(size_t)j * width + i] = dark ? 0.0f : 255.0f;
        }
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            float sum = 0.0f;
            int count = 0;
            for (int v = std::max(j - 1, 0); v <= std::min(j + 1, height - 1); ++v)
                for (int u = std::max(i - 1, 0); u <= std::min(i + 1, width - 1); ++u, ++count)
                    sum += eroded[(size_t)v * width + u];
            texels[((size_t)j * width + i) * 4 + 3] = (uint8_t)(sum / (float)count);
        }

    for (int j = 0; j < height; ++j) memcpy(lock.Row(j), &texels[(size_t)j * width * 4], (size_t)width * 4);
}

// The ground's buffers in the device's lists, for as long as the terrain lives: they go before
// a reset, and come back after it with the editor's mirror of the heights and the alpha map.
// Where tests make several terrains, the latest created holds the steps.
class GroundOnDevice final : public DrawingKeep {
public:
    explicit GroundOnDevice(Terrain* terrain) : terrain_(terrain), listing_(this, RELEASE_TERRAIN, RESTORE_TERRAIN) {}

    void Release() { terrain_->ReleaseMeshes(); }
    void Restore()
    {
        if (terrain_->meshesReleased && terrain_->heightmap && terrain_->heightmap->texture)
            UploadHeightTexture(*terrain_->heightmap);
        terrain_->OnResetDevice();
    }

private:
    Terrain* terrain_;
    DeviceListing<GroundOnDevice, &GroundOnDevice::Release, &GroundOnDevice::Restore> listing_;
};

// The scan ring's buffers in the device's lists, for as long as the pulses that own it live.
// Where tests make several pulses, the latest to make its ring holds the steps.
class ScanRingOnDevice final : public DrawingKeep {
public:
    explicit ScanRingOnDevice(ScanEffects* scans) : listing_(scans, RELEASE_SCAN_RING, RESTORE_SCAN_RING) {}

private:
    DeviceListing<ScanEffects, &ScanEffects::ReleaseBuffers, &ScanEffects::RestoreBuffers> listing_;
};

class DrawnTerrainAnswers final : public TerrainHooks {
public:
    Vec3 LightDirection() override
    {
        const Vec4& light = EffectValues.lightDirection;
        return Vec3(light.x, light.y, light.z);
    }
    bool BoxInView(const Vec3& min, const Vec3& max) override
    {
        return !Frustum || Frustum->ClassifyBox(min, max) != ViewFrustum::OUTSIDE;
    }
    bool ReadColourMap(const char* name, int width, int height, Image* image) override
    {
        if (!TexturePackage || !name) return false;
        char fileName[MAX_PATH_TEXT];
        GetFileName(name, fileName);
        unsigned size = 0;
        const unsigned char* bytes = TexturePackage->GetData(fileName, &size);
        if (!bytes) return false;
        bool read = CreateImageFromMemoryEx(bytes, size, (uint32_t)width, (uint32_t)height, 1, PixelFormat::A8R8G8B8,
                                            IMAGE_DEFAULT, IMAGE_DEFAULT, 0, *image);
        TexturePackage->ReleaseData(fileName);
        return read && image->width == (uint32_t)width && image->height == (uint32_t)height;
    }
    bool ReadHeightPicture(const char* path, int width, int height, Image* grey) override
    {
        return CreateImageFromFileEx(path, (uint32_t)width, (uint32_t)height, 1, PixelFormat::L8, IMAGE_DEFAULT,
                                     IMAGE_DEFAULT, 0, *grey);
    }
    void GroundClassesMade(Terrain& terrain, bool clear) override { MakeAlphaMap(terrain, clear); }
    void EnvironmentChosen(const Environment& environment) override
    {
        EffectValues.shadowValue = environment.shadowValue;
        if (!Textures) return;
        for (const char* slot : GroundTextureSlots) Textures->ReleaseTextures(slot);
        for (const char* name : {environment.texture1, environment.texture2, environment.texture3, environment.normalmap})
            Textures->ReloadTextures(name);
    }
    bool TakeGroundTexture(Terrain& terrain, const char* name, int slot) override
    {
        if (!Textures) return false;
        TextureRecord* record = Textures->GetTexture(name);
        if (!record || !record->IsLoaded()) return false;
        for (auto& chunk : terrain.chunks) {
            IndexedMesh* mesh = chunk->groundMesh.get();
            if (!mesh || mesh->materials.empty() || mesh->subMeshes.empty()) continue;
            SubMesh& sub = mesh->subMeshes[0];
            switch (slot) {
            case 0: sub.diffuseTexture = record; break;
            case 1: sub.blendTexture = record; break;
            case 2: sub.specularMap = record; break;
            default: sub.normalMap = sub.blendNormalMap = record; break;
            }
        }
        return true;
    }
    void GroundDressed(Terrain& terrain, const Environment& environment) override
    {
        for (auto& chunk : terrain.chunks) {
            if (IndexedMesh* mesh = chunk->groundMesh.get();
                TheEffectManager && mesh && !mesh->materials.empty() && !mesh->subMeshes.empty()) {
                const MeshMaterial& material = mesh->materials[0];
                Effect* effect = TheEffectManager->GetEffect(material.effectName);
                TheEffectManager->LoadEffect(effect, material.techniqueName);
                mesh->subMeshes[0].effect = effect;
            }
            if (IndexedMesh* mesh = chunk->splatMesh.get();
                Textures && mesh && !mesh->materials.empty() && !mesh->subMeshes.empty()) {
                SubMesh& sub = mesh->subMeshes[0];
                if (TextureRecord* record = Textures->GetTexture(environment.splat_texture); record->IsLoaded())
                    sub.diffuseTexture = record;
                if (TextureRecord* record = Textures->GetTexture(environment.splat_normalmap); record->IsLoaded())
                    sub.normalMap = record;
            }
        }
    }
    void GroundCreated(Terrain& terrain) override
    {
        // The steps go to this terrain, whichever held them before.
        terrain.drawing.reset();
        terrain.drawing = std::make_unique<GroundOnDevice>(&terrain);
    }
    void FogOfWarMade(Minimap& minimap) override { MakeFogPicture(minimap); }
    void FogOfWarEnded(Minimap& minimap) override { EndFogPicture(minimap); }
    void VisitedMarksRead(Minimap& minimap) override { RedrawVisitedArea(minimap); }
    void ScanRingMade(ScanEffects& scans) override
    {
        scans.drawing.reset();
        scans.drawing = std::make_unique<ScanRingOnDevice>(&scans);
    }
};

DrawnTerrainAnswers TerrainAnswers;

}  // namespace

TerrainHooks* DrawingTerrainAnswers()
{
    return &TerrainAnswers;
}
