// The generated pictures: every row of the image table is present, decodes, has its exact size,
// and its pixels follow the rules the drawing code relies on (hard magenta keys on sprites,
// black behind additive effects, figures standing on their cells' lower edge).
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Kind { Sprite, Light, Picture }; // magenta key, black for additive drawing, full picture

struct Row {
    const char* name;
    int across, down, cellWidth, cellHeight;
    Kind kind;
};

// clang-format off
const Row rows[] = {
    {"title", 1, 1, 800, 600, Kind::Picture},  {"menu", 1, 4, 256, 32, Kind::Sprite},
    {"logo", 1, 1, 256, 256, Kind::Picture},   {"shine", 1, 1, 800, 600, Kind::Picture},
    {"shine_s", 1, 1, 512, 384, Kind::Picture}, {"credit", 1, 1, 512, 384, Kind::Picture},
    {"moon", 1, 1, 800, 600, Kind::Picture},   {"toki", 8, 4, 32, 32, Kind::Sprite},
    {"sylphie", 4, 4, 64, 64, Kind::Sprite},   {"mimi", 8, 4, 32, 32, Kind::Sprite},
    {"kaede", 1, 4, 128, 64, Kind::Sprite},    {"weapon1", 1, 1, 64, 64, Kind::Sprite},
    {"weapon2", 1, 2, 64, 32, Kind::Sprite},   {"weapon3", 6, 1, 32, 32, Kind::Sprite},
    {"weapon4", 8, 2, 64, 64, Kind::Light},    {"dropmark", 1, 1, 32, 32, Kind::Sprite},
    {"circle", 1, 1, 128, 128, Kind::Light},   {"circle2", 1, 1, 32, 32, Kind::Light},
    {"star", 2, 2, 32, 32, Kind::Light},       {"bomb2", 8, 1, 64, 64, Kind::Sprite},
    {"talk", 4, 8, 64, 32, Kind::Sprite},      {"sysmes", 1, 2, 256, 64, Kind::Light},
};
// clang-format on

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb Magenta{255, 0, 255};
constexpr Rgb Black{0, 0, 0};

std::vector<unsigned char> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decoded pixels of one image, as the game finds it: NAME.bmp, else the scrambled NAME.img.
class Image {
public:
    Image(const fs::path& dir, const std::string& name)
    {
        std::vector<unsigned char> bytes = ReadBytes(dir / (name + ".bmp"));
        if (bytes.empty()) {
            bytes = ReadBytes(dir / (name + ".img"));
            for (unsigned char& b : bytes)
                b = static_cast<unsigned char>(255 - b);
            if (bytes.size() >= 2)
                bytes[0] = 'B', bytes[1] = 'M';
        }
        if (bytes.empty())
            return;
        SDL_Surface* raw = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!raw)
            return;
        surface_.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(raw);
    }
    bool Loaded() const { return surface_ != nullptr; }
    int Width() const { return surface_->w; }
    int Height() const { return surface_->h; }
    Rgb At(int x, int y) const
    {
        const auto* p = static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> surface_;
};

const fs::path imageDir = "Resource/image";

const Row& RowNamed(const std::string& name)
{
    for (const Row& row : rows)
        if (name == row.name)
            return row;
    throw std::out_of_range(name);
}

TEST(Images, EveryRowDecodesAtItsExactSize)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image image(imageDir, row.name);
        ASSERT_TRUE(image.Loaded());
        EXPECT_EQ(image.Width(), row.across * row.cellWidth);
        EXPECT_EQ(image.Height(), row.down * row.cellHeight);
    }
}

TEST(Images, AtLeastOneRowIsStoredScrambled)
{
    int scrambled = 0;
    for (const Row& row : rows) {
        const std::vector<unsigned char> bytes = ReadBytes(imageDir / (std::string(row.name) + ".img"));
        if (bytes.size() > 2 && bytes[0] == 255 - 'B' && bytes[1] == 255 - 'M')
            ++scrambled;
    }
    EXPECT_GE(scrambled, 1);
    EXPECT_FALSE(fs::exists(imageDir / "title.bmp")) << "title.bmp would shadow the scrambled title.img";
}

// Sprites: a pixel is exact magenta or a colour well away from it, so the key never leaves a
// pink fringe. Effects drawn additively stand on black. Every cell holds something.
TEST(Images, CellsAreKeyedAndNoneIsEmpty)
{
    for (const Row& row : rows) {
        if (row.kind == Kind::Picture)
            continue;
        SCOPED_TRACE(row.name);
        const Image image(imageDir, row.name);
        ASSERT_TRUE(image.Loaded());
        const Rgb key = row.kind == Kind::Sprite ? Magenta : Black;
        int nearMagenta = 0;
        for (int cell = 0; cell < row.across * row.down; ++cell) {
            const int x0 = cell % row.across * row.cellWidth, y0 = cell / row.across * row.cellHeight;
            int painted = 0;
            for (int y = y0; y < y0 + row.cellHeight; ++y)
                for (int x = x0; x < x0 + row.cellWidth; ++x) {
                    const Rgb c = image.At(x, y);
                    if (c == key)
                        continue;
                    ++painted;
                    if (std::abs(c.r - 255) <= 60 && c.g <= 60 && std::abs(c.b - 255) <= 60)
                        ++nearMagenta;
                }
            EXPECT_GT(painted, 0) << "cell " << cell << " is empty";
            EXPECT_EQ(image.At(x0, y0), key) << "cell " << cell << " does not stand on its key colour";
        }
        EXPECT_EQ(nearMagenta, 0);
    }
}

// The play screen is drawn with the colour key on: a magenta pixel would show as a hole.
TEST(Images, PicturesHaveNoKeyColouredHoles)
{
    for (const Row& row : rows) {
        if (row.kind != Kind::Picture)
            continue;
        SCOPED_TRACE(row.name);
        const Image image(imageDir, row.name);
        ASSERT_TRUE(image.Loaded());
        int holes = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                holes += image.At(x, y) == Magenta;
        EXPECT_EQ(holes, 0);
    }
}

// Figures are drawn with their foot line on the cell's lower edge: a figure that ends higher
// floats above the floor.
TEST(Images, FiguresStandOnTheLowerEdgeOfTheirCells)
{
    struct Standing {
        const char* name;
        std::vector<int> cells;
    };
    // clang-format off
    const Standing standing[] = {
        {"toki", {8, 9, 10, 11}}, {"sylphie", {0, 1, 2, 3, 8, 9, 10, 11}}, {"mimi", {21}}, {"bomb2", {1, 2, 3}}};
    for (const Standing& s : standing) {
        const Row& row = RowNamed(s.name);
        const Image image(imageDir, row.name);
        ASSERT_TRUE(image.Loaded()) << row.name;
        for (int cell : s.cells) {
            const int x0 = cell % row.across * row.cellWidth, y0 = cell / row.across * row.cellHeight;
            int lowest = -1;
            for (int y = y0; y < y0 + row.cellHeight; ++y)
                for (int x = x0; x < x0 + row.cellWidth; ++x)
                    if (!(image.At(x, y) == Magenta)) lowest = y - y0;
            EXPECT_GE(lowest, row.cellHeight - 3) << row.name << " cell " << cell;
        }
    }
}

// The held weapon turns about its grip in the lower-right corner; its tip is in the upper left.
TEST(Images, HeldWeaponRunsFromLowerRightToUpperLeft)
{
    const Image image(imageDir, "weapon1");
    ASSERT_TRUE(image.Loaded());
    auto paintedNear = [&](int cx, int cy) {
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x)
                if (x >= 0 && y >= 0 && x < 64 && y < 64 && !(image.At(x, y) == Magenta)) return true;
        return false;
    };
    // clang-format on
    EXPECT_TRUE(paintedNear(59, 59));
    EXPECT_TRUE(paintedNear(8, 8));
    EXPECT_FALSE(paintedNear(59, 4));
    EXPECT_FALSE(paintedNear(4, 59));
}

// White words stand on some pictures at fixed places; under them the picture must stay dark and
// calm. The box is in the picture's own pixels (on the small screen the picture is stretched
// to 512x384 but the words are not, so there they cover a larger part of it).
struct Calm {
    double meanLuminance;
    double brightShare; // pixels brighter than a lit window's glow, per pixel of the box
};

Calm Measure(const Image& image, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    int bright = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb c = image.At(x, y);
            const double luminance = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            sum += luminance;
            bright += luminance > 160;
        }
    const double pixels = double(x1 - x0) * (y1 - y0);
    return {sum / pixels, bright / pixels};
}

// The story and the demo lines: x 10-505, y 30-352 on the large screen; x 10-474, y 30-331 of
// the small one, which is x 15-741, y 47-517 of the stretched picture.
TEST(Images, StoryAndDemoWordsStandOnDarkSky)
{
    const Image image(imageDir, "moon");
    ASSERT_TRUE(image.Loaded());
    const int boxes[2][4] = {{10, 30, 505, 352}, {15, 47, 742, 518}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(testing::Message() << "box " << b[0] << "," << b[1] << "-" << b[2] << "," << b[3]);
        const Calm calm = Measure(image, b[0], b[1], b[2], b[3]);
        EXPECT_LT(calm.meanLuminance, 40);
        EXPECT_LT(calm.brightShare, 0.005); // stars and flakes only: no moon, no lit roofs
    }
}

// The unchosen menu items are drawn at a quarter strength: x 576-800, y 440-552 on the large
// screen; on the small one x 288-512, y 264-376, which is x 450-800, y 412-587 of the picture.
TEST(Images, TitleMenuCornerIsDark)
{
    const Image image(imageDir, "title");
    ASSERT_TRUE(image.Loaded());
    const int boxes[2][4] = {{544, 430, 800, 560}, {450, 412, 800, 588}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(testing::Message() << "box " << b[0] << "," << b[1] << "-" << b[2] << "," << b[3]);
        const Calm calm = Measure(image, b[0], b[1], b[2], b[3]);
        EXPECT_LT(calm.meanLuminance, 40);
        EXPECT_LT(calm.brightShare, 0.005);
    }
}

// Painted (non-key) pixels of a cell: the smallest box that holds them, in cell coordinates.
struct Extent {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // inclusive
};

Extent PaintedExtent(const Image& image, const Row& row, int cell, Rgb key)
{
    Extent e;
    const int x0 = cell % row.across * row.cellWidth, y0 = cell / row.across * row.cellHeight;
    for (int y = 0; y < row.cellHeight; ++y)
        for (int x = 0; x < row.cellWidth; ++x)
            if (!(image.At(x0 + x, y0 + y) == key)) {
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
    return e;
}

// Santa's sleigh is drawn at twice its cell size, centred on Santa, who turns 64 px from each
// wall at field y 90 and bobs 0-8 px (screen y = y + top - 64 + 8 + 2 x bob). At every x he takes,
// facing either way, on both screens, nothing of the sleigh may cover the panels beside the field
// or rise above the window.
TEST(Images, SleighStaysInsideTheFieldAndTheWindow)
{
    const Row& row = RowNamed("kaede");
    const Image image(imageDir, row.name);
    ASSERT_TRUE(image.Loaded());
    struct Screen {
        int fieldWidth, fieldLeft, fieldTop;
    };
    for (const Screen& screen : {Screen{480, 160, 2}, Screen{320, 64, 1}}) {
        for (int cell = 0; cell < row.across * row.down; ++cell) {
            SCOPED_TRACE(testing::Message() << "field " << screen.fieldWidth << ", cell " << cell);
            const Extent e = PaintedExtent(image, row, cell, Magenta);
            ASSERT_GE(e.right, 0);
            for (int santaX : {64, screen.fieldWidth - 64})
                for (bool mirrored : {false, true}) {
                    const int left = santaX + screen.fieldLeft - row.cellWidth; // the cell's left edge at scale 2
                    const int first = mirrored ? row.cellWidth - 1 - e.right : e.left;
                    const int last = mirrored ? row.cellWidth - 1 - e.left : e.right;
                    EXPECT_GE(left + 2 * first, screen.fieldLeft) << "x " << santaX;
                    EXPECT_LT(left + 2 * last + 1, screen.fieldLeft + screen.fieldWidth) << "x " << santaX;
                }
            const int highestTop = 90 + screen.fieldTop - 64 + 8 - row.cellHeight; // bob 0
            EXPECT_GE(highestTop + 2 * e.top, screen.fieldTop);
        }
    }
}

// On the small screen the game-over banner pulses up to 1.64 times its size around the screen's
// centre; its words must stay inside the 320 px field: the middle 190 px of the 256 px cell.
TEST(Images, GameOverBannerFitsTheSmallField)
{
    const Row& row = RowNamed("sysmes");
    const Image image(imageDir, row.name);
    ASSERT_TRUE(image.Loaded());
    const Extent e = PaintedExtent(image, row, 1, Black);
    ASSERT_GE(e.right, 0);
    EXPECT_GE(e.left, (256 - 190) / 2);
    EXPECT_LT(e.right, (256 + 190) / 2);
}

// The panel beside the field: the game writes its lines 10 px right of the field in 8 x 16 px
// characters. Each stands on the plain dark plate with 4 px to spare all round.
TEST(Images, PanelLinesStandOnTheirPlates)
{
    struct Line {
        int y, characters; // the longest each can be: "(100%)" takes 13
    };
    const Line lines[] = {{40, 9}, {60, 11}, {150, 5}, {170, 11}, {190, 13}, {280, 4}, {300, 11}};
    struct Screen {
        const char* picture;
        int textX;
    };
    for (const Screen& screen : {Screen{"shine", 650}, Screen{"shine_s", 394}}) {
        const Image image(imageDir, screen.picture);
        ASSERT_TRUE(image.Loaded());
        const Rgb plate = image.At(screen.textX, 40);
        for (const Line& line : lines) {
            SCOPED_TRACE(testing::Message() << screen.picture << " line at y " << line.y);
            int off = 0;
            for (int y = line.y - 4; y < line.y + 16 + 4; ++y)
                for (int x = screen.textX - 4; x < screen.textX + 8 * line.characters + 4; ++x) {
                    const Rgb c = image.At(x, y);
                    off += std::abs(c.r - plate.r) + std::abs(c.g - plate.g) + std::abs(c.b - plate.b) > 12;
                }
            EXPECT_EQ(off, 0);
        }
        EXPECT_LT(plate.r + plate.g + plate.b, 150) << "white words need a dark plate";
    }
}

// What a lost life looks like. The drop lying on the floor fades out while it waits to burst, so
// its cell itself must carry the danger (a warning red); the ring of the burst is vivid colour,
// not a pale line; the knock-out star is light on black that leaves no dim smudge when added.
TEST(Images, DangerReadsAndLightFadesToNothing)
{
    auto cellPixels = [](const Image& image, const Row& row, int cell, auto&& visit) {
        const int x0 = cell % row.across * row.cellWidth, y0 = cell / row.across * row.cellHeight;
        for (int y = 0; y < row.cellHeight; ++y)
            for (int x = 0; x < row.cellWidth; ++x)
                visit(x, y, image.At(x0 + x, y0 + y));
    };
    {
        const Row& row = RowNamed("mimi");
        const Image image(imageDir, row.name);
        ASSERT_TRUE(image.Loaded());
        int warning = 0; // over its head, where nothing else of it is red
        cellPixels(image, row, 21, [&](int, int y, Rgb c) { warning += y < 10 && c.r > 200 && c.g < 90 && c.b < 100; });
        EXPECT_GE(warning, 12) << "the settled drop shows no warning red";
    }
    {
        const Row& row = RowNamed("circle");
        const Image image(imageDir, row.name);
        ASSERT_TRUE(image.Loaded());
        int lit = 0, vivid = 0;
        cellPixels(image, row, 0, [&](int, int, Rgb c) {
            const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
            if (high < 128)
                return;
            ++lit;
            vivid += high - low >= high / 2;
        });
        EXPECT_GE(lit, 600) << "the burst ring is faint";
        EXPECT_GE(vivid * 2, lit) << "the burst ring is pale";
    }
    {
        const Row& row = RowNamed("star");
        const Image image(imageDir, row.name);
        ASSERT_TRUE(image.Loaded());
        for (int cell = 0; cell < row.across * row.down; ++cell) {
            int lit = 0, dim = 0, edge = 0;
            cellPixels(image, row, cell, [&](int x, int y, Rgb c) {
                const int high = std::max({c.r, c.g, c.b});
                if (high == 0)
                    return;
                ++lit;
                dim += high < 48;
                edge += x == 0 || y == 0 || x == row.cellWidth - 1 || y == row.cellHeight - 1;
            });
            EXPECT_EQ(edge, 0) << "star cell " << cell << " is cut at its edge";
            EXPECT_LE(dim * 6, lit) << "star cell " << cell << " leaves a dim smudge";
        }
    }
}

// Words the player reads in the game: the drops' balloons in glyphs at least 11 px tall.
TEST(Images, BalloonWordsAreTallEnoughToRead)
{
    const Row& row = RowNamed("talk");
    const Image image(imageDir, row.name);
    ASSERT_TRUE(image.Loaded());
    for (int cell = 0; cell < row.across * row.down; ++cell) {
        const int x0 = cell % row.across * row.cellWidth, y0 = cell / row.across * row.cellHeight;
        int top = row.cellHeight, bottom = -1;
        for (int y = 3; y < 22; ++y) // inside the balloon, clear of its rim
            for (int x = 6; x < 58; ++x) {
                const Rgb c = image.At(x0 + x, y0 + y);
                if (c.r + c.g + c.b < 300)
                    top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_GE(bottom - top + 1, 11) << "balloon " << cell;
    }
}

// The staff roll shows its picture in the lower right of a black 800x600 screen: its top and left
// edges fade into the black rather than standing as a hard L.
TEST(Images, StaffRollPictureFadesIntoTheBlack)
{
    const Image image(imageDir, "credit");
    ASSERT_TRUE(image.Loaded());
    int brightest = 0;
    for (int i = 0; i < 384; ++i)
        for (const Rgb c : {image.At(i, 0), image.At(0, i), image.At(i + 128, 0)})
            brightest = std::max({brightest, c.r, c.g, c.b});
    EXPECT_LE(brightest, 6);
    const Calm inside = Measure(image, 200, 120, 512, 384);
    EXPECT_GT(inside.meanLuminance, 40) << "the picture itself went dark";
}

fs::path SelfDir()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

// Same sources, same bytes: two runs of the generator write identical pictures.
TEST(Assetgen, WritesTheSamePicturesEveryRun)
{
    const fs::path generator = SelfDir() / "assetgen";
    ASSERT_TRUE(fs::exists(generator)) << generator;
    const fs::path base = fs::temp_directory_path() / ("assetgen_images_" + std::to_string(::getpid()));
    const fs::path runs[2] = {base / "a", base / "b"};
    for (const fs::path& out : runs) {
        const std::string command = "'" + generator.string() + "' '" + out.string() + "' >/dev/null 2>&1";
        std::system(command.c_str()); // sounds are checked elsewhere; only the pictures matter here
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string file = std::string(row.name) + ".bmp";
        if (!fs::exists(runs[0] / "image" / file))
            file = std::string(row.name) + ".img";
        const std::vector<unsigned char> first = ReadBytes(runs[0] / "image" / file);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadBytes(runs[1] / "image" / file));
    }
    fs::remove_all(base);
}

} // namespace
