// The SDL backend decodes only BMP pictures: a file of another format in Resource/image is refused at
// once instead of reaching a decoder that may loop for ever or allocate wildly.
#include "sdl_fixture.h"

#include "tests/common/hostile_images.h"

namespace SdlTest {
namespace {

using HostileImages::Outcome;

class ImageFormats : public SdlCanvas {};

TEST_F(ImageFormats, OnlyBmpPicturesAreDecodedAndNoFileHangsTheLoad)
{
    for (const HostileImages::Sample& c : HostileImages::NonBmpSamples()) {
        const std::string path = (folder / "picture.bmp").string();
        HostileImages::Write(path, c.bytes);
        const Outcome outcome = HostileImages::RunLoad([&] {
            int handle = 0;
            return backend.LoadImageDivided(path.c_str(), 1, 1, 1, 1, 1, &handle, 0) == 0;
        });
        EXPECT_EQ(outcome, Outcome::Refused) << c.name << ": " << HostileImages::Name(outcome);
        const Outcome fromMemory = HostileImages::RunLoad([&] {
            int handle = 0;
            return backend.CreateImageDividedFromMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), 1, 1, 1, 1, 1,
                                                        &handle, 1, 0, 0, 0) == 0;
        });
        EXPECT_EQ(fromMemory, Outcome::Refused) << c.name << " from memory: " << HostileImages::Name(fromMemory);
    }
    const std::string bmp = WriteBmp("fine.bmp", 4, 4, [](int, int) { return Red; });
    const Outcome fine = HostileImages::RunLoad([&] {
        int handle = 0;
        return backend.LoadImageDivided(bmp.c_str(), 1, 1, 1, 4, 4, &handle, 0) == 0;
    });
    EXPECT_EQ(fine, Outcome::Loaded) << HostileImages::Name(fine);
}

} // namespace
} // namespace SdlTest
