// libFuzzer target: loading one picture as the game does (Framework::LoadImageSheet on the record
// backend, which decodes with our own BMP reader). The first input byte picks how the rest is stored:
// NAME.bmp, a plain NAME.img, or a scrambled NAME.img (every byte complemented, as the game keeps
// them), and the cell grid asked for. A load must either fail or hand out one handle per cell.
#include <cstdint>
#include <cstdlib>

#include "framework/image_catalogue.h"
#include "fuzz/resource_input.h"
#include "platform/platform.h"
#include "backends/record/record_backend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::EnterResourceFolder("image");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto form = static_cast<FuzzInput::PictureForm>(data[0] % FuzzInput::PictureFormCount);
    const FuzzInput::Grid grid = FuzzInput::Grids[(data[0] / FuzzInput::PictureFormCount) % FuzzInput::GridCount];
    FuzzInput::PlacePicture(form, data + 1, size - 1);

    Platform::RecordBackend backend(nullptr, 1u);
    Platform::InstallBackend(&backend);
    Framework::ImageSlot slots[FuzzInput::MaxCells];
    for (Framework::ImageSlot& slot : slots)
        slot = {-1, 0, 0};
    const int n = grid.across * grid.down;
    const bool loaded = Framework::LoadImageSheet(slots, "fuzz", grid.across, grid.down, grid.width, grid.height);
    for (int k = 0; k < FuzzInput::MaxCells; ++k) {
        if (loaded && k < n && slots[k].handle != k + 1)
            std::abort(); // a cell without its handle
        if ((!loaded || k >= n) && slots[k].handle != -1)
            std::abort(); // a slot written that was not asked for
    }
    Platform::InstallBackend(nullptr);
    return 0;
}
