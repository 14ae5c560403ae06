#include "platform/file_read.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace Platform {

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    if (!path)
        return false;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return false;
    // Read in growing pieces rather than trusting a size from seeking: the file may be a pipe, or
    // change while we read.
    std::size_t have = 0;
    std::size_t piece = 64 << 10;
    for (;;) {
        const std::size_t want = std::min(piece, maxBytes + 1 - have);
        try {
            bytes.resize(have + want);
        } catch (const std::bad_alloc&) {
            bytes.clear();
            return false;
        }
        const std::size_t got = std::fread(bytes.data() + have, 1, want, file.get());
        have += got;
        if (have > maxBytes || std::ferror(file.get())) {
            bytes.clear();
            return false;
        }
        if (got < want)
            break;
        piece *= 2;
    }
    bytes.resize(have);
    return true;
}

} // namespace Platform
