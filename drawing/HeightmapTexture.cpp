// The heightmap's mirror on the device, which the terrain editor draws its strokes on.
#include "drawing/HeightmapTexture.h"

#include "render/GraphicsDevice.h"
#include "render/TextureLock.h"
#include "render/TextureManager.h"
#include "terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* TEXTURE_NAME = "dyn_heightmap";

}  // namespace

void RefreshHeightTexture(Heightmap& map)
{
    // Returns at once when the map already has a texture, so finding or making happens once per
    // map; an empty grid or no texture manager leaves map.texture null.
    if (map.texture || !Textures || map.width == 0 || map.height == 0) return;
    TextureRecord* record = Textures->FindTexture(TEXTURE_NAME);
    // A texture left by a map of another size is made again at ours.
    bool fits = record && record->texture && record->texture->GetWidth(0) == (uint32_t)map.width &&
                record->texture->GetHeight(0) == (uint32_t)map.height;
    // A missing record, or one whose level 0 differs from the grid (say 512×512 left for a 256×256
    // map), is made again under the same name.
    if (!fits) record = Textures->CreateDynamicTexture((uint32_t)map.width, (uint32_t)map.height, FMT_L8, TEXTURE_NAME, 1);
    map.texture = record;
    UploadHeightTexture(map);
}

void UploadHeightTexture(Heightmap& map)
{
    TextureLock lock(map.texture, 0);
    if (!lock.IsLocked()) return;
    // Bounded by both the grid and the locked size, so a texture smaller than the grid leaves the
    // rest unwritten.
    for (int y = 0; y < map.height && y < lock.height; ++y) {
        uint8_t* row = lock.Row(y);
        for (int x = 0; x < map.width && x < lock.width; ++x) row[x] = (uint8_t)map.HeightToByte(map.data[(size_t)y * map.width + x]);
    }
}

bool SetHeightTexel(Heightmap& map, int x, int y, float h)
{
    TextureLock lock(map.texture, 0);
    if (!lock.IsLocked() || x < 0 || y < 0 || x >= lock.width || y >= lock.height) return false;
    lock.Row(y)[x] = (uint8_t)map.HeightToByte(h);
    return true;
}

bool BrushHeightTexture(Heightmap& map, float amount, int size, int cx, int cy, int mode)
{
    TextureLock lock(map.texture, 0);
    if (!lock.IsLocked()) return false;
    // A non-positive size draws nothing yet still reports success.
    if (size <= 0) return true;
    float r = (float)size * 0.5f;
    // The square starts r back from the centre: size 5 gives r 2.5 and x0 = cx - 2, covering cx-2
    // to cx+2.
    int x0 = cx - (int)r, y0 = cy - (int)r;
    for (int j = 0; j < size; ++j) {
        int y = y0 + j;
        if (y < 0 || y >= map.height || y >= lock.height) continue;
        uint8_t* row = lock.Row(y);
        for (int i = 0; i < size; ++i) {
            int x = x0 + i;
            if (x < 0 || x >= map.width || x >= lock.width) continue;
            // Distance from the brush centre in brush coordinates: with size 4 and r 2, corner
            // (0,0) is about 2.83 away, outside the radius.
            float d = std::sqrt((r - (float)i) * (r - (float)i) + (r - (float)j) * (r - (float)j));
            // Height comes from the texel, not the grid, so repeated strokes build on earlier ones
            // before any read-back.
            float current = map.verticalScale * (float)row[x] / 255.0f;
            float result = current;
            switch (mode) {
            // Full amount at the centre, nothing at distance r or beyond: r 2 and d 1 add
            // amount/2.
            case 0: result = (r - std::min(d, r)) / r * amount + current; break;
            case 1: result = d <= r ? amount : current; break;
            case 2: result = d <= r ? current + amount : current; break;
            default: break;
            }
            // Clamped to 0..verticalScale so the byte stays in range; unknown modes write the
            // current height back unchanged.
            row[x] = (uint8_t)map.HeightToByte(std::clamp(result, 0.0f, map.verticalScale));
        }
    }
    return true;
}

void ReadHeightTextureBack(Heightmap& map, int size, int cx, int cy)
{
    TextureLock lock(map.texture, LOCK_READONLY);
    if (!lock.IsLocked()) return;
    // Size 0 reads from (0, 0) with side width on both axes; rows past the height are skipped
    // below.
    int side = size, x0 = SquareStart(size, cx), y0 = SquareStart(size, cy);
    if (size == 0) {
        side = map.width;
        x0 = y0 = 0;
    }
    for (int y = y0; y < y0 + side; ++y) {
        if (y < 0 || y >= map.height || y >= lock.height) continue;
        const uint8_t* row = lock.Row(y);
        for (int x = x0; x < x0 + side; ++x) {
            if (x < 0 || x >= map.width || x >= lock.width) continue;
            // 255 maps back to verticalScale, 128 to about half of it.
            map.data[(size_t)y * map.width + x] = (float)row[x] / 255.0f * map.verticalScale;
        }
    }
}

