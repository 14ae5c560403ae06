/*
 * Checks what LoadImageEntry and LoadSoundEntry report, and which backend calls the music and
 * sound functions leave in the text trace that RecordFixture keeps. The image tests write a
 * generated bitmap below a scratch folder made the current directory, load row 2, then compare
 * logo[0] and the trace. The sound tests that play something load the resources first and call
 * ClearTrace, so that the loading calls stay out of the comparison. The slots, app and the current
 * directory belong to the whole process, so what one test leaves there can reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "record_fixture.h"

namespace fs = std::filesystem;
using namespace Framework;

namespace {

// A 256x256 24-bit BMP, every pixel the same colour.
std::vector<unsigned char> LogoBmp()
{
    // A row takes 256 * 3 = 768 bytes, already a multiple of four, so the rows need none of the
    // padding BMP asks for. The file size is 54 + 768 * 256 = 196662, the number the scrambled
    // case expects in the trace.
    const int w = 256, h = 256, row = w * 3;
    const int size = 54 + row * h;
    std::vector<unsigned char> b(static_cast<size_t>(size), 0x80);
    // Stores the lowest byte first, as BMP headers require: 196662 is 0x00030036 and becomes 36 00
    // 03 00.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i)
            b[static_cast<size_t>(at + i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[27] = 0;
    b[28] = 24;
    b[29] = 0;
    put32(30, 0);
    put32(34, row * h);
    // The vector was filled with 0x80, so header bytes not written above must be cleared or they
    // would hold nonsense values.
    for (int i = 38; i < 54; ++i)
        b[static_cast<size_t>(i)] = 0;
    return b;
}

// Runs each test in a fresh folder holding only what the test writes under Resource/image.
class ImageCatalogueTest : public ::testing::Test {
protected:
    ImageCatalogueTest() : home(fs::current_path())
    {
        dir = fs::temp_directory_path() / ("mimi-catalogue-" + std::to_string(getpid()));
        // The folder name depends on the process id alone, so tests in one process share it and
        // leftovers must go before the folder is built.
        fs::remove_all(dir);
        fs::create_directories(dir / "Resource" / "image");
        fs::current_path(dir);
        logo[0] = ImageSlot{0, 0, 0};
    }
    ~ImageCatalogueTest() override
    {
        // Going back comes before the removal: a process left in a deleted directory would make
        // fs::current_path() fail when the next fixture is constructed.
        fs::current_path(home);
        fs::remove_all(dir);
    }
    void Write(const char* name, const std::vector<unsigned char>& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a load looks for them.
        std::ofstream(dir / "Resource" / "image" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Complements each byte, which undoes itself when applied twice: 0x80 becomes 0x7F and then
    // 0x80 again. The vector is taken by value, so the caller's picture stays as it was. It needs
    // at least two bytes, because the signature is overwritten by index.
    static std::vector<unsigned char> Scrambled(std::vector<unsigned char> bytes, unsigned char first,
                                                unsigned char second)
    {
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(255 - b);
        bytes[0] = first; // the stored signature may hold anything
        bytes[1] = second;
        return bytes;
    }

    RecordFixture record;
    fs::path home, dir;
};

} // namespace

TEST_F(ImageCatalogueTest, LoadsFromEachOfTheThreeForms)
{
    struct Case {
        const char* file;
        bool scrambled;
        const char* expectedLastCall;
    } cases[] = {
        {"logo.bmp", false, "LoadImageDivided Resource/image/logo.bmp 1 1 1 256 256 0\n"},
        {"logo.img", false, "LoadImageDivided Resource/image/logo.img 1 1 1 256 256 0\n"},
        {"logo.img", true, "CreateImageDividedFromMemory 196662 1 1 1 256 256 0\n"},
    };
    for (const Case& c : cases) {
        // Without this the logo.bmp of the first case would still be there when the logo.img cases
        // run.
        fs::remove_all(dir / "Resource" / "image");
        fs::create_directories(dir / "Resource" / "image");
        Write(c.file, c.scrambled ? Scrambled(LogoBmp(), 0x00, 0xFF) : LogoBmp());
        record.ClearTrace();
        int count = 0;
        ASSERT_EQ(LoadImageEntry(2, count), 0) << c.file;
        EXPECT_EQ(count, 22);
        const std::string trace = record.Trace();
        // Only the end of the trace is compared. A plain file is loaded by its path, while a
        // scrambled one is decoded first and handed over as a block of 196662 bytes.
        EXPECT_TRUE(trace.ends_with(c.expectedLastCall)) << trace;
        EXPECT_GT(logo[0].handle, 0);
        EXPECT_EQ(logo[0].width, 256);
        EXPECT_EQ(logo[0].height, 256);
    }
}

TEST_F(ImageCatalogueTest, FailuresLeaveTheSlotsAlone)
{
    std::vector<unsigned char> headerOnly = LogoBmp();
    // Keeps the complete 54-byte header, which still promises 256x256 pixels, and drops the pixel
    // data.
    headerOnly.resize(54);
    std::vector<unsigned char> enormous = LogoBmp();
    enormous[20] = 0x7F; // declares a width of about two billion pixels
    struct Case {
        const char* what;
        std::vector<unsigned char> stored; // logo.img as stored; empty: no file at all
    } cases[] = {
        {"missing", {}},
        {"one byte", {0x42}},
        {"not a picture", std::vector<unsigned char>(300, 0x11)},
        {"header without pixels", Scrambled(headerOnly, 0, 0)},
        {"enormous declared size", Scrambled(enormous, 0, 0)},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "Resource" / "image");
        fs::create_directories(dir / "Resource" / "image");
        if (!c.stored.empty())
            Write("logo.img", c.stored);
        int count = 0;
        EXPECT_EQ(LoadImageEntry(2, count), -1) << c.what;
        // The constructor zeroed the slot and no case here may fill it, so zero proves that the
        // failed load wrote nothing.
        EXPECT_EQ(logo[0].handle, 0) << c.what;
        EXPECT_EQ(logo[0].width, 0) << c.what;
    }
}

TEST_F(ImageCatalogueTest, RowsOutsideTheTableFailButReportTheCount)
{
    // The table has rows 0 to 21, so -1 and 22 are the nearest values outside it. The count starts
    // at 0 in each pass, so 22 must come from the failing call itself.
    for (int row : {-1, 22, 1000}) {
        int count = 0;
        EXPECT_EQ(LoadImageEntry(row, count), -1);
        EXPECT_EQ(count, 22);
    }
}

TEST(SoundCatalogue, IndicesOutsideTheTablesFailButReportTheCount)
{
    RecordFixture record;
    for (int index : {-1, 9}) {
        int count = 0;
        EXPECT_EQ(LoadSoundEntry(index, count), -1);
        EXPECT_EQ(count, 9);
    }
}

TEST(SoundCatalogue, MusicSwitchesStopTheCurrentPiece)
{
    RecordFixture record;
    ASSERT_TRUE(RecordFixture::LoadAllResources());
    record.ClearTrace();
    SwitchMusic(&morobito_l);
    SwitchMusic(&morobito_l); // the same piece starts again from its beginning
    SwitchMusic(&kiyosi_l);
    // Stopping leaves kiyosi_l as the current piece, which is why the nullptr switch after it
    // halts the same piece a second time.
    StopCurrentMusic();
    SwitchMusic(nullptr);
    // nothing is current at first, so nothing is halted before the first piece starts
    EXPECT_EQ(record.Trace(), "StartMusic morobito_l.mid PlayLoop\n"
                              "HaltMusic morobito_l.mid\nStartMusic morobito_l.mid PlayLoop\n"
                              "HaltMusic morobito_l.mid\nStartMusic kiyosi_l.mid PlayLoop\n"
                              "HaltMusic kiyosi_l.mid\nHaltMusic kiyosi_l.mid\n");
}

// A run that ends with music playing leaves nothing behind for the next one in the same process.
TEST(SoundCatalogue, ResetForgetsTheCurrentMusic)
{
    RecordFixture record;
    ASSERT_TRUE(RecordFixture::LoadAllResources());
    SwitchMusic(&morobito_l);
    Framework::app->Reset();
    // Cleared after Reset, so calls made by Reset itself do not count. Had the old piece been
    // kept, the trace would begin with a halt of morobito_l.mid.
    record.ClearTrace();
    SwitchMusic(&kiyosi_l);
    EXPECT_EQ(record.Trace(), "StartMusic kiyosi_l.mid PlayLoop\n");
}

TEST(SoundCatalogue, SwitchesAreGatedBySettings)
{
    RecordFixture record;
    ASSERT_TRUE(RecordFixture::LoadAllResources());
    Framework::app->bgm = false;
    Framework::app->se = false;
    record.ClearTrace();
    SwitchMusic(&jinglebells_l);
    PlaySoundEffect(coin03);
    EXPECT_EQ(record.Trace(), "");
    // A switch refused by the setting must not record the piece as current either.
    EXPECT_EQ(Framework::app->currentMusicHandle, -1);
    Framework::app->se = true;
    PlaySoundEffect(coin03);
    // The trace was not cleared again, so a single line also shows that the refused sound was
    // dropped and not played later.
    EXPECT_EQ(record.Trace(), "StartSound coin03.wav PlayBack 1\n");
}
