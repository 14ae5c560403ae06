/*
 * Finds and makes folders by joining strings and asking the OS. A data folder is kept as a prefix
 * with its trailing slash, and "" stands for the current folder, so DataPath can put it straight
 * before a relative path. SetDataFolder must therefore run before the first DataPath that depends
 * on it.
 */
#include "platform/game_folders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace Platform {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat s {};
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// An empty folder stays empty, since a slash would turn the current folder into the root.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

namespace {
// Set once before the game starts; read while it loads.
std::string dataFolder;
} // namespace

void SetDataFolder(const std::string& folder) { dataFolder = WithSlash(folder); }
const std::string& DataFolder() { return dataFolder; }
std::string DataPath(const char* path) { return path[0] == '/' ? std::string(path) : dataFolder + path; }

std::string FirstFolderWithResources(std::span<const std::string> candidates)
{
    for (const std::string& folder : candidates) {
        if (IsFolder(WithSlash(folder.empty() ? "./" : folder) + "Resource"))
            return WithSlash(folder);
    }
    // The same "" comes back when the current folder itself matched, so a caller cannot tell the
    // two apart.
    return "";
}

std::vector<std::string> DataFolderCandidates(const std::string& executableDir, const std::string& builtIn)
{
    std::vector<std::string> folders;
    if (!executableDir.empty()) {
        folders.push_back(WithSlash(executableDir));
        folders.push_back(WithSlash(executableDir) + "../share/mimi/");
    }
    if (!builtIn.empty())
        folders.push_back(WithSlash(builtIn));
    folders.push_back("");
    return folders;
}

std::string UserFolder(const char* variable, const char* fallback)
{
    const char* base = std::getenv(variable);
    if (base && base[0] == '/')
        return WithSlash(base) + "mimi/";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return "";
    return WithSlash(home) + fallback + "/mimi/";
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    // Makes each prefix in turn, parents first: "/a/b/" gives "/a", "/a/b" and "/a/b/". Starting
    // at 1 skips the empty name before a leading slash.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // mkdir reports EEXIST for a plain file too, so the result is checked to be a folder.
    return IsFolder(folder);
}

} // namespace Platform
