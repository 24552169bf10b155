// Pictures (PNG, JPEG, BMP, TGA, and DDS through the same door) as the graphics device loads
// textures: rounded up to powers of two, or at the file's size; and the same bytes as a height
// image the world reads with the core's own BMP reader, into a heightmap's grey levels.
#include "fuzz/FuzzSupport.h"
#include "host/BmpFile.h"
#include "host/ImageCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PrepareFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Image image;
    CreateImageFromMemoryEx(data, size, IMAGE_DEFAULT, IMAGE_DEFAULT, IMAGE_FROM_FILE, PixelFormat::Unknown, IMAGE_DEFAULT,
                            IMAGE_DEFAULT, 0, image);
    CreateImageFromMemoryEx(data, size, IMAGE_DEFAULT_NONPOW2, IMAGE_DEFAULT_NONPOW2, IMAGE_FROM_FILE,
                            PixelFormat::FromFile, IMAGE_FILTER_NONE, IMAGE_FILTER_NONE, 0, image);
    Image picture, grey;
    if (DecodeBmp(data, size, picture)) GreyLevels(picture, 128, 128, grey);
    return 0;
}
