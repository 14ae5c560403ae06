// Loading picture sheets: files and memory, cells cut row by row, every kind of bad input refused.
#include "sdl_fixture.h"

#include <fstream>
#include <iterator>
#include <vector>

using namespace SdlTest;

namespace {

// The two helpers move raw bytes to and from disk, so the same content, valid or broken, can be
// given to the file loader and to the memory loader.
class Images : public SdlCanvas {
protected:
    // A file that cannot be opened yields an empty vector rather than an error; the refusal test
    // relies on this to skip the memory loader for the missing file.
    std::vector<char> ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::string path = (folder / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a loader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

// Four 2x2 cells of a 4x4 sheet: red, green / blue, white.
Rgb QuadrantAt(int x, int y)
{
    static const Rgb colours[] = {Red, Green, Blue, White};
    // Integer division turns a pixel into its cell: (3, 1) gives 0 * 2 + 1 = 1, green, and (0, 2)
    // gives 1 * 2 + 0 = 2, blue.
    return colours[(y / 2) * 2 + x / 2];
}

TEST_F(Images, CellsAreCutRowByRowAndHandlesAreNeverZero)
{
    std::string path = WriteBmp("sheet.bmp", 4, 4, QuadrantAt);
    std::vector<char> bytes = ReadAll(path);
    int fromFile[4] = {};
    int fromMemory[4] = {};
    // The numbers after the path are the cell count, the cells across and down, and the width and
    // height of one cell. A failed load stops the test, since the handles would stay 0.
    ASSERT_EQ(backend.LoadImageDivided(path.c_str(), 4, 2, 2, 2, 2, fromFile, 0), 0);
    ASSERT_EQ(backend.CreateImageDividedFromMemory(bytes.data(), static_cast<int>(bytes.size()), 4, 2, 2, 2, 2,
                                                   fromMemory, 1, 0, 0, 0),
              0);
    const Rgb expected[] = {Red, Green, Blue, White};
    for (const int* handles : {fromFile, fromMemory})
        for (int cell = 0; cell < 4; ++cell) {
            // Handle 0 draws nothing, so a real cell must never receive it.
            EXPECT_GE(handles[cell], 1);
            backend.ClearScreen();
            backend.DrawImage(50, 50, handles[cell], 0);
            EXPECT_EQ(Pixel(50, 50), expected[cell]) << "cell " << cell;
            EXPECT_EQ(Pixel(51, 51), expected[cell]) << "cell " << cell;
            // If the cut were too wide, cell 0 would show the sheet's green here.
            EXPECT_EQ(Pixel(52, 50), Black) << "cell " << cell << " is 2 pixels wide";
        }
    // Both sets are loaded at the same time, so the second load must not hand out the first one's
    // handles again.
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_NE(fromFile[cell], fromMemory[cell]);
}

// A BMP header declaring `width` x `height` 24-bit pixels, followed by almost no data.
std::vector<unsigned char> BmpHeader(std::int32_t width, std::int32_t height)
{
    // The two headers take 14 + 40 = 54 bytes, where the pixels begin; the 16 zero bytes after
    // them are far too few for the sizes the tests declare.
    std::vector<unsigned char> b(54 + 16, 0);
    // BMP numbers are stored lowest byte first, whatever the byte order of the machine.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    // The cast keeps the bit pattern of a negative value, which is how a height marks rows stored
    // top-down.
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

TEST_F(Images, BadFilesAndRequestsAreRefused)
{
    std::string small = WriteBmp("small.bmp", 8, 8, [](int, int) { return Red; });
    std::string text = WriteBytes("text.bmp", {'h', 'e', 'l', 'l', 'o'});
    // That is 10,000,000,000 pixels, more than a 32-bit product can hold, so a size check done in
    // 32 bits could wrap round to a small number.
    std::string huge = WriteBytes("huge.bmp", BmpHeader(100000, 100000));
    std::string tall = WriteBytes("tall.bmp", BmpHeader(16, -20000));
    struct Case {
        const char* name;
        std::string path;
        // The grid must fit the 8x8 sheet and `count` must equal across * down: 2 cells of 8 need
        // 16 columns, and both 5 and 3 are wrong for a 2x2 grid.
        int count, across, down, w, h;
    } cases[] = {
        {"missing file", (folder / "absent.bmp").string(), 1, 1, 1, 8, 8},
        {"not an image", text, 1, 1, 1, 1, 1},
        {"declared far too large", huge, 1, 1, 1, 8, 8},
        {"declared too tall, top-down", tall, 1, 1, 1, 8, 8},
        {"cells wider than the sheet", small, 2, 2, 1, 8, 8},
        {"cells taller than the sheet", small, 1, 1, 1, 8, 9},
        {"more cells than the grid holds", small, 5, 2, 2, 4, 4},
        {"fewer cells than the grid holds", small, 3, 2, 2, 4, 4},
        {"no cells", small, 0, 1, 1, 8, 8},
    };
    for (const Case& c : cases) {
        // Eight places leave room for the largest count asked for, 5, even if a bad request were
        // accepted.
        int handles[8] = {};
        EXPECT_NE(backend.LoadImageDivided(c.path.c_str(), c.count, c.across, c.down, c.w, c.h, handles, 0), 0)
            << c.name;
        std::vector<char> bytes = ReadAll(c.path);
        if (!bytes.empty()) {
            EXPECT_NE(backend.CreateImageDividedFromMemory(bytes.data(), static_cast<int>(bytes.size()), c.count,
                                                           c.across, c.down, c.w, c.h, handles, 1, 0, 0, 0),
                      0)
                << c.name << " (from memory)";
        }
    }
    // The same file loads when the request fits, so the refusals above come from the requests and
    // not from the picture.
    int handle = 0;
    EXPECT_EQ(backend.LoadImageDivided(small.c_str(), 1, 1, 1, 8, 8, &handle, 0), 0) << "the fitting request";
}

TEST_F(Images, DrawingWithNoImageDrawsNothing)
{
    int picture = LoadSolid(2, 2, Red);
    // A red picture is loaded so that falling back to an existing image for a bad handle would
    // show up as red at the probes.
    for (int handle : {0, -1, picture + 1}) {
        backend.DrawImage(5, 5, handle, 0);
        backend.DrawImageRotated(5, 5, 1.0, 0.5, handle, 1, 1);
    }
    EXPECT_EQ(Pixel(5, 5), Black);
    EXPECT_EQ(Pixel(6, 6), Black);
}

} // namespace
