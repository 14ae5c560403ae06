// The command line of mimi and mimi-trace: options from a table, each with or without a value.
//
// --help and --version win wherever they stand: `--bogus --version` prints the version as
// `--version --bogus` does, since someone asking for either wants that answer, not a complaint about
// the rest. The first of the two given is the one answered. A word that is the value of an option
// (`--record --help`) is that option's value, never an option itself.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace Platform {

struct OptionSpec {
    const char* name;  // "--record"
    const char* value; // what its value is called in the usage line ("FILE"), or null for none
};

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string error; // Action::Error: what is wrong, for "PROGRAM: ERROR"
    struct Given {
        std::string option;
        std::string value;
    };
    std::vector<Given> given; // in the order given; an option given twice appears twice

    // The value of the last time `option` was given, or null.
    const char* Value(const char* option) const;
};

// Reads argv[1..argc) against `options` (--help and --version are always known).
CommandLine ParseCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> options);

// "usage: PROGRAM [--record FILE] ... [--help] [--version]"
std::string UsageLine(const char* program, std::span<const OptionSpec> options);

} // namespace Platform
