/*
 * BMP bytes are written and read by hand, with every multi-byte field little-endian through
 * Put16/Put32 and Get16/Get32. EncodeBmp converts any whole-byte format to A8R8G8B8 through float
 * pixels, then writes the headers and the rows bottom-up. DecodeBmp checks each header field
 * against the buffer before touching pixels and fills one A8R8G8B8 level, with byte order B, G, R,
 * A. The file functions wrap these with stdio and log each failure, and GreyLevels resamples a
 * decoded picture and converts it to L8.
 */
#include "host/BmpFile.h"

#include "host/ImageResample.h"
#include "host/Log.h"
#include "host/System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Files larger than this are no picture of ours.
constexpr size_t MaxBmpFileBytes = 512u << 20;
// The file header, the 40-byte info header, and the version 4 header that carries the channel
// masks.
constexpr size_t FileHeaderBytes = 14;
constexpr uint32_t InfoHeaderBytes = 40;
constexpr uint32_t V4HeaderBytes = 108;
// The filter a texture load resizes with when it names none (IMAGE_DEFAULT's low byte).
constexpr uint32_t DefaultFilter = 0xFF;

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

uint32_t Get16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
// No bounds check here: each caller has already checked that the four bytes lie in the buffer.
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

// The byte of a pixel a mask picks: 0..3 for a whole byte's mask, -1 for any other.
int MaskByte(uint32_t mask)
{
    // For example, 0x00FF0000 gives 2 and 0x000000FF gives 0, while a mask spanning bytes such as
    // 0x00FFFF00 gives -1.
    for (int b = 0; b < 4; ++b)
        if (mask == 0xFFu << (8 * b)) return b;
    return -1;
}

// Logs, leaves out empty and returns false, so each decode failure is a single return.
bool Refuse(const char* why, Image& out)
{
    Log("ERROR BMP: %s\n", why);
    out.Clear();
    return false;
}

}  // namespace

bool IsBmpData(const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    return p && size >= 2 && p[0] == 'B' && p[1] == 'M';
}

bool EncodeBmp(const Image& image, std::vector<uint8_t>& out)
{
    out.clear();
    if (image.IsEmpty() || IsCompressed(image.format) || IsFloatFormat(image.format)) {
        Log("ERROR BMP: nothing of whole bytes a pixel to write\n");
        return false;
    }
    const uint32_t width = image.LevelWidth(0), height = image.LevelHeight(0);
    const size_t count = (size_t)width * height;
    // Every format through the same float pixels the codec writes from, as A8R8G8B8 bytes.
    std::vector<float> rgba(count * 4);
    std::vector<uint8_t> bgra(count * 4);
    if (!UnpackPixels(image.format, image.Level(0, 0), count, rgba.data()) ||
        !PackPixels(PixelFormat::A8R8G8B8, rgba.data(), count, bgra.data())) {
        Log("ERROR BMP: cannot convert %s\n", PixelFormatName(image.format));
        return false;
    }
    const bool alpha = HasAlpha(image.format);
    // A 24-bit row is padded to a multiple of four bytes: width 5 gives 15 bytes, -15 & 3 = 1, so
    // 16. A 32-bit row needs none.
    const uint32_t pad = alpha ? 0 : (uint32_t)(-(int64_t)width * 3) & 3;
    const uint32_t headers = (uint32_t)FileHeaderBytes + (alpha ? V4HeaderBytes : InfoHeaderBytes);
    const uint32_t rowBytes = alpha ? width * 4 : width * 3 + pad;
    out.reserve(headers + (size_t)rowBytes * height);
    out.push_back('B');
    out.push_back('M');
    // The file size counts the headers as well as the pixel rows; the two reserved fields follow.
    Put32(out, headers + rowBytes * height);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, headers);
    Put32(out, alpha ? V4HeaderBytes : InfoHeaderBytes);
    Put32(out, width);
    // A positive height marks the rows as stored bottom-up.
    Put32(out, height);
    Put16(out, 1);
    Put16(out, alpha ? 32 : 24);
    Put32(out, alpha ? 3 : 0);  // the channels by their masks, or plain
    // Image size, both resolutions, colours used and colours important, all left at zero.
    for (int i = 0; i < 5; ++i) Put32(out, 0);
    if (alpha) {
        // Masks in red, green, blue, alpha order; as a little-endian word, 0x00FF0000 picks byte
        // 2, where A8R8G8B8 keeps red.
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(out, mask);
        for (int i = 0; i < 13; ++i) Put32(out, 0);  // colour space, its end points and gamma
    }
    // Rows go from the last to the first for bottom-up order; without alpha only the first three
    // bytes (B, G, R) of each pixel are copied.
    for (uint32_t row = height; row-- > 0;) {
        const uint8_t* pixel = &bgra[(size_t)row * width * 4];
        for (uint32_t x = 0; x < width; ++x, pixel += 4) out.insert(out.end(), pixel, pixel + (alpha ? 4 : 3));
        out.insert(out.end(), pad, 0);
    }
    return true;
}

bool DecodeBmp(const void* data, size_t size, Image& out)
{
    out.Clear();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The 16 extra bytes cover the info header's size field, read before its own bounds check.
    if (!IsBmpData(data, size) || size < FileHeaderBytes + 16) return Refuse("not a BMP file", out);
    const uint32_t offset = Get32(bytes + 10);
    const uint32_t infoBytes = Get32(bytes + 14);
    // The whole declared info header must lie inside the buffer, so every field up to byte 40 can
    // be read.
    if (infoBytes < InfoHeaderBytes || FileHeaderBytes + infoBytes > size)
        return Refuse("a header of a kind not read", out);
    const uint8_t* info = bytes + FileHeaderBytes;
    const int32_t width = (int32_t)Get32(info + 4);
    const int32_t signedHeight = (int32_t)Get32(info + 8);
    const uint32_t bits = Get16(info + 14);
    const uint32_t compression = Get32(info + 16);
    const bool topDown = signedHeight < 0;
    // Negative height means top-down; the 64-bit negation keeps INT32_MIN from overflowing.
    const int64_t height = topDown ? -(int64_t)signedHeight : signedHeight;
    if (width <= 0 || height <= 0 || (uint32_t)width > MaxImageSide || height > MaxImageSide)
        return Refuse("a size out of range", out);
    // Where each channel is in a 32-bit pixel (B, G, R, A); a plain file has no alpha.
    int channel[4] = {0, 1, 2, -1};
    if (bits == 32) {
        channel[3] = 3;
        // Compression 3 gives the channels by bit masks; each mask must pick one whole byte.
        if (compression == 3) {
            // The masks follow the 40-byte header (inside a larger one, or after it).
            if (FileHeaderBytes + InfoHeaderBytes + 12 > size) return Refuse("its channels' masks are missing", out);
            const uint8_t* masks = info + InfoHeaderBytes;
            const int red = MaskByte(Get32(masks)), green = MaskByte(Get32(masks + 4)), blue = MaskByte(Get32(masks + 8));
            // An alpha mask exists only in headers of 56 bytes or more; otherwise the file has no
            // alpha.
            const uint32_t alphaMask = infoBytes >= 56 ? Get32(masks + 12) : 0;
            if (red < 0 || green < 0 || blue < 0 || (alphaMask && MaskByte(alphaMask) < 0))
                return Refuse("channels other than whole bytes", out);
            // channel[c] is the source byte that output byte c (B, G, R, A) is taken from.
            channel[0] = blue;
            channel[1] = green;
            channel[2] = red;
            channel[3] = alphaMask ? MaskByte(alphaMask) : -1;
        } else if (compression != 0) {
            return Refuse("a compression not read", out);
        }
    } else if ((bits != 24 && bits != 8) || compression != 0) {
        return Refuse("a pixel size or compression not read (8, 24 and 32 bits, uncompressed)", out);
    }
    // An 8-bit file's palette: B, G, R and one unused byte an entry, between the headers and
    // the pixels.
    const size_t paletteStart = FileHeaderBytes + infoBytes;
    size_t paletteEntries = 0;
    if (bits == 8) {
        if (offset < paletteStart) return Refuse("no room for a palette", out);
        // Entries fill the gap between the headers and the pixels, capped at 256: a 1024-byte gap
        // gives 256 entries, a 40-byte gap gives 10.
        paletteEntries = std::min<size_t>(256, (offset - paletteStart) / 4);
    }
    // Rows are rounded up to four bytes: width 5 at 24 bits is 15 bytes, stored in 16; at 8 bits
    // it is 5, stored in 8.
    const size_t rowBytes = ((size_t)width * bits / 8 + 3) & ~(size_t)3;
    // Dividing rather than multiplying rowBytes by height keeps the size check from overflowing.
    if (offset > size || (size - offset) / rowBytes < (size_t)height) return Refuse("the pixels are cut short", out);
    if (!out.Create(PixelFormat::A8R8G8B8, (uint32_t)width, (uint32_t)height)) return Refuse("no memory", out);

    bool anyAlpha = false;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* source = bytes + offset + (size_t)row * rowBytes;
        // Bottom-up files put their first stored row last in the image.
        uint8_t* target = out.Level(0, 0) + (size_t)(topDown ? row : height - 1 - row) * (size_t)width * 4;
        for (int32_t x = 0; x < width; ++x, target += 4) {
            if (bits == 8) {
                const uint8_t index = source[x];
                // An index past the palette reads as black.
                const uint8_t* entry = index < paletteEntries ? bytes + paletteStart + (size_t)index * 4 : nullptr;
                for (int c = 0; c < 3; ++c) target[c] = entry ? entry[c] : 0;
                target[3] = 255;
            } else if (bits == 24) {
                // A 24-bit pixel is already B, G, R, the byte order of A8R8G8B8.
                memcpy(target, source + (size_t)x * 3, 3);
                target[3] = 255;
            } else {
                const uint8_t* pixel = source + (size_t)x * 4;
                for (int c = 0; c < 3; ++c) target[c] = pixel[channel[c]];
                target[3] = channel[3] >= 0 ? pixel[channel[3]] : 255;
                anyAlpha = anyAlpha || target[3] != 0;
            }
        }
    }
    // A 32-bit file whose alpha is 0 everywhere meant none.
    if (bits == 32 && !anyAlpha)
        for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return true;
}

bool SaveBmpFile(const char* path, const Image& image)
{
    std::vector<uint8_t> bytes;
    if (!path || !EncodeBmp(image, bytes)) {
        Log("ERROR BMP: '%s' not written\n", path ? path : "(null)");
        return false;
    }
    FILE* file = fopen(path, "wb");
    bool ok = file && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failed fclose counts as a failed write, since buffered bytes may not have reached the
    // file.
    if (file && fclose(file) != 0) ok = false;
    if (!ok) {
        Log("ERROR BMP: cannot write '%s'\n", path);
        if (file) remove(path);  // ours, half written
    }
    return ok;
}

bool HoldsOtherThanBmp(const char* path)
{
    FILE* file = path ? OpenFile(path, "rb") : nullptr;
    if (!file) return false;
    uint8_t start[2] = {};
    const bool read = fread(start, 1, sizeof start, file) == sizeof start;
    fclose(file);
    // A file shorter than two bytes returns false, as the header states.
    return read && !IsBmpData(start, sizeof start);
}

bool LoadBmpFile(const char* path, Image& out)
{
    out.Clear();
    FILE* file = path ? OpenFile(path, "rb") : nullptr;
    if (!file) {
        Log("ERROR BMP: cannot open '%s'\n", path ? path : "(null)");
        return false;
    }
    std::vector<uint8_t> bytes;
    bool ok = fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? ftell(file) : -1;
    // ftell's -1 and any file above MaxBmpFileBytes are refused before the buffer is sized.
    ok = ok && length >= 0 && (size_t)length <= MaxBmpFileBytes && fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize((size_t)length);
        // An empty file skips fread; DecodeBmp then refuses it as not a BMP file.
        ok = length == 0 || fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    fclose(file);
    if (!ok) {
        Log("ERROR BMP: cannot read '%s'\n", path);
        return false;
    }
    if (!DecodeBmp(bytes.data(), bytes.size(), out)) {
        Log("ERROR BMP: '%s' was not loaded\n", path);
        return false;
    }
    return true;
}

bool GreyLevels(const Image& picture, uint32_t width, uint32_t height, Image& out)
{
    out.Clear();
    if (picture.format != PixelFormat::A8R8G8B8 || picture.IsEmpty()) return Refuse("no picture to read grey", out);
    // The requested size is clamped to MaxTextureSide before the L8 image is made.
    width = std::min(width, MaxTextureSide);
    height = std::min(height, MaxTextureSide);
    if (!out.Create(PixelFormat::L8, width, height)) return Refuse("a grey size out of range", out);
    const size_t count = (size_t)width * height;
    const uint8_t* bgra = picture.Level(0, 0);
    std::vector<uint8_t> resampled;
    // The picture is resampled only when its size differs from the requested one.
    if (picture.width != width || picture.height != height) {
        resampled.resize(count * 4);
        ResampleBytes(bgra, picture.width, picture.height, resampled.data(), width, height, DefaultFilter);
        bgra = resampled.data();
    }
    std::vector<float> rgba(count * 4);
    // Packing the float pixels to L8 reduces each one to a single grey level.
    if (!UnpackPixels(PixelFormat::A8R8G8B8, bgra, count, rgba.data()) ||
        !PackPixels(PixelFormat::L8, rgba.data(), count, out.Level(0, 0)))
        return Refuse("cannot read the picture's grey levels", out);
    return true;
}
