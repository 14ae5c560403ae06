// Draws every picture of the game's image table and writes it as NAME.bmp or scrambled NAME.img.
#include "assetgen.h"
#include "bmp.h"
#include "sheets.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace Assetgen {

namespace {

using namespace Images;

// Title, menu and staff-roll pictures go out scrambled, so every start of the game also runs the
// loader's unscrambling path.
struct Row {
    // Base name without extension; WriteImages adds .img or .bmp to it.
    const char* name;
    // Cell counts come before cell sizes here, while Picture's constructor takes the sizes first.
    // The counts must match the cells the drawing function fills: weapon4 has 8 across and 2 down,
    // for the 16 cells DrawWeapon4 loops over.
    int across, down, cellWidth, cellHeight;
    Backing backing;
    bool scrambled;
    // A plain function pointer carries no extra data, so a drawing function that needs more than
    // the Picture gets a wrapper such as DrawTalkWithPhrases.
    void (*draw)(Picture&);
};

// Returns the phrases in file order. A file that cannot be opened gives no lines, so it ends in
// the same message and empty result as a file with no phrases.
std::vector<std::string> ReadPhrases()
{
    const std::string path = std::string(ASSETGEN_SOURCE_DIR) + "/images/talk_phrases.txt";
    std::ifstream in(path);
    std::vector<std::string> phrases;
    for (std::string line; std::getline(in, line);) {
        // Strips the carriage return of a CRLF file first, so that a blank line there also counts
        // as empty below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        phrases.push_back(line);
    }
    if (phrases.empty())
        std::fprintf(stderr, "assetgen: no phrases in %s\n", path.c_str());
    return phrases;
}

// Shared with DrawTalkWithPhrases, so WriteImages must fill it before it draws the talk row.
std::vector<std::string> phrases;
void DrawTalkWithPhrases(Picture& pic) { DrawTalk(pic, phrases); }

const Row rows[] = {
    {"title", 1, 1, 800, 600, Backing::Opaque, true, DrawTitle},
    {"menu", 1, 4, 256, 32, Backing::Magenta, true, DrawMenu},
    {"logo", 1, 1, 256, 256, Backing::Opaque, false, DrawLogo},
    {"shine", 1, 1, 800, 600, Backing::Opaque, false, DrawShine},
    {"shine_s", 1, 1, 512, 384, Backing::Opaque, false, DrawShineSmall},
    {"credit", 1, 1, 512, 384, Backing::Opaque, true, DrawCredit},
    {"moon", 1, 1, 800, 600, Backing::Opaque, false, DrawMoon},
    {"toki", 8, 4, 32, 32, Backing::Magenta, false, DrawTokiSheet},
    {"sylphie", 4, 4, 64, 64, Backing::Magenta, false, DrawSylphieSheet},
    {"mimi", 8, 4, 32, 32, Backing::Magenta, false, DrawMimiSheet},
    {"kaede", 1, 4, 128, 64, Backing::Magenta, false, DrawKaedeSheet},
    {"weapon1", 1, 1, 64, 64, Backing::Magenta, false, DrawWeapon1},
    {"weapon2", 1, 2, 64, 32, Backing::Magenta, false, DrawWeapon2},
    {"weapon3", 6, 1, 32, 32, Backing::Magenta, false, DrawWeapon3},
    {"weapon4", 8, 2, 64, 64, Backing::Black, false, DrawWeapon4},
    {"dropmark", 1, 1, 32, 32, Backing::Magenta, false, DrawDropmark},
    {"circle", 1, 1, 128, 128, Backing::Black, false, DrawCircle},
    {"circle2", 1, 1, 32, 32, Backing::Black, false, DrawCircle2},
    {"star", 2, 2, 32, 32, Backing::Black, false, DrawStar},
    {"bomb2", 8, 1, 64, 64, Backing::Magenta, false, DrawBomb2},
    {"talk", 4, 8, 64, 32, Backing::Magenta, false, DrawTalkWithPhrases},
    {"sysmes", 1, 2, 256, 64, Backing::Black, false, DrawSysmes},
};

} // namespace

bool WriteImages(const std::filesystem::path& imageDir)
{
    phrases = ReadPhrases();
    // Gives up before any picture is written or old file removed.
    if (phrases.empty())
        return false;
    bool ok = true;
    for (const Row& row : rows) {
        Picture pic(row.cellWidth, row.cellHeight, row.across, row.down, row.backing);
        row.draw(pic);
        const std::string file = std::string(row.name) + (row.scrambled ? ".img" : ".bmp");
        // a stale file of the other form would be found first by the loader
        std::error_code ignored;
        // A failed removal does not affect the result.
        std::filesystem::remove(imageDir / (std::string(row.name) + (row.scrambled ? ".bmp" : ".img")), ignored);
        // WriteBmp stands before the && so that it runs even after an earlier failure: one bad
        // file makes the result false but the remaining pictures are still written.
        ok = WriteBmp(imageDir / file, pic, row.scrambled) && ok;
    }
    return ok;
}

} // namespace Assetgen
