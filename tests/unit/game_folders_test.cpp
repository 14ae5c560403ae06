/*
 * Checks how the game picks its data folder, its per-user folders and how it creates folders,
 * using real directories and environment variables. The data folder comes from an ordered
 * candidate list whose first entry holding a Resource directory wins. Results carry a closing
 * slash, and an empty string stands for the current folder there but for no usable folder in the
 * config lookup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/game_folders.h"

namespace fs = std::filesystem;

TEST(GameFolders, TheFirstCandidateHoldingResourcesWins)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("mimi-folders-" + std::to_string(getpid()));
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "share/mimi/Resource");
    fs::create_directories(dir / "elsewhere/Resource");
    // A plain file of the right name must not count as resources, so the search has to pass over
    // bin.
    std::ofstream(dir / "bin/Resource") << "a file, not a folder";
    const std::string bin = (dir / "bin").string() + "/";

    // Installed: nothing beside the program, the data in ../share/mimi.
    EXPECT_EQ(Platform::FirstFolderWithResources(Platform::DataFolderCandidates(bin, "/nonexistent")),
              bin + "../share/mimi/");
    // A build folder (Resource beside the program) wins over the built-in folder.
    const std::string elsewhere = (dir / "elsewhere").string();
    // The folder is passed without a closing slash and comes back with one, so a file name can be
    // appended directly.
    EXPECT_EQ(Platform::FirstFolderWithResources(Platform::DataFolderCandidates(elsewhere, bin)), elsewhere + "/");
    // Nothing anywhere: the current folder, where the game will say what it cannot find.
    EXPECT_EQ(Platform::FirstFolderWithResources(Platform::DataFolderCandidates("/nonexistent/", "")), "");
    // Without /proc the executable's folder is unknown: the built-in one, then the current one.
    EXPECT_EQ(Platform::DataFolderCandidates("", (dir / "share/mimi").string()),
              (std::vector<std::string>{(dir / "share/mimi/").string(), ""}));
    fs::remove_all(dir);
}

TEST(GameFolders, UserFoldersFollowTheXdgRules)
{
    const char* savedHome = std::getenv("HOME");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copies are needed because setenv may invalidate what getenv returned; from here on the two
    // pointers only tell whether each variable was set.
    const std::string home = savedHome ? savedHome : "";
    const std::string config = savedConfig ? savedConfig : "";
    // An absolute XDG_CONFIG_HOME comes first, then .config under an absolute HOME; with neither,
    // the result is empty.
    struct Case {
        const char* home;   // null: unset
        const char* config; // null: unset
        std::string expected;
    } cases[] = {
        {"/home/u", "/cfg", "/cfg/mimi/"},
        {"/home/u", "/cfg/", "/cfg/mimi/"},
        {"/home/u", nullptr, "/home/u/.config/mimi/"},
        {"/home/u", "", "/home/u/.config/mimi/"},
        {"/home/u", "relative/cfg", "/home/u/.config/mimi/"}, // only an absolute path counts
        {nullptr, nullptr, ""},
        {"relative", nullptr, ""},
    };
    for (const Case& c : cases) {
        // Unset and empty are different states of a variable, so null takes the unsetenv branch.
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(Platform::UserConfigFolder(), c.expected)
            << (c.home ? c.home : "-") << " " << (c.config ? c.config : "-");
    }
    setenv("HOME", "/home/u", 1);
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(Platform::UserStateFolder(), "/home/u/.local/state/mimi/");
    // A variable that was unset before is removed again rather than left as an empty string.
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
    savedConfig ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

TEST(GameFolders, MakeFoldersMakesTheWholePath)
{
    const fs::path dir = fs::temp_directory_path() / ("mimi-make-" + std::to_string(getpid()));
    EXPECT_TRUE(Platform::MakeFolders((dir / "a/b/c/").string()));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(Platform::MakeFolders((dir / "a/b/c").string())); // already there
    std::ofstream(dir / "file") << "x";
    // A path cannot continue below an ordinary file, so this creation must fail.
    EXPECT_FALSE(Platform::MakeFolders((dir / "file/under").string()));
    EXPECT_FALSE(Platform::MakeFolders(""));
    fs::remove_all(dir);
}
