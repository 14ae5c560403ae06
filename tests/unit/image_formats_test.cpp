// The record backend decodes pictures as the game does: only BMP files, so a file of another format
// in Resource/image is refused at once instead of reaching a decoder that may loop or allocate wildly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "record_fixture.h"
#include "tests/common/hostile_images.h"

namespace {

using HostileImages::Outcome;

TEST(ImageFormats, OnlyBmpPicturesAreDecodedAndNoFileHangsTheLoad)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mimi-image-formats-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const HostileImages::Sample& c : HostileImages::NonBmpSamples()) {
        const std::string path = (folder / "picture.bmp").string();
        HostileImages::Write(path, c.bytes);
        const Outcome outcome = HostileImages::RunLoad([&] {
            RecordFixture fixture;
            int handle = 0;
            return fixture.backend.LoadImageDivided(path.c_str(), 1, 1, 1, 1, 1, &handle, 0) == 0;
        });
        EXPECT_EQ(outcome, Outcome::Refused) << c.name << ": " << HostileImages::Name(outcome);
        const Outcome fromMemory = HostileImages::RunLoad([&] {
            RecordFixture fixture;
            int handle = 0;
            return fixture.backend.CreateImageDividedFromMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), 1, 1,
                                                                1, 1, 1, &handle, 1, 0, 0, 0) == 0;
        });
        EXPECT_EQ(fromMemory, Outcome::Refused) << c.name << " from memory: " << HostileImages::Name(fromMemory);
    }
    // A BMP still loads (the game's own pictures, from the build's Resource folder).
    const Outcome own = HostileImages::RunLoad([] {
        RecordFixture fixture;
        int handles[4] = {};
        return fixture.backend.LoadImageDivided("Resource/image/star.bmp", 4, 2, 2, 32, 32, handles, 0) == 0;
    });
    EXPECT_EQ(own, Outcome::Loaded) << HostileImages::Name(own);
    std::filesystem::remove_all(folder);
}

} // namespace
