/*
 * Checks how two paths are judged to name the same file, and how a clash between command line
 * options is worded. A fixture builds a small folder with copies, links and a linked subfolder,
 * and removes it after each test. One test compares pairs of paths directly; the other passes
 * lists of options with their paths and expects either an empty text or a message naming both
 * options.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/path_identity.h"

namespace fs = std::filesystem;

class PathIdentity : public ::testing::Test {
protected:
    PathIdentity()
    {
        fs::create_directories(dir / "sub");
        std::ofstream(dir / "a.rec") << "x";
        std::ofstream(dir / "b.rec") << "x"; // same contents, another file
        fs::create_symlink(dir / "a.rec", dir / "link.rec");
        // A second name for the same file, with no link to follow: comparing resolved paths would
        // not reveal it.
        fs::create_hard_link(dir / "a.rec", dir / "hard.rec");
        fs::create_directory_symlink(dir / "sub", dir / "sublink");
    }
    ~PathIdentity() override { fs::remove_all(dir); }
    std::string At(const char* name) const { return (dir / name).string(); }

    // Initialised before the constructor's body uses it. The process id keeps test programs
    // running at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("mimi-identity-" + std::to_string(getpid()));
};

TEST_F(PathIdentity, SameFileByIdentityNotBySpelling)
{
    const std::string d = dir.string();
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {At("a.rec"), At("a.rec"), true},
        {At("a.rec"), d + "/./sub/../a.rec", true},
        {At("a.rec"), At("link.rec"), true},
        {At("a.rec"), At("hard.rec"), true},
        {At("a.rec"), At("b.rec"), false},
        // not there yet: the same only under the same name in the same folder
        {At("new.rec"), At("new.rec"), true},
        {At("sub/new.rec"), At("sublink/new.rec"), true},
        {At("new.rec"), At("other.rec"), false},
        {At("new.rec"), At("sub/new.rec"), false},
        {At("missing/x"), At("missing/x"), false}, // cannot be created anyway
        {"-", "-", false},                         // standard input is no file of its own
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::SameFile(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST_F(PathIdentity, ConflictNamesTheOptions)
{
    const std::string a = At("a.rec"), link = At("link.rec"), b = At("b.rec");
    // A null path stands for an option without a file and clashes with nothing.
    const Platform::NamedFile apart[] = {{"--replay", a.c_str()}, {"--record", b.c_str()}, {"--events", nullptr}};
    EXPECT_EQ(Platform::SharedFileConflict(apart), "");
    const Platform::NamedFile spelt[] = {{"--replay", a.c_str()}, {"--record", b.c_str()}, {"--events", a.c_str()}};
    EXPECT_EQ(Platform::SharedFileConflict(spelt), "--replay and --events both name " + a);
    // When the spellings differ, the message gives both paths, in the order of the options.
    const Platform::NamedFile linked[] = {{"--record", link.c_str()}, {"--events", a.c_str()}};
    EXPECT_EQ(Platform::SharedFileConflict(linked),
              "--record and --events both name one file (" + link + ", " + a + ")");
}
