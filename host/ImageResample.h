#pragma once
// Resampling a picture to another size on the CPU, with no library: the filters the texture
// loads use (host/ImageCodec.h), and the resampling of A8R8G8B8 bytes that a height image read
// by the world goes through too (host/BmpFile.h), so that the world reads it alike wherever it
// runs.
#include <cstdint>
#include <vector>

// Filters (low byte of the filter arguments; higher bits are ignored); any other value is
// linear.
constexpr uint32_t IMAGE_FILTER_NONE = 1;      // no resampling: the picture is cropped or padded with black
constexpr uint32_t IMAGE_FILTER_POINT = 2;     // nearest pixel
constexpr uint32_t IMAGE_FILTER_LINEAR = 3;    // bilinear when enlarging, area average when shrinking
constexpr uint32_t IMAGE_FILTER_TRIANGLE = 4;  // as linear
constexpr uint32_t IMAGE_FILTER_BOX = 5;       // as linear

// A source pixel a destination pixel takes, and its weight.
struct ResampleTap {
    uint32_t index;
    float weight;
};

// For every destination pixel along one axis, the source pixels it takes and their weights.
std::vector<std::vector<ResampleTap>> AxisTaps(uint32_t source, uint32_t destination, uint32_t filter);

// Resamples A8R8G8B8 bytes into a buffer of width x height pixels, one destination row at a
// time (no intermediate picture).
void ResampleBytes(const uint8_t* in, uint32_t inWidth, uint32_t inHeight, uint8_t* out, uint32_t width,
                   uint32_t height, uint32_t filter);
