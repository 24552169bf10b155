/*
 * Holds a width x height grid of float heights, row by row, where a grey byte from 0 to 255 stands
 * for a height from 0 to verticalScale. Heights come from a BMP, from the hook for other picture
 * kinds, from value noise, or from Fill. They go back out as a grey BMP through the reverse
 * conversion. Smooth, SmoothRegion and MultiplyBy rework the grid in place, and Free drops both
 * the grid and the texture pointer.
 */
#include "terrain/Heightmap.h"

#include "host/BmpFile.h"
#include "host/Log.h"
#include "host/SteadyMath.h"
#include "terrain/TerrainHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float PI_F = 3.14159265f;

}  // namespace

int SquareStart(int size, int c)
{
    // For example, size 5 at c = 10 gives 8, so the square is 8 to 12; size 4 gives 8 to 11.
    return c - (int)((float)size * 0.5f);
}

float NoiseLatticeValue(int m)
{
    // Unsigned arithmetic: the mixing relies on 32-bit wrap-around.
    uint32_t n = (uint32_t)m;
    uint32_t q = (n << 13) ^ n;
    // The mask keeps 31 bits, so mixed runs from 0 to 2^31 - 1.
    uint32_t mixed = (q * (q * q * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    // Dividing by 2^30 gives 0 to just under 2, so the result lies in (-1, 1].
    return 1.0f - (float)((double)mixed / 1073741824.0);
}

Heightmap::Heightmap(int width_, int height_, float verticalScale_)
    : width(std::max(width_, 0)), height(std::max(height_, 0)), verticalScale(verticalScale_),
      data((size_t)width * (size_t)height, 0.0f)
{
}

Heightmap::~Heightmap() { Free(); }

void Heightmap::Free()
{
    // Swapping with an empty vector gives the memory back, which clear would keep.
    std::vector<float>().swap(data);
    texture = nullptr;
}

float Heightmap::GetHeightAt(int x, int y) const
{
    // Outside the grid, or with no data, the height is 0.
    if (!IsInside(x, y) || data.empty()) return 0.0f;
    return data[(size_t)y * width + x];
}

void Heightmap::Fill(float value)
{
    float limit = std::fabs(verticalScale);
    // The value is held to plus or minus the scale's size; with a scale of -20, a fill of 30
    // becomes 20.
    std::fill(data.begin(), data.end(), std::clamp(value, -limit, limit));
}

bool Heightmap::LoadImage(const char* path)
{
    // The clear comes first, so every failure below leaves flat ground.
    std::fill(data.begin(), data.end(), 0.0f);
    if (!path || width == 0 || height == 0 || data.empty()) return false;
    Image picture, grey;
    if (HoldsOtherThanBmp(path)) {
        // A picture of another kind: read where the game's image reader is at hand.
        if (TheTerrainHooks && TheTerrainHooks->ReadHeightPicture(path, width, height, &grey)) return TakeGreyLevels(grey);
        Log("ERROR: the height picture '%s' cannot be read here (not a BMP file): the ground stays flat\n", path);
        return false;
    }
    if (!LoadBmpFile(path, picture) || !GreyLevels(picture, (uint32_t)width, (uint32_t)height, grey)) return false;
    return TakeGreyLevels(grey);
}

bool Heightmap::TakeGreyLevels(const Image& image)
{
    std::fill(data.begin(), data.end(), 0.0f);
    // Only one-byte grey pictures are taken. A picture smaller than the grid leaves the rest at 0,
    // and a larger one is cut off.
    if (image.format != PixelFormat::L8 || image.IsEmpty() || data.empty()) return false;
    const uint8_t* bytes = image.Level(0, 0);
    size_t pitch = image.LevelPitch(0);
    for (int y = 0; y < height && y < (int)image.height; ++y)
        for (int x = 0; x < width && x < (int)image.width; ++x)
            data[(size_t)y * width + x] = (float)bytes[(size_t)y * pitch + x] / 255.0f * verticalScale;
    return true;
}

int Heightmap::HeightToByte(float h) const
{
    if (verticalScale == 0.0f) return 0;
    // This reverses TakeGreyLevels, truncating: with scale 50, h = 25 gives 127.5 and so 127.
    // Negative results give 0 and results past the scale give 255.
    float level = h * 255.0f / verticalScale;
    if (!(level > 0.0f)) return 0;  // NaN too
    if (level >= 255.0f) return 255;
    return (int)level;
}

bool Heightmap::SaveTexture(const char* path)
{
    Image image;
    if (!path || data.empty() || !image.Create(PixelFormat::L8, (uint32_t)width, (uint32_t)height)) return false;
    // The grid as grey levels, as the terrain editor's texture mirrors it.
    uint8_t* bytes = image.Level(0, 0);
    size_t pitch = image.LevelPitch(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bytes[(size_t)y * pitch + x] = (uint8_t)HeightToByte(data[(size_t)y * width + x]);
    return SaveBmpFile(path, image);
}

void Heightmap::Smooth(float factor)
{
    if (data.empty()) return;
    // A separate buffer keeps every cell averaging the old neighbours rather than ones already
    // smoothed.
    std::vector<float> smoothed(data.size(), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0.0f;
            int count = 0;
            for (int j = y - 1; j <= y + 1; ++j)
                for (int i = x - 1; i <= x + 1; ++i)
                    if (IsInside(i, j)) {
                        sum += data[(size_t)j * width + i];
                        ++count;
                    }
            float old = data[(size_t)y * width + x];
            // A factor of 0 keeps the grid as it was; a factor of 1 gives the plain 3x3 mean.
            smoothed[(size_t)y * width + x] = old * (1.0f - factor) + sum / (float)count * factor;
        }
    data.swap(smoothed);
}

void Heightmap::SmoothRegion(int size, int cx, int cy)
{
    if (data.empty() || size <= 0) return;
    int x0 = SquareStart(size, cx), y0 = SquareStart(size, cy);
    std::vector<float> results((size_t)size * size, 0.0f);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            float sum = 0.0f;
            int count = 0;
            for (int y = y0 + j - 1; y <= y0 + j + 1; ++y)
                for (int x = x0 + i - 1; x <= x0 + i + 1; ++x)
                    if (IsInside(x, y)) {
                        sum += data[(size_t)y * width + x];
                        ++count;
                    }
            // Here there is no blend factor: each cell becomes the full mean. A square cell more
            // than one step off the map has no neighbours and gives 0, but it is never written
            // back.
            results[(size_t)j * size + i] = count ? sum / (float)count : 0.0f;
        }
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            if (IsInside(x0 + i, y0 + j)) data[(size_t)(y0 + j) * width + x0 + i] = results[(size_t)j * size + i];
}

void Heightmap::MultiplyBy(const Heightmap& other)
{
    if (data.empty()) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float m = 1.0f;
            // Each cell is scaled by the other map's height as a fraction of its scale. Cells
            // outside the other map, an empty other map, or a zero scale all multiply by 1.
            if (other.IsInside(x, y) && !other.data.empty() && other.verticalScale != 0.0f)
                m = other.GetHeightAt(x, y) / other.verticalScale;
            data[(size_t)y * width + x] *= m;
        }
}

int Heightmap::GenerateNoise(int seed, float zoom, float persistence, int octaves)
{
    if (data.empty()) return 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Octave k doubles the frequency each time and weights by persistence^k.
            float u = (float)x / (float)width * zoom, v = (float)y / (float)height * zoom;
            float sum = 0.0f;
            for (int k = 0; k < octaves; ++k) {
                float frequency = Pow(2.0f, (float)k), amplitude = Pow(persistence, (float)k);
                float fx = u * frequency, fy = v * frequency;
                int ix = (int)fx, iy = (int)fy;
                fx -= (float)ix;
                fy -= (float)iy;
                // Lattice rows are 57 apart, so the four corners are base, base + 1, base + 57 and
                // base + 58. Unsigned sums wrap instead of overflowing.
                int base = (int)((uint32_t)ix + 57u * (uint32_t)iy + (uint32_t)seed);
                // A cosine weight runs 0 to 1 across the cell, flat at both ends.
                float wx = (1.0f - Cos(fx * PI_F)) * 0.5f, wy = (1.0f - Cos(fy * PI_F)) * 0.5f;
                float top = NoiseLatticeValue(base) * (1.0f - wx) + NoiseLatticeValue((int)((uint32_t)base + 1u)) * wx;
                float bottom = NoiseLatticeValue((int)((uint32_t)base + 57u)) * (1.0f - wx) +
                               NoiseLatticeValue((int)((uint32_t)base + 58u)) * wx;
                sum += (top * (1.0f - wy) + bottom * wy) * amplitude;
            }
            // Clamped before the conversion: beyond +-1000 the grey level is at its limit anyway.
            float scaled = std::clamp(sum * -128.0f, -1000.0f, 1000.0f);
            // grey = 128 + 128 x sum: a sum of 0 gives 128, 1 gives 255 after the clamp, and -1
            // gives 0. With no octaves every cell gets 128/255 of the scale.
            int grey = std::clamp(128 - (int)scaled, 0, 255);
            data[(size_t)y * width + x] = (float)grey / 255.0f * verticalScale;
        }
    // The result is 0 on every path.
    return 0;
}
