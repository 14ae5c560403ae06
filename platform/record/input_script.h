// The input script of mimi-trace: "FRAME [BUTTON...]" lines; from that application frame on, exactly
// those buttons are down.
#pragma once

#include <string>
#include <vector>

namespace Platform {

struct InputStep {
    int frame;
    int bits;    // pad bits, as ReadPadInput reports them
    bool escape; // Escape held
};

// Parses the whole script. On a malformed line returns false with error naming the line number.
bool ParseInputScript(const std::string& text, std::vector<InputStep>& steps, std::string& error);

} // namespace Platform
