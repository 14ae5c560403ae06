#include "platform/path_identity.h"

#include <sys/stat.h>

namespace Platform {

namespace {

// What identifies a path: the file's device and inode when it exists; otherwise the folder's device
// and inode and the name it would be created under.
struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty when the file exists
};

Identity IdentityOf(const std::string& path)
{
    Identity id;
    struct stat s {};
    if (path.empty() || path == "-")
        return id;
    if (stat(path.c_str(), &s) == 0) {
        id = {true, s.st_dev, s.st_ino, ""};
        return id;
    }
    // Not there yet (or a link to nothing): the folder it would go into, and its last name.
    std::string folder = ".";
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    if (name.empty() || name == "." || name == ".." || stat(folder.c_str(), &s) != 0)
        return id;
    id = {true, s.st_dev, s.st_ino, name};
    return id;
}

} // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    const Identity x = IdentityOf(a);
    const Identity y = IdentityOf(b);
    return x.known && y.known && x.device == y.device && x.inode == y.inode && x.name == y.name;
}

std::string SharedFileConflict(std::span<const NamedFile> files)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            if (files[i].path && files[j].path && SameFile(files[i].path, files[j].path)) {
                std::string message = std::string(files[i].option) + " and " + files[j].option + " both name ";
                message += std::string(files[i].path) == files[j].path
                               ? std::string(files[i].path)
                               : std::string("one file (") + files[i].path + ", " + files[j].path + ")";
                return message;
            }
        }
    }
    return {};
}

} // namespace Platform
