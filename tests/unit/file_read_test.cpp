// Every file the game reads comes through ReadWholeFile: whole, or not at all, and never anything
// but a regular file, so nothing on disk can hang the game or fill its memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/file_read.h"

namespace {

namespace fs = std::filesystem;
using Platform::FileFault;

// Gives each test an empty folder of its own for files, links, FIFOs and sockets. The name depends
// on the process id, so tests in one process reuse it one after another.
class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("mimi-file-read-" + std::to_string(getpid()));
        // Clears what an interrupted run may have left, since mkfifo and bind fail when their name
        // already exists.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Makes bytes that step by 7 and wrap at 256: 0, 7, 14 and so on, with byte 37 being 259 - 256
    // = 3. The pattern repeats only after 256 bytes, so a lost or shifted stretch shows up in a
    // comparison, and it includes zero and line-end bytes that a text read might mishandle.
    static std::string Content(std::size_t size)
    {
        std::string content;
        for (std::size_t i = 0; i < size; ++i)
            content += static_cast<char>(i * 7);
        return content;
    }

    fs::path folder;
};

// The limit is inclusive: 10 bytes pass a limit of 10 and 11 bytes do not. A file that is too
// large gives no bytes at all, not its first part.
TEST_F(FileReadTest, RegularFilesWholeUpToTheLimitOthersNotAtAll)
{
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t limit;
        bool read;
    } cases[] = {
        {"empty", 0, 10, true},
        {"at the limit", 10, 10, true},
        {"one over the limit", 11, 10, false},
        {"larger than one read", 300000, 300000, true},
        {"larger than one read, over", 300001, 300000, false},
    };
    for (const Case& c : cases) {
        const fs::path path = folder / c.name;
        const std::string content = Content(c.size);
        std::ofstream(path, std::ios::binary) << content;
        // Starts with old content, so the test sees it replaced on success and cleared on failure.
        // The fault likewise starts at a value that no case expects.
        std::vector<unsigned char> bytes = {1, 2, 3};
        FileFault fault = FileFault::Unreadable;
        EXPECT_EQ(Platform::ReadWholeFile(path.c_str(), c.limit, bytes, &fault), c.read) << c.name;
        EXPECT_EQ(fault, c.read ? FileFault::None : FileFault::TooLarge) << c.name;
        if (c.read)
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content) << c.name;
        else
            EXPECT_TRUE(bytes.empty()) << c.name;
    }
}

// Each refused at once: a FIFO without a writer would block an ordinary open for ever, a link to
// /dev/zero would never end, a sparse file would ask for gigabytes.
TEST_F(FileReadTest, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    const std::string target = Content(100);
    std::ofstream(folder / "target", std::ios::binary) << target;
    fs::create_symlink(folder / "target", folder / "link to a file");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_symlink(folder / "fifo", folder / "link to a fifo");
    fs::create_symlink("/dev/zero", folder / "link to zero");
    fs::create_directories(folder / "folder");
    fs::create_symlink(folder / "nowhere", folder / "dangling link");
    {
        std::ofstream(folder / "sparse");
        // Sets the length to 4 GiB without writing data, so the file takes almost no disk space.
        // The wide type matters because 4 << 30 does not fit in a 32-bit int.
        fs::resize_file(folder / "sparse", std::uintmax_t(4) << 30);
    }
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket").string();
    // Strictly less leaves room for the terminating zero. copy does not write one; it comes from
    // the zeroed address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // bind is what creates the socket's entry in the folder, and no listening or connecting is
    // needed for the test.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* name;
        FileFault fault;
    } cases[] = {
        {"link to a file", FileFault::None},       {"fifo", FileFault::NotRegular},
        {"link to a fifo", FileFault::NotRegular}, {"link to zero", FileFault::NotRegular},
        {"folder", FileFault::NotRegular},         {"socket", FileFault::NotRegular},
        {"sparse", FileFault::TooLarge},           {"missing", FileFault::Missing},
        {"dangling link", FileFault::Missing},     {"target/below a file", FileFault::Missing},
    };
    // Links are followed, so the result depends on what they lead to, and a dangling one counts as
    // missing. So does a path that goes through a regular file as if it were a folder.
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        std::vector<unsigned char> bytes = {1};
        FileFault fault = FileFault::Unreadable;
        EXPECT_EQ(Platform::ReadWholeFile(path.c_str(), Platform::MaxPictureFileBytes, bytes, &fault),
                  c.fault == FileFault::None)
            << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
        EXPECT_EQ(bytes.size(), c.fault == FileFault::None ? target.size() : 0u) << c.name;
        // IsRegularFile looks at the kind of file and not its size, so the sparse file passes here
        // although reading it is refused.
        EXPECT_EQ(Platform::IsRegularFile(path.c_str()), c.fault == FileFault::None || c.fault == FileFault::TooLarge)
            << c.name;
    }
    close(sock);
    std::vector<unsigned char> bytes;
    // The fault argument can be left out, and a null path is answered with false.
    EXPECT_FALSE(Platform::ReadWholeFile(nullptr, 10, bytes));
    EXPECT_FALSE(Platform::IsRegularFile(nullptr));
}

TEST_F(FileReadTest, NoPermissionIsUnreadable)
{
    // Permission bits do not stop root from reading, so the refusal could not be seen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const fs::path path = folder / "locked";
    std::ofstream(path) << "x";
    // TearDown can still delete the file, because removal depends on the rights to the folder.
    fs::permissions(path, fs::perms::none);
    std::vector<unsigned char> bytes;
    FileFault fault = FileFault::None;
    EXPECT_FALSE(Platform::ReadWholeFile(path.c_str(), 10, bytes, &fault));
    EXPECT_EQ(fault, FileFault::Unreadable);
}

// Standard input has no size to check first: it is read to its end but never past the limit.
TEST_F(FileReadTest, StandardInputIsBoundedByTheLimit)
{
    // Standard input belongs to the whole process, so a copy is kept and put back at the end for
    // the tests that follow.
    const int savedInput = dup(STDIN_FILENO);
    ASSERT_GE(savedInput, 0);
    struct Case {
        const char* name;
        std::string pipeContent; // used when source is empty
        const char* source;      // a file to put on standard input instead of a pipe
        std::size_t limit;
        FileFault fault;
    } cases[] = {
        {"short pipe", "0 Button1\n", nullptr, 100, FileFault::None},
        {"pipe at the limit", std::string(100, 'x'), nullptr, 100, FileFault::None},
        {"pipe over the limit", std::string(101, 'x'), nullptr, 100, FileFault::TooLarge},
        {"endless /dev/zero", "", "/dev/zero", 1 << 20, FileFault::TooLarge},
        {"empty /dev/null", "", "/dev/null", 100, FileFault::None},
    };
    for (const Case& c : cases) {
        if (c.source) {
            const int fd = open(c.source, O_RDONLY);
            ASSERT_GE(fd, 0) << c.name;
            dup2(fd, STDIN_FILENO);
            // dup2 has made standard input a second descriptor for the same file, so the first one
            // can go.
            close(fd);
        } else {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            // Nobody is reading yet, so the content must fit in the pipe's buffer or this write
            // would block. The longest case has 101 bytes.
            ASSERT_EQ(write(ends[1], c.pipeContent.data(), c.pipeContent.size()), ssize_t(c.pipeContent.size()));
            // The reader sees the end of the input only after the last write end is closed. Left
            // open, it would make ReadWholeStandardInput wait for ever.
            close(ends[1]);
            dup2(ends[0], STDIN_FILENO);
            close(ends[0]);
        }
        std::vector<unsigned char> bytes;
        FileFault fault = FileFault::Unreadable;
        EXPECT_EQ(Platform::ReadWholeStandardInput(c.limit, bytes, &fault), c.fault == FileFault::None) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
        // Going over the limit leaves nothing, not the first 100 of the 101 bytes.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.fault == FileFault::None ? c.pipeContent : "") << c.name;
    }
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
}

// The log file: created or emptied when it is a regular file; a FIFO (no reader: an ordinary open
// would wait for one) or a folder is refused.
TEST_F(FileReadTest, CreatesOnlyRegularFiles)
{
    const fs::path existing = folder / "old.log";
    // The old text is longer than the new line, so a file that was opened but not emptied would
    // read "line\nines".
    std::ofstream(existing) << "old lines";
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directories(folder / "folder");
    for (const fs::path& path : {folder / "new.log", existing}) {
        std::FILE* file = Platform::CreateRegularFile(path.c_str());
        ASSERT_NE(file, nullptr) << path;
        std::fputs("line\n", file);
        // The caller owns the returned file. Closing it writes out the buffered line before the
        // file is read back.
        std::fclose(file);
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "line\n") << path;
    }
    // The last path lies in a folder that does not exist, and CreateRegularFile does not make the
    // folder.
    for (const fs::path& path : {folder / "fifo", folder / "folder", folder / "missing" / "x.log"})
        EXPECT_EQ(Platform::CreateRegularFile(path.c_str()), nullptr) << path;
}

} // namespace
