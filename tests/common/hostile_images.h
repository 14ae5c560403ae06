// Picture files a careless or hostile user could put in Resource/image, and a way to run a load that
// may never return: in a child process, given a few seconds.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>
#include <vector>

namespace HostileImages {

inline std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline std::string BigEndian(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string Chunk(const std::string& type, const std::string& data)
{
    return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A PNG header for an 800x600 picture, then a chunk that claims far more bytes than the file holds.
// SDL2_image's PNG reader ignores short reads, so the decoder goes round this chunk for ever.
inline std::string CutPng()
{
    std::string ihdr = BigEndian(800) + BigEndian(600) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + BigEndian(1000000) + "tEXtabc";
}

// A GIMP picture header found by fuzzing: its decoder asks for about 4 TB.
inline std::string HugeXcf()
{
    static const char xcf[] = "gimp xcf \0\0Mv\x02\0\x0c\x0d\0\0\x13";
    return std::string(xcf, sizeof xcf - 1);
}

// A GIF of one pixel: decodable, but not a format of the game's pictures.
inline std::string TinyGif()
{
    static const char gif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
        "\x00\x02\x02\x44\x01\x00;";
    return std::string(gif, sizeof gif - 1);
}

struct Sample {
    const char* name;
    std::string bytes;
};

// Files that are not the game's BMP pictures; each one once hung a decoder or made it ask for too much.
inline std::vector<Sample> NonBmpSamples()
{
    return {
        {"cut PNG", CutPng()},
        {"GIMP header asking for terabytes", HugeXcf()},
        {"GIF", TinyGif()},
    };
}

inline void Write(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

enum class Outcome { Loaded, Refused, Hung, Crashed };

inline const char* Name(Outcome o)
{
    switch (o) {
    case Outcome::Loaded: return "loaded";
    case Outcome::Refused: return "refused";
    case Outcome::Hung: return "still loading after 5 s";
    default: return "crashed";
    }
}

// Runs `load` (true: the picture loaded) in a child process; a child still busy after 5 s is killed.
inline Outcome RunLoad(const std::function<bool()>& load)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Decoders' complaints would flood the test log; a sanitizer report is told by the status.
        if (!std::freopen("/dev/null", "w", stderr))
            _exit(4);
        _exit(load() ? 0 : 3);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return Outcome::Hung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status))
        return Outcome::Crashed;
    return WEXITSTATUS(status) == 0 ? Outcome::Loaded : WEXITSTATUS(status) == 3 ? Outcome::Refused : Outcome::Crashed;
}

} // namespace HostileImages
