/*
 * Runs ParseCommandLine over short word lists and checks the action chosen, the error text and the
 * values kept. Parse supplies the program name and the shared Options table, so a case lists just
 * what a user would type. The cases fix the order of precedence: a request for help or the version
 * beats an error on either side of it, unless an option has taken that word as its value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

using Platform::CommandLine;

// A null value name marks a flag that takes no value. The other two consume the word after them,
// whatever it is.
const Platform::OptionSpec Options[] = {{"--record", "FILE"}, {"--frames", "N"}, {"--quiet", nullptr}};

CommandLine Parse(std::vector<const char*> words)
{
    // The parser gets an argv-style list, so the first word must be the program name.
    words.insert(words.begin(), "program");
    return Platform::ParseCommandLine(static_cast<int>(words.size()), words.data(), Options);
}

} // namespace

TEST(CommandLine, HelpAndVersionWinWhereverTheyStand)
{
    using Action = CommandLine::Action;
    struct Case {
        std::vector<const char*> words;
        Action action;
        const char* error; // part of it, for Action::Error
    };
    // clang-format off
    const Case cases[] = {
        {{}, Action::Run, nullptr},
        {{"--record", "a.rec", "--quiet"}, Action::Run, nullptr},
        {{"--version", "--bogus"}, Action::Version, nullptr},
        {{"--bogus", "--version"}, Action::Version, nullptr},
        {{"--record", "a.rec", "--help"}, Action::Help, nullptr},
        {{"--frames", "--help"}, Action::Run, nullptr},        // the word is --frames' value, not a request
        {{"--help", "--version"}, Action::Help, nullptr},       // the first asked is answered
        {{"--version", "--help"}, Action::Version, nullptr},
        {{"--record"}, Action::Error, "--record needs a value (FILE)"},
        {{"--bogus"}, Action::Error, "unknown argument \"--bogus\""},
        {{"--quiet", "--record"}, Action::Error, "--record needs a value (FILE)"},
        {{"--record", "a", "-x", "--also"}, Action::Error, "unknown argument \"-x\""}, // the first error is said
        {{"--record", "a", "--record"}, Action::Error, "--record needs a value"},
        {{"--help", "--record"}, Action::Help, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.words);
        std::string shown;
        for (const char* w : c.words)
            shown += std::string(w) + " ";
        EXPECT_EQ(static_cast<int>(line.action), static_cast<int>(c.action)) << shown << line.error;
        if (c.error) {
            // Searches for a part, so a case may leave out the end of the message, as the repeated
            // --record does.
            EXPECT_NE(line.error.find(c.error), std::string::npos) << shown << "got: " << line.error;
        }
    }
}

TEST(CommandLine, ValuesAreKeptInOrderTheLastOneCounting)
{
    const CommandLine line = Parse({"--frames", "5", "--record", "--quiet", "--quiet", "--frames", "7"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_STREQ(line.Value("--frames"), "7");
    EXPECT_STREQ(line.Value("--record"), "--quiet"); // a value may look like an option
    // A flag that was given yields an empty string, while an option not given yields nullptr, so
    // the two can be told apart.
    EXPECT_STREQ(line.Value("--quiet"), "");
    EXPECT_EQ(line.Value("--help"), nullptr);
    // Seven words make four options, since both uses of --frames are kept and Value picks the
    // later.
    EXPECT_EQ(line.given.size(), 4u);
}

TEST(CommandLine, UsageListsEveryOptionAndItself)
{
    EXPECT_EQ(Platform::UsageLine("program", Options),
              "usage: program [--record FILE] [--frames N] [--quiet] [--help] [--version]");
}
