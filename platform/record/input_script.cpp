#include "platform/record/input_script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace Platform {

namespace {

struct ButtonName {
    const char* name;
    int bit; // -1: Escape
};

const ButtonName ButtonNames[] = {
    {"Down", 0},    {"Left", 1},    {"Right", 2},   {"Up", 3},      {"Button1", 4}, {"Button2", 5},
    {"Button3", 6}, {"Button4", 7}, {"Button5", 8}, {"Button6", 9}, {"Button7", 10}, {"Button8", 11},
    {"Z", 4},       {"X", 5},       {"C", 6},       {"A", 7},       {"S", 8},       {"D", 9},
    {"Q", 10},      {"W", 11},      {"Escape", -1},
};

bool ParseFrame(const std::string& word, int& frame)
{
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
        InputStep step{0, 0, false};
        if (!ParseFrame(word, step.frame)) {
            error = "line " + std::to_string(lineNumber) + ": expected a frame number, got \"" + word + "\"";
            return false;
        }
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
            if (found->bit < 0)
                step.escape = true;
            else
                step.bits |= 1 << found->bit;
        }
        steps.push_back(step);
    }
    return true;
}

} // namespace Platform
