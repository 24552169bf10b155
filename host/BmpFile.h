#pragma once
// BMP files read and written on the CPU with no library: the height images the world makes a
// level from (the level generator writes the one it reads back, the terrain editor writes the
// ones a scene names), and the developer's pictures of a generated map. The world reads them
// alike wherever it runs, the replay verifier with no image library included.
//
// Written as the image codec writes a BMP (host/ImageCodec.h, byte for byte): 24 bits a pixel,
// rows bottom to top and padded to four bytes, for a format without alpha; 32 bits with the
// alpha kept (a version 4 header with the channels' masks) for one with it. Read: uncompressed
// 8-bit (with its palette), 24-bit and 32-bit files, bottom-up or top-down, into one A8R8G8B8
// level; a 32-bit file whose alpha is 0 everywhere reads as opaque. Every failure is logged
// with "ERROR ..." and reported by a false return, the output image left empty; no size read
// from a file is trusted.
#include "host/Image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Level 0 of face 0 of an image of a format of whole bytes a pixel (not a compressed one).
bool EncodeBmp(const Image& image, std::vector<uint8_t>& out);
bool DecodeBmp(const void* bytes, size_t size, Image& out);
// Whether the bytes start as a BMP file does.
bool IsBmpData(const void* bytes, size_t size);

// The same through a file: written where the path says (user files keep their case; a file
// half written is removed), read case-insensitively like every data file.
bool SaveBmpFile(const char* path, const Image& image);
bool LoadBmpFile(const char* path, Image& out);
// Whether the file opens and starts as some other kind of file than a BMP one (false when it
// does not open, or is too short to tell).
bool HoldsOtherThanBmp(const char* path);

// The grey levels (L8) of a picture read as the textures read theirs: resampled to width x
// height (linear, as IMAGE_DEFAULT does) when its size differs, then each pixel's luminance.
bool GreyLevels(const Image& picture, uint32_t width, uint32_t height, Image& out);
