// The browser's glyph sheet (build/web/glyphs.*), read with the decoder the browser uses: it holds
// every character the game can show, and a string composed from it is the desktop's picture of that
// string, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/bmp_decode.h"
#include "formats/glyph_sheet.h"
#include "backends/sdl/sdl_text.h"
#include "scene/credit.h"
#include "scene/demo.h"
#include "scene/trailer.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sheet as the browser gets it: the index and the BMP, whose grey levels are the coverage.
class GlyphSheetFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const fs::path dir = MIMI_WEB_DIR;
        const std::string index = ReadText(dir / "glyphs.txt");
        const std::string bmp = ReadText(dir / "glyphs.bmp");
        Platform::DecodedPicture picture;
        ASSERT_TRUE(Platform::DecodeBmp(reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size(), picture));
        std::vector<std::uint8_t> plane;
        for (std::uint32_t pixel : picture.pixels) {
            const std::uint8_t grey = pixel & 0xFF;
            ASSERT_EQ(pixel, 0xFF000000u | grey * 0x010101u) << "not a grey level";
            plane.push_back(grey);
        }
        std::string error;
        ASSERT_TRUE(sheet.Load(index, plane.data(), picture.width, picture.height, error)) << error;
    }
    static void TearDownTestSuite() { sheet = Platform::GlyphSheet{}; }

    static Platform::GlyphSheet sheet;
};

Platform::GlyphSheet GlyphSheetFiles::sheet;

// Every text of the game: the story, the demo captions, the staff roll, and whatever the scenes
// formatted and drew in the recorded golden runs (loading, panel, banners, frame rate).
std::vector<std::string> GameTexts()
{
    std::vector<std::string> texts;
    for (const char* line : Scene::TrailerLines)
        texts.emplace_back(line);
    for (const Scene::Caption& c : Scene::CaptionTable)
        texts.emplace_back(c.text);
    for (const Scene::CreditLine& c : Scene::CreditLines)
        texts.emplace_back(c.text);
    for (const auto& entry : fs::directory_iterator(fs::path(MIMI_SOURCE_DIR) / "tests/golden")) {
        if (entry.path().extension() != ".trace")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("DrawText ", 0) != 0)
                continue;
            std::string text;
            for (std::size_t i = line.find('"') + 1; i < line.size() - 1; ++i)
                text += line[i] == '\\' ? line[++i] : line[i];
            texts.push_back(text);
        }
    }
    return texts;
}

TEST_F(GlyphSheetFiles, HoldsEveryCharacterOfEveryGameText)
{
    // All of printable ASCII too, for numbers and names formatted at run time.
    for (char32_t ch = 0x20; ch < 0x7F; ++ch)
        EXPECT_TRUE(sheet.Has(ch)) << "U+" << std::hex << unsigned(ch);
    const std::vector<std::string> texts = GameTexts();
    ASSERT_GT(texts.size(), 100u); // the scenes' tables and the traces were found
    for (const std::string& text : texts)
        for (std::size_t i = 0; i < text.size();) {
            const char32_t ch = Platform::NextCodePoint(text, i);
            if (ch < 0x20)
                continue;
            EXPECT_TRUE(sheet.Has(ch)) << "U+" << std::hex << unsigned(ch) << " of \"" << text << "\"";
            const Platform::GlyphImage& g = sheet.Find(ch);
            if (ch != ' ' && ch != 0x3000) {
                EXPECT_GT(g.width * g.rows, 0) << "U+" << std::hex << unsigned(ch) << " has no ink";
            }
        }
}

// The desktop's SdlText drawing with SDL_ttf into a software renderer, its coverage read back.
class DesktopText {
public:
    static constexpr int Width = 800, Height = 64;

    DesktopText()
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        opened = renderer && text.Open(renderer);
        if (opened)
            font = TTF_OpenFont(text.FontPath().c_str(), Platform::TextLineHeight);
    }
    ~DesktopText()
    {
        if (font)
            TTF_CloseFont(font);
        text.Close();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }

    bool Opened() const { return opened && font; }

    // Coverage of `s` drawn at the top left: with no blending the texture's alpha lands as it is.
    std::vector<std::uint8_t> Draw(const std::string& s)
    {
        SDL_FillRect(surface, nullptr, 0);
        text.Draw(0, 0, SDL_Color{255, 255, 255, 255}, SDL_BLENDMODE_NONE, 255, s.c_str());
        SDL_RenderPresent(renderer);
        return Alpha(surface);
    }

    // SDL_ttf's own rendering of the whole string.
    std::vector<std::uint8_t> Whole(const std::string& s)
    {
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* argb = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        std::vector<std::uint8_t> plane = argb ? Alpha(argb) : std::vector<std::uint8_t>{};
        SDL_FreeSurface(argb);
        SDL_FreeSurface(rendered);
        return plane;
    }

private:
    static std::vector<std::uint8_t> Alpha(const SDL_Surface* from)
    {
        std::vector<std::uint8_t> plane(std::size_t(Width) * Height);
        for (int y = 0; y < std::min(Height, from->h); ++y)
            for (int x = 0; x < std::min(Width, from->w); ++x)
                plane[std::size_t(y) * Width + x] =
                    std::uint8_t(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(from->pixels) +
                                                                        y * from->pitch)[x] >>
                                 24);
        return plane;
    }

    SDL_Surface* surface = nullptr;
    TTF_Font* font = nullptr;
    SDL_Renderer* renderer = nullptr;
    Platform::SdlText text;
    bool opened = false;
};

std::vector<std::uint8_t> FromSheet(const Platform::GlyphSheet& sheet, const std::string& s)
{
    auto glyphOf = [&](char32_t ch) -> const Platform::GlyphImage& { return sheet.Find(ch); };
    std::vector<std::uint8_t> plane(std::size_t(DesktopText::Width) * DesktopText::Height);
    Platform::TextExtent extent = Platform::MeasureText(s, glyphOf);
    extent.width = std::min(extent.width, DesktopText::Width);
    extent.height = std::min(extent.height, DesktopText::Height);
    Platform::ComposeText(s, glyphOf, extent, Platform::CoveragePlane{plane.data(), DesktopText::Width, 1});
    return plane;
}

// Where two coverage planes differ: the first differing pixel and how many differ, or "" when equal.
std::string Difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size())
        return "no picture";
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0)
            first = "first at (" + std::to_string(i % DesktopText::Width) + ", " +
                    std::to_string(i / DesktopText::Width) + "): " + std::to_string(a[i]) + " vs " +
                    std::to_string(b[i]);
    return count ? std::to_string(count) + " pixels differ, " + first : "";
}

// Texts of the game and its characters in other company. A line break is the desktop's own layout
// (SDL_ttf lays out one line), so the last text is compared with the desktop only.
TEST_F(GlyphSheetFiles, ComposedTextEqualsTheDesktopsPixelForPixel)
{
    struct Case {
        const char* text;
        bool oneLine;
    } cases[] = {
        {"Now Loading... 100%", true},
        {"    5'03\"22  (98%)  Hit Buttom 3 (C Key) To Title", true},
        {"ほしぞら★ ころころみみこ", true},
        {"――魔力にすぐれ、人の100倍を生きるという者たち。", true},
        {"★？―「」（）、。！", true},
        {"gjpqy|/\\,;@WAVATo~", true},
        {"　最強にして無敵の大魔王、\nみみこ様なのじゃ！」 99", false},
    };
    DesktopText desktop;
    ASSERT_TRUE(desktop.Opened());
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> composed = FromSheet(sheet, c.text);
        EXPECT_EQ(Difference(composed, desktop.Draw(c.text)), "") << c.text;
        // The grid's 8 and 16 pixel cells are the font's own advances and it has no kerning pairs,
        // so SDL_ttf's layout of a whole line agrees too.
        if (c.oneLine) {
            EXPECT_EQ(Difference(composed, desktop.Whole(c.text)), "") << c.text << " (whole line)";
        }
    }
}

} // namespace
