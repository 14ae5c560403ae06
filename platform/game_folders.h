// Where the game's files are: its data (the Resource folder), the user's settings and the folder
// for what the game writes (mimi.log, recordings) when the current folder will not take them.
// Plain OS, no backend.
#pragma once

#include <span>
#include <vector>
#include <string>

namespace Platform {

// The first of `candidates` that holds a Resource folder, with a trailing '/'; "" (the current
// folder) when none does.
std::string FirstFolderWithResources(std::span<const std::string> candidates);

// The data folder the game's files are read from (with a trailing '/'; "" is the current folder, the
// default), and a path the game gives ("Resource/image/title.img") within it; an absolute path stays
// as it is. Set once at start by the program (mimi); mimi-trace and the tests keep the current folder.
void SetDataFolder(const std::string& folder);
const std::string& DataFolder();
std::string DataPath(const char* path);

// The folders the game looks for its data in, in order: the executable's own folder (a build folder or
// an unpacked archive), ../share/mimi beside it (an installed game, wherever the prefix was moved),
// the data folder set when the game was built (`builtIn`, may be empty), then the current folder.
std::vector<std::string> DataFolderCandidates(const std::string& executableDir, const std::string& builtIn);

// The user's own folder under an XDG base variable: $VARIABLE/mimi/, or $HOME/FALLBACK/mimi/ when the
// variable is unset, empty or not absolute (as the XDG base directory rules say); "" without $HOME.
std::string UserFolder(const char* variable, const char* fallback);
inline std::string UserConfigFolder() { return UserFolder("XDG_CONFIG_HOME", ".config"); }
inline std::string UserStateFolder() { return UserFolder("XDG_STATE_HOME", ".local/state"); }

// Makes `folder` and its parents (mode 0700 for the ones made, as the XDG rules ask). False when it
// cannot.
bool MakeFolders(const std::string& folder);

} // namespace Platform
