/*
 * Turns script text into steps with strictly rising frame numbers, one for each line that holds
 * more than blanks or a comment. A line loses its carriage return and comment, then its first word
 * is read as the frame and the others are looked up in a name table. The first bad line ends the
 * parse, and steps then still holds those read before it.
 */
#include "platform/record/input_script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/platform.h"

namespace Platform {

namespace {

struct ButtonName {
    const char* name;
    int bits; // 0: Escape
};

// Names match exactly, case included. The letters are second names: Z and Button1 both give
// PadButton(1), which is 16.
const ButtonName ButtonNames[] = {
    {"Down", PadDown},          {"Left", PadLeft},          {"Right", PadRight},        {"Up", PadUp},
    {"Button1", PadButton(1)},  {"Button2", PadButton(2)},  {"Button3", PadButton(3)},  {"Button4", PadButton(4)},
    {"Button5", PadButton(5)},  {"Button6", PadButton(6)},  {"Button7", PadButton(7)},  {"Button8", PadButton(8)},
    {"Z", PadButton(1)},        {"X", PadButton(2)},        {"C", PadButton(3)},        {"A", PadButton(4)},
    {"S", PadButton(5)},        {"D", PadButton(6)},        {"Q", PadButton(7)},        {"W", PadButton(8)},
    {"Escape", 0},
};

bool ParseFrame(const std::string& word, int& frame)
{
    // INT_MAX has ten digits, and ten digits always fit a long long, so 9999999999 is converted
    // without overflow and then refused by the INT_MAX test.
    if (word.empty() || word.size() > 10)
        return false;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
    }
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return false;
    frame = static_cast<int>(value);
    return true;
}

} // namespace

bool ParseInputScript(const std::string& text, std::vector<InputStep>& steps, std::string& error)
{
    steps.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue; // blank or comment
        // A line with only a frame number keeps these zeros and so releases everything.
        InputStep step{0, 0, false};
        if (!ParseFrame(word, step.frame)) {
            error = "line " + std::to_string(lineNumber) + ": expected a frame number, got \"" + word + "\"";
            return false;
        }
        // Equal frames are refused too: after 10, another 10 fails and 11 passes.
        if (!steps.empty() && step.frame <= steps.back().frame) {
            error = "line " + std::to_string(lineNumber) + ": frame " + word + " does not follow frame " +
                    std::to_string(steps.back().frame);
            return false;
        }
        while (words >> word) {
            const ButtonName* found = nullptr;
            for (const ButtonName& button : ButtonNames) {
                if (word == button.name)
                    found = &button;
            }
            if (!found) {
                error = "line " + std::to_string(lineNumber) + ": unknown button \"" + word + "\"";
                return false;
            }
            // Pad bits combine by OR, so "Down Z" gives 1 | 16 = 17 and a repeated name changes
            // nothing.
            if (found->bits == 0)
                step.escape = true;
            else
                step.bits |= found->bits;
        }
        steps.push_back(step);
    }
    return true;
}

} // namespace Platform
