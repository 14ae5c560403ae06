// What the picture and sound targets share: a Resource folder of their own in /tmp (the game finds
// its files relative to the current folder), how an input is written there, and the cell grids the
// game asks of its sheets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace FuzzInput {

// Makes /tmp/mimi-TAG-fuzz-XXXXXX/Resource/{image,sound}, moves into it and removes it at exit.
inline void EnterResourceFolder(const char* tag)
{
    static std::string folder;
    std::string pattern = std::string("/tmp/mimi-") + tag + "-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
    std::filesystem::create_directories(folder + "/Resource/image");
    std::filesystem::create_directories(folder + "/Resource/sound");
    if (chdir(folder.c_str()) != 0)
        std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

// Writes the input as the file at path; scrambled, every byte complemented (as the game keeps .img).
inline void WriteResource(const char* path, const std::uint8_t* data, std::size_t size, bool scramble)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    if (scramble) {
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(255 - b);
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A picture stored as the game may find it: NAME.bmp, a plain NAME.img or a scrambled NAME.img.
enum PictureForm { AsBmp, AsPlainImg, AsScrambledImg, PictureFormCount };

// Puts the picture in place as Resource/image/fuzz.* (and removes the other form).
inline void PlacePicture(PictureForm form, const std::uint8_t* data, std::size_t size)
{
    std::remove("Resource/image/fuzz.bmp");
    std::remove("Resource/image/fuzz.img");
    WriteResource(form == AsBmp ? "Resource/image/fuzz.bmp" : "Resource/image/fuzz.img", data, size,
                  form == AsScrambledImg);
}

struct Grid {
    int across, down, width, height;
};
// Grids of the game's own sheets, small and large.
constexpr Grid Grids[] = {{1, 1, 32, 32}, {8, 4, 32, 32},   {4, 4, 64, 64}, {1, 4, 256, 32},
                          {2, 2, 32, 32}, {1, 1, 800, 600}, {6, 1, 32, 32}, {1, 1, 1, 1}};
constexpr int GridCount = sizeof Grids / sizeof Grids[0];
constexpr int MaxCells = 32;

} // namespace FuzzInput
