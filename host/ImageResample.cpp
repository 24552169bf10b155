/*
 * Resamples pictures one axis at a time. AxisTaps turns a source size, a destination size and a
 * filter into a list of weighted source pixels for each destination pixel. ResampleBytes applies
 * two such lists, down and then across, to A8R8G8B8 bytes. Callers mask the filter to its low byte
 * and handle IMAGE_FILTER_NONE themselves before they ask for taps.
 */
#include "host/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// For every destination pixel along one axis, the source pixels it takes and their weights.
std::vector<std::vector<ResampleTap>> AxisTaps(uint32_t source, uint32_t destination, uint32_t filter)
{
    std::vector<std::vector<ResampleTap>> taps(destination);
    double scale = (double)source / destination;
    for (uint32_t x = 0; x < destination; x++) {
        std::vector<ResampleTap>& list = taps[x];
        if (source == destination) {
            list.push_back({x, 1.0f});
        } else if (filter == IMAGE_FILTER_POINT) {
            // Takes the source pixel under the destination pixel's centre, clamped to the last
            // one: shrinking 4 pixels to 3 gives a scale of 1.33, and destination 2 takes source
            // (int)(2.5 × 1.33) = 3.
            list.push_back({std::min(source - 1, (uint32_t)((x + 0.5) * scale)), 1.0f});
        } else if (destination < source) {
            // Shrinking: each pixel averages the source area it covers.
            double from = x * scale, to = (x + 1) * scale;
            uint32_t first = (uint32_t)from;
            uint32_t last = std::min(source, (uint32_t)std::ceil(to));
            for (uint32_t i = first; i < last; i++) {
                // Each weight is the overlap divided by the covered width, so a pixel's weights
                // sum to 1: shrinking 4 to 3, destination 1 covers 1.33 to 2.67 and takes sources
                // 1 and 2 at 0.5 each.
                double overlap = std::min(to, (double)i + 1) - std::max(from, (double)i);
                if (overlap > 0) list.push_back({i, (float)(overlap / scale)});
            }
        } else {
            // Enlarging: bilinear between the two nearest source pixels, edges held.
            double u = (x + 0.5) * scale - 0.5;
            double base = std::floor(u);
            float f = (float)(u - base);
            int64_t i0 = (int64_t)base;
            auto clampIndex = [&](int64_t i) { return (uint32_t)std::clamp<int64_t>(i, 0, source - 1); };
            list.push_back({clampIndex(i0), 1.0f - f});
            list.push_back({clampIndex(i0 + 1), f});
        }
    }
    return taps;
}

void ResampleBytes(const uint8_t* in, uint32_t inWidth, uint32_t inHeight, uint8_t* out, uint32_t width,
                   uint32_t height, uint32_t filter)
{
    // Only the low byte picks the filter; AxisTaps compares exactly, so it must receive the masked
    // value.
    filter &= 0xFF;
    if (filter == IMAGE_FILTER_NONE) {
        // Rows are tightly packed at 4 bytes a pixel; whatever lies outside the copied corner
        // stays zero.
        memset(out, 0, (size_t)width * height * 4);
        uint32_t w = std::min(width, inWidth), h = std::min(height, inHeight);
        for (uint32_t y = 0; y < h; y++) memcpy(out + (size_t)y * width * 4, in + (size_t)y * inWidth * 4, (size_t)w * 4);
        return;
    }
    std::vector<std::vector<ResampleTap>> across = AxisTaps(inWidth, width, filter);
    std::vector<std::vector<ResampleTap>> down = AxisTaps(inHeight, height, filter);
    // Down first, into one row of sums; then across that row.
    std::vector<float> row((size_t)inWidth * 4);
    for (uint32_t y = 0; y < height; y++) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (const ResampleTap& tap : down[y]) {
            const uint8_t* source = in + (size_t)tap.index * inWidth * 4;
            for (size_t i = 0; i < row.size(); i++) row[i] += source[i] * tap.weight;
        }
        uint8_t* target = out + (size_t)y * width * 4;
        for (uint32_t x = 0; x < width; x++) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (const ResampleTap& tap : across[x])
                for (int c = 0; c < 4; c++) sum[c] += row[(size_t)tap.index * 4 + c] * tap.weight;
            // Adding 0.5 rounds to nearest. Since every pixel's weights sum to 1, the clamp only
            // catches float error at the ends.
            for (int c = 0; c < 4; c++) target[x * 4 + c] = (uint8_t)std::clamp(sum[c] + 0.5f, 0.0f, 255.0f);
        }
    }
}
