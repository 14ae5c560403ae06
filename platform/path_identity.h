// Whether two paths name one file, by the file itself rather than by spelling: "a.rec", "./a.rec",
// a symbolic link to it and a hard link to it are all the same file. Used to refuse a command line
// that would read and write one file, or write one file twice, before anything is opened for writing.
#pragma once

#include <span>
#include <string>

namespace Platform {

// Two paths name the same file. A path that does not exist yet is the same as another only when
// both would be created in the same folder under the same name. "-" (standard input or output) is
// never the same as anything.
bool SameFile(const std::string& a, const std::string& b);

// A file named on the command line: the option that names it and the path given.
struct NamedFile {
    const char* option;
    const char* path; // null: the option was not given
};

// The first two of `files` that name one file, as "--replay and --record both name X"; empty when
// every file is a different one.
std::string SharedFileConflict(std::span<const NamedFile> files);

} // namespace Platform
