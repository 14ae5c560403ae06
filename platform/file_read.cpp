#include "platform/file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd_) : fd(fd_) {}
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Release()
    {
        const int kept = fd;
        fd = -1;
        return kept;
    }
    int fd;
};

FileFault FaultOfErrno(int error)
{
    return error == ENOENT || error == ENOTDIR ? FileFault::Missing : FileFault::Unreadable;
}

// Up to `want` bytes; fewer only at the end of the file. -1 on an error.
long ReadFully(int fd, unsigned char* into, std::size_t want)
{
    std::size_t have = 0;
    while (have < want) {
        const ssize_t got = read(fd, into + have, want - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    return static_cast<long>(have);
}

// Opens path without following it into anything but a regular file. A FIFO or device is refused from
// stat alone, so it is never even opened; the opened descriptor is checked again, in case the name
// was replaced in between (O_NONBLOCK keeps that from blocking on a FIFO).
int OpenRegular(const char* path, int flags, FileFault& fault)
{
    struct stat named {};
    if (!path || stat(path, &named) != 0) {
        fault = path ? FaultOfErrno(errno) : FileFault::Missing;
        return -1;
    }
    if (!S_ISREG(named.st_mode)) {
        fault = FileFault::NotRegular;
        return -1;
    }
    Descriptor file(open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
    if (file.fd < 0) {
        fault = errno == ENXIO || errno == EISDIR ? FileFault::NotRegular : FaultOfErrno(errno);
        return -1;
    }
    struct stat opened {};
    if (fstat(file.fd, &opened) != 0) {
        fault = FileFault::Unreadable;
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        fault = FileFault::NotRegular;
        return -1;
    }
    return file.Release();
}

bool Fail(std::vector<unsigned char>& bytes, FileFault* fault, FileFault why)
{
    bytes.clear();
    bytes.shrink_to_fit();
    if (fault)
        *fault = why;
    return false;
}

} // namespace

const char* DescribeFileFault(FileFault fault)
{
    switch (fault) {
    case FileFault::None: return "was read";
    case FileFault::Missing: return "does not exist";
    case FileFault::NotRegular: return "is not a regular file";
    case FileFault::TooLarge: return "is too large";
    case FileFault::Unreadable: break;
    }
    return "cannot be read";
}

bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<unsigned char>& bytes, FileFault* fault)
{
    bytes.clear();
    FileFault why = FileFault::None;
    const Descriptor file(OpenRegular(path, O_RDONLY, why));
    if (file.fd < 0)
        return Fail(bytes, fault, why);
    struct stat info {};
    if (fstat(file.fd, &info) != 0 || info.st_size < 0)
        return Fail(bytes, fault, FileFault::Unreadable);
    // The size decides before anything is allocated: a sparse file of terabytes costs nothing.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return Fail(bytes, fault, FileFault::TooLarge);
    const auto size = static_cast<std::size_t>(info.st_size);
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return Fail(bytes, fault, FileFault::TooLarge);
    }
    // A file that shrinks or grows while we read is not the file we sized: refuse it, never half of it.
    unsigned char extra = 0;
    if (ReadFully(file.fd, bytes.data(), size) != static_cast<long>(size) || ReadFully(file.fd, &extra, 1) != 0)
        return Fail(bytes, fault, FileFault::Unreadable);
    if (fault)
        *fault = FileFault::None;
    return true;
}

bool ReadWholeStandardInput(std::size_t maxBytes, std::vector<unsigned char>& bytes, FileFault* fault)
{
    // A pipe has no size to check first, so it is read in growing pieces up to one byte past the limit.
    bytes.clear();
    std::size_t have = 0;
    std::size_t piece = 64 << 10;
    for (;;) {
        const std::size_t want = piece < maxBytes + 1 - have ? piece : maxBytes + 1 - have;
        try {
            bytes.resize(have + want);
        } catch (const std::bad_alloc&) {
            return Fail(bytes, fault, FileFault::TooLarge);
        }
        const long got = ReadFully(STDIN_FILENO, bytes.data() + have, want);
        if (got < 0)
            return Fail(bytes, fault, FileFault::Unreadable);
        have += static_cast<std::size_t>(got);
        if (have > maxBytes)
            return Fail(bytes, fault, FileFault::TooLarge);
        if (static_cast<std::size_t>(got) < want)
            break;
        piece *= 2;
    }
    bytes.resize(have);
    if (fault)
        *fault = FileFault::None;
    return true;
}

bool IsRegularFile(const char* path)
{
    FileFault ignored = FileFault::None;
    const Descriptor file(OpenRegular(path, O_RDONLY, ignored));
    return file.fd >= 0;
}

std::FILE* CreateRegularFile(const char* path)
{
    FileFault ignored = FileFault::None;
    int fd = -1;
    struct stat named {};
    if (path && stat(path, &named) != 0 && errno == ENOENT) {
        // Not there yet: create it, but never through a name that turned into something else meanwhile.
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    } else {
        fd = OpenRegular(path, O_WRONLY, ignored);
        if (fd >= 0 && ftruncate(fd, 0) != 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "w");
    if (!file)
        close(fd);
    return file;
}

} // namespace Platform
