/*
 * Moves image levels between their stored formats and working pictures, and builds whole-image
 * conversion, resizing and mip chains on top of them. A level is unpacked into a FloatPlane (or,
 * for 8-bit formats, into A8R8G8B8 bytes). It is reshaped there with the taps of
 * host/ImageResample.h and packed back into a level of exactly its size. DXT levels pass through
 * A8R8G8B8 bytes in both directions. The whole-image functions build into a separate Image and
 * move it into the output only on success, so the output may be the input.
 */
#include "host/ImageShaping.h"

#include "host/DxtCodec.h"
#include "host/ImageCodec.h"
#include "host/ImageResample.h"
#include "host/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>


bool UnpackLevel(const Image& image, uint32_t face, uint32_t level, FloatPlane& out)
{
    // An empty image, or a face or level it does not have, leaves out untouched. Past this check
    // out already has the level's size, even if decoding then fails.
    if (image.IsEmpty() || face >= image.faces || level >= image.mipLevels) return false;
    out.width = image.LevelWidth(level);
    out.height = image.LevelHeight(level);
    size_t count = (size_t)out.width * out.height;
    out.rgba.assign(count * 4, 0.0f);
    const uint8_t* pixels = image.Level(face, level);
    // DXT blocks are decoded to B, G, R, A bytes and then read as A8R8G8B8, so a compressed level
    // carries only 8 bits a channel.
    if (IsCompressed(image.format)) {
        std::vector<uint8_t> bgra(count * 4);
        if (!DecodeDXT(image.format, pixels, image.LevelSize(level), out.width, out.height, bgra.data())) return false;
        return UnpackPixels(PixelFormat::A8R8G8B8, bgra.data(), count, out.rgba.data());
    }
    return UnpackPixels(image.format, pixels, count, out.rgba.data());
}

bool PackLevel(const FloatPlane& plane, Image& image, uint32_t face, uint32_t level)
{
    // The plane must be exactly the level's size; BuildMipChain relies on HalvePlane's sizes
    // matching LevelWidth and LevelHeight at every level.
    if (image.IsEmpty() || face >= image.faces || level >= image.mipLevels || plane.width != image.LevelWidth(level) ||
        plane.height != image.LevelHeight(level))
        return false;
    size_t count = (size_t)plane.width * plane.height;
    uint8_t* pixels = image.Level(face, level);
    if (IsCompressed(image.format)) {
        std::vector<uint8_t> bgra(count * 4);
        // A compressed level is written in two steps: floats to A8R8G8B8 bytes, then those bytes
        // to DXT blocks.
        PackPixels(PixelFormat::A8R8G8B8, plane.rgba.data(), count, bgra.data());
        return EncodeDXT(image.format, bgra.data(), plane.width, plane.height, pixels);
    }
    return PackPixels(image.format, plane.rgba.data(), count, pixels);
}

FloatPlane ResamplePlane(const FloatPlane& in, uint32_t width, uint32_t height, uint32_t filter)
{
    filter &= 0xFF;
    FloatPlane out;
    out.width = width;
    out.height = height;
    out.rgba.assign((size_t)width * height * 4, 0.0f);
    if (filter == IMAGE_FILTER_NONE) {
        // No filtering: the picture keeps its pixels; what does not fit is cut off, the rest
        // stays transparent black.
        uint32_t w = std::min(width, in.width), h = std::min(height, in.height);
        for (uint32_t y = 0; y < h; y++)
            memcpy(&out.rgba[(size_t)y * width * 4], &in.rgba[(size_t)y * in.width * 4], (size_t)w * 4 * sizeof(float));
        return out;
    }
    std::vector<std::vector<ResampleTap>> across = AxisTaps(in.width, width, filter);
    std::vector<std::vector<ResampleTap>> down = AxisTaps(in.height, height, filter);
    // Across first (every source row), then down.
    std::vector<float> rows((size_t)width * in.height * 4, 0.0f);
    for (uint32_t y = 0; y < in.height; y++) {
        const float* source = &in.rgba[(size_t)y * in.width * 4];
        float* target = &rows[(size_t)y * width * 4];
        for (uint32_t x = 0; x < width; x++)
            for (const ResampleTap& tap : across[x])
                for (int c = 0; c < 4; c++) target[x * 4 + c] += source[tap.index * 4 + c] * tap.weight;
    }
    for (uint32_t y = 0; y < height; y++) {
        float* target = &out.rgba[(size_t)y * width * 4];
        for (const ResampleTap& tap : down[y]) {
            const float* source = &rows[(size_t)tap.index * width * 4];
            for (size_t i = 0; i < (size_t)width * 4; i++) target[i] += source[i] * tap.weight;
        }
    }
    return out;
}

FloatPlane HalvePlane(const FloatPlane& in, uint32_t mipFilter)
{
    // Any mip filter other than point becomes box, which AxisTaps treats as area averaging.
    // Halving floors each side and stops at 1: 5 × 1 becomes 2 × 1, each new pixel averaging 2.5
    // source pixels, while the side already at 1 goes through the equal-size path.
    uint32_t filter = (mipFilter & 0xFF) == IMAGE_FILTER_POINT ? IMAGE_FILTER_POINT : IMAGE_FILTER_BOX;
    return ResamplePlane(in, std::max(1u, in.width / 2), std::max(1u, in.height / 2), filter);
}

void ApplyColourKey(FloatPlane& plane, uint32_t colourKey)
{
    // A key of 0 means no key.
    if (colourKey == 0) return;
    size_t count = (size_t)plane.width * plane.height;
    for (size_t i = 0; i < count; i++) {
        float* p = &plane.rgba[i * 4];
        uint8_t bgra[4];
        // Each pixel is packed to 8 bits before the comparison, so a float colour matches when it
        // rounds to the key. The word puts A in the top byte, then R, G and B, so opaque magenta
        // is 0xFFFF00FF.
        PackPixels(PixelFormat::A8R8G8B8, p, 1, bgra);
        uint32_t colour = (uint32_t)bgra[3] << 24 | bgra[2] << 16 | bgra[1] << 8 | bgra[0];
        if (colour == colourKey) p[0] = p[1] = p[2] = p[3] = 0.0f;
    }
}

// --- 8-bit working pictures -------------------------------------------------------------------

bool UnpackLevelBytes(const Image& image, uint32_t face, uint32_t level, std::vector<uint8_t>& bgra)
{
    // Float formats are refused here, since bytes would clip them.
    if (image.IsEmpty() || face >= image.faces || level >= image.mipLevels || IsFloatFormat(image.format)) return false;
    uint32_t width = image.LevelWidth(level), height = image.LevelHeight(level);
    size_t count = (size_t)width * height;
    bgra.resize(count * 4);
    const uint8_t* pixels = image.Level(face, level);
    if (IsCompressed(image.format)) return DecodeDXT(image.format, pixels, image.LevelSize(level), width, height, bgra.data());
    if (image.format == PixelFormat::A8R8G8B8) {
        memcpy(bgra.data(), pixels, count * 4);
        return true;
    }
    // Other formats a short run of pixels at a time through floats.
    const size_t run = 1024;
    float rgba[run * 4];
    size_t pixelBytes = BytesPerBlock(image.format);
    for (size_t i = 0; i < count; i += run) {
        size_t n = std::min(run, count - i);
        if (!UnpackPixels(image.format, pixels + i * pixelBytes, n, rgba) ||
            !PackPixels(PixelFormat::A8R8G8B8, rgba, n, &bgra[i * 4]))
            return false;
    }
    return true;
}

bool PackLevelBytes(const uint8_t* bgra, Image& image, uint32_t face, uint32_t level)
{
    if (image.IsEmpty() || face >= image.faces || level >= image.mipLevels || IsFloatFormat(image.format)) return false;
    uint32_t width = image.LevelWidth(level), height = image.LevelHeight(level);
    // bgra must hold count × 4 bytes; the conversion mirrors UnpackLevelBytes in runs of 1024
    // pixels.
    size_t count = (size_t)width * height;
    uint8_t* pixels = image.Level(face, level);
    if (IsCompressed(image.format)) return EncodeDXT(image.format, bgra, width, height, pixels);
    if (image.format == PixelFormat::A8R8G8B8) {
        // The bytes may already be the level itself, and copying them onto themselves is skipped.
        if (pixels != bgra) memcpy(pixels, bgra, count * 4);
        return true;
    }
    const size_t run = 1024;
    float rgba[run * 4];
    size_t pixelBytes = BytesPerBlock(image.format);
    for (size_t i = 0; i < count; i += run) {
        size_t n = std::min(run, count - i);
        if (!UnpackPixels(PixelFormat::A8R8G8B8, &bgra[i * 4], n, rgba) ||
            !PackPixels(image.format, rgba, n, pixels + i * pixelBytes))
            return false;
    }
    return true;
}

void ApplyColourKeyBytes(uint8_t* bgra, size_t count, uint32_t colourKey)
{
    if (colourKey == 0) return;
    for (size_t i = 0; i < count; i++, bgra += 4) {
        // The bytes are compared as they stand, with A in the top byte, and unlike ApplyColourKey
        // there is no rounding step.
        uint32_t colour = (uint32_t)bgra[3] << 24 | bgra[2] << 16 | bgra[1] << 8 | bgra[0];
        if (colour == colourKey) memset(bgra, 0, 4);
    }
}

// --- Whole images ----------------------------------------------------------------------------

bool ConvertImage(const Image& in, PixelFormat format, Image& out)
{
    if (in.IsEmpty() || !IsKnownFormat(format)) {
        Log("ERROR ConvertImage: no picture or unknown format %s\n", PixelFormatName(format));
        out.Clear();
        return false;
    }
    if (format == in.format) {
        // The same format is a plain copy, skipped when out is in itself.
        if (&out != &in) out = in;
        return true;
    }
    Image result;
    if (!result.Create(format, in.width, in.height, in.mipLevels, in.faces)) return false;
    FloatPlane plane;
    // Every face and level goes through a float plane; DXT decompression and compression are the
    // unpack and pack steps at either end.
    for (uint32_t face = 0; face < in.faces; face++)
        for (uint32_t level = 0; level < in.mipLevels; level++)
            if (!UnpackLevel(in, face, level, plane) || !PackLevel(plane, result, face, level)) {
                Log("ERROR ConvertImage: %s to %s failed\n", PixelFormatName(in.format), PixelFormatName(format));
                out.Clear();
                return false;
            }
    out = std::move(result);
    return true;
}

bool ResizeImage(const Image& in, uint32_t width, uint32_t height, uint32_t filter, Image& out)
{
    Image result;
    if (in.IsEmpty() || !result.Create(in.format, width, height, 1, in.faces)) {
        Log("ERROR ResizeImage: cannot make %u x %u\n", width, height);
        out.Clear();
        return false;
    }
    FloatPlane plane;
    for (uint32_t face = 0; face < in.faces; face++) {
        // Each face's level 0 is resized through floats whatever its format; the input's other
        // levels are dropped.
        if (!UnpackLevel(in, face, 0, plane) || !PackLevel(ResamplePlane(plane, width, height, filter), result, face, 0)) {
            out.Clear();
            return false;
        }
    }
    out = std::move(result);
    return true;
}

bool BuildMipChain(Image& image, uint32_t mipLevels, uint32_t mipFilter)
{
    if (image.IsEmpty()) return false;
    uint32_t full = FullMipCount(image.width, image.height);
    // 0, or more than the full chain, asks for the full chain. An image that already has at least
    // that many levels returns untouched and is never shortened. For example, a 256 × 64 image of
    // 1 level asked for 3 gains levels of 128 × 32 and 64 × 16.
    uint32_t levels = (mipLevels == 0 || mipLevels > full) ? full : mipLevels;
    if (levels <= image.mipLevels) return true;
    Image result;
    if (!result.Create(image.format, image.width, image.height, levels, image.faces)) return false;
    for (uint32_t face = 0; face < image.faces; face++) {
        // Existing levels are copied byte for byte, not rebuilt.
        for (uint32_t level = 0; level < image.mipLevels; level++)
            memcpy(result.Level(face, level), image.Level(face, level), image.LevelSize(level));
        FloatPlane plane;
        // New levels start from the last existing level. Each one is halved from the previous
        // float plane rather than from the packed level, so rounding and DXT loss do not pile up
        // down the chain.
        if (!UnpackLevel(image, face, image.mipLevels - 1, plane)) return false;
        for (uint32_t level = image.mipLevels; level < levels; level++) {
            plane = HalvePlane(plane, mipFilter);
            if (!PackLevel(plane, result, face, level)) return false;
        }
    }
    // Any failure above returns before this move, leaving image as it was.
    image = std::move(result);
    return true;
}
