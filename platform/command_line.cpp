/*
 * Parsing is one pass over argv that collects the options and keeps the first complaint. That
 * complaint becomes an error only after the last word, and only when neither --help nor --version
 * was met. Value then searches what was collected, and UsageLine prints the same kind of table
 * that parsing matches against.
 */
#include "platform/command_line.h"

#include <cstring>

namespace Platform {

const char* CommandLine::Value(const char* option) const
{
    // The loop runs to the end so that a later value replaces an earlier one. The pointer belongs
    // to a string in given and is valid only while that entry stays unchanged.
    const char* found = nullptr;
    for (const Given& g : given) {
        if (g.option == option)
            found = g.value.c_str();
    }
    return found;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> options)
{
    CommandLine line;
    std::string firstError;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "--version") {
            if (line.action == CommandLine::Action::Run)
                line.action = word == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
            continue;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& o : options) {
            if (word == o.name)
                spec = &o;
        }
        if (!spec) {
            if (firstError.empty())
                firstError = "unknown argument \"" + word + "\"";
            continue;
        }
        if (!spec->value) {
            // Stored with an empty value, so Value returns "" for an option that was given and
            // null for one that was not.
            line.given.push_back({word, ""});
            continue;
        }
        if (i + 1 >= argc) {
            if (firstError.empty())
                firstError = word + " needs a value (" + spec->value + ")";
            continue;
        }
        line.given.push_back({word, argv[++i]});
    }
    if (line.action == CommandLine::Action::Run && !firstError.empty()) {
        line.action = CommandLine::Action::Error;
        line.error = firstError;
    }
    return line;
}

std::string UsageLine(const char* program, std::span<const OptionSpec> options)
{
    std::string usage = std::string("usage: ") + program;
    for (const OptionSpec& o : options)
        usage += std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : std::string()) + "]";
    return usage + " [--help] [--version]";
}

} // namespace Platform
