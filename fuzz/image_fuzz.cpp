// libFuzzer target: loading one picture as the game does (Framework::LoadImageSheet on the record
// backend, which decodes with SDL2_image). The first input byte picks how the rest is stored:
// NAME.bmp, a plain NAME.img, or a scrambled NAME.img (every byte complemented, as the game keeps
// them), and the cell grid asked for. A load must either fail or hand out one handle per cell.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/image_catalogue.h"
#include "platform/platform.h"
#include "platform/record/record_backend.h"

namespace {

std::string folder;

void Write(const std::string& path, const std::uint8_t* data, std::size_t size, bool scramble)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    if (scramble) {
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(255 - b);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

struct Grid {
    int across, down, width, height;
};
// Grids of the game's own sheets, small and large.
// clang-format off
const Grid Grids[] = {{1, 1, 32, 32}, {8, 4, 32, 32}, {4, 4, 64, 64}, {1, 4, 256, 32},
                      {2, 2, 32, 32}, {1, 1, 800, 600}, {6, 1, 32, 32}, {1, 1, 1, 1}};
// clang-format on

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char path[] = "/tmp/mimi-image-fuzz-XXXXXX";
    if (!mkdtemp(path))
        std::abort();
    folder = path;
    const std::string image = folder + "/Resource/image";
    std::filesystem::create_directories(image);
    if (chdir(folder.c_str()) != 0)
        std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int how = data[0] % 3;
    const Grid grid = Grids[(data[0] / 3) % (sizeof Grids / sizeof Grids[0])];
    ++data;
    --size;
    std::remove("Resource/image/fuzz.bmp");
    std::remove("Resource/image/fuzz.img");
    Write(how == 0 ? "Resource/image/fuzz.bmp" : "Resource/image/fuzz.img", data, size, how == 2);

    Platform::RecordBackend backend(nullptr, 1u);
    Platform::InstallBackend(&backend);
    Framework::ImageSlot slots[32];
    for (Framework::ImageSlot& slot : slots)
        slot = {-1, 0, 0};
    const int n = grid.across * grid.down;
    const bool loaded = Framework::LoadImageSheet(slots, "fuzz", grid.across, grid.down, grid.width, grid.height);
    for (int k = 0; k < 32; ++k) {
        if (loaded && k < n && slots[k].handle != k + 1)
            std::abort(); // a cell without its handle
        if ((!loaded || k >= n) && slots[k].handle != -1)
            std::abort(); // a slot written that was not asked for
    }
    Platform::InstallBackend(nullptr);
    return 0;
}
