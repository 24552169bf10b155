// The core's BMP files, which the world makes its levels' ground from wherever it runs: written
// byte for byte as the image codec writes a BMP, read as the codec reads one, and turned into
// grey levels as a texture load of L8 turns it, resampled alike, so a level's heights do not
// hang on which of the two read its height image.
#include "host/BmpFile.h"

#include "host/ImageCodec.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every pixel different, every channel used (alpha too, where the format has it).
Image Pattern(PixelFormat format, uint32_t width, uint32_t height)
{
    Image image;
    EXPECT_TRUE(image.Create(format, width, height));
    uint8_t* bytes = image.Level(0, 0);
    for (size_t i = 0; i < image.LevelSize(0); ++i) bytes[i] = (uint8_t)(i * 37 + (i >> 3) * 11 + 5);
    return image;
}

}  // namespace

TEST(BmpFile, WritesTheCodecsBytesAndReadsWhatTheCodecReads)
{
    const struct {
        PixelFormat format;
        uint32_t width, height;
    } cases[] = {
        {PixelFormat::L8, 33, 17},       {PixelFormat::L8, 32, 16},  // rows padded, and not
        {PixelFormat::A8R8G8B8, 7, 5},   {PixelFormat::R5G6B5, 9, 3},
        {PixelFormat::A4R4G4B4, 6, 6},   {PixelFormat::X8R8G8B8, 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(PixelFormatName(c.format)) + " " + std::to_string(c.width));
        const Image image = Pattern(c.format, c.width, c.height);
        std::vector<uint8_t> ours, codecs;
        ASSERT_TRUE(EncodeBmp(image, ours));
        ASSERT_TRUE(EncodeImageFile(image, ImageFileFormat::BMP, codecs));
        EXPECT_EQ(ours, codecs);

        Image read, codecRead;
        ASSERT_TRUE(DecodeBmp(ours.data(), ours.size(), read));
        ASSERT_TRUE(LoadImageFromMemory(codecs.data(), codecs.size(), codecRead));
        EXPECT_EQ(read.format, PixelFormat::A8R8G8B8);
        EXPECT_EQ(read.width, codecRead.width);
        EXPECT_EQ(read.height, codecRead.height);
        EXPECT_EQ(read.pixels, codecRead.pixels);

        // Grey levels at the file's size, enlarged and shrunk: as the texture load of L8 makes them.
        for (uint32_t side : {c.width, c.width * 2 + 1, c.width / 2 + 1}) {
            Image grey, codecGrey;
            ASSERT_TRUE(GreyLevels(read, side, c.height, grey));
            ASSERT_TRUE(CreateImageFromMemoryEx(codecs.data(), codecs.size(), side, c.height, 1, PixelFormat::L8,
                                                IMAGE_DEFAULT, IMAGE_DEFAULT, 0, codecGrey));
            EXPECT_EQ(grey.pixels, codecGrey.pixels) << side;
        }
    }
}

TEST(BmpFile, ReadsPalettesAndTopDownRowsAndRefusesTheRest)
{
    // A 2 x 2 picture of 8 bits with a palette of two, stored top row first.
    std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back((uint8_t)(v >> (8 * i)));
    };
    put32(40);
    put32(2);
    put32((uint32_t)-2);
    file.insert(file.end(), {1, 0, 8, 0});
    for (int i = 0; i < 6; ++i) put32(0);
    file.insert(file.end(), {10, 20, 30, 0, 200, 150, 100, 0});  // B, G, R, unused
    file.insert(file.end(), {0, 1, 0, 0, 1, 1, 0, 0});            // two rows of two, padded
    Image read;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), read));
    ASSERT_EQ(read.width, 2u);
    ASSERT_EQ(read.height, 2u);
    const uint8_t* p = read.Level(0, 0);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{10, 20, 30, 255})) << "the top left, first";
    EXPECT_EQ(std::vector<uint8_t>(p + 12, p + 16), (std::vector<uint8_t>{200, 150, 100, 255}));

    const std::vector<uint8_t> cut(file.begin(), file.end() - 3);
    const std::vector<uint8_t> compressed = [&] {
        std::vector<uint8_t> bytes = file;
        bytes[30] = 1;  // run-length coded
        return bytes;
    }();
    const std::vector<uint8_t> notBmp = {'P', 'K', 3, 4};
    for (const std::vector<uint8_t>* bad : {&cut, &compressed, &notBmp}) {
        Image refused;
        EXPECT_FALSE(DecodeBmp(bad->data(), bad->size(), refused));
        EXPECT_TRUE(refused.IsEmpty());
    }
    Image none;
    EXPECT_FALSE(LoadBmpFile((MakeTempFolder("bmp-none") + "/none.bmp").c_str(), none));
}
